#include "core/HeaderFooterText.h"

#include "core/AttributeStack.h"
#include "core/FeatureHandlers.h"
#include "core/LineActions.h"
#include "core/RunState.h"
#include "core/TableFile.h"
#include "core/TextHandlerSupport.h"

DocumentReader& HeaderFooterText::EndLineBefore(DocumentReader& reader, const Options& options) {
  const bool ownLines = options.layout == Layout::OwnLines;
  // Attributes left open hold the header in their group, whatever environment it leaves.
  const bool leaves = (!ownLines || options.outerAttributes == OuterAttributes::Closed) &&
                      InBodyEnvironment(reader.LineEnvelope);
  if (ownLines) reader.LineEndCode = 's';
  // In the line, the attributes close in the line that goes on.
  else AttrCloseTo(reader.Attributes, reader.TextStream, 0);
  // The line a centring left open ends as the environment does, when the header leaves it.
  if (reader.LineState == LineStatus::AfterCentring && !leaves) {
    if (ownLines && options.centredLineEnd == CentredLineEnd::StructuralLine) std::fputc('%', reader.TableStream);
    PutText(reader, "%");
    NewLine(reader);
  } else if (reader.LineState == LineStatus::HasText) {
    NewLine(reader);
  }
  if (!ownLines) reader.LineEndCode = 's';
  else if (options.outerAttributes == OuterAttributes::Closed) AttrCloseTo(reader.Attributes, reader.TextStream, 0);
  if (leaves) LeaveBodyEnvironment(reader);
  return reader;
}

bool HeaderFooterText::InBodyEnvironment(Envelope envelope) {
  return envelope != Envelope::Plain && envelope != Envelope::TableRow && envelope != Envelope::NestedLine &&
         envelope != Envelope::NestedEnd;
}

// A header stands in no environment of the body: fancyhdr's definitions hold only in the group
// they are made in, and a group of the body would undo them at its end. A structural line in no
// envelope comes first, at which the second pass ends the environment; the envelope stays, and the
// lines after the header begin it again. A table's row cannot end there, and keeps the header.
void HeaderFooterText::LeaveBodyEnvironment(DocumentReader& reader) {
  const Envelope envelope = reader.LineEnvelope;
  reader.LineEnvelope = Envelope::Plain;
  std::fputc('%', reader.TableStream);
  PutText(reader, "%");
  NewLine(reader);
  reader.LineEnvelope = envelope;
}

unsigned HeaderFooterText::Keeps(const Options& options) {
  if (options.layout == Layout::InLine)
    return NestedText::EmptyAttributes | NestedText::KeepEnvelope | NestedText::KeepScript;
  const unsigned keeps = NestedText::KeepAttributes | NestedText::KeepEnvelope;
  return options.script == ScriptInside::Carried ? keeps : keeps | NestedText::KeepScript;
}

bool HeaderFooterText::StepsOutOf(Envelope envelope) { return envelope != Envelope::Plain; }

HeaderFooterText::HeaderFooterText(DocumentReader& reader, int kind, int occurrence, const Options& options)
    : reader_(reader), options_(options), scope_(EndLineBefore(reader, options), Keeps(options)) {
  if (options.layout == Layout::InLine) {
    if (StepsOutOf(reader.LineEnvelope)) OpenNestedLines(reader);
    WriteHeaderFooter(kind, occurrence);
    reader.NestingMode = Nesting::Text;
    reader.LineState = LineStatus::AfterNested;
    return;
  }
  // The header is set on every page, where no script switch of the text around it holds.
  if (options.script == ScriptInside::Latin && reader.CurrentScript >= ScriptCyrillic &&
      reader.CurrentScript <= ScriptArabic)
    reader.CurrentScript = ScriptLatin;
  AttrStackInit(reader.Attributes);
  WriteHeaderFooter(kind, occurrence);
  OpenNestedLines(reader);
  reader.NestingMode = Nesting::Text;
}

// fancyhdr's settings hold only in the group they are made in: in a table's cell, which ends before
// the page is made, they are made global. The program's own style sets its texts globally anyway.
void HeaderFooterText::WriteHeaderFooter(int kind, int occurrence) {
  global_ = scope_.OuterEnvelope() == Envelope::TableRow && !PackageRefused(PackageFancyhdr);
  if (global_) PutText(reader_, "\\GlobalHeadFoot{");
  HeaderFooter(reader_, kind, occurrence);
}

// A declaration at the paragraph's end sets the whole paragraph, which the style (or fancyhdr's
// field) ends after the argument; inside the text's groups it would end with them. The blank that
// ended the text's last paragraph goes, so that the text stands in the middle or at the margin.
void HeaderFooterText::WriteAlignment() {
  if (alignment_ == Envelope::Centred || alignment_ == Envelope::CentredLine) PutText(reader_, "\\unskip\\centering");
  else if (alignment_ == Envelope::FlushRight) PutText(reader_, "\\unskip\\raggedleft");
}

void HeaderFooterText::Close() {
  if (closed_) return;
  closed_ = true;
  if (options_.layout == Layout::InLine) CloseInLine();
  else CloseOwnLines();
}

void HeaderFooterText::CloseInLine() {
  AttrCloseTo(reader_.Attributes, reader_.TextStream, 0);
  WriteAlignment();
  // A header in an aligned block ends its lines in the block's envelope, the brace on a line of
  // its own.
  const bool aligned = reader_.LineEnvelope != Envelope::Plain;
  if (aligned) {
    reader_.LineEndCode = 's';
    NewLine(reader_);
  }
  PutText(reader_, global_ ? "}}" : "}");
  if (aligned) {
    reader_.LineEnvelope = Envelope::Plain;
    NewLine(reader_);
  }
  if (StepsOutOf(scope_.OuterEnvelope())) CloseNestedLines(reader_);
  scope_.Leave();
  reader_.LineState = LineStatus::AfterNested;
}

void HeaderFooterText::CloseOwnLines() {
  AttrCloseTo(reader_.Attributes, reader_.TextStream, 0);
  WriteAlignment();
  if (reader_.LineState == LineStatus::HasText) {
    reader_.LineEndCode = 's';
    NewLine(reader_);
  }
  if (options_.lines == HeaderLines::Counted) HeaderFooterEnded(reader_);
  PutText(reader_, global_ ? "}}" : "}");
  CloseNestedLines(reader_);
  scope_.Leave();
  reader_.LineState = LineStatus::AfterNested;
}
