#include "equations/FormulaLayout.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

#include "utils/CharClass.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;

// Opens and closes a placeholder; the document's equation text holds no control characters but
// line ends, and the keyword passes take digits for no keyword.
constexpr char PlaceholderMark = '\x03';
constexpr char AccentMark = '\x02';
constexpr char DocumentBackslash = '\x01';

bool IsIn(char c, std::string_view set) { return c != '\0' && set.find(c) != npos; }
bool IsLetter(char c) { return IsAlpha(static_cast<unsigned char>(c)); }

// Where each "{" of text is closed (npos when it is not), found in one pass.
std::vector<std::size_t> ClosingBraces(std::string_view text) {
  std::vector<std::size_t> closing(text.size(), npos);
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '{') {
      open.push_back(i);
    } else if (text[i] == '}' && !open.empty()) {
      closing[open.back()] = i;
      open.pop_back();
    }
  }
  return closing;
}

// Writes quoted text: plain runs as the text of an \mbox, which works in LaTeX 2e and 2.09 alike,
// behind placeholders; the LaTeX of the character conversion as it stands.
class QuotedText {
 public:
  QuotedText(std::string& hidden, std::vector<std::string>& texts) : hidden_(hidden), texts_(texts) {}

  void Write(std::string_view quoted) {
    std::vector<std::size_t> closing = ClosingBraces(quoted);
    // How many characters of the conversion's own LaTeX come before each position: a group holds
    // some when the count differs at its ends.
    std::vector<std::size_t> converted(quoted.size() + 1, 0);
    for (std::size_t i = 0; i < quoted.size(); ++i)
      converted[i + 1] = converted[i] + (quoted[i] == '\\' || quoted[i] == AccentMark ? 1 : 0);
    std::size_t i = 0;
    while (i < quoted.size()) {
      char c = quoted[i];
      char next = i + 1 < quoted.size() ? quoted[i + 1] : '\0';
      if (c == DocumentBackslash) {
        // A doubled backslash prints one; a single one only kept the next character from meaning
        // anything, and in quotes nothing means anything.
        if (next == DocumentBackslash) {
          run_ += "$\\backslash$";
          ++i;
        }
        ++i;
      } else if (c == '\\' && IsIn(next, "$%&#{}_")) {
        run_ += c;  // a sign the reader or the converter escaped reads the same in text
        run_ += next;
        i += 2;
      } else if (c == '\\' || c == AccentMark) {
        std::size_t end = CommandEnd(quoted, closing, i);
        Math(quoted.substr(i, end - i));
        i = end;
      } else if (c == '{' && closing[i] != npos && converted[closing[i]] != converted[i]) {
        Math(quoted.substr(i, closing[i] + 1 - i));
        i = closing[i] + 1;
      } else {
        Plain(c);
        ++i;
      }
    }
    Flush();
  }

 private:
  // A command of the character conversion with the groups that follow it, or with the blank that
  // ends its name.
  static std::size_t CommandEnd(std::string_view quoted, const std::vector<std::size_t>& closing, std::size_t at) {
    std::size_t end = at + 1;
    while (end < quoted.size() && IsLetter(quoted[end])) ++end;
    if (end == at + 1) return std::min(end + 1, quoted.size());  // a backslash and a sign
    std::size_t name = end;
    while (end < quoted.size() && quoted[end] == '{' && closing[end] != npos) end = closing[end] + 1;
    if (end == name && end < quoted.size() && quoted[end] == ' ') ++end;
    return end;
  }

  void Plain(char c) {
    switch (c) {
      case '#': run_ += "\\#"; break;
      case '&': run_ += "\\&"; break;
      case '_': run_ += "\\_"; break;
      case '%': run_ += "\\%"; break;
      case '$': run_ += "\\$"; break;
      case '{': run_ += "\\{"; break;
      case '}': run_ += "\\}"; break;
      case '^': run_ += "\\^{}"; break;
      case '~': run_ += "\\~{}"; break;
      // The text fonts of LaTeX 2.09 have other characters in these places.
      case '<':
      case '>':
      case '|':
        run_ += '$';
        run_ += c;
        run_ += '$';
        break;
      default: run_ += c; break;
    }
  }

  void Math(std::string_view latex) {
    Flush();
    hidden_ += latex;
  }

  void Flush() {
    if (run_.empty()) return;
    hidden_ += PlaceholderMark;
    hidden_ += std::to_string(texts_.size());
    hidden_ += PlaceholderMark;
    texts_.push_back("\\mbox{" + run_ + "}");
    run_.clear();
  }

