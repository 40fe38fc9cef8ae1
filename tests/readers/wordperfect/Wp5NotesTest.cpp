// The 5.x groups that hold a text of their own (footnotes, endnotes, comments, headers and footers,
// overstrike) and tables, on tiny documents, down to the LaTeX; a footnote, a header and tables of
// several widths also compile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/AttributeStack.h"
#include "tests/support/CaseName.h"
#include "charsets/CharsetConverter.h"
#include "core/FeatureHandlers.h"
#include "tests/support/InOrder.h"
#include "tests/support/ShortWords.h"
#include "tests/support/Latex.h"
#include "tests/support/PackageStates.h"
#include "core/RunState.h"
#include "core/SecondPass.h"
#include "core/Settings.h"
#include "tests/support/TempFile.h"
#include "tests/readers/wordperfect/Wp5Conversion.h"
#include "tests/readers/wordperfect/Wp5FixtureWriter.h"
#include "readers/wordperfect/Wp5Reader.h"

namespace {

using Converted = ReaderConverted;

Converted Convert(const std::string& bytes, bool safeMode, const std::function<void()>& setup) {
  return ConvertWp5(bytes, {.safeMode = safeMode, .setup = setup});
}

std::string Zeros(int n) { return std::string(static_cast<std::size_t>(n), '\0'); }
std::string Le16(int v) { return Wp5Fixture::Le16(v); }

// Footnote group data: flag, note number, m, 2m + 11 bytes, the text.
std::string FootnoteData(const std::string& text, int number = 1, int m = 0) {
  return std::string(1, '\0') + Le16(number) + std::string(1, static_cast<char>(m)) + Zeros(2 * m + 11) + text;
}
std::string EndnoteData(const std::string& text) { return Zeros(7) + text; }
std::string CommentData(const std::string& text) { return Zeros(2) + text; }
std::string HeaderData(int occurrence, const std::string& text) {
  return Zeros(7) + std::string(1, static_cast<char>(occurrence)) + Zeros(10) + text;
}
std::string OverstrikeData(const std::string& text) { return Zeros(2) + text; }

// Codes as they stand inside a note's text: a centred line (the tab group with flag 0xE0) and a
// justification group (0 left, 1 full, 2 centre, 3 right).
std::string CentreCode() { return Wp5Fixture().Fixed(0xC1, {0xE0, 0, 0, 0, 0, 0, 0}).Bytes().substr(16); }
std::string JustifyCode(int justification) {
  return Wp5Fixture().Group(0xD0, 6, std::string{'\x01', static_cast<char>(justification)}).Bytes().substr(16);
}

// A table definition as the word processor writes it: the definition the last edit replaced and the
// one in force, each a 24-byte head (placement byte, a byte, the u16 column count, 20 bytes) and then
// the columns' widths, attribute words and alignment bytes (0 left, 3 right, 2 centred).
struct TableDef {
  std::vector<int> alignments;
  int placement = 0;
  int oldColumns = 1;
  std::vector<int> attributes = {};  // the attribute word of each column; none given: 0

