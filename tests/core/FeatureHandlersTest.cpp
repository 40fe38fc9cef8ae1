#include "FeatureHandlers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "AttributeStack.h"
#include "CharsetConverter.h"
#include "DocumentReader.h"
#include "Languages.h"
#include "RunState.h"
#include "Settings.h"
#include "BoundReader.h"

using namespace std::string_literals;

namespace {

// A bound reader that can open its pushed attributes.
struct Bound : BoundReader {
  using BoundReader::BoundReader;
  // Opens the pushed attributes as the next converted text would.
  void OpenAttributes() { AttrEmitOpens(reader.Attributes, reader.TextStream); }
};

class FeatureHandlersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettings();
    ResetFeatureState();
    TwoSided = 0;
    IndexUsed = 0;
    std::memcpy(savedLanguages_.data(), LanguageTable, sizeof LanguageTable);
    AttributeTablePtr = AttributeTable2e.data();
  }
  void TearDown() override {
    std::memcpy(LanguageTable, savedLanguages_.data(), sizeof LanguageTable);
    AttributeTablePtr = AttributeTable209.data();
    ResetSettings();
    ResetFeatureState();
  }

 private:
  std::array<LanguageEntry, LanguageCount> savedLanguages_;
};

// ---------------------------------------------------------------- colours and fonts

TEST_F(FeatureHandlersTest, ColorsByNameOrByComponents) {
  struct Case {
    ColorRecord color;
    const char* text;
    const char* description;
  } cases[] = {
      {{0, 0, 0}, "\\color{black}", "Color:black"},
      {{128, 0, 0}, "\\color[rgb]{0.50,0.00,0.00}", "Color:?"},
      {{0, 255, 255}, "\\color{cyan}", "Color:cyan"},
      {{0x1FF, 0x100, 0x2FF}, "\\color{magenta}", "Color:magenta"},  // low bytes count
  };
  for (const Case& c : cases) {
    PackageFlags[PackageColor] = 0;
    Bound bound;
    ApplyColor(bound.reader, c.color);
    EXPECT_EQ(bound.Text(), c.text) << c.description;
    EXPECT_EQ(bound.Description(), c.description);
    EXPECT_EQ(PackageFlags[PackageColor], 1);
  }
}

TEST_F(FeatureHandlersTest, ColorRefusedLeavesNoTrace) {
  struct Case {
    u32 version;
    i8 flag;
  } cases[] = {{Latex209, 0}, {0x2FF, 0}, {Latex2e, -1}};
  for (const Case& c : cases) {
    LatexVersion = c.version;
    PackageFlags[PackageColor] = c.flag;
    Bound bound;
    ApplyColor(bound.reader, {128, 0, 0});
    EXPECT_EQ(bound.Text(), "");
    EXPECT_EQ(bound.Description(), "!Color");
    EXPECT_EQ(PackageFlags[PackageColor], c.flag);
  }
}

TEST_F(FeatureHandlersTest, FontSizes) {
  struct Case {
    int size;
    u8 nfss;
    const char* text;
    const char* description;
  } cases[] = {
      {600, 1, "\\fontsize{12.0}{13.0}\\selectfont ", "Font 12.00"},
      {600, 0, "", "!Font 12.00"},
      {0, 1, "", "Font 0.00"},
  };
  for (const Case& c : cases) {
    UseNfss = c.nfss;
    Bound bound;
    ApplyFontSize(bound.reader, c.size);
    EXPECT_EQ(bound.Text(), c.text) << c.size;
    EXPECT_EQ(bound.Description(), c.description) << c.size;
  }
}

TEST_F(FeatureHandlersTest, ColorSwitchClosesOpenGroupsToReopenThem) {
  Bound bound;
  AttrPush(bound.reader.Attributes, AttrBold);
  bound.OpenAttributes();
  ColorRecord red{255, 0, 0};
  ApplyColor(bound.reader, red);
  bound.OpenAttributes();
  EXPECT_EQ(bound.Text(), "{\\bfseries }\\color{red}{\\bfseries ");
}

