#include "core/NestedText.h"

#include "core/FeatureHandlers.h"

namespace {

// The attributes the text begins in, after what the scope ends on entry.
const AttributeStack& AttributesOnEntry(DocumentReader& reader, unsigned keeps) {
  if (keeps & NestedText::Block) {
    EndHeadingText(reader);
    if (reader.TextStream != nullptr) AttrCloseTo(reader.Attributes, reader.TextStream, 0);
  }
  return reader.Attributes;
}

}  // namespace

NestedText::NestedText(DocumentReader& reader, unsigned keeps)
    : reader_(reader),
      keeps_(keeps),
      mode_(reader.NestingMode),
      attributes_(AttributesOnEntry(reader, keeps)),
      envelope_(reader.LineEnvelope),
      script_(reader.CurrentScript),
      format_(reader.FormatContext),
      noteAlignment_(reader.NoteAlignment),
      noteLineStart_(reader.NoteLineStart),
      noteBreakAt_(reader.NoteBreakAt),
      centreFill_(reader.PendingCentreFill) {
  ++reader.NestingDepth;
  // The fill the line around owes comes after the nested text, not at its first line's end.
  reader.PendingCentreFill = CentreFill::None;
  reader.NoteAlignment = Envelope::Plain;
  reader.NoteLineStart = reader.NoteBreakAt = -1;
  if ((keeps & EmptyAttributes) == EmptyAttributes) AttrStackInit(reader.Attributes);
}

NestedText::NestedText(DocumentReader& reader, unsigned keeps, Nesting mode) : NestedText(reader, keeps) {
  reader.NestingMode = mode;
}

void NestedText::Leave() {
  if (left_) return;
  left_ = true;
  --reader_.NestingDepth;
  reader_.NestingMode = mode_;
  if (keeps_ & KeepAttributes) reader_.Attributes = attributes_;
  if (keeps_ & KeepEnvelope) reader_.LineEnvelope = envelope_;
  if (keeps_ & KeepScript) reader_.CurrentScript = script_;
  reader_.FormatContext = format_;
  reader_.NoteAlignment = noteAlignment_;
  reader_.NoteLineStart = noteLineStart_;
  reader_.NoteBreakAt = noteBreakAt_;
  reader_.PendingCentreFill = centreFill_;
}

ScannedText::ScannedText(DocumentReader& reader) : reader_(reader), mode_(reader.NestingMode) {
  reader.NestingMode = Nesting::Scan;
}

ScannedText::ScannedText(DocumentReader& reader, ByteView& cursor) : ScannedText(reader) {
  cursor_ = &cursor;
  start_ = cursor.Position();
}

void ScannedText::Leave() {
  if (left_) return;
  left_ = true;
  reader_.NestingMode = mode_;
  if (cursor_ != nullptr) cursor_->Seek(start_);
}
