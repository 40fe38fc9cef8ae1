#include "core/Tables.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

#include "core/AttributeHandlers.h"
#include "core/AttributeStack.h"
#include "core/DocumentReader.h"
#include "core/FeatureHandlers.h"
#include "core/RunState.h"
#include "core/TableFile.h"
#include "core/TextHandlerSupport.h"
#include "utils/DynString.h"
#include "utils/Streams.h"

namespace {

// A comment sign that both files hold: the line it ends is a structural one.
void PutCommentMark(DocumentReader& reader) {
  std::fputc('%', reader.TableStream);
  PutText(reader, "%");
}

// The lines a rule of the kind draws: 0, 1 or 2.
int RuleLines(int kind) { return kind >= 1 && kind <= 6 ? 1 : (kind == 7 || kind == 8) ? 2 : 0; }

const char* RuleText(int kind) {
  static const char* const texts[] = {"", "|", "||"};
  return texts[RuleLines(kind)];
}

const char* AlignLetter(ColumnAlign align) {
  switch (align) {
    case ColumnAlign::Centre: return "c";
    case ColumnAlign::Right: return "r";
    case ColumnAlign::Left: break;
  }
  return "l";
}

// The lines of a paragraph cell that is not aligned left are aligned by a command at its start
// (the style package's, which leaves the row's end as it is).
const char* CellAlignment(ColumnAlign align) {
  switch (align) {
    case ColumnAlign::Centre: return "\\CellCentred ";
    case ColumnAlign::Right: return "\\CellFlushRight ";
    case ColumnAlign::Left: break;
  }
  return "";
}

// The environment a placement opens, unless the lines around the table already stand in it.
const char* PlacementEnvironment(TablePlacement placement, Envelope around) {
  if (placement == TablePlacement::FlushRight && around != Envelope::FlushRight) return "flushright";
  if (placement == TablePlacement::Centred && around != Envelope::Centred) return "center";
  return nullptr;
}

// A longtable places itself by its optional argument; without one it would be centred.
const char* LongTablePlacement(TablePlacement placement) {
  switch (placement) {
    case TablePlacement::Centred: return "[c]";
    case TablePlacement::FlushRight: return "[r]";
    case TablePlacement::Left: break;
  }
  return "[l]";
}

// A longtable stops LaTeX inside a box, a note, a header, another table and a text of two columns:
// there the table stays one block, as it does where its reader says so.
bool MayBreakOverPages(const DocumentReader& reader, const TableFormat& format) {
  return format.mayBreakOverPages && !PackageRefused(PackageLongtable) && reader.NestingMode == Nesting::Main &&
         reader.NestingDepth == 0 && reader.OpenTable == nullptr && reader.LineEnvelope != Envelope::TableRow &&
         reader.Columns <= 1;
}

// Whether the row holds a cell already: text, a mark of what separates cells, or a nested text (a
// table in the cell) that ended in it.
bool RowHoldsCell(const DocumentReader& reader) {
  return reader.LineState == LineStatus::HasText || reader.LineState == LineStatus::InTableRow ||
         reader.LineState == LineStatus::AfterNested;
}

bool AllWidthsKnown(const TableFormat& format) {
  return !format.columns.empty() &&
         std::ranges::all_of(format.columns, [](const TableColumn& column) { return column.width > 0; });
}

template <typename Integer>
void PutInteger(FILE* stream, Integer value) {
  char text[24];
  *std::to_chars(text, text + sizeof text - 1, value).ptr = '\0';
  PutText(stream, text);
}

// Millimetres: ten metres of paper.
constexpr float MaxColumnWidth = 1e4f;

bool ParagraphColumns(const TableFormat& format) {
  return AllWidthsKnown(format) || (format.fitToLine && !format.columns.empty());
}

}  // namespace

