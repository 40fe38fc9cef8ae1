#include "core/Tables.h"

#include <cstdio>
#include <utility>

#include "core/AttributeHandlers.h"
#include "core/AttributeStack.h"
#include "core/DocumentReader.h"
#include "core/TableFile.h"
#include "core/TextHandlerSupport.h"
#include "utils/DynString.h"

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

// The environment a placement opens, unless the lines around the table already stand in it.
const char* PlacementEnvironment(TablePlacement placement, Envelope around) {
  if (placement == TablePlacement::FlushRight && around != Envelope::FlushRight) return "flushright";
  if (placement == TablePlacement::Centred && around != Envelope::Centred) return "center";
  return nullptr;
}

void WriteColumnFormat(DocumentReader& reader, const TableFormat& format) {
  PutText(reader, "{");
  PutText(reader, RuleText(format.ruleBefore));
  for (const TableColumn& column : format.columns) {
    const DynString font = FontFlagsToLatex(column.fontFlags);
    if (!font.IsEmpty()) std::fprintf(reader.TextStream, "@{%s}", font.Text());
    PutText(reader, AlignLetter(column.align));
    PutText(reader, RuleText(column.ruleAfter));
  }
  PutText(reader, "}");
}

}  // namespace

Table::Table(DocumentReader& reader, TableFormat format)
    : reader_(reader),
      format_(std::move(format)),
      scope_(reader, NestedText::KeepAttributes | NestedText::KeepEnvelope) {
  DocumentReader& r = reader_;
  r.LineEndCode = 's';
  if (r.LineState == LineStatus::AfterCentring) {
    PutCommentMark(r);
    NewLine(r);
  } else if (r.LineState > LineStatus::Empty) {
    NewLine(r);
  }
  environment_ = PlacementEnvironment(format_.placement, r.LineEnvelope);
  if (environment_ != nullptr) {
    std::fprintf(r.TextStream, "\\begin{%s}", environment_);
    NewLine(r);
  }
  AttrStackInit(r.Attributes);
  r.LineEnvelope = Envelope::NestedLine;
  PutCommentMark(r);
  NewLine(r);
  r.LineEnvelope = Envelope::TableRow;
  WriteColumnFormat(r, format_);
  NewLine(r);
}

void Table::Close() {
  if (closed_) return;
  closed_ = true;
  DocumentReader& r = reader_;
  AttrCloseTo(r.Attributes, r.TextStream, 0);
  if (r.LineState <= LineStatus::AfterNested) {
    PutCommentMark(r);
    NewLine(r);
  }
  if (environment_ != nullptr) {
    std::fprintf(r.TextStream, "\\end{%s}", environment_);
    NewLine(r);
  }
  r.LineEnvelope = Envelope::NestedEnd;
  std::fputc('%', r.TableStream);
  NewLine(r);
  r.LineState = LineStatus::AfterNested;
  scope_.Leave();
  r.Describe("Table Start");
}

void TableCell(DocumentReader& reader, const CellSpan&) {
  if (reader.LineEnvelope != Envelope::TableRow) {
    if (LineHoldsText(reader)) PutText(reader, " ");
    reader.Describe("!Cell");
    return;
  }
  if (reader.LineState == LineStatus::HasText || reader.LineState == LineStatus::InTableRow) {
    AttrCloseTo(reader.Attributes, reader.TextStream, 0);
    PutText(reader, " & ");
  }
  reader.LineState = LineStatus::HasText;
  reader.Describe("Cell");
}

void TableRow(DocumentReader& reader, int ruleKind) {
  if (reader.LineEnvelope == Envelope::TableRow) {
    if (reader.LineState == LineStatus::HasText || reader.LineState == LineStatus::InTableRow) {
      AttrCloseTo(reader.Attributes, reader.TextStream, 0);
      PutText(reader, " \\\\");
    }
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
    PutText(reader, " \\\\ \\hline\n");
  } else {
    PutText(reader, " \n");
  }
  reader.LineEndCode = 'h';
  FinishLineRecords(reader);
  if (inTable) reader.LineEnvelope = Envelope::Plain;
  reader.Describe(inTable ? "End Table" : "!End Table");
}
