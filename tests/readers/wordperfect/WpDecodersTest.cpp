// The shared handlers' parameters as each WordPerfect generation lays them out: small byte fixtures
// through the entry points, which decode them and hand the values to the core's actions.
#include "WpDecoders.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "BoundReader.h"
#include "Languages.h"
#include "RunState.h"
#include "Settings.h"
#include "TextHandlerSupport.h"

using namespace std::string_literals;

namespace {

using Bound = BoundReader;

class WpDecodersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettings();
    TwoSided = 0;
    std::memcpy(savedLanguages_.data(), LanguageTable, sizeof LanguageTable);
  }
  void TearDown() override {
    std::memcpy(LanguageTable, savedLanguages_.data(), sizeof LanguageTable);
    ResetSettings();
  }

 private:
  std::array<LanguageEntry, LanguageCount> savedLanguages_;
};

TEST_F(WpDecodersTest, PageNumbers) {
  struct Case {
    int format;
    std::string bytes;
    unsigned number;
  } cases[] = {
      {3, "x\x00\x05y\x01\x2C"s, 300},    {4, "\x00\x00\x80\x07"s, 7}, {5, "\x00\x00\x0C\x00"s, 12},
      {6, "abcde\x22\x00z\x00\x00"s, 34}, {1, "\x05\x00"s, 0},         {5, "\x00\x00"s, 0},
  };
  for (const Case& c : cases) {
    Bound bound(c.bytes);
    SetPageNumber(bound.reader, c.format);
    EXPECT_EQ(bound.Text(), "\\setcounter{page}{" + std::to_string(c.number) + "}") << c.format;
    EXPECT_EQ(bound.Description(), "Pg Num:" + std::to_string(c.number));
  }
}

TEST_F(WpDecodersTest, FootnoteNumbers) {
  struct Case {
    int format;
    std::string bytes;
    const char* text;
  } cases[] = {
      {3, "\x00\x01\x00\x03"s, "\\setcounter{footnote}{3}"},
      {4, "\x00\x01\x01\x00"s, "\\setcounter{footnote}{256}"},
      {0xFC, "\x00\x09"s, "\\setcounter{footnote}{9}"},
      {5, "\x01\x00\x07\x00"s, "\\setcounter{footnote}{6}"},  // the next note is number 7
      {5, "\x01\x00\x00\x00"s, "\\setcounter{footnote}{0}"},
      {6, "\x80\x02" + std::string(8, 'x') + "\x05\x00"s, "\\setcounter{footnote}{4}"},
      {6, "\x00"s + std::string(4, 'x') + "\x05\x00"s, "\\setcounter{footnote}{4}"},
      {6, "\x00"s + std::string(4, 'x') + "\x00\x00"s, "\\setcounter{footnote}{0}"},  // never below zero
      {6, "\x80"s, "\\setcounter{footnote}{0}"},
  };
  for (const Case& c : cases) {
    Bound bound(c.bytes);
    SetFootnoteNumber(bound.reader, c.format);
    EXPECT_EQ(bound.Text(), c.text) << c.format;
    std::string number = c.text;
    number = number.substr(number.rfind('{') + 1);
    number.pop_back();
    EXPECT_EQ(bound.Description(), "Footnote Num:" + number);
  }
  Bound other("\x00\x01\x00\x03"s);
  other.reader.Describe("before");
  SetFootnoteNumber(other.reader, 7);
  EXPECT_EQ(other.Text(), "");
  EXPECT_EQ(other.Description(), "before");
}

