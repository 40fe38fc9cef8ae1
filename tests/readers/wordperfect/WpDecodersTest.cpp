// The shared handlers' parameters as each WordPerfect generation lays them out: small byte fixtures
// through the entry points, which decode them and hand the values to the core's actions.
#include "readers/wordperfect/WpDecoders.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/AttributeStack.h"
#include "tests/support/PackageStates.h"
#include "tests/support/BoundReader.h"
#include "tests/support/FreshRun.h"
#include "core/FeatureHandlers.h"
#include "core/Languages.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextHandlerSupport.h"

using namespace std::string_literals;

namespace {

using Bound = BoundReader;

using WpDecodersTest = FreshRunTest;

// Place and byte order of the number depend on the format. Format 3 has it big-endian at offset 4,
// so 01 2C is 300; format 4 big-endian at offset 2, where the 0x80 of the high byte does not count
// and 80 07 is 7; format 5 little-endian at offset 2; format 6 little-endian at offset 5. A format
// without a layout here, such as 1, and a number cut off by the end of the input both give 0.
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
    SetPageNumber(bound.reader, bound.reader.Input, c.format);
    EXPECT_EQ(bound.Text(), "\\setcounter{page}{" + std::to_string(c.number) + "}") << c.format;
    EXPECT_EQ(bound.Description(), "Pg Num:" + std::to_string(c.number));
  }
}

// Formats 3, 4 and 0xFC hold the counter itself, big-endian, so 01 00 gives 256. Formats 5 and 6
// hold the number of the next note, little-endian, and one is taken off because LaTeX steps the
// counter before it prints: 7 becomes 6. In format 6 a first byte with bit 7 set is followed by a
// count of words to skip, so 80 02 puts four more bytes ahead of the usual four.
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
    SetFootnoteNumber(bound.reader, bound.reader.Input, c.format);
    EXPECT_EQ(bound.Text(), c.text) << c.format;
    // The number expected in the description is cut out of the expected LaTeX: from
    // "\setcounter{footnote}{256}" the part after the last brace is "256}", and dropping the final
    // brace leaves "256".
    std::string number = c.text;
    number = number.substr(number.rfind('{') + 1);
    number.pop_back();
    EXPECT_EQ(bound.Description(), "Footnote Num:" + number);
  }
  // A description is planted first, so that a handler which leaves it alone can be told from one
  // which clears it. Format 7 must change neither the text nor the description.
  Bound other("\x00\x01\x00\x03"s);
  other.reader.Describe("before");
  SetFootnoteNumber(other.reader, other.reader.Input, 7);
  EXPECT_EQ(other.Text(), "");
  EXPECT_EQ(other.Description(), "before");
}

// The counter exists in LaTeX only with the endnotes package, so the package state decides whether
// anything is written. WhenNeeded turns into Used by the first command, Placed and Used stay as
// they are, and Refused suppresses the command while the object is still described. The numbers
// are lowered as for footnotes: format 5 with 7 gives 6, while format 3 with 3 stays 3.
TEST_F(WpDecodersTest, EndnoteNumbersFollowThePackage) {
  struct Case {
    int format;
    PackageState flag;
    std::string bytes;
    const char* text;
    PackageState flagAfter;
  } cases[] = {
      {5, WhenNeeded, "\x01\x00\x07\x00"s, "\\setcounter{endnote}{6}", Used},
      {3, Placed, "\x00\x01\x00\x03"s, "\\setcounter{endnote}{3}", Placed},
      {6, Used, "\x00"s + std::string(4, 'x') + "\x03\x00"s, "\\setcounter{endnote}{2}", Used},
      {5, Refused, "\x01\x00\x07\x00"s, "", Refused},
  };
  for (const Case& c : cases) {
    // Set anew for each case, because the handler itself changes WhenNeeded to Used and the next
    // case would inherit that.
    ThisRun().PackageFlags[PackageEndnotes] = c.flag;
    Bound bound(c.bytes);
    SetEndnoteNumber(bound.reader, bound.reader.Input, c.format);
    EXPECT_EQ(bound.Text(), c.text);
    EXPECT_EQ(ThisRun().PackageFlags[PackageEndnotes], c.flagAfter) << c.text;
    EXPECT_EQ(bound.Description().substr(0, 12), "Endnote Num:");
  }
  // The loop ends with the package refused. Without this reset the empty text below would follow
  // from the refusal and prove nothing about format 4.
  ThisRun().PackageFlags[PackageEndnotes] = WhenNeeded;
  Bound wp4("\x00\x01\x00\x03"s);
  SetEndnoteNumber(wp4.reader, wp4.reader.Input, 4);
  EXPECT_EQ(wp4.Text(), "");
  EXPECT_EQ(ThisRun().PackageFlags[PackageEndnotes], WhenNeeded) << "WordPerfect 4.x has no endnote counter code";
}

// WordPerfect 6.x: a byte, a count c, 2c + 14 bytes whose tenth holds the position, the font flags.
std::string Wp6PagePosition(u8 position, u16 fontFlags) {
  // With the count fixed at 1, two bytes are skipped and the block starts at offset 4. The
  // position therefore lands at offset 13 and the font flags, low byte first, at 18 and 19.
  std::string block(14, 'x');
  block[9] = static_cast<char>(position);
  return "\x00\x01"s + "cc" + block + static_cast<char>(fontFlags & 0xFF) + static_cast<char>(fontFlags >> 8) + "\0\0"s;
}

