#include "core/Labels.h"

#include "core/DocumentReader.h"
#include "core/RunState.h"
#include "core/TextHandlerSupport.h"

void BeginLabel(DocumentReader& reader) { PutText(reader, LineHoldsText(reader) ? " \\label{" : "\\label{"); }

void EndLabel(DocumentReader& reader) {
  PutText(reader, "}");
  if (reader.LineState == LineStatus::Empty) reader.LineState = LineStatus::InTableRow;
}

void BeginReference(DocumentReader& reader, ReferenceKind kind) {
  PutText(reader, kind == ReferenceKind::Page ? " \\pageref{" : " \\ref{");
}

void EndReference(DocumentReader& reader) {
  PutText(reader, "}");
  reader.LineState = LineStatus::HasText;
}

void BeginIndexEntry(DocumentReader& reader) { PutText(reader, "\\index{"); }

void EndIndexEntry(DocumentReader& reader) {
  PutText(reader, "}");
  ThisRun().IndexUsed = 1;
  reader.LineState = LineStatus::HasText;
}

DynString LetterLabel(int n, char first) {
  if (n < 0) n = 0;
  // Bijective base 26, so that every n has exactly one spelling.
  char letters[16];
  int length = 0;
  for (long long k = static_cast<long long>(n) + 1; k > 0 && length < static_cast<int>(sizeof letters); k = (k - 1) / 26)
    letters[length++] = static_cast<char>(first + (k - 1) % 26);
  DynString label(length);
  for (int i = length - 1; i >= 0; --i) label += letters[i];
  return label;
}