TEST_F(WpDecodersTest, EndnoteNumbersFollowThePackage) {
  struct Case {
    int format;
    i8 flag;
    std::string bytes;
    const char* text;
    i8 flagAfter;
  } cases[] = {
      {5, 0, "\x01\x00\x07\x00"s, "\\setcounter{endnote}{6}", 1},
      {3, 2, "\x00\x01\x00\x03"s, "\\setcounter{endnote}{3}", 2},
      {6, 1, "\x00"s + std::string(4, 'x') + "\x03\x00"s, "\\setcounter{endnote}{2}", 1},
      {5, -1, "\x01\x00\x07\x00"s, "", -1},
  };
  for (const Case& c : cases) {
    PackageFlags[PackageEndnotes] = c.flag;
    Bound bound(c.bytes);
    SetEndnoteNumber(bound.reader, c.format);
    EXPECT_EQ(bound.Text(), c.text);
    EXPECT_EQ(PackageFlags[PackageEndnotes], c.flagAfter) << c.text;
    EXPECT_EQ(bound.Description().substr(0, 12), "Endnote Num:");
  }
  PackageFlags[PackageEndnotes] = 0;
  Bound wp4("\x00\x01\x00\x03"s);
  SetEndnoteNumber(wp4.reader, 4);
  EXPECT_EQ(wp4.Text(), "");
  EXPECT_EQ(PackageFlags[PackageEndnotes], 0) << "WordPerfect 4.x has no endnote counter code";
}

// WordPerfect 6.x: a byte, a count c, 2c + 14 bytes whose tenth holds the position, the font flags.
std::string Wp6PagePosition(u8 position, u16 fontFlags) {
  std::string block(14, 'x');
  block[9] = static_cast<char>(position);
  return "\x00\x01"s + "cc" + block + static_cast<char>(fontFlags & 0xFF) + static_cast<char>(fontFlags >> 8) + "\0\0"s;
}

TEST_F(WpDecodersTest, PageNumberPositions) {
  struct Case {
    int format;
    std::string bytes;
    i8 fancy;
    const char* text;
    const char* description;
    u8 twoSided;
  } cases[] = {
      {4, "x\x07", -1, "\\pagenumpos{\\pnbr}", "Pg Numbering:BotRight", 0},
      {3, "x\x04", -1, "\\pagenumpos{\\pnat}", "Pg Numbering:TopAlt", 1},
      {5, "xyz\x09", -1, "\\pagenumpos{\\pnno}", "Pg Numbering:No", 0},  // above 8 counts as none
      {6, Wp6PagePosition(9, 0), -1, "\\pagenumpos{\\pnit}", "Pg Numbering:TopAltInside", 1},
      {6, Wp6PagePosition(10, 0), -1, "\\pagenumpos{\\pnib}", "Pg Numbering:BotAltInside", 1},
      {6, Wp6PagePosition(11, 0), -1, "\\pagenumpos{\\pnno}", "Pg Numbering:?", 0},
      {5, "xyz\x02", 0, "\\fancyhead{}\\fancyhead[C]{\\thepage}", "Pg Numbering:TopCenter", 0},
      {5, "xyz\x00"s, 0, "\\fancyfoot{}\\fancyhead{}", "Pg Numbering:No", 0},
      {4, "x\x08", 0, "\\fancyfoot{}\\fancyfoot[RO,LE]{\\thepage}", "Pg Numbering:BottomAlt", 1},
      {6, Wp6PagePosition(4, 0x1000), 0, "\\fancyhead{}\\fancyhead[RO,LE]{\\bf\\thepage}", "Pg Numbering:TopAlt", 1},
      {6, Wp6PagePosition(7, 0x0108), 0, "\\fancyfoot{}\\fancyfoot[R]{\\small\\it\\thepage}", "Pg Numbering:BotRight",
       0},
      {6, Wp6PagePosition(200, 0), 0, "\\fancyfoot{}\\fancyhead{}", "Pg Numbering:?", 0},
      {5, "", 0, "\\fancyfoot{}\\fancyhead{}", "Pg Numbering:No", 0},
  };
  for (const Case& c : cases) {
    PackageFlags[PackageFancyhdr] = c.fancy;
    TwoSided = 0;
    Bound bound(c.bytes);
    PageNumberPosition(bound.reader, c.format);
    EXPECT_EQ(bound.Text(), c.text) << c.description;
    EXPECT_EQ(bound.Description(), c.description);
    EXPECT_EQ(TwoSided, c.twoSided) << c.description;
    EXPECT_EQ(PackageFlags[PackageFancyhdr], c.fancy < 0 ? -1 : 1);
  }
}

