/*
 * Calls the handlers of single document features on a fresh reader and compares what they leave
 * behind: the LaTeX in the text file, the description, the messages and the state of the run.
 * Package flags, settings, used languages and list names belong to the run and outlive a reader,
 * so the tables set them again where a case depends on them. A pushed attribute waits on the stack
 * until OpenAttributes or a handler opens it, and several tests use that order to show which
 * groups close and reopen. Descriptions that begin with ! come without LaTeX in the cases here.
 */
#include "core/FeatureHandlers.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/AttributeStack.h"
#include "tests/support/BoundReader.h"
#include "tests/support/FreshRun.h"
#include "charsets/CharsetConverter.h"
#include "core/DocumentReader.h"
#include "core/Languages.h"
#include "tests/support/PackageStates.h"
#include "core/RunState.h"
#include "core/Settings.h"

using namespace std::string_literals;

namespace {

using Bound = BoundReader;

using FeatureHandlersTest = FreshRunTest;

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
    // The case before has left the flag at Used, so it goes back to WhenNeeded. A colour without a
    // name is written by its components, 128 as 0.50; the last row keeps the low bytes FF, 00 and
    // FF and so finds magenta.
    ThisRun().PackageFlags[PackageColor] = WhenNeeded;
    Bound bound;
    ApplyColor(bound.reader, c.color);
    EXPECT_EQ(bound.Text(), c.text) << c.description;
    EXPECT_EQ(bound.Description(), c.description);
    EXPECT_EQ(ThisRun().PackageFlags[PackageColor], Used);
  }
}

// Either reason alone drops the colour: a version that lacks it or a refused package. An old
// version leaves the flag at WhenNeeded, so the package is not marked for a command that was not
// written.
TEST_F(FeatureHandlersTest, ColorRefusedLeavesNoTrace) {
  struct Case {
    u32 version;
    PackageState flag;
  } cases[] = {{Latex209, WhenNeeded}, {0x2FF, WhenNeeded}, {Latex2e, Refused}};
  for (const Case& c : cases) {
    EditSettings().LatexVersion = c.version;
    ThisRun().PackageFlags[PackageColor] = c.flag;
    Bound bound;
    ApplyColor(bound.reader, {128, 0, 0});
    EXPECT_EQ(bound.Text(), "");
    EXPECT_EQ(bound.Description(), "!Color");
    EXPECT_EQ(ThisRun().PackageFlags[PackageColor], c.flag);
  }
}

TEST_F(FeatureHandlersTest, FontSizes) {
  // Sizes count fiftieths of a point, so 600 is 12.0, and the line distance is one point more,
  // 13.0. A size of 0 writes nothing but is still described.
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
    EditSettings().UseNfss = c.nfss;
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
  // A colour set inside the bold group would end with it. ApplyColor therefore closes the brace,
  // leaves bold on the stack and writes the command, and the next OpenAttributes opens bold again.
  ApplyColor(bound.reader, red);
  bound.OpenAttributes();
  EXPECT_EQ(bound.Text(), "{\\bfseries }\\color{red}{\\bfseries ");
}

TEST_F(FeatureHandlersTest, FontsFromTheConfiguration) {
  CharsetConverter* wingdings = GetCharsetConverter("WingdingsTOinternal");
  struct Case {
    u8 nfss;
    // Each line pairs a WP: name with a TeX: name, in either order. Lines that give no TeX name
    // are passed over and the search goes on, so of the three Arial lines the last supplies phv.
    std::vector<const char*> fonts;
    int size;
    const char* name;
    const char* text;
    // True where the reader ends with the Wingdings converter: the font name begins with Wingdings
    // and no TeX font was written for it, either for want of a line in the list or because NFSS is
    // off.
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
    EditSettings().UseNfss = c.nfss;
    EditSettings().FontList.Erase();
    for (const char* line : c.fonts) EditSettings().FontList.Append(line);
    Bound bound;
    // Starting from the Wingdings converter lets the other rows show that SetFont takes it away
    // when a different font follows.
    bound.reader.FontCharset = wingdings;
    SetFont(bound.reader, c.size, c.name);
    EXPECT_EQ(bound.Text(), c.text) << (c.name ? c.name : "(none)");
    EXPECT_EQ(bound.reader.FontCharset, c.symbolCharset ? wingdings : nullptr) << (c.name ? c.name : "(none)");
  }
}

