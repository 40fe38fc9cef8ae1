#include "core/MarkupBlocks.h"

#include <cstdio>

#include "core/AttributeHandlers.h"
#include "core/DocumentReader.h"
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
  reader.LineState = lineState == LineStatus::HasText || lineState == LineStatus::InTableRow ? LineStatus::InTableRow
                                                                                                : LineStatus::Empty;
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
    : reader_(reader), kind_(kind), scope_(reader, NestedText::KeepAttributes | NestedText::KeepEnvelope) {
  DocumentReader& r = reader_;
  EndAttribute(r, AttrRightToLeft);
  r.LineEndCode = 's';
  if (r.LineState == LineStatus::AfterCentring) PutCommentMark(r);
  else if (r.LineState > LineStatus::Empty) NewLine(r);
  inRow_ = scope_.OuterEnvelope() == Envelope::TableRow;
  depth_ = r.NestingDepth;
  AttrStackInit(r.Attributes);
  r.LineEnvelope = Envelope::NestedLine;
  PutCommentMark(r);
  r.LineEnvelope = Envelope::Plain;
}

void MarkupList::Begin() {
  if (begun_) return;
  begun_ = true;
  if (inRow_) PutText(reader_, "\\vbox{");
  std::fprintf(reader_.TextStream, "\\begin{%s}", EnvironmentName(kind_));
  NewLine(reader_);
}

void MarkupList::Item() {
  Begin();
  PutText(reader_, "\\item ");
  reader_.LineState = LineStatus::HasText;
  itemOpen_ = true;
}

void MarkupList::EnsureItem() {
  // Text of a table or note inside the list stands in that, not in the list.
  if (itemOpen_ || closed_ || reader_.NestingDepth != depth_) return;
  Begin();
  PutText(reader_, "\\item[] ");
  reader_.LineState = LineStatus::HasText;
  itemOpen_ = true;
}

void MarkupList::Close() {
  if (closed_) return;
  closed_ = true;
  DocumentReader& r = reader_;
  AttrCloseTo(r.Attributes, r.TextStream, 0);
  if (r.LineState <= LineStatus::AfterNested) PutCommentMark(r);
  else if (r.LineState > LineStatus::Empty) NewLine(r);
  if (begun_) {
    std::fprintf(r.TextStream, "\\end{%s}", EnvironmentName(kind_));
    if (inRow_) PutText(r, "}");
  }
  r.LineEnvelope = Envelope::NestedEnd;
  std::fputc('%', r.TableStream);
  NewLine(r);
  r.LineState = LineStatus::AfterNested;
  scope_.Leave();
  r.Describe(kind_ == ListKind::Enumerate ? "Enumerate Start" : "Itemize Start");
}