TEST_F(WpDecodersTest, PageNumberPositions) {
  struct Case {
    int format;
    std::string bytes;
    PackageState fancy;
    const char* text;
    const char* description;
    u8 twoSided;
  } cases[] = {
      {4, "x\x07", Refused, "\\pagenumpos{\\pnbr}", "Pg Numbering:BotRight", 0},
      {3, "x\x04", Refused, "\\pagenumpos{\\pnat}", "Pg Numbering:TopAlt", 1},
      {5, "xyz\x09", Refused, "\\pagenumpos{\\pnno}", "Pg Numbering:No", 0},  // above 8 counts as none
      {6, Wp6PagePosition(9, 0), Refused, "\\pagenumpos{\\pnit}", "Pg Numbering:TopAltInside", 1},
      {6, Wp6PagePosition(10, 0), Refused, "\\pagenumpos{\\pnib}", "Pg Numbering:BotAltInside", 1},
      {6, Wp6PagePosition(11, 0), Refused, "\\pagenumpos{\\pnno}", "Pg Numbering:?", 0},
      {5, "xyz\x02", WhenNeeded, "\\fancyhead{}\\fancyhead[C]{\\thepage}", "Pg Numbering:TopCenter", 0},
      {5, "xyz\x00"s, WhenNeeded, "\\fancyfoot{}\\fancyhead{}", "Pg Numbering:No", 0},
      {4, "x\x08", WhenNeeded, "\\fancyfoot{}\\fancyfoot[RO,LE]{\\thepage}", "Pg Numbering:BottomAlt", 1},
      {6, Wp6PagePosition(4, 0x1000), WhenNeeded, "\\fancyhead{}\\fancyhead[RO,LE]{\\bf\\thepage}", "Pg Numbering:TopAlt", 1},
      {6, Wp6PagePosition(7, 0x0108), WhenNeeded, "\\fancyfoot{}\\fancyfoot[R]{\\small\\it\\thepage}", "Pg Numbering:BotRight",
       0},
      {6, Wp6PagePosition(200, 0), WhenNeeded, "\\fancyfoot{}\\fancyhead{}", "Pg Numbering:?", 0},
      {5, "", WhenNeeded, "\\fancyfoot{}\\fancyhead{}", "Pg Numbering:No", 0},
  };
  for (const Case& c : cases) {
    ThisRun().PackageFlags[PackageFancyhdr] = c.fancy;
    // Alternating positions set it to 1, and nothing in the handler's expected results for the
    // others sets it back, so each case has to start from 0.
    ThisRun().TwoSided = 0;
    Bound bound(c.bytes);
    PageNumberPosition(bound.reader, bound.reader.Input, c.format);
    EXPECT_EQ(bound.Text(), c.text) << c.description;
    EXPECT_EQ(bound.Description(), c.description);
    EXPECT_EQ(ThisRun().TwoSided, c.twoSided) << c.description;
    // The cases use two states: Refused, which sorts below WhenNeeded and must survive, and
    // WhenNeeded, which must become Used even when the position is none and just clears the head
    // and foot.
    EXPECT_EQ(ThisRun().PackageFlags[PackageFancyhdr], c.fancy < WhenNeeded ? Refused : Used);
  }
}

// LaTeX can change the style of the page as a whole, so a command is written just when both
// headers and both footers are suppressed; a partial set is described with a leading "!" and
// writes nothing. In the 5.x byte, 0x3C holds the four header and footer bits and gives an empty
// page, while 0x3E adds bit 1, which keeps a page number and gives "plain". 0x14 holds two of the
// four bits, HA and FA.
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
    SuppressPageNumbering(bound.reader, bound.reader.Input, c.format);
    EXPECT_EQ(bound.Text(), c.text) << c.description;
    EXPECT_EQ(bound.Description(), c.description);
  }
  Bound other("\x3E");
  other.reader.Describe("before");
  SuppressPageNumbering(other.reader, other.reader.Input, 7);
  EXPECT_EQ(other.Text(), "");
  EXPECT_EQ(other.Description(), "before") << "a format without the code does nothing";
}

// Components that are all 0 or 255 become a named colour; others are written as fractions of 255,
// so 0x80 is 128/255, or 0.50. Formats 5 and 6 have three bytes in a row from offset 3. Format 3
// has one byte of each pair at offsets 6, 8 and 10, so the letters between them in the fixture
// must not affect the result.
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
    ThisRun().PackageFlags[PackageColor] = WhenNeeded;
    Bound bound(c.bytes);
    // The record cases go straight to the action, past the decoders, because none of these layouts
    // can deliver a component above 255. That is how 0x1FF can be shown to count as 0xFF.
    if (c.useRecord) ApplyColor(bound.reader, c.record);
    else
      SetColor(bound.reader, bound.reader.Input, c.format);
    EXPECT_EQ(bound.Text(), c.text) << c.description;
    EXPECT_EQ(bound.Description(), c.description);
    EXPECT_EQ(ThisRun().PackageFlags[PackageColor], Used);
  }
}

// Colour needs both LaTeX 2e and a package that has not been refused, and each case breaks one of
// these. The package flag must stay as it was: turning it to Used would make the preamble load a
// package for a command that was never written.
TEST_F(WpDecodersTest, ColorRefusedLeavesNoTrace) {
  struct Case {
    u32 version;
    PackageState flag;
  } cases[] = {{Latex209, WhenNeeded}, {0x2FF, WhenNeeded}, {Latex2e, Refused}};
  for (const Case& c : cases) {
    EditSettings().LatexVersion = c.version;
    ThisRun().PackageFlags[PackageColor] = c.flag;
    Bound bound("abc\x80\x00\x00"s);
    SetColor(bound.reader, bound.reader.Input, 5);
    EXPECT_EQ(bound.Text(), "");
    EXPECT_EQ(bound.Description(), "!Color");
    EXPECT_EQ(ThisRun().PackageFlags[PackageColor], c.flag);
    EXPECT_EQ(bound.InputPosition(), 0) << "nothing read";
  }
}

// Format 4 gives whole points at offset 2. Formats 5 and 6 count fiftieths of a point,
// little-endian, at offsets 28 and 6: 58 02 is 600, or 12 points, and 2C 01 is 300, or 6 points.
// The line distance is one point more than the size. Without NFSS the size is described with a "!"
// and not written; a size of zero, from short input or an unknown format, writes nothing either.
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
    EditSettings().UseNfss = c.nfss;
    Bound bound(c.bytes);
    SetFontSize(bound.reader, bound.reader.Input, c.format);
    EXPECT_EQ(bound.Text(), c.text) << c.format;
    EXPECT_EQ(bound.Description(), c.description) << c.format;
  }
}