  static std::string Head(int placement, int columns) {
    return std::string(1, static_cast<char>(placement)) + Zeros(1) + Le16(columns) + Zeros(20);
  }
  std::string Bytes() const {
    std::string data = Head(0, oldColumns);
    for (int i = 0; i < oldColumns; ++i) data += Le16(800);
    data += Zeros(3 * oldColumns);
    data += Head(placement, static_cast<int>(alignments.size()));
    for (std::size_t i = 0; i < alignments.size(); ++i) data += Le16(1000);
    for (std::size_t i = 0; i < alignments.size(); ++i) data += Le16(i < attributes.size() ? attributes[i] : 0);
    for (int a : alignments) data += static_cast<char>(a);
    return data;
  }
};

// The codes that follow a definition: each row opens with a row code, each cell with a cell code
// (flags, the cell's column, the columns and rows it spans, then bytes not read); a table-off code
// ends the table. The conversion reads none of their data.
std::string CellData(int column) { return std::string{0, static_cast<char>(column), 1, 1} + Zeros(8); }
std::string RowData() { return Zeros(12); }

Wp5Fixture Table(Wp5Fixture doc, const TableDef& def, const std::vector<std::vector<std::string>>& rows,
                 bool ended = true) {
  doc.Group(0xD2, 0x0B, def.Bytes());
  for (const auto& row : rows) {
    doc.Group(0xDC, 1, RowData());
    for (std::size_t column = 0; column < row.size(); ++column)
      doc.Group(0xDC, 0, CellData(static_cast<int>(column))).Text(row[column]);
  }
  if (ended) doc.Group(0xDC, 2, RowData());
  return doc;
}

std::string Chopped(std::string bytes, std::size_t count) { return bytes.substr(0, bytes.size() - count); }

Wp5Fixture Doc() { return {}; }

struct Case {
  const char* name;
  std::string document;
  std::vector<std::string> inLatex;  // in this order
  std::vector<std::string> notInLatex;
  std::vector<std::string> inLog;
  bool corrupted = false;
  std::function<void()> setup = nullptr;
  bool safeMode = true;
  bool compiles = false;  // where LaTeX is installed, the output also compiles
};

std::vector<Case> Cases() {
  return {
      {"footnote",
       Doc().Text("Body").Group(0xD6, 0, FootnoteData("Note text")).Text(" after").Code(0x0A).Bytes(),
       {"Body\\footnote{Note text} after"},
       {},
       {"[Footnote]"}},
      {"footnote number 0 and a long note header",
       Doc().Text("A").Group(0xD6, 0, FootnoteData("N", 0, 3)).Code(0x0A).Bytes(),
       {"A\\footnote{N}"},
       {},
       {"[Footnote]"}},
      // The group's closing copy of its length (0x61, 0) follows the text: no letter of the note.
      {"footnote whose closing length reads as a letter",
       Doc().Text("A").Group(0xD6, 0, FootnoteData(ShortWords(77, 'x') + "y")).Text(" b").Code(0x0A).Bytes(),
       {"A\\footnote{" + ShortWords(77, 'x') + "y} b"},
       {"ya"},
       {"[Footnote]"}},
      {"footnote: hard returns break the line, soft ones are blanks",
       Doc().Text("A").Group(0xD6, 0, FootnoteData("one\x0Atwo\x0Dthree")).Code(0x0A).Bytes(),
       {"A\\footnote{one\\\\ two three}"},
       {},
       {}},
      {"footnote: a centred line is a paragraph of the note, ended by its line end",
       Doc()
           .Text("Body")
           .Group(0xD6, 0, FootnoteData("one\x0A" + CentreCode() + "Title\x0Arest"))
           .Text(" after")
           .Code(0x0A)
           .Bytes(),
       {"Body\\footnote{one\\par{\\centering Title\\par}rest} after"},
       {"\\\\", "\\begin{center}"},
       {"[Center]"},
       false,
       nullptr,
       true,
       true},
      {"footnote: a centred line first in the note, after text on its line, and last",
       Doc()
           .Text("Body")
           .Group(0xD6, 0, FootnoteData(CentreCode() + "Head\x0Atext " + CentreCode() + "mid\x0A" + CentreCode() + "End"))
           .Text(" after")
           .Code(0x0A)
           .Bytes(),
       {"Body\\footnote{{\\centering Head\\par}text \\par{\\centering mid\\par}{\\centering End\\par}} after"},
       {},
       {},
       false,
       nullptr,
       true,
       true},
      {"endnote: justification right, then centre, then full, each closing the one before",
       Doc()
           .Text("Body")
           .Group(0xD6, 1,
                  EndnoteData("a" + JustifyCode(3) + "right\x0A" "again" + JustifyCode(2) + "centre" + JustifyCode(1) + "full"))
           .Text(" after")
           .Code(0x0A)
           .Bytes(),
       {"Body\\endnote{a\\par{\\raggedleft right\\\\ again\\par}{\\centering centre\\par}full} after"},
       {},
       {"[Justification Right]", "[Justification Center]", "[Justification Full]"},
       false,
       nullptr,
       true,
       true},
      {"footnote: bold across the centred line closes before its group ends and reopens after",
       Doc()
           .Text("Body")
           .Group(0xD6, 0,
                  FootnoteData(Wp5Fixture().Fixed(0xC3, {0x0C}).Bytes().substr(16) + "a\x0A" + CentreCode() + "b\x0A" "c" +
                               Wp5Fixture().Fixed(0xC4, {0x0C}).Bytes().substr(16)))
           .Text(" after")
           .Code(0x0A)
           .Bytes(),
       {"\\footnote{{\\bfseries a}\\par{\\centering {\\bfseries b}\\par}{\\bfseries c}} after"},
       {},
       {},
       false,
       nullptr,
       true,
       true},
      {"footnote: attributes close around the note and reopen after it",
       Doc()
           .Fixed(0xC3, {0x0C})
           .Text("bold")
           .Group(0xD6, 0, FootnoteData("plain"))
           .Text("more")
           .Fixed(0xC4, {0x0C})
           .Code(0x0A)
           .Bytes(),
       {"{\\bfseries bold}\\footnote{plain}{\\bfseries more}"},
       {},
       {}},
      {"footnote whose header runs past the text is corrupted",
       Doc().Text("A").Group(0xD6, 0, FootnoteData("", 1, 0).substr(0, 8)).Text("B").Code(0x0A).Bytes(),
       {"AB"},
       {"\\footnote"},
       {"[Corrupted!!]"},
       true},
      {"footnote with a huge m is corrupted",
       Doc().Text("A").Group(0xD6, 0, FootnoteData("SECRET", 1, 0).replace(3, 1, "\xFF")).Text("B").Code(0x0A).Bytes(),
       {"AB"},
       {"\\footnote", "SECRET"},
       {"[Corrupted!!]"},
       true},
      {"endnote",
       Doc().Text("A").Group(0xD6, 1, EndnoteData("End text")).Text(" B").Code(0x0A).Bytes(),
       {"\\usepackage{endnotes}", "A\\endnote{End text} B", "\\theendnotes"},
       {},
       {"[Endnote]"}},
      {"endnote with the package refused becomes a footnote",
       Doc().Text("A").Group(0xD6, 1, EndnoteData("E")).Code(0x0A).Bytes(),
       {"\\def\\endnote{\\footnote}", "A\\endnote{E}"},
       {"\\usepackage{endnotes}"},
       {},
       false,
       [] { ThisRun().PackageFlags[PackageEndnotes] = Refused; }},
      {"comment of three lines",
       Doc().Text("Text").Code(0x0A).Group(0xD9, 2, CommentData("one\x0Atwo\x0Dthree")).Text("Next").Code(0x0A).Bytes(),
       {"Text", "\n%one\n%two\n%three\nNext"},
       {},
       {"[Comment]"}},
      {"comment after text on the line",
       Doc().Text("Text ").Group(0xD9, 2, CommentData("note")).Text("Next").Code(0x0A).Bytes(),
       {"Text %note\n{}Next"},
       {},
       {}},
      // TeX drops the blanks at the start of the line after the comment.
      {"comment before a blank",
       Doc().Text("a comment").Group(0xD9, 2, CommentData("note")).Text(" and text after").Code(0x0A).Bytes(),
       {"a comment%note\n{} and text after"},
       {},
       {}},
      {"comment too short is corrupted",
       Doc().Text("A").Group(0xD9, 2, std::string(1, '\0')).Text("B").Code(0x0A).Bytes(),
       {"AB"},
       {"%note"},
       {"[Corrupted!!]"},
       true},
      {"header on all pages",
       Doc().Group(0xD5, 0, HeaderData(1, "Head")).Text("Body").Code(0x0A).Bytes(),
       {"\\headtext{\\allpages}{\nHead\n}\nBody"},
       {},
       {"[Header]"}},
      {"footer",
       Doc().Group(0xD5, 2, HeaderData(1, "Foot")).Text("Body").Code(0x0A).Bytes(),
       {"\\foottext{\\allpages}{\nFoot\n}\nBody"},
       {"\\headtext"},
       {"[Footer]"}},
      {"header too short holds no text",
       Doc().Group(0xD5, 1, Zeros(14)).Text("Body").Code(0x0A).Bytes(),
       {"Body"},
       {"\\headtext", "\\foottext"},
       {"[Header]"}},
      {"header with a length that overlaps the trailer is corrupted",
       Doc().Group(0xD5, 0, Zeros(16)).Text("Body").Code(0x0A).Bytes(),
       {"Body"},
       {"\\headtext"},
       {"[Corrupted!!]"},
       true},
      {"overstrike",
       Doc().Text("x ").Group(0xD8, 2, OverstrikeData("a/")).Text(" y").Code(0x0A).Bytes(),
       {"x a\\llap{/} y"},
       {},
       {"[Overstrike]"}},
      {"a superscript that the overstrike ends comes back in math",
       Doc().Fixed(0xC3, {5}).Text("x").Group(0xD8, 2, OverstrikeData("\xC4\x05\xC4" "a/")).Text("y").Bytes(),
       {"$^{{\\rm x}}$a\\llap{/}$^{{\\rm y"},
       {},
       {"[Overstrike]"}},
      {"table",
       Table(Doc().Text("Before").Code(0x0A), {.alignments = {0, 3}}, {{"A", "B"}, {"C", "D"}})
           .Text("After")
           .Code(0x0A)
           .Bytes(),
       {"Before", "\\begin{longtable}", "[l]{|p{\\TableColumn{0.5000}", "|}\n \\hline",
        "A & \\CellFlushRight B \\\\ \\hline", "C & \\CellFlushRight D \\\\ \\hline", "\\end{longtable}", "After"},
       {},
       {"Start Table", "[Table Start]", "[Row]", "[Cell]", "[End Table]"}},
      {"a cell joined over two columns",
       Doc()
           .Group(0xD2, 0x0B, TableDef{.alignments = {0, 0}}.Bytes())
           .Group(0xDC, 1, RowData())
           .Group(0xDC, 0, std::string{0, 0, 2, 1} + Zeros(8))
           .Text("Title")
           .Group(0xDC, 1, RowData())
           .Group(0xDC, 0, CellData(0))
           .Text("A")
           .Group(0xDC, 0, CellData(1))
           .Text("B")
           .Group(0xDC, 2, RowData())
           .Bytes(),
       {"\\multicolumn{2}{|p{\\TableColumn{1.0000}", "}|}{Title} \\\\ \\hline", "A & B \\\\ \\hline"},
       {},
       {"[Cell]"}},
      {"centred table",
       Table(Doc(), {.alignments = {2}, .placement = 2}, {{"A"}}).Text("After").Code(0x0A).Bytes(),
       {"\\begin{longtable}", "[c]{|p{", "\\CellCentred A", "\\end{longtable}", "After"},
       {},
       {"[Table Start]"}},
      {"table flushed right after a replaced definition of two columns",
       Table(Doc(), {.alignments = {0, 0, 0}, .placement = 1, .oldColumns = 2}, {{"A", "B", "C"}}).Bytes(),
       {"\\begin{longtable}", "[r]{|p{", "A & B & C", "\\end{longtable}"},
       {},
       {"[Table Start]"}},
      {"column attributes come from the definition in force",
       Table(Doc(), {.alignments = {0, 3}, .oldColumns = 3, .attributes = {0x1000, 0x0100}}, {{"A", "B"}}).Bytes(),
       {"{|@{\\bf}p{\\TableColumn{", "|@{\\it}p{\\TableColumn{"},
       {},
       {"[Table Start]"}},
      {"table of 100 columns is accepted",
       Table(Doc(), {.alignments = std::vector<int>(100, 0)}, {}).Code(0x0A).Bytes(),
       {"[l]{|p{\\TableColumn{0.0100}"},
       {},
       {"[Table Start]"}},
      {"table of 101 columns is rejected",
       Table(Doc(), {.alignments = std::vector<int>(101, 0)}, {}).Text("X").Code(0x0A).Bytes(),
       {"X"},
       {"{|l|"},
       {"[!Table Start]", "[!End Table]"}},
      {"table definition whose columns run past the group is corrupted",
       Doc()
           .Group(0xD2, 0x0B, Chopped(TableDef{.alignments = {0, 0}}.Bytes(), 1))
           .Group(0xDC, 0, CellData(0))
           .Text("X")
           .Code(0x0A)
           .Bytes(),
       {"X"},
       {"{|l|"},
       {"[Corrupted!!]", "[!Cell]"},
       true},
      // The replaced definition claims 257 columns.
      {"table definition whose replaced columns run past the group is corrupted",
       Doc().Group(0xD2, 0x0B, TableDef{.alignments = {0}}.Bytes().replace(3, 1, "\x01")).Text("X").Code(0x0A).Bytes(),
       {"X"},
       {"{|l|"},
       {"[Corrupted!!]"},
       true},
      {"table without its end stops at the end of the file",
       Table(Doc(), {.alignments = {0}}, {{"A"}}, false).Bytes(),
       {"[l]{|p{", "A"},
       {},
       {"[Table Start]"}},
      {"footnote in a table cell",
       Doc()
           .Group(0xD2, 0x0B, TableDef{.alignments = {0}}.Bytes())
           .Group(0xDC, 1, RowData())
           .Group(0xDC, 0, CellData(0))
           .Text("A")
           .Group(0xD6, 0, FootnoteData("N"))
           .Group(0xDC, 2, RowData())
           .Bytes(),
       {"A", "\\footnote{N}"},
       {},
       {"[Footnote]"}},
      {"nested group that claims to run past the file",
       Doc().Text("A").Group(0xD6, 0, FootnoteData("x") + "\xD6\x00\xFF\xFF").Bytes(),
       {"A"},
       {},
       {},
       false,
       nullptr,
       false},
  };
}

class Wp5NotesTest : public ::testing::TestWithParam<Case> {};

TEST_P(Wp5NotesTest, ConvertsToLatex) {
  const Case& c = GetParam();
  Converted out = Convert(c.document, c.safeMode, c.setup);
  ASSERT_TRUE(ContainsInOrder(out.latex, c.inLatex));
  for (const std::string& fragment : c.notInLatex)
    EXPECT_EQ(out.latex.find(fragment), std::string::npos) << fragment << "\nin:\n" << out.latex;
  for (const std::string& fragment : c.inLog)
    EXPECT_NE(out.log.find(fragment), std::string::npos) << fragment << "\nin:\n" << out.log;
  if (c.corrupted) {
    EXPECT_GT(ThisRun().CorruptedObjectCount, 0);
    EXPECT_NE(out.messages.find("consistency check failed"), std::string::npos) << out.messages;
  }
  if (c.compiles && HaveLatex()) {
    EXPECT_EQ(CompileLatex(out.latex), "") << out.latex;
  }
}

// Without a log the runs of plain letters skip the object frame: the text must come out the same.
TEST_P(Wp5NotesTest, WithoutALogTheSameLatex) {
  const Case& c = GetParam();
  Converted logged = Convert(c.document, c.safeMode, c.setup);
  Converted unlogged = ConvertWp5(c.document, {.safeMode = c.safeMode, .withLog = false, .setup = c.setup});
  EXPECT_EQ(unlogged.latex, logged.latex);
}

INSTANTIATE_TEST_SUITE_P(Groups, Wp5NotesTest, ::testing::ValuesIn(Cases()), CaseName());

TEST(Wp5NotesCompile, FootnoteHeaderCommentAndTableCompile) {
  SKIP_WITHOUT_LATEX();
  std::string document = Doc()
                             .Group(0xD5, 0, HeaderData(1, "Head"))
                             .Text("Body")
                             .Group(0xD6, 0, FootnoteData("Note\x0Amore"))
                             .Text(" text.")
                             .Group(0xD9, 2, CommentData("one\x0Atwo"))
                             .Code(0x0A)
                             .Group(0xD8, 2, OverstrikeData("a/"))
                             .Code(0x0A)
                             .Group(0xD2, 0x0B, TableDef{.alignments = {0, 3}}.Bytes())
                             .Group(0xDC, 1, RowData())
                             .Group(0xDC, 0, CellData(0))
                             .Text("A")
                             .Group(0xDC, 0, CellData(1))
                             .Text("B")
                             .Group(0xDC, 2, RowData())
                             .Text("After")
                             .Code(0x0A)
                             .Bytes();
  Converted out = Convert(document, true, nullptr);
  EXPECT_EQ(CompileLatex(out.latex), "") << out.latex;
}

// A note stays on the line it stands in: a line end inside it would close the paragraph's
// alignment inside the note's argument.
TEST(Wp5NotesCompile, NotesInAlignedParagraphs) {
  SKIP_WITHOUT_LATEX();
  for (int justification : {0, 2, 3}) {
    for (int note : {0, 1}) {
      SCOPED_TRACE(std::to_string(justification) + " " + std::to_string(note));
      std::string document = Doc()
                                 .Text("Before")
                                 .Code(0x0A)
                                 .Group(0xD0, 6, std::string{'\x01', static_cast<char>(justification)})
                                 .Text("Aligned")
                                 .Group(0xD6, note, note == 0 ? FootnoteData("N") : EndnoteData("N"))
                                 .Text(" after.")
                                 .Code(0x0A)
                                 .Text("More")
                                 .Code(0x0A)
                                 .Group(0xD0, 6, std::string{'\x01', '\x01'})
                                 .Text("Plain.")
                                 .Code(0x0A)
                                 .Bytes();
      Converted out = Convert(document, true, nullptr);
      EXPECT_NE(out.latex.find(note == 0 ? "Aligned\\footnote{N} after." : "Aligned\\endnote{N} after."),
                std::string::npos)
          << out.latex;
      EXPECT_EQ(CompileLatex(out.latex), "") << out.latex;
    }
  }
}

// A justification set inside a note ends with the note: the note's text is one line of the line
// around it, and an environment opened in it would close after the note's closing brace.
TEST(Wp5NotesCompile, JustificationInsideANoteEndsWithIt) {
  for (int justification : {0, 2, 3}) {
    for (int note : {0, 1}) {
      SCOPED_TRACE(std::to_string(justification) + " " + std::to_string(note));
      const std::string inNote = "a " + Doc().Group(0xD0, 6, std::string{'\x01', static_cast<char>(justification)}).Bytes().substr(16) +
                                 "centred in note";
      std::string document = Doc()
                                 .Text("Main")
                                 .Group(0xD6, note, note == 0 ? FootnoteData(inNote) : EndnoteData(inNote))
                                 .Text(" more.")
                                 .Code(0x0A)
                                 .Text("Plain.")
                                 .Code(0x0A)
                                 .Bytes();
      Converted out = Convert(document, true, nullptr);
      // Centred and right-aligned, the note's last paragraph closes its group inside the note.
      EXPECT_TRUE(ContainsInOrder(out.latex, {note == 0 ? "Main\\footnote{a" : "Main\\endnote{a",
                                              justification == 0 ? "centred in note} more." : "centred in note\\par}} more.",
                                              "Plain."}))
          << out.latex;
      for (const char* environment : {"\\begin{center}", "\\begin{flushleft}", "\\begin{flushright}", "\\end{center}"})
        EXPECT_EQ(out.latex.find(environment), std::string::npos) << out.latex;
      if (HaveLatex()) {
        EXPECT_EQ(CompileLatex(out.latex), "") << out.latex;
      }
    }
  }
}

// A cell marked for the contents keeps its text; a line break at the very end of a cell adds no
// empty line to it.
TEST(Wp5NotesCompile, MarkedCellAndBreakAtTheCellEnd) {
  SKIP_WITHOUT_LATEX();
  std::string document = Doc()
                             .Text("Before")
                             .Code(0x0A)
                             .Group(0xD2, 0x0B, TableDef{.alignments = {0, 3}}.Bytes())
                             .Group(0xDC, 1, RowData())
                             .Group(0xDC, 0, CellData(0))
                             .Group(0xD7, 0, std::string(1, '\x01'))
                             .Text("Marked")
                             .Group(0xD7, 1, std::string(1, '\x01'))
                             .Group(0xDC, 0, CellData(1))
                             .Text("x")
                             .Code(0x0A)
                             .Group(0xDC, 2, RowData())
                             .Text("After")
                             .Code(0x0A)
                             .Bytes();
  Converted out = Convert(document, true, nullptr);
  EXPECT_NE(out.latex.find("\\TocEntry{section}{Marked}"), std::string::npos) << out.latex;
  EXPECT_EQ(out.latex.find("\\strut}"), std::string::npos) << out.latex;
  EXPECT_EQ(CompileLatex(out.latex), "") << out.latex;
}

// Tables of several widths, each after a replaced definition of another width, as editing leaves
// them: every column of the definition in force is set, as a paragraph column of its stored width
// aligned as the definition says, and every table compiles.
TEST(Wp5NotesCompile, TablesOfSeveralColumnCounts) {
  SKIP_WITHOUT_LATEX();
  for (int columns : {1, 2, 3, 7}) {
    SCOPED_TRACE(columns);
    std::vector<int> alignments;
    std::vector<std::string> row;
    std::string cells;
    for (int i = 0; i < columns; ++i) {
      const int alignment = std::vector<int>{0, 3, 2}[i % 3];
      alignments.push_back(alignment);
      row.push_back(std::string(1, static_cast<char>('a' + i)));
      if (i > 0) cells += " & ";
      cells += alignment == 0 ? "" : alignment == 3 ? "\\CellFlushRight " : "\\CellCentred ";
      cells += row.back();
    }
    std::string document = Table(Doc().Text("Before").Code(0x0A),
                                 {.alignments = alignments, .oldColumns = columns % 2 == 0 ? columns + 1 : columns - 1},
                                 {row, row})
                               .Text("After")
                               .Code(0x0A)
                               .Bytes();
    Converted out = Convert(document, true, nullptr);
    EXPECT_TRUE(ContainsInOrder(out.latex, {"\\begin{longtable}", "[l]{|p{\\TableColumn{", cells, cells, "\\end{longtable}", "After"}));
    EXPECT_EQ(CompileLatex(out.latex), "") << out.latex;
  }
}

// A table wider than the line and longer than a page, a line break in a cell: on the page every
// row's words and the line after the break, nothing past the margin.
TEST(Wp5NotesCompile, AWideLongTableFitsThePage) {
  SKIP_WITHOUT_LATEX();
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < 60; ++i) {
    std::vector<std::string> row;
    for (int c = 0; c < 7; ++c) row.push_back("r" + std::to_string(i) + "c" + std::to_string(c) + " words that wrap");
    rows.push_back(row);
  }
  rows[0][0] = "first\x0Asecond";
  const std::string document =
      Table(Doc().Text("Before").Code(0x0A), {.alignments = std::vector<int>(7, 0)}, rows).Text("After").Code(0x0A).Bytes();
  Converted out = Convert(document, true, nullptr);
  TypesetPage page = TypesetConverted(out.latex);
  ASSERT_EQ(page.error, "");
  // The page is read column by column: each word counts, not the order.
  for (const char* word : {"Before", "first", "second", "r0c6", "r59c0", "r59c6", "After"})
    EXPECT_NE(page.text.find(word), std::string::npos) << word << "\n" << page.text;
  EXPECT_LE(page.widestOverfull, 10.0) << out.latex;
}

