#include "core/Tables.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/AttributeStack.h"
#include "core/DocumentReader.h"
#include "core/NestedText.h"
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

TEST_F(TableTest, BeginWritesTheColumnFormatOnALineOfItsOwn) {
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

// A whole table: the attributes open before it stay out of its rows and come back after it, and
// the lines after it are in the envelope of the lines before.
TEST_F(TableTest, ClosingPutsBackTheSurroundings) {
  struct Case {
    const char* name;
    TablePlacement placement;
    bool lastRowEnded;  // by EndTable; a table cut short ends in a cell
    const char* rows;   // after the column format
    const char* closing;
    std::string closingRecords;
  } cases[] = {
      {"after its last row", TablePlacement::Left, true, " \\hline\na & {\\bfseries b} \\\\ \\hline\n", "\n",
       "%" + Line("^s")},
      {"centred", TablePlacement::Centred, true, " \\hline\na & {\\bfseries b} \\\\ \\hline\n", "\\end{center}\n\n",
       Line("s") + "%" + Line("^s")},
      {"cut short in a cell", TablePlacement::Left, false, " \\hline\na & {\\bfseries b", "}\n", "%" + Line("^s")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoundReader b;
    DocumentReader& r = b.reader;
    Open(b, AttrBold);
    CharacterStr(r, "x");
    Table table(r, Format({Left, Left}, c.placement));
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
      {'B', LineStatus::Empty, 0, " \n", "Bs\xFF\xF0\x01\x0C"s, "Row"},
      {'B', LineStatus::Empty, 7, " \\hline\\hline\n", "Bs\xFF\xF0\x01\x0C"s, "Row"},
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