  std::string& hidden_;
  std::vector<std::string>& texts_;
  std::string run_;
};

// The delimiters that TeX takes after \left and \right, by their command names.
constexpr std::string_view DelimiterNames[] = {
    "langle",     "rangle",     "lfloor",    "rfloor",    "lceil",     "rceil",       "vert",
    "Vert",       "lbrace",     "rbrace",    "lbrack",    "rbrack",    "lgroup",      "rgroup",
    "backslash",  "uparrow",    "Uparrow",   "downarrow", "Downarrow", "updownarrow", "Updownarrow",
    "lmoustache", "rmoustache", "arrowvert", "Arrowvert", "bracevert",
};

// The length of the delimiter at the start of text; 0 when there is none.
std::size_t DelimiterLength(std::string_view text) {
  if (text.empty()) return 0;
  if (IsIn(text[0], "()[]<>|/.")) return 1;
  if (text[0] != '\\' || text.size() < 2) return 0;
  if (IsIn(text[1], "{}|")) return 2;
  std::size_t end = 1;
  while (end < text.size() && IsLetter(text[end])) ++end;
  std::string_view name = text.substr(1, end - 1);
  return std::find(std::begin(DelimiterNames), std::end(DelimiterNames), name) != std::end(DelimiterNames) ? end : 0;
}

// How many columns an array preamble makes; 0 when it cannot be told.
int PreambleColumns(std::string_view preamble) {
  std::vector<std::size_t> closing = ClosingBraces(preamble);
  int columns = 0;
  for (std::size_t i = 0; i < preamble.size(); ++i) {
    char c = preamble[i];
    if (c == '*') return 0;
    if (IsIn(c, "lcrpmb")) ++columns;
    // The argument of a column with a width, or of text between columns, holds no columns.
    if (IsIn(c, "pmb@!") && i + 1 < preamble.size() && closing[i + 1] != npos) i = closing[i + 1];
  }
  return columns;
}

enum class Scope { Plain, Group, Delimited, Alignment };

struct Frame {
  Scope scope;
  int columns = 0;               // of an alignment; 0 for as many as there are
  int tabs = 0;                  // "&" in its current row
  std::size_t contentStart = 0;  // in the output
  bool stacked = false;          // it held a line break and became an array
};

class AlignmentFitter {
 public:
  AlignmentFitter(std::string_view text, bool multiLine) : text_(text) {
    frames_.push_back(multiLine ? Frame{Scope::Alignment, 3} : Frame{Scope::Plain});
  }

  bool Run(std::string& fitted) {
    while (at_ < text_.size()) {
      char c = text_[at_];
      if (c == '\\') {
        Command();
      } else if (c == '{') {
        Take(1);
        Open(Scope::Group);
      } else if (c == '}') {
        CloseGroup();
        Take(1);
      } else if (c == '&') {
        Tab();
      } else {
        Take(1);
      }
    }
    while (frames_.size() > 1) Close();
    fitted = Insert();
    return delimiterAdded_;
  }

 private:
  bool WordAt(std::size_t at, std::string_view word) const {
    return text_.substr(at).starts_with(word) &&
           (at + word.size() >= text_.size() || !IsLetter(text_[at + word.size()]));
  }

  void Take(std::size_t n) {
    n = std::min(n, text_.size() - at_);
    out_ += text_.substr(at_, n);
    at_ += n;
  }

  void Open(Scope scope, int columns = 0) {
    Frame frame{scope, columns};
    frame.contentStart = out_.size();
    frames_.push_back(frame);
    if (scope == Scope::Group) ++openGroups_;
  }

  void Close() {
    if (frames_.back().stacked) out_ += "\\end{array}";
    if (frames_.back().scope == Scope::Group) --openGroups_;
    frames_.pop_back();
  }

  // A "}" closes the innermost group, and what was left open inside it.
  void CloseGroup() {
    if (openGroups_ == 0) return;
    while (frames_.back().scope != Scope::Group) Close();
    Close();
  }

  void Tab() {
    Frame& frame = frames_.back();
    ++at_;
    if (frame.scope == Scope::Alignment && (frame.columns == 0 || frame.tabs + 1 < frame.columns)) {
      ++frame.tabs;
      out_ += '&';
    } else {
      out_ += ' ';
    }
  }

  void LineBreak() {
    Frame& frame = frames_.back();
    if ((frame.scope == Scope::Group || frame.scope == Scope::Delimited) && !frame.stacked) {
      frame.stacked = true;
      insertions_.push_back(frame.contentStart);
    }
    frame.tabs = 0;
    Take(2);
  }

