#include "equations/FormulaOperands.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "utils/CharClass.h"
#include "core/DocumentReader.h"
#include "equations/EquationKeywords.h"
#include "equations/FormulaScan.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/RunState.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool IsIn(char c, std::string_view set) { return c != '\0' && set.find(c) != npos; }

// Characters before which an operand ends once it holds something.
constexpr std::string_view OperandEnders = "^_{\\&#,;$@%*+-=[]()/";
// The same for operands of script marks.
constexpr std::string_view ScriptEnders = "\\,?!()[]*/+-@$=~&";
// Characters after which a script operand ends unless a script mark follows.
constexpr std::string_view ScriptClosers = "}])\"'";
// Characters before which a preceding operand ends, scanning backwards; a term keeps "^" and "_".
constexpr std::string_view PrecedingEnders = "^_{&#,;$@%*+-=][()/";
constexpr std::string_view PrecedingTermEnders = "{&#,;$@%*+-=][()/";

std::string UpperCopy(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(ToUpperAscii(static_cast<unsigned char>(c)));
  return upper;
}

// The template of the first table keyword equal to word or to its upper-case form; null if none.
const char* KeywordTemplate(std::string_view word) {
  static const std::unordered_map<std::string_view, int> firstEntry = [] {
    std::unordered_map<std::string_view, int> entries;
    for (int i = 0; i < EquationKeywordCount; ++i) entries.emplace(EquationKeywordTable[i].keyword, i);
    return entries;
  }();
  constexpr std::size_t longestKeyword = 16;
  if (word.empty() || word.size() > longestKeyword) return nullptr;
  int found = INT_MAX;
  if (auto it = firstEntry.find(word); it != firstEntry.end()) found = it->second;
  std::string upper = UpperCopy(word);
  if (auto it = firstEntry.find(upper); it != firstEntry.end()) found = std::min(found, it->second);
  return found == INT_MAX ? nullptr : EquationKeywordTable[found].formulaTemplate;
}

// Whether text ends with word, and the character before the word is no letter or digit.
bool EndsWithWord(const std::string& text, std::string_view word) {
  if (!std::string_view(text).ends_with(word)) return false;
  return text.size() == word.size() || !IsAlnum(static_cast<unsigned char>(text[text.size() - word.size() - 1]));
}

