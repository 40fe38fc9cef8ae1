// Layout within a line: tabs, indentation, justification, centring and flush right.
#include "core/TextHandlers.h"

#include <algorithm>
#include <utility>
#include <cstdio>
#include <iterator>

#include "core/AttributeStack.h"
#include "core/DocumentReader.h"
#include "core/FeatureHandlers.h"
#include "core/Messages.h"
#include "core/Notes.h"
#include "core/Settings.h"
#include "core/TableFile.h"
#include "core/TextHandlerSupport.h"

namespace {
// TabCount comes from the documents' tab settings; no index may leave the array.
int ValidTabCount(const DocumentReader& reader) { return std::clamp(reader.TabCount, 0, TabStopCapacity); }

// A centre code after text on the line, or in a header's line: fills on both sides of the centred
// part, the one after it written by a flush right or at the line's end.
void CentreAmidLine(DocumentReader& reader) {
  // TeX drops glue at the start of a line; the strut keeps the fill.
  if (!LineHoldsText(reader)) PutText(reader, "\\strut");
  PutText(reader, "\\hfill ");
  reader.LineState = LineStatus::HasText;
  reader.PendingCentreFill = CentreFill::AfterCentred;
}

}  // namespace

void CenterLine(DocumentReader& reader) {
  // The envelope belongs to the line of the main text: a nested text cannot centre one of its own
  // lines through it, and would end up inside a centring environment of the main text. A note
  // centres the line in a group of its own; in a note's centred paragraph the line is centred.
  if (reader.NestingMode != Nesting::Main) {
    const bool centred = reader.NoteAlignment == Envelope::Centred || AlignNoteText(reader, Envelope::CentredLine);
    // A header's or footer's line is set as the word processor sets it: what stands before the
    // centred part on the left, what follows a flush right on the right.
    const bool amid = !centred && reader.HeaderFooterKind >= 0 &&
                      (reader.LineEnvelope == Envelope::NestedLine || reader.LineEnvelope == Envelope::Plain);
    if (amid) CentreAmidLine(reader);
    reader.Describe(centred || amid ? "Center" : "!Center");
    return;
  }
  if (reader.LineState == LineStatus::AfterNested) {
    // The line that closed a nested text goes on without a paragraph break.
    PutText(reader, "%\n");
    reader.LineEndCode = 's';
    FinishLineRecords(reader);
  }
  if (reader.LineEnvelope == Envelope::Plain) {
    // Text before the centre code stays on the left of the line rather than centred with it.
    if (LineHoldsText(reader)) {
      CentreAmidLine(reader);
    } else {
      reader.LineEnvelope = Envelope::CentredLine;
      reader.LineState = LineStatus::AfterCentring;
    }
  }
  reader.Describe("Center");
}

void EndCentreFill(DocumentReader& reader) {
  // An empty box after the glue: the paragraph's end removes glue that ends it.
  switch (std::exchange(reader.PendingCentreFill, CentreFill::None)) {
    case CentreFill::AfterCentred: PutText(reader, "\\hfill\\null"); break;
    case CentreFill::AfterRight: PutText(reader, "\\hspace{0pt plus -1fil}\\null"); break;
    case CentreFill::None: break;
  }
}

void FlushRight(DocumentReader& reader, int dotLeader) {
  if (reader.LineEnvelope == Envelope::TabLine) {
    // The tabbing command must not stand inside a group.
    AttrCloseTo(reader.Attributes, reader.TextStream, 0);
    PutText(reader, "\\`");
    AttrEmitOpens(reader.Attributes, reader.TextStream);
    reader.FlushRightInTabs = 1;
  } else {
    // TeX drops glue at the start of a line; the strut keeps the fill.
    if (!LineHoldsText(reader)) PutText(reader, "\\strut");
    if (reader.LineEnvelope == Envelope::CentredLine && reader.PendingCentreFill == CentreFill::None) {
      // The centring's own glue (fil) stands on both sides of the line: a glue of its order here,
      // and one cancelling the right side's at the end, keep the centred part in the middle of the
      // room and the flush-right part at the margin.
      PutText(reader, "\\hfil ");
      reader.PendingCentreFill = CentreFill::AfterRight;
    } else {
      // The fill closes a centred part that stands amid the line.
      if (reader.PendingCentreFill == CentreFill::AfterCentred) reader.PendingCentreFill = CentreFill::None;
      PutText(reader, dotLeader == 1 ? "\\dotfill " : "\\hfill ");
    }
    reader.LineState = LineStatus::HasText;
  }
  reader.Describe("Flsh Rtg%s", dotLeader == 1 ? " (dot)" : "");
}

