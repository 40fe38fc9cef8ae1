#include "core/Captions.h"

#include "core/AttributeStack.h"
#include "core/DocumentReader.h"
#include "core/NestedText.h"
#include "core/TableFile.h"
#include "core/TextHandlerSupport.h"

namespace {

struct FormTexts {
  const char* opening;
  const char* closing;
};

FormTexts TextsOf(CaptionForm form) {
  switch (form) {
    case CaptionForm::Paragraph: return {"\\par{", "}\\par"};
    case CaptionForm::BesideFormula: return {"\\qquad\\mbox{", "}"};
    case CaptionForm::Float: break;
  }
  return {"\\caption{", "}"};
}

}  // namespace

void PutCaption(DocumentReader& r, CaptionForm form, const CaptionWalk& walk) {
  const FormTexts texts = TextsOf(form);
  NestedText caption(r, NestedText::EmptyAttributes | NestedText::KeepEnvelope);
  r.NestingMode = Nesting::Text;
  PutText(r, texts.opening);
  walk.text();
  // The caption's own attributes close inside its argument; its line ends with it.
  AttrCloseTo(r.Attributes, r.TextStream, 0);
  PutText(r, texts.closing);
  PutText(r, "\n");
  r.LineEndCode = 's';
  WriteLineRecord(r);
  caption.Leave();
  r.LineState = LineStatus::Empty;
  ++r.LineCount;
  WriteAttrRecord(r);
  r.LastTabIndex = 0;

  if (!walk.label) return;
  NestedText scan(r, NestedText::EmptyAttributes);
  r.NestingMode = Nesting::Scan;
  if (walk.label()) NewLine(r);
}