u16 Code(const char* letters) {
  // The first letter goes into the low byte, as in a little-endian word: "US" is 0x5355. The casts
  // to u8 keep a letter above 0x7F from spreading its sign bit over the other byte.
  return static_cast<u16>(static_cast<u8>(letters[0]) | (static_cast<u8>(letters[1]) << 8));
}

// The argument is either a small format number or the two letters themselves, packed by Code.
// Formats 5 and 6 have the letters at offset 2, while format 3 has a number at offset 5 that is
// looked up in the language table: 1 finds French, 0x1F Ukrainian. A language without an entry is
// described but not written, and marks nothing as used.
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
    EditSettings().LatexVersion = c.version;
    ThisRun().LanguagesUsed.reset();
    Bound bound(c.bytes);
    SetLanguage(bound.reader, bound.reader.Input, c.argument);
    EXPECT_EQ(bound.Text(), c.text) << c.description;
    EXPECT_EQ(bound.Description(), c.description);
    // The whole table is checked, so a case fails if the wrong language is marked as well as if
    // the right one is missing. With usedEntry at -1 the comparison is false for every index, and
    // no entry may be set.
    for (int i = 0; i < LanguageCount; ++i) EXPECT_EQ(ThisRun().LanguagesUsed[i], i == c.usedEntry) << c.description;
  }
}


// ---------------------------------------------------------------- contents, numbers, marks, attributes

TEST_F(WpDecodersTest, TocLevelsOutsideTheSectioningRangeAreIgnored) {
  // A negative argument is the level itself with its sign turned; others are formats, with the
  // level byte at offset 0 in format 5 and at offset 3 in format 6. The attribute is
  // AttrSectionTitle plus level minus offset: level 5 with offset 1 is four steps below the
  // section, the subparagraph. One step further is the group, and beyond that nothing is pushed.
  // An offset of 120 means that no mark has set it yet.
  struct Case {
    i16 offset;
    int argument;
    std::string bytes;
    int code;  // -1: nothing pushed
  } cases[] = {
      {1, -1, "", AttrSectionTitle},
      {0, -1, "", AttrSectionTitle + 1},
      {1, 0, "", AttrSectionTitle},  // level 0 is never shifted
      {3, -1, "", AttrPartTitle},    // a reader that starts at the part
      {1, -5, "", AttrSubparagraphTitle},
      {1, -6, "", AttrGroup},
      {0, -5, "", AttrGroup},
      {0, -6, "", -1},
      {4, -1, "", -1},      // below the part
      {0, 5, "\xF0"s, -1},  // a level byte that would wrap around to a plain attribute
      {0, 5, "\xEE"s, -1},  // would wrap to the part
      {1, 6, "abc\x03"s, AttrSectionTitle + 2},
      {1, 5, "", AttrSectionTitle},         // a missing level byte reads as 0
      {120, -2, "", AttrSectionTitle + 2},  // the first mark sets the offset to 0
  };
  for (const Case& c : cases) {
    Bound bound(c.bytes);
    bound.reader.TocLevelOffset = c.offset;
    StartTocMark(bound.reader, bound.reader.Input, c.argument);
    const AttributeStack& stack = bound.reader.Attributes;
    // A level out of range must leave no trace: neither an attribute, which a later end mark would
    // have to match, nor any LaTeX.
    if (c.code < 0) {
      EXPECT_EQ(stack.count, 0) << c.offset << "/" << c.argument;
      EXPECT_EQ(bound.Text(), "");
    } else {
      ASSERT_EQ(stack.count, 1) << c.offset << "/" << c.argument;
      EXPECT_EQ(stack.codes[0], c.code) << c.offset << "/" << c.argument;
    }
  }
  // The range check must hold with OptimizeSections switched off too, so the level byte 0xF0 is
  // tried again under that setting.
  EditSettings().OptimizeSections = 0;
  Bound unoptimised("\xF0"s);
  unoptimised.reader.TocLevelOffset = 0;
  StartTocMark(unoptimised.reader, unoptimised.reader.Input, 5);
  EXPECT_EQ(unoptimised.Text(), "");
}

// A first byte without its high bit asks for an automatic number, whose level is the last tab stop
// plus one, held at 8: stop 7 gives level 8, and so does stop 12. The number counts as text on the
// line, hence HasText although it was empty before.
TEST_F(WpDecodersTest, AutomaticParagraphNumbersTakeTheLevelOfTheirTabStop) {
  struct Case {
    i32 tabStop;  // the last tab stop reached on the line, 0 none
    const char* text;
  } cases[] = {
      {0, "\\ParNum{1}"},
      {1, "\\ParNum{2}"},
      {7, "\\ParNum{8}"},
      {12, "\\ParNum{8}"},  // WordPerfect has eight levels
  };
  for (const Case& c : cases) {
    Bound bound("\x00"s);
    bound.reader.LastTabIndex = c.tabStop;
    ParagraphNumber(bound.reader, bound.reader.Input);
    EXPECT_EQ(bound.Text(), c.text) << c.tabStop;
    EXPECT_EQ(bound.Description(), "ParNum:Auto");
    EXPECT_EQ(bound.reader.LineState, LineStatus::HasText);
  }
}

// The high bit marks an explicit level and the low seven bits hold it, so 0x83 is level 3 and 0xFF
// is 127. The counter follows from the same offset as the titles: level 3 with offset 1 is two
// steps below the section, \thesubsubsection. Level 0 is not shifted and shows the section.
TEST_F(WpDecodersTest, ExplicitParagraphNumbersShowTheSectionCounter) {
  struct Case {
    i16 offset;
    std::string bytes;
    const char* text;
    const char* description;
  } cases[] = {
      {1, "\x81", "\\thesection ", "ParNum:1"},
      {1, "\x83", "\\thesubsubsection ", "ParNum:3"},
      {1, "\x80", "\\thesection ", "ParNum:0"},
      {0, "\x84", "\\thesubparagraph ", "ParNum:4"},
      {0, "\x85", "", "ParNum:5"},  // the group has no counter
      {3, "\x81", "\\thepart ", "ParNum:1"},
      {120, "\x81", "", "ParNum:1"},  // no mark has told the offset: nothing to show
      {1, "\xFF", "", "ParNum:127"},
  };
  for (const Case& c : cases) {
    Bound bound(c.bytes);
    bound.reader.TocLevelOffset = c.offset;
    ParagraphNumber(bound.reader, bound.reader.Input);
    EXPECT_EQ(bound.Text(), c.text) << c.description << " offset " << c.offset;
    EXPECT_EQ(bound.Description(), c.description);
    // Where no counter fits, nothing is written and the line must still count as empty; otherwise
    // later handlers would take it for a line with text on it.
    EXPECT_EQ(bound.reader.LineState, c.text[0] ? LineStatus::HasText : LineStatus::Empty) << c.description;
  }
}