void IndentTo(DocumentReader& reader, i32 position) {
  if (AnyAttributePushed(reader.Attributes, AttrPartTitle, AttrGroup)) {
    // A sectioning command's argument cannot hold an indenting environment.
    if (LayoutWarningsShown(reader))
      WarnOnCleanLine(reader, _("\nWarning: Don't know how to convert indent inside section."));
    PutText(reader, " ");
    reader.Describe("!Indent");
    return;
  }
  // A table's cell keeps its text in its column: an indented block would end the table.
  if (reader.LineEnvelope == Envelope::TabLine || reader.LineEnvelope == Envelope::TableRow || reader.Columns > 1) {
    PutText(reader, " ");
    reader.Describe("!Indent");
    return;
  }

  AttrCloseTo(reader.Attributes, reader.TextStream, 0);
  PutText(reader, "\n");
  reader.LineEndCode = 's';
  WriteLineRecord(reader);
  // Alternating letters keep two adjacent indented blocks apart.
  reader.LineEnvelope = reader.LineEnvelope == Envelope::Indented ? Envelope::IndentedAlt : Envelope::Indented;
  ++reader.IndentNesting;
  ++reader.LineCount;
  WriteAttrRecord(reader);

  if (position > reader.LeftEdge) {
    reader.Indent = static_cast<u16>(std::min<i32>(position - reader.LeftEdge, 0xFFFF));
  } else {
    if (LayoutWarningsShown(reader)) WarnOnCleanLine(reader, _("\nWarning: Negative indent, fixed!"));
    reader.Indent = reader.TabStops[0];
  }
  reader.Describe("Indent");
}

void IndentToTabStop(DocumentReader& reader, int index) {
  IndentTo(reader, reader.TabStops[std::clamp(index, 0, TabStopCapacity - 1)]);
}

void EndIndent(DocumentReader& reader) {
  // In a table's cell the indent was a blank, and so is its end: the words on either side stay apart.
  if (reader.LineEnvelope == Envelope::TableRow) PutText(reader, " ");
  reader.EndIndentPending = 1;
  reader.Describe("End Indent");
}

namespace {

const struct {
  Envelope envelope;
  const char* name;
} Justifications[] = {{Envelope::FlushLeft, "Left"},       {Envelope::Plain, "Full"},
                      {Envelope::Centred, "Center"},       {Envelope::FlushRight, "Right"},
                      {Envelope::Plain, "Full all lines"}, {Envelope::Plain, "!Decimal"}};

bool KnownJustification(int code) { return code >= 0 && code < static_cast<int>(std::size(Justifications)); }

}  // namespace

Envelope JustificationEnvelope(int code) {
  return KnownJustification(code) ? Justifications[code].envelope : Envelope::Plain;
}

void Justify(DocumentReader& reader, int code) {
  if (reader.LineEnvelope == Envelope::TableRow) {
    // A table cell keeps the alignment of its column.
    reader.Describe("Justification %s", "?");
    return;
  }
  const Envelope envelope = JustificationEnvelope(code);
  const char* name = KnownJustification(code) ? Justifications[code].name : "?";
  if (reader.NestingMode != Nesting::Main) {
    // A nested text stands in one line of the main text: an alignment environment opened in it
    // would close behind the nested text's closing brace, and the main text would keep it. A note
    // aligns its lines in a group that ends with the note.
    if (AlignNoteText(reader, envelope)) reader.Describe("Justification %s", name);
    else reader.Describe("!Justification");
    return;
  }

  if (reader.LineState == LineStatus::AfterNested) {
    PutText(reader, "%");
    reader.LineState = LineStatus::HasText;
  }
  if (reader.LineState == LineStatus::HasText) NewLine(reader);
  reader.LastTabIndex = 0;
  if (envelope != reader.LineEnvelope) {
    reader.LineEnvelope = envelope;
    reader.LineState = LineStatus::AfterCentring;
    HeadingEntersBlock(reader);
  }
  reader.Describe("Justification %s", name);
}

