#include "equations/FormulaPlacement.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "utils/CharClass.h"
#include "core/DocumentReader.h"
#include "core/Floats.h"
#include "core/LineActions.h"
#include "equations/FormulaScan.h"
#include "pictures/ObjectCodeReader.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TableFile.h"
#include "core/TexCode.h"
#include "core/TextHandlerSupport.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool Has(const std::string& text, std::string_view pattern) { return text.find(pattern) != npos; }

// Replaces every occurrence; true when there was one.
bool Replace(std::string& text, std::string_view pattern, std::string_view replacement) {
  std::size_t at = text.find(pattern);
  if (at == npos) return false;
  std::string replaced;
  std::size_t from = 0;
  for (; at != npos; at = text.find(pattern, from)) {
    replaced.append(text, from, at - from);
    replaced += replacement;
    from = at + pattern.size();
  }
  replaced.append(text, from);
  text = std::move(replaced);
  return true;
}

// Dashes and the sharp s are text: amsmath's \text keeps them so in math, else an \mbox.
void DashesAndSharpS(std::string& text) {
  if (PackageRefused(PackageAmsMath)) {
    Replace(text, "{\\rm ---{}}", "\\mbox{---}");
    Replace(text, "{\\rm --{}}", "\\mbox{--}");
    Replace(text, "\\rm \\ss{}", "\\mbox{\\ss}");
    return;
  }
  bool used = Replace(text, "{\\rm ---{}}", "\\text{---}");
  used = Replace(text, "---{}", "\\text{---}") || used;
  used = Replace(text, "{\\rm --{}}", "\\text{--}") || used;
  used = Replace(text, "--{}", "\\text{--}") || used;
  if (Has(text, "\\rm \\ss{}")) {
    used = Replace(text, "\\rm \\ss{}", "\\text{\\ss}") || used;
  } else {
    used = Replace(text, "\\ss{}", "\\text{\\ss}") || used;
  }
  if (used) UsePackage(PackageAmsMath);
}

// The dotless i and j of text are \imath and \jmath in math.
void DotlessLetters(std::string& text) {
  for (auto [letter, mathForm] : {std::pair{"\\i", "\\imath "}, {"\\j", "\\jmath "}}) {
    std::string head;
    FormulaRest rest(text);
    while (SplitAtKeyword(head, rest, letter))
      head += IsAlpha(static_cast<unsigned char>(rest.Front())) ? letter : mathForm;
    head += rest.View();
    text = std::move(head);
  }
}

// Whether a formula aligns columns at its top level, with "&" outside groups, environments and
// \left ... \right pairs. Displayed, its lines are those of an eqnarray, which has three columns;
// inline, the array of its lines needs them too.
bool AlignsColumns(std::string_view text) {
  auto commandIs = [&](std::size_t at, std::string_view word) {
    return text.substr(at).starts_with(word) &&
           (at + word.size() >= text.size() || !IsAlpha(static_cast<unsigned char>(text[at + word.size()])));
  };
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\') {
      if (commandIs(i + 1, "begin") || commandIs(i + 1, "left")) ++depth;
      if (commandIs(i + 1, "end") || commandIs(i + 1, "right")) --depth;
      ++i;  // the character after a backslash is no mark
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      --depth;
    } else if (c == '&' && depth == 0) {
      return true;
    }
  }
  return false;
}

// Writes part of a formula as TeX is to read it, whatever the document spelled (AppendMathText);
// last is the character written before it, and becomes the last one written. A line feed in it ends
// a line of the text file, which needs its record.
void PutFormulaText(DocumentReader& reader, std::string_view text, char& last) {
  std::string math(1, last);
  AppendMathText(math, text);
  const std::string_view written = std::string_view(math).substr(1);
  std::fwrite(written.data(), 1, written.size(), reader.TextStream);
  if (!written.empty()) last = written.back();
  for (char c : written)
    if (c == '\n') NewLines(reader, 1, false);
}

}  // namespace

DynString& TextToMath(DynString& text, int charset) {
  std::string math(text.Text());
  if (!math.empty() && math[0] == '$') {
    math = math.size() >= 2 ? math.substr(1, math.size() - 2) : std::string();
    // A sized delimiter must not take the next token of the formula for its own.
    bool sized = (math.size() >= 7 &&
                  (Has(math, "\\Biggl") || Has(math, "\\Biggr") || Has(math, "\\biggl") || Has(math, "\\biggr"))) ||
                 (math.size() >= 6 &&
                  (Has(math, "\\Bigl") || Has(math, "\\Bigr") || Has(math, "\\bigl") || Has(math, "\\bigr")));
    if (sized) {
      math = '{' + math + '}';
    } else {
      math += ' ';
    }
  } else if (charset == CyrillicCharset) {
    math = "{\\cyr " + math + '}';
    UsePackage(PackageCyrillic);
  } else if (Has(math, "\\'{") || Has(math, "\\v{") || Has(math, "\\r{")) {
    math = '{' + math + '}';
  } else {
    math = "{\\rm " + math + '}';
  }
  DashesAndSharpS(math);
  DotlessLetters(math);
  static constexpr std::pair<std::string_view, std::string_view> accents[] = {
      {"\\\"", "\\ddot"},
      {"\\'", "\002acute "},
      {"\\=", "\002bar "},
      {"\\.", "\002dot "},
      {"\\`", "\002grave "},
      {"\\^", "\002hat "},
      {"\\~", "\002tilde "},
      // LaTeX 2.09's ring accent, as "\\accent23U": the letter after it becomes the accent's operand.
      {"\\accent23", "\002mathring "},
      {"\\r{", "\002mathring {"},
      {"\\u{", "\002breve {"},
      {"\\v{", "\002check {"},
  };
  for (auto [accent, keyword] : accents) Replace(math, accent, keyword);
  text = math.c_str();
  return text;
}