TEST_F(FeatureHandlersTest, FontsFromTheConfiguration) {
  CharsetConverter* wingdings = GetCharsetConverter("WingdingsTOinternal");
  struct Case {
    u8 nfss;
    std::vector<const char*> fonts;
    int size;
    const char* name;
    const char* text;
    bool symbolCharset;
  } cases[] = {
      {0, {"WP:Times TeX:ptm"}, 600, "Times", "", false},
      {1, {}, 600, nullptr, "\\fontsize{12.0}{13.0}\\selectfont ", false},
      {1, {"WP:Times TeX:ptm"}, 0, "Times", "\\fontshape{ptm}\\selectfont ", false},
      {1, {"TeX:ptm WP:Times"}, -5, "Times", "\\fontshape{ptm}\\selectfont ", false},
      {1, {"WP:Times TeX:ptm"}, 0, "Arial", "", false},
      {1, {"WP:Arial", "WP:Arial TeX:", "TeX:phv WP:Arial"}, 0, "Arial", "\\fontshape{phv}\\selectfont ", false},
      {1, {"WP:Times TeX:ptm"}, 0, "", "", false},
      {0, {}, 0, "Wingdings 2", "", true},
      {1, {"WP:Wingdings TeX:pzd"}, 0, "Wingdings", "\\fontshape{pzd}\\selectfont ", false},
      {1, {}, 500, "Wingdings", "\\fontsize{10.0}{11.0}\\selectfont ", true},
      {0, {"WP:Wingdings TeX:pzd"}, 0, "Wingdings", "", true},  // mapped, but not written
  };
  for (const Case& c : cases) {
    UseNfss = c.nfss;
    FontList.Erase();
    for (const char* line : c.fonts) FontList.Append(line);
    Bound bound;
    bound.reader.FontCharset = wingdings;
    SetFont(bound.reader, c.size, c.name);
    EXPECT_EQ(bound.Text(), c.text) << (c.name ? c.name : "(none)");
    EXPECT_EQ(bound.reader.FontCharset, c.symbolCharset ? wingdings : nullptr) << (c.name ? c.name : "(none)");
  }
}

TEST_F(FeatureHandlersTest, FieldsOpenPendingAttributesOnlyForThePageNumber) {
  Bound bound;
  AttrPush(bound.reader.Attributes, AttrItalic);
  InsertDate(bound.reader);
  EXPECT_EQ(bound.reader.LineState, LineHasText);
  EXPECT_EQ(bound.Description(), "Date");
  InsertPageNumber(bound.reader);
  EXPECT_EQ(bound.Text(), "\\today{}{\\itshape \\thepage ");
  EXPECT_EQ(bound.Description(), "Insert Pg Num");
}

// ---------------------------------------------------------------- headers, footers, page numbers

TEST_F(FeatureHandlersTest, HeadersAndFootersWithAndWithoutFancyhdr) {
  struct Case {
    i8 fancy;
    int kind;
    int occurrence;
    const char* text;
    u8 twoSided;
  } cases[] = {
      {-1, 0, 1, "\\headtext{\\allpages}{", 0},
      {-1, 3, 0, "\\foottext{\\neverpages}{", 0},
      {-1, 1, 2, "\\headtext{\\oddpages}{", 1},
      {-1, 2, 4, "\\foottext{\\evenpages}{", 1},
      {-1, 7, 3, "{}{", 0},
      {0, 0, 0, "\\fancyhead{} {", 0},
      {0, 1, 1, "\\fancyhead{} \\fancyhead[L]{", 0},
      {0, 2, 2, "\\fancyfoot[O]{} \\fancyfoot[LO]{", 1},
      {1, 3, 4, "\\fancyfoot[E]{} \\fancyfoot[LE]{", 1},
      {0, 0, 9, "\\fancyhead{", 0},
      {0, -1, 1, "{", 0},
      {0, 4, 2, "{", 0},
  };
  for (const Case& c : cases) {
    PackageFlags[PackageFancyhdr] = c.fancy;
    TwoSided = 0;
    Bound bound;
    HeaderFooter(bound.reader, c.kind, c.occurrence);
    EXPECT_EQ(bound.Text(), c.text) << c.kind << "/" << c.occurrence;
    EXPECT_EQ(TwoSided, c.twoSided) << c.text;
    EXPECT_EQ(PackageFlags[PackageFancyhdr], c.fancy < 0 ? -1 : 1) << c.text;
  }
}