void TabTo(DocumentReader& reader, std::optional<TabTarget> target) {
  const Envelope envelope = reader.LineEnvelope;
  // A note or a box cannot hold tabbing, and the envelope is that of the main text's line: the tab
  // becomes a space of its own inside the nested text.
  if (reader.NestingMode != Nesting::Main) {
    reader.PendingTabKind = 0;
    PutText(reader, "\\quad ");
    reader.LineState = LineStatus::HasText;
    reader.Describe("!Tab");
    return;
  }
  // Indented blocks, table rows and multi-column text have no tabbing; a flush right part takes the
  // rest of the line. The column count in force decides: ColumnsFlag only records that columns
  // occurred somewhere, and would drop every tab after the first column section.
  if (envelope == Envelope::Indented || envelope == Envelope::IndentedAlt || envelope == Envelope::TableRow ||
      reader.FlushRightInTabs || Setting().KeepTabs == 0 || reader.Columns > 1 || !target) {
    PutText(reader, " ");
    reader.Describe("!Tab");
    return;
  }

  if (target->align != TabAlign::Plain) reader.PendingTabKind = static_cast<u8>(target->align);
  i32 position = target->position;
  const char* kind = reader.PendingTabKind == 2   ? ":Centered"
                     : reader.PendingTabKind == 3 ? ":Right"
                     : reader.PendingTabKind == 4 ? ":Aligned"
                                                  : "";

  if (position > reader.LeftEdge) {
    position -= reader.LeftEdge;
  } else {
    if (LayoutWarningsShown(reader)) WarnOnCleanLine(reader, _("\nWarning: Negative tabular, fixed!"));
    position = reader.TabStops[0];
  }
  int index = ValidTabCount(reader);
  while (index > 0 && reader.TabStops[index - 1] > position) --index;
  // LastTabIndex never exceeds the stop count, but the loops below stay bounded whatever it holds.
  int skipped = static_cast<int>(std::min<i64>(i64{index} - reader.LastTabIndex, TabStopCapacity));

  if (AnyAttributePushed(reader.Attributes, AttrTypewriter, AttrGroup)) {
    // Tabbing commands do not work inside a title's argument or typewriter text: move right.
    std::fprintf(reader.TextStream, "\\hspace*{%2.2fcm} ", position / WpUnitsPerCm);
    reader.LineState = LineStatus::HasText;
    skipped = 0;
  } else {
    if (!LineHoldsText(reader) && envelope != Envelope::TabLine) {
      // Tabs before any text do not start a tab line: pass 2 makes them tabbing commands or
      // spaces, by what surrounds the line.
      for (int i = 0; i < std::max(skipped, 1); ++i) PutText(reader, "\\TAB ");
      reader.LineState = LineStatus::HasText;
      skipped = 0;
    } else if (skipped > 0) {
      reader.LineEnvelope = Envelope::TabLine;
      AttrCloseTo(reader.Attributes, reader.TextStream, 0);
      for (int i = 0; i < skipped; ++i) PutText(reader, "\\> ");
      // The reader closes the group where the centred text ends.
      if (reader.PendingTabKind == 2) PutText(reader, "\\ctab{");
    } else {
      // A tab to no stop right of the last one still keeps its words apart.
      PutText(reader, " ");
    }
  }
  // Without a tabbing stop there is nothing to align against, and the closer that the reader writes
  // at the end of the alignment would stand alone.
  if (skipped <= 0) reader.PendingTabKind = 0;
  reader.LastTabIndex = index;
  reader.Describe("Tab%s", kind);
}
