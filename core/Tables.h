#pragma once
// Tables: the format a table begins with, its rows and cells, its end. A reader decodes what its
// document says about a table into a TableFormat and opens a Table with it; then it reports rows
// and cells as it meets them, in the order of the text, and closes the table. Nothing here needs
// the whole table in advance: a reader that learns a row's cells only as it goes (a row definition
// before the text, or cell tags one by one) calls the same actions.
//
// Pass 2 sets the lines of a table in a tabular environment: the begin writes the column format
// as the first such line, each row ends one.
#include <vector>

#include "core/NestedText.h"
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
};

// An open table, from its begin to its close. The begin ends the line before the table, opens the
// placement's environment and writes the column format; the rows start with an empty attribute
// stack. Closing ends the last line, closes the environment and puts back the attributes and the
// envelope that stood before the table. The table is one nested text deeper: callers check
// NestingAllowed first. The format, the columns' widths with it, stays with the table until it
// closes.
class Table {
 public:
  Table(DocumentReader& reader, TableFormat format);
  ~Table() { Close(); }
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // Later calls do nothing.
  void Close();

 private:
  DocumentReader& reader_;
  TableFormat format_;
  NestedText scope_;
  const char* environment_ = nullptr;
  bool closed_ = false;
};

// How a cell lies in its row.
struct CellSpan {
  u16 columns = 1;      // the columns the cell covers
  bool joined = false;  // part of a cell that began before it or above it: no text of its own
};

// A cell begins: inside a table row the cell before it ends (" & "); outside one, a blank keeps the
// words apart. The output does not join cells yet: every cell is one column.
void TableCell(DocumentReader& reader, const CellSpan& span = {});
// A row begins: inside a table row the row before it ends (" \\\\"); the rule of the kind goes
// between them. Outside a table row the line just ends.
void TableRow(DocumentReader& reader, int ruleKind);
// The last row ends, with a single rule below it, and the lines after it leave the table's envelope.
void EndTable(DocumentReader& reader);
