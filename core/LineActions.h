#pragma once
// The named actions through which a reader changes the state of the current output line, beside
// the handlers that change it as part of their work (TextHandlers.h, Tables.h, HeaderFooterText.h)
// and the scopes that set the nesting mode (NestedText.h). The state (LineState, LineEnvelope,
// LineEndCode, NestingMode) is core's: the markup and office readers, the pictures and the
// equations assign none of it (tools/check_layering.py). Inline: a reader's per-character paths
// use some of them.
#include <cstdio>

#include "core/AttributeStack.h"
#include "core/DocumentReader.h"
#include "core/TableFile.h"

// The paragraph's own layout ends: the lines from here on stand in no envelope (indented, centred,
// aligned, a table's row) until a handler opens one.
inline void EndParagraphLayout(DocumentReader& reader) { reader.LineEnvelope = Envelope::Plain; }

// Text written to the line by other ways than CharacterStr (a command, a mark): the line holds
// text, and ends as one that does.
inline void MarkLineHoldsText(DocumentReader& reader) { reader.LineState = LineStatus::HasText; }

// Something that is not text now stands on the line (a picture set in it, a mark): the line has
// to end, and in a table's row it is the cell's content, but no blank parts it from the text after.
inline void MarkLineHoldsObject(DocumentReader& reader) { reader.LineState = LineStatus::InTableRow; }

// A block set apart from the text (a displayed formula) interrupts the line: a line that holds
// text, or that a hard line end waits to end, ends as a soft one, and the block stands outside the
// line's envelope and outside the groups of the attributes open in the line, which open again at
// the text after it.
inline void EndLineBeforeBlock(DocumentReader& reader) {
  AttrCloseTo(reader.Attributes, reader.TextStream, 0);
  if (reader.LineEndCode == 'h') reader.LineState = LineStatus::HasText;
  reader.LineEndCode = 's';
  if (reader.LineState == LineStatus::HasText) NewLine(reader);
  reader.LineEnvelope = Envelope::Plain;
}

// A nested text set on lines of its own (a header, a box's text): the line its opening stands on
// ends as the nested text's first, and the text's own lines begin after it in no envelope.
inline void OpenNestedLines(DocumentReader& reader) {
  reader.LineEnvelope = Envelope::NestedLine;
  NewLine(reader);
  reader.LineEnvelope = Envelope::Plain;
  reader.LineState = LineStatus::AfterNested;
}

// The text of a box set on lines of its own ends: the attributes it opened close, and a line it left
// holding text ends outside whatever envelope a code of the text opened.
inline void EndBoxTextLines(DocumentReader& reader) {
  AttrCloseTo(reader.Attributes, reader.TextStream, 0);
  reader.LineEnvelope = Envelope::Plain;
  if (reader.LineState == LineStatus::HasText) NewLine(reader);
}

// A nested text set on lines of its own closes: the line its closing stands on ends as its last.
inline void CloseNestedLines(DocumentReader& reader) {
  reader.LineEnvelope = Envelope::NestedEnd;
  NewLine(reader);
}

// Behind a nested text whose lines were closed, the text around goes on after a nested one.
inline void ResumeAfterNestedLines(DocumentReader& reader) {
  if (reader.LineEnvelope == Envelope::NestedEnd) reader.LineState = LineStatus::AfterNested;
}

// A line of a comment kept as LaTeX comment lines ends: a structural line of its own, counted, which
// leaves the state of the line the comment interrupted (its tabs, what stands on it) as it was.
inline void EndCommentLine(DocumentReader& reader) {
  reader.LineEndCode = 's';
  WriteLineRecord(reader);
  putc_unlocked('\n', reader.TextStream);
  ++reader.LineCount;
  WriteAttrRecord(reader);
}

// Behind a comment, given the line state before it: the text of a line that held some goes on in
// the next line, which then ends as a table row's content does (no blank parts it from what
// follows); any other line is empty. Gives whether the text goes on.
inline bool ResumeAfterComment(DocumentReader& reader, LineStatus before) {
  const bool goesOn = before == LineStatus::HasText || before == LineStatus::InTableRow;
  reader.LineState = goesOn ? LineStatus::InTableRow : LineStatus::Empty;
  return goesOn;
}

// A table's rows and cells, and what ends the table, are written in the table's own envelope,
// whatever a line of a cell left behind.
inline void ReturnToTableRow(DocumentReader& reader) { reader.LineEnvelope = Envelope::TableRow; }
