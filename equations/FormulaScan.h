#pragma once
// The working form of formula text inside the equation library. The converter cuts operands from
// the front of the text after a keyword (rest) and from the end of the text before it (head), and
// puts expanded templates back in front of rest; on a long formula full of keywords, copying rest
// for every occurrence would make the conversion quadratic. Rest therefore keeps free room before
// its start: cutting from the front moves a start offset, and text put back in front fills that
// room. The public functions on DynString convert to and from these forms.
#include <cstddef>
#include <string>
#include <string_view>

class DocumentReader;
struct FormulaOperands;

// Text consumed from its front.
class FormulaRest {
 public:
  FormulaRest() = default;
  explicit FormulaRest(std::string_view text) : buffer_(text) {}

  std::string_view View() const { return std::string_view(buffer_).substr(start_); }
  std::size_t Size() const { return buffer_.size() - start_; }
  bool Empty() const { return start_ >= buffer_.size(); }
  // NUL past the end.
  char operator[](std::size_t i) const { return i < Size() ? buffer_[start_ + i] : '\0'; }
  char Front() const { return (*this)[0]; }
  bool StartsWith(std::string_view text) const { return View().starts_with(text); }

  void Drop(std::size_t n) { start_ += n < Size() ? n : Size(); }
  void Prepend(std::string_view text);
  void TrimFront();
  void TrimBack();
  // Goes back to the state in which Size() was size, when everything since was cut from the front
  // or put back as it was.
  void Restore(std::size_t size) { start_ = buffer_.size() - size; }

 private:
  std::string buffer_;
  std::size_t start_ = 0;
};

// How many characters the operand scanners may still examine in one conversion. An operand can
// hold later occurrences of its own keyword ('x^x^x^...', 'SQRT {SQRT {...}}', 'a OVER b OVER
// c ...'), which are then scanned once for every level that encloses them; on hostile input that
// is quadratic. The budget is many times what a formula of that length needs at any depth that
// LaTeX could still typeset, and once it is spent the converter stops nesting.
struct ScanBudget {
  long long remaining;
  void Spend(std::size_t n) { remaining -= static_cast<long long>(n); }
  bool Spent() const { return remaining < 0; }
};

ScanBudget UnlimitedBudget();

// A formula warning on the reader's message stream, over the progress display; nothing without one.
void FormulaWarning(DocumentReader& reader, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The scanners on the working forms; the DynString forms in FormulaOperands.h and WpFormula.h
// describe what they do.
void StripOuterBraces(std::string& text);
char TakeOperand(FormulaRest& rest, std::string& operand, ScanBudget& budget);
void TakeScriptOperand(FormulaRest& rest, std::string& operand, char stop, ScanBudget& budget);
void TakePrecedingOperand(std::string& head, std::string& operand, ScanBudget& budget);
void TakePrecedingTerm(std::string& head, std::string& operand, ScanBudget& budget);
void GroupScripts(std::string& out, FormulaRest& rest, ScanBudget& budget);
void ConvertPrimes(std::string& formula, ScanBudget& budget);

// Whether a template refers to the operand or placeholder character c ("@" and "!" hide the
// character after them).
bool TemplateUses(const char* formulaTemplate, char c);

// Where SplitAtKeyword finds the keyword in text; npos when it does not.
std::size_t FindKeyword(std::string_view text, std::string_view keyword);
bool SplitAtKeyword(std::string& head, FormulaRest& rest, std::string_view keyword);
void ExpandTemplate(DocumentReader& reader, std::string& head, FormulaRest& rest, const char* formulaTemplate,
                    std::string_view keyword, const FormulaOperands& operands);
// ExpandTemplate for text that is joined again at once: text becomes its expansion followed by
// rest, the same as head followed by the rest that ExpandTemplate leaves.
void ExpandTemplateBefore(DocumentReader& reader, std::string& text, std::string_view rest,
                          const char* formulaTemplate, std::string_view keyword, const FormulaOperands& operands);
