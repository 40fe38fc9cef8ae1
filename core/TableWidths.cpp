#include "core/TableWidths.h"

#include <algorithm>
#include <cstddef>

#include "utils/CharClass.h"

namespace {

// Estimated widths of the letters at eleven points, in millimetres: capitals and the wide lower-case
// letters more, the narrow ones and the stops less. The estimate errs on the wide side.
float LetterWidth(unsigned char c) {
  if (c == 'M' || c == 'W' || c == 'm' || c == 'w') return 3.4f;
  if (c >= 'A' && c <= 'Z') return 2.8f;
  if (c == 'i' || c == 'l' || c == 'j' || c == '.' || c == ',' || c == ':' || c == ';' || c == '\'' || c == '!' ||
      c == '|')
    return 1.2f;
  if (c >= 0x80 && c < 0xC0) return 0;  // the rest of a UTF-8 character
  return 2.0f;
}

constexpr float BlankWidth = 1.4f;

// Commands whose arguments set no words of the cell, with the number of those arguments.
struct SilentCommand {
  std::string_view name;
  int arguments;
};
constexpr SilentCommand SilentCommands[] = {
    {"begin", 1},      {"end", 1},      {"label", 1},     {"ref", 1},      {"pageref", 1},     {"multicolumn", 2},
    {"TableColumn", 3}, {"hspace", 1},  {"vspace", 1},    {"selectlanguage", 1}, {"color", 1}, {"textcolor", 1},
    {"fontsize", 2},   {"footnote", 1}, {"footnotetext", 1}, {"FootnoteAfter", 1}, {"endnote", 1}, {"index", 1},
    {"includegraphics", 1}, {"rule", 2}, {"raisebox", 1},
};

bool IsLineBreakCommand(std::string_view name) {
  return name == "newline" || name == "par" || name == "linebreak" || name == "tabularnewline";
}

int SilentArguments(std::string_view name) {
  for (const SilentCommand& command : SilentCommands)
    if (command.name == name) return command.arguments;
  return 0;
}

// Moves past one argument at i: an optional one in brackets first, then a braced group (nested
// braces and escaped ones counted) or a single character.
std::size_t SkipArgument(std::string_view s, std::size_t i) {
  while (i < s.size() && s[i] == ' ') ++i;
  if (i < s.size() && s[i] == '[') {
    const std::size_t close = s.find(']', i);
    i = close == std::string_view::npos ? s.size() : close + 1;
  }
  if (i >= s.size()) return i;
  if (s[i] != '{') return i + 1;
  int depth = 0;
  for (; i < s.size(); ++i) {
    if (s[i] == '\\') {
      ++i;
      continue;
    }
    if (s[i] == '{') ++depth;
    if (s[i] == '}' && --depth == 0) return i + 1;
  }
  return s.size();
}

class Measuring {
 public:
  void Letter(float width) { word_ += width; }
  void Blank() {
    EndWord();
    line_ += BlankWidth;
  }
  void LineBreak() {
    EndWord();
    result_.longestLine = std::max(result_.longestLine, line_);
    line_ = 0;
  }
  TextMeasure Result() {
    LineBreak();
    return result_;
  }

 private:
  void EndWord() {
    result_.widestWord = std::max(result_.widestWord, word_);
    line_ += word_;
    word_ = 0;
  }

  TextMeasure result_;
  float line_ = 0;
  float word_ = 0;
};

}  // namespace

TextMeasure MeasureCellText(std::string_view s) {
  Measuring m;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '\\' && i + 1 < s.size() && IsAlpha(static_cast<unsigned char>(s[i + 1]))) {
      std::size_t end = i + 1;
      while (end < s.size() && IsAlpha(static_cast<unsigned char>(s[end]))) ++end;
      const std::string_view name = s.substr(i + 1, end - i - 1);
      if (IsLineBreakCommand(name)) m.LineBreak();
      for (int k = SilentArguments(name); k > 0; --k) end = SkipArgument(s, end);
      i = end;
      continue;
    }
    if (c == '\\') {
      const unsigned char symbol = i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : ' ';
      if (symbol == '\\') m.LineBreak();
      else if (symbol == ' ') m.Blank();
      // Accents take no width of their own; escaped signs are one letter.
      else if (std::string_view("'`^\"~=.").find(static_cast<char>(symbol)) == std::string_view::npos)
        m.Letter(LetterWidth(symbol));
      i += 2;
      continue;
    }
    if (c == '%') {
      const std::size_t end = s.find('\n', i);
      i = end == std::string_view::npos ? s.size() : end + 1;
      continue;
    }
    if (c == ' ' || c == '\n' || c == '\t' || c == '&') m.Blank();
    else if (c == '~') m.Letter(BlankWidth);
    else if (c != '{' && c != '}' && c != '$') m.Letter(LetterWidth(c));
    ++i;
  }
  return m.Result();
}

std::vector<float> FitColumnWidths(std::span<const float> given, std::span<const TextMeasure> text, float lineWidth) {
  const std::size_t n = given.size();
  std::vector<float> widths(n, 0.0f);
  std::vector<float> least(n, 0.0f);  // what a column cannot do with less of
  std::vector<float> most(n, 0.0f);   // what it wants for its longest line
  float known = 0;
  float deficit = 0;
  float leastSum = 0;
  float mostSum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const TextMeasure measure = i < text.size() ? text[i] : TextMeasure{};
    least[i] = measure.widestWord + ColumnPadding;
    if (given[i] > 0) {
      widths[i] = given[i];
      known += given[i];
      deficit += std::max(0.0f, least[i] - given[i]);
      continue;
    }
    // An empty column keeps a little room, so that no share is nothing.
    least[i] = std::max(least[i], ColumnPadding + 2.0f);
    most[i] = std::max(least[i], measure.longestLine + ColumnPadding);
    leastSum += least[i];
    mostSum += most[i];
  }
  // A column of the document's width widens to its widest word as far as the line has room.
  const float room = lineWidth - known - leastSum;
  if (deficit > 0 && room > 0) {
    const float grant = std::min(1.0f, room / deficit);
    for (std::size_t i = 0; i < n; ++i) {
      if (given[i] <= 0 || least[i] <= given[i]) continue;
      const float added = (least[i] - given[i]) * grant;
      widths[i] += added;
      known += added;
    }
  }
  const float rest = lineWidth - known;
  for (std::size_t i = 0; i < n; ++i) {
    if (given[i] > 0) continue;
    if (mostSum <= rest) widths[i] = most[i];
    else if (leastSum < rest) widths[i] = least[i] + (most[i] - least[i]) * (rest - leastSum) / (mostSum - leastSum);
    else widths[i] = least[i];
  }
  return widths;
}