// A line of a left part, a centred part and a flush-right part, in the text and in a header: on the
// page the parts stand apart on one line, in their order, the centred one between the others, and
// the document compiles whatever follows (plain lines after a header and such a line once stopped
// LaTeX with an \end{center} that had no beginning).
struct CentredPartCase {
  const char* name;
  std::string header;                // the header's text, none when empty
  std::string line;                  // the text's line
  std::vector<std::string> parts;    // the words of the parts, from left to right on one line
  std::size_t centred;               // which of them is the centred part
};

std::string FlushRightCode() { return Wp5Fixture().Fixed(0xC1, {0x60, 0, 0, 0, 0, 0, 0}).Bytes().substr(16); }

std::vector<CentredPartCase> CentredPartCases() {
  const std::string centre = CentreCode(), right = FlushRightCode();
  return {
      {"left, centre and right", "", "LeftPart" + centre + "CENTRED" + right + "RIGHT", {"LeftPart", "CENTRED", "RIGHT"}, 1},
      {"left and centre", "", "LeftPart" + centre + "CENTRED", {"LeftPart", "CENTRED"}, 1},
      {"centre and right", "", centre + "CENTRED" + right + "RIGHT", {"CENTRED", "RIGHT"}, 0},
      {"header of three parts", "LeftHead" + centre + "MidHead" + right + "RightHead", "Body",
       {"LeftHead", "MidHead", "RightHead"}, 1},
      {"header of left and centre", "LeftHead" + centre + "MidHead", "Body", {"LeftHead", "MidHead"}, 1},
      {"header of centre and right", centre + "MidHead" + right + "RightHead", "Body", {"MidHead", "RightHead"}, 0},
      {"header and a text line of three parts", "LeftHead" + centre + "MidHead" + right + "RightHead",
       "LeftBody" + centre + "MidBody" + right + "RightBody", {"LeftBody", "MidBody", "RightBody"}, 1},
      {"header and a text line of left and centre", "Head", "LeftBody" + centre + "MidBody", {"LeftBody", "MidBody"}, 1},
  };
}

