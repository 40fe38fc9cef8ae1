// Every keyword of the table, converted in a small formula, must give LaTeX that compiles with the
// packages the conversion marked and the program's style package.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "BoundReader.h"
#include "EquationKeywords.h"
#include "Latex.h"
#include "Settings.h"
#include "WpFormula.h"

namespace {

// A formula that gives the keyword the operands its template asks for.
std::string FormulaUsing(const EquationKeyword& entry) {
  std::string keyword = entry.keyword;
  std::string formulaTemplate = entry.formulaTemplate;
  if (keyword == "LEFT" || keyword == "RIGHT") return "LEFT ( x RIGHT )";
  if (keyword == "MATFORM") return "MATRIX {MATFORM {ALIGNL & ALIGNC} a & b # c & d}";
  if (keyword == "STACKALIGN") return "STACKALIGN {a & = b # c & = d}";
  if (keyword == "MATRIX") return "MATRIX {a & b # c & d}";
  if (keyword == "STACK") return "STACK {a # b}";
  if (keyword[0] == '\002') return keyword + " {e}";
  if (formulaTemplate.find('#') != std::string::npos) return "a " + keyword + " 470 b";
  if (formulaTemplate.find('|') != std::string::npos) return "a " + keyword + " 150 b";
  return "a " + keyword + " b c";
}

// The packages that a conversion marked, as the preamble would load them.
std::string Preamble() {
  std::string preamble = "\\documentclass{article}\n\\usepackage{varnelle}\n";
  const std::pair<Package, const char*> packages[] = {{PackageAmsMath, "amsmath"},
                                                      {PackageAmsSymb, "amssymb"},
                                                      {PackageLatexsym, "latexsym"},
                                                      {PackageAccents, "accents"},
                                                      {PackageScalerel, "scalerel"}};
  for (auto [package, name] : packages)
    if (PackageFlags[package] > 0) preamble += std::string("\\usepackage{") + name + "}\n";
  return preamble;
}

// The formula in math mode, multi-line ones in an array as PutFormula writes them inline.
std::string InMath(const std::string& formula) {
  if (formula.find(" \\nonumber ") != std::string::npos) return "$\\begin{array}{c}" + formula + "\\end{array}$";
  return "$" + formula + "$";
}

std::string Document(const std::vector<std::string>& formulas) {
  std::string body;
  for (const std::string& formula : formulas) body += InMath(formula) + "\n\n";
  return Preamble() + "\\begin{document}\n" + body + "\\end{document}\n";
}

// The error lines of a LaTeX log, each with the line after it, which shows where.
std::string Errors(const std::string& log) {
  std::string errors;
  for (std::size_t at = log.find("\n!"); at != std::string::npos; at = log.find("\n!", at + 1)) {
    std::size_t end = log.find('\n', at + 1);
    if (end != std::string::npos) end = log.find('\n', end + 1);
    errors += log.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }
  return errors;
}

std::string Convert(const std::string& text) {
  BoundReader bound;
  DynString formula(text.c_str());
  ConvertWpFormula(bound.reader, formula);
  return formula.Text();
}

class KeywordCompileTest : public testing::Test {
 protected:
  void SetUp() override { ResetSettings(); }
  void TearDown() override { ResetSettings(); }
};

TEST_F(KeywordCompileTest, EveryKeywordCompiles) {
  SKIP_WITHOUT_LATEX();
  // Every package allowed, so that each keyword shows the form that needs it.
  PackageFlags[PackageAmsSymb] = 0;
  PackageFlags[PackageAmsMath] = 0;
  std::vector<std::string> formulas;
  for (const EquationKeyword& entry : EquationKeywordTable) formulas.push_back(Convert(FormulaUsing(entry)));
  // Operands that end at the group around them, and repaired formulas.
  for (const char* text : {"{a^2} OVER b", "SQRT {x^2 + y^2} OVER 2", "x{", "a}b{", "LEFT ( a", "a RIGHT )",
                           "LEFT [ a+b RIGHT ) LEFT (", "x^ RIGHT )", "LEFT ( x^ RIGHT )", "SQRT RIGHT )",
                           "{HORZ LEFT x} y", "SQRT {a RIGHT )} b", "LEFT ( {a LEFT [ b} c"})
    formulas.push_back(Convert(text));
  std::string log = CompileLatex(Document(formulas));
  if (log.empty()) return;
  ADD_FAILURE() << "the formulas do not compile" << Errors(log);
  // Name the formulas that fail, each compiled alone.
  for (std::size_t i = 0; i < formulas.size(); ++i) {
    std::string alone = CompileLatex(Document({formulas[i]}));
    const char* what = i < EquationKeywordTable.size() ? EquationKeywordTable[i].keyword : "extra formula";
    EXPECT_TRUE(alone.empty()) << what << " gives " << formulas[i] << Errors(alone);
  }
}

}  // namespace
