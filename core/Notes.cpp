#include "core/Notes.h"

#include <cstdio>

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
  if (kind == NoteKind::Endnote && reader.EndnotesOpen > 0) kind = NoteKind::Footnote;
  const char* opening = NoteOpening(reader, kind);
  // A refused endnote package makes the endnote a footnote.
  form_ = kind == NoteKind::Endnote && PackageInUse(PackageEndnotes) ? Form::Endnote : Form::Footnote;
  if (form_ == Form::Footnote && reader.FootnotesOpen > 0) {
    form_ = Form::InText;
    opening = " (";
  }
  if (form_ == Form::Endnote) ++reader.EndnotesOpen;
  else if (form_ == Form::Footnote) ++reader.FootnotesOpen;
  reader.NestingMode = Nesting::Text;
  PutText(reader, opening);
  reader.LineState = LineStatus::HasText;
  reader.NoteLineStart = std::ftell(reader.TextStream);
}

void Note::End() {
  if (ended_) return;
  ended_ = true;
  AttrCloseTo(reader_.Attributes, reader_.TextStream, 0);
  CloseNoteAlignment(reader_);
  PutText(reader_, form_ == Form::InText ? ")" : "}");
  if (form_ == Form::Endnote) --reader_.EndnotesOpen;
  else if (form_ == Form::Footnote) --reader_.FootnotesOpen;
  text_.Leave();
  reader_.LineState = LineStatus::HasText;
}

void BreakNoteLine(DocumentReader& reader, const char* lineBreak) {
  if (reader.NoteLineStart < 0) {
    PutText(reader, lineBreak);
    return;
  }
  if (reader.NoteAlignment == Envelope::CentredLine) {
    CloseNoteAlignment(reader);
    return;
  }
  reader.NoteBreakAt = std::ftell(reader.TextStream);
  PutText(reader, lineBreak);
  reader.NoteLineStart = std::ftell(reader.TextStream);
}

bool AlignNoteText(DocumentReader& reader, Envelope alignment) {
  if (reader.NestingMode != Nesting::Text || reader.NoteLineStart < 0) return false;
  if (alignment == reader.NoteAlignment) return true;
  CloseNoteAlignment(reader);
  if (alignment != Envelope::Centred && alignment != Envelope::CentredLine && alignment != Envelope::FlushRight)
    return true;
  FILE* out = reader.TextStream;
  const bool lineHoldsText = std::ftell(out) != reader.NoteLineStart;
  // Just after a break the paragraph's end takes the break's place; what follows is longer than any
  // break, so that nothing of the break is left behind it.
  const bool breakTaken =
      !lineHoldsText && reader.NoteBreakAt >= 0 && std::fseek(out, reader.NoteBreakAt, SEEK_SET) == 0;
  // The group holds the attributes opened in it; those open before close first and reopen inside.
  AttrCloseTo(reader.Attributes, out, 0);
  if (lineHoldsText || breakTaken) PutText(reader, "\\par");
  PutText(reader, alignment == Envelope::FlushRight ? "{\\raggedleft " : "{\\centering ");
  reader.NoteAlignment = alignment;
  reader.NoteLineStart = std::ftell(out);
  reader.NoteBreakAt = -1;
  return true;
}

void CloseNoteAlignment(DocumentReader& reader) {
  if (reader.NoteAlignment == Envelope::Plain) return;
  AttrCloseTo(reader.Attributes, reader.TextStream, 0);
  PutText(reader, "\\par}");
  reader.NoteAlignment = Envelope::Plain;
  reader.NoteLineStart = std::ftell(reader.TextStream);
  reader.NoteBreakAt = -1;
}

bool UseEndnoteCounter() {
  PackageState& endnotes = ThisRun().PackageFlags[PackageEndnotes];
  if (endnotes == PackageState::WhenNeeded) endnotes = PackageState::Used;
  return PackageInUse(PackageEndnotes);
}
