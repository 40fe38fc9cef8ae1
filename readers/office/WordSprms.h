#pragma once
// Property modifiers (sprms): the 16-bit code of each change to a character, paragraph, section or
// table-row record, the length of its operand, one sprm applied (`ApplySprm`), and the walks of the
// groups of sprms (grpprls) that runs, paragraphs, sections, styles and pieces carry.
//
// Word 6/95 grpprls number their sprms with one byte; `Word6Sprm` turns a number into its Word 97
// code and the operand is read in its Word 6 form where that differs (borders of 2 bytes, ...). A
// piece's property modifier names its sprm by a 7-bit index (`PrmSprm`).
//
// Every walk stays inside its grpprl: a sprm whose operand would run past the end is not applied
// and ends the walk, and so does a Word 6 number without a code, whose operand length is unknown.
#include <array>
#include <span>

#include "readers/office/WordProperties.h"
#include "utils/ByteView.h"
#include "utils/typedfs.h"

struct STSH;

// The four fields of a sprm code.
struct SprmFields {
  u16 ispmd = 0;  // 9 bits
  u8 fSpec = 0;   // 1 bit
  u8 sgc = 0;     // 3 bits: 1 paragraph, 2 character, 3 picture, 4 section, 5 table
  u8 spra = 0;    // 3 bits: the operand's size
};
SprmFields SplitSprm(u16 code);

constexpr int SprmVariable = -1;
constexpr int SprmInvalid = -2;
// The operand length that spra gives: 1, 2, 4, 3, or SprmVariable (a count byte and that many bytes).
int SprmOperandLength(int spra);
// The bytes that the operand of code occupies from the start of operand, in the version's form:
// by spra, by the Word 6 form where it differs, or by the rule of the tab changes with close ranges
// (0xC615) and of the two cell definitions (0xD606, 0xD608). Counted from the operand's own bytes,
// so it may be more than operand holds.
u32 SprmOperandSize(int version, u16 code, std::span<const u8> operand);
// Moves pos past the Word 97 operand of code that starts at pos and gives its length.
u32 SkipSprm(u16 code, std::span<const u8> grpprl, u16& pos);

// Where a sprm goes. Any record may be missing: a sprm of its group then changes nothing.
struct SprmTargets {
  PAP* pap = nullptr;
  CHP* chp = nullptr;
  SEP* sep = nullptr;
  const STSH* stsh = nullptr;
  const ByteView* data = nullptr;  // the document's data stream, for the huge paragraph exceptions
  int depth = 0;                   // 1 inside a huge paragraph exception or a majority grpprl
};

// Applies the sprm code whose operand starts at pos in grpprl, and moves pos past the operand
// (to the grpprl's end when the operand does not fit, which is then not applied). Code 0 does
// nothing and consumes nothing. Gives the code's fields.
SprmFields ApplySprm(int version, u16 code, const SprmTargets& targets, std::span<const u8> grpprl, u16& pos);

u16 PrmSprm(u32 isprm);
u16 Word6Sprm(u8 number);

// Every sprm of a grpprl in turn, with 16-bit codes (Word 97) or one-byte Word 6 numbers; gives the
// groups (bit sgc) of the sprms applied.
u32 ApplyGrpprl(int version, bool oneByteNumbers, std::span<const u8> grpprl, const SprmTargets& targets);

// The walks of the carriers. The PAPX walks also set the paragraph's istd; the SEPX walks give 1
// when a section sprm was applied.
void ApplyChpx(CHP& chp, const CHPX& chpx, const STSH* stsh);
void ApplyChpxWord6(CHP& chp, const CHPX& chpx, const STSH* stsh);
void ApplyPapx(PAP& pap, const PAPX& papx, const STSH* stsh, const ByteView* data);
void ApplyPapxWord6(PAP& pap, const PAPX& papx, const STSH* stsh);
int ApplySepx(SEP& sep, const SEPX& sepx, const STSH* stsh);
int ApplySepxWord6(SEP& sep, const SEPX& sepx, const STSH* stsh);
