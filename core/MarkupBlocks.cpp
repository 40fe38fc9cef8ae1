#include "core/LineActions.h"
#include "core/MarkupBlocks.h"

#include <cstdio>

#include "core/AttributeHandlers.h"
#include "core/DocumentReader.h"
#include "core/FeatureHandlers.h"
#include "core/TextHandlers.h"
#include "core/TableFile.h"
#include "core/TextHandlerSupport.h"

namespace {

// A comment sign that both files hold: the line it ends is a structural one.
void PutCommentMark(DocumentReader& reader) {
  std::fputc('%', reader.TableStream);
  PutText(reader, "%");
  NewLine(reader);
}

const char* EnvironmentName(ListKind kind) { return kind == ListKind::Enumerate ? "enumerate" : "itemize"; }

}  // namespace

void WriteCommentLines(DocumentReader& reader, std::string_view text) {
  if (reader.TextStream == nullptr) {
    reader.Describe("!Comment");
    return;
  }
  const LineStatus lineState = reader.LineState;
  {
    NestedText scope(reader, NestedText::EmptyAttributes);
    reader.NestingMode = Nesting::Keys;
    PutText(reader, "%");
    bool written = false;
    for (const char c : text) {
      if (c == '\0') break;
      if (c == '\r' || c == '\n') {
        if (!written) continue;
        NewLine(reader);
        PutText(reader, "%");
        written = false;
        continue;
      }
      std::fputc(c, reader.TextStream);
      written = true;
    }
    NewLine(reader);
  }
  ResumeAfterComment(reader, lineState);
  reader.Describe("Comment");
}

DocumentTitle::DocumentTitle(DocumentReader& reader)
    : reader_(reader), scope_(reader, NestedText::EmptyAttributes) {
  EndAttribute(reader, AttrRightToLeft);
  reader.NestingMode = Nesting::Text;
  PutText(reader, "\\title{");
}

void DocumentTitle::Close() {
  if (closed_) return;
  closed_ = true;
  AttrCloseTo(reader_.Attributes, reader_.TextStream, 0);
  PutText(reader_, "}");
  scope_.Leave();
  reader_.Describe("Title Start");
}

MarkupList::MarkupList(DocumentReader& reader, ListKind kind)
    : reader_(reader),
      kind_(kind),
      scope_(reader, NestedText::KeepAttributes | NestedText::KeepEnvelope | NestedText::Block),
      outer_(reader.OpenList) {
  DocumentReader& r = reader_;
  r.OpenList = this;
  EndAttribute(r, AttrRightToLeft);
  r.LineEndCode = 's';
  if (r.LineState == LineStatus::AfterCentring) PutCommentMark(r);
  else if (r.LineState > LineStatus::Empty) NewLine(r);
  inRow_ = scope_.OuterEnvelope() == Envelope::TableRow;
  inCell_ = inRow_ || (outer_ != nullptr && outer_->inCell_);
  depth_ = r.NestingDepth;
  if (r.ListEnvironments < MaxListEnvironments) ++r.ListEnvironments;
  else if (outer_ != nullptr && outer_->form_ != Form::Words && outer_->depth_ + 1 == depth_ && !inRow_)
    form_ = Form::OuterItems;
  else form_ = Form::Words;
  r.LineEnvelope = Envelope::NestedLine;
  PutCommentMark(r);
  r.LineEnvelope = Envelope::Plain;
  HeadingEntersBlock(r);
}

void MarkupList::Begin() {
  if (begun_) return;
  begun_ = true;
  if (form_ != Form::Environment) return;
  DocumentReader& r = reader_;
  // No group of the text spans the environment's begin.
  AttrCloseTo(r.Attributes, r.TextStream, 0);
  // An indent or an alignment that the list's text opened before its first item begins inside an
  // item: in a list, LaTeX stops at an environment before the first item. The begin itself stands
  // where the list does, outside that envelope.
  const Envelope envelope = r.LineEnvelope;
  r.LineEnvelope = Envelope::Plain;
  if (inRow_) PutText(r, "\\vbox{");
  std::fprintf(r.TextStream, "\\begin{%s}", EnvironmentName(kind_));
  if (envelope != Envelope::Plain) {
    PutText(r, "\\item[] ");
    itemOpen_ = true;
  }
  NewLine(r);
  r.LineEnvelope = envelope;
}