void PrintTo(const CentredPartCase& c, std::ostream* os) { *os << c.name; }

class Wp5CentredPartTest : public ::testing::TestWithParam<CentredPartCase> {};

TEST_P(Wp5CentredPartTest, StandsApartBetweenTheOtherParts) {
  SKIP_WITHOUT_LATEX();
  const CentredPartCase& c = GetParam();
  Wp5Fixture doc;
  if (!c.header.empty()) doc.Group(0xD5, 0, HeaderData(1, c.header));
  doc.Text(c.line).Code(0x0A).Text("Plain one").Code(0x0A).Text("Plain two").Code(0x0A);
  Converted out = Convert(doc.Bytes(), true, nullptr);
  const TypesetPage page = TypesetConverted(out.latex, true);
  ASSERT_EQ(page.error, "") << out.latex;
  std::vector<const PlacedWord*> placed;
  for (const std::string& part : c.parts) {
    const PlacedWord* found = nullptr;
    for (const PlacedWord& word : page.words)
      if (word.text == part) found = &word;
    ASSERT_NE(found, nullptr) << part << "\n" << page.text << "\n" << out.latex;
    placed.push_back(found);
  }
  // One line, each part right of the one before with room between them (no glued words).
  for (std::size_t i = 1; i < placed.size(); ++i) {
    EXPECT_NEAR(placed[i]->top, placed[0]->top, 2.0) << c.parts[i] << "\n" << out.latex;
    EXPECT_GT(placed[i]->left, placed[i - 1]->right + 30) << c.parts[i] << "\n" << out.latex;
  }
  for (const char* word : {"Plain one", "Plain two"}) EXPECT_NE(page.text.find(word), std::string::npos) << word;
  // The centred part stands well away from the left margin, where the plain lines begin.
  const auto plain = std::find_if(page.words.begin(), page.words.end(), [](const PlacedWord& w) { return w.text == "Plain"; });
  ASSERT_NE(plain, page.words.end()) << page.text;
  EXPECT_GT(placed[c.centred]->left, plain->left + 100) << out.latex;
}

INSTANTIATE_TEST_SUITE_P(Lines, Wp5CentredPartTest, ::testing::ValuesIn(CentredPartCases()), CaseName());

}  // namespace