TEST_F(FeatureHandlersTest, PageNumberPlaces) {
  struct Case {
    int position;
    u16 fontFlags;
    i8 fancy;
    const char* text;
    const char* description;
    u8 twoSided;
  } cases[] = {
      {7, 0, -1, "\\pagenumpos{\\pnbr}", "Pg Numbering:BotRight", 0},
      {4, 0, -1, "\\pagenumpos{\\pnat}", "Pg Numbering:TopAlt", 1},
      {9, 0, -1, "\\pagenumpos{\\pnit}", "Pg Numbering:TopAltInside", 1},
      {10, 0, -1, "\\pagenumpos{\\pnib}", "Pg Numbering:BotAltInside", 1},
      {11, 0, -1, "\\pagenumpos{\\pnno}", "Pg Numbering:?", 0},
      {-1, 0, -1, "\\pagenumpos{\\pnno}", "Pg Numbering:?", 0},
      {2, 0, 0, "\\fancyhead{}\\fancyhead[C]{\\thepage}", "Pg Numbering:TopCenter", 0},
      {0, 0, 0, "\\fancyfoot{}\\fancyhead{}", "Pg Numbering:No", 0},
      {8, 0, 0, "\\fancyfoot{}\\fancyfoot[RO,LE]{\\thepage}", "Pg Numbering:BottomAlt", 1},
      {4, 0x1000, 0, "\\fancyhead{}\\fancyhead[RO,LE]{\\bf\\thepage}", "Pg Numbering:TopAlt", 1},
      {7, 0x0108, 0, "\\fancyfoot{}\\fancyfoot[R]{\\small\\it\\thepage}", "Pg Numbering:BotRight", 0},
      {200, 0, 0, "\\fancyfoot{}\\fancyhead{}", "Pg Numbering:?", 0},
  };
  for (const Case& c : cases) {
    PackageFlags[PackageFancyhdr] = c.fancy;
    TwoSided = 0;
    Bound bound;
    PlacePageNumber(bound.reader, c.position, c.fontFlags);
    EXPECT_EQ(bound.Text(), c.text) << c.description;
    EXPECT_EQ(bound.Description(), c.description);
    EXPECT_EQ(TwoSided, c.twoSided) << c.description;
    EXPECT_EQ(PackageFlags[PackageFancyhdr], c.fancy < 0 ? -1 : 1);
  }
}

TEST_F(FeatureHandlersTest, SuppressedPageParts) {
  struct Case {
    SuppressedParts parts;
    const char* text;
    const char* description;
  } cases[] = {
      {{true, true, true, true, true}, "\\thispagestyle{plain} ", "Suppress: HA HB FA FB"},
      {{true, true, true, true, false}, "\\thispagestyle{empty} ", "Suppress: HA HB FA FB"},
      {{true, true, false, true, true}, "", "!Suppress: HA HB FB"},
      {{false, false, false, false, true}, "", "!Suppress:"},
  };
  for (const Case& c : cases) {
    Bound bound;
    SuppressPageParts(bound.reader, c.parts);
    EXPECT_EQ(bound.Text(), c.text) << c.description;
    EXPECT_EQ(bound.Description(), c.description);
  }
}

// ---------------------------------------------------------------- counters and notes

TEST_F(FeatureHandlersTest, Counters) {
  struct Case {
    void (*set)(DocumentReader&, unsigned);
    unsigned number;
    const char* text;
    const char* description;
  } cases[] = {
      {SetPageCounter, 300, "\\setcounter{page}{300}", "Pg Num:300"},
      {SetPageCounter, 0, "\\setcounter{page}{0}", "Pg Num:0"},
      {SetFootnoteCounter, 6, "\\setcounter{footnote}{6}", "Footnote Num:6"},
      {SetEndnoteCounter, 65535, "\\setcounter{endnote}{65535}", "Endnote Num:65535"},
  };
  for (const Case& c : cases) {
    Bound bound;
    c.set(bound.reader, c.number);
    EXPECT_EQ(bound.Text(), c.text);
    EXPECT_EQ(bound.Description(), c.description);
  }
}

