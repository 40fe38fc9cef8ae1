// The Macintosh 2.x/3.x reader on tiny documents: the resource fork, the object frame of big-endian
// groups, the code table, notes, boxes, tables and undo groups, each down to the LaTeX; the documents
// also compile.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "charsets/CharsetConverter.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "readers/wordperfect/WpMac3Reader.h"
#include "tests/support/ReaderConversion.h"
#include "tests/readers/wordperfect/WpOldFixtureWriter.h"
#include "tests/support/CaseName.h"
#include "tests/support/CorpusWords.h"
#include "tests/support/InOrder.h"
#include "tests/support/Latex.h"
#include "tests/support/RunProgram.h"

namespace {

struct Case {
  const char* name;
  std::string document;
  std::vector<std::string> inLatex;  // fragments of the LaTeX document, in this order
  std::vector<std::string> notInLatex = {};
  std::vector<std::string> inLog = {};
  bool corrupted = false;
  std::function<void()> setup = nullptr;
  std::vector<std::string> inMessages = {};
  // The words an independent reader finds are all in the LaTeX (not where it shows an equation's
  // source, or refuses the document).
  bool independentWords = true;
};

WpMac3Fixture Doc() { return {}; }
std::string Zeros(int n) { return std::string(static_cast<std::size_t>(n), '\0'); }
std::string Be16(int v) { return WpMac3Fixture::Be16(v); }
std::string Byte(int v) { return std::string(1, static_cast<char>(v)); }

// A box: the placement word at 14 (placement in the high byte), the rotation word at 36, the
// resource ID at 50, the count of 8-byte entries at 77, the entries, the caption, and for an equation
// its length and text.
std::string BoxData(int placement, int resource, const std::string& caption, const std::string& equation = "",
                    int rotation = 0) {
  std::string data = Zeros(14) + Be16(placement << 8) + Zeros(20) + Be16(rotation) + Zeros(12) + Be16(resource) +
                     Zeros(25) + Byte(1) + Zeros(8);
  data += Be16(static_cast<int>(caption.size())) + caption;
  return data + Be16(static_cast<int>(equation.size())) + equation;
}

WpMac3Fixture Table(WpMac3Fixture doc, const std::string& definition) {
  return doc.Group(0xE2, 1, definition)
      .Text("a")
      .Group(0xDC, 22, "")
      .Text("b")
      .Group(0xDC, 24, "")
      .Text("c")
      .Group(0xDC, 22, "")
      .Text("d")
      .Group(0xDC, 26, "");
}

// A footnote: a byte, 24 bytes, a = 0 entries of 4 bytes, b = 1 entry of 6 bytes, the text.
std::string FootnoteData(const std::string& text) { return Zeros(25) + Be16(0) + Be16(1) + Zeros(6) + text; }
std::string EndnoteData(const std::string& text) { return Zeros(27) + Be16(0) + text; }

std::vector<Case> Cases() {
  return {
      {"bold on and off",
       Doc().Fixed(0xC3, {0, 1}).Text("b").Fixed(0xC3, {0, 0x80}).Group(0xDC, 2, "").Bytes(),
       {"{\\bfseries b}"}},
      {"an attribute state other than on and off changes nothing",
       Doc().Text("a").Fixed(0xC3, {0, 2}).Text("b").Group(0xDC, 2, "").Bytes(),
       {"ab"},
       {"bfseries"}},
      {"italic, superscript and a size",
       Doc()
           .Fixed(0xC3, {1, 1})
           .Text("italic")
           .Fixed(0xC3, {1, 0x80})
           .Text(" ")
           .Fixed(0xC3, {13, 1})
           .Text("Large")
           .Fixed(0xC3, {13, 0x80})
           .Group(0xDC, 2, "")
           .Bytes(),
       {"{\\itshape italic\\/} {\\LARGE Large}"}},
      {"extended character: WordPerfect set and Macintosh byte name the same letter",
       Doc().Text("x").Fixed(0xC0, {0x8A, 1, 0x1F}).Text("y").Group(0xDC, 2, "").Bytes(),
       {"x\\\"{a}y"},
       {},
       {"[ExtChr 138 1,31]"}},
      {"extended character of set 12 takes the Macintosh byte",
       Doc().Text("x").Fixed(0xC0, {0x8A, 12, 0x2F}).Text("y").Group(0xDC, 2, "").Bytes(),
       {"x\\\"{a}y"}},
      // Where the two differ, the WordPerfect character wins (the independent reader shows the Macintosh one).
      {"extended character: the WordPerfect set wins over the Macintosh byte",
       Doc().Text("x").Fixed(0xC0, {0x8A, 1, 0x17}).Text("y").Group(0xDC, 2, "").Bytes(),
       {"x\\ss{}y"},
       {"\\\"{a}"},
       {},
       false,
       nullptr,
       {},
       false},
      {"document without a fork", Doc().Text("Plain").Group(0xDC, 2, "").Bytes(), {"Plain"}, {}, {"Plain"}},
      {"a fork's picture resource is found",
       Doc().Resource(7, "PICTURE").Text("a ").Group(0xDA, 0, BoxData(0, 7, "Cap")).Text(" b").Bytes(),
       {"\\begin{figure}", "\\caption{Cap}", "\\end{figure}", "b"},
       {},
       {"Resource ID:7", "[Figure]"}},
      {"a missing resource is reported",
       Doc().Text("a ").Group(0xDA, 0, BoxData(0, 9, "Cap")).Text(" b").Bytes(),
       {"\\caption{Cap}", "b"},
       {},
       {"[Figure]"},
       false,
       nullptr,
       {"Resource #9 cannot be read!"}},
      {"a figure in the line keeps its caption",
       Doc().Text("a ").Group(0xDA, 0, BoxData(2, 7, "Cap")).Text(" b").Bytes(),
       {"Cap", "b"}},
      {"a mirrored figure",
       Doc().Resource(7, "P").Group(0xDA, 0, BoxData(0, 7, "", "", 0x8000 | 90)).Text("b").Bytes(),
       {"b"},
       {},
       {"[Figure]"}},
      {"equation",
       Doc().Text("a").Group(0xDA, 4, BoxData(2, 0, "", "x^2")).Text("b").Bytes(),
       {"a $x^{2} $ b"},
       {},
       {"[Equation]"},
       false,
       nullptr,
       {},
       false},
      {"box whose fields run past its end is corrupted",
       Doc().Text("a").Group(0xDA, 0, Zeros(60)).Text("b").Bytes(),
       {"ab"},
       {"figure"},
       {"[Corrupted!!]"},
       true},
      {"footnote",
       Doc().Text("A").Group(0xD6, 0, FootnoteData("note")).Text("B").Bytes(),
       {"A\\footnote{note}B"},
       {},
       {"[Footnote]"}},
      {"endnote",
       Doc().Text("A").Group(0xD6, 1, EndnoteData("end")).Text("B").Bytes(),
       {"A\\endnote{end}B"},
       {},
       {"[Endnote]"}},
      {"bold goes on after a note",
       Doc()
           .Fixed(0xC3, {0, 1})
           .Text("A")
           .Group(0xD6, 0, FootnoteData("n"))
           .Text("B")
           .Fixed(0xC3, {0, 0x80})
           .Group(0xDC, 2, "")
           .Bytes(),
       {"{\\bfseries A}\\footnote{n}{\\bfseries B}"}},
      {"note whose skips run past its end is corrupted",
       Doc().Text("A").Group(0xD6, 0, Zeros(25) + Be16(200)).Text("B").Bytes(),
       {"AB"},
       {"\\footnote"},
       {"[Corrupted!!]"},
       true},
      {"table with single and double borders",
       Table(Doc().Text("x").Group(0xDC, 2, ""), WpMac3Fixture::TableData(0, 1, 7, 1, 0, 2)).Text("after").Bytes(),
       {"\\begin{longtable}", "[l]{|l|l||}", "a & b", "c & d", "\\end{longtable}", "after"}},
      {"bold around a table",
       Table(Doc().Fixed(0xC3, {0, 1}).Text("x").Group(0xDC, 2, ""), WpMac3Fixture::TableData(0, 1, 1, 1, 0, 2))
           .Text("y")
           .Fixed(0xC3, {0, 0x80})
           .Group(0xDC, 2, "")
           .Bytes(),
       // No group spans the table: bold closes before it, holds each cell's text and opens again after it.
       {"{\\bfseries x}", "{\\bfseries a} & {\\bfseries b}", "\\end{longtable}", "{\\bfseries y}"}},
      {"columns of their widths",
       Table(Doc(), WpMac3Fixture::TableData(0, 1, 1, 1, 0, 2, {144, 72})).Text("after").Bytes(),
       {"[l]{|p{\\TableColumn{0.6667}{7.62cm}{4\\tabcolsep+3\\arrayrulewidth}}|p{\\TableColumn{0.3333}{7.62cm}", "a & b",
        "c & d", "\\end{longtable}", "after"}},
      {"five columns",
       Table(Doc(), WpMac3Fixture::TableData(0, 0, 0, 0, 0, 5, {72, 72, 72, 72, 72})).Text("after").Bytes(),
       {"[l]{p{\\TableColumn{0.2000}{12.70cm}{10\\tabcolsep+0\\arrayrulewidth}}p{", "a & b", "c & d"}},
      {"table centred",
       Table(Doc(), WpMac3Fixture::TableData(0, 0, 0, 0, 1, 2)).Text("after").Bytes(),
       {"\\begin{longtable}", "[c]{cc}", "\\end{longtable}", "after"}},
      {"table of 0 columns is not converted",
       Table(Doc(), WpMac3Fixture::TableData(0, 0, 0, 0, 0, 0)).Bytes(),
       {"a"},
       {"longtable"},
       {"[!Table Start]"}},
      {"table of 101 columns is not converted",
       Table(Doc(), WpMac3Fixture::TableData(0, 0, 0, 0, 0, 101)).Bytes(),
       {"a"},
       {"longtable"},
       {"[!Table Start]"},
       false,
       nullptr,
       {},
       false},
      {"table whose columns run past its end is corrupted",
       Table(Doc(), WpMac3Fixture::TableData(0, 0, 0, 0, 0, 3).substr(0, 100)).Bytes(),
       {"a"},
       {"longtable"},
       {"[Corrupted!!]"},
       true},
      {"undone text is left out",
       Doc()
           .Text("keep ")
           .Fixed(0xCD, {0, 5, 0, 0, 0, 0, 0})
           .Text("undone")
           .Fixed(0xCD, {1, 5, 0, 0, 0, 0, 0})
           .Text(" more")
           .Bytes(),
       {"keep  more"},
       {"undone"},
       {"Ignored from undo 5:", "[Undo (Invalid Start:5)]"}},
      {"undone text stays without undo",
       Doc().Text("keep ").Fixed(0xCD, {0, 5, 0, 0, 0, 0, 0}).Text("undone").Fixed(0xCD, {1, 5, 0, 0, 0, 0, 0}).Bytes(),
       {"keep undone"},
       {},
       {"[!Undo (Invalid Start:5)]"},
       false,
       [] {
         EditSettings().UndoRedoFlag = 0;
         AdoptSettings();
       }},
      {"a bad group is reported and skipped",
       Doc().Text("A").Raw(std::string("\xDC\x02\x00\x04\x00\x04\x05\xDC", 8)).Text("B").Bytes(),
       {"A", "B"},
       {},
       {"[Corrupted!!]"},
       true},
  };
}

class WpMac3Test : public ::testing::TestWithParam<Case> {};

ReaderConverted Convert(const std::string& bytes, const std::function<void()>& setup, bool withLog = true) {
  const long start =
      bytes.size() >= 8 ? static_cast<unsigned char>(bytes[4]) | static_cast<unsigned char>(bytes[5]) << 8 : 0;
  WpMac3Reader reader;
  return ConvertWithReader(reader, bytes, {.withLog = withLog, .start = start, .setup = setup});
}

TEST_P(WpMac3Test, ConvertsToLatex) {
  const Case& c = GetParam();
  ReaderConverted out = Convert(c.document, c.setup);
  EXPECT_TRUE(ContainsInOrder(out.latex, c.inLatex));
  for (const std::string& fragment : c.notInLatex)
    EXPECT_EQ(out.latex.find(fragment), std::string::npos) << fragment << "\nin:\n" << out.latex;
  EXPECT_TRUE(ContainsInOrder(out.log, c.inLog));
  EXPECT_TRUE(ContainsInOrder(out.messages, c.inMessages));
  EXPECT_EQ(ThisRun().CorruptedObjectCount > 0, c.corrupted) << out.log;
  if (HaveLatex()) {
    EXPECT_EQ(CompileLatex(out.latex), "") << out.latex;
  }
}

// Without a log the runs of plain letters skip the object frame: the text must come out the same.
TEST_P(WpMac3Test, WithoutALogTheSameLatex) {
  const Case& c = GetParam();
  ReaderConverted logged = Convert(c.document, c.setup);
  ReaderConverted unlogged = Convert(c.document, c.setup, false);
  EXPECT_EQ(unlogged.latex, logged.latex);
}

// An independent reader of Macintosh documents finds no word that the conversion leaves out, but in
// the text of an undone edit, which it keeps.
TEST_P(WpMac3Test, KeepsTheWordsOfAnIndependentReader) {
  const Case& c = GetParam();
  if (!c.independentWords || c.corrupted || c.document.find('\xCD') != std::string::npos)
    GTEST_SKIP() << "the readers differ on purpose";
  ScratchDir dir;
  dir.Write("doc.wp", c.document);
  ProgramResult reference =
      RunProgram("/bin/sh", {"-c", "command -v wpd2text >/dev/null || exit 77; wpd2text doc.wp"}, dir.Path());
  if (reference.status == 77) GTEST_SKIP() << "no wpd2text";
  ASSERT_EQ(reference.status, 0) << reference.err;
  ReaderConverted out = Convert(c.document, c.setup);
  EXPECT_EQ(WordCoverage(reference.out, out.latex), 100.0) << reference.out << "\nin:\n" << out.latex;
}

INSTANTIATE_TEST_SUITE_P(Documents, WpMac3Test, ::testing::ValuesIn(Cases()), CaseName());

// The Macintosh reader's converter: Mac OS Roman with the program's own choices for characters it
// has no form of.
TEST(MacRomanTableTest, KnownCharacters) {
  InitCharsetTables();
  const CharsetConverter* macRoman = GetCharsetConverter("MacRomanTOinternal");
  ASSERT_STREQ(macRoman->Name(), "MacRomanTOinternal");
  EXPECT_EQ(macRoman->CodeCount(), 256);
  const struct {
    u16 byte;
    u16 internal;
  } cases[] = {{0x41, 0x41},  {0x0A, 0},     {0x7F, 0}, {0x80, 0x8E}, {0xA5, 0x4DD}, {0xAA, 0x1D2},
               {0xCA, 0x4C2}, {0xD0, 0x4EB}, {0xE1, 0}, {0xF0, 0},    {0xFF, 0x459}};
  for (const auto& c : cases) EXPECT_EQ(macRoman->ConvertCode(c.byte), c.internal) << std::hex << c.byte;
}

// An equation box counts among the equations even when it holds no text.
TEST(WpMac3EquationTest, EmptyEquationIsCounted) {
  ReaderConverted out = Convert(Doc().Text("a").Group(0xDA, 4, BoxData(2, 0, "", "")).Text("b").Bytes(), nullptr);
  EXPECT_EQ(ThisRun().FormulaNumber, 1);
  EXPECT_TRUE(ContainsInOrder(out.latex, {"ab"}));
}

// Five columns of 150 points, a table wider than the line: on the page the cells' words, nothing
// past the margin.
TEST(WpMac3PageTest, AWideTableFitsTheLine) {
  SKIP_WITHOUT_LATEX();
  const std::string document =
      Table(Doc(), WpMac3Fixture::TableData(0, 1, 1, 1, 0, 5, {150, 150, 150, 150, 150})).Text("after").Bytes();
  const ReaderConverted out = Convert(document, nullptr);
  TypesetPage page = TypesetConverted(out.latex);
  ASSERT_EQ(page.error, "");
  // The page is read column by column: each word counts, not the order.
  for (const char* word : {"a", "b", "c", "d", "after"})
    EXPECT_NE(page.text.find(word), std::string::npos) << word << "\n" << page.text;
  EXPECT_LE(page.widestOverfull, 10.0) << out.latex;
}

}  // namespace