void PutFormula(DocumentReader& reader, const char* formula, const BoxDescriptor& box) {
  if (reader.TextStream == nullptr) return;
  std::string_view text = formula != nullptr ? formula : "";
  bool multiLine = text.find(" \\nonumber ") != npos;

  if (box.Placement == BoxInline || reader.LineEnvelope == Envelope::TableRow) {
    // Inside attributes that opened math mode the formula closes their group and reopens it.
    bool inMath = reader.Attributes.mathStart != 0;
    // An empty formula would leave "$$", which opens a display.
    if (text.empty()) text = "{}";
    PutText(reader, inMath ? "}{" : " $");
    if (multiLine) PutText(reader, AlignsColumns(text) ? "\\begin{array}{rcl}" : "\\begin{array}{c}");
    char last = '{';
    PutFormulaText(reader, text, last);
    if (multiLine) PutText(reader, "\\end{array}");
    PutText(reader, inMath ? "}{\\rm " : "$ ");
    return;
  }

  DisplayedFormula display(reader, box, multiLine);
  display.Put(text);
  display.Finish();
}

DisplayedFormula::DisplayedFormula(DocumentReader& reader, const BoxDescriptor& box, bool multiLine)
    : reader_(reader), box_(box) {
  // The line the display interrupts ends in its own envelope; the display stands outside it.
  EndLineBeforeBlock(reader);

  bool captioned = box.CaptionLength != 0;
  environment_ = captioned ? (multiLine ? "eqnarray" : "equation") : (multiLine ? "eqnarray*" : "displaymath");
  if (box.BoxKind == BoxTable) {
    environment_ = "displaymath";
    PutText(reader, "\\begin{table}[htbp]");
    NewLine(reader);
  }
  std::fprintf(reader.TextStream, "\\begin{%s}", environment_);
  NewLine(reader);
}

void DisplayedFormula::PutLineText(std::string_view text) {
  if (!pending_.empty()) {
    PutFormulaText(reader_, pending_, last_);
    pending_.clear();
  }
  if (!text.empty()) PutFormulaText(reader_, text, last_);
}

void DisplayedFormula::Put(std::string_view part) {
  std::string joined;
  std::string_view text = part;
  if (!pending_.empty() && pending_.back() == '\\' && part.starts_with('\\')) {
    // The backslash held back and this one break the line.
    joined = std::move(pending_);
    pending_.clear();
    joined += part;
    text = joined;
  }
  // One line of the text file for every line of the formula.
  for (;;) {
    if (skipping_) {
      while (!text.empty() && IsSpace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
      if (text.empty()) return;
      skipping_ = false;
    }
    const std::size_t lineEnd = text.find("\\\\");
    if (lineEnd == npos) break;
    PutLineText(text.substr(0, lineEnd));
    PutText(reader_, "\\\\");
    last_ = '\\';
    NewLine(reader_);
    text.remove_prefix(lineEnd + 2);
    skipping_ = true;
    lineHasText_ = false;
  }
  // Nothing new: a backslash held back stays held.
  if (text.empty()) return;
  if (!lineHasText_ &&
      std::all_of(text.begin(), text.end(), [](char c) { return IsSpace(static_cast<unsigned char>(c)); })) {
    pending_ += text;
    return;
  }
  lineHasText_ = true;
  const bool holdBackslash = text.ends_with('\\');
  if (holdBackslash) text.remove_suffix(1);
  PutLineText(text);
  if (holdBackslash) pending_.assign(1, '\\');
}

void DisplayedFormula::Finish() {
  // A formula that ends with a line break has no last line: an empty one would end the paragraph
  // inside the environment.
  if (lineHasText_) {
    PutLineText({});
    NewLine(reader_);
  }
  pending_.clear();
  lineHasText_ = false;
  skipping_ = false;

  // Only the WordPerfect readers keep captions, and their labels, in their input.
  auto* objects = dynamic_cast<ObjectCodeReader*>(&reader_);
  if (objects != nullptr) objects->WriteCaptionLabel(box_);

  std::fprintf(reader_.TextStream, "\\end{%s}", environment_);
  if (box_.BoxKind == BoxTable) {
    NewLine(reader_);
    if (box_.CaptionLength != 0) {
      reader_.Input.Seek(box_.CaptionPosition);
      if (objects != nullptr) objects->WriteCaption(box_.CaptionLength);
    }
    PutText(reader_, "\\end{table}");
  }
  NewLine(reader_);
}