TEST_F(FeatureHandlersTest, EndnoteCounterFollowsThePackage) {
  struct Case {
    i8 flag;
    const char* text;
    i8 flagAfter;
  } cases[] = {
      {0, "\\setcounter{endnote}{6}", 1},
      {2, "\\setcounter{endnote}{6}", 2},
      {-1, "", -1},
  };
  for (const Case& c : cases) {
    PackageFlags[PackageEndnotes] = c.flag;
    Bound bound;
    SetEndnoteCounter(bound.reader, 6);
    EXPECT_EQ(bound.Text(), c.text);
    EXPECT_EQ(PackageFlags[PackageEndnotes], c.flagAfter) << c.text;
    EXPECT_EQ(bound.Description(), "Endnote Num:6");
  }
}

TEST_F(FeatureHandlersTest, PlacingEndnotes) {
  PackageFlags[PackageEndnotes] = -1;
  Bound refused;
  refused.reader.Describe("before");
  std::string table = refused.table.Contents();
  PlaceEndnotes(refused.reader);
  EXPECT_EQ(refused.Text(), "");
  EXPECT_EQ(refused.table.Contents(), table);
  EXPECT_EQ(refused.Description(), "before") << "not even the description";

  PackageFlags[PackageEndnotes] = 0;
  Bound bound;
  AttrPush(bound.reader.Attributes, AttrBold);
  bound.OpenAttributes();
  PlaceEndnotes(bound.reader);
  EXPECT_EQ(bound.Text(),
            "{\\bfseries }\n\\begingroup\n\\parindent 0pt \\parskip 1ex\n\\def\\enotesize{\\normalsize}\n"
            "\\theendnotes\n\\endgroup\n");
  EXPECT_EQ(bound.reader.LineCount, 6);
  EXPECT_EQ(PackageFlags[PackageEndnotes], 2);
  EXPECT_EQ(bound.Description(), "Place Endnotes");
  EXPECT_EQ(bound.reader.Attributes.count, 1) << "the bold group reopens after the notes";
}

// ---------------------------------------------------------------- table-of-contents marks

TEST_F(FeatureHandlersTest, TocMarksBecomeSectioningCommands) {
  Bound bound;
  DocumentReader& reader = bound.reader;
  StartTocMark(reader, -1);
  EXPECT_EQ(reader.TocLevelOffset, 1) << "the first mark, of level 1, counts from 1";
  EXPECT_EQ(bound.Description(), "Start MarkToC 1");
  bound.OpenAttributes();
  std::fputs("Intro", reader.TextStream);
  EndTocMark(reader, -1);
  EXPECT_EQ(bound.Description(), "End MarkToC 1");
  StartTocMark(reader, -3);
  bound.OpenAttributes();
  std::fputs("Detail", reader.TextStream);
  EndTocMark(reader, -3);
  EXPECT_EQ(bound.Text(), "\n\\section{Intro}\n\\subsubsection{Detail}");
  EXPECT_EQ(reader.Attributes.count, 0);
  EXPECT_EQ(reader.LineCount, 2);
}

TEST_F(FeatureHandlersTest, TocEntriesBesideTheTextWithoutSectionOptimisationOrInTables) {
  struct Case {
    u8 optimize;
    char envelope;
    const char* text;
  } cases[] = {
      {0, ' ', "\n\\TocEntry{section}{Intro}"},
      {1, 'B', "\\TocEntry{section}{Intro}"},
  };
  for (const Case& c : cases) {
    OptimizeSections = c.optimize;
    Bound bound;
    bound.reader.LineEnvelope = c.envelope;
    StartTocMark(bound.reader, -1);
    EXPECT_EQ(AttrFind(bound.reader.Attributes, AttrTocGroup), 0);
    bound.OpenAttributes();
    std::fputs("Intro", bound.reader.TextStream);
    EndTocMark(bound.reader, -1);
    EXPECT_EQ(bound.Text(), c.text);
    EXPECT_EQ(bound.reader.Attributes.count, 0);
  }
}

