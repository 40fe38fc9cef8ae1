#include "core/TableWidths.h"

#include <algorithm>
#include <charconv>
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

// The indents of LaTeX's lists at eleven points (\leftmargini ... \leftmarginiv: 2.5em, 2.2em,
// 1.87em, 1.7em), in millimetres: an item's text stands that far in from the cell's left side, its
// label in that room.
constexpr float ListIndents[] = {9.7f, 8.5f, 7.3f, 6.6f};
// Lists deeper than LaTeX nests them indent as the deepest does.
constexpr float DeeperListIndent = 6.6f;

bool IsListEnvironment(std::string_view argument) { return argument == "{itemize}" || argument == "{enumerate}"; }
// The width below which a picture in a narrowed column would no longer show what it is.
constexpr float LeastPictureWidth = 3.0f;

// Commands whose arguments set no words of the cell, with the number of those arguments.
struct SilentCommand {
  std::string_view name;
  int arguments;
};
constexpr SilentCommand SilentCommands[] = {
    {"begin", 1},      {"end", 1},      {"label", 1},     {"ref", 1},      {"pageref", 1},     {"multicolumn", 2},
    {"TableColumn", 3}, {"hspace", 1},  {"vspace", 1},    {"selectlanguage", 1}, {"color", 1}, {"textcolor", 1},
    {"fontsize", 2},   {"footnote", 1}, {"footnotetext", 1}, {"FootnoteAfter", 1}, {"endnote", 1}, {"index", 1},
    {"includegraphics", 1}, {"epsfig", 1}, {"resizebox", 2}, {"FitPicture", 2}, {"rule", 2}, {"raisebox", 1},
    // A header or footer met in a cell is set on the page, not in the cell.
    {"headtext", 2},   {"foottext", 2}, {"fancyhead", 1}, {"fancyfoot", 1}, {"GlobalHeadFoot", 1},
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

// Millimetres in a unit of length, or 0 for one that is not absolute.
float UnitMm(std::string_view unit) {
  if (unit.starts_with("mm")) return 1.0f;
  if (unit.starts_with("cm")) return 10.0f;
  if (unit.starts_with("in")) return 25.4f;
  if (unit.starts_with("pt") || unit.starts_with("bp")) return 25.4f / 72.0f;
  return 0;
}

// The length at the start of s ("3.33cm", "\FitWidth{3.33cm}") in millimetres; 0 for one relative
// to the line ("\linewidth", "0.50\linewidth"), which asks the column for no width of its own.
float LengthMm(std::string_view s) {
  constexpr std::string_view Fitted = "\\FitWidth{";
  if (s.starts_with(Fitted)) s.remove_prefix(Fitted.size());
  float number = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), number);
  if (error != std::errc() || number <= 0) return 0;
  return number * UnitMm(s.substr(static_cast<std::size_t>(end - s.data())));
}

// The width a picture command asks for, from its arguments (the text its silent arguments span).
float PictureWidth(std::string_view name, std::string_view arguments) {
  if (name == "resizebox" || name == "FitPicture") {
    const std::size_t open = arguments.find('{');
    return open == std::string_view::npos ? 0 : LengthMm(arguments.substr(open + 1));
  }
  if (name != "includegraphics" && name != "epsfig") return 0;
  constexpr std::string_view Width = "width=";
  const std::size_t at = arguments.find(Width);
  return at == std::string_view::npos ? 0 : LengthMm(arguments.substr(at + Width.size()));
}

class Measuring {
 public:
  void Letter(float width) {
    // A blank counts between words, not at a line's start or end.
    if (blank_ && line_ + word_ > 0) line_ += BlankWidth;
    blank_ = false;
    word_ += width;
  }
  void Blank() {
    EndWord();
    blank_ = true;
  }
  // A place inside a word where the line may break: the word so far is a word of its own.
  void WordBreak() { EndWord(); }
  // A picture is a box of its own in the line, apart from the words beside it.
  void Picture(float width) {
    EndWord();
    if (blank_ && line_ > 0) line_ += BlankWidth;
    blank_ = false;
    line_ += width;
    result_.widestPicture = std::max(result_.widestPicture, width);
  }
  void LineBreak() {
    EndWord();
    blank_ = false;
    if (line_ > 0) result_.longestLine = std::max(result_.longestLine, indent_ + line_);
    line_ = 0;
  }
  // A list begins or ends: the lines of its items stand further in from the cell's side.
  void BeginList() {
    LineBreak();
    indent_ += lists_ < std::size(ListIndents) ? ListIndents[lists_] : DeeperListIndent;
    ++lists_;
  }
  void EndList() {
    LineBreak();
    if (lists_ == 0) return;
    --lists_;
    indent_ -= lists_ < std::size(ListIndents) ? ListIndents[lists_] : DeeperListIndent;
  }
  TextMeasure Result() {
    LineBreak();
    return result_;
  }

