#include "equations/FormulaConversion.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "utils/CharClass.h"
#include "core/DocumentReader.h"
#include "equations/EquationKeywords.h"
#include "core/FileUtils.h"
#include "equations/FormulaLayout.h"
#include "equations/FormulaOperands.h"
#include "equations/FormulaScan.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/Settings.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;

// The scanning budget of one formula: ample for any nesting that LaTeX could typeset.
constexpr long long BudgetPerCharacter = 256;
constexpr long long BudgetBase = 1 << 16;

bool IsBlank(char c) { return IsSpace(static_cast<unsigned char>(c)); }

void TrimString(std::string& text) {
  std::size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  std::size_t begin = 0;
  while (begin < end && IsBlank(text[begin])) ++begin;
  if (begin == 0) {
    text.resize(end);
  } else {
    text = text.substr(begin, end - begin);
  }
}

// A number written in a formula, read without the locale; 0 when it is none.
double FormulaNumberValue(const char* text) {
  while (IsBlank(*text)) ++text;
  if (*text == '+') ++text;
  double value = 0.0;
  std::from_chars_result parsed = std::from_chars(text, text + std::strlen(text), value);
  return parsed.ec == std::errc() && std::isfinite(value) ? value : 0.0;
}

void WarnMissingNumber(DocumentReader& reader) {
  FormulaWarning(reader, _("\nWarning: Formula #%d - missing numeric argument or error in formula grammar!"),
                 ThisRun().FormulaNumber);
}

// The column letters of an array whose body is given: from a leading "MATFORM" format, or "c" for
// every column of the widest row.
std::string ColumnLetters(std::string_view body) {
  std::size_t start = 0;
  while (start < body.size() && IsBlank(body[start])) ++start;
  std::string letters;
  if (body.substr(start).starts_with("MATFORM")) {
    FormulaRest rest(body.substr(start + 7));
    std::string format;
    ScanBudget budget = UnlimitedBudget();
    TakeOperand(rest, format, budget);
    std::string_view columns = format;
    while (true) {
      std::size_t end = columns.find('&');
      std::string_view column = columns.substr(0, end);
      char letter = 'c';
      std::size_t latest = npos;
      // The last alignment word of the column decides.
      for (auto [word, wordLetter] : {std::pair{"ALIGNC", 'c'}, {"ALIGNL", 'l'}, {"ALIGNR", 'r'}}) {
        std::size_t at = column.rfind(word);
        if (at != npos && (latest == npos || at > latest)) {
          latest = at;
          letter = wordLetter;
        }
      }
      letters += letter;
      if (end == npos) break;
      columns.remove_prefix(end + 1);
    }
    return letters;
  }
  int widest = 0;
  int separators = 0;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '\\') {
      ++i;  // an escaped sign separates nothing
    } else if (body[i] == '&') {
      if (++separators > widest) widest = separators;
    } else if (body[i] == '#') {
      separators = 0;
    }
  }
  return std::string(static_cast<std::size_t>(widest) + 1, 'c');
}

// Marks the packages that a keyword's replacement needs; false when one of them is refused.
bool UseKeywordPackages(u32 flags) {
  bool latexsym = (flags & NeedsLatexSym) != 0 && !IsLatex209(Setting().LatexVersion);
  if (((flags & NeedsAmsSymb) != 0 && PackageRefused(PackageAmsSymb)) ||
      ((flags & NeedsAccents) != 0 && PackageRefused(PackageAccents)) ||
      ((flags & NeedsScaleRel) != 0 && PackageRefused(PackageScalerel)) ||
      (latexsym && PackageRefused(PackageLatexsym)))
    return false;
  if ((flags & NeedsAmsSymb) != 0) UsePackage(PackageAmsSymb);
  if ((flags & NeedsAccents) != 0) UsePackage(PackageAccents);
  if ((flags & NeedsScaleRel) != 0) UsePackage(PackageScalerel);
  if (latexsym) UsePackage(PackageLatexsym);
  return true;
}

