#include "core/Notes.h"

#include "core/AttributeStack.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Tables.h"
#include "core/TextHandlerSupport.h"

namespace {
// The attributes around the note close before the note saves them, so that they reopen after it.
DocumentReader& CloseAttributesAround(DocumentReader& reader) {
  AttrCloseTo(reader.Attributes, reader.TextStream, 0);
  return reader;
}

// TeX loses a footnote set inside a tabular or a tabbing line: its text waits for their end. A
// longtable sets its footnotes itself.
bool FootnoteWaits(const DocumentReader& reader) {
  if (reader.LineEnvelope == Envelope::TabLine) return true;
  return reader.LineEnvelope == Envelope::TableRow &&
         (reader.OpenTable == nullptr || !reader.OpenTable->BreaksOverPages());
}

const char* NoteOpening(DocumentReader& reader, NoteKind kind) {
  // Refused, the endnotes package is still needed: the preamble makes the endnotes footnotes.
  if (kind == NoteKind::Endnote) {
    if (UseEndnoteCounter()) return "\\endnote{";
    ThisRun().PackageFlags[PackageEndnotes] = PackageState::RefusedButNeeded;
  }
  return FootnoteWaits(reader) ? "\\footnotemark\\FootnoteAfter{" : kind == NoteKind::Endnote ? "\\endnote{" : "\\footnote{";
}
}  // namespace

Note::Note(DocumentReader& reader, NoteKind kind)
    : reader_(CloseAttributesAround(reader)), text_(reader, NestedText::EmptyAttributes) {
  const char* opening = NoteOpening(reader, kind);
  reader.NestingMode = Nesting::Text;
  PutText(reader, opening);
  reader.LineState = LineStatus::HasText;
}

void Note::End() {
  if (ended_) return;
  ended_ = true;
  AttrCloseTo(reader_.Attributes, reader_.TextStream, 0);
  PutText(reader_, "}");
  text_.Leave();
  reader_.LineState = LineStatus::HasText;
}

bool UseEndnoteCounter() {
  PackageState& endnotes = ThisRun().PackageFlags[PackageEndnotes];
  if (endnotes == PackageState::WhenNeeded) endnotes = PackageState::Used;
  return PackageInUse(PackageEndnotes);
}
