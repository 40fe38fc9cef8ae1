// Property modifiers: grpprl bytes in, record fields out, in the Word 97 and Word 6 forms; the walks'
// bounds; and the sprms with structured operands (tabs, permutations, majority, huge exceptions,
// table rows) on small operands built by readable calls.
#include "readers/office/WordSprms.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "readers/office/WordStyleSheet.h"

namespace {

using Bytes = std::vector<u8>;

// The casts keep only the low bytes, so a negative value cast to u16 comes out in its two's
// complement form.
Bytes Le16(u32 v) { return {static_cast<u8>(v), static_cast<u8>(v >> 8)}; }
Bytes Le32(u32 v) { return {static_cast<u8>(v), static_cast<u8>(v >> 8), static_cast<u8>(v >> 16), static_cast<u8>(v >> 24)}; }
// Each inner brace is one part, so Cat({{85, 1}, {99}, Le16(36)}) gives 85, 1, 99, 36, 0. A single
// literal part therefore needs double braces.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}
// A Word 97 sprm: its code, then its operand.
Bytes Sprm(u16 code, const Bytes& operand) { return Cat({Le16(code), operand}); }
// A variable operand: its count byte, then the bytes.
Bytes Counted(const Bytes& bytes) { return Cat({{static_cast<u8>(bytes.size())}, bytes}); }

// cb is one byte wide, so a grpprl built here has to stay within 255 bytes.
CHPX Chpx(const Bytes& grpprl) {
  CHPX chpx;
  chpx.cb = static_cast<u8>(grpprl.size());
  chpx.grpprl = grpprl;
  return chpx;
}
// Unlike the character form, cb also counts the 2 bytes of the style number, as it does in a PAPX
// read from a page.
PAPX Papx(u16 istd, const Bytes& grpprl) {
  PAPX papx;
  papx.cb = static_cast<u16>(grpprl.size() + 2);
  papx.istd = istd;
  papx.grpprl = grpprl;
  return papx;
}

// A sheet whose style 10 is a paragraph style with a bold, size-24 character format.
STSH BoldStyleSheet() {
  // The character tests never set a style on their CHP and still expect this record, so they rest
  // on a default CHP referring to style 10. Bold and size 24 both differ from the defaults, plain
  // and 20, so a value taken from the style can be told from an untouched one.
  STSH stsh;
  stsh.cstd = 11;
  stsh.styles.resize(11);
  STD& style = stsh.styles[10];
  style.sgc = 1;
  style.resolved = true;
  style.pap = std::make_unique<PAP>();
  style.chp.fBold = true;
  style.chp.hps = 24;
  return stsh;
}

// The before step may be null, for a case that starts from the default record; check is called
// without a test and must be set. Version 8 picks the Word 97 function, any other value the Word 6
// one.
struct ChpCase {
  const char* name;
  int version;
  Bytes grpprl;
  std::function<void(CHP&)> before;
  std::function<void(const CHP&)> check;
};

TEST(WordSprmsTest, CharacterSprms) {
  const STSH stsh = BoldStyleSheet();
  // The HpsInc1 operand is signed: 0xFF00 is -256, so the default size 20 would become -236 and is
  // held at 8, while 100 + 32767 = 32867 is held at 32766. HpsMul is a percentage and drops the
  // fraction: 21 x 150 / 100 = 31.5 gives 31.
  const ChpCase cases[] = {
      {"a CHPX of 2 bytes applies nothing", 8, Le16(0x0835), nullptr, [](const CHP& c) { EXPECT_FALSE(c.fBold); }},
      {"one of 3 bytes applies one sprm", 8, Sprm(0x0835, {1}), nullptr, [](const CHP& c) { EXPECT_TRUE(c.fBold); }},
      {"toggle 0x80 copies the style's value", 8, Sprm(0x0835, {0x80}), nullptr,
       [](const CHP& c) { EXPECT_TRUE(c.fBold); }},
      {"toggle 0x81 inverts it", 8, Sprm(0x0835, {0x81}), [](CHP& c) { c.fBold = true; },
       [](const CHP& c) { EXPECT_FALSE(c.fBold); }},
      {"toggle 0x7F leaves it", 8, Sprm(0x0835, {0x7F}), [](CHP& c) { c.fBold = true; },
       [](const CHP& c) { EXPECT_TRUE(c.fBold); }},
      {"HpsInc1 below 8 gives 8", 8, Sprm(0xCA4A, Counted(Le16(0xFF00))), nullptr,
       [](const CHP& c) { EXPECT_EQ(c.hps, 8); }},
      {"HpsInc1 above 32766 gives 32766", 8, Sprm(0xCA4A, Counted(Le16(0x7FFF))), [](CHP& c) { c.hps = 100; },
       [](const CHP& c) { EXPECT_EQ(c.hps, 32766); }},
      {"HpsMul 150 on 21 gives 31", 8, Sprm(0x4A4D, Le16(150)), [](CHP& c) { c.hps = 21; },
       [](const CHP& c) { EXPECT_EQ(c.hps, 31); }},
      {"Highlight 0 clears fHighlight", 8, Cat({Sprm(0x2A0C, {6}), Sprm(0x2A0C, {0})}), nullptr,
       [](const CHP& c) { EXPECT_FALSE(c.fHighlight); }},
      {"SizePos sets hps, keeps hpsPos at 128", 8, Sprm(0xEA3F, {30, 0, 128}), nullptr, [](const CHP& c) {
         // The three operand bytes are applied separately: 30 becomes the size, while 128 in the
         // last byte leaves the position at its default 0 instead of being stored.
         EXPECT_EQ(c.hps, 30);
         EXPECT_EQ(c.hpsPos, 0);
       }},
      {"Plain takes the style's record and keeps fSpec", 8, Sprm(0x2A33, {0}), [](CHP& c) { c.fSpec = true; },
       [](const CHP& c) {
         // Bold and the size can only come from the style, and fSpec only from the run, since the
         // style's record never sets it. A plain copy of the whole record would lose fSpec.
         EXPECT_TRUE(c.fBold);
         EXPECT_EQ(c.hps, 24);
         EXPECT_TRUE(c.fSpec);
       }},
      {"an unknown code is skipped by its length", 8, Cat({Sprm(0xD634, Counted({1, 2, 3})), Sprm(0x0836, {1})}),
       nullptr, [](const CHP& c) { EXPECT_TRUE(c.fItalic); }},
      {"an operand past the end is not applied", 8, Cat({Sprm(0x0836, {1}), Le16(0x4A43), Bytes{40}}), nullptr,
       [](const CHP& c) {
         // The size sprm needs two operand bytes and only one is left. The walk stops there with
         // the default size 20, and what was applied before it stays.
         EXPECT_TRUE(c.fItalic);
         EXPECT_EQ(c.hps, 20);
       }},
      {"Word 6 numbers: bold (85), size (99)", 6, Cat({{85, 1}, {99}, Le16(36)}), nullptr, [](const CHP& c) {
         // Word 6 codes are one byte each, so the bytes 85, 1, 99, 36, 0 are two sprms: bold with
         // operand 1, then the size with a two-byte operand.
         EXPECT_TRUE(c.fBold);
         EXPECT_EQ(c.hps, 36);
       }},
      {"Word 6 symbol: count byte, font, one character", 6, Cat({{74, 3}, Le16(5), {0x41}}), nullptr,
       [](const CHP& c) {
         // The count 3 covers two bytes of font and one of character. The character 0x41 is moved
         // up by 0xF000, and the run is marked special.
         EXPECT_EQ(c.ftcSym, 5);
         EXPECT_EQ(c.xchSym, 0xF041);
         EXPECT_TRUE(c.fSpec);
       }},
      // Read as consuming nothing, its operand would be taken for sprms: 85 1 would set bold.
      {"a Word 6 number without a code ends the walk", 6, Cat({{158, 85, 1}}), nullptr,
       [](const CHP& c) { EXPECT_FALSE(c.fBold); }},
      {"a final Word 6 pad byte is no sprm", 6, Cat({{85, 1, 0}}), nullptr, [](const CHP& c) { EXPECT_TRUE(c.fBold); }},
  };
  for (const ChpCase& test : cases) {
    SCOPED_TRACE(test.name);
    // A fresh record for each case keeps one case's result from satisfying the next.
    CHP chp;
    if (test.before) test.before(chp);
    if (test.version == 8) {
      ApplyChpx(chp, Chpx(test.grpprl), &stsh);
    } else {
      ApplyChpxWord6(chp, Chpx(test.grpprl), &stsh);
    }
    test.check(chp);
  }
}

TEST(WordSprmsTest, HpsIncIsNotAppliedButNoticed) {
  CHP chp;
  testing::internal::CaptureStderr();
  ApplyChpx(chp, Chpx(Cat({Sprm(0x2A44, {2}), Sprm(0x0835, {1})})), nullptr);
  // Searching backwards from position 0 can match only at the start, so this checks the beginning
  // of the message and leaves the rest of it free. The bold check below shows that the operand
  // byte was skipped even though the size was not changed.
  EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("This document has an unsupported sprm (sprmCHpsInc), please mail", 0), 0u);
  EXPECT_EQ(chp.hps, 20);
  EXPECT_TRUE(chp.fBold);
}