TEST_F(WpDecodersTest, NoParagraphNumbersInsideTitles) {
  Bound bound("\x00\x81"s);
  // Pushing writes nothing: the LaTeX of an attribute comes out when the pending ones are opened.
  // A number that was not held back would open the title first, so an empty text shows that
  // neither happened.
  AttrPush(bound.reader.Attributes, AttrSectionTitle);
  ParagraphNumber(bound.reader, bound.reader.Input);
  ParagraphNumber(bound.reader, bound.reader.Input);
  EXPECT_EQ(bound.Text(), "") << "not even the title opens";
}

// The high four bits of the first byte, taken with their sign, give the kind: 0 contents, 1 index,
// 2 list, 3 authorities. For a list the low four bits plus one are its number, so 0x22 is list 3
// and 0x2F is list 16. The low bits do not matter for the contents, where 0x00 and 0x0F give the
// same. 0xFF and 0xF0 have the kind -1 and must not be taken for 0.
TEST_F(WpDecodersTest, DefinitionMarks) {
  const std::string index = "\\printindex\t%here should be placed index\n";
  struct Case {
    int format;
    std::string bytes;
    std::string text;
    const char* description;
  } cases[] = {
      {5, "\x00"s, "\\tableofcontents \n", "Def Mark:ToC"},
      {5, "\x0F"s, "\\tableofcontents \n", "Def Mark:ToC"},
      {5, "\x10"s, index, "Def Mark:Index"},
      {5, "\x22\x01"s, "\\ShowUserList{la}{List 3}\n", "Def Mark:List,3:2"},
      {4, "\x2F\x01"s, "\\ShowUserList{la}{List 16}\n", "Def Mark:List,16:1"},
      {5, "\x35"s, "", "!Def Mark:ToA,16"},
      {5, "\x45"s, "", "Def Mark:?Unknown"},
      {5, "\xFF"s, "", "Def Mark:?Unknown"},  // negative kinds are no table of contents
      {5, "\xF0"s, "", "Def Mark:?Unknown"},
  };
  for (const Case& c : cases) {
    // The short name of a list depends on its place among the names collected in this run. With
    // the earlier ones left in, "List 16" would come second and no longer get "la".
    ThisRun().UserListNames.Erase();
    Bound bound(c.bytes);
    DefinitionMark(bound.reader, bound.reader.Input, c.format);
    EXPECT_EQ(bound.Text(), c.text) << c.description;
    EXPECT_EQ(bound.Description(), c.description);
  }
}

TEST_F(WpDecodersTest, UserListsShareTheNamesThePreambleDeclares) {
  // Twenty-six names use up the single letters, la to lz, so the next two lists must get laa and
  // lab. The first mark is repeated: it has to find its name again instead of adding it, which is
  // why the count ends at 28 and not 29.
  for (int i = 0; i < 26; ++i) ThisRun().UserListNames.Append(("Other " + std::to_string(i)).c_str());
  Bound bound("\x21\x00\x21\x00\x20\x00"s);
  // The frame moves the input from one mark to the next.
  for (int i = 0; i < 3; ++i) {
    bound.reader.Input.Seek(2 * static_cast<u64>(i));
    DefinitionMark(bound.reader, bound.reader.Input, 5);
  }
  EXPECT_EQ(bound.Text(), "\\ShowUserList{laa}{List 2}\n\\ShowUserList{laa}{List 2}\n\\ShowUserList{lab}{List 1}\n");
  EXPECT_EQ(ThisRun().UserListNames.Count(), 28);
  EXPECT_STREQ(ThisRun().UserListNames[26], "List 2");
}

TEST_F(WpDecodersTest, DefinitionMarksStandOnLinesOfTheirOwn) {
  Bound bound("\x00\x00"s);
  // Writing straight to the stream goes round the handlers that keep track of the line, so the
  // line state has to be set by hand. Without it the mark would believe the line empty and follow
  // the text without a line break.
  std::fputs("text", bound.reader.TextStream);
  bound.reader.LineState = LineStatus::HasText;
  DefinitionMark(bound.reader, bound.reader.Input, 5);
  // The second mark meets an open group. It has to close the bold first and then end the line, or
  // the table of contents would be set inside the braces.
  AttrPush(bound.reader.Attributes, AttrBold);
  bound.OpenAttributes();
  DefinitionMark(bound.reader, bound.reader.Input, 5);
  EXPECT_EQ(bound.Text(), "text\n\\tableofcontents \n{\\bfseries }\n\\tableofcontents \n");
  // One for each of the four line breaks in the text: two by each mark, one before its command and
  // one after it.
  EXPECT_EQ(bound.reader.LineCount, 4);
}