Table::Table(DocumentReader& reader, TableFormat format)
    : reader_(reader),
      format_(std::move(format)),
      breaksOverPages_(MayBreakOverPages(reader, format_)),
      hasWidths_(ParagraphColumns(format_)),
      scope_(reader, NestedText::KeepAttributes | NestedText::KeepEnvelope | NestedText::Block),
      outer_(reader.OpenTable) {
  DocumentReader& r = reader_;
  if (outer_ != nullptr && outer_->Holding()) startInOuter_ = outer_->held_->Offset();
  r.LineEndCode = 's';
  if (r.LineState == LineStatus::AfterCentring) {
    PutCommentMark(r);
    NewLine(r);
  } else if (r.LineState > LineStatus::Empty) {
    NewLine(r);
  }
  if (!breaksOverPages_) environment_ = PlacementEnvironment(format_.placement, r.LineEnvelope);
  if (environment_ != nullptr) {
    std::fprintf(r.TextStream, "\\begin{%s}", environment_);
    NewLine(r);
  }
  r.LineEnvelope = Envelope::NestedLine;
  PutCommentMark(r);
  NewLine(r);
  r.OpenTable = this;
  r.LineEnvelope = Envelope::TableRow;
  // The table's width and its rules, which every paragraph column's width takes into account.
  ruleLines_ = RuleLines(format_.ruleBefore);
  doubleRules_ = ruleLines_ / 2;
  for (const TableColumn& column : format_.columns) {
    width_ += column.width;
    ruleLines_ += RuleLines(column.ruleAfter);
    doubleRules_ += RuleLines(column.ruleAfter) / 2;
  }
  if (hasWidths_) held_ = std::make_unique<CapturedText>(r);
  // The column format's line record goes now, its text when the table closes.
  if (!Holding()) {
    if (hasWidths_) SettleWidths({});
    WriteColumnFormat();
  }
  NewLine(r);
  HeadingEntersBlock(r);
}

void Table::WriteColumnFormat() {
  DocumentReader& r = reader_;
  if (breaksOverPages_) PutText(r, LongTablePlacement(format_.placement));
  PutText(r, "{");
  for (std::size_t i = 0; i < format_.columns.size(); ++i) WriteColumn(i, 1, i == 0);
  PutText(r, "}");
}

void Table::SettleWidths(const std::vector<TextMeasure>& measures) {
  std::vector<float> given;
  // A width beyond any paper (a damaged or hostile document) is no width.
  for (const TableColumn& column : format_.columns)
    given.push_back(column.width > 0 && column.width < MaxColumnWidth ? column.width : 0.0f);
  std::vector<float> widths = FitColumnWidths(given, measures);
  if (format_.fitToLine) FitWordsToLine(widths, measures);
  width_ = 0;
  measure_ = {};
  float text = 0;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    format_.columns[i].width = widths[i];
    width_ += widths[i];
    text += widths[i] - ColumnPadding;
    measure_.longestLine += widths[i];
    measure_.widestWord += (i < measures.size() ? measures[i].widestWord : 0) + ColumnPadding;
  }
  // \TableColumn shares the table's width less the space around all cells by the columns' shares:
  // shares of the width would take a narrow column's padding partly from its text, so a table that
  // fits its words to the line gives each column its share of the text instead.
  if (!format_.fitToLine || text <= 0) return;
  for (std::size_t i = 0; i < widths.size(); ++i)
    format_.columns[i].width = std::max(0.0f, widths[i] - ColumnPadding) * width_ / text;
}

// A cell's text from begin to end, the tables inside it measured by themselves (nested counts the
// ones before it, which lie in earlier cells).
TextMeasure Table::MeasureCell(std::string_view text, u64 begin, u64 end, std::size_t& nested) const {
  TextMeasure cell;
  auto add = [&cell](TextMeasure part) {
    cell.longestLine = std::max(cell.longestLine, part.longestLine);
    cell.widestWord = std::max(cell.widestWord, part.widestWord);
    cell.widestPicture = std::max(cell.widestPicture, part.widestPicture);
  };
  u64 at = begin;
  for (; nested < nested_.size() && nested_[nested].begin < end; ++nested) {
    const NestedMark& mark = nested_[nested];
    if (mark.begin < at) continue;
    add(MeasureCellText(text.substr(at, mark.begin - at)));
    add(mark.measure);
    at = std::min<u64>(mark.end, end);
  }
  if (at < end) add(MeasureCellText(text.substr(at, end - at)));
  return cell;
}