// The style number goes both into the record and into the PAPX, because a case such as OutLvl
// depends on it.
struct PapCase {
  const char* name;
  int version;
  u16 istd;
  Bytes grpprl;
  std::function<void(PAP&)> before;
  std::function<void(const PAP&)> check;
};

TEST(WordSprmsTest, ParagraphSprms) {
  // Several cases end with a justification sprm that has nothing to do with their subject: it is a
  // marker, and it takes effect only if the sprm before it consumed exactly its own operand. In
  // the Nest case 200 - 500 = -300 is held at 0.
  const PapCase cases[] = {
      {"justification", 8, 0, Cat({Sprm(0x2403, {3}), Sprm(0x2403, {2})}), nullptr,
       [](const PAP& p) { EXPECT_EQ(p.jc, 2); }},
      {"Nest below 0 gives 0", 8, 0, Cat({Sprm(0x4610, Le16(static_cast<u16>(-500))), Sprm(0x2403, {1})}),
       [](PAP& p) { p.dxaLeft = 200; }, [](const PAP& p) { EXPECT_EQ(p.dxaLeft, 0); }},
      {"OutLvl on istd 0 changes nothing but consumes its byte", 8, 0, Cat({Sprm(0x2640, {3}), Sprm(0x2403, {1})}),
       nullptr, [](const PAP& p) {
         // 9 is the level a default record starts with, so the operand 3 was dropped for style 0.
         EXPECT_EQ(p.lvl, 9);
         EXPECT_EQ(p.jc, 1);
       }},
      {"OutLvl on a heading", 8, 2, Cat({Sprm(0x2640, {3}), Sprm(0x2403, {1})}), nullptr,
       [](const PAP& p) { EXPECT_EQ(p.lvl, 3); }},
      {"indents and spacing, signed and not", 8, 0,
       Cat({Sprm(0x840F, Le16(static_cast<u16>(-720))), Sprm(0xA413, Le16(0xFFFF)), Sprm(0x6412, Cat({Le16(360), Le16(0)}))}),
       nullptr, [](const PAP& p) {
         // The same 16-bit width is read in two ways: the indent is signed and gives -720, while
         // the spacing is unsigned, so 0xFFFF stays 65535 and does not become -1.
         EXPECT_EQ(p.dxaLeft, -720);
         EXPECT_EQ(p.dyaBefore, 0xFFFFu);
         EXPECT_EQ(p.lspd.dyaLine, 360);
         EXPECT_EQ(p.lspd.fMultLinespace, 0);
       }},
      // Its one cell would need 4 bytes of boundaries: the row stays, the walk goes on after it.
      {"0xD608 with cb 5 occupies 6 bytes", 8, 0, Cat({Sprm(0xD608, Cat({Le16(5), {1}, Le16(0), {100}})), Sprm(0x2403, {2})}),
       nullptr, [](const PAP& p) {
         // The length word counts one more than the bytes after it: 5 stands for 4, a cell count
         // and three bytes of boundaries. With the word itself that makes 6.
         EXPECT_EQ(p.ptap.itcMac, 0);
         EXPECT_EQ(p.jc, 2);
       }},
      {"the newer justification 0x2461 is skipped", 8, 0, Cat({Sprm(0x2461, {2}), Sprm(0x2403, {1})}), nullptr,
       [](const PAP& p) { EXPECT_EQ(p.jc, 1); }},
      {"Word 6 border of 2 bytes, then justification", 6, 0, Cat({{38}, Le16(0x0009), {5, 1}}), nullptr,
       [](const PAP& p) {
         // If the border were read at its Word 97 width of 4 bytes, the 5 and 1 after it would be
         // swallowed and the justification would stay 0.
         EXPECT_EQ(p.brcTop.brcType, 1);
         EXPECT_EQ(p.jc, 1);
       }},
      {"a PAPX of the istd alone", 8, 7, {}, nullptr, [](const PAP& p) { EXPECT_EQ(p.istd, 7); }},
      {"the Word 97 pad byte after the last sprm", 8, 0, Cat({Sprm(0x2403, {1}), Bytes{0}}), nullptr,
       [](const PAP& p) { EXPECT_EQ(p.jc, 1); }},
  };
  for (const PapCase& test : cases) {
    SCOPED_TRACE(test.name);
    PAP pap;
    if (test.before) test.before(pap);
    // The style is set after the preparation step, so a case cannot override it there.
    pap.istd = test.istd;
    if (test.version == 8) {
      ApplyPapx(pap, Papx(test.istd, test.grpprl), nullptr, nullptr);
    } else {
      ApplyPapxWord6(pap, Papx(test.istd, test.grpprl), nullptr);
    }
    test.check(pap);
  }
}

