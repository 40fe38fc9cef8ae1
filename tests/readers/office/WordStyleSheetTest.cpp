// The style sheet: sheets written by a small writer in the stored layout, read and resolved, and
// the properties at a file position from a page's runs.
#include "readers/office/WordStyleSheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "readers/office/WordSprms.h"

namespace {

std::string Le16(u32 v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }

// One stored style: its base fields, its name and its UPXs, laid out as Word 97 (base 10 bytes,
// 16-bit name) or Word 6 (base 8 bytes, 8-bit name) lays them out.
struct StyleWriter {
  u16 sgc = 1;
  u16 base = NoStyle;
  std::string name = "Style";
  std::vector<std::string> upx;  // a paragraph style's first: istd and grpprl
  bool word6 = false;
  bool oneByteName = false;  // a Word 97 style whose name has the older one-byte count

  std::string Bytes() const {
    std::string std = Le16(0) + Le16(sgc | base << 4) + Le16(static_cast<u32>(upx.size()) | 0 << 4) + Le16(0);
    if (!word6) std += Le16(0);
    if (word6 || oneByteName) {
      std += static_cast<char>(name.size()) + name + '\0';
    } else {
      std += Le16(static_cast<u32>(name.size()));
      for (char c : name) std += std::string{c, '\0'};
      std += Le16(0);
    }
    for (const std::string& u : upx) {
      if (std.size() % 2 != 0) std += '\0';
      std += Le16(static_cast<u32>(u.size())) + u;
    }
    return std;
  }
};

std::string Sheet(const std::vector<std::string>& stds, bool word6 = false) {
  std::string stshi = Le16(static_cast<u32>(stds.size())) + Le16(word6 ? 8 : 10) + Le16(1) + Le16(0) + Le16(0) + Le16(0) +
                      Le16(0) + Le16(0) + Le16(0);
  std::string sheet = Le16(static_cast<u32>(stshi.size())) + stshi;
  for (const std::string& std : stds) sheet += Le16(static_cast<u32>(std.size())) + std;
  return sheet;
}

std::string Sprm(u16 code, const std::string& operand) { return Le16(code) + operand; }

StyleWriter Paragraph(const std::string& name, u16 base, const std::string& papx, const std::string& chpx = "") {
  StyleWriter style;
  style.name = name;
  style.base = base;
  style.upx = {Le16(0) + papx, chpx};
  return style;
}

StyleWriter Character(const std::string& name, u16 base, const std::string& chpx) {
  StyleWriter style;
  style.sgc = 2;
  style.name = name;
  style.base = base;
  style.upx = {chpx};
  return style;
}

STSH Read(const std::string& bytes) {
  STSH stsh;
  ReadStyleSheet(stsh, 0, static_cast<u32>(bytes.size()), ByteView(bytes));
  return stsh;
}

std::string NameOf(const PAP& pap) { return pap.styleName.data(); }

TEST(WordStyleSheetTest, AnEmptySheetGivesTheDefaults) {
  STSH stsh;
  const std::string bytes = Sheet({Paragraph("Normal", NoStyle, Sprm(0x2403, "\x01")).Bytes()});
  ReadStyleSheet(stsh, 0, 0, ByteView(bytes));
  EXPECT_TRUE(stsh.styles.empty());
  CHP chp;
  chp.hps = 30;
  ChpFromStyle(chp, 0, &stsh);
  EXPECT_EQ(chp.hps, 20);
  EXPECT_EQ(chp.istd, 10);
}

TEST(WordStyleSheetTest, StylesResolveOnTheirBases) {
  std::vector<std::string> stds(12);
  stds[0] = Paragraph("Normal", NoStyle, Sprm(0x2403, "\x03"), Sprm(0x4A43, Le16(24))).Bytes();
  stds[1] = Paragraph("Heading 1", 0, Sprm(0x840F, Le16(720)), Sprm(0x0835, "\x01")).Bytes();
  stds[2] = Character("Strong", NoStyle, Sprm(0x0835, "\x01") + Sprm(0x0836, "\x01")).Bytes();
  stds[3] = Character("Not so strong", 2, Sprm(0x0835, std::string(1, '\0'))).Bytes();
  stds[4] = Paragraph(std::string(150, 'x'), 0, "").Bytes();
  StyleWriter fallback = Paragraph("Old name", 0, "");
  fallback.oneByteName = true;
  stds[5] = fallback.Bytes();
  stds[6] = Paragraph("Cycle a", 7, Sprm(0x2403, "\x02")).Bytes();
  stds[7] = Paragraph("Cycle b", 6, "").Bytes();
  stds[8] = Paragraph("Base outside", 40, Sprm(0x2403, "\x02")).Bytes();
  // Style 10, resolved first: base-less styles before it that toggle bold read it.
  stds[9] = Paragraph("Toggled", NoStyle, "", Sprm(0x0835, "\x81")).Bytes();
  stds[10] = Character("Default font", NoStyle, Sprm(0x0835, "\x01")).Bytes();
  const STSH stsh = Read(Sheet(stds));
  ASSERT_EQ(stsh.cstd, 12);

  PAP pap;
  CHP chp;
  PapFromStyle(pap, 1, &stsh);
  EXPECT_EQ(pap.jc, 3);
  EXPECT_EQ(pap.dxaLeft, 720);
  EXPECT_EQ(pap.istd, 0);  // the UPX's own istd
  EXPECT_EQ(NameOf(pap), "Heading 1");
  ChpFromStyle(chp, 1, &stsh);
  EXPECT_TRUE(chp.fBold);
  EXPECT_EQ(chp.hps, 24);
  EXPECT_EQ(chp.istd, 10);

  // The own sprm wins, the base's others stay, in ascending order of code.
  EXPECT_EQ(stsh.styles[3].chpx.grpprl, (std::vector<u8>{0x35, 0x08, 0, 0x36, 0x08, 1}));
  ChpFromStyle(chp, 3, &stsh);
  EXPECT_FALSE(chp.fBold);
  EXPECT_TRUE(chp.fItalic);
  EXPECT_EQ(chp.istd, 3);

  PapFromStyle(pap, 4, &stsh);
  EXPECT_EQ(stsh.styles[4].name.size(), 150u);
  EXPECT_EQ(NameOf(pap), std::string(99, 'x'));
  PapFromStyle(pap, 5, &stsh);
  EXPECT_EQ(NameOf(pap), "Old name");

  for (u16 unresolved : {6, 7, 8, 11, 500}) {
    SCOPED_TRACE(unresolved);
    PapFromStyle(pap, unresolved, &stsh);
    EXPECT_EQ(pap.jc, 0);
    EXPECT_EQ(NameOf(pap), "");
  }
  ChpFromStyle(chp, 9, &stsh);
  EXPECT_FALSE(chp.fBold);
}

TEST(WordStyleSheetTest, ElevenLevelsBelowABaseLessStyleResolve) {
  std::vector<std::string> stds;
  stds.push_back(Paragraph("Root", NoStyle, Sprm(0x2403, "\x01")).Bytes());
  for (u16 level = 1; level <= 12; ++level)
    stds.push_back(Paragraph("Level " + std::to_string(level), static_cast<u16>(level - 1), "").Bytes());
  const STSH stsh = Read(Sheet(stds));
  PAP pap;
  PapFromStyle(pap, 11, &stsh);
  EXPECT_EQ(pap.jc, 1);
  PapFromStyle(pap, 12, &stsh);
  EXPECT_EQ(pap.jc, 0);
}

TEST(WordStyleSheetTest, EachStyleIsReadInsideItsOwnBytes) {
  // A UPX that claims more than its style holds, and a name count beyond it.
  StyleWriter greedy = Paragraph("Greedy", NoStyle, Sprm(0x2403, "\x02"));
  std::string first = greedy.Bytes();
  first[first.size() - 5] = '\x7F';  // the PAPX's cbUPX
  const std::string second = Paragraph("Second", NoStyle, Sprm(0x2403, "\x01")).Bytes();
  std::string sheet = Sheet({first, second});
  STSH stsh = Read(sheet);
  PAP pap;
  PapFromStyle(pap, 1, &stsh);
  EXPECT_EQ(NameOf(pap), "Second");
  EXPECT_EQ(pap.jc, 1);
  // A count of styles far beyond the sheet is held to what it can hold.
  sheet[2] = '\xFF';
  sheet[3] = '\xFF';
  stsh = Read(sheet);
  EXPECT_LE(stsh.styles.size(), sheet.size() / 2);
}

TEST(WordStyleSheetTest, Word6SheetsConvertTheirNumbers) {
  StyleWriter normal = Paragraph("Normal", NoStyle, "\x05\x02", "\x55\x01");  // jc 2; bold
  normal.word6 = true;
  StyleWriter emphasis = Character("Emphasis", NoStyle, "\x56\x01");  // italic
  emphasis.word6 = true;
  const STSH stsh = Read(Sheet({normal.Bytes(), emphasis.Bytes()}, true));
  ASSERT_TRUE(stsh.word6);
  PAP pap;
  CHP chp;
  PapFromStyle(pap, 0, &stsh);
  EXPECT_EQ(pap.jc, 2);
  ChpFromStyle(chp, 0, &stsh);
  EXPECT_TRUE(chp.fBold);
  ChpFromStyle(chp, 1, &stsh);
  EXPECT_TRUE(chp.fItalic);
  EXPECT_EQ(ConvertGrpprlWord6({0x55, 0x01, 0x9E, 0x55, 0x01}), (std::vector<u8>{0x35, 0x08, 0x01}));
}

TEST(WordStyleSheetTest, PropertiesAtAFilePosition) {
  const STSH stsh = Read(Sheet({Paragraph("Normal", NoStyle, Sprm(0x2403, "\x03")).Bytes()}));
  FKP fkp;
  fkp.crun = 2;
  fkp.boundaries = {100, 200, 300};
  fkp.bx.resize(2);
  fkp.bx[0].offset = 1;
  fkp.bx[0].phe.dylLine = 7;
  fkp.bx[1].offset = 1;
  fkp.papx.resize(2);
  fkp.papx[0].istd = 0;
  fkp.papx[0].cb = 2;
  fkp.papx[1].istd = 0;
  fkp.papx[1].cb = 6;
  fkp.papx[1].grpprl = {0x03, 0x24, 0x01, 0};
  PAP pap;
  EXPECT_EQ(PapAtFc(8, pap, 200, fkp, &stsh, nullptr), 1);
  EXPECT_EQ(pap.jc, 1);
  // Not a boundary: the first run, the style's own justification and the run's height.
  EXPECT_EQ(PapAtFc(8, pap, 150, fkp, &stsh, nullptr), 0);
  EXPECT_EQ(pap.jc, 3);
  EXPECT_EQ(pap.phe.dylLine, 7u);

  FKP chars;
  chars.crun = 1;
  chars.boundaries = {100, 200};
  chars.chpx.resize(1);
  chars.chpx[0].cb = 3;
  chars.chpx[0].grpprl = {0x35, 0x08, 0x01};
  CHP chp;
  EXPECT_EQ(ChpAtFc(8, chp, 100, chars, &stsh), 1);
  EXPECT_TRUE(chp.fBold);
  EXPECT_EQ(chp.istd, 10);
}

}  // namespace