TEST_F(FeatureHandlersTest, SecondTocMarkInsideAnotherIsIgnored) {
  Bound bound;
  StartTocMark(bound.reader, -1);
  StartTocMark(bound.reader, -2);
  EXPECT_EQ(bound.messages.Contents(), "\nWarning: Double MarkToC 2 inside 2, second one will be ignored!");
  EXPECT_EQ(bound.reader.Attributes.count, 1);
  EXPECT_EQ(bound.reader.LineCount, 1) << "nothing of the second mark reaches the files";
  EXPECT_EQ(bound.Description(), "Start MarkToC 2");
}

TEST_F(FeatureHandlersTest, SectioningCommandEnclosesTheAttributesBeforeIt) {
  Bound bound;
  AttrPush(bound.reader.Attributes, AttrBold);
  bound.OpenAttributes();
  StartTocMark(bound.reader, -1);
  const AttributeStack& stack = bound.reader.Attributes;
  ASSERT_EQ(stack.count, 2);
  EXPECT_EQ(stack.codes[0], AttrSectionTitle);
  EXPECT_EQ(stack.codes[1], AttrBold);
  bound.OpenAttributes();
  EXPECT_EQ(bound.Text(), "{\\bfseries \n}\\section{{\\bfseries ");
}

TEST_F(FeatureHandlersTest, TocLevelsOutsideTheSectioningRangeAreIgnored) {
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
    StartTocMark(bound.reader, c.argument);
    const AttributeStack& stack = bound.reader.Attributes;
    if (c.code < 0) {
      EXPECT_EQ(stack.count, 0) << c.offset << "/" << c.argument;
      EXPECT_EQ(bound.Text(), "");
    } else {
      ASSERT_EQ(stack.count, 1) << c.offset << "/" << c.argument;
      EXPECT_EQ(stack.codes[0], c.code) << c.offset << "/" << c.argument;
    }
  }
  OptimizeSections = 0;
  Bound unoptimised("\xF0"s);
  unoptimised.reader.TocLevelOffset = 0;
  StartTocMark(unoptimised.reader, 5);
  EXPECT_EQ(unoptimised.Text(), "");
}

TEST_F(FeatureHandlersTest, EndTocMarkWithoutAStartDoesNothing) {
  Bound bound;
  AttrPush(bound.reader.Attributes, AttrBold);
  bound.OpenAttributes();
  EndTocMark(bound.reader, -1);
  EXPECT_EQ(bound.Text(), "{\\bfseries ") << "the level offset is not known yet";
  EXPECT_EQ(bound.reader.Attributes.count, 1);
}

// ---------------------------------------------------------------- paragraph numbers

TEST_F(FeatureHandlersTest, AutomaticParagraphNumbersTakeTheLevelOfTheirTabStop) {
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
    ParagraphNumber(bound.reader);
    EXPECT_EQ(bound.Text(), c.text) << c.tabStop;
    EXPECT_EQ(bound.Description(), "ParNum:Auto");
    EXPECT_EQ(bound.reader.LineState, LineHasText);
  }
}

TEST_F(FeatureHandlersTest, ExplicitParagraphNumbersShowTheSectionCounter) {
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
    ParagraphNumber(bound.reader);
    EXPECT_EQ(bound.Text(), c.text) << c.description << " offset " << c.offset;
    EXPECT_EQ(bound.Description(), c.description);
    EXPECT_EQ(bound.reader.LineState, c.text[0] ? LineHasText : LineEmpty) << c.description;
  }
}

TEST_F(FeatureHandlersTest, NoParagraphNumbersInsideTitles) {
  Bound bound("\x00\x81"s);
  AttrPush(bound.reader.Attributes, AttrSectionTitle);
  ParagraphNumber(bound.reader);
  ParagraphNumber(bound.reader);
  EXPECT_EQ(bound.Text(), "") << "not even the title opens";
}

// ---------------------------------------------------------------- definition marks

TEST_F(FeatureHandlersTest, DefinitionMarks) {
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
    UserListNames.Erase();
    Bound bound(c.bytes);
    DefinitionMark(bound.reader, c.format);
    EXPECT_EQ(bound.Text(), c.text) << c.description;
    EXPECT_EQ(bound.Description(), c.description);
  }
}