TEST_F(WpDecodersTest, AttributeCodesFromTheInput) {
  struct Case {
    std::string bytes;
    int code;  // the attribute pushed
  } cases[] = {
      {"\x88"s, AttrItalic},  // the high bit is ignored
      {"\x05"s, AttrSuperscript},
  };
  for (const Case& c : cases) {
    Bound bound(c.bytes);
    // The argument 0xFF says that the code is in the input instead: 0x88 without its high bit is
    // 8, italic. The handler does not move the reader's input, so AttributeOff below finds the
    // same byte again and takes off the attribute just pushed.
    AttributeOn(bound.reader, bound.reader.Input, 0xFF);
    EXPECT_NE(AttrFind(bound.reader.Attributes, c.code), -1) << c.code;
    AttributeOff(bound.reader, bound.reader.Input, 0xFF);
    EXPECT_EQ(AttrFind(bound.reader.Attributes, c.code), -1) << c.code;
  }
  // With no byte to read, 0xFF itself is left as the code, and without its high bit it is 127.
  // That is no attribute, so it brings a warning and the stack stays empty.
  Bound none;
  AttributeOn(none.reader, none.reader.Input, 0xFF);
  EXPECT_EQ(none.Messages(), "\nWarning: Strange attribute 127!") << "a code the input lacks";
  EXPECT_EQ(none.reader.Attributes.count, 0);
}

// ---------------------------------------------------------------- text and layout

// A bound reader with the default settings and the LaTeX 2.09 attribute texts.
struct LayoutBound : BoundReader {
  // The tests that use this type are plain TESTs without the fixture, so the constructor has to
  // put the global settings in order. It does so each time a reader is built, which means that a
  // test must change settings after it has made its LayoutBound; earlier changes are lost.
  explicit LayoutBound(std::string_view inputBytes = {}) : BoundReader(inputBytes) {
    ResetSettings();
    ThisRun().AttributeTablePtr = AttributeTable209.data();
  }
};

// A WordPerfect 5.x tab object to the given absolute position.
std::string Tab5(int position) {
  // The position is little-endian at offset 2: 3000 is 0x0BB8 and becomes B8 0B. The left edge is
  // at 1200, so 3000 lies well to its right.
  return "\x00\x00"s + static_cast<char>(position & 0xFF) + static_cast<char>(position >> 8);
}

// How many bytes the justification decoder of a format takes.
u64 JustificationWidth(int format, const std::string& bytes) {
  ByteView fields{std::string_view(bytes)};
  // These formats carry the code in their own low bits and take nothing from the input, so no
  // decoder may be called for them. The view refers to the caller's string and does not outlive
  // this function.
  if ((format & 0x80) != 0) return 0;
  if (format == 1 || format == FormatMac3) Mac3DecodeJustification(fields);
  else if (format == FormatWp5) Wp5DecodeJustification(fields);
  else if (format == FormatWp6) Wp6DecodeJustification(fields);
  else Wp4DecodeJustification(fields);
  return fields.Position();
}

// An indent is the absolute position less the left edge at 1200: 0x0960 is 2400 and gives 1200. A
// result of zero or less is replaced by 600 with a warning, so 0x04B0, exactly at the edge, is
// corrected while 0x04B1 gives an indent of 1. A word with one of its bytes missing reads as zero
// and ends up in the same correction, as does an unknown format.
TEST(StartIndentTest, ReadsThePositionByFormat) {
  const std::string negative = "\nWarning: Negative indent, fixed!";
  struct Case {
    const char* name;
    int format;
    std::string input;
    int indent;
    std::string warning;
  } cases[] = {
      {"first tab stop", 0, "", 600, negative},
      {"big-endian", 4, "\x09\x60"s, 1200, ""},
      {"truncated big-endian", 4, "\x09"s, 600, negative},
      {"5.x", 5, "\x01\xAA\xAA\xBB\xBB\x60\x09"s, 1200, ""},
      {"truncated 5.x", 5, "\x01\xAA\xAA\xBB\xBB\x60"s, 600, negative},
      {"6.x", 6, "\x00\x00\x00\x08\x07"s, 600, ""},
      {"6.x at the left edge", 6, "\x00\x00\x00\xB0\x04"s, 600, negative},
      {"6.x one past the edge", 6, "\x00\x00\x00\xB1\x04"s, 1, ""},
      {"tab stop index", 20, "\x03"s, 1200, ""},
      {"tab stop index beyond the array", 20, "\xFF"s, 5000 - 1200, ""},
      {"missing tab stop index", 20, "", 600, negative},
      {"unknown format", 7, "\x60\x09"s, 600, negative},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutBound b(c.input);
    // A value of its own in the last stop shows where an index beyond the array ends up: 0xFF is
    // held to the last entry, and the indent becomes 5000 less 1200, or 3800.
    b.reader.TabStops[TabStopCapacity - 1] = 5000;
    StartIndent(b.reader, b.reader.Input, c.format);
    EXPECT_EQ(b.reader.Indent, c.indent);
    EXPECT_EQ(b.Messages(), c.warning);
    EXPECT_EQ(static_cast<char>(b.reader.LineEnvelope), 'I');
    EXPECT_EQ(b.Description(), "Indent");
  }
}


