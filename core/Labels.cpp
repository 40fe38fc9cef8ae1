#include "core/Labels.h"

#include <memory>

#include "core/CapturedText.h"
#include "core/DocumentReader.h"
#include "core/RunState.h"
#include "core/TextHandlerSupport.h"
#include "utils/CharClass.h"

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

void BeginIndexEntry(DocumentReader& reader) {
  // An entry inside an entry is part of its text.
  if (reader.IndexEntryDepth++ > 0) {
    PutText(reader, "\\index{");
    return;
  }
  reader.IndexEntryText = std::make_unique<CapturedText>(reader);
  // Without memory to hold the text it is written as it comes, as it stands.
  if (!reader.IndexEntryText->Capturing()) PutText(reader, "\\index{");
}

void EndIndexEntry(DocumentReader& reader) {
  if (reader.IndexEntryDepth <= 0) return;
  if (--reader.IndexEntryDepth == 0 && reader.IndexEntryText != nullptr) {
    const bool captured = reader.IndexEntryText->Capturing();
    const std::string text = reader.IndexEntryText->Take();
    reader.IndexEntryText.reset();
    if (captured) {
      PutText(reader, "\\index{");
      PutBytes(reader, IndexEntrySpelling(text));
    }
  }
  PutText(reader, "}");
  ThisRun().IndexUsed = 1;
  reader.LineState = LineStatus::HasText;
}

std::string IndexEntrySpelling(std::string_view text) {
  std::string spelled;
  spelled.reserve(text.size() + text.size() / 4);
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      const char next = text[i + 1];
      if (next == '{' || next == '}') {
        spelled += next == '{' ? "\\textbraceleft{}" : "\\textbraceright{}";
        ++i;
        continue;
      }
      // A command's name, or the one character of a command such as \% or \" (makeindex reads a
      // quote after a backslash as an ordinary character).
      std::size_t end = i + 2;
      while (end < text.size() && IsAlpha(static_cast<unsigned char>(next)) &&
             IsAlpha(static_cast<unsigned char>(text[end])))
        ++end;
      spelled.append(text.substr(i, end - i));
      i = end - 1;
      continue;
    }
    if (c == '\\') {
      // A backslash that ends the text would take the closing brace.
      spelled += "\\textbackslash{}";
      continue;
    }
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (depth == 0) {
        spelled += "\\textbraceright{}";
        continue;
      }
      --depth;
    } else if (c == '@' || c == '!' || c == '|' || c == '"') {
      spelled += '"';
    }
    spelled += c;
  }
  spelled.append(static_cast<std::size_t>(depth), '}');
  return spelled;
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
