#include "readers/wordperfect/Wp5Notes.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/AttributeStack.h"
#include "utils/DynString.h"
#include "core/FeatureHandlers.h"
#include "core/HeaderFooterText.h"
#include "core/LineActions.h"
#include "core/Messages.h"
#include "core/NestedText.h"
#include "core/Notes.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TableFile.h"
#include "core/Tables.h"
#include "core/TextHandlerSupport.h"
#include "core/TextHandlers.h"
#include "core/LengthUnits.h"
#include "readers/wordperfect/Wp5Groups.h"

namespace {

// The text of a footnote or endnote: hard returns and hard pages break the line inside the note,
// soft ones become blanks.
void ConvertNoteText(Wp5Reader& reader, i64 from, i64 to) {
  WalkText(reader, from, to, [&reader, to](u8 code) {
    if (code == 0x0A || code == 0x0C) {
      BreakNoteLine(reader, "\\\\ ");
    } else if (code == 0x0B || code == 0x0D) {
      PutText(reader, " ");
    } else {
      reader.HandleWp5Object();
      reader.CopyPlainText(to);
    }
    return true;
  });
}

bool IsOverstrikeCharacter(u8 code) { return (code >= 0x20 && code <= 0x7F) || code == 0xA9 || code == 0xC0; }

// A table definition holds two definitions of the same form, the one the last edit replaced and the
// one in force, each a head of 24 bytes (the placement byte first, the u16 column count at 2) and 5
// bytes a column: the columns' widths (u16), attribute words (u16) and alignment bytes, in turn.
constexpr i64 TableHeadSize = 24;
constexpr i64 TableColumnSize = 5;
constexpr int MaxTableColumns = 100;

// Reads the placement and the column count and moves behind the head.
void ReadTableHead(ByteView& fields, u8& placement, u16& columns) {
  placement = fields.U8();
  fields.Skip(1);
  columns = fields.LE16();
  fields.Skip(TableHeadSize - 4);
}

}  // namespace

void Wp5Footnote(Wp5Reader& reader, WpObject& object) {
  const i64 position = reader.ObjectPosition;
  ByteView fields = GroupData(reader, object);
  fields.U8();    // flag
  fields.LE16();  // number: not needed for the conversion, LaTeX numbers the notes itself
  const u8 m = fields.U8();
  fields.Skip(2 * u64{m} + 11);
  if (fields.Failed()) {
    ReportCorruptedGroup(reader, position);
    return;
  }
  if (!NestingAllowed(reader)) {
    reader.Describe("!Footnote");
    return;
  }
  Note note(reader, NoteKind::Footnote);
  ConvertNoteText(reader, InputOffset(fields), InputEndOf(fields));
  note.End();
  reader.Describe("Footnote");
}

void Wp5Endnote(Wp5Reader& reader, WpObject& object) {
  const i64 position = reader.ObjectPosition;
  ByteView fields = GroupData(reader, object);
  if (!fields.Skip(7)) {
    ReportCorruptedGroup(reader, position);
    return;
  }
  if (!NestingAllowed(reader)) {
    reader.Describe("!Endnote");
    return;
  }
  Note note(reader, NoteKind::Endnote);
  ConvertNoteText(reader, InputOffset(fields), InputEndOf(fields));
  note.End();
  AttrEmitOpens(reader.Attributes, reader.TextStream);
  reader.Describe("Endnote");
}

void Wp5Comment(Wp5Reader& reader, WpObject& object) {
  const i64 position = reader.ObjectPosition;
  ByteView fields = GroupData(reader, object);
  if (!fields.Skip(2)) {
    ReportCorruptedGroup(reader, position);
    return;
  }
  if (!NestingAllowed(reader)) {
    reader.Describe("!Comment");
    return;
  }
  const LineStatus savedState = reader.LineState;
  NestedText comment(reader, NestedText::EmptyAttributes, Nesting::Keys);
  PutText(reader, "%");
  WalkText(reader, InputOffset(fields), InputEndOf(fields), [&reader](u8 code) {
    if (code == 0x0A || code == 0x0D) {
      EndCommentLine(reader);
      PutText(reader, "%");
    }
    // Control codes convert nothing in this mode; they are still sized and logged.
    reader.HandleWp5Object();
    return true;
  });
  EndCommentLine(reader);
  comment.Leave();
  // The text goes on in the next line, where TeX drops the blanks at the start: the empty group keeps
  // the blank that followed the comment in the document.
  if (ResumeAfterComment(reader, savedState)) PutText(reader, "{}");
  reader.Describe("Comment");
}