// Templates without operands cost nothing to expand; once the scanning budget is spent, only they
// are still converted.
bool TakesOperands(const char* formulaTemplate) {
  for (char c : std::string_view("01234789"))
    if (TemplateUses(formulaTemplate, c)) return true;
  return false;
}

// Whether the character at the end of text is escaped by a backslash, the program's or the document's.
bool EscapedAtEnd(const std::string& text) {
  return text.size() >= 2 && (text[text.size() - 2] == '\\' || text[text.size() - 2] == '\x01');
}

// Marks of lines and columns at the end of a formula mark nothing: a line break there would leave
// an empty last row, which stops TeX inside an eqnarray.
void DropTrailingMarks(std::string& text) {
  TrimString(text);
  while (!text.empty() && !EscapedAtEnd(text)) {
    if (text.back() != '#' && !(text.size() > 2 && text.back() == '&')) return;
    text.pop_back();
    std::size_t last = text.find_last_not_of(" \t\n\r\f\v");
    if (last != npos && text[last] != '#' && text[last] != '&') return;
    text.resize(last == npos ? 0 : last + 1);
  }
}

// The document's backslash before a brace, a column or a line mark makes it a character, which
// TeX is given escaped. A doubled backslash is a printed one and escapes nothing.
std::string EscapeDocumentSigns(const std::string& text) {
  std::string escaped;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (c == '\x01' && next == '\x01') {
      escaped += "\x01\x01";
      ++i;
    } else if (c == '\x01' && next != '\0' && std::string_view("{}&#").find(next) != npos) {
      escaped += '\\';
      escaped += next;
      ++i;
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// The delimiter of LEFT and RIGHT is the one character after them: a brace there is a brace to
// draw, not a group to count.
std::string EscapeBraceDelimiters(std::string text) {
  for (std::string_view keyword : {"LEFT", "RIGHT"}) {
    std::string_view view = text;
    std::string escaped;
    std::size_t from = 0;
    for (std::size_t at = FindKeyword(view, keyword); at != npos; at = FindKeyword(view.substr(from), keyword)) {
      std::size_t end = from + at + keyword.size();
      std::size_t brace = end;
      while (brace < view.size() && IsBlank(view[brace])) ++brace;
      if (brace < view.size() && (view[brace] == '{' || view[brace] == '}')) {
        escaped.append(view.substr(from, brace - from));
        escaped += '\\';
        escaped += view[brace];
        from = brace + 1;
      } else {
        escaped.append(view.substr(from, end - from));
        from = end;
      }
    }
    escaped.append(view.substr(from));
    text = std::move(escaped);
  }
  return text;
}

// Every "#" outside braces ends a line of a multi-line formula; the lines are not numbered.
std::string MarkLineEnds(const std::string& text) {
  std::string marked;
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      marked += c;
      marked += text[++i];
      continue;
    }
    if (c == '{') ++depth;
    if (c == '}') --depth;
    if (c == '#' && depth == 0) {
      marked += " \\nonumber # ";
    } else {
      marked += c;
    }
  }
  return marked;
}