// Whether text ends with "left", or "left" and one white-space character.
bool EndsWithLeft(std::string_view text) {
  if (!text.empty() && IsSpace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text.ends_with("left");
}

bool IsDelimiterStart(char c) { return IsSpace(static_cast<unsigned char>(c)) || IsIn(c, "()[]|"); }

char TakeOperandAt(FormulaRest& rest, std::string& operand, ScanBudget& budget, int nesting);

// Appends the next operand to operand: in braces when it was a closed group, else after a blank.
void AppendKeywordOperand(FormulaRest& rest, std::string& operand, ScanBudget& budget, int nesting) {
  std::string next;
  if (TakeOperandAt(rest, next, budget, nesting) == '}') {
    operand += '{';
    operand += next;
    operand += '}';
  } else {
    operand += ' ';
    operand += next;
  }
}

// An operand that is itself a keyword taking operands ('SQRT' in 'SQRT SQRT x') takes them too;
// wrap puts braces around the keyword first. True when it did.
bool TakeKeywordOperands(FormulaRest& rest, std::string& operand, ScanBudget& budget, int nesting, bool wrap) {
  if (operand.empty() || nesting >= OperandNestingLimit) return false;
  const char* keywordTemplate = KeywordTemplate(operand);
  if (!TemplateUses(keywordTemplate, '1')) return false;
  if (wrap) operand = '{' + operand + '}';
  AppendKeywordOperand(rest, operand, budget, nesting + 1);
  if (TemplateUses(keywordTemplate, '2')) AppendKeywordOperand(rest, operand, budget, nesting + 1);
  return true;
}

char TakeOperandAt(FormulaRest& rest, std::string& operand, ScanBudget& budget, int nesting) {
  operand.clear();
  std::size_t sizeBefore = rest.Size();
  rest.TrimFront();
  int depth = 0;
  char previous = '\0';
  char last = '\0';
  while (!rest.Empty()) {
    char c = rest.Front();
    if (depth == 0 && IsSpace(static_cast<unsigned char>(c))) break;
    if (depth == 0 && previous != '\\' && !operand.empty()) {
      if (IsIn(c, OperandEnders)) break;
      if (IsDigit(static_cast<unsigned char>(operand[0])) && !IsDigit(static_cast<unsigned char>(c))) break;
    }
    if ((previous == '\\' || IsSpace(static_cast<unsigned char>(previous))) &&
        (rest.StartsWith("overline{") || rest.StartsWith("OVERLINE{"))) {
      operand += "overline{";
      rest.Drop(9);
      ++depth;
      previous = last = '{';
      continue;
    }
    if (previous != '\\') {
      if (c == '{') {
        ++depth;
      } else if (c == '}') {
        if (depth == 0) break;
        if (--depth == 0) {
          operand += c;
          rest.Drop(1);
          last = c;
          break;
        }
      }
    }
    operand += c;
    rest.Drop(1);
    previous = last = c;
    // A \left opens a group as a brace does, and its \right with the delimiter closes it.
    if (c == 't' && IsDelimiterStart(rest.Front())) {
      if (EndsWithWord(operand, "left")) {
        ++depth;
      } else if (EndsWithWord(operand, "right")) {
        if (depth == 0) {
          // A \right that closes nothing here belongs to an enclosing \left: it stays in rest,
          // as a "}" at depth 0 does.
          std::size_t cut = operand.size() - 5;
          if (cut > 0 && operand[cut - 1] == '\\') --cut;
          rest.Prepend(std::string_view(operand).substr(cut));
          operand.resize(cut);
          last = operand.empty() ? '\0' : operand.back();
          break;
        }
        while (IsSpace(static_cast<unsigned char>(rest.Front()))) {
          operand += rest.Front();
          rest.Drop(1);
        }
        if (!rest.Empty()) {
          operand += rest.Front();
          previous = last = rest.Front();
          rest.Drop(1);
        }
        if (--depth == 0) break;
      }
    }
  }
  budget.Spend(sizeBefore - rest.Size());
  if (operand.empty()) return last;
  StripOuterBraces(operand);
  if (TakeKeywordOperands(rest, operand, budget, nesting, last == '}')) return last == '}' ? '\0' : last;
  return last;
}

// Whether rest begins with one of the words that change the depth of a script operand, followed by
// white space or "{"; gives the word's length and the change of depth.
bool ScriptDepthWord(const FormulaRest& rest, std::size_t& length, int& change) {
  static constexpr struct {
    std::string_view word;
    int change;
  } words[] = {{"left", 1}, {"LEFT", 1}, {"right", -1}, {"RIGHT", -1}, {"overline", 0}, {"OVERLINE", 0}};
  for (const auto& entry : words) {
    if (!rest.StartsWith(entry.word)) continue;
    char after = rest[entry.word.size()];
    if (!IsSpace(static_cast<unsigned char>(after)) && after != '{') continue;
    length = entry.word.size();
    change = entry.change;
    return true;
  }
  return false;
}

void TakePreceding(std::string& head, std::string& operand, ScanBudget& budget, bool term) {
  std::size_t sizeBefore = head.size();
  while (!head.empty() && IsSpace(static_cast<unsigned char>(head.back()))) head.pop_back();
  std::string_view enders = term ? PrecedingTermEnders : PrecedingEnders;
  std::string reversed;  // the operand, built from its end
  int depth = 0;
  bool scriptPending = false;  // a term took "^" or "_" and not yet the base of that script
  bool outerDropped = false;   // the "}" of the outermost group was left out
  bool closeAgain = false;     // that "}" comes back after all
  // Moves the word (and the white space after it) from the end of head into the operand as
  // word + " " + delimiter, when head ends so.
  auto takeDelimiterWord = [&](std::string_view word, char delimiter) {
    std::size_t end = head.size();
    if (end > 0 && IsSpace(static_cast<unsigned char>(head[end - 1])) &&
        std::string_view(head).substr(0, end - 1).ends_with(word))
      --end;
    if (!std::string_view(head).substr(0, end).ends_with(word)) return false;
    head.resize(end - word.size());
    reversed += delimiter;
    reversed += ' ';
    reversed.append(word.rbegin(), word.rend());
    return true;
  };
  while (!head.empty()) {
    char c = head.back();
    bool takingBase = scriptPending;
    if (!takingBase && depth == 0 && !reversed.empty()) {
      if (c == '\\') {
        reversed += c;
        head.pop_back();
        break;
      }
      if (IsSpace(static_cast<unsigned char>(c)) || IsIn(c, enders)) break;
    }
    if (takingBase && !IsSpace(static_cast<unsigned char>(c))) scriptPending = false;
    if (c == '}') {
      if (++depth == 1) {
        if (reversed.empty() && !takingBase) {
          head.pop_back();
          outerDropped = true;
          continue;
        }
        if (!takingBase) break;  // the "}" stays in head
        outerDropped = false;
      }
      reversed += c;
      head.pop_back();
      continue;
    }
    if (c == '{') {
      if (depth == 0) break;  // a brace that opens around the operand is not part of it
      head.pop_back();
      if (--depth > 0) {
        reversed += c;
        continue;
      }
      char before = head.empty() ? '\0' : head.back();
      if (term && (before == '^' || before == '_')) {
        // The group is a script: the term goes on with its mark and base.
        if (outerDropped) closeAgain = true;
        reversed += c;
        continue;
      }
      if (!outerDropped) reversed += c;
      break;
    }
    if (depth == 0 && (c == '(' || c == '[' || c == '|') &&
        EndsWithLeft(std::string_view(head).substr(0, head.size() - 1)))
      break;  // the delimiter of a \left that encloses the operand
    if (c == ')' || c == ']' || c == '|') {
      head.pop_back();
      if (takeDelimiterWord("right", c)) {
        ++depth;
      } else if (c == '|' && depth > 0 && takeDelimiterWord("left", c)) {
        --depth;
      } else {
        reversed += c;
      }
      continue;
    }
    if ((c == '(' || c == '[') && depth > 0) {
      head.pop_back();
      if (takeDelimiterWord("left", c)) {
        --depth;
      } else {
        reversed += c;
      }
      continue;
    }
    head.pop_back();
    reversed += c;
    if (term && (c == '^' || c == '_')) scriptPending = true;
  }
  operand.assign(reversed.rbegin(), reversed.rend());
  if (closeAgain) operand += '}';
  budget.Spend(sizeBefore - head.size());
}

}  // namespace