TEST(WordSprmsTest, SectionSprmsTellWhetherTheyChangedTheSection) {
  // A section's cb counts the grpprl alone, with no style number in it.
  auto sepx = [](const Bytes& grpprl) {
    SEPX s;
    s.cb = static_cast<u16>(grpprl.size());
    s.grpprl = grpprl;
    return s;
  };
  SEP sep;
  EXPECT_EQ(ApplySepx(sep, sepx(Cat({Sprm(0x3009, {0}), Sprm(0xB01F, Le16(11906))})), nullptr), 1);
  EXPECT_EQ(sep.bkc, 0);
  EXPECT_EQ(sep.xaPage, 11906u);
  // A character sprm in a section's grpprl finds no section field to change, and the result 0
  // reports that.
  EXPECT_EQ(ApplySepx(sep, sepx(Sprm(0x0835, {1})), nullptr), 0);
  SEP word6;
  // The same two changes in one-byte codes: 142 is the break and 164 the page width, whose bytes
  // 0x82 and 0x2E make 0x2E82 = 11906. A new SEP keeps the values set above from passing these
  // checks.
  EXPECT_EQ(ApplySepxWord6(word6, sepx({142, 1, 164, 0x82, 0x2E}), nullptr), 1);
  EXPECT_EQ(word6.bkc, 1);
  EXPECT_EQ(word6.xaPage, 11906u);
}