// Converts every occurrence of one keyword.
void ConvertKeyword(DocumentReader& reader, const EquationKeyword& entry, std::string& head, FormulaRest& rest,
                    ScanBudget& budget) {
  std::string_view keyword = entry.keyword;
  const char* formulaTemplate = entry.formulaTemplate;
  bool takesOperands = TakesOperands(formulaTemplate);
  char stop = keyword[0] == '_' ? '^' : keyword[0] == '^' ? '_' : '\0';
  FormulaOperands operands;
  std::string slot;
  while (!(takesOperands && budget.Spent())) {
    std::size_t at = FindKeyword(rest.View(), keyword);
    if (at == npos) return;
    head += rest.View().substr(0, at);
    if (!UseKeywordPackages(entry.flags)) {
      // The package is refused: the keyword stays as the document wrote it, here and after.
      head += rest.View().substr(at, keyword.size());
      rest.Drop(at + keyword.size());
      return;
    }
    rest.Drop(at + keyword.size());
    for (int i = 0; i <= 2; ++i) operands.slots[i] = "";
    if (TemplateUses(formulaTemplate, '8')) {
      TakePrecedingTerm(head, slot, budget);
      operands.slots[0] = slot.c_str();
    } else if (TemplateUses(formulaTemplate, '0')) {
      TakePrecedingOperand(head, slot, budget);
      operands.slots[0] = slot.c_str();
    }
    if (TemplateUses(formulaTemplate, '9')) {
      TakeScriptOperand(rest, slot, stop, budget);
      operands.slots[1] = slot.c_str();
    } else if (TemplateUses(formulaTemplate, '1')) {
      TakeOperand(rest, slot, budget);
      operands.slots[1] = slot.c_str();
    }
    if (TemplateUses(formulaTemplate, '2')) {
      TakeOperand(rest, slot, budget);
      operands.slots[2] = slot.c_str();
    }
    if (formulaTemplate[0] == '\\' || formulaTemplate[0] == '{') TrimString(head);
    rest.TrimFront();
    rest.TrimBack();
    ExpandTemplate(reader, head, rest, formulaTemplate, keyword, operands);
  }
}

// Where \left and \right do not pair up. TeX pairs them only within one brace group, so a \right
// without its \left needs a "\left ." at the start of its group, and a \left without its \right a
// "\right ." before the end of its group.
struct LeftRightScan {
  std::vector<std::size_t> groupStarts;     // one for every missing \left
  std::vector<std::size_t> unmatchedLefts;  // where each \left without its \right stands
  std::vector<std::size_t> groupEnds;       // the end of the group of each of them
};

LeftRightScan ScanLeftRight(std::string_view text) {
  LeftRightScan scan;
  struct Group {
    std::size_t start;
    std::vector<std::size_t> lefts;  // open \left
  };
  std::vector<Group> groups{{0, {}}};
  auto closeGroup = [&](std::size_t end) {
    for (std::size_t left : groups.back().lefts) {
      scan.unmatchedLefts.push_back(left);
      scan.groupEnds.push_back(end);
    }
    groups.pop_back();
  };
  auto isWord = [&](std::size_t at, std::string_view word) {
    return text.substr(at).starts_with(word) &&
           (at + word.size() >= text.size() || !IsAlpha(static_cast<unsigned char>(text[at + word.size()])));
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\') {
      if (isWord(i + 1, "left")) {
        groups.back().lefts.push_back(i);
        i += 4;
      } else if (isWord(i + 1, "right")) {
        if (groups.back().lefts.empty()) {
          scan.groupStarts.push_back(groups.back().start);
        } else {
          groups.back().lefts.pop_back();
        }
        i += 5;
      } else {
        ++i;  // the character after a backslash is no brace
      }
    } else if (c == '{') {
      groups.push_back({i + 1, {}});
    } else if (c == '}' && groups.size() > 1) {
      closeGroup(i);
    }
  }
  while (!groups.empty()) closeGroup(text.size());
  std::sort(scan.unmatchedLefts.begin(), scan.unmatchedLefts.end());
  return scan;
}