TEST_F(WpDecodersTest, SuppressingPageNumbering) {
  struct Case {
    int format;
    std::string bytes;
    const char* text;
    const char* description;
  } cases[] = {
      {5, "x\x3E", "\\thispagestyle{plain} ", "Suppress: HA HB FA FB"},
      {6, "xyz\x3C", "\\thispagestyle{empty} ", "Suppress: HA HB FA FB"},
      {3, "xy\x12\x3C", "\\thispagestyle{empty} ", "Suppress: HA HB FA FB"},
      {4, "\x74", "\\thispagestyle{plain} ", "Suppress: HA HB FA FB"},
      {4, "\x30", "", "!Suppress: HA HB FB"},
      {5, "x\x14", "", "!Suppress: HA FA"},
      {5, "x", "", "!Suppress:"},
  };
  for (const Case& c : cases) {
    Bound bound(c.bytes);
    SuppressPageNumbering(bound.reader, c.format);
    EXPECT_EQ(bound.Text(), c.text) << c.description;
    EXPECT_EQ(bound.Description(), c.description);
  }
  Bound other("\x3E");
  other.reader.Describe("before");
  SuppressPageNumbering(other.reader, 7);
  EXPECT_EQ(other.Text(), "");
  EXPECT_EQ(other.Description(), "before") << "a format without the code does nothing";
}

TEST_F(WpDecodersTest, ColorsByNameOrByComponents) {
  struct Case {
    int format;
    std::string bytes;
    bool useRecord;
    ColorRecord record;
    const char* text;
    const char* description;
  } cases[] = {
      {0, "", true, {0, 0, 0}, "\\color{black}", "Color:black"},
      {5, "abc\x80\x00\x00"s, false, {}, "\\color[rgb]{0.50,0.00,0.00}", "Color:?"},
      {3, "abcdef\xFFg\xFFh\x00"s, false, {}, "\\color{yellow}", "Color:yellow"},
      {6, "abc\x00\xFF\xFF"s, false, {}, "\\color{cyan}", "Color:cyan"},
      {0, "", true, {0x1FF, 0x100, 0x2FF}, "\\color{magenta}", "Color:magenta"},  // low bytes count
      {5, "abc\xFF", false, {}, "\\color{red}", "Color:red"},                     // a cut-off record reads zeros
      {5, "", false, {}, "\\color{black}", "Color:black"},
  };
  for (const Case& c : cases) {
    PackageFlags[PackageColor] = 0;
    Bound bound(c.bytes);
    if (c.useRecord) ApplyColor(bound.reader, c.record);
    else SetColor(bound.reader, c.format);
    EXPECT_EQ(bound.Text(), c.text) << c.description;
    EXPECT_EQ(bound.Description(), c.description);
    EXPECT_EQ(PackageFlags[PackageColor], 1);
  }
}

TEST_F(WpDecodersTest, ColorRefusedLeavesNoTrace) {
  struct Case {
    u32 version;
    i8 flag;
  } cases[] = {{Latex209, 0}, {0x2FF, 0}, {Latex2e, -1}};
  for (const Case& c : cases) {
    LatexVersion = c.version;
    PackageFlags[PackageColor] = c.flag;
    Bound bound("abc\x80\x00\x00"s);
    SetColor(bound.reader, 5);
    EXPECT_EQ(bound.Text(), "");
    EXPECT_EQ(bound.Description(), "!Color");
    EXPECT_EQ(PackageFlags[PackageColor], c.flag);
    EXPECT_EQ(bound.InputPosition(), 0) << "nothing read";
  }
}

TEST_F(WpDecodersTest, FontSizeByFormat) {
  struct Case {
    int format;
    std::string bytes;
    u8 nfss;
    const char* text;
    const char* description;
  } cases[] = {
      {4, "ab\x0C", 1, "\\fontsize{12.0}{13.0}\\selectfont ", "Font 12.00"},
      {5, std::string(28, 'x') + "\x58\x02", 0, "", "!Font 12.00"},
      {5, std::string(28, 'x') + "\x58\x02", 1, "\\fontsize{12.0}{13.0}\\selectfont ", "Font 12.00"},
      {6, "abcdef\x2C\x01", 1, "\\fontsize{6.0}{7.0}\\selectfont ", "Font 6.00"},
      {6, "ab", 1, "", "Font 0.00"},
      {9, "\x2C\x01", 1, "", "Font 0.00"},
  };
  for (const Case& c : cases) {
    UseNfss = c.nfss;
    Bound bound(c.bytes);
    SetFontSize(bound.reader, c.format);
    EXPECT_EQ(bound.Text(), c.text) << c.format;
    EXPECT_EQ(bound.Description(), c.description) << c.format;
  }
}

