#pragma once
// The keyword table: the control words that the RTF reader does not handle itself, each a row that
// stores a property of the group, skips a destination or acts specially.
#include <string_view>

#include "utils/typedfs.h"

enum class RtfKeywordKind : u8 { Property, Destination, Special };

enum class RtfTarget : u8 {
  Li, Ri, Fi, Cols, Sbk, Pgnx, Pgny, PgnFormat,
  PaperWidth, PaperHeight, MarginLeft, MarginRight, MarginTop, MarginBottom, PageStart, FacingPages, Landscape,
  Binary,           // \binN: N bytes of binary data follow
  SkipDestination,  // "\*": an unknown control word next starts a skipped group
  HexState,         // "\'": the token reader decodes the escape itself, so the row is never reached
};

struct RtfKeywordRow {
  const char* keyword;
  RtfKeywordKind kind;
  RtfTarget target;
  i32 value;      // the default
  bool useParam;  // the parameter, when there is one, is stored instead of the default
};

constexpr int RtfKeywordCount = 59;
extern const RtfKeywordRow RtfKeywordTable[RtfKeywordCount];

// The row of exactly that keyword, or null; head is the keyword's first eight bytes as a word index
// takes them (WordHead).
const RtfKeywordRow* FindRtfKeyword(std::string_view keyword, u64 head);