// The date is written at once and leaves italic pending, while the page number opens it first. The
// {} after \today keeps TeX from swallowing a blank that follows the command.
TEST_F(FeatureHandlersTest, FieldsOpenPendingAttributesOnlyForThePageNumber) {
  Bound bound;
  AttrPush(bound.reader.Attributes, AttrItalic);
  InsertDate(bound.reader);
  EXPECT_EQ(bound.reader.LineState, LineStatus::HasText);
  EXPECT_EQ(bound.Description(), "Date");
  InsertPageNumber(bound.reader);
  EXPECT_EQ(bound.Text(), "\\today{}{\\itshape \\thepage ");
  EXPECT_EQ(bound.Description(), "Insert Pg Num");
}

// ---------------------------------------------------------------- headers, footers, page numbers

TEST_F(FeatureHandlersTest, HeadersAndFootersWithAndWithoutFancyhdr) {
  // Kinds 0 and 1 are heads, 2 and 3 feet. The text ends in an open brace left for the content,
  // and an unknown kind gets it too, so a closing brace written later finds its partner. With
  // fancyhdr, kind 2 on odd pages first clears them with \fancyfoot[O]{} and then opens
  // \fancyfoot[LO]{. Odd or even pages on their own turn on two-sided printing.
  struct Case {
    PackageState fancy;
    int kind;
    int occurrence;
    const char* text;
    u8 twoSided;
  } cases[] = {
      {Refused, 0, 1, "\\headtext{\\allpages}{", 0},
      {Refused, 3, 0, "\\foottext{\\neverpages}{", 0},
      {Refused, 1, 2, "\\headtext{\\oddpages}{", 1},
      {Refused, 2, 4, "\\foottext{\\evenpages}{", 1},
      {Refused, 7, 3, "{}{", 0},
      {WhenNeeded, 0, 0, "\\fancyhead{} {", 0},
      {WhenNeeded, 1, 1, "\\fancyhead{} \\fancyhead[L]{", 0},
      {WhenNeeded, 2, 2, "\\fancyfoot[O]{} \\fancyfoot[LO]{", 1},
      {Used, 3, 4, "\\fancyfoot[E]{} \\fancyfoot[LE]{", 1},
      {WhenNeeded, 0, 9, "\\fancyhead{", 0},
      // The first and the last page alone.
      {Refused, 0, 8, "\\headtext{\\firstpage}{", 0},
      {Refused, 3, 16, "\\foottext{\\lastpage}{", 0},
      {WhenNeeded, 1, 8, "\\FirstPageHead{", 0},
      {Used, 2, 16, "\\LastPageFoot{", 0},
      {WhenNeeded, -1, 1, "{", 0},
      {WhenNeeded, 4, 2, "{", 0},
  };
  for (const Case& c : cases) {
    ThisRun().PackageFlags[PackageFancyhdr] = c.fancy;
    ThisRun().TwoSided = 0;
    Bound bound;
    HeaderFooter(bound.reader, c.kind, c.occurrence);
    EXPECT_EQ(bound.Text(), c.text) << c.kind << "/" << c.occurrence;
    EXPECT_EQ(ThisRun().TwoSided, c.twoSided) << c.text;
    EXPECT_EQ(ThisRun().PackageFlags[PackageFancyhdr], c.fancy < WhenNeeded ? Refused : Used) << c.text;
  }
}