u16 Code(const char* letters) {
  return static_cast<u16>(static_cast<u8>(letters[0]) | (static_cast<u8>(letters[1]) << 8));
}

TEST_F(WpDecodersTest, LanguagesBecomeBabelNames) {
  struct Case {
    u32 version;
    int argument;
    std::string bytes;
    const char* text;
    const char* description;
    int usedEntry;  // index in the language table, -1 none
  } cases[] = {
      {Latex2e, Code("US"), "", "\\selectlanguage{USenglish}", "Lang:US", 28},
      {Latex209, Code("US"), "", "\\language=\\USenglish ", "Lang:US", 28},
      {Latex2e, Code("XY"), "", "", "Lang:XY", -1},
      {Latex209, Code("XY"), "", "", "Lang:XY", -1},  // no name LaTeX knows
      {Latex2e, Code("??"), "", "", "Lang:??", -1},
      {Latex209, Code("??"), "", "", "Lang:??", -1},
      {Latex2e, 0x1F41, "", "", "Lang:", -1},
      {Latex209, Code("{}"), "", "", "Lang:{}", -1},  // never a control sequence of specials
      {Latex2e, 5, "abFRcd", "\\selectlanguage{french}", "Lang:FR", 8},
      {Latex2e, 6, "abDE", "\\selectlanguage{german}", "Lang:DE", 0},
      {Latex2e, 6, "ab", "", "Lang:", -1},
      {Latex2e, 3, "a\1bcd\1", "\\selectlanguage{french}", "Lang:FR", 8},
      {Latex2e, 3, "a\1bcd\x1F", "\\selectlanguage{ukrainian}", "Lang:YK", 30},
      {Latex2e, 3, "a\1bcd\xFF", "", "Lang:", -1},  // not the entries without a number
      {Latex2e, 3, "a\1bcd", "", "Lang:", -1},
      {Latex2e, 4, "", "", "Lang:", -1},
  };
  for (const Case& c : cases) {
    LatexVersion = c.version;
    for (LanguageEntry& entry : LanguageTable) entry.use = 0;
    Bound bound(c.bytes);
    SetLanguage(bound.reader, c.argument);
    EXPECT_EQ(bound.Text(), c.text) << c.description;
    EXPECT_EQ(bound.Description(), c.description);
    for (int i = 0; i < LanguageCount; ++i) EXPECT_EQ(LanguageTable[i].use, i == c.usedEntry ? 1 : 0) << c.description;
  }
}

// Every entry point on input that is missing, cut short or random, in every format: nothing may
// read or write out of bounds, and the description stays a bounded text.
TEST_F(WpDecodersTest, DamagedParametersStayInBounds) {
  using Handler = void (*)(DocumentReader&, int);
  const Handler handlers[] = {SetColor,         SetFontSize,       PageNumberPosition, SuppressPageNumbering,
                              SetPageNumber,    SetFootnoteNumber, SetEndnoteNumber,   SetLanguage};
  std::mt19937 random(1234);
  std::vector<std::string> inputs = {"", "\x80"s, std::string(64, '\xFF'), std::string(64, '\x00')};
  for (int i = 0; i < 16; ++i) {
    std::string bytes;
    for (int j = 0; j < 40; ++j) bytes += static_cast<char>(random() & 0xFF);
    inputs.push_back(bytes);
  }
  for (const std::string& bytes : inputs) {
    for (int format : {0, 1, 3, 4, 5, 6, 0xFC, 255, -3, -300}) {
      for (Handler handler : handlers) {
        Bound bound(bytes);
        handler(bound.reader, format);
        handler(bound.reader, format);
        EXPECT_LT(std::strlen(bound.reader.ObjectDescription), static_cast<std::size_t>(ObjectDescriptionSize));
        EXPECT_LE(bound.reader.Input.Position(), bytes.size());
        EXPECT_LT(bound.Text().size(), 400u);
      }
    }
  }
}

}  // namespace