TEST(WordSprmsTest, OperandLengths) {
  // The top three bits of a Word 97 code decide the operand's length: 1 in 0x2403 means one byte,
  // 3 in 0x6412 four, 7 in 0xEA3F three. 6, as in 0xC63E, means a variable operand, here the count
  // 4 plus the count byte itself.
  EXPECT_EQ(SprmOperandSize(8, 0x2403, {}), 1u);
  EXPECT_EQ(SprmOperandSize(8, 0x6412, {}), 4u);
  EXPECT_EQ(SprmOperandSize(8, 0xEA3F, {}), 3u);
  const Bytes counted = {4, 0, 0, 0, 0};
  EXPECT_EQ(SprmOperandSize(8, 0xC63E, counted), 5u);
  const Bytes table = Cat({Le16(5), {0, 0, 0, 0}});
  // The table definition has a two-byte length that is one too high: 2 + 5 - 1 = 6.
  EXPECT_EQ(SprmOperandSize(8, 0xD608, table), 6u);
  // The long tab change: 225, then its counts give the length.
  const Bytes longTabs = {225, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  // The terms are the 225, the two counts, 4 bytes for each of the two deletions (position and
  // tolerance) and 3 for the added tab (position and descriptor), 14 in all.
  EXPECT_EQ(SprmOperandSize(8, 0xC615, longTabs), 1u + 2 + 8 + 3);
  // The same border code is 2 bytes in Word 6 and 4 in Word 97, so the size can't be taken from
  // the code alone.
  EXPECT_EQ(SprmOperandSize(6, 0x6424, {}), 2u);
  EXPECT_EQ(SprmOperandSize(8, 0x6424, {}), 4u);
  EXPECT_EQ(PrmSprm(5), 0x2403);
  // 0 means that no sprm belongs to the number; callers have to test for it, since such a number
  // has no known length to skip.
  EXPECT_EQ(PrmSprm(128), 0);
  EXPECT_EQ(Word6Sprm(190), 0xD608);
  EXPECT_EQ(Word6Sprm(158), 0);
  // 0xD608 is 110 101 1 000001000 in binary: 6, 5, a flag bit that none of the checked fields
  // includes, and 8.
  const SprmFields fields = SplitSprm(0xD608);
  EXPECT_EQ(fields.sgc, 5);
  EXPECT_EQ(fields.spra, 6);
  EXPECT_EQ(fields.ispmd, 8);
}

// Complex sprms.

PAP WithTabs(std::initializer_list<i16> positions) {
  PAP pap;
  for (i16 position : positions) {
    // Descriptor 1 differs from the 2 that Tabs writes, so a test can tell a kept tab from an
    // added one.
    pap.rgdxaTab[pap.itbdMac] = position;
    pap.rgtbd[pap.itbdMac].jc = 1;
    ++pap.itbdMac;
  }
  return pap;
}

// The layout is a count, the deleted positions, their tolerances, a second count, the added
// positions and one descriptor byte for each. The tolerances have no count of their own: for
// 0xC615 there must be as many as deletions, and for 0xC60D none.
Bytes Tabs(const std::vector<i16>& deleted, const std::vector<i16>& close, const std::vector<i16>& added) {
  Bytes bytes = {static_cast<u8>(deleted.size())};
  for (i16 d : deleted) bytes = Cat({bytes, Le16(static_cast<u16>(d))});
  for (i16 c : close) bytes = Cat({bytes, Le16(static_cast<u16>(c))});
  bytes.push_back(static_cast<u8>(added.size()));
  for (i16 a : added) bytes = Cat({bytes, Le16(static_cast<u16>(a))});
  for (std::size_t i = 0; i < added.size(); ++i) bytes.push_back(2);  // centred
  return bytes;
}

// Only the paragraph target is set, so the grpprl passed here should hold paragraph and table
// sprms. The data stream is needed only for huge exceptions, which refer to it by offset.
void Apply(PAP& pap, const Bytes& grpprl, const ByteView* data = nullptr) {
  SprmTargets targets;
  targets.pap = &pap;
  targets.data = data;
  ApplyGrpprl(8, false, grpprl, targets);
}

TEST(WordSprmsTest, TabChanges) {
  {
    SCOPED_TRACE("deletion at 1440 with tolerance 10");
    PAP pap = WithTabs({1429, 1430, 1440, 1450, 1451});
    // The tolerance is inclusive on both sides: 1430 to 1450 go, while 1429 and 1451 stay.
    Apply(pap, Sprm(0xC615, Counted(Tabs({1440}, {10}, {}))));
    ASSERT_EQ(pap.itbdMac, 2);
    EXPECT_EQ(pap.rgdxaTab[0], 1429);
    EXPECT_EQ(pap.rgdxaTab[1], 1451);
  }
  {
    SCOPED_TRACE("an added tab at a kept one's place replaces it");
    PAP pap = WithTabs({720, 1440});
    // The result is merged in order, 100, 720, 1440, and the added descriptor wins where the
    // positions are equal.
    Apply(pap, Sprm(0xC60D, Counted(Tabs({}, {}, {100, 1440}))));
    ASSERT_EQ(pap.itbdMac, 3);
    EXPECT_EQ(pap.rgdxaTab[0], 100);
    EXPECT_EQ(pap.rgdxaTab[2], 1440);
    EXPECT_EQ(pap.rgtbd[2].jc, 2);
  }
  {
    SCOPED_TRACE("40 added to 40 keep 64");
    PAP pap;
    // The old tabs lie at 0, 20, 40 and so on, the new ones at 10, 30, 50. Merged they stand 10
    // apart, so the 64th is at 630 and the positions above it are dropped.
    for (int i = 0; i < 40; ++i) pap.rgdxaTab[pap.itbdMac++] = static_cast<i16>(2 * i * 10);
    std::vector<i16> added;
    for (int i = 0; i < 40; ++i) added.push_back(static_cast<i16>((2 * i + 1) * 10));
    // 1 + 1 + 40 x 3 bytes: the count byte 225 marks the long form of the close-range change.
    const Bytes operand = Tabs({}, {}, added);
    Apply(pap, Cat({Le16(0xC615), {225}, operand, Sprm(0x2403, {2})}));
    EXPECT_EQ(pap.itbdMac, 64);
    EXPECT_EQ(pap.rgdxaTab[63], 630);
    EXPECT_EQ(pap.jc, 2);
  }
  {
    SCOPED_TRACE("a list longer than its operand is not read");
    PAP pap = WithTabs({720});
    // The operand claims nine deletions but holds the bytes of one, and that one is 0x02D0 = 720,
    // the position of the existing tab. Reading even the part that is present would remove it.
    Apply(pap, Sprm(0xC60D, Counted({9, 0xD0, 0x02})));
    EXPECT_EQ(pap.itbdMac, 1);
  }
}

TEST(WordSprmsTest, StylePermutation) {
  // After two leading bytes come the first and last style, 1 and 3, and then the new numbers from
  // style 1 on: 1 becomes 20 and 2 becomes 30. Style 3 is within the range but has no stored
  // number, so it has to stay as it is.
  const Bytes permute = Counted(Cat({{0, 0}, Le16(1), Le16(3), Le16(20), Le16(30)}));
  PAP pap;
  pap.istd = 2;
  Apply(pap, Sprm(0xC601, permute));
  EXPECT_EQ(pap.istd, 30);
  pap.istd = 3;  // beyond the stored values
  Apply(pap, Sprm(0xC601, permute));
  EXPECT_EQ(pap.istd, 3);
}

TEST(WordSprmsTest, MajorityTakesTheStylesValueWhereTheRunHasTheReferences) {
  const STSH stsh = BoldStyleSheet();
  // The reference record: bold, 12 points.
  const Bytes majority = Sprm(0xCA47, Counted(Cat({Sprm(0x0835, {1}), Sprm(0x4A43, Le16(24))})));
  // Each field is compared with the reference on its own: where the run's value equals it, the
  // style's value is taken, and otherwise the run keeps its own.
  for (bool bold : {true, false}) {
    SCOPED_TRACE(bold);
    CHP chp;
    chp.fBold = bold;
    chp.hps = 24;
    chp.fItalic = true;
    SprmTargets targets;
    targets.chp = &chp;
    targets.stsh = &stsh;
    ApplyGrpprl(8, false, majority, targets);
    // Style 10's record is bold: a bold run takes it (stays bold); a plain run keeps its own.
    EXPECT_EQ(chp.fBold, bold);
    // The reference is not italic and the run is, so the italic is kept although the style has
    // none.
    EXPECT_TRUE(chp.fItalic);
  }
  // With a bold style a replaced bold and an untouched one look the same. A style without bold
  // separates them: the run matches the reference and has to lose its bold.
  CHP plain;
  plain.fBold = true;
  SprmTargets targets;
  targets.chp = &plain;
  STSH notBold = BoldStyleSheet();
  notBold.styles[10].chp.fBold = false;
  targets.stsh = &notBold;
  ApplyGrpprl(8, false, majority, targets);
  EXPECT_FALSE(plain.fBold);
}

TEST(WordSprmsTest, HugeParagraphExceptions) {
  // The data stream holds at 4 a count and a grpprl: justification, and a huge exception of its own.
  const Bytes stored = Cat({{0, 0, 0, 0}, Le16(12), Sprm(0x2403, {2}), Sprm(0x6645, Le32(4)), Sprm(0x2403, {1})});
  // The count 12 covers sprms of 3, 6 and 3 bytes. The middle one points to offset 4, its own
  // list, so following it would never end.
  const ByteView data(stored);
  PAP pap;
  Apply(pap, Sprm(0x6645, Le32(4)), &data);
  // Applied once, the inner exception skipped: the justification after it still applies.
  EXPECT_EQ(pap.jc, 1);
  // With a stream of two zero bytes, offset 0 finds an empty list and offset 1000 lies past the
  // end; neither may change the record.
  const Bytes empty = {0, 0};
  const ByteView none(empty);
  PAP untouched;
  Apply(untouched, Cat({Sprm(0x6645, Le32(0)), Sprm(0x6645, Le32(1000))}), &none);
  EXPECT_EQ(untouched.jc, 0);
}

// A row of cells with boundaries 0, 100, 200, ...
PAP Row(int cells) {
  // A row of n cells has n + 1 boundaries, the last being the right edge, so the loop includes i
  // == cells.
  PAP pap;
  pap.ptap.itcMac = static_cast<i16>(cells);
  for (int i = 0; i <= cells; ++i) pap.ptap.rgdxaCenter[i] = static_cast<i16>(100 * i);
  return pap;
}

TEST(WordSprmsTest, TableRows) {
  {
    SCOPED_TRACE("TDelete(1, 3) of 5 cells keeps boundaries 0, 3, 4, 5");
    PAP pap = Row(5);
    // The flag marks cell 3. Once cells 1 and 2 are gone it must turn up in cell 1, which shows
    // that the cell records move along with the boundaries.
    pap.ptap.rgtc[3].flags = 0x80;
    Apply(pap, Sprm(0x5622, {1, 3}));
    ASSERT_EQ(pap.ptap.itcMac, 3);
    EXPECT_EQ(pap.ptap.rgdxaCenter[1], 300);
    EXPECT_EQ(pap.ptap.rgdxaCenter[3], 500);
    EXPECT_EQ(pap.ptap.rgtc[1].flags, 0x80);
  }
  {
    SCOPED_TRACE("TDelete with first above lim, or lim beyond the row, does nothing");
    PAP pap = Row(5);
    Apply(pap, Cat({Sprm(0x5622, {3, 1}), Sprm(0x5622, {1, 9})}));
    EXPECT_EQ(pap.ptap.itcMac, 5);
  }
  {
    SCOPED_TRACE("TInsert stops at 64 cells");
    PAP pap = Row(60);
    // Ten cells are asked for at index 2, but only 64 - 60 = 4 fit. The first of them ends at 200
    // + 50 = 250, and the old cells behind them move right by 4 x 50.
    Apply(pap, Sprm(0x7621, Cat({{2, 10}, Le16(50)})));
    EXPECT_EQ(pap.ptap.itcMac, 64);
    EXPECT_EQ(pap.ptap.rgdxaCenter[3], 250);
    EXPECT_EQ(pap.ptap.rgdxaCenter[64], 6000 + 4 * 50);
  }
  {
    SCOPED_TRACE("TInsert beyond the last cell adds the missing ones");
    PAP pap = Row(2);
    // Inserting at index 4 first needs cells 2 and 3, which the row lacks. They get the same width
    // as the new cell, so three widths of 30 follow the old edge at 200.
    Apply(pap, Sprm(0x7621, Cat({{4, 1}, Le16(30)})));
    EXPECT_EQ(pap.ptap.itcMac, 5);
    EXPECT_EQ(pap.ptap.rgdxaCenter[5], 200 + 3 * 30);
  }
  {
    SCOPED_TRACE("TVertMerge 2 changes nothing; 3 sets both flags");
    PAP pap = Row(3);
    Apply(pap, Sprm(0xD62B, Counted({1, 2})));
    EXPECT_EQ(pap.ptap.rgtc[1].flags, 0);
    Apply(pap, Sprm(0xD62B, Counted({1, 3})));
    EXPECT_EQ(pap.ptap.rgtc[1].flags, 0x60);
    Apply(pap, Sprm(0xD62B, Counted({7, 3})));  // no cell 7
  }
  {
    SCOPED_TRACE("TDefTable with no cell records keeps the cells; more than 64 are cut");
    PAP pap = Row(2);
    pap.ptap.rgtc[0].flags = 1;
    // One count byte and three boundaries are 7 bytes, so the length word says 8. Nothing is left
    // for cell records, and the flags set above survive.
    Apply(pap, Sprm(0xD608, Cat({Le16(8), {2}, Le16(0), Le16(500), Le16(900)})));
    EXPECT_EQ(pap.ptap.rgdxaCenter[2], 900);
    EXPECT_EQ(pap.ptap.rgtc[0].flags, 1);
    Bytes big = {70};
    for (int i = 0; i <= 70; ++i) big = Cat({big, Le16(static_cast<u16>(10 * i))});
    // The operand is consumed to its full length although only 64 cells are stored; otherwise the
    // boundaries left over would be read as sprms and the justification lost.
    Apply(pap, Cat({Le16(0xD608), Le16(static_cast<u32>(big.size() + 1)), big, Sprm(0x2403, {2})}));
    EXPECT_EQ(pap.ptap.itcMac, 64);
    EXPECT_EQ(pap.jc, 2);
  }
  {
    SCOPED_TRACE("TDxaCol, TMerge, TSetShd, TDefTableShd, TDxaLeft");
    PAP pap = Row(4);
    // The order matters for the numbers below: setting cell 1 to 150 moves the boundaries to 0,
    // 100, 250, 350, 450, and the final sprm, which puts the left edge at 50, shifts them all by
    // 50. That gives 250 + 50 = 300 for boundary 2.
    Apply(pap, Cat({Sprm(0x7623, Cat({{1, 2}, Le16(150)})), Sprm(0x5624, {0, 3}), Sprm(0x7627, Cat({{2, 4}, Le16(0x0401)})),
                    Sprm(0xD609, Counted(Cat({Le16(5), Le16(6)}))), Sprm(0x9601, Le16(50))}));
    EXPECT_EQ(pap.ptap.rgdxaCenter[2], 300);
    EXPECT_EQ(pap.ptap.rgdxaCenter[4] - pap.ptap.rgdxaCenter[3], 100);  // the last cells keep their widths
    // The merge covers cells 0 to 2, its limit 3 being excluded: the first cell gets bit 1 and the
    // ones merged into it bit 2.
    EXPECT_EQ(pap.ptap.rgtc[0].flags & 3, 1);
    EXPECT_EQ(pap.ptap.rgtc[2].flags & 3, 2);
    EXPECT_EQ(pap.ptap.rgshd[0].icoFore, 5);
    // The shading list has two entries and reaches only cells 0 and 1, so cell 3 keeps the pattern
    // that the earlier shading sprm gave to cells 2 and 3.
    EXPECT_EQ(pap.ptap.rgshd[3].ipat, 1);
    EXPECT_EQ(pap.ptap.rgdxaCenter[0], 50);
  }
}

}  // namespace