TEST_F(FeatureHandlersTest, PageNumberPlaces) {
  struct Case {
    // With fancyhdr, position 0 and an unknown one clear both head and foot; the others clear the
    // half they use and then place the number there. The alternating positions, 4 and 8 to 10,
    // turn on two-sided printing, since [RO,LE] means right on odd pages and left on even ones.
    // Font flags put their commands before \thepage, as 0x0108 does with \small\it.
    int position;
    u16 fontFlags;
    PackageState fancy;
    const char* text;
    const char* description;
    u8 twoSided;
  } cases[] = {
      {7, 0, Refused, "\\pagenumpos{\\pnbr}", "Pg Numbering:BotRight", 0},
      {4, 0, Refused, "\\pagenumpos{\\pnat}", "Pg Numbering:TopAlt", 1},
      {9, 0, Refused, "\\pagenumpos{\\pnit}", "Pg Numbering:TopAltInside", 1},
      {10, 0, Refused, "\\pagenumpos{\\pnib}", "Pg Numbering:BotAltInside", 1},
      {11, 0, Refused, "\\pagenumpos{\\pnno}", "Pg Numbering:?", 0},
      {-1, 0, Refused, "\\pagenumpos{\\pnno}", "Pg Numbering:?", 0},
      {2, 0, WhenNeeded, "\\fancyhead{}\\fancyhead[C]{\\thepage}", "Pg Numbering:TopCenter", 0},
      {0, 0, WhenNeeded, "\\fancyfoot{}\\fancyhead{}", "Pg Numbering:No", 0},
      {8, 0, WhenNeeded, "\\fancyfoot{}\\fancyfoot[RO,LE]{\\thepage}", "Pg Numbering:BottomAlt", 1},
      {4, 0x1000, WhenNeeded, "\\fancyhead{}\\fancyhead[RO,LE]{\\bf\\thepage}", "Pg Numbering:TopAlt", 1},
      {7, 0x0108, WhenNeeded, "\\fancyfoot{}\\fancyfoot[R]{\\small\\it\\thepage}", "Pg Numbering:BotRight", 0},
      {200, 0, WhenNeeded, "\\fancyfoot{}\\fancyhead{}", "Pg Numbering:?", 0},
  };
  for (const Case& c : cases) {
    ThisRun().PackageFlags[PackageFancyhdr] = c.fancy;
    ThisRun().TwoSided = 0;
    Bound bound;
    PlacePageNumber(bound.reader, c.position, c.fontFlags);
    EXPECT_EQ(bound.Text(), c.text) << c.description;
    EXPECT_EQ(bound.Description(), c.description);
    EXPECT_EQ(ThisRun().TwoSided, c.twoSided) << c.description;
    EXPECT_EQ(ThisRun().PackageFlags[PackageFancyhdr], c.fancy < WhenNeeded ? Refused : Used);
  }
}

