#include "core/HeaderFooterText.h"

#include "core/AttributeStack.h"
#include "core/FeatureHandlers.h"
#include "core/TableFile.h"
#include "core/TextHandlerSupport.h"

DocumentReader& HeaderFooterText::EndLineBefore(DocumentReader& reader) {
  reader.LineEndCode = 's';
  if (reader.LineState == LineStatus::AfterCentring) {
    PutText(reader, "%");
    NewLine(reader);
  } else if (reader.LineState == LineStatus::HasText) {
    NewLine(reader);
  }
  AttrCloseTo(reader.Attributes, reader.TextStream, 0);
  return reader;
}

HeaderFooterText::HeaderFooterText(DocumentReader& reader, int kind, int occurrence)
    : reader_(reader),
      scope_(EndLineBefore(reader), NestedText::KeepAttributes | NestedText::KeepEnvelope | NestedText::KeepScript) {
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
  AttrCloseTo(reader_.Attributes, reader_.TextStream, 0);
  if (reader_.LineState == LineStatus::HasText) {
    reader_.LineEndCode = 's';
    NewLine(reader_);
  }
  HeaderFooterEnded(reader_);
  PutText(reader_, "}");
  reader_.LineEndCode = 's';
  reader_.LineEnvelope = Envelope::NestedEnd;
  NewLine(reader_);
  scope_.Leave();
  reader_.LineState = LineStatus::AfterNested;
}