// Completes the pairs by inserting "\left . " at group starts and "\right . " before group ends.
std::string CompleteLeftRight(const std::string& text, const LeftRightScan& scan) {
  std::vector<std::pair<std::size_t, const char*>> insertions;  // ends before starts at one place
  for (std::size_t end : scan.groupEnds) insertions.emplace_back(end, "\\right . ");
  for (std::size_t start : scan.groupStarts) insertions.emplace_back(start, "\\left . ");
  std::stable_sort(insertions.begin(), insertions.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string completed;
  std::size_t copied = 0;
  for (auto [at, insertion] : insertions) {
    completed.append(text, copied, at - copied);
    completed += insertion;
    copied = at;
  }
  completed.append(text, copied);
  return completed;
}

// Completes the \left and \right that do not pair up within their groups: "\left . " at the start
// of the group of every \right without its \left, and for every \left without its \right the
// delimiter and the text it encloses, followed by "\right . ". Their counts can balance while the
// pairs do not ('{LEFT ( a} RIGHT )'). False when every one has its partner.
bool RepairLeftRight(std::string& text, ScanBudget& budget) {
  LeftRightScan scan = ScanLeftRight(text);
  if (scan.groupStarts.empty() && scan.unmatchedLefts.empty()) return false;
  std::vector<std::pair<std::size_t, bool>> events;  // position, and whether a \left stands there
  for (std::size_t start : scan.groupStarts) events.emplace_back(start, false);
  for (std::size_t left : scan.unmatchedLefts) events.emplace_back(left, true);
  std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  FormulaRest rest(text);
  std::string repaired;
  std::string delimiter;
  std::string enclosed;
  auto position = [&] { return text.size() - rest.Size(); };
  for (auto [at, isLeft] : events) {
    // A \left inside the text enclosed by an earlier one is left to the completion below.
    if (at < position()) continue;
    repaired += rest.View().substr(0, at - position());
    rest.Drop(at - position());
    if (!isLeft) {
      repaired += "\\left . ";
      continue;
    }
    rest.Drop(5);
    TakeOperand(rest, delimiter, budget);
    TakeScriptOperand(rest, enclosed, '\0', budget);
    rest.TrimFront();
    rest.TrimBack();
    repaired += "\\left ";
    repaired += delimiter;
    repaired += enclosed;
    if (!rest.StartsWith("\\right")) repaired += "\\right . ";
  }
  repaired += rest.View();
  LeftRightScan remaining = ScanLeftRight(repaired);
  if (!remaining.groupStarts.empty() || !remaining.unmatchedLefts.empty())
    repaired = CompleteLeftRight(repaired, remaining);
  text = std::move(repaired);
  return true;
}

}  // namespace

bool TemplateUses(const char* formulaTemplate, char c) {
  if (formulaTemplate == nullptr) return false;
  for (const char* p = formulaTemplate; *p != '\0'; ++p) {
    if (*p == c) return true;
    if ((*p == '@' || *p == '!') && p[1] != '\0') ++p;
  }
  return false;
}

std::size_t FindKeyword(std::string_view text, std::string_view keyword) {
  std::size_t length = keyword.size();
  if (length == 0 || text.size() < length) return npos;
  auto first = static_cast<unsigned char>(keyword[0]);
  bool letter = IsAlpha(first);
  bool digit = IsDigit(first);
  // Keywords that begin with a lower-case letter match only as written.
  bool anyCase = !IsLower(first);
  auto precededWell = [&](std::size_t at) {
    if (at == 0) return true;
    auto before = static_cast<unsigned char>(text[at - 1]);
    return before != '\\' && before != 0x01 && !(letter && IsAlpha(before)) && !(digit && IsDigit(before));
  };
  auto followedWell = [&](std::size_t at) {
    return at + length >= text.size() || !IsAlnum(static_cast<unsigned char>(text[at + length]));
  };
  auto exactAt = [&](std::size_t at) {
    return text[at] == keyword[0] && text.substr(at, length) == keyword && precededWell(at) &&
           (!letter || followedWell(at));
  };
  auto anyCaseAt = [&](std::size_t at) {
    if (!anyCase) return false;
    for (std::size_t k = 0; k < length; ++k)
      if (ToUpperAscii(static_cast<unsigned char>(text[at + k])) != static_cast<unsigned char>(keyword[k]))
        return false;
    return precededWell(at) && followedWell(at);
  };
  std::size_t found = npos;
  for (std::size_t at = 0; at + length <= text.size(); ++at) {
    if (exactAt(at)) {
      found = at;
      break;
    }
    if (anyCaseAt(at)) {
      // An occurrence in another case gives way to one as written only when that one lies within
      // the keyword's length from the start.
      found = at;
      for (std::size_t exact = at + 1; exact < length && exact + length <= text.size(); ++exact) {
        if (exactAt(exact)) {
          found = exact;
          break;
        }
      }
      break;
    }
  }
  if (found == npos) return npos;
  if (found > 0 && IsAlnum(first)) {
    auto before = static_cast<unsigned char>(text[found - 1]);
    if (before == '\\' || IsAlpha(before)) return npos;
  }
  return found;
}

