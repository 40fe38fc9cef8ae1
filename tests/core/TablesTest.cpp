#include "core/Tables.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/AttributeStack.h"
#include "core/DocumentReader.h"
#include "core/NestedText.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextHandlers.h"
#include "tests/support/BoundReader.h"
#include "tests/support/FreshRun.h"

using namespace std::string_literals;

namespace {

using TableTest = FreshRunTest;
using TableRowsAndCellsTest = FreshRunTest;

// Pushes the attribute and writes its opening text, as text after it would.
void Open(BoundReader& b, int code) {
  AttrPush(b.reader.Attributes, code);
  AttrEmitOpens(b.reader.Attributes, b.reader.TextStream);
}

TableColumn Column(ColumnAlign align, int ruleAfter = RuleSingle, u16 fontFlags = 0) {
  TableColumn column;
  column.align = align;
  column.ruleAfter = ruleAfter;
  column.fontFlags = fontFlags;
  return column;
}

TableFormat Format(std::vector<TableColumn> columns, TablePlacement placement = TablePlacement::Left,
                   int ruleBefore = RuleSingle) {
  TableFormat format;
  format.placement = placement;
  format.ruleBefore = ruleBefore;
  format.columns = std::move(columns);
  return format;
}

// The records of a line: the envelope letter (none for a plain line), the line end, and the
// attribute record of the next line with nothing open.
std::string Line(std::string_view envelopeAndEnd) { return std::string(envelopeAndEnd) + "\xFF\xF0\x00"s; }
// The same after a comment mark, which the table file holds too.
std::string MarkedLine(std::string_view envelopeAndEnd) { return "%" + Line(envelopeAndEnd); }

const TableColumn Left = Column(ColumnAlign::Left);

// The tables of these tests stay one block (tabular), as they do where the user refuses longtable.
void RefuseLongtable() { ThisRun().PackageFlags[PackageLongtable] = PackageState::Refused; }

TEST_F(TableTest, BeginWritesTheColumnFormatOnALineOfItsOwn) {
  RefuseLongtable();
  struct Case {
    const char* name;
    TableFormat format;
    char envelope;          // of the lines before the table
    LineStatus lineState;   // of the line before the table, which holds "x" when it has text
    const char* written;    // after "x" when the line has text
    std::string records;
  } cases[] = {
      {"one column", Format({Left}), ' ', LineStatus::Empty, "%\n{|l|}\n", MarkedLine("!s") + Line("Bs")},
      {"each alignment",
       Format({Left, Column(ColumnAlign::Centre), Column(ColumnAlign::Right)}),
       ' ',
       LineStatus::Empty,
       "%\n{|l|c|r|}\n",
       MarkedLine("!s") + Line("Bs")},
      {"a font before its column", Format({Column(ColumnAlign::Left, RuleSingle, 0x1000), Left}), ' ',
       LineStatus::Empty, "%\n{|@{\\bf}l|l|}\n", MarkedLine("!s") + Line("Bs")},
      {"rules of each kind", Format({Column(ColumnAlign::Centre, RuleDouble), Column(ColumnAlign::Centre, 9),
                                     Column(ColumnAlign::Centre, 6)},
                                    TablePlacement::Left, RuleNone),
       ' ', LineStatus::Empty, "%\n{c||cc|}\n", MarkedLine("!s") + Line("Bs")},
      {"the line before ends", Format({Left}), ' ', LineStatus::HasText, "\n%\n{|l|}\n",
       Line("s") + MarkedLine("!s") + Line("Bs")},
      {"a centred line before ends with a comment", Format({Left}), 'c', LineStatus::AfterCentring, "%\n%\n{|l|}\n",
       MarkedLine("Cs") + MarkedLine("!s") + Line("Bs")},
      {"centred", Format({Left}, TablePlacement::Centred), ' ', LineStatus::Empty, "\\begin{center}\n%\n{|l|}\n",
       Line("s") + MarkedLine("!s") + Line("Bs")},
      {"centred among centred lines", Format({Left}, TablePlacement::Centred), 'C', LineStatus::Empty,
       "%\n{|l|}\n", MarkedLine("!s") + Line("Bs")},
      {"flush right", Format({Left}, TablePlacement::FlushRight), ' ', LineStatus::Empty,
       "\\begin{flushright}\n%\n{|l|}\n", Line("s") + MarkedLine("!s") + Line("Bs")},
      {"flush right among flush-right lines", Format({Left}, TablePlacement::FlushRight), 'R', LineStatus::Empty,
       "%\n{|l|}\n", MarkedLine("!s") + Line("Bs")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoundReader b;
    DocumentReader& r = b.reader;
    r.LineEnvelope = static_cast<Envelope>(c.envelope);
    if (c.lineState == LineStatus::HasText) CharacterStr(r, "x");
    r.LineState = c.lineState;
    Table table(r, c.format);
    EXPECT_EQ(b.Text(), (c.lineState == LineStatus::HasText ? "x"s : ""s) + c.written);
    EXPECT_EQ(b.Records(), c.records);
    EXPECT_EQ(r.LineEnvelope, Envelope::TableRow);
    EXPECT_EQ(r.LineState, LineStatus::Empty);
    EXPECT_EQ(r.NestingDepth, 1);
  }
}

// A whole table: the groups of the attributes open before it close before it (no group spans a
// table), open again in each cell's text and after it, and the lines after it are in the envelope
// of the lines before.
TEST_F(TableTest, ClosingPutsBackTheSurroundings) {
  RefuseLongtable();
  struct Case {
    const char* name;
    TablePlacement placement;
    bool lastRowEnded;  // by EndTable; a table cut short ends in a cell
    const char* rows;   // after the column format
    const char* closing;
    std::string closingRecords;
  } cases[] = {
      {"after its last row", TablePlacement::Left, true, " \\hline\n{\\bfseries a} & {\\bfseries b} \\\\ \\hline\n", "\n",
       "%" + Line("^s")},
      {"centred", TablePlacement::Centred, true, " \\hline\n{\\bfseries a} & {\\bfseries b} \\\\ \\hline\n", "\\end{center}\n\n",
       Line("s") + "%" + Line("^s")},
      // Its last row ends as the table's end would end it.
      {"cut short in a cell", TablePlacement::Left, false, " \\hline\n{\\bfseries a} & {\\bfseries b", "} \\\\ \\hline\n\n",
       Line("Bh") + "%" + Line("^s")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoundReader b;
    DocumentReader& r = b.reader;
    Open(b, AttrBold);
    CharacterStr(r, "x");
    Table table(r, Format({Left, Left}, c.placement));
    EXPECT_EQ(b.Text().substr(0, 14), "{\\bfseries x}\n");
    const std::size_t rowsStart = b.Text().size();
    TableRow(r, RuleSingle);
    CharacterStr(r, "a");
    TableCell(r);
    AttrPush(r.Attributes, AttrBold);
    CharacterStr(r, "b");
    if (c.lastRowEnded) EndTable(r);
    const std::size_t closingStart = b.Text().size();
    const std::size_t closingRecordsStart = b.Records().size();
    table.Close();
    table.Close();
    EXPECT_EQ(b.Text().substr(rowsStart, closingStart - rowsStart), c.rows);
    EXPECT_EQ(b.Text().substr(closingStart), c.closing);
    EXPECT_EQ(b.Records().substr(closingRecordsStart), c.closingRecords) << "once, however often closed";
    const std::vector<int> codes(r.Attributes.codes, r.Attributes.codes + r.Attributes.count);
    EXPECT_EQ(codes, std::vector<int>{AttrBold});
    EXPECT_EQ(r.Attributes.opened, 0) << "to open again at the text after the table";
    EXPECT_EQ(r.LineEnvelope, Envelope::Plain);
    EXPECT_EQ(r.LineState, LineStatus::AfterNested);
    EXPECT_EQ(r.NestingDepth, 0);
    EXPECT_EQ(b.Description(), "Table Start");
  }
}

TEST_F(TableTest, InsideNestedTextTheNestedTextGoesOn) {
  BoundReader b;
  DocumentReader& r = b.reader;
  NestedText note(r, NestedText::EmptyAttributes | NestedText::KeepEnvelope);
  r.NestingMode = Nesting::Text;
  r.LineEnvelope = Envelope::NestedLine;
  CharacterStr(r, "note");
  {
    Table table(r, Format({Left}));
    EXPECT_EQ(r.NestingDepth, 2);
    TableRow(r, RuleDouble);
    CharacterStr(r, "a");
    EndTable(r);
  }
  EXPECT_EQ(b.Text(), "note\n%\n{|l|}\n \\hline\\hline\na \\\\ \\hline\n\n");
  EXPECT_EQ(r.NestingDepth, 1);
  EXPECT_EQ(r.NestingMode, Nesting::Text);
  EXPECT_EQ(r.LineEnvelope, Envelope::NestedLine);
  EXPECT_EQ(r.LineState, LineStatus::AfterNested);
}

TEST_F(TableTest, ATableWhoseColumnsGrowWithTheirTextStaysABlock) {
  BoundReader b;
  TableFormat format = Format({Left});
  format.mayBreakOverPages = false;
  Table table(b.reader, format);
  EXPECT_FALSE(table.BreaksOverPages());
  EXPECT_EQ(b.Text(), "%\n{|l|}\n");
}

// A table of the main text breaks over pages and places itself; where a longtable would stop LaTeX
// (inside a note, another table, two columns) or the user refused it, the table stays one block.
TEST_F(TableTest, AMainTextTableBreaksOverPages) {
  struct Case {
    const char* name;
    std::function<void(DocumentReader&)> setup;
    TablePlacement placement;
    const char* written;
    char rowEnvelope;
    PackageState longtable;
  } cases[] = {
      {"main text", [](DocumentReader&) {}, TablePlacement::Left, "%\n[l]{|l|}\n", 'b', PackageState::Used},
      {"centred", [](DocumentReader&) {}, TablePlacement::Centred, "%\n[c]{|l|}\n", 'b', PackageState::Used},
      {"flush right", [](DocumentReader&) {}, TablePlacement::FlushRight, "%\n[r]{|l|}\n", 'b', PackageState::Used},
      {"refused", [](DocumentReader&) { RefuseLongtable(); }, TablePlacement::Left, "%\n{|l|}\n", 'B',
       PackageState::Refused},
      {"in a note", [](DocumentReader& r) { r.NestingMode = Nesting::Text; }, TablePlacement::Left, "%\n{|l|}\n",
       'B', PackageState::WhenNeeded},
      {"in two columns", [](DocumentReader& r) { r.Columns = 2; }, TablePlacement::Centred,
       "\\begin{center}\n%\n{|l|}\n", 'B', PackageState::WhenNeeded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshRunTest::SetUp();
    BoundReader b;
    DocumentReader& r = b.reader;
    c.setup(r);
    Table table(r, Format({Left}, c.placement));
    EXPECT_EQ(b.Text(), c.written);
    EXPECT_EQ(table.BreaksOverPages(), c.rowEnvelope == 'b');
    EXPECT_EQ(b.Records().substr(b.Records().size() - Line("Bs").size()), Line(std::string(1, c.rowEnvelope) + "s"));
    EXPECT_EQ(ThisRun().PackageFlags[PackageLongtable], c.longtable);
  }
}

TEST_F(TableTest, ATableInATableCellStaysABlock) {
  BoundReader b;
  DocumentReader& r = b.reader;
  Table outer(r, Format({Left}));
  TableRow(r, RuleSingle);
  Table inner(r, Format({Left}));
  EXPECT_TRUE(outer.BreaksOverPages());
  EXPECT_FALSE(inner.BreaksOverPages());
  EXPECT_EQ(r.OpenTable, &inner);
  inner.Close();
  EXPECT_EQ(r.OpenTable, &outer);
  outer.Close();
  EXPECT_EQ(r.OpenTable, nullptr);
}

// The cell after a table in a cell, and the row's end after it, are still separated.
TEST_F(TableTest, TheCellAfterATableInACellIsSeparated) {
  BoundReader b;
  DocumentReader& r = b.reader;
  Table outer(r, Format({Left, Left}));
  TableRow(r, RuleNone);
  CharacterStr(r, "a");
  {
    Table inner(r, Format({Left}));
    TableRow(r, RuleNone);
    CharacterStr(r, "x");
    EndTable(r);
  }
  TableCell(r);
  CharacterStr(r, "b");
  TableRow(r, RuleNone);
  EXPECT_EQ(b.Text().substr(b.Text().size() - std::string_view(" & b \\\\ \n").size()), " & b \\\\ \n") << b.Text();
}

TableColumn Wide(float millimetres, ColumnAlign align = ColumnAlign::Left, int ruleAfter = RuleSingle) {
  TableColumn column = Column(align, ruleAfter);
  column.width = millimetres;
  return column;
}

// Columns whose widths the document gives are paragraph columns sharing the table's width (at most
// the line's), less the space around the cells and the rules; a hard return in their cells breaks
// the line, a soft one is the word processor's own wrap.
TEST_F(TableTest, ColumnsOfKnownWidthShareTheLine) {
  struct Case {
    const char* name;
    TableFormat format;
    const char* columns;
    const char* row;
  } cases[] = {
      {"two columns",
       Format({Wide(80), Wide(40)}),
       "[l]{|p{\\TableColumn{0.6667}{12.00cm}{4\\tabcolsep+3\\arrayrulewidth}}|"
       "p{\\TableColumn{0.3333}{12.00cm}{4\\tabcolsep+3\\arrayrulewidth}}|}",
       "a \\newline b c & d \\\\ \\hline\n"},
      {"aligned, a double rule",
       Format({Wide(50, ColumnAlign::Centre, RuleDouble), Wide(50, ColumnAlign::Right)}),
       "[l]{|p{\\TableColumn{0.5000}{10.00cm}{4\\tabcolsep+4\\arrayrulewidth+1\\doublerulesep}}||"
       "p{\\TableColumn{0.5000}{10.00cm}{4\\tabcolsep+4\\arrayrulewidth+1\\doublerulesep}}|}",
       "\\CellCentred a \\newline b c & \\CellFlushRight d \\\\ \\hline\n"},
      {"a width unknown: columns as wide as their text", Format({Wide(80), Left}), "[l]{|l|l|}",
       "a b c & d \\\\ \\hline\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoundReader b;
    DocumentReader& r = b.reader;
    Table table(r, c.format);
    TableRow(r, RuleNone);
    TableCell(r);
    CharacterStr(r, "a");
    HardReturn(r);
    CharacterStr(r, "b");
    SoftReturn(r);
    CharacterStr(r, "c");
    TableCell(r);
    CharacterStr(r, "d");
    EndTable(r);
    table.Close();
    // The column format's line, then the rows; the table's closing lines after them.
    EXPECT_EQ(b.Text().substr(0, b.Text().rfind('\n', b.Text().size() - 2) + 1),
              "%\n"s + c.columns + "\n \n" + c.row);
  }
}

// A cell that covers columns joins them, its rules those of its first and last column; the brace
// closes at the next cell, the row's end, the table's end, or the table's close when it is cut
// short. A cell beyond the last column would stop LaTeX: it joins the one before, inside its brace.
TEST_F(TableRowsAndCellsTest, CellsSpanTheirColumns) {
  auto threeColumns = [] { return Format({Left, Column(ColumnAlign::Centre, RuleDouble), Column(ColumnAlign::Right)}); };
  struct Case {
    const char* name;
    std::vector<u16> spans;  // one cell each, holding a letter from "a"
    bool endTable;
    const char* row;
  } cases[] = {
      {"the first two", {2, 1}, true, "\\multicolumn{2}{|l||}{a} & b \\\\ \\hline\n"},
      {"the last two", {1, 2}, true, "a & \\multicolumn{2}{c|}{b} \\\\ \\hline\n"},
      {"a span beyond the row is cut to it", {1, 5}, true, "a & \\multicolumn{2}{c|}{b} \\\\ \\hline\n"},
      {"a span of none is one column", {0, 1, 1}, true, "a & b & c \\\\ \\hline\n"},
      {"a fourth cell joins the third", {1, 1, 1, 1}, true, "a & b & c d \\\\ \\hline\n"},
      {"cells after a joined last cell join it inside its brace", {1, 2, 1, 1}, true,
       "a & \\multicolumn{2}{c|}{b c d} \\\\ \\hline\n"},
      {"a cell after a cell of every column joins it", {3, 2}, true, "\\multicolumn{3}{|l|}{a b} \\\\ \\hline\n"},
      {"cut short in a joined cell", {3}, false, "\\multicolumn{3}{|l|}{a} \\\\ \\hline\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoundReader b;
    DocumentReader& r = b.reader;
    RefuseLongtable();
    Table table(r, threeColumns());
    TableRow(r, RuleNone);
    const std::size_t rowStart = b.Text().size();
    char letter[] = "a";
    for (u16 columns : c.spans) {
      CellSpan span;
      span.columns = columns;
      TableCell(r, span);
      CharacterStr(r, letter);
      ++letter[0];
    }
    if (c.endTable) EndTable(r);
    table.Close();
    EXPECT_EQ(b.Text().substr(rowStart, std::string_view(c.row).size()), c.row);
  }
}

TEST_F(TableRowsAndCellsTest, CellsAreSeparated) {
  struct Case {
    char envelope;
    LineStatus lineState;
    const char* written;  // after "{\\bfseries x"
    LineStatus lineStateAfter;
    const char* description;
  } cases[] = {
      {'B', LineStatus::HasText, "} & ", LineStatus::HasText, "Cell"},
      {'B', LineStatus::InTableRow, "} & ", LineStatus::HasText, "Cell"},
      {'B', LineStatus::Empty, "", LineStatus::HasText, "Cell"},
      {'B', LineStatus::AfterCentring, "", LineStatus::HasText, "Cell"},
      {' ', LineStatus::HasText, " ", LineStatus::HasText, "!Cell"},
      {' ', LineStatus::Empty, "", LineStatus::Empty, "!Cell"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'"s + c.envelope + "' " + std::to_string(static_cast<int>(c.lineState)));
    BoundReader b;
    Open(b, AttrBold);
    std::fputs("x", b.reader.TextStream);
    b.reader.LineEnvelope = static_cast<Envelope>(c.envelope);
    b.reader.LineState = c.lineState;
    TableCell(b.reader);
    EXPECT_EQ(b.Text(), "{\\bfseries x"s + c.written);
    EXPECT_EQ(b.reader.LineState, c.lineStateAfter);
    EXPECT_EQ(b.Description(), c.description);
  }
}

TEST_F(TableRowsAndCellsTest, RowsEndWithTheirRules) {
  struct Case {
    char envelope;
    LineStatus lineState;
    int kind;
    const char* written;  // after "{\\bfseries x"
    std::string records;
    const char* description;
  } cases[] = {
      {'B', LineStatus::HasText, 0, "} \\\\ \n", "Bs\xFF\xF0\x00"s, "Row"},
      {'B', LineStatus::InTableRow, 1, "} \\\\ \\hline\n", "Bs\xFF\xF0\x00"s, "Row"},
      {'B', LineStatus::HasText, 6, "} \\\\ \\hline\n", "Bs\xFF\xF0\x00"s, "Row"},
      {'B', LineStatus::HasText, 7, "} \\\\ \\hline\\hline\n", "Bs\xFF\xF0\x00"s, "Row"},
      {'B', LineStatus::HasText, 8, "} \\\\ \\hline\\hline\n", "Bs\xFF\xF0\x00"s, "Row"},
      // Before the row's first cell too no group holds the rule: LaTeX takes it only at a row's start.
      {'B', LineStatus::Empty, 0, "} \n", "Bs\xFF\xF0\x00"s, "Row"},
      {'B', LineStatus::Empty, 7, "} \\hline\\hline\n", "Bs\xFF\xF0\x00"s, "Row"},
      // Rules of unknown kinds are left out, the line still ends.
      {'B', LineStatus::HasText, 9, "} \\\\\n", "Bs\xFF\xF0\x00"s, "Row"},
      {'B', LineStatus::HasText, -1, "} \\\\\n", "Bs\xFF\xF0\x00"s, "Row"},
      {' ', LineStatus::HasText, 1, "\n", "h\xFF\xF0\x01\x0C"s, "!Row"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    BoundReader b;
    DocumentReader& r = b.reader;
    Open(b, AttrBold);
    std::fputs("x", r.TextStream);
    r.LineEnvelope = static_cast<Envelope>(c.envelope);
    r.LineState = c.lineState;
    r.FlushRightInTabs = 1;
    r.LastTabIndex = 2;
    TableRow(r, c.kind);
    EXPECT_EQ(b.Text(), "{\\bfseries x"s + c.written);
    EXPECT_EQ(b.Records(), c.records);
    EXPECT_EQ(static_cast<char>(r.LineEnvelope), c.envelope);
    EXPECT_EQ(r.LineState, LineStatus::Empty);
    EXPECT_EQ(r.FlushRightInTabs, 0);
    EXPECT_EQ(r.LastTabIndex, 0);
    EXPECT_EQ(r.LineCount, 1);
    EXPECT_EQ(b.Description(), c.description);
  }
}

TEST_F(TableRowsAndCellsTest, EndTableLeavesTheRow) {
  struct Case {
    char envelope;
    const char* written;  // after "{\\bfseries x"
    std::string records;
    char envelopeAfter;
    const char* description;
  } cases[] = {
      {'B', "} \\\\ \\hline\n", "Bh\xFF\xF0\x00"s, ' ', "End Table"},
      {' ', " \n", "h\xFF\xF0\x01\x0C"s, ' ', "!End Table"},
      {'C', " \n", "Ch\xFF\xF0\x01\x0C"s, 'C', "!End Table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.envelope);
    BoundReader b;
    DocumentReader& r = b.reader;
    Open(b, AttrBold);
    std::fputs("x", r.TextStream);
    r.LineEnvelope = static_cast<Envelope>(c.envelope);
    r.LineState = LineStatus::InTableRow;
    r.LastTabIndex = 2;
    EndTable(r);
    EXPECT_EQ(b.Text(), "{\\bfseries x"s + c.written);
    EXPECT_EQ(b.Records(), c.records);
    EXPECT_EQ(static_cast<char>(r.LineEnvelope), c.envelopeAfter);
    EXPECT_EQ(r.LineEndCode, 'h');
    EXPECT_EQ(r.LineState, LineStatus::Empty);
    EXPECT_EQ(r.LastTabIndex, 0);
    EXPECT_EQ(r.LineCount, 1);
    EXPECT_EQ(b.Description(), c.description);
  }
}

}  // namespace

namespace {

std::string LongText() {
  std::string text;
  for (int i = 0; i < 80; ++i) text += "word ";
  return text;
}

TableFormat Fitting(std::vector<TableColumn> columns) {
  TableFormat format = Format(std::move(columns));
  format.fitToLine = true;
  return format;
}

// The share of the column format's i-th paragraph column ("p{\TableColumn{0.2500}...").
float ShareOf(const std::string& text, int column) {
  std::size_t at = 0;
  for (int i = 0; i <= column && at != std::string::npos; ++i) {
    at = text.find("\\TableColumn{", at);
    if (at != std::string::npos) at += 13;
  }
  return at == std::string::npos ? -1.0f : std::stof(text.substr(at));
}

}  // namespace

// Columns without a width share the line by their cells' text: the text of the whole table waits
// until the table closes, then follows its column format, a line with its own record as before.
TEST_F(TableTest, ColumnsThatFitTheLineShareItByTheirText) {
  RefuseLongtable();
  struct Case {
    const char* name;
    TableFormat format;
    std::vector<std::vector<std::string>> rows;  // a cell's text, "" for one that joins the next
    const char* rowsWritten;                      // after the column format
    std::vector<std::pair<float, float>> shares;  // the bounds of each column's share
  } cases[] = {
      // the shares are of the text, the space around each cell left out: "a" takes 2 mm of 117
      {"short text beside long text",
       Fitting({Left, Left}),
       {{"a", LongText()}},
       " \na & ",
       {{0.012f, 0.15f}, {0.85f, 0.988f}}},
      {"a width given beside one shared",
       Fitting({Wide(63), Left}),
       {{"a", LongText()}},
       " \na & ",
       {{0.45f, 0.55f}, {0.45f, 0.55f}}},
      // A joined cell's format waits for the widths too, and is written where the cell begins.
      {"a joined cell",
       Fitting({Left, Left}),
       {{"a", "b"}, {"", "joined"}},
       " \na & b \\\\ \n\\multicolumn{2}{|p{\\TableColumn{1.0000}",
       {{0.2f, 0.8f}, {0.2f, 0.8f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoundReader b;
    DocumentReader& r = b.reader;
    {
      Table table(r, c.format);
      for (const std::vector<std::string>& row : c.rows) {
        TableRow(r, RuleNone);
        u16 span = 1;
        for (const std::string& cell : row) {
          if (cell.empty()) {
            ++span;
            continue;
          }
          CellSpan joined;
          joined.columns = span;
          TableCell(r, joined);
          CharacterStr(r, cell.c_str());
          span = 1;
        }
      }
      EndTable(r);
      EXPECT_EQ(b.Text(), "%\n") << "the rows wait for the table's end";
    }
    const std::string text = b.Text();
    const std::size_t format = text.find('\n') + 1;
    const std::size_t rows = text.find('\n', format);
    EXPECT_EQ(text.substr(format, 2), "{|");
    EXPECT_EQ(text.substr(rows + 1, std::string_view(c.rowsWritten).size()), c.rowsWritten);
    for (std::size_t i = 0; i < c.shares.size(); ++i) {
      const float share = ShareOf(text.substr(format, rows - format), static_cast<int>(i));
      EXPECT_GE(share, c.shares[i].first) << i << text;
      EXPECT_LE(share, c.shares[i].second) << i << text;
    }
    // A record for every line of the text.
    const std::string records = b.Records();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(records.begin(), records.end(), '\xFF'));
  }
}

// A table in a cell is measured by itself: the cell holding it is as wide as the inner table wants,
// not as its column format's letters.
TEST_F(TableTest, ATableInACellGivesItsCellRoom) {
  BoundReader b;
  DocumentReader& r = b.reader;
  {
    Table outer(r, Fitting({Left, Left}));
    TableRow(r, RuleNone);
    TableCell(r);
    {
      Table inner(r, Fitting({Left, Left}));
      TableRow(r, RuleNone);
      TableCell(r);
      CharacterStr(r, "inner words of some length");
      TableCell(r);
      CharacterStr(r, "and more of them beside");
      EndTable(r);
    }
    TableCell(r);
    CharacterStr(r, "b");
    EndTable(r);
  }
  const std::string text = b.Text();
  EXPECT_GT(ShareOf(text, 0), 0.8f) << text;
  EXPECT_NE(text.find("inner words of some length & and more of them beside"), std::string::npos) << text;
}