// From 0x80 up the low bits of the format are the code and the input is not touched. Otherwise the
// code stands at offset 1 in formats 1, 3 and 5, at offset 3 in format 6 and at offset 0 in format
// 4. The same number can mean different things: 3 is full in format 3 but right in format 5. A
// code the input lacks reads as 0, left.
TEST(SetJustificationTest, ReadsTheCodeByFormat) {
  struct Case {
    int format;
    std::string input;
    char envelopeAfter;
    const char* description;
    long consumed;
  } cases[] = {
      {0x80, "", 'L', "Justification Left", 0},
      {0x81, "", ' ', "Justification Full", 0},
      {0x82, "", 'C', "Justification Center", 0},
      {0xFF, "", 'R', "Justification Right", 0},
      // Formats 1 and 3 number the codes differently.
      {1, "\x00\x01"s, 'C', "Justification Center", 2},
      {3, "\x00\x02"s, 'R', "Justification Right", 2},
      {3, "\x00\x03"s, ' ', "Justification Full", 2},
      {3, "\x00\x05"s, ' ', "Justification !Decimal", 2},
      {5, "\x00\x03"s, 'R', "Justification Right", 2},
      {6, "\x00\x00\x00\x02"s, 'C', "Justification Center", 4},
      {6, "\x00\x00"s, 'L', "Justification Left", 2},
      {4, "\x04"s, ' ', "Justification Full all lines", 1},
      {4, "\x05"s, ' ', "Justification !Decimal", 1},
      {4, "\x09"s, ' ', "Justification ?", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    LayoutBound b(c.input);
    SetJustification(b.reader, b.reader.Input, c.format);
    EXPECT_EQ(static_cast<char>(b.reader.LineEnvelope), c.envelopeAfter);
    // Full justification is LaTeX's normal state and needs no environment, so the envelope stays
    // blank and the line empty. The other three set an envelope and leave the line just after it.
    EXPECT_EQ(b.reader.LineState, c.envelopeAfter == ' ' ? LineStatus::Empty : LineStatus::AfterCentring);
    EXPECT_EQ(b.Description(), c.description);
    EXPECT_EQ(JustificationWidth(c.format, c.input), static_cast<u64>(c.consumed)) << "the decoder's fields";
    EXPECT_EQ(b.Text(), "");
  }
}


// Format 5 takes the kind from the upper bits of the subcode. Format 6 divides the subcode by 8,
// so the 7 added to 2 * 8 changes nothing. Format 3 ignores the subcode and reads the low bits of
// an input byte: 0x31 counts as 1, centred, and 0xF0 as 0, aligned.
TEST(TabCharTest, KindsByFormat) {
  struct Case {
    int format;
    u8 subcode;
    std::string input;
    u8 kind;
    const char* description;
  } cases[] = {
      {5, 0x48, Tab5(3000), 3, "Tab:Right"},
      {5, 0x40, Tab5(3000), 4, "Tab:Aligned"},
      {5, 0xC8, Tab5(3000), 2, "Tab:Centered"},
      {5, 0x00, Tab5(3000), 0, "Tab"},
      {6, 18 * 8, "\x00"s + Tab5(3000), 3, "Tab:Right"},
      {6, 2 * 8 + 7, "\x00"s + Tab5(3000), 4, "Tab:Aligned"},
      {6, 9 * 8, "\x00"s + Tab5(3000), 2, "Tab:Centered"},
      {6, 0, "\x00"s + Tab5(3000), 0, "Tab"},
      {3, 0, "\x31"s, 2, "Tab:Centered"},
      {3, 0, "\x02"s, 3, "Tab:Right"},
      {3, 0, "\xF0"s, 4, "Tab:Aligned"},
      {3, 0, "\x03"s, 4, "Tab:Aligned"},
      {3, 0, "\x04"s, 4, "Tab:Aligned"},
      {3, 0, "\x05"s, 0, "Tab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description + " "s + std::to_string(c.format) + "/" + std::to_string(c.subcode));
    LayoutBound b(c.input);
    b.reader.LineState = LineStatus::HasText;  // after text: the tab opens a tab line to align in
    TabChar(b.reader, b.reader.Input, c.format, c.subcode);
    EXPECT_EQ(b.reader.PendingTabKind, c.kind);
    EXPECT_EQ(b.Description(), c.description);
  }
}


// A tab needs a position right of the edge at 1200. One at the edge, left of it, cut short or
// absent is moved to the first tab stop in all these cases; the verbosity decides just whether a
// warning is given, as the case with 0 shows.
TEST(TabCharTest, PositionsAtOrLeftOfTheEdgeAreFixed) {
  struct Case {
    int format;
    std::string input;
    int verbosity;
    std::string warning;
  } cases[] = {
      {5, Tab5(1200), 1, "\nWarning: Negative tabular, fixed!"},
      {5, Tab5(0), 0, ""},
      {5, "\x00\x00\x34"s, 1, "\nWarning: Negative tabular, fixed!"},
      // Macintosh tabs carry no position.
      {3, "\x01"s, 1, "\nWarning: Negative tabular, fixed!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    LayoutBound b(c.input);
    EditSettings().Verbosity = static_cast<i8>(c.verbosity);
    b.reader.LineState = LineStatus::HasText;
    TabChar(b.reader, b.reader.Input, c.format, 0);
    EXPECT_EQ(b.Messages(), c.warning);
    EXPECT_EQ(b.reader.LastTabIndex, 1) << "to the first stop";
  }
}


// A WordPerfect 5.x rule object from its start: two bytes before the fields, then the vertical
// position, the alignment, width, thickness and horizontal position, a word, 20 bytes and a shade.
std::string Rule5(int alignment, int width, int thickness, int position) {
  // Words go in low byte first, in the order width, thickness, position. The alignment is at
  // offset 3, the width at 4 and the thickness at 6.
  auto word = [](int value) { return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}; };
  return "\xD1\x02\x00"s + static_cast<char>(alignment) + word(width) + word(thickness) + word(position) + word(0) +
         std::string(20, '\x00') + "\x64";
}

// A WordPerfect 6.x rule object: a flags byte (with bit 7 a count of words to skip and the words),
// 18 bytes, the vertical-line flag, the alignment in bits 2-3, 6 bytes, thickness and width.
std::string Rule6(int alignment, int thickness, int width, bool vertical = false, int prefixWords = -1) {
  // The prefix moves all later fields: three words put a count byte and six filler bytes in front,
  // so the vertical flag goes from offset 19 to 26. The filler is not zero, so a decoder that
  // failed to skip it would read wrong values. Thickness comes before width here, the reverse of
  // Rule5.
  std::string prefix = prefixWords < 0 ? "\x00"s : "\x80"s + static_cast<char>(prefixWords) +
                                                       std::string(2 * static_cast<std::size_t>(prefixWords), '\x7F');
  return prefix + std::string(18, '\x00') + static_cast<char>(vertical ? 1 : 0) + static_cast<char>(alignment << 2) +
         std::string(6, '\x00') + static_cast<char>(thickness & 0xFF) + static_cast<char>(thickness >> 8) +
         static_cast<char>(width & 0xFF) + static_cast<char>(width >> 8);
}

// 470 units make a centimetre, so 2350 is 5.00cm and 47 is 0.10cm. The \hss stands on the side
// that may stretch: after a left rule, before a right one, on both sides of a centred one. A
// position is measured from the edge at 1200: 2140 gives 2.00cm and 965 gives -0.50cm. In 5.x the
// low three bits are the alignment, so 0xFB is 3, full. The truncated rule keeps one byte of its
// thickness, and half a word reads as zero.
TEST(HorizontalLineTest, RulesFromTheInput) {
  struct Case {
    const char* name;
    int format;
    std::string input;
    const char* written;
    const char* description;
  } cases[] = {
      {"5.x left", 5, Rule5(0, 2350, 47, 0), "\\Xvadjust{\\rule{\\FitWidth{5.00cm}}{0.10cm}\\hss}", "HLine"},
      {"5.x right", 5, Rule5(1, 2350, 47, 0), "\\Xvadjust{\\hss\\rule{\\FitWidth{5.00cm}}{0.10cm}}", "HLine"},
      {"5.x centred", 5, Rule5(2, 2350, 47, 0), "\\Xvadjust{\\hss\\rule{\\FitWidth{5.00cm}}{0.10cm}\\hss}", "HLine"},
      {"5.x full", 5, Rule5(3, 2350, 47, 0), "\\Xvadjust{\\rule{\\textwidth}{0.10cm}}", "HLine"},
      {"5.x at a position", 5, Rule5(4, 2350, 47, 2140), "\\Xvadjust{\\kern 2.00cm\\rule{\\FitWidth{5.00cm}}{0.10cm}}", "HLine"},
      {"5.x left of the edge", 5, Rule5(4, 470, 47, 965), "\\Xvadjust{\\kern -0.50cm\\rule{\\FitWidth{1.00cm}}{0.10cm}}", "HLine"},
      {"5.x high bits", 5, Rule5(0xFB, 2350, 47, 0), "\\Xvadjust{\\rule{\\textwidth}{0.10cm}}", "HLine"},
      {"5.x unknown alignment", 5, Rule5(5, 2350, 47, 0), "\\Xvadjust{\\rule{\\FitWidth{5.00cm}}{0.10cm}}", "HLine"},
      {"5.x truncated", 5, Rule5(1, 2350, 47, 0).substr(0, 7), "\\Xvadjust{\\hss\\rule{\\FitWidth{5.00cm}}{0.00cm}}", "HLine"},
      {"5.x empty", 5, "", "\\Xvadjust{\\rule{\\FitWidth{0.00cm}}{0.00cm}\\hss}", "HLine"},
      {"6.x left", 6, Rule6(0, 47, 2350), "\\Xvadjust{\\rule{\\FitWidth{5.00cm}}{0.10cm}\\hss}", "HLine"},
      {"6.x centred", 6, Rule6(2, 47, 2350), "\\Xvadjust{\\hss\\rule{\\FitWidth{5.00cm}}{0.10cm}\\hss}", "HLine"},
      {"6.x full", 6, Rule6(3, 94, 2350), "\\Xvadjust{\\rule{\\textwidth}{0.20cm}}", "HLine"},
      {"6.x with prefix words", 6, Rule6(1, 47, 2350, false, 3), "\\Xvadjust{\\hss\\rule{\\FitWidth{5.00cm}}{0.10cm}}", "HLine"},
      {"6.x vertical", 6, Rule6(1, 47, 2350, true), "", "!VLine"},
      {"6.x empty", 6, "", "\\Xvadjust{\\rule{\\FitWidth{0.00cm}}{0.00cm}\\hss}", "HLine"},
      {"6.x prefix at the end", 6, "\x80"s, "\\Xvadjust{\\rule{\\FitWidth{0.00cm}}{0.00cm}\\hss}", "HLine"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutBound b(c.input);
    HorizontalLine(b.reader, b.reader.Input, c.format);
    EXPECT_EQ(b.Text(), c.written);
    EXPECT_EQ(b.Description(), c.description);
  }
}

TEST(HorizontalLineTest, FieldsAreReadFromTheObjectStart) {
  LayoutBound b("\x01\x02\x03"s + Rule5(1, 2350, 47, 0));
  // The object starts behind three foreign bytes. Offsets counted from the start of the input
  // instead of the object would pick up the wrong alignment and width.
  b.reader.Input.Seek(3);
  HorizontalLine(b.reader, b.reader.Input, 5);
  EXPECT_EQ(b.reader.ObjectPosition, 3u);
  EXPECT_EQ(b.Text(), "\\Xvadjust{\\hss\\rule{\\FitWidth{5.00cm}}{0.10cm}}");
  EXPECT_EQ(b.InputPosition(), 3) << "the entry leaves the input where it was";
  const std::string rule = Rule5(0, 0, 0, 0);
  ByteView fields{std::string_view(rule)};
  // Unlike the entry, the decoder moves the view it is given, and its end position shows that it
  // has consumed the rule down to the shade byte, leaving nothing for whatever reads next.
  Wp5DecodeHorizontalLine(fields);
  EXPECT_EQ(fields.Position(), rule.size()) << "the decoder takes the whole rule";
}


// Values 0 to 3 are two bits: bit 0 sets the widow penalty and bit 1 the club penalty, so 2 gives
// 0 and 150. The value 6 is a format instead and sends the handler to the byte at offset 3, which
// is then read by the same rule. Other values write nothing and are described with a "!".
TEST(WidowOrphanTest, PenaltiesByValue) {
  struct Case {
    int value;
    std::string input;
    const char* written;
    const char* description;
  } cases[] = {
      {0, "", "\\widowpenalty 0 \\clubpenalty 0 ", "Wid/Orph:Off"},
      {1, "", "\\widowpenalty 150 \\clubpenalty 0 ", "Wid:On/Orph:Off"},
      {2, "", "\\widowpenalty 0 \\clubpenalty 150 ", "Wid:Off/Orph:On"},
      {3, "", "\\widowpenalty 150 \\clubpenalty 150 ", "Wid/Orph:On"},
      {4, "", "", "!Wid/Orph:4"},
      {-1, "", "", "!Wid/Orph:-1"},
      // WordPerfect 6.x has one flag for both.
      {6, "\x09\x09\x09\x01"s, "\\widowpenalty 150 \\clubpenalty 150 ", "Wid/Orph:On"},
      {6, "\x09\x09\x09\x00"s, "\\widowpenalty 0 \\clubpenalty 0 ", "Wid/Orph:Off"},
      {6, "\x09\x09\x09\x02"s, "\\widowpenalty 0 \\clubpenalty 150 ", "Wid:Off/Orph:On"},
      {6, "\x09\x09\x09\x07"s, "", "!Wid/Orph:7"},
      {6, "\x09\x09"s, "\\widowpenalty 0 \\clubpenalty 0 ", "Wid/Orph:Off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    LayoutBound b(c.input);
    WidowOrphan(b.reader, b.reader.Input, c.value);
    EXPECT_EQ(b.Text(), c.written);
    EXPECT_EQ(b.Description(), c.description);
  }
}


// Each row departs in one respect from a state in which a tab would be accepted: no envelope, tabs
// kept, one column and format 5. The refused tab becomes a single blank so that the words on
// either side stay apart, and neither the envelope nor the tab index may move.
TEST(TabCharTest, RefusedWhereTabbingCannotGo) {
  struct Case {
    const char* name;
    char envelope;
    u8 flushRight;
    u8 keepTabs;
    u8 columns;
    int format;
  } cases[] = {
      {"indented", 'I', 0, 1, 1, 5},
      {"indented again", 'i', 0, 1, 1, 5},
      {"table row", 'B', 0, 1, 1, 5},
      {"after flush right", 'T', 1, 1, 1, 5},
      {"tabs not kept", ' ', 0, 0, 1, 5},
      {"two columns", ' ', 0, 1, 2, 5},
      {"WordPerfect 4.x", ' ', 0, 1, 1, 4},
      {"unknown format", ' ', 0, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutBound b(Tab5(3000));
    b.reader.LineEnvelope = static_cast<Envelope>(c.envelope);
    b.reader.FlushRightInTabs = c.flushRight;
    // This has to follow the construction of b, which resets the settings and would undo it.
    EditSettings().KeepTabs = c.keepTabs;
    b.reader.Columns = c.columns;
    TabChar(b.reader, b.reader.Input, c.format, 0);
    EXPECT_EQ(b.Text(), " ");
    EXPECT_EQ(static_cast<char>(b.reader.LineEnvelope), c.envelope);
    EXPECT_EQ(b.reader.LastTabIndex, 0);
    EXPECT_EQ(b.InputPosition(), 0);
    EXPECT_EQ(b.Description(), "!Tab");
  }
}


// Every entry point on input that is missing, cut short or random, in every format: nothing may
// read or write out of bounds, and the description stays a bounded text.
TEST_F(WpDecodersTest, DamagedParametersStayInBounds) {
  using Handler = void (*)(DocumentReader&, ByteView, int);
  // Handlers with the common signature stand here directly; the lambdas fit in those that take
  // other parameters. TabChar gets the format as its subcode too, and the attribute handlers get
  // it cut to a byte, so 255 makes them read their code from the input while -3 arrives as 253.
  const Handler handlers[] = {SetColor,
                              SetFontSize,
                              PageNumberPosition,
                              SuppressPageNumbering,
                              SetPageNumber,
                              SetFootnoteNumber,
                              SetEndnoteNumber,
                              SetLanguage,
                              StartIndent,
                              SetJustification,
                              [](DocumentReader& r, ByteView v, int f) { TabChar(r, v, f, static_cast<u8>(f)); },
                              HorizontalLine,
                              WidowOrphan,
                              StartTocMark,
                              EndTocMark,
                              DefinitionMark,
                              [](DocumentReader& r, ByteView v, int) { ParagraphNumber(r, v); },
                              [](DocumentReader& r, ByteView v, int f) { AttributeOn(r, v, f & 0xFF); },
                              [](DocumentReader& r, ByteView v, int f) { AttributeOff(r, v, f & 0xFF); }};
  // The seed is fixed and the sequence of mt19937 is laid down by the standard, so each run sees
  // the same bytes and a failure can be repeated.
  std::mt19937 random(1234);
  // The fixed inputs are the extremes: nothing at all, a lone 0x80 that announces a count of words
  // to skip and then ends, and long runs of the highest and lowest byte.
  std::vector<std::string> inputs = {"", "\x80"s, std::string(64, '\xFF'), std::string(64, '\x00')};
  for (int i = 0; i < 16; ++i) {
    std::string bytes;
    for (int j = 0; j < 40; ++j) bytes += static_cast<char>(random() & 0xFF);
    inputs.push_back(bytes);
  }
  // With NFSS off the font size would be described but not written, and its output would escape
  // the length check below.
  EditSettings().UseNfss = 1;
  ThisRun().PackageFlags[PackageFancyhdr] = WhenNeeded;
  for (const std::string& bytes : inputs) {
    for (int format : {0, 1, 3, 4, 5, 6, 0xFC, 255, -3, -300}) {
      for (Handler handler : handlers) {
        Bound bound(bytes);
        // -3 is tried with an offset that is already known, so it reaches StartTocMark as level 3
        // of a running document. The other formats start from 120, where the first mark has to set
        // the offset.
        bound.reader.TocLevelOffset = static_cast<i16>(format == -3 ? 0 : 120);
        // Run twice on one reader, so that the second call meets the line state, stack and package
        // flags left by the first.
        handler(bound.reader, bound.reader.Input, format);
        handler(bound.reader, bound.reader.Input, format);
        // Strictly less, since the terminating zero needs a place in the buffer as well.
        EXPECT_LT(std::strlen(bound.reader.ObjectDescription), static_cast<std::size_t>(ObjectDescriptionSize));
        EXPECT_LE(bound.reader.Input.Position(), bytes.size());
        EXPECT_LE(bound.reader.Attributes.count, AttributeStackSize);
        for (int k = 0; k < bound.reader.Attributes.count; ++k)
          EXPECT_LT(bound.reader.Attributes.codes[k], AttributeCodeCount);
        EXPECT_LT(bound.Text().size(), 400u);
      }
    }
  }
}

}  // namespace