  void Command() {
    std::size_t name = at_ + 1;
    if (name < text_.size() && text_[name] == '\\') return LineBreak();
    if (WordAt(name, "left")) return Delimiter(4, true);
    if (WordAt(name, "right")) return Delimiter(5, false);
    if (WordAt(name, "begin") && text_.substr(name + 5).starts_with("{array}{")) return BeginArray();
    if (WordAt(name, "end") && text_.substr(name + 3).starts_with("{array}")) {
      if (frames_.size() > 1 && frames_.back().scope == Scope::Alignment) frames_.pop_back();
      return Take(11);
    }
    if (WordAt(name, "iffalse")) {
      // Hidden text, as the column format of a matrix: TeX skips it, marks and all.
      std::size_t fi = name;
      while ((fi = text_.find("\\fi", fi)) != npos && !WordAt(fi + 1, "fi")) ++fi;
      return Take(fi == npos ? npos : fi + 3 - at_);
    }
    std::size_t end = name;
    while (end < text_.size() && IsLetter(text_[end])) ++end;
    Take(std::max<std::size_t>(end, name + 1) - at_);  // a name, or an escaped sign
  }

  void Delimiter(std::size_t length, bool left) {
    if (!left && frames_.back().scope == Scope::Delimited) Close();
    Take(1 + length);
    std::size_t blanks = 0;
    while (at_ + blanks < text_.size() && IsSpace(static_cast<unsigned char>(text_[at_ + blanks]))) ++blanks;
    std::size_t delimiter = DelimiterLength(text_.substr(at_ + blanks));
    if (delimiter == 0) {
      out_ += " .";
      delimiterAdded_ = true;
    } else {
      Take(blanks + delimiter);
    }
    if (left) Open(Scope::Delimited);
  }

  void BeginArray() {
    std::size_t preamble = at_ + 13;  // after "\begin{array}"
    std::size_t end = preamble;
    for (int depth = 0; end < text_.size(); ++end) {
      if (text_[end] == '{') ++depth;
      if (text_[end] == '}' && --depth == 0) break;
    }
    if (end == text_.size()) return Take(13);
    int columns = PreambleColumns(text_.substr(preamble + 1, end - preamble - 1));
    Take(end + 1 - at_);
    Open(Scope::Alignment, columns);
  }

  // The output with "\begin{array}{c}" at the start of every stacked group.
  std::string Insert() {
    std::sort(insertions_.begin(), insertions_.end());
    std::string result;
    std::size_t copied = 0;
    for (std::size_t at : insertions_) {
      result.append(out_, copied, at - copied);
      result += "\\begin{array}{c}";
      copied = at;
    }
    result.append(out_, copied);
    return result;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::string out_;
  std::vector<Frame> frames_;
  std::vector<std::size_t> insertions_;
  int openGroups_ = 0;
  bool delimiterAdded_ = false;
};

}  // namespace

std::vector<std::string> HideQuotedText(std::string& formula) {
  std::vector<std::string> texts;
  std::string hidden;
  QuotedText quoted(hidden, texts);
  for (std::size_t i = 0; i < formula.size(); ++i) {
    char c = formula[i];
    if (c == PlaceholderMark) continue;
    std::size_t close = npos;
    if (c == '"' && (i == 0 || (formula[i - 1] != '\\' && formula[i - 1] != DocumentBackslash)))
      close = formula.find('"', i + 1);
    if (close == npos) {
      hidden += c;
      continue;
    }
    quoted.Write(std::string_view(formula).substr(i + 1, close - i - 1));
    i = close;
  }
  formula = std::move(hidden);
  return texts;
}

void ShowQuotedText(std::string& formula, const std::vector<std::string>& texts) {
  if (formula.find(PlaceholderMark) == npos) return;
  std::string shown;
  for (std::size_t i = 0; i < formula.size(); ++i) {
    if (formula[i] != PlaceholderMark) {
      shown += formula[i];
      continue;
    }
    std::size_t end = i + 1;
    std::size_t index = 0;
    while (end < formula.size() && IsDigit(static_cast<unsigned char>(formula[end])) && index < texts.size())
      index = index * 10 + static_cast<std::size_t>(formula[end++] - '0');
    if (end > i + 1 && end < formula.size() && formula[end] == PlaceholderMark && index < texts.size()) {
      shown += texts[index];
      i = end;
    }
  }
  formula = std::move(shown);
}

bool FitAlignment(std::string& formula, bool multiLine) {
  std::string fitted;
  bool delimiterAdded = AlignmentFitter(formula, multiLine).Run(fitted);
  formula = std::move(fitted);
  return delimiterAdded;
}