void Table::Release() {
  DocumentReader& r = reader_;
  const std::string text = held_->Take();
  held_.reset();
  std::vector<TextMeasure> measures(format_.columns.size());
  std::size_t nested = 0;
  for (std::size_t k = 0; k < marks_.size(); ++k) {
    const CellMark& mark = marks_[k];
    if (mark.columnFormat) continue;
    u64 end = text.size();
    for (std::size_t next = k + 1; next < marks_.size(); ++next) {
      if (marks_[next].columnFormat) continue;
      end = marks_[next].offset;
      break;
    }
    const u64 begin = std::min<u64>(mark.offset, text.size());
    end = std::clamp<u64>(end, begin, text.size());
    const TextMeasure cell = MeasureCell(text, begin, end, nested);
    // A joined cell's text, its widest word and picture are shared by its columns.
    const float share = 1.0f / static_cast<float>(mark.span);
    for (std::size_t i = mark.column; i < mark.column + mark.span && i < measures.size(); ++i) {
      TextMeasure& column = measures[i];
      column.longestLine = std::max(column.longestLine, cell.longestLine * share);
      column.widestWord = std::max(column.widestWord, cell.widestWord * share);
      column.widestPicture = std::max(column.widestPicture, cell.widestPicture * share);
    }
  }
  SettleWidths(measures);
  WriteColumnFormat();
  u64 copied = 0;
  for (const CellMark& mark : marks_) {
    if (!mark.columnFormat || mark.offset > text.size()) continue;
    std::fwrite(text.data() + copied, 1, mark.offset - copied, r.TextStream);
    copied = mark.offset;
    WriteColumn(mark.column, mark.span, mark.column == 0);
  }
  std::fwrite(text.data() + copied, 1, text.size() - copied, r.TextStream);
}

void Table::NoteNestedTable(u64 begin, u64 end, TextMeasure measure) {
  if (begin <= end) nested_.push_back({begin, end, measure});
}

// A column of known width is a paragraph column: its share of the table, the table as wide as the
// document makes it or as the line, whichever is less, less what the rules and the space around
// the cells take. \TableColumn (the style package's) does the sum where the line's width is known.
void Table::WriteColumn(std::size_t first, std::size_t count, bool withRuleBefore) {
  DocumentReader& r = reader_;
  const std::vector<TableColumn>& columns = format_.columns;
  if (withRuleBefore) PutText(r, RuleText(format_.ruleBefore));
  const DynString font = FontFlagsToLatex(columns[first].fontFlags);
  if (!font.IsEmpty()) std::fprintf(r.TextStream, "@{%s}", font.Text());
  if (hasWidths_) {
    float share = 0;
    for (std::size_t i = first; i < first + count; ++i) share += columns[i].width;
    PutText(r.TextStream, "p{\\TableColumn{");
    PutFixed(r.TextStream, share / width_, 4);
    PutText(r.TextStream, "}{");
    PutFixed(r.TextStream, width_ / 10, 2);
    PutText(r.TextStream, "cm}{");
    PutInteger(r.TextStream, 2 * columns.size());
    PutText(r.TextStream, "\\tabcolsep+");
    PutInteger(r.TextStream, ruleLines_);
    PutText(r.TextStream, "\\arrayrulewidth");
    if (doubleRules_ > 0) {
      std::fputc('+', r.TextStream);
      PutInteger(r.TextStream, doubleRules_);
      PutText(r.TextStream, "\\doublerulesep");
    }
    PutText(r, "}}");
  } else {
    PutText(r, AlignLetter(columns[first].align));
  }
  PutText(r, RuleText(columns[first + count - 1].ruleAfter));
}

void Table::Close() {
  if (closed_) return;
  closed_ = true;
  DocumentReader& r = reader_;
  // A table whose text ended before the table did ends its last row in the table's envelope,
  // whatever a code of the row left it in: otherwise its environment would stay open.
  if (!rowsEnded_) {
    r.LineEnvelope = Envelope::TableRow;
    EndTable(r);
  }
  if (Holding()) Release();
  AttrCloseTo(r.Attributes, r.TextStream, 0);
  EndCell();
  if (r.LineState <= LineStatus::AfterNested) {
    PutCommentMark(r);
    NewLine(r);
  }
  if (environment_ != nullptr) {
    std::fprintf(r.TextStream, "\\end{%s}", environment_);
    NewLine(r);
  }
  r.OpenTable = outer_;
  r.LineEnvelope = Envelope::NestedEnd;
  std::fputc('%', r.TableStream);
  NewLine(r);
  r.LineState = LineStatus::AfterNested;
  scope_.Leave();
  if (outer_ != nullptr && outer_->Holding() && hasWidths_)
    outer_->NoteNestedTable(startInOuter_, outer_->held_->Offset(), measure_);
  r.Describe("Table Start");
}