TEST_F(FeatureHandlersTest, SuppressedPageParts) {
  struct Case {
    // The first four members are the heads and feet that the description lists, and all four must
    // be set, because \thispagestyle acts on the page as a whole. The fifth chooses plain, which
    // keeps a page number, over empty.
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
    // The number is written as it is given. LaTeX raises the counter before it prints a note, so
    // after \setcounter{footnote}{6} the next footnote is 7, while \setcounter{page}{300} makes
    // the current page 300.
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

// Setting the counter marks a package that was WhenNeeded, but must not turn Placed back into
// Used, which would lose the fact that the notes already stand in the text. A refused package
// drops the command and is still described.
TEST_F(FeatureHandlersTest, EndnoteCounterFollowsThePackage) {
  struct Case {
    PackageState flag;
    const char* text;
    PackageState flagAfter;
  } cases[] = {
      {WhenNeeded, "\\setcounter{endnote}{6}", Used},
      {Placed, "\\setcounter{endnote}{6}", Placed},
      {Refused, "", Refused},
  };
  for (const Case& c : cases) {
    ThisRun().PackageFlags[PackageEndnotes] = c.flag;
    Bound bound;
    SetEndnoteCounter(bound.reader, 6);
    EXPECT_EQ(bound.Text(), c.text);
    EXPECT_EQ(ThisRun().PackageFlags[PackageEndnotes], c.flagAfter) << c.text;
    EXPECT_EQ(bound.Description(), "Endnote Num:6");
  }
}

TEST_F(FeatureHandlersTest, PlacingEndnotes) {
  ThisRun().PackageFlags[PackageEndnotes] = Refused;
  Bound refused;
  refused.reader.Describe("before");
  std::string table = refused.table.Contents();
  PlaceEndnotes(refused.reader);
  EXPECT_EQ(refused.Text(), "");
  EXPECT_EQ(refused.table.Contents(), table);
  EXPECT_EQ(refused.Description(), "before") << "not even the description";

  ThisRun().PackageFlags[PackageEndnotes] = WhenNeeded;
  Bound bound;
  AttrPush(bound.reader.Attributes, AttrBold);
  bound.OpenAttributes();
  PlaceEndnotes(bound.reader);
  EXPECT_EQ(bound.Text(),
            "{\\bfseries }\n\\begingroup\n\\parindent 0pt \\parskip 1ex\n\\def\\enotesize{\\normalsize}\n"
            "\\theendnotes\n\\endgroup\n");
  // One for each newline in the text above, beginning with the one that ends the bold line. A
  // handler that writes several lines has to add them all to keep the count in step with the file.
  EXPECT_EQ(bound.reader.LineCount, 6);
  EXPECT_EQ(ThisRun().PackageFlags[PackageEndnotes], Placed);
  EXPECT_EQ(bound.Description(), "Place Endnotes");
  EXPECT_EQ(bound.reader.Attributes.count, 1) << "the bold group reopens after the notes";
}

// ---------------------------------------------------------------- table-of-contents marks

TEST_F(FeatureHandlersTest, TocMarksBecomeSectioningCommands) {
  // The order to follow is: open the mark, open the pending attributes, write the title, close the
  // mark. The first mark fixes the offset at 1, so level 3 lies two steps below \section and
  // becomes \subsubsection.
  Bound bound;
  DocumentReader& reader = bound.reader;
  OpenTocMark(reader, 1);
  EXPECT_EQ(reader.TocLevelOffset, 1) << "the first mark, of level 1, counts from 1";
  EXPECT_EQ(bound.Description(), "Start MarkToC 1");
  bound.OpenAttributes();
  std::fputs("Intro", reader.TextStream);
  CloseTocMark(reader, 1);
  EXPECT_EQ(bound.Description(), "End MarkToC 1");
  OpenTocMark(reader, 3);
  bound.OpenAttributes();
  std::fputs("Detail", reader.TextStream);
  CloseTocMark(reader, 3);
  EXPECT_EQ(bound.Text(), "\n\\section{Intro}\n\\subsubsection{Detail}");
  EXPECT_EQ(reader.Attributes.count, 0);
  EXPECT_EQ(reader.LineCount, 2);
}

TEST_F(FeatureHandlersTest, TocEntriesBesideTheTextWithoutSectionOptimisationOrInTables) {
  struct Case {
    // Either condition is enough to write \TocEntry with the name of the level in place of a
    // sectioning command; in the table no newline goes before it.
    u8 optimize;
    char envelope;
    const char* text;
  } cases[] = {
      {0, ' ', "\n\\TocEntry{section}{Intro}"},
      {1, 'B', "\\TocEntry{section}{Intro}"},
  };
  for (const Case& c : cases) {
    EditSettings().OptimizeSections = c.optimize;
    Bound bound;
    bound.reader.LineEnvelope = static_cast<Envelope>(c.envelope);
    OpenTocMark(bound.reader, 1);
    EXPECT_EQ(AttrFind(bound.reader.Attributes, AttrTocGroup), 0);
    bound.OpenAttributes();
    std::fputs("Intro", bound.reader.TextStream);
    CloseTocMark(bound.reader, 1);
    EXPECT_EQ(bound.Text(), c.text);
    EXPECT_EQ(bound.reader.Attributes.count, 0);
  }
}

TEST_F(FeatureHandlersTest, SecondTocMarkInsideAnotherIsIgnored) {
  Bound bound;
  OpenTocMark(bound.reader, 1);
  // This mark is refused before it touches the stack or the text, so no title opens inside the
  // argument of another, yet it does replace the description.
  OpenTocMark(bound.reader, 2);
  EXPECT_EQ(bound.messages.Contents(), "\nWarning: Double MarkToC 2 inside 2, second one will be ignored!");
  EXPECT_EQ(bound.reader.Attributes.count, 1);
  EXPECT_EQ(bound.reader.LineCount, 1) << "nothing of the second mark reaches the files";
  EXPECT_EQ(bound.Description(), "Start MarkToC 2");
}

TEST_F(FeatureHandlersTest, SectioningCommandEnclosesTheAttributesBeforeIt) {
  Bound bound;
  AttrPush(bound.reader.Attributes, AttrBold);
  bound.OpenAttributes();
  OpenTocMark(bound.reader, 1);
  const AttributeStack& stack = bound.reader.Attributes;
  ASSERT_EQ(stack.count, 2);
  // The title goes beneath bold, so bold can close and reopen inside the argument of \section. A
  // title above it would lie within the bold group and have to end before bold could.
  EXPECT_EQ(stack.codes[0], AttrSectionTitle);
  EXPECT_EQ(stack.codes[1], AttrBold);
  bound.OpenAttributes();
  EXPECT_EQ(bound.Text(), "{\\bfseries \n}\\section{{\\bfseries ");
}

TEST_F(FeatureHandlersTest, TocLevelsOutsideTheSectioningRangeAreIgnored) {
  struct Case {
    // The code is AttrSectionTitle plus the level less the offset. Offset 1 and level 5 go four
    // steps up, to the subparagraph; level 6 gives the plain group after it, and a step further
    // nothing is pushed. Offset 3 and level 1 go two steps down to the part, the lowest code
    // accepted. The range has to be checked before the sum is narrowed to an attribute code, or
    // 0xF0 would wrap around.
    i16 offset;
    int level;
    int code;  // -1: nothing pushed
  } cases[] = {
      {1, 1, AttrSectionTitle},
      {0, 1, AttrSectionTitle + 1},
      {1, 0, AttrSectionTitle},  // level 0 is never shifted
      {3, 1, AttrPartTitle},     // a reader that starts at the part
      {1, 5, AttrSubparagraphTitle},
      {1, 6, AttrGroup},
      {0, 5, AttrGroup},
      {0, 6, -1},
      {4, 1, -1},      // below the part
      {0, 0xF0, -1},   // a level that would wrap around to a plain attribute
      {0, 0xEE, -1},   // would wrap to the part
      {0, INT_MAX, -1},
      {120, 2, AttrSectionTitle + 2},  // the first mark sets the offset to 0
  };
  for (const Case& c : cases) {
    Bound bound;
    bound.reader.TocLevelOffset = c.offset;
    OpenTocMark(bound.reader, c.level);
    const AttributeStack& stack = bound.reader.Attributes;
    if (c.code < 0) {
      EXPECT_EQ(stack.count, 0) << c.offset << "/" << c.level;
      EXPECT_EQ(bound.Text(), "");
    } else {
      ASSERT_EQ(stack.count, 1) << c.offset << "/" << c.level;
      EXPECT_EQ(stack.codes[0], c.code) << c.offset << "/" << c.level;
    }
  }
  // The same range holds for \TocEntry, which goes another way than the sectioning commands above.
  EditSettings().OptimizeSections = 0;
  Bound unoptimised;
  unoptimised.reader.TocLevelOffset = 0;
  OpenTocMark(unoptimised.reader, 0xF0);
  EXPECT_EQ(unoptimised.Text(), "");
}

TEST_F(FeatureHandlersTest, EndTocMarkWithoutAStartDoesNothing) {
  Bound bound;
  AttrPush(bound.reader.Attributes, AttrBold);
  bound.OpenAttributes();
  // Bold is the one open group here. Closing without looking for a mark would write its brace and
  // take it off the stack.
  CloseTocMark(bound.reader, 1);
  EXPECT_EQ(bound.Text(), "{\\bfseries ") << "the level offset is not known yet";
  EXPECT_EQ(bound.reader.Attributes.count, 1);
}

// ---------------------------------------------------------------- paragraph numbers

// ---------------------------------------------------------------- paragraph numbers

TEST_F(FeatureHandlersTest, AutomaticParagraphNumbersTakeTheLevelOfTheirTabStop) {
  struct Case {
    // The level is one more than the tab stop and ends at 8: 0 gives 1, 7 gives 8, and 12 would
    // give 13 but stays at 8. Passing no level asks for this automatic form.
    i32 tabStop;  // the last tab stop reached on the line, 0 none
    const char* text;
  } cases[] = {
      {0, "\\ParNum{1}"},
      {1, "\\ParNum{2}"},
      {7, "\\ParNum{8}"},
      {12, "\\ParNum{8}"},  // WordPerfect has eight levels
  };
  for (const Case& c : cases) {
    Bound bound;
    bound.reader.LastTabIndex = c.tabStop;
    PlaceParagraphNumber(bound.reader, std::nullopt);
    EXPECT_EQ(bound.Text(), c.text) << c.tabStop;
    EXPECT_EQ(bound.Description(), "ParNum:Auto");
    EXPECT_EQ(bound.reader.LineState, LineStatus::HasText);
  }
}

TEST_F(FeatureHandlersTest, ExplicitParagraphNumbersShowTheSectionCounter) {
  struct Case {
    // The level becomes a title by the same sum as for a mark, and the counter of that title is
    // shown: offset 0 and level 4 give \thesubparagraph. An offset of 120 stays unsettled here,
    // where a mark would settle it.
    i16 offset;
    int level;
    const char* text;
    const char* description;
  } cases[] = {
      {1, 1, "\\thesection ", "ParNum:1"},
      {1, 3, "\\thesubsubsection ", "ParNum:3"},
      {1, 0, "\\thesection ", "ParNum:0"},
      {0, 4, "\\thesubparagraph ", "ParNum:4"},
      {0, 5, "", "ParNum:5"},  // the group has no counter
      {3, 1, "\\thepart ", "ParNum:1"},
      {120, 1, "", "ParNum:1"},  // no mark has told the offset: nothing to show
      {1, 127, "", "ParNum:127"},
  };
  for (const Case& c : cases) {
    Bound bound;
    bound.reader.TocLevelOffset = c.offset;
    PlaceParagraphNumber(bound.reader, c.level);
    EXPECT_EQ(bound.Text(), c.text) << c.description << " offset " << c.offset;
    EXPECT_EQ(bound.Description(), c.description);
    // Where nothing was written the line must stay Empty, since other handlers look at LineState
    // to decide whether a newline has to come first.
    EXPECT_EQ(bound.reader.LineState, c.text[0] ? LineStatus::HasText : LineStatus::Empty) << c.description;
  }
}

TEST_F(FeatureHandlersTest, NoParagraphNumbersInsideTitles) {
  Bound bound;
  AttrPush(bound.reader.Attributes, AttrSectionTitle);
  PlaceParagraphNumber(bound.reader, std::nullopt);
  PlaceParagraphNumber(bound.reader, 1);
  EXPECT_EQ(bound.Text(), "") << "not even the title opens";
}

// ---------------------------------------------------------------- definition marks

TEST_F(FeatureHandlersTest, DefinitionMarks) {
  const std::string index = "\\printindex\t%here should be placed index\n";
  struct Case {
    // The upper hex digit picks the kind of mark and, for lists, the lower one the list, counted
    // from 0: 0x22 is list 3 and 0x2F list 16. The list level also counts from 0 and shows one
    // higher, in the description alone.
    int kind;
    int listLevel;
    std::string text;
    const char* description;
  } cases[] = {
      {0x00, 0, "\\tableofcontents \n", "Def Mark:ToC"},
      {0x0F, 0, "\\tableofcontents \n", "Def Mark:ToC"},
      {0x10, 0, index, "Def Mark:Index"},
      {0x22, 1, "\\ShowUserList{la}{List 3}\n", "Def Mark:List,3:2"},
      {0x2F, 0, "\\ShowUserList{la}{List 16}\n", "Def Mark:List,16:1"},
      {0x35, 0, "", "!Def Mark:ToA,16"},
      {0x45, 0, "", "Def Mark:?Unknown"},
      {-1, 0, "", "Def Mark:?Unknown"},  // negative kinds are no table of contents
      {-16, 0, "", "Def Mark:?Unknown"},
  };
  for (const Case& c : cases) {
    // Tags follow the position in the list of names. Emptying it makes each list the first again,
    // which is why List 3 and List 16 both get la.
    ThisRun().UserListNames.Erase();
    Bound bound;
    PlaceDefinitionMark(bound.reader, c.kind, c.listLevel);
    EXPECT_EQ(bound.Text(), c.text) << c.description;
    EXPECT_EQ(bound.Description(), c.description);
  }
}

TEST_F(FeatureHandlersTest, UserListsShareTheNamesThePreambleDeclares) {
  // These names use up the tags with one letter after the l, so position 26 gets laa and 27 lab.
  // The repeated 0x21 finds List 2 where it stands; a second entry would give one list two tags
  // and leave 29 names, not 28.
  for (int i = 0; i < 26; ++i) ThisRun().UserListNames.Append(("Other " + std::to_string(i)).c_str());
  Bound bound;
  for (int kind : {0x21, 0x21, 0x20}) PlaceDefinitionMark(bound.reader, kind, 0);
  EXPECT_EQ(bound.Text(), "\\ShowUserList{laa}{List 2}\n\\ShowUserList{laa}{List 2}\n\\ShowUserList{lab}{List 1}\n");
  EXPECT_EQ(ThisRun().UserListNames.Count(), 28);
  EXPECT_STREQ(ThisRun().UserListNames[26], "List 2");
}

TEST_F(FeatureHandlersTest, DefinitionMarksStandOnLinesOfTheirOwn) {
  Bound bound;
  std::fputs("text", bound.reader.TextStream);
  // fputs goes past the reader, so the state of the line is set by hand. On an empty line the mark
  // would write no newline before \tableofcontents.
  bound.reader.LineState = LineStatus::HasText;
  PlaceDefinitionMark(bound.reader, 0, 0);
  AttrPush(bound.reader.Attributes, AttrBold);
  bound.OpenAttributes();
  PlaceDefinitionMark(bound.reader, 0, 0);
  EXPECT_EQ(bound.Text(), "text\n\\tableofcontents \n{\\bfseries }\n\\tableofcontents \n");
  EXPECT_EQ(bound.reader.LineCount, 4);
}

TEST_F(FeatureHandlersTest, PrintIndexMarksTheIndexUsed) {
  struct Case {
    // A refused makeidx puts the command behind a % and keeps its flag, yet IndexUsed is set all
    // the same. A line that holds text or follows a centring is ended first.
    PackageState makeidx;
    LineStatus lineState;
    std::string text;
    PackageState makeidxAfter;
  } cases[] = {
      {WhenNeeded, LineStatus::HasText, "\n\\printindex\t%here should be placed index\n", Used},
      {Refused, LineStatus::Empty, "%\\printindex\t%here should be placed index\n",
       Refused},  // refused: only a comment
      {WhenNeeded, LineStatus::AfterCentring, "\n\\printindex\t%here should be placed index\n", Used},
  };
  for (const Case& c : cases) {
    ThisRun().IndexUsed = 0;
    ThisRun().PackageFlags[PackageMakeidx] = c.makeidx;
    Bound bound;
    bound.reader.LineState = c.lineState;
    PrintIndex(bound.reader);
    EXPECT_EQ(bound.Text(), c.text);
    EXPECT_EQ(ThisRun().IndexUsed, 1);
    EXPECT_EQ(ThisRun().PackageFlags[PackageMakeidx], c.makeidxAfter);
    EXPECT_EQ(bound.reader.LineState, LineStatus::Empty);
  }
}

// ---------------------------------------------------------------- languages

TEST_F(FeatureHandlersTest, LanguagesBecomeBabelNames) {
  struct Case {
    u32 version;
    // The code holds two letters, one in each byte. In 0x1F41 one byte is a control character and
    // in 0x4100 one is zero, so the description shows no code at all.
    u16 code;
    const char* text;
    const char* description;
    int usedEntry;  // index in the language table, -1 none
  } cases[] = {
      {Latex2e, LanguageCode("US"), "\\selectlanguage{USenglish}", "Lang:US", 28},
      {Latex209, LanguageCode("US"), "\\language=\\USenglish ", "Lang:US", 28},
      {Latex2e, LanguageCode("XY"), "", "Lang:XY", -1},
      {Latex209, LanguageCode("XY"), "", "Lang:XY", -1},  // no name LaTeX knows
      {Latex2e, LanguageCode("??"), "", "Lang:??", -1},
      {Latex209, LanguageCode("??"), "", "Lang:??", -1},
      {Latex2e, 0x1F41, "", "Lang:", -1},
      {Latex2e, 0x4100, "", "Lang:", -1},
      {Latex209, LanguageCode("{}"), "", "Lang:{}", -1},  // never a control sequence of specials
  };
  for (const Case& c : cases) {
    EditSettings().LatexVersion = c.version;
    ThisRun().LanguagesUsed.reset();
    Bound bound;
    SelectLanguage(bound.reader, c.code);
    EXPECT_EQ(bound.Text(), c.text) << c.description;
    EXPECT_EQ(bound.Description(), c.description);
    // The whole table is compared, so a wrong language marked beside the right one fails too, and
    // -1 demands that none is marked.
    for (int i = 0; i < LanguageCount; ++i) EXPECT_EQ(ThisRun().LanguagesUsed[i], i == c.usedEntry) << c.description;
  }
}

TEST_F(FeatureHandlersTest, ExcludedLanguagesStayUnused) {
  ExcludeLanguage(EditSettings().ExcludedLanguages, "french");
  Bound bound;
  SelectLanguage(bound.reader, LanguageCode("FR"));
  EXPECT_EQ(bound.Text(), "");
  EXPECT_FALSE(ThisRun().LanguagesUsed[8]);
  EditSettings().LatexVersion = Latex209;
  SelectLanguage(bound.reader, LanguageCode("FR"));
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
  // One name is remembered, the last one reported. BitBlt replaces Polyspline, which is therefore
  // reported again on the next call, where directly after itself it gave 0.
  EXPECT_EQ(UnimplementedNote(bound.reader, "BitBlt", "WMF"), 1);
  EXPECT_EQ(UnimplementedNote(bound.reader, "Polyspline", "WPG"), 1);
  EXPECT_EQ(bound.messages.Contents(),
            expected("WPG", "Polyspline") + expected("WMF", "BitBlt") + expected("WPG", "Polyspline"));

  bound.reader.MessageOut = nullptr;
  EXPECT_EQ(UnimplementedNote(bound.reader, "PatBlt", "WMF"), 0);
  EXPECT_STREQ(ThisRun().LastUnimplemented.Text(), "Polyspline") << "a silenced note is not remembered";
}

TEST_F(FeatureHandlersTest, OutOfMemoryGoesToTheMessageStream) {
  Bound bound;
  OutOfMemoryNote(&bound.reader);
  EXPECT_EQ(bound.messages.Contents(), "\nFatal: Not enough memory.");
  bound.reader.MessageOut = nullptr;
  // Without a message stream the call has to return quietly; there is nothing to compare, and the
  // test passes if it does not crash.
  OutOfMemoryNote(&bound.reader);
}

}  // namespace