void FormulaWarning(DocumentReader& reader, const char* format, ...) {
  if (reader.MessageOut == nullptr) return;
  reader.progress.ProgressEnd();
  va_list args;
  va_start(args, format);
  PutMessageV(reader.MessageOut, format, args);
  va_end(args);
}

// ---------------------------------------------------------------- the working forms

void FormulaRest::Prepend(std::string_view text) {
  if (text.empty()) return;
  if (text.size() <= start_) {
    std::memmove(buffer_.data() + start_ - text.size(), text.data(), text.size());
    start_ -= text.size();
    return;
  }
  // Leave as much room in front as the text will then hold, so that text put back again and
  // again costs only its own length.
  std::size_t room = text.size() + Size();
  std::string grown(room, '\0');
  grown += text;
  grown += View();
  buffer_ = std::move(grown);
  start_ = room;
}

void FormulaRest::TrimFront() {
  while (start_ < buffer_.size() && IsSpace(static_cast<unsigned char>(buffer_[start_]))) ++start_;
}

void FormulaRest::TrimBack() {
  while (start_ < buffer_.size() && IsSpace(static_cast<unsigned char>(buffer_.back()))) buffer_.pop_back();
}

ScanBudget UnlimitedBudget() { return ScanBudget{LLONG_MAX}; }

void StripOuterBraces(std::string& text) {
  if (text.size() < 2 || text.front() != '{' || text.back() != '}') return;
  // Where each "{" is closed, so that every layer is tested in constant time.
  std::vector<std::size_t> closing(text.size(), npos);
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') {
      open.push_back(i);
    } else if (text[i] == '}' && !open.empty()) {
      closing[open.back()] = i;
      open.pop_back();
    }
  }
  std::size_t begin = 0;
  std::size_t end = text.size();
  // A layer goes when its "{" is not closed before the second-last character.
  while (end - begin >= 2 && text[begin] == '{' && text[end - 1] == '}' &&
         (closing[begin] == npos || closing[begin] + 2 >= end)) {
    ++begin;
    --end;
    while (begin < end && IsSpace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && IsSpace(static_cast<unsigned char>(text[end - 1]))) --end;
  }
  if (begin > 0 || end < text.size()) text = text.substr(begin, end - begin);
}

char TakeOperand(FormulaRest& rest, std::string& operand, ScanBudget& budget) {
  return TakeOperandAt(rest, operand, budget, 0);
}

