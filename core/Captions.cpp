#include "core/Captions.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/AttributeStack.h"
#include "core/CapturedText.h"
#include "core/DocumentReader.h"
#include "core/NestedText.h"
#include "core/TableFile.h"
#include "core/TextHandlerSupport.h"
#include "utils/CharClass.h"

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

// How many arguments of settings, not words, a command takes.
int SettingArguments(std::string_view command) {
  if (command == "selectlanguage" || command == "color") return 1;
  return command == "fontsize" ? 2 : 0;
}

// Skips blanks, braces, font switches and settings ("\selectlanguage{dutch}{\itshape {\bfseries ",
// "\language=\dutch "):
// what may stand before the words of a caption.
void SkipFormatting(std::string_view text, std::size_t& at) {
  while (at < text.size()) {
    const char c = text[at];
    if (c == ' ' || c == '{' || c == '}' || c == '~') {
      ++at;
    } else if (c == '\\' && at + 1 < text.size() && IsAlpha(static_cast<unsigned char>(text[at + 1]))) {
      const std::size_t name = ++at;
      while (at < text.size() && IsAlpha(static_cast<unsigned char>(text[at]))) ++at;
      // An assignment ("\language=\dutch", LaTeX 2.09's language switch) takes the value after it.
      if (at < text.size() && text[at] == '=') {
        if (++at < text.size() && text[at] == '\\') ++at;
        while (at < text.size() && IsAlnum(static_cast<unsigned char>(text[at]))) ++at;
        continue;
      }
      for (int arguments = SettingArguments(text.substr(name, at - name)); arguments > 0 && at < text.size();) {
        if (text[at] != '{' && text[at] != '[') break;
        if (text[at] == '{') --arguments;
        const std::size_t close = text.find(text[at] == '{' ? '}' : ']', at);
        at = close == std::string_view::npos ? text.size() : close + 1;
      }
    } else {
      return;
    }
  }
}

bool DigitAt(std::string_view text, std::size_t at) {
  return at < text.size() && IsDigit(static_cast<unsigned char>(text[at]));
}

}  // namespace

std::string CaptionOwnNumber(std::string_view text) {
  std::size_t at = 0;
  SkipFormatting(text, at);
  // A word before the number: "Figure", "Fig.", "Tabel".
  const std::size_t word = at;
  while (at < text.size() && IsAlpha(static_cast<unsigned char>(text[at]))) ++at;
  if (at > word) {
    if (at < text.size() && text[at] == '.') ++at;
    const std::size_t wordEnd = at;
    SkipFormatting(text, at);
    if (at == wordEnd) return {};
  }
  const bool parenthesized = at < text.size() && text[at] == '(';
  if (parenthesized) ++at;
  const std::size_t number = at;
  if (!DigitAt(text, at)) return {};
  // "7", "7.1", "7-1", "7.1a"; a point after the number ends the sentence. Parts of more than three
  // digits are years and amounts, not numbers of figures.
  for (std::size_t part = at;; ++at) {
    if (DigitAt(text, at)) {
      if (at - part >= 3) return {};
      continue;
    }
    if (at < text.size() && (text[at] == '.' || text[at] == '-') && DigitAt(text, at + 1)) {
      part = at + 1;
      continue;
    }
    if (at < text.size() && IsLower(static_cast<unsigned char>(text[at])) && !DigitAt(text, at + 1) &&
        (at + 1 >= text.size() || !IsAlpha(static_cast<unsigned char>(text[at + 1]))))
      ++at;
    break;
  }
  const std::size_t numberEnd = at;
  if (parenthesized && (at >= text.size() || text[at++] != ')')) return {};
  // The number stands alone: a blank, a sign or the end of the text follows.
  if (at < text.size() && std::string_view(" }~:.,;)").find(text[at]) == std::string_view::npos) return {};
  return std::string(text.substr(number, numberEnd - number));
}

void PutCaption(DocumentReader& r, CaptionForm form, const CaptionWalk& walk) {
  NestedText caption(r, NestedText::EmptyAttributes | NestedText::KeepEnvelope);
  r.NestingMode = Nesting::Text;
  FormTexts texts = TextsOf(form);
  CapturedText captured(r);
  // Without memory for the text the caption is written as it is converted, in its plain form.
  if (!captured.Capturing()) PutText(r, texts.opening);
  walk.text();
  // The caption's own attributes close inside its argument; its line ends with it.
  AttrCloseTo(r.Attributes, r.TextStream, 0);
  if (captured.Capturing()) {
    const std::string text = captured.Take();
    // A caption that begins with the document's own number ("Figure 7.1 ...", "(7.1)") keeps it,
    // and LaTeX adds none of its own: the number would stand twice.
    const std::string number = form == CaptionForm::Paragraph ? std::string() : CaptionOwnNumber(text);
    if (!number.empty()) {
      std::fprintf(r.TextStream, form == CaptionForm::Float ? "\\NumberedCaption{%s}{" : "\\FormulaTag{%s}{",
                   number.c_str());
      texts.closing = "}";
    } else {
      PutText(r, texts.opening);
    }
    std::fwrite(text.data(), 1, text.size(), r.TextStream);
  }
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
