#include "core/HeaderFooterText.h"

#include "core/AttributeStack.h"
#include "core/FeatureHandlers.h"
#include "core/TableFile.h"
#include "core/TextHandlerSupport.h"

namespace {

constexpr unsigned OwnLinesKeeps = NestedText::KeepAttributes | NestedText::KeepEnvelope | NestedText::KeepScript;
constexpr unsigned InLineKeeps = NestedText::EmptyAttributes | NestedText::KeepEnvelope | NestedText::KeepScript;

}  // namespace

DocumentReader& HeaderFooterText::EndLineBefore(DocumentReader& reader, Layout layout) {
  if (layout == Layout::OwnLines) reader.LineEndCode = 's';
  // In the line, the attributes close in the line that goes on.
  else AttrCloseTo(reader.Attributes, reader.TextStream, 0);
  if (reader.LineState == LineStatus::AfterCentring) {
    PutText(reader, "%");
    NewLine(reader);
  } else if (reader.LineState == LineStatus::HasText) {
    NewLine(reader);
  }
  if (layout == Layout::OwnLines) AttrCloseTo(reader.Attributes, reader.TextStream, 0);
  else reader.LineEndCode = 's';
  return reader;
}

bool HeaderFooterText::StepsOutOf(Envelope envelope) {
  return envelope == Envelope::FlushLeft || envelope == Envelope::TableRow;
}

HeaderFooterText::HeaderFooterText(DocumentReader& reader, int kind, int occurrence, Layout layout)
    : reader_(reader),
      layout_(layout),
      scope_(EndLineBefore(reader, layout), layout == Layout::OwnLines ? OwnLinesKeeps : InLineKeeps) {
  if (layout == Layout::InLine) {
    if (StepsOutOf(reader.LineEnvelope)) {
      reader.LineEnvelope = Envelope::NestedLine;
      NewLine(reader);
      reader.LineEnvelope = Envelope::Plain;
    }
    HeaderFooter(reader, kind, occurrence);
    reader.NestingMode = Nesting::Text;
    reader.LineState = LineStatus::AfterNested;
    return;
  }
  DynString closing;
  for (int code = AttrPartTitle; code <= AttrGroup; ++code) AttrRemove(reader.Attributes, code, closing);
  PutText(reader, closing.Text());
  HeaderFooter(reader, kind, occurrence);
  reader.LineEnvelope = Envelope::NestedLine;
  NewLine(reader);
  AttrStackInit(reader.Attributes);
  reader.NestingMode = Nesting::Text;
  reader.LineEnvelope = Envelope::Plain;
  reader.LineState = LineStatus::AfterNested;
}

void HeaderFooterText::Close() {
  if (closed_) return;
  closed_ = true;
  if (layout_ == Layout::InLine) CloseInLine();
  else CloseHeaderFooterLines(reader_, scope_, HeaderLines::Counted);
}

void HeaderFooterText::CloseInLine() {
  AttrCloseTo(reader_.Attributes, reader_.TextStream, 0);
  // A header in an aligned block ends its lines in the block's envelope, the brace on a line of
  // its own.
  const bool aligned = reader_.LineEnvelope != Envelope::Plain;
  if (aligned) {
    reader_.LineEndCode = 's';
    NewLine(reader_);
  }
  PutText(reader_, "}");
  if (aligned) {
    reader_.LineEnvelope = Envelope::Plain;
    NewLine(reader_);
  }
  if (StepsOutOf(scope_.OuterEnvelope())) {
    reader_.LineEndCode = 's';
    reader_.LineEnvelope = Envelope::NestedEnd;
    NewLine(reader_);
  }
  scope_.Leave();
  reader_.LineState = LineStatus::AfterNested;
}

void CloseHeaderFooterLines(DocumentReader& reader, NestedText& scope, HeaderLines lines) {
  AttrCloseTo(reader.Attributes, reader.TextStream, 0);
  if (reader.LineState == LineStatus::HasText) {
    reader.LineEndCode = 's';
    NewLine(reader);
  }
  if (lines == HeaderLines::Counted) HeaderFooterEnded(reader);
  PutText(reader, "}");
  reader.LineEndCode = 's';
  reader.LineEnvelope = Envelope::NestedEnd;
  NewLine(reader);
  scope.Leave();
  reader.LineState = LineStatus::AfterNested;
}