void TakeScriptOperand(FormulaRest& rest, std::string& operand, char stop, ScanBudget& budget) {
  operand.clear();
  std::size_t sizeBefore = rest.Size();
  rest.TrimFront();
  int depth = 0;
  char previous = '\0';
  bool script = false;  // the last character other than white space was "^" or "_"
  int closedGroups = 0;
  while (!rest.Empty()) {
    char c = rest.Front();
    if (depth == 0 && !IsSpace(static_cast<unsigned char>(c))) {
      if ((stop != '\0' && c == stop) || c == '#') break;
      // A "}" here closes a group that encloses the script; it is not the operand's.
      if (c == '}' && previous != '\\') break;
      if (!script && !operand.empty()) {
        if (IsSpace(static_cast<unsigned char>(previous)) || IsIn(previous, ScriptClosers)) {
          if (c != '_' && c != '^') break;
        } else if (IsIn(c, ScriptEnders)) {
          if (previous == '\\') {
            operand += c;
            rest.Drop(1);
          }
          break;
        }
      }
    }
    std::size_t wordLength = 0;
    int change = 0;
    if ((previous == '\\' || IsSpace(static_cast<unsigned char>(previous))) &&
        ScriptDepthWord(rest, wordLength, change)) {
      // As with "}", a \right that closes nothing here belongs to an enclosing \left; its
      // backslash goes back with it.
      if (depth + change < 0) {
        if (previous == '\\' && !operand.empty()) {
          operand.pop_back();
          rest.Prepend("\\");
        }
        break;
      }
      for (std::size_t i = 0; i < wordLength; ++i) operand += static_cast<char>(ToLowerAscii(rest[i]));
      rest.Drop(wordLength);
      depth += change;
      script = true;
      previous = operand.back();
      if (rest.Front() == '{') {
        operand += '{';
        rest.Drop(1);
        ++depth;
        previous = '{';
      }
      continue;
    }
    if (previous != '\\') {
      if (c == '{') {
        ++depth;
      } else if (c == '}') {
        if (--depth == 0) ++closedGroups;
      }
    }
    operand += c;
    rest.Drop(1);
    if (!IsSpace(static_cast<unsigned char>(c))) script = c == '^' || c == '_';
    previous = c;
  }
  while (!operand.empty() && IsSpace(static_cast<unsigned char>(operand.back()))) operand.pop_back();
  if (closedGroups == 1 && operand.size() >= 2 && operand.front() == '{' && operand.back() == '}')
    operand = operand.substr(1, operand.size() - 2);
  budget.Spend(sizeBefore - rest.Size());
  TakeKeywordOperands(rest, operand, budget, 0, false);
}

void TakePrecedingOperand(std::string& head, std::string& operand, ScanBudget& budget) {
  TakePreceding(head, operand, budget, false);
}

void TakePrecedingTerm(std::string& head, std::string& operand, ScanBudget& budget) {
  TakePreceding(head, operand, budget, true);
}

void GroupScripts(std::string& out, FormulaRest& rest, ScanBudget& budget) {
  std::size_t plainScriptEnd = npos;  // where out ended after a script operand written as "{...}"
  std::string operand;
  std::string chain;
  while (!rest.Empty()) {
    char mark = rest.Front();
    rest.Drop(1);
    if (mark != '^' && mark != '_') {
      out += mark;
      continue;
    }
    bool afterPlainScript = out.size() == plainScriptEnd;
    out += mark;
    TakeOperand(rest, operand, budget);
    char next = rest.Front();
    bool nests = next == mark || (afterPlainScript && (next == '^' || next == '_'));
    if (nests && !budget.Spent()) {
      // A script on this script: it goes inside the braces of this one.
      out += "{{";
      out += operand;
      out += '}';
      TakeScriptOperand(rest, chain, '\0', budget);
      chain += '}';
      rest.Prepend(chain);
      plainScriptEnd = npos;
    } else {
      out += '{';
      out += operand;
      out += '}';
      plainScriptEnd = out.size();
    }
  }
}

void ConvertPrimes(std::string& formula, ScanBudget& budget) {
  FormulaRest rest(formula);
  std::string out;
  std::string operand;
  while (!rest.Empty()) {
    char c = rest.Front();
    rest.Drop(1);
    out += c;
    if (c != '\'') continue;
    std::size_t runStart = rest.Size();
    std::string script = "^{\\prime";
    int primes = 1;
    while (!rest.Empty()) {
      char next = rest.Front();
      if (next == '\'') {
        script += "\\prime";
        ++primes;
      } else if (next == '^') {
        rest.Drop(1);
        TakeOperand(rest, operand, budget);
        if (operand.empty() || operand[0] != '\\') script += ' ';
        script += operand;
        continue;
      } else if (!IsSpace(static_cast<unsigned char>(next)) && next != '\x01') {
        break;
      }
      rest.Drop(1);
    }
    if (primes > 1) {
      out.pop_back();
      out += script;
      out += '}';
    } else {
      // A single prime stays as it is, with whatever followed it.
      std::size_t runLength = runStart - rest.Size();
      rest.Restore(runStart);
      out += rest.View().substr(0, runLength);
      rest.Drop(runLength);
    }
  }
  formula = std::move(out);
}