bool SplitAtKeyword(std::string& head, FormulaRest& rest, std::string_view keyword) {
  std::size_t at = FindKeyword(rest.View(), keyword);
  if (at == npos) return false;
  head += rest.View().substr(0, at);
  rest.Drop(at + keyword.size());
  return true;
}

namespace {

// Writes the expansion of the template after head; returns where the text of its first slot
// operand begins in head, 0 when it has none.
std::size_t WriteTemplate(DocumentReader& reader, std::string& head, const char* formulaTemplate,
                          std::string_view keyword, const FormulaOperands& operands) {
  std::size_t mark = 0;  // 0: not set
  auto slotIndex = [](char c) { return c >= '0' && c <= '4' ? c - '0' : -1; };
  for (const char* p = formulaTemplate; *p != '\0'; ++p) {
    char c = *p;
    switch (c) {
      case '0':
      case '8': head += operands.slots[0].Text(); break;
      case '1':
      case '2':
      case '3':
      case '4':
      case '9':
        if (mark == 0) mark = head.size();
        head += operands.slots[c == '9' ? 1 : c - '0'].Text();
        break;
      case '5':
        head += '\\';
        for (char k : keyword) head += static_cast<char>(ToLowerAscii(static_cast<unsigned char>(k)));
        break;
      case '6':
        head += '\\';
        head += keyword;
        break;
      case '7': head += ColumnLetters(operands.slots[1].Text()); break;
      case '#': {
        int slot = slotIndex(p[1]);
        if (slot < 0 || operands.slots[slot].IsEmpty()) {
          WarnMissingNumber(reader);
          head += "0pt ";
        } else {
          DynString length(operands.slots[slot]);
          WpuToCm(length);
          head += length.Text();
        }
        if (slot >= 0) ++p;
        break;
      }
      case '|': {
        int slot = slotIndex(p[1]);
        if (slot < 0) {
          head += c;
          break;
        }
        ++p;
        const DynString& value = operands.slots[slot];
        if (value.IsEmpty()) {
          WarnMissingNumber(reader);
          head += '1';
        } else if (SafeStrCmp(value.Text(), "|") == 0) {
          head += '|';
        } else {
          char number[64];
          std::snprintf(number, sizeof number, "%2.2f", FormulaNumberValue(value.Text()) / 100.0);
          head += number;
        }
        break;
      }
      case '@':
        if (p[1] != '\0') head += *++p;
        break;
      case '!':
        if (p[1] != '\0') ++p;
        break;
      default: {
        // A run of characters that stand for themselves goes in at once.
        const std::size_t run = std::strcspn(p, "0123456789#|@!");
        head.append(p, run);
        p += run - 1;
        break;
      }
    }
  }
  return mark;
}

// Whether a space keeps the expansion of a template apart from the text that follows it.
bool SpaceBefore(char next) { return next != '_' && next != '^' && next != '}'; }

}  // namespace

void ExpandTemplate(DocumentReader& reader, std::string& head, FormulaRest& rest, const char* formulaTemplate,
                    std::string_view keyword, const FormulaOperands& operands) {
  if (formulaTemplate == nullptr) return;
  if (SpaceBefore(rest.Front())) rest.Prepend(" ");
  std::size_t mark = WriteTemplate(reader, head, formulaTemplate, keyword, operands);
  if (mark != 0) {
    rest.Prepend(std::string_view(head).substr(mark));
    head.resize(mark);
  }
}

void ExpandTemplateBefore(DocumentReader& reader, std::string& text, std::string_view rest,
                          const char* formulaTemplate, std::string_view keyword, const FormulaOperands& operands) {
  if (formulaTemplate != nullptr) {
    WriteTemplate(reader, text, formulaTemplate, keyword, operands);
    if (SpaceBefore(rest.empty() ? '\0' : rest.front())) text += ' ';
  }
  text += rest;
}

