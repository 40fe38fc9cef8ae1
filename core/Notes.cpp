#include "core/Notes.h"

#include "core/AttributeStack.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextHandlerSupport.h"

namespace {
// The attributes around the note close before the note saves them, so that they reopen after it.
DocumentReader& CloseAttributesAround(DocumentReader& reader) {
  AttrCloseTo(reader.Attributes, reader.TextStream, 0);
  return reader;
}
}  // namespace

Note::Note(DocumentReader& reader, NoteKind kind)
    : reader_(CloseAttributesAround(reader)), text_(reader, NestedText::EmptyAttributes) {
  reader.NestingMode = Nesting::Text;
  // Refused, the package is still needed: the preamble makes the endnotes footnotes.
  if (kind == NoteKind::Endnote && !UseEndnoteCounter())
    ThisRun().PackageFlags[PackageEndnotes] = PackageState::RefusedButNeeded;
  PutText(reader, kind == NoteKind::Endnote ? "\\endnote{" : "\\footnote{");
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