void Wp5HeaderFooter(Wp5Reader& reader, WpObject& object) {
  const int kind = reader.ObjectSubcode & 3;
  const char* name = kind <= 1 ? "Header" : "Footer";
  const i64 position = reader.ObjectPosition;
  if (object.end == WpObject::NoEnd || object.end - WpInputPosition(reader) < 19) {
    reader.Describe("%s", name);
    return;
  }
  ByteView fields = GroupData(reader, object);
  fields.Skip(7);
  const u8 occurrence = fields.U8();
  fields.Skip(10);
  if (fields.Failed()) {
    ReportCorruptedGroup(reader, position);
    return;
  }
  if (!NestingAllowed(reader)) {
    reader.Describe("!%s", name);
    return;
  }
  HeaderFooterText header(reader, kind, occurrence,
                          {.lines = HeaderLines::Uncounted,
                           .centredLineEnd = HeaderFooterText::CentredLineEnd::StructuralLine,
                           .script = HeaderFooterText::ScriptInside::Latin});
  WalkText(reader, InputOffset(fields), InputEndOf(fields), [&reader](u8) {
    reader.HandleWp5Object();
    return true;
  });
  header.Close();
  reader.Describe("%s", name);
}

void Wp5Overstrike(Wp5Reader& reader, WpObject& object) {
  const i64 position = reader.ObjectPosition;
  ByteView fields = GroupData(reader, object);
  if (!fields.Skip(2)) {
    ReportCorruptedGroup(reader, position);
    return;
  }
  if (!NestingAllowed(reader)) {
    reader.Describe("!Overstrike");
    return;
  }
  // The attributes switch back to what they were, closing what the characters opened.
  NestedText overstrike(reader, 0, Nesting::Keys);
  const AttributeStack before = reader.Attributes;
  int characters = 0;
  WalkText(reader, InputOffset(fields), InputEndOf(fields), [&](u8 code) {
    if (code == 0xC3 || code == 0xC4) {
      // Attributes switch in the mode of the surrounding text.
      const ModeSwitch outer(reader, overstrike.OuterMode());
      reader.HandleWp5Object();
    } else if (IsOverstrikeCharacter(code) && characters++ > 0) {
      AttrEmitOpens(reader.Attributes, reader.TextStream);
      reader.Attributes.mathStart = 0;
      PutText(reader, "\\llap{");
      reader.HandleWp5Object();
      PutText(reader, "}");
    } else {
      reader.HandleWp5Object();
    }
    return true;
  });
  DynString closing;
  AttrSwitchToStr(reader.Attributes, before, closing);
  PutText(reader, closing.Text());
  overstrike.Leave();
  MarkLineHoldsText(reader);
  reader.Describe("Overstrike");
}

void Wp5Table(Wp5Reader& reader, WpObject& object) {
  if (reader.LogStream != nullptr)
    std::fprintf(reader.LogStream, "\n%*sStart Table", 2 * static_cast<i8>(reader.NestingDepth), "");
  const i64 position = reader.ObjectPosition;
  ByteView fields = GroupData(reader, object);
  u8 oldPlacement = 0, placement = 0;
  u16 oldColumns = 0, columns = 0;
  ReadTableHead(fields, oldPlacement, oldColumns);
  fields.Skip(TableColumnSize * oldColumns);
  ReadTableHead(fields, placement, columns);
  if (fields.Failed()) {
    ReportCorruptedGroup(reader, position);
    return;
  }
  if (columns < 1 || columns > MaxTableColumns) {
    reader.Describe("!Table Start");
    return;
  }
  // Bytes after the columns are left alone: the count, not the group's length, says what there is.
  if (!fields.Has(TableColumnSize * columns)) {
    ReportCorruptedGroup(reader, position);
    return;
  }
  if (!NestingAllowed(reader)) {
    reader.Describe("!Table Start");
    return;
  }
  TableFormat format;
  format.placement = (placement & 7) == 1   ? TablePlacement::FlushRight
                     : (placement & 7) == 2 ? TablePlacement::Centred
                                            : TablePlacement::Left;
  format.columns.resize(columns);
  for (TableColumn& column : format.columns) column.width = static_cast<float>(fields.LE16() / WpUnitsPerMm);
  for (TableColumn& column : format.columns) column.fontFlags = fields.LE16();
  for (TableColumn& column : format.columns) {
    const int alignment = fields.U8() & 0x0F;
    column.align = alignment == 0 ? ColumnAlign::Left : alignment == 3 ? ColumnAlign::Right : ColumnAlign::Centre;
  }
  Table table(reader, std::move(format));

  // The rows and cells follow the definition, up to the end of the table or of the file.
  reader.ObjectPosition = static_cast<u32>(object.end);
  bool ended = false;
  while (!ended && static_cast<i64>(reader.ObjectPosition) < reader.InputEnd()) {
    const i64 at = reader.ObjectPosition;
    WpSeek(reader, at);
    if (reader.Input.AtEnd()) break;
    const u8 c = reader.Input.U8();
    const bool rowOrCell = c == 0xDC || c == 0xDD;
    if (rowOrCell) {
      const u8 subcode = reader.Input.U8();
      ended = subcode == 2;
      WpSeek(reader, at + 1);
      ReturnToTableRow(reader);
    }
    reader.ObjectCode = c;
    reader.HandleWp5Object();
    if (static_cast<i64>(reader.ObjectPosition) <= at) reader.ObjectPosition = static_cast<u32>(at + 1);
    object.end = reader.ObjectPosition;
  }

  table.Close();
}