 private:
  void EndWord() {
    if (word_ > 0) result_.widestWord = std::max(result_.widestWord, indent_ + word_);
    line_ += word_;
    word_ = 0;
  }

  TextMeasure result_;
  float line_ = 0;
  float word_ = 0;
  bool blank_ = false;
  float indent_ = 0;
  std::size_t lists_ = 0;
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
      // A place the text gave a run without blanks to end a line (after a sign of code, a path).
      else if (name == "allowbreak" || name == "FillBreak") m.WordBreak();
      // The blanks after a command's name end the name.
      while (end < s.size() && s[end] == ' ') ++end;
      const std::size_t arguments = end;
      for (int k = SilentArguments(name); k > 0; --k) end = SkipArgument(s, end);
      if (IsListEnvironment(s.substr(arguments, end - arguments))) {
        if (name == "begin") m.BeginList();
        if (name == "end") m.EndList();
      }
      if (const float width = PictureWidth(name, s.substr(arguments, end - arguments)); width > 0) m.Picture(width);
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
      // A long token may break after these in a cell.
      if (symbol == '%' || symbol == '_') m.WordBreak();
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
    // TeX breaks after a hyphen, and a long token in a cell after "(".
    if (c == '-' || c == '(') m.WordBreak();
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
  // A column whose text fits its even share of what is left takes all it wants, and leaves the rest
  // to the others; those that want more share it between what they need and what they want.
  float rest = lineWidth - known;
  std::vector<bool> settled(n, false);
  for (bool changed = true; changed;) {
    changed = false;
    std::size_t open = 0;
    for (std::size_t i = 0; i < n; ++i) open += given[i] <= 0 && !settled[i];
    if (open == 0) break;
    const float even = rest / static_cast<float>(open);
    for (std::size_t i = 0; i < n; ++i) {
      if (given[i] > 0 || settled[i] || most[i] > even) continue;
      settled[i] = true;
      widths[i] = most[i];
      rest -= most[i];
      leastSum -= least[i];
      mostSum -= most[i];
      changed = true;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (given[i] > 0 || settled[i]) continue;
    if (leastSum < rest) widths[i] = least[i] + (most[i] - least[i]) * (rest - leastSum) / (mostSum - leastSum);
    else widths[i] = least[i];
  }
  return widths;
}

namespace {

// Narrows a table wider than the line towards floor (each width at least its floor), every column
// giving up the same share of what it holds beyond its floor.
void NarrowTowards(std::span<float> widths, std::span<const float> floor, float lineWidth) {
  float total = 0;
  float spare = 0;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    total += widths[i];
    spare += widths[i] - floor[i];
  }
  if (total <= lineWidth || spare <= 0) return;
  const float kept = 1.0f - std::min(1.0f, (total - lineWidth) / spare);
  for (std::size_t i = 0; i < widths.size(); ++i) widths[i] = floor[i] + (widths[i] - floor[i]) * kept;
}

}  // namespace

void FitWordsToLine(std::span<float> widths, std::span<const TextMeasure> text, float lineWidth) {
  std::vector<float> words(widths.size());
  std::vector<float> wanted(widths.size());
  for (std::size_t i = 0; i < widths.size(); ++i) {
    const TextMeasure measure = i < text.size() ? text[i] : TextMeasure{};
    // A picture narrows with its column but keeps a small size, below which it would be lost.
    words[i] = std::max(measure.widestWord, std::min(measure.widestPicture, LeastPictureWidth)) + ColumnPadding;
    wanted[i] = std::max(measure.widestWord, measure.widestPicture) + ColumnPadding;
    widths[i] = std::max(widths[i], wanted[i]);
  }
  NarrowTowards(widths, wanted, lineWidth);
  NarrowTowards(widths, words, lineWidth);
}
