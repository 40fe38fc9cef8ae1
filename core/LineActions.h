#pragma once
// The named actions through which a reader changes the state of the current output line, beside
// the handlers that change it as part of their work (TextHandlers.h, Tables.h, HeaderFooterText.h)
// and the scopes that set the nesting mode (NestedText.h). The state (LineState, LineEnvelope,
// LineEndCode, NestingMode) is core's: the markup and office readers, the pictures and the
// equations assign none of it (tools/check_layering.py). Inline: a reader's per-character paths
// use some of them.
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
// line's envelope.
inline void EndLineBeforeBlock(DocumentReader& reader) {
  if (reader.LineEndCode == 'h') reader.LineState = LineStatus::HasText;
  reader.LineEndCode = 's';
  if (reader.LineState == LineStatus::HasText) NewLine(reader);
  reader.LineEnvelope = Envelope::Plain;
}