void MarkupList::MarkLabel() {
  // In a cell a paragraph that holds only the label does not end: the item's text goes beside it.
  reader_.LineState = inCell_ ? LineStatus::InTableRow : LineStatus::HasText;
  itemOpen_ = true;
}

void MarkupList::Item() {
  // An item begun in a table or note inside the list stands in that: its words stay apart.
  if (reader_.NestingDepth != depth_) {
    PutText(reader_, " ");
    return;
  }
  Begin();
  // An item's label stands outside the groups of the text before it; they open again after it.
  AttrCloseTo(reader_.Attributes, reader_.TextStream, 0);
  PutText(reader_, form_ == Form::Words ? " " : "\\item ");
  MarkLabel();
}

void MarkupList::EnsureItem() {
  // Text of a table or note inside the list stands in that, not in the list.
  if (itemOpen_ || closed_ || reader_.NestingDepth != depth_) return;
  // Text before the first item of a list set in another stands in that list's item.
  if (form_ != Form::Environment) return;
  Begin();
  if (itemOpen_) return;
  AttrCloseTo(reader_.Attributes, reader_.TextStream, 0);
  PutText(reader_, "\\item[] ");
  MarkLabel();
}

void MarkupList::Close() {
  if (closed_) return;
  closed_ = true;
  DocumentReader& r = reader_;
  AttrCloseTo(r.Attributes, r.TextStream, 0);
  if (r.LineState <= LineStatus::AfterNested) PutCommentMark(r);
  else if (r.LineState > LineStatus::Empty) NewLine(r);
  if (begun_ && form_ == Form::Environment) {
    std::fprintf(r.TextStream, "\\end{%s}", EnvironmentName(kind_));
    if (inRow_) PutText(r, "}");
  }
  if (form_ == Form::Environment) --r.ListEnvironments;
  r.OpenList = outer_;
  r.LineEnvelope = Envelope::NestedEnd;
  std::fputc('%', r.TableStream);
  NewLine(r);
  r.LineState = LineStatus::AfterNested;
  scope_.Leave();
  r.Describe(kind_ == ListKind::Enumerate ? "Enumerate Start" : "Itemize Start");
}

KeptLines::KeptLines(DocumentReader& reader) : reader_(reader) {
  EndHeadingText(reader);
  if (reader.LineState != LineStatus::Empty) HardReturn(reader);
  switch (reader.LineEnvelope) {
    case Envelope::Plain: justification_ = 1; break;
    case Envelope::Centred: justification_ = 2; break;
    case Envelope::FlushRight: justification_ = 3; break;
    case Envelope::FlushLeft: justification_ = 0; break;
    default: break;
  }
  if (justification_ >= 0) Justify(reader, 0);
  StartAttribute(reader, AttrTypewriter);
}

void KeptLines::Character(const char* latex) {
  if (latex == nullptr || *latex == '\0') return;
  CharacterStr(reader_, latex);
  lineOpen_ = true;
  atStart_ = false;
  ++column_;
}

void KeptLines::Blank() {
  // A blank at the start of a line would be dropped by LaTeX after the break before it: an empty
  // box holds the place. Within the line a blank may break it.
  CharacterStr(reader_, lineOpen_ ? "\\ " : "\\mbox{}~");
  lineOpen_ = true;
  atStart_ = false;
  ++column_;
}

void KeptLines::Tab() {
  do Blank();
  while (column_ % 8 != 0);
}

void KeptLines::LineEnd() {
  if (atStart_) {
    atStart_ = false;
    return;
  }
  // An empty line is a line of the page too, not the end of a paragraph.
  if (!lineOpen_) CharacterStr(reader_, "\\mbox{}");
  HardReturn(reader_);
  lineOpen_ = false;
  column_ = 0;
}

void KeptLines::Close() {
  if (closed_) return;
  closed_ = true;
  if (lineOpen_) HardReturn(reader_);
  EndAttribute(reader_, AttrTypewriter);
  if (justification_ >= 0) Justify(reader_, justification_);
}