TEST_F(FeatureHandlersTest, UserListsShareTheNamesThePreambleDeclares) {
  for (int i = 0; i < 26; ++i) UserListNames.Append(("Other " + std::to_string(i)).c_str());
  Bound bound("\x21\x00\x21\x00\x20\x00"s);
  for (int i = 0; i < 3; ++i) DefinitionMark(bound.reader, 5);
  EXPECT_EQ(bound.Text(), "\\ShowUserList{laa}{List 2}\n\\ShowUserList{laa}{List 2}\n\\ShowUserList{lab}{List 1}\n");
  EXPECT_EQ(UserListNames.Count(), 28);
  EXPECT_STREQ(UserListNames[26], "List 2");
}

TEST_F(FeatureHandlersTest, DefinitionMarksStandOnLinesOfTheirOwn) {
  Bound bound("\x00\x00"s);
  std::fputs("text", bound.reader.TextStream);
  bound.reader.LineState = LineHasText;
  DefinitionMark(bound.reader, 5);
  AttrPush(bound.reader.Attributes, AttrBold);
  bound.OpenAttributes();
  DefinitionMark(bound.reader, 5);
  EXPECT_EQ(bound.Text(), "text\n\\tableofcontents \n{\\bfseries }\n\\tableofcontents \n");
  EXPECT_EQ(bound.reader.LineCount, 4);
}

TEST_F(FeatureHandlersTest, PrintIndexMarksTheIndexUsed) {
  struct Case {
    i8 makeidx;
    i8 lineState;
    std::string text;
    i8 makeidxAfter;
  } cases[] = {
      {0, LineHasText, "\n\\printindex\t%here should be placed index\n", 1},
      {-1, LineEmpty, "%\\printindex\t%here should be placed index\n", -1},  // refused: only a comment
      {0, LineAfterCentring, "\n\\printindex\t%here should be placed index\n", 1},
  };
  for (const Case& c : cases) {
    IndexUsed = 0;
    PackageFlags[PackageMakeidx] = c.makeidx;
    Bound bound;
    bound.reader.LineState = c.lineState;
    PrintIndex(bound.reader);
    EXPECT_EQ(bound.Text(), c.text);
    EXPECT_EQ(IndexUsed, 1);
    EXPECT_EQ(PackageFlags[PackageMakeidx], c.makeidxAfter);
    EXPECT_EQ(bound.reader.LineState, LineEmpty);
  }
}

// ---------------------------------------------------------------- languages

u16 Code(const char* letters) {
  return static_cast<u16>(static_cast<u8>(letters[0]) | (static_cast<u8>(letters[1]) << 8));
}

TEST_F(FeatureHandlersTest, LanguagesBecomeBabelNames) {
  struct Case {
    u32 version;
    u16 code;
    const char* text;
    const char* description;
    int usedEntry;  // index in the language table, -1 none
  } cases[] = {
      {Latex2e, Code("US"), "\\selectlanguage{USenglish}", "Lang:US", 28},
      {Latex209, Code("US"), "\\language=\\USenglish ", "Lang:US", 28},
      {Latex2e, Code("XY"), "", "Lang:XY", -1},
      {Latex209, Code("XY"), "", "Lang:XY", -1},  // no name LaTeX knows
      {Latex2e, Code("??"), "", "Lang:??", -1},
      {Latex209, Code("??"), "", "Lang:??", -1},
      {Latex2e, 0x1F41, "", "Lang:", -1},
      {Latex2e, 0x4100, "", "Lang:", -1},
      {Latex209, Code("{}"), "", "Lang:{}", -1},  // never a control sequence of specials
  };
  for (const Case& c : cases) {
    LatexVersion = c.version;
    for (LanguageEntry& entry : LanguageTable) entry.use = 0;
    Bound bound;
    SelectLanguage(bound.reader, c.code);
    EXPECT_EQ(bound.Text(), c.text) << c.description;
    EXPECT_EQ(bound.Description(), c.description);
    for (int i = 0; i < LanguageCount; ++i) EXPECT_EQ(LanguageTable[i].use, i == c.usedEntry ? 1 : 0) << c.description;
  }
}