bool SplitAtKeyword(DynString& head, DynString& rest, const char* keyword) {
  std::string written(head.Text());
  FormulaRest working(rest.Text());
  if (!SplitAtKeyword(written, working, keyword != nullptr ? keyword : "")) return false;
  head = written.c_str();
  rest = std::string(working.View()).c_str();
  return true;
}

void ExpandTemplate(DocumentReader& reader, DynString& head, DynString& rest, const char* formulaTemplate,
                    const char* keyword, FormulaOperands& operands) {
  if (formulaTemplate == nullptr) return;
  std::string written(head.Text());
  FormulaRest working(rest.Text());
  ExpandTemplate(reader, written, working, formulaTemplate, keyword != nullptr ? keyword : "", operands);
  head = written.c_str();
  rest = std::string(working.View()).c_str();
}

bool ConvertWpFormula(DocumentReader& reader, DynString& formula) {
  std::string text(formula.Text());
  DropTrailingMarks(text);
  if (text.empty()) {
    formula = "";
    return false;
  }
  text = EscapeDocumentSigns(text);
  std::vector<std::string> quoted = HideQuotedText(text);
  text = EscapeBraceDelimiters(std::move(text));
  DynString braced(text.c_str());
  int balance = 0;
  int lowest = 0;
  bool repaired = FixFormulaBraces(reader, braced, balance, lowest);
  text = MarkLineEnds(braced.Text());

  ScanBudget budget{static_cast<long long>(text.size()) * BudgetPerCharacter + BudgetBase};
  std::string head;
  FormulaRest rest(text);
  for (const EquationKeyword& entry : EquationKeywordTable) {
    rest = FormulaRest(head + std::string(rest.View()));
    head.clear();
    ConvertKeyword(reader, entry, head, rest, budget);
  }
  text = head + std::string(rest.View());

  // The counts are shown even when they balance and only the groups keep the pairs apart.
  CountLeftRight(text.c_str(), balance, lowest);
  if (RepairLeftRight(text, budget)) {
    repaired = true;
    FormulaWarning(reader, _("\nWarning: Formula #%d is syntactically wrong, No. of '\\left' - '\\right' is %d, %d!"),
                   ThisRun().FormulaNumber, balance, lowest);
  }

  std::string grouped;
  FormulaRest scripts(text);
  GroupScripts(grouped, scripts, budget);
  ConvertPrimes(grouped, budget);

  // The document's own backslashes: a doubled one is a printed backslash, a single one hid a word.
  // The mark of an accent keyword that was not converted (its package is refused) goes too.
  std::string finished;
  for (std::size_t i = 0; i < grouped.size(); ++i) {
    if (grouped[i] == '\x02') continue;
    if (grouped[i] != '\x01') {
      finished += grouped[i];
    } else if (i + 1 < grouped.size() && grouped[i + 1] == '\x01') {
      finished += "\\backslash";
      ++i;
      if (IsAlpha(static_cast<unsigned char>(grouped[i + 1]))) finished += ' ';
    } else {
      finished += ' ';
    }
  }
  // Operands that a number replaces can take braces with them in formulas that were garbled to
  // begin with; the braces of the result must balance all the same, or the rest of the document
  // would end up in the formula's group.
  DynString braces(finished.c_str());
  if (FixFormulaBraces(reader, braces, balance, lowest)) repaired = true;
  finished = braces.Text();
  // The formula has its lines when PutFormula sets it in an eqnarray.
  if (FitAlignment(finished, finished.find(" \\nonumber ") != npos)) repaired = true;
  ShowQuotedText(finished, quoted);
  DynString result(finished.c_str());
  if (repaired) {
    // TRANSLATORS: a comment line of the LaTeX output: keep the "% " in front and the line end.
    // xgettext:no-c-format
    std::string marked = _("% Formula error fixed by Varnelle!\n");
    result = (marked + result.Text()).c_str();
  }
  formula = result;
  return repaired;
}
