// The 6.x reader on tiny documents built by the fixture writer, down to the LaTeX: codes, resources
// and their faults, counters, notes, comments, overstrike, tables and undo groups. Each fixture's
// output is also compiled where TeX is installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/NestedText.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "tests/readers/wordperfect/Wp6Conversion.h"
#include "tests/readers/wordperfect/Wp6FixtureWriter.h"
#include "tests/support/CaseName.h"
#include "tests/support/InOrder.h"
#include "tests/support/ShortWords.h"
#include "tests/support/Latex.h"

namespace {

using Doc = Wp6Fixture;

std::string Zeros(int n) { return std::string(static_cast<std::size_t>(n), '\0'); }
std::string Le16(int v) { return Doc::Le16(v); }

// A group's data that only has to be long enough for the handler that ignores it.
const std::string Filler = Zeros(4);

// The end code of a footnote, behind the number the word processor shows for it.
Doc& NoteEnd(Doc& doc, int subcode = 1) { return doc.Group(0xD7, subcode, Filler); }

// A comment's two resources: the first names the second, which holds the text.
int Comment(Doc& doc, const std::string& text) {
  const int textResource = doc.AddResource(0, 0x1A, std::string(1, '\1') + Zeros(9) + text);
  return doc.AddResource(0, 0x19, std::string{'\1', '\0'} + Le16(textResource));
}

// A counter resource: 38 bytes of settings, then the name as u16 characters and a 0.
int Counter(Doc& doc, const std::string& name) { return doc.AddResource(0, 17, Zeros(38) + Doc::Wide(name) + Le16(0)); }

struct Case {
  const char* name;
  std::function<Doc()> build;
  std::vector<std::string> latex;          // fragments of the LaTeX, in order
  std::vector<std::string> absent = {};    // texts the LaTeX must not hold
  std::vector<std::string> messages = {};  // fragments of the message stream, in order
  std::vector<std::string> log = {};       // fragments of the log, in order
  std::function<void()> setup = nullptr;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Wp6DocumentTest : public ::testing::TestWithParam<Case> {};

TEST_P(Wp6DocumentTest, ConvertsAsExpected) {
  const Case& c = GetParam();
  const ReaderConverted out = ConvertWp6(c.build().Bytes(), {.setup = c.setup});
  EXPECT_TRUE(ContainsInOrder(out.latex, c.latex)) << out.latex;
  for (const std::string& text : c.absent)
    EXPECT_EQ(out.latex.find(text), std::string::npos) << text << "\n" << out.latex;
  EXPECT_TRUE(ContainsInOrder(out.messages, c.messages)) << out.messages;
  if (c.messages.empty()) {
    EXPECT_EQ(out.messages, "");
  }
  EXPECT_TRUE(ContainsInOrder(out.log, c.log)) << out.log;
  if (HaveLatex()) {
    EXPECT_EQ(CompileLatex(out.latex), "") << out.latex;
  }
}

// Without a log the runs of plain letters skip the object frame: the text must come out the same.
TEST_P(Wp6DocumentTest, WithoutALogTheSameLatex) {
  const Case& c = GetParam();
  const std::string document = c.build().Bytes();
  const ReaderConverted logged = ConvertWp6(document, {.setup = c.setup});
  const ReaderConverted unlogged = ConvertWp6(document, {.withLog = false, .setup = c.setup});
  EXPECT_EQ(unlogged.latex, logged.latex);
}

const Case CodeCases[] = {
    {"BlankIs0x80", [] { return Doc().Text("Hi").Code(0x80).Text("x"); }, {"Hi x"}},
    // The single bytes 0x01-0x20 are accented letters: 0x0F the é of "Pézenas" in a real document.
    {"Code0x01IsTheFirstSingleByteLetter", [] { return Doc().Text("a").Code(0x01).Text("b"); }, {"a\\aa b"}},
    {"Code0x0FIsEAcute", [] { return Doc().Text("P").Code(0x0F).Text("zenas"); }, {"P\\'{e}zenas"}},
    {"Code0x20IsACharacterNotABlank", [] { return Doc().Text("a").Code(0x20).Text("b"); }, {"a\\ss{}b"}},
    {"AttributesAroundText",
     [] { return Doc().Text("a").Code(0x80).AttributeOn(0x0C).Text("bold").AttributeOff(0x0C); },
     {"{\\bfseries bold}"},
     {},
     {},
     // The log shows characters as they are, the blank code as a blank, fixed-length groups without
     // a subcode.
     {"a \n", "Object type: F2h length:   3 [Attr 12 On] bold"}},
    {"PageNumberSkipsItsDisplayedText",
     [] { return Doc().Text("Page").Code(0x80).Group(0xDA, 4, Filler).Text("12").Group(0xDA, 5, Filler).Text("."); },
     {"Page \\thepage ."},
     {"12", "\\thepage \\thepage"},
     {},
     {"Object type: DAh subtype:  4h length:  11 [Formatted Pg Num]", "[~Pg Num]"}},
    {"HardReturnEndsTheParagraph",
     [] { return Doc().Text("one").Group(0xD0, 4, Filler).Text("two"); },
     {"one\\\\\ntwo"}},
    {"DecrementedEndnoteNumber",
     [] { return Doc().Text("x").Group(0xDC, 8, Filler); },
     {"\\addtocounter{endnote}{-1}"},
     {},
     {},
     {"[Dec endnote Num]"}},
    {"EndnoteNumberIsLeftOutWithThePackageRefused",
     [] { return Doc().Text("x").Group(0xDB, 8, Filler).Group(0xDC, 8, Filler); },
     {"x"},
     {"counter{endnote}"},
     {},
     {"[!Inc endnote Num]", "[!Dec endnote Num]"},
     [] { ThisRun().PackageFlags[PackageEndnotes] = PackageState::Refused; }},
    {"BackTabWithoutStopsIsABlank",
     [] {
       return Doc().Group(0xD3, 4, Zeros(3) + std::string("\0\0\0\0", 4)).Text("a").Group(0xE0, 0, Filler).Text("b");
     },
     {"a b"},
     {"\\kern"},
     {},
     {"[!Back Tab]"}},
};
INSTANTIATE_TEST_SUITE_P(Codes, Wp6DocumentTest, ::testing::ValuesIn(CodeCases), CaseName());

const Case UndoCases[] = {
    {"InvalidGroupIsSkipped",
     [] { return Doc().Text("keep").Code(0x80).Undo(0, 5).Text("gone").Undo(1, 5).Text("kept"); },
     {"keep kept"},
     {"gone"}},
    {"NestedGroupsEndTogether",
     [] { return Doc().Text("x").Undo(0, 5).Text("a").Undo(0, 6).Text("b").Undo(1, 6).Text("c").Undo(1, 5).Text("d"); },
     {"\nxd\n"}},
    {"UnclosedGroupHidesTheRest", [] { return Doc().Text("seen").Undo(0, 5).Text("rest"); }, {"seen"}, {"rest"}},
    {"NoUndoRedoKeepsTheText",
     [] { return Doc().Text("keep").Undo(0, 5).Text("gone").Undo(1, 5); },
     {"keepgone"},
     {},
     {},
     {"[!Undo (Invalid Start:5)]"},
     [] { EditSettings().UndoRedoFlag = 0; }},
    {"StrangeTypeIsReported",
     [] { return Doc().Text("a").Undo(7, 5).Text("b"); },
     {"ab"},
     {},
     {"Strange Undo type:7"},
     {"[Undo (?7:5)]"}},
};
INSTANTIATE_TEST_SUITE_P(Undo, Wp6DocumentTest, ::testing::ValuesIn(UndoCases), CaseName());

// A footnote of resource n, the number shown for it and its end code.
Doc Footnote(Doc doc, int n) {
  doc.Text("Text").Group(0xD7, 0, Doc::NoteData(n)).Text("1");
  return NoteEnd(doc).Words(" after");
}

const Case ResourceCases[] = {
    {"FootnoteFromItsResource",
     [] {
       Doc doc;
       return Footnote(doc, doc.TextResource("note"));
     },
     {"Text\\footnote{note} after"},
     {"1 after"}},
    {"IndexOffsetZeroMeansSixteen",
     [] {
       Doc doc;
       doc.IndexOffset(0);
       return Footnote(doc, doc.TextResource("note"));
     },
     {"\\footnote{note}"}},
    {"IndexOffsetBelowSixteenMeansNone",
     [] {
       Doc doc;
       doc.IndexOffset(8);
       return Footnote(doc, doc.TextResource("note"));
     },
     {"Text", "after"},
     {"note"}},
    {"ResourceZeroIsRefusedSilently", [] { return Footnote(Doc(), 0); }, {"Text", "after"}, {"\\footnote"}},
    {"DataAtSixteenIsCorrupted",
     [] {
       Doc doc;
       const int n = doc.TextResource("note");
       doc.ResourceEntry(n).offset = 16;
       return Footnote(doc, n);
     },
     {"Text", "after"},
     {"\\footnote"},
     {"Resource #1 seems to be corrupted"}},
    {"NumberBeyondTheIndexIsCorrupted",
     [] {
       Doc doc;
       doc.IndexCount(1);
       return Footnote(doc, doc.TextResource("note"));
     },
     {"Text", "after"},
     {"\\footnote"},
     {"Resource #1 seems to be corrupted"}},
    {"DataBeyondTheDocumentStartIsCorrupted",
     [] {
       Doc doc;
       const int n = doc.TextResource("note");
       doc.ResourceEntry(n).size = 0xFFFFFFFF;
       return Footnote(doc, n);
     },
     {"Text", "after"},
     {"\\footnote"},
     {"Resource #1 seems to be corrupted"}},
    {"NoteTextBeyondItsResourceIsCut",
     [] {
       Doc doc;
       return Footnote(doc, doc.AddResource(2, 8, Doc::TextData("note", 10, 1000)));
     },
     {"\\footnote{note} after"}},
    {"TextOfAnotherTypeIsStrange",
     [] {
       Doc doc;
       return Footnote(doc, doc.AddResource(2, 9, Doc::TextData("note")));
     },
     {"Text", "after"},
     {"\\footnote"},
     {"Strange content of the resource #1"}},
    {"NoteThatHoldsItselfIsCorrupted",
     [] {
       Doc doc;
       // The note's text is a footnote of the same resource: number 1, the first one added.
       const std::string inner = Doc().Text("in").Group(0xD7, 0, Doc::NoteData(1)).Body();
       doc.TextResource(inner);
       return Footnote(doc, 1);
     },
     {"Text\\footnote{in}"},
     {"\\footnote{in\\footnote"},
     {"consistency check failed"},
     {"Corrupted!!"}},
    {"NoteWithoutItsEndCodeKeepsTheTextBehind",
     [] {
       Doc doc;
       doc.Text("a").Group(0xD7, 0, Doc::NoteData(doc.TextResource("note"))).Text("b");
       return doc;
     },
     {"a\\footnote{note}b"},
     {},
     {"Cannot remove strange Endnote index!"}},
    {"EndnoteTabEndsTheLineFirst",
     [] {
       Doc doc;
       const int n = doc.TextResource(Doc().Text("1").Group(0xE0, 0x11, Zeros(6)).Text("end").Body());
       doc.Text("a").Group(0xD7, 2, Doc::NoteData(n));
       return NoteEnd(doc, 3);
     },
     {"a\\endnote{1", "end}"},
     {}},
};
INSTANTIATE_TEST_SUITE_P(Resources, Wp6DocumentTest, ::testing::ValuesIn(ResourceCases), CaseName());

const Case NestedTextCases[] = {
    {"CommentInAComment",
     [] {
       Doc doc;
       const int inner = Comment(doc, "inner");
       const std::string outerText = Doc().Text("outer").Group(0xD4, 0x1D, Zeros(2) + Le16(inner)).Text("more").Body();
       const int outer = Comment(doc, outerText);
       return doc.Text("a").Group(0xD4, 0x1D, Zeros(2) + Le16(outer)).Text("b");
     },
     {"%outer\n", "%%inner\n", "%more\n", "b"}},
    {"CommentThatHoldsItselfIsCorrupted",
     [] {
       Doc doc;
       // Resource 1 holds the text, resource 2 names it; the text refers to resource 2 again.
       doc.AddResource(
           0, 0x1A, std::string(1, '\1') + Zeros(9) + Doc().Text("loop").Group(0xD4, 0x1D, Zeros(2) + Le16(2)).Body());
       doc.AddResource(0, 0x19, std::string{'\1', '\0'} + Le16(1));
       return doc.Text("a").Group(0xD4, 0x1D, Zeros(2) + Le16(2)).Text("b");
     },
     {"%loop\n", "b"},
     {"%%loop"},
     {"consistency check failed"}},
    {"Overstrike",
     [] { return Doc().Text("x").Group(0xD4, 0x29, Zeros(3) + Le16('a') + Le16('/') + Le16(0)).Text("y"); },
     {"xa\\llap{/}y"}},
    {"CountersWithBlankDigitAndHash",
     [] {
       Doc doc;
       const int plain = Counter(doc, "Niveau 2");
       const int odd = Counter(doc, "a#b");
       doc.Group(0xD8, 0, Doc::ResourceList({plain}) + Zeros(4) + Le16(7));
       doc.Text("n=").Group(0xDA, 0, Doc::ResourceList({plain})).Text("7").Group(0xDA, 1, Filler);
       doc.Group(0xDB, 0, Doc::ResourceList({odd})).Group(0xDA, 0, Doc::ResourceList({odd}));
       return doc;
     },
     {"\\newcounter{Niveauspacetwo}", "\\setcounter{Niveauspacetwo}{7}", "n=\\theNiveauspacetwo ",
      "\\stepcounter{abackslashxcdb}"},
     {"n=\\theNiveauspacetwo 7"},
     {},
     {"[Set Counter Niveau 2=7]", "[Counter Niveau 2]", "[Inc a\\#b Counter]"}},
    {"LabelAndReference",
     [] {
       Doc doc;
       const int label = doc.AddResource(0, 15, Doc::Wide("fig_1") + Le16(0));
       doc.Text("See").Group(0xD4, 8, Doc::ResourceList({label}));
       return doc.Group(0xD5, 2, std::string(1, '\0') + Zeros(2) + Doc::Wide("fig_1") + Le16(0));
     },
     {"See \\label{fig_und1}", " \\ref{fig_und1}"}},
    {"HeaderOnEveryPage",
     [] {
       Doc doc;
       const int n = doc.TextResource(Doc().Words("Running head").Body());
       // Flags, one resource, its number, two bytes and the occurrence byte (3: every page).
       return doc.Group(0xD6, 0, std::string{'\0', '\1'} + Le16(n) + Zeros(2) + std::string(1, '\3')).Words("Body");
     },
     {"Running head", "Body"},
     {},
     {},
     {"[Header A]"}},
    // Without a text the footer is switched off: the pages after it show none.
    {"FooterWithoutTextSwitchesItOff",
     [] {
       Doc doc;
       const int n = doc.TextResource(Doc().Words("Foot").Body());
       return doc.Group(0xD6, 2, std::string{'\0', '\1'} + Le16(n) + Zeros(2) + std::string(1, '\3'))
           .Words("One")
           .Group(0xD6, 2, std::string{'\0', '\0'})
           .Words("Two");
     },
     {"\\foottext{\\allpages}{", "Foot", "One", "\\foottext{\\neverpages}{", "}", "Two"},
     {},
     {},
     {"[Footer A]"}},
    {"WatermarkIsOnlyDescribed",
     [] {
       Doc doc;
       const int n = doc.TextResource(Doc().Words("Draft").Body());
       return doc.Group(0xD6, 4, std::string{'\0', '\1'} + Le16(n) + Zeros(2) + std::string(1, '\3')).Words("Body");
     },
     {"Body"},
     {"Draft"},
     {},
     {"[!Watermark A]"}},
    {"IndexEntry",
     [] {
       Doc doc;
       const int n = doc.AddResource(0, 0x1B, Le16(0) + Doc::Wide("Entry") + Le16(0));
       return doc.Words("Word").Group(0xD4, 6, Zeros(2) + Le16(n));
     },
     {"\\makeindex", "Word \\index{Entry}"}},
};
INSTANTIATE_TEST_SUITE_P(NestedTexts, Wp6DocumentTest, ::testing::ValuesIn(NestedTextCases), CaseName());

// A font resource: 22 bytes, the name's length in bytes, the name, and bytes that are not its part.
int Font(Doc& doc, const std::string& name, int length) {
  return doc.AddResource(0, 0x55, Zeros(22) + Le16(length) + Doc::Wide(name) + Le16(0) + Doc::Wide("XYZ"));
}

const Case LayoutCases[] = {
    {"FontNameLengthCountsBytes",
     [] {
       Doc doc;
       return doc.Group(0xD4, 0x1A, Zeros(2) + Le16(Font(doc, "Times", 10))).Words("text");
     },
     {"text"},
     {},
     {},
     {"[!Font Times]"}},
    {"FontNameStopsAtItsLength",
     [] {
       Doc doc;
       return doc.Group(0xD4, 0x1A, Zeros(2) + Le16(Font(doc, "Times", 6))).Words("text");
     },
     {"text"},
     {},
     {},
     {"[!Font Tim]"}},
    {"CounterNameEndsWithItsResource",
     [] {
       Doc doc;
       // No closing 0: the name ends with the resource, not in the next resource's bytes.
       const int n = doc.AddResource(0, 17, Zeros(38) + Doc::Wide("abc"));
       doc.AddResource(0, 8, Doc::Wide("ZZZ"));
       return doc.Group(0xDB, 0, Doc::ResourceList({n}));
     },
     {"\\stepcounter{abc}"},
     {"ZZZ"}},
    {"TabSetRepeatsAStep",
     [] {
       // Absolute stops: 1800, then 0x83 repeats the step of 600 three times.
       const std::string stops = std::string(1, '\0') + Le16(1800) + std::string(1, '\x83') + Le16(600);
       return Doc()
           .Group(0xD3, 4, Zeros(3) + std::string(1, '\0') + Le16(0) + std::string(1, '\2') + stops)
           .Words("a")
           .Group(0xE0, 0x11, Zeros(3) + Le16(2400) + Zeros(1))
           .Words("b");
     },
     {"\\hspace{1.27cm}\\=\\hspace{1.27cm}\\=\\hspace{1.27cm}\\=\\hspace{1.27cm}\\=", "a\\>"},
     {},
     {},
     {"[TabSet:Abs]"}},
    {"TabToNoFurtherStopKeepsTheWordsApart",
     [] {
       return Doc()
           .Group(0xD3, 4, Zeros(3) + std::string("\0\0\0\0", 4))
           .Group(0xE0, 0x11, Zeros(3) + Le16(2400) + Zeros(1))
           .Text("tabulated")
           .Group(0xE0, 0x11, Zeros(3) + Le16(4800) + Zeros(1))
           .Text("columns");
     },
     {"tabulated columns"}},
    {"DefinitionMarkOfContents",
     [] { return Doc().Words("a").Group(0xD3, 0x16, Zeros(6) + std::string(1, '\0')); },
     {"a", "\\tableofcontents"},
     {},
     {},
     {"[Def Mark:ToC]"}},
    {"FileName",
     [] { return Doc().Words("File ").Group(0xD4, 0x2E, Filler).Text("doc.wpd").Group(0xD4, 0x2F, Filler); },
     {"File \\jobname.tex"},
     {"doc.wpd"}},
};
INSTANTIATE_TEST_SUITE_P(Layout, Wp6DocumentTest, ::testing::ValuesIn(LayoutCases), CaseName());

// A table definition without resources, its column groups (alignment byte: 0 left, 3 right, other
// centred) and a row of two cells.
Doc Table(int columns) {
  Doc doc;
  doc.Text("Before").Group(0xD4, 0x2A, std::string(1, '\0') + Zeros(4));
  for (int i = 0; i < columns; ++i) doc.Group(0xD4, 0x2C, Zeros(10) + Doc::Le32(0) + std::string(1, i == 1 ? 3 : 0));
  doc.Group(0xD0, 0x0B, Filler).Text("one").Group(0xD0, 0x0A, Filler).Text("two");
  return doc.Group(0xD0, 0x11, Filler).Text("After");
}

std::string Repeat(const std::string& text, int n) {
  std::string all;
  for (int i = 0; i < n; ++i) all += text;
  return all;
}

const Case TableCases[] = {
    {"TwoColumns", [] { return Table(2); }, {"\\begin{longtable}", "[l]{|l|r|}", "one & two", "\\end{longtable}", "After"}},
    {"EightyOneColumnGroupsKeepEighty",
     [] { return Table(81); },
     {"{|l|r|" + Repeat("l|", 78) + "}", "one & two"},
     {"{|l|r|" + Repeat("l|", 79)}},
    // Column groups of 2 and 1 inches; the row group spans its first cell over both, the cell group
    // behind a skipped part of 2 bytes and another function.
    {"WidthsAndAJoinedCell",
     [] {
       Doc doc;
       doc.Text("Before").Group(0xD4, 0x2A, std::string(1, '\0') + Zeros(4));
       for (int width : {2400, 1200}) doc.Group(0xD4, 0x2C, Zeros(4) + Le16(width) + Zeros(4) + Doc::Le32(0) + Zeros(1));
       const std::string span = std::string(1, '\0') + Le16(6) + Le16(0) + "\x85\x02\x01\x85";
       const std::string cell = std::string(1, '\0') + Le16(9) + Le16(2) + Zeros(2) + "\x8B\x01\x8B";
       doc.Group(0xD0, 0x0B, span).Text("title").Group(0xD0, 0x0B, cell).Text("a").Group(0xD0, 0x0A, cell).Text("b");
       return doc.Group(0xD0, 0x11, Filler).Text("After");
     },
     {"[l]{|p{\\TableColumn{0.6667}{7.66cm}{4\\tabcolsep+3\\arrayrulewidth}}|", "\\multicolumn{2}{|p{\\TableColumn{1.0000}",
      "}|}{title} \\\\ \\hline", "a & b \\\\ \\hline"}},
    {"ATableInAHeaderKeepsItsWordsApart",
     [] {
       Doc doc;
       Doc text;
       text.Words("A").Group(0xD0, 0x0A, Filler).Words("B").Group(0xD0, 0x0B, Filler).Words("C");
       text.Group(0xD0, 0x04, Filler).Words("D").Code(0xCC).Words("E");
       const int n = doc.TextResource(text.Body());
       return doc.Group(0xD6, 0, std::string{'\0', '\1'} + Le16(n) + Zeros(2) + std::string(1, '\3')).Words("Body");
     },
     {"A B \\newline C \\newline D \\newline E", "Body"}},
    // A footer whose table has five rows: the page gives its five lines room.
    {"ATableInAFooterCountsItsRows",
     [] {
       Doc doc;
       Doc text;
       for (int row = 1; row <= 5; ++row) {
         if (row > 1) text.Group(0xD0, 0x0B, Filler);
         text.Words("Vendor").Group(0xD0, 0x0A, Filler).Words("instruction " + std::to_string(row));
       }
       const int n = doc.TextResource(text.Body());
       return doc.Group(0xD6, 2, std::string{'\0', '\1'} + Le16(n) + Zeros(2) + std::string(1, '\3')).Words("Body");
     },
     {"\\HeadFootLines{0}{5}\n", "\\begin{document}", "\\foottext{\\allpages}{", "instruction 5", "Body"}},
    {"DefinitionWithoutColumns",
     [] { return Doc().Text("a").Group(0xD4, 0x2A, std::string(1, '\0') + Zeros(4)).Text("b"); },
     {"ab"},
     {"longtable"},
     {},
     {"[!Table Start]"}},
};
INSTANTIATE_TEST_SUITE_P(Tables, Wp6DocumentTest, ::testing::ValuesIn(TableCases), CaseName());

// Texts that name the next text twice, level after level, without a loop: the output doubles at each
// level until the run's budget of nested text stops it, with one warning, and the text around them
// stays.
TEST(Wp6NestedTextBudget, TextsThatFanOutStopAtTheBudget) {
  constexpr int Levels = 11;
  // Words of the text; 0x80 is the blank of the document's bytes.
  const std::string leaf = ShortWords(100, 'x');
  std::string leafBytes = leaf;
  std::replace(leafBytes.begin(), leafBytes.end(), ' ', '\x80');
  struct FanOut {
    const char* name;
    // The text of a level that names the next level's text (number n) twice.
    std::function<int(Doc&, const std::string& text, int next)> add;
    std::function<void(Doc&, int top)> place;
  } cases[] = {
      {"footnotes",
       [](Doc& doc, const std::string& text, int next) {
         Doc body;
         body.Text(text);
         for (int note = 0; next > 0 && note < 2; ++note) NoteEnd(body.Group(0xD7, 0, Doc::NoteData(next)));
         return doc.TextResource(body.Body());
       },
       [](Doc& doc, int top) { NoteEnd(doc.Group(0xD7, 0, Doc::NoteData(top))); }},
      {"comments",
       [](Doc& doc, const std::string& text, int next) {
         Doc body;
         body.Text(text);
         if (next > 0) body.Group(0xD4, 0x1D, Zeros(2) + Le16(next)).Group(0xD4, 0x1D, Zeros(2) + Le16(next));
         return Comment(doc, body.Body());
       },
       [](Doc& doc, int top) { doc.Group(0xD4, 0x1D, Zeros(2) + Le16(top)); }},
  };
  for (const FanOut& c : cases) {
    SCOPED_TRACE(c.name);
    Doc doc;
    int next = c.add(doc, leafBytes, 0);
    for (int level = 1; level < Levels; ++level) next = c.add(doc, "level", next);
    doc.Text("before");
    c.place(doc, next);
    doc.Text("after");
    const std::string bytes = doc.Bytes();
    const ReaderConverted out = ConvertWp6(bytes, {.withLog = false});
    const u64 budget = std::max<u64>(bytes.size() * NestedTextOutputRatio, MinNestedTextBudget);
    // The preamble, the text around and the one nested text that began within the budget.
    EXPECT_LT(out.latex.size(), budget + 16384);
    EXPECT_TRUE(ContainsInOrder(out.latex, {"before", leaf, "after"}));
    const std::string warning = "nested texts write more than the document's size allows";
    const std::size_t first = out.messages.find(warning);
    EXPECT_NE(first, std::string::npos) << out.messages;
    EXPECT_EQ(out.messages.find(warning, first + 1), std::string::npos) << out.messages;
    EXPECT_EQ(out.messages.find("consistency check failed"), std::string::npos) << out.messages;
  }
}

// Where a table stays a tabular (here: longtable refused), a footnote in its cell keeps its text on
// the page; a row joined over both columns fits the line.
TEST(Wp6PageTest, AFootnoteInATabularCellReachesThePage) {
  SKIP_WITHOUT_LATEX();
  Doc doc;
  const int note = doc.TextResource(Doc().Words("the note text").Body());
  doc.Text("Before").Group(0xD4, 0x2A, std::string(1, '\0') + Zeros(4));
  for (int width : {4800, 4800}) doc.Group(0xD4, 0x2C, Zeros(4) + Le16(width) + Zeros(4) + Doc::Le32(0) + Zeros(1));
  const std::string span = std::string(1, '\0') + Le16(6) + Le16(0) + "\x85\x02\x01\x85";
  doc.Group(0xD0, 0x0B, span).Words("a title over both columns of the table, longer than one of them alone");
  doc.Group(0xD0, 0x0B, Filler).Text("cell").Group(0xD7, 0, Doc::NoteData(note)).Text("1");
  NoteEnd(doc).Group(0xD0, 0x0A, Filler).Text("other");
  doc.Group(0xD0, 0x11, Filler).Text("After");
  const ReaderConverted out =
      ConvertWp6(doc.Bytes(), {.setup = [] { ThisRun().PackageFlags[PackageLongtable] = PackageState::Refused; }});
  ASSERT_NE(out.latex.find("\\begin{tabular}"), std::string::npos) << out.latex;
  TypesetPage page = TypesetConverted(out.latex);
  ASSERT_EQ(page.error, "");
  // The page is read column by column: each word counts, not the order.
  for (const char* words : {"Before", "a title", "cell", "other", "After", "the note text"})
    EXPECT_NE(page.text.find(words), std::string::npos) << words << "\n" << page.text;
  EXPECT_LE(page.widestOverfull, 10.0) << out.latex;
}

// A header or footer of many lines, as a purchase order's table of vendor instructions in its
// footer: each line stays on the paper and clear of the text, with the program's page style and with
// fancyhdr.
struct TallCase {
  const char* name;
  int kind;  // 0 header A, 2 footer A
  bool fancyhdr;
};

void PrintTo(const TallCase& c, std::ostream* os) { *os << c.name; }

class Wp6TallHeaderTest : public ::testing::TestWithParam<TallCase> {};

// The text of five rows of four lines each: "Instruction 1.1" to "Instruction 5.4".
std::string InstructionRows() {
  Doc text;
  for (int row = 1; row <= 5; ++row) {
    if (row > 1) text.Group(0xD0, 0x0B, Filler);
    text.Words("Instruction").Group(0xD0, 0x0A, Filler);
    for (int line = 1; line <= 4; ++line) {
      if (line > 1) text.Code(0xCC);
      text.Words("Instruction " + std::to_string(row) + "." + std::to_string(line));
    }
  }
  return text.Body();
}

// What a word of the page is: the header's or footer's ("Instruction", "2.3"), the page number, or
// the body's.
enum class WordOf { HeaderOrFooter, PageNumber, Body };
WordOf Classify(const std::string& word) {
  if (word == "Instruction") return WordOf::HeaderOrFooter;
  if (word.find_first_not_of("0123456789.") != std::string::npos) return WordOf::Body;
  return word.find('.') != std::string::npos ? WordOf::HeaderOrFooter : WordOf::PageNumber;
}

// The stretch of a page that some of its words take, from the top of the highest to the bottom of
// the lowest.
struct Extent {
  double top = 1e9;
  double bottom = -1e9;
  void Add(const PlacedWord& word) {
    top = std::min(top, word.top);
    bottom = std::max(bottom, word.bottom);
  }
};

TEST_P(Wp6TallHeaderTest, StaysOnThePaperAndClearOfTheText) {
  SKIP_WITHOUT_LATEX();
  const TallCase& c = GetParam();
  Doc doc;
  const int n = doc.TextResource(InstructionRows());
  doc.Group(0xD6, c.kind, std::string{'\0', '\1'} + Le16(n) + Zeros(2) + std::string(1, '\3'));
  for (int paragraph = 0; paragraph < 30; ++paragraph)
    doc.Words("The body of the order runs over more than one page, so that every line of the page is filled. ")
        .Group(0xD0, 4, Filler);
  const ReaderConverted out = ConvertWp6(doc.Bytes(), {.setup = [&] {
    ThisRun().PackageFlags[PackageFancyhdr] = c.fancyhdr ? PackageState::WhenNeeded : PackageState::Refused;
  }});
  const TypesetPage page = TypesetConverted(out.latex, true);
  ASSERT_EQ(page.error, "");
  for (int row = 1; row <= 5; ++row)
    for (int line = 1; line <= 4; ++line) {
      const std::string words = "Instruction " + std::to_string(row) + "." + std::to_string(line);
      EXPECT_NE(page.text.find(words), std::string::npos) << words << "\n" << page.text;
    }
  // A quarter of an inch from the paper's edge is where a printer still prints.
  constexpr double Edge = 18;
  const int pages = page.words.empty() ? 0 : page.words.back().page;
  ASSERT_GE(pages, 2) << page.text;
  for (int number = 1; number <= pages; ++number) {
    Extent own, body;
    for (const PlacedWord& word : page.words) {
      if (word.page != number) continue;
      EXPECT_GE(word.top, Edge) << word.text << " on page " << number;
      EXPECT_LE(word.bottom, page.paperHeight - Edge) << word.text << " on page " << number;
      const WordOf of = Classify(word.text);
      if (of != WordOf::PageNumber) (of == WordOf::HeaderOrFooter ? own : body).Add(word);
    }
    if (c.kind == 0) {
      EXPECT_LT(own.bottom, body.top) << "the header reaches into the text on page " << number;
    } else {
      EXPECT_GT(own.top, body.bottom) << "the footer reaches into the text on page " << number;
    }
  }
}

const TallCase TallCases[] = {
    {"Footer", 2, false},
    {"Header", 0, false},
    {"FooterWithFancyhdr", 2, true},
    {"HeaderWithFancyhdr", 0, true},
};
INSTANTIATE_TEST_SUITE_P(Pages, Wp6TallHeaderTest, ::testing::ValuesIn(TallCases), CaseName());

}  // namespace