TEST_F(FeatureHandlersTest, ExcludedLanguagesStayUnused) {
  ExcludeLanguage("french");
  Bound bound;
  SelectLanguage(bound.reader, Code("FR"));
  EXPECT_EQ(bound.Text(), "");
  EXPECT_EQ(LanguageTable[8].use, -1);
  LatexVersion = Latex209;
  SelectLanguage(bound.reader, Code("FR"));
  EXPECT_EQ(bound.Text(), "") << "LaTeX 2.09 has no name for a language that is not loaded";
}

// ---------------------------------------------------------------- notes

TEST_F(FeatureHandlersTest, UnimplementedFeaturesAreReportedOnceInARow) {
  Bound bound;
  auto expected = [](const std::string& kind, const std::string& feature) {
    return "\nNote: Please send me this " + kind + " file for Varnelle improvement, unimplemented feature \"" +
           feature + "\".";
  };
  std::string feature = "Polyspline";
  EXPECT_EQ(UnimplementedNote(bound.reader, feature.c_str(), "WPG"), 1);
  feature = "Polyspline";  // the same text from another buffer
  EXPECT_EQ(UnimplementedNote(bound.reader, feature.c_str(), "WPG"), 0);
  EXPECT_EQ(UnimplementedNote(bound.reader, "BitBlt", "WMF"), 1);
  EXPECT_EQ(UnimplementedNote(bound.reader, "Polyspline", "WPG"), 1);
  EXPECT_EQ(bound.messages.Contents(),
            expected("WPG", "Polyspline") + expected("WMF", "BitBlt") + expected("WPG", "Polyspline"));

  bound.reader.MessageOut = nullptr;
  EXPECT_EQ(UnimplementedNote(bound.reader, "PatBlt", "WMF"), 0);
  EXPECT_STREQ(LastUnimplemented.Text(), "Polyspline") << "a silenced note is not remembered";
}

TEST_F(FeatureHandlersTest, OutOfMemoryGoesToTheMessageStream) {
  Bound bound;
  OutOfMemoryNote(&bound.reader);
  EXPECT_EQ(bound.messages.Contents(), "\nFatal: Not enough memory.");
  bound.reader.MessageOut = nullptr;
  OutOfMemoryNote(&bound.reader);
}

// ---------------------------------------------------------------- damaged input

// Every handler that reads its parameters, on input that is missing, cut short or random, in
// every format: nothing may read or write out of bounds, and the description stays a bounded text.
TEST_F(FeatureHandlersTest, DamagedParametersStayInBounds) {
  using Handler = void (*)(DocumentReader&, int);
  const Handler handlers[] = {
      StartTocMark,
      EndTocMark,
      [](DocumentReader& r, int) { ParagraphNumber(r); },
      DefinitionMark,
  };
  std::mt19937 random(1234);
  std::vector<std::string> inputs = {"", "\x80"s, std::string(64, '\xFF'), std::string(64, '\x00')};
  for (int i = 0; i < 16; ++i) {
    std::string bytes;
    for (int j = 0; j < 40; ++j) bytes += static_cast<char>(random() & 0xFF);
    inputs.push_back(bytes);
  }
  UseNfss = 1;
  PackageFlags[PackageFancyhdr] = 0;
  for (const std::string& bytes : inputs) {
    for (int format : {0, 1, 3, 4, 5, 6, 0xFC, 255, -3, -300}) {
      for (Handler handler : handlers) {
        Bound bound(bytes);
        bound.reader.TocLevelOffset = static_cast<i16>(format == -3 ? 0 : 120);
        handler(bound.reader, format);
        handler(bound.reader, format);
        EXPECT_LT(std::strlen(bound.reader.ObjectDescription), static_cast<std::size_t>(ObjectDescriptionSize));
        EXPECT_LE(bound.reader.Attributes.count, AttributeStackSize);
        for (int k = 0; k < bound.reader.Attributes.count; ++k)
          EXPECT_LT(bound.reader.Attributes.codes[k], AttributeCodeCount);
        EXPECT_LT(bound.Text().size(), 400u);
      }
    }
  }
}

}  // namespace
