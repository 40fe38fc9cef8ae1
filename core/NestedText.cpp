/*
 * Runs a text met inside another text in a scope that saves reader state on entry and restores it
 * on leaving, and bounds what such texts may write. Open scopes form a chain through the run's
 * innermost pointer, which the budget check walks to add output still being written to what closed
 * scopes have already spent. A lighter scope only switches the reader to scanning and can rewind
 * its cursor.
 */
#include "core/NestedText.h"

#include <algorithm>
#include <cstdio>

#include "core/FeatureHandlers.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/RunState.h"

namespace {

// The attributes the text begins in, after what the scope ends on entry.
const AttributeStack& AttributesOnEntry(DocumentReader& reader, unsigned keeps) {
  // Called from the constructor's initialiser list, so the envelope and the members after it are
  // saved once the heading has ended and the groups have closed.
  if (keeps & NestedText::Block) {
    EndHeadingText(reader);
    if (reader.TextStream != nullptr) AttrCloseTo(reader.Attributes, reader.TextStream, 0);
  }
  return reader.Attributes;
}

}  // namespace

bool NestedTextBudgetSpent(DocumentReader& reader) {
  RunState::NestedTextTally& tally = ThisRun().NestedTexts;
  // Set once per run from the reader that asks first: 2000 bytes give 128000, while 100 bytes
  // would give 6400 and get the floor of 65536.
  if (!tally.budgetSet) {
    tally.budgetSet = true;
    tally.bytesLeft = std::max(reader.Input.Size() * NestedTextOutputRatio, MinNestedTextBudget);
  }
  // Open scopes are not yet deducted from bytesLeft, so their output is added up here.
  u64 written = 0;
  for (const NestedText* text = tally.innermost; text != nullptr; text = text->Outer()) written += text->WrittenSoFar();
  if (written < tally.bytesLeft) return false;
  if (!tally.limitWarned && reader.MessageOut != nullptr) {
    reader.progress.ProgressEnd();
    PutMessageText(reader.MessageOut,
                   _("\nWarning: Notes, comments and other nested texts write more than the document's size allows; "
                     "the rest of them are left out."));
  }
  tally.limitWarned = true;
  return true;
}

NestedText::NestedText(DocumentReader& reader, unsigned keeps)
    : reader_(reader),
      outer_(ThisRun().NestedTexts.innermost),
      stream_(reader.TextStream),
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
  ThisRun().NestedTexts.innermost = this;
  // A scope whose direct outer one shares its stream keeps start_ at -1 and counts nothing, or the
  // same bytes would be spent twice.
  if (stream_ != nullptr && (outer_ == nullptr || outer_->stream_ != stream_)) start_ = std::ftell(stream_);
  // The fill the line around owes comes after the nested text, not at its first line's end.
  reader.PendingCentreFill = CentreFill::None;
  reader.NoteAlignment = Envelope::Plain;
  reader.NoteLineStart = reader.NoteBreakAt = -1;
  // EmptyAttributes includes the KeepAttributes bit, so the whole mask is compared; a plain test
  // would also empty the stack for KeepAttributes alone.
  if ((keeps & EmptyAttributes) == EmptyAttributes) AttrStackInit(reader.Attributes);
}

NestedText::NestedText(DocumentReader& reader, unsigned keeps, Nesting mode) : NestedText(reader, keeps) {
  reader.NestingMode = mode;
}

u64 NestedText::WrittenSoFar() const {
  // Yields 0 too when the position cannot be told or lies before the start.
  if (start_ < 0) return 0;
  const long at = std::ftell(stream_);
  return at > start_ ? static_cast<u64>(at - start_) : 0;
}

void NestedText::Leave() {
  // The destructor calls this again after an explicit Leave; a second pass would lower the depth
  // twice.
  if (left_) return;
  left_ = true;
  RunState::NestedTextTally& tally = ThisRun().NestedTexts;
  // What the text wrote is spent; the stream is the reader's still, so it is open.
  if (reader_.TextStream == stream_) tally.bytesLeft -= std::min(tally.bytesLeft, WrittenSoFar());
  // Scopes end in the order they began; one that did not is taken out of the chain where it stands.
  if (tally.innermost == this) {
    tally.innermost = outer_;
  } else {
    // A link left to an ended scope would be followed by the next budget check.
    for (NestedText* inner = tally.innermost; inner != nullptr; inner = inner->outer_)
      if (inner->outer_ == this) inner->outer_ = outer_;
  }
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
  // The cursor is held by address, so it must outlive the scope.
  cursor_ = &cursor;
  start_ = cursor.Position();
}

void ScannedText::Leave() {
  if (left_) return;
  left_ = true;
  reader_.NestingMode = mode_;
  if (cursor_ != nullptr) cursor_->Seek(start_);
}