// ---------------------------------------------------------------- the DynString forms

bool CountFormulaBraces(const char* text, int& balance, int& lowest) {
  balance = lowest = 0;
  if (text == nullptr) return false;
  for (; *text != '\0'; ++text) {
    if (*text == '\\') {
      if (text[1] == '\0') break;
      ++text;
    } else if (*text == '{') {
      ++balance;
    } else if (*text == '}') {
      lowest = std::min(lowest, --balance);
    }
  }
  return balance != 0 || lowest != 0;
}

bool FixFormulaBraces(DocumentReader& reader, DynString& formula, int& balance, int& lowest) {
  if (!CountFormulaBraces(formula.Text(), balance, lowest)) return false;
  FormulaWarning(reader, _("\nWarning: Formula #%d is syntactically wrong, No. of '{'-'}' is %d, %d!"),
                 ThisRun().FormulaNumber, balance, lowest);
  std::string repaired(formula.Text());
  BalanceFormulaBraces(repaired, balance, lowest);
  formula = repaired.c_str();
  return true;
}

void BalanceFormulaBraces(std::string& formula, int balance, int lowest) {
  // The lowest balance is never above the final one: opening braces in front lift both.
  int opening = -lowest;
  int closing = balance + opening;
  formula.insert(0, static_cast<std::size_t>(opening), '{');
  formula.append(static_cast<std::size_t>(closing), '}');
}

bool CountLeftRight(const char* text, int& balance, int& lowest) {
  balance = lowest = 0;
  if (text == nullptr) return false;
  for (const char* p = std::strchr(text, '\\'); p != nullptr; p = std::strchr(p + 1, '\\')) {
    if (std::strncmp(p + 1, "left", 4) == 0 && !IsAlpha(static_cast<unsigned char>(p[5]))) {
      ++balance;
    } else if (std::strncmp(p + 1, "right", 5) == 0 && !IsAlpha(static_cast<unsigned char>(p[6]))) {
      lowest = std::min(lowest, --balance);
    }
  }
  return balance != 0 || lowest != 0;
}

void StripOuterBraces(DynString& text) {
  std::string working(text.Text());
  StripOuterBraces(working);
  text = working.c_str();
}

char TakeOperand(DynString& rest, DynString& operand) {
  FormulaRest working(rest.Text());
  std::string taken;
  ScanBudget budget = UnlimitedBudget();
  char last = TakeOperand(working, taken, budget);
  rest = std::string(working.View()).c_str();
  operand = taken.c_str();
  return last;
}

void TakeScriptOperand(DynString& rest, DynString& operand, char stop) {
  FormulaRest working(rest.Text());
  std::string taken;
  ScanBudget budget = UnlimitedBudget();
  TakeScriptOperand(working, taken, stop, budget);
  rest = std::string(working.View()).c_str();
  operand = taken.c_str();
}

void TakePrecedingOperand(DynString& head, DynString& operand) {
  std::string working(head.Text());
  std::string taken;
  ScanBudget budget = UnlimitedBudget();
  TakePrecedingOperand(working, taken, budget);
  head = working.c_str();
  operand = taken.c_str();
}

void TakePrecedingTerm(DynString& head, DynString& operand) {
  std::string working(head.Text());
  std::string taken;
  ScanBudget budget = UnlimitedBudget();
  TakePrecedingTerm(working, taken, budget);
  head = working.c_str();
  operand = taken.c_str();
}

void GroupScripts(DynString& out, DynString& rest) {
  std::string written(out.Text());
  FormulaRest working(rest.Text());
  ScanBudget budget = UnlimitedBudget();
  GroupScripts(written, working, budget);
  out = written.c_str();
  rest = "";
}

DynString& ConvertPrimes(DynString& formula) {
  std::string working(formula.Text());
  ScanBudget budget = UnlimitedBudget();
  ConvertPrimes(working, budget);
  formula = working.c_str();
  return formula;
}
