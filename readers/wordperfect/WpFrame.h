#pragma once
// What every WordPerfect reader shares: the 16-byte file header of the 5.x and later files, the
// sets of codes a reader acts on per nesting mode, and the object frame — reading the code, checking
// a sized object, writing its log line and moving to its end. A reader supplies its sizing rule and
// its code table; the steps around them are here, so that all readers log and recover alike.
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdio>
#include <span>

#include "utils/ByteRuns.h"
#include "utils/ByteView.h"
#include "core/DocumentReader.h"
#include "pictures/ObjectCodeReader.h"
#include "utils/IntSet.h"
#include "utils/typedfs.h"

// The header at offset 0 of WordPerfect 5.x and 6.x documents, Macintosh documents and graphics.
struct WpFileHeader {
  u32 signature = 0;       // 0x435057FF: the bytes FF 57 50 43
  u32 documentOffset = 0;  // where the document area starts; the prefix area lies between 16 and it
  u8 productType = 0;
  u8 fileType = 0;
  u8 majorVersion = 0;
  u8 minorVersion = 0;
  u16 encryption = 0;
  u16 indexAreaOffset = 0;
};

constexpr u32 WpSignature = 0x435057FF;
constexpr int WpFileHeaderSize = 16;

// Reads the header from the start of the input; false when the input is shorter.
bool ReadWpFileHeader(ByteView input, WpFileHeader* header);

// The codes a reader converts in each nesting mode. A code outside the set is sized, logged and
// skipped.
class WpCodeFilters {
 public:
  static constexpr int ModeCount = 4;
  // Each list uses INT_MIN between two codes for the whole range between them.
  void Build(Nesting mode, const int* codes, int count);
  void Erase();
  bool Acts(Nesting mode, int code) const {
    const auto m = static_cast<std::size_t>(mode);
    if (m >= ModeCount) return false;
    // Asked for every object: the byte codes are answered from a bit each.
    return code >= 0 && code < CodeCount ? bits_[m][static_cast<std::size_t>(code)] : sets_[m].Contains(code);
  }

 private:
  static constexpr int CodeCount = 256;
  IntSet sets_[ModeCount];
  std::bitset<CodeCount> bits_[ModeCount];
};

// What the characters of a label, a reference or an index entry are written as: a key spells out
// what LaTeX cannot hold in a label's name; an index entry's characters are text, which the index
// action writes as makeindex reads it (core/Labels.h).
enum class KeyText : u8 { Key, Text };

// One object as the frame sees it. The code and subcode are kept as sizing found them, for the log
// line, whatever the handler does to the reader's fields later.
struct WpObject {
  static constexpr i64 NoEnd = -1;
  u8 code = 0;
  u8 subcode = 0;
  i64 end = NoEnd;  // input offset of the next object, or NoEnd when the handler decides
  u16 logLength = 1;
};

// The input offset.
inline i64 WpInputPosition(const DocumentReader& reader) { return static_cast<i64>(reader.Input.Position()); }
// Moves the input; an offset beyond the file moves it to the end, where reads find nothing.
inline void WpSeek(DocumentReader& reader, i64 offset) {
  if (offset >= 0) reader.Input.Seek(static_cast<u64>(offset));
}

// The run of plain bytes (those set in plain) at the object position, up to end, that may be written
// at once. Each such byte would go through the whole object frame to be written as it stands, and they
// are most of a document, of its notes too. Once a character has been written to the main text or a
// note, the line holds text, the Latin script is set and the attributes are open: what each byte's
// row would do then is to write it. Empty before that state, and in a log, which shows every byte.
PlainRun PlainRunAhead(DocumentReader& reader, i64 end, const PlainByteSet& plain);
// Moves the object position and the input past a run of length bytes that has been written.
void PassPlainRun(DocumentReader& reader, std::size_t length);

// Step 1 and 2 of every object: reads the code when ObjectCode is 0 (at the end of the file it stays
// 0) and clears the description, subcode and object end.
WpObject BeginWpObject(ObjectCodeReader& reader);

// Whether the last byte of the object repeats its code and, for a variable-length group of a 5.x or
// Macintosh file (checkSubcode), the byte before it its subcode. An end beyond inputEnd fails. On
// failure the error line goes to the message stream and the corrupted objects are counted. The
// input is back where it was in both cases.
bool CheckObjectConsistency(ObjectCodeReader& reader, i64 end, i64 inputEnd, bool checkSubcode);

// Reports the object at position as failing its consistency check (the first few of a run on the
// message stream, the rest only counted there) and counts it among the corrupted objects.
void ReportInconsistentObject(ObjectCodeReader& reader, i64 position);

// The 5.x form of the log line (nothing without a log file).
void WriteWp5LogLine(DocumentReader& reader, const WpObject& object);

// The 6.x form of the log line (nothing without a log file).
void WriteWp6LogLine(DocumentReader& reader, const WpObject& object);

// Step 7: moves ObjectPosition, and the input when needed, to the object's end. Codes below
// singleByteLimit without a known end are one byte long.
void AdvanceWpObject(DocumentReader& reader, const WpObject& object, int singleByteLimit);

// A character of the document's character set; a symbol font in force has its own converter, and
// punctuation inside Hebrew text stays upright in the Latin font.
void WriteDocumentCharacter(DocumentReader& r, u8 code);

// A code table's rows by code: rows hold a range of codes (first, last) and a subcode or
// Row::AnySubcode, and the first row that matches wins. Every object of a document is looked up, and
// no row before the first one whose range holds the code can match it, so the search starts there.
template <typename Row>
class WpCodeRowIndex {
 public:
  template <std::size_t N>
  explicit WpCodeRowIndex(const Row (&table)[N]) : rows_(table) {
    first_.fill(N);
    for (std::size_t i = N; i-- > 0;)
      for (int c = table[i].first; c <= table[i].last; ++c) first_[static_cast<std::size_t>(c)] = i;
  }
  // The row that converts code and subcode, or null when the table does not name them.
  const Row* Find(u8 code, u8 subcode) const {
    for (std::size_t i = first_[code]; i < rows_.size(); ++i) {
      const Row& row = rows_[i];
      if (code < row.first || code > row.last) continue;
      if (row.subcode != Row::AnySubcode && row.subcode != subcode) continue;
      return &row;
    }
    return nullptr;
  }

 private:
  std::span<const Row> rows_;
  std::array<std::size_t, 256> first_;
};
