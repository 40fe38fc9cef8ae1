#pragma once
// Tables: the format a table begins with, its rows and cells, its end. A reader decodes what its
// document says about a table into a TableFormat and opens a Table with it; then it reports rows
// and cells as it meets them, in the order of the text, and closes the table. Nothing here needs
// the whole table in advance: a reader that learns a row's cells only as it goes (a row definition
// before the text, or cell tags one by one) calls the same actions.
//
// Pass 2 sets the lines of a table in a tabular or a longtable environment: the begin writes the
// column format as the first such line, each row ends one. A table of the main text breaks over
// pages (longtable); one that stands where a longtable cannot (inside a note, a box, a header,
// another table or a text of two columns) is one block (tabular). When the document gives every
// column's width, the columns are paragraph columns of those widths, scaled down together where
// the table would be wider than the line; a line break in a cell is then a line break on the page.
// A reader whose documents leave the widths to the text asks for the columns to fit the line: those
// without a width share it by what their cells hold. The text of a table of paragraph columns waits
// in memory until the table closes, when its cells have been measured and the widths are written
// in front of it (a word wider than its column widens the column where the table has room).
#include <cstddef>
#include <memory>
#include <vector>

#include "core/CapturedText.h"
#include "core/NestedText.h"
#include "core/TableWidths.h"
#include "utils/typedfs.h"


enum class ColumnAlign : u8 { Left, Centre, Right };

// A rule's kind, numbered as WordPerfect numbers its lines: 0 none, 1-6 a single rule, 7 and 8 a
// double one. Other kinds draw none.
constexpr int RuleNone = 0;
constexpr int RuleSingle = 1;
constexpr int RuleDouble = 7;

struct TableColumn {
  ColumnAlign align = ColumnAlign::Left;
  float width = 0.0f;         // millimetres; 0 when the document stores none
  u16 fontFlags = 0;          // size and appearance of the column's text, as FontFlagsToLatex takes them
  int ruleAfter = RuleSingle;  // the rule on the column's right
};

// Where the table stands on its lines.
enum class TablePlacement : u8 { Left, Centred, FlushRight };

struct TableFormat {
  TablePlacement placement = TablePlacement::Left;
  int ruleBefore = RuleSingle;  // the rule on the left of the first column
  std::vector<TableColumn> columns;
  // Columns without a width share the line by their text (paragraph columns), rather than growing
  // as wide as their text: a cell of such a column is never one line past the paper's edge.
  bool fitToLine = false;
  // False where a longtable must not stand: its columns grow with their text (a longtable stops
  // LaTeX on a row wider than TeX can measure).
  bool mayBreakOverPages = true;
};

// How a cell lies in its row.
struct CellSpan {
  u16 columns = 1;      // the columns the cell covers
  bool joined = false;  // part of a cell that began before it or above it: no text of its own
};

// An open table, from its begin to its close. The begin ends the line before the table, opens the
// placement's environment (a longtable places itself) and writes the column format; the groups of
// the attributes open in the text close before the table and open again at each cell's text.
// Closing ends the last line, closes the environment and puts back the attributes and the envelope
// that stood before the table. The table is one nested text deeper: callers check NestingAllowed
// first. A table closed before its end (its text ran to the end of the file) ends its last row
// first, as its end would. The format, the columns' widths with it, stays with the table until it
// closes; while it is open it is the reader's OpenTable, which the row and cell actions below write
// through. A table of paragraph columns holds its text until it closes (see above); a table inside
// it reports what it measured, so that the cell holding it makes room.
class Table {
 public:
  Table(DocumentReader& reader, TableFormat format);
  ~Table() { Close(); }
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // Later calls do nothing.
  void Close();

  // A longtable rather than a tabular.
  bool BreaksOverPages() const { return breaksOverPages_; }
  // Paragraph columns of the document's widths rather than columns as wide as their text.
  bool HasWidths() const { return hasWidths_; }

  // What the row and cell actions write for this table: the end of the cell in work (the brace of
  // a joined cell), the start of a cell of the span, and the start of a row.
  void EndCell();
  void BeginCell(const CellSpan& span);
  void BeginRow();
  // Moves past the cell in work to the next column; false when the row has none left.
  bool NextColumn();

 private:
  friend void EndTable(DocumentReader& reader);

  void WriteColumn(std::size_t first, std::size_t count, bool withRuleBefore);
  void WriteColumnFormat();
  bool Holding() const { return held_ != nullptr && held_->Capturing(); }
  // The held text measured, the widths settled, the column format written and the text after it.
  void Release();
  // Every column's width from the measures of its cells; the table's width their sum.
  void SettleWidths(const std::vector<TextMeasure>& measures);
  TextMeasure MeasureCell(std::string_view text, u64 begin, u64 end, std::size_t& nested) const;
  void NoteNestedTable(u64 begin, u64 end, TextMeasure measure);

  // Where a cell begins in the held text, or where a joined cell's column format goes.
  struct CellMark {
    u64 offset;
    std::size_t column;
    std::size_t span;
    bool columnFormat;
  };
  // A table inside a cell, its place in the held text and what it measured.
  struct NestedMark {
    u64 begin;
    u64 end;
    TextMeasure measure;
  };

  DocumentReader& reader_;
  TableFormat format_;
  bool breaksOverPages_;
  bool hasWidths_;
  NestedText scope_;
  Table* outer_;
  const char* environment_ = nullptr;
  float width_ = 0;       // millimetres, all columns
  int ruleLines_ = 0;     // the vertical lines of its rules
  int doubleRules_ = 0;   // the double rules among them
  std::size_t column_ = 0;  // the first column of the cell in work
  std::size_t span_ = 1;    // the columns it covers
  bool cellBraceOpen_ = false;
  bool rowsEnded_ = false;  // EndTable ended the last row
  bool closed_ = false;
  std::unique_ptr<CapturedText> held_;
  std::vector<CellMark> marks_;
  std::vector<NestedMark> nested_;
  u64 startInOuter_ = 0;  // where the table begins in the held text of the table around it
  TextMeasure measure_;   // the whole table's, for the cell around it
};

// A cell begins: inside a table row the cell before it ends (" & "); outside one, a blank keeps the
// words apart. A cell that covers several columns joins them (\multicolumn); a cell beyond the
// last column is kept apart from the one before by a blank, so that no text is lost.
void TableCell(DocumentReader& reader, const CellSpan& span = {});
// The same where the format's cell mark ends the cell before it rather than beginning one (RTF's
// \cell): that cell is one of the row's even when empty, so the next begins behind its separator.
void EndCellAndBeginNext(DocumentReader& reader);
// A row begins: inside a table row the row before it ends (" \\\\"); the rule of the kind goes
// between them. Outside a table row the line just ends.
void TableRow(DocumentReader& reader, int ruleKind);
// The last row ends, with a single rule below it, and the lines after it leave the table's envelope.
void EndTable(DocumentReader& reader);