void Table::EndCell() {
  if (cellBraceOpen_) PutText(reader_, "}");
  cellBraceOpen_ = false;
}

bool Table::NextColumn() {
  if (column_ + span_ >= format_.columns.size()) return false;
  column_ += span_;
  span_ = 1;
  return true;
}

void Table::BeginCell(const CellSpan& span) {
  const std::size_t left = format_.columns.size() - column_;
  span_ = std::clamp<std::size_t>(span.columns, 1, left);
  if (Holding()) marks_.push_back({held_->Offset(), column_, span_, false});
  if (span_ > 1) {
    std::fprintf(reader_.TextStream, "\\multicolumn{%zu}{", span_);
    // Held, the joined columns' format waits for their widths.
    if (Holding()) marks_.push_back({held_->Offset(), column_, span_, true});
    else WriteColumn(column_, span_, column_ == 0);
    PutText(reader_, "}{");
    cellBraceOpen_ = true;
  }
  if (hasWidths_) PutText(reader_, CellAlignment(format_.columns[column_].align));
}

void Table::BeginRow() {
  EndCell();
  column_ = 0;
  span_ = 1;
  // The row's first cell, for readers that mark only the cells after it.
  if (Holding()) marks_.push_back({held_->Offset(), 0, 1, false});
}

void TableCell(DocumentReader& reader, const CellSpan& span) {
  if (reader.LineEnvelope != Envelope::TableRow) {
    if (LineHoldsText(reader)) PutText(reader, " ");
    reader.Describe("!Cell");
    return;
  }
  Table* table = reader.OpenTable;
  // A cell beyond the last column would stop LaTeX: its text joins the cell before, a blank between,
  // inside that cell's brace where it covers several columns (after the brace, the text would stand
  // outside the column, past the table's frame).
  bool joins = false;
  if (RowHoldsCell(reader)) {
    AttrCloseTo(reader.Attributes, reader.TextStream, 0);
    joins = table != nullptr && !table->NextColumn();
    if (table != nullptr && !joins) table->EndCell();
    PutText(reader, joins ? " " : " & ");
  }
  if (table != nullptr && !joins) table->BeginCell(span);
  reader.LineState = LineStatus::HasText;
  reader.Describe("Cell");
}

void EndCellAndBeginNext(DocumentReader& reader) {
  if (reader.LineState != LineStatus::HasText) reader.LineState = LineStatus::InTableRow;
  TableCell(reader);
}

void TableRow(DocumentReader& reader, int ruleKind) {
  if (reader.LineEnvelope == Envelope::TableRow) {
    // No group of the text before the row (a heading's) holds its rule.
    AttrCloseTo(reader.Attributes, reader.TextStream, 0);
    if (RowHoldsCell(reader)) {
      if (reader.OpenTable != nullptr) reader.OpenTable->EndCell();
      PutText(reader, " \\\\");
    }
    if (reader.OpenTable != nullptr) reader.OpenTable->BeginRow();
    static const char* const rules[] = {" \n", " \\hline\n", " \\hline\\hline\n"};
    // A rule of an unknown kind is left out; the line still ends, one text line per record.
    PutText(reader, RuleLines(ruleKind) == 0 && ruleKind != RuleNone ? "\n" : rules[RuleLines(ruleKind)]);
    reader.LineEndCode = 's';
    reader.Describe("Row");
  } else {
    PutText(reader, "\n");
    reader.LineEndCode = 'h';
    reader.Describe("!Row");
  }
  FinishLineRecords(reader);
}

void EndTable(DocumentReader& reader) {
  bool inTable = reader.LineEnvelope == Envelope::TableRow;
  if (inTable) {
    AttrCloseTo(reader.Attributes, reader.TextStream, 0);
    if (reader.OpenTable != nullptr) {
      reader.OpenTable->EndCell();
      reader.OpenTable->rowsEnded_ = true;
    }
    PutText(reader, " \\\\ \\hline\n");
  } else {
    PutText(reader, " \n");
  }
  reader.LineEndCode = 'h';
  FinishLineRecords(reader);
  if (inTable) reader.LineEnvelope = Envelope::Plain;
  reader.Describe(inTable ? "End Table" : "!End Table");
}
