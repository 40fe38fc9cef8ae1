// Every keyword of the table, converted in a small formula, must give LaTeX that compiles with the
// packages the conversion marked and the program's style package.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/BoundReader.h"
#include "equations/EquationKeywords.h"
#include "tests/equations/FormulaDocument.h"
#include "tests/support/Latex.h"
#include "tests/support/PackageStates.h"
#include "core/Conversion.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "equations/FormulaConversion.h"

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

// The formula in math mode, multi-line ones in an array as PutFormula writes them inline.
std::string InMath(const std::string& formula) {
  if (formula.find(" \\nonumber ") != std::string::npos) return "$\\begin{array}{c}" + formula + "\\end{array}$";
  return "$" + formula + "$";
}

std::string Convert(const std::string& text) {
  BoundReader bound;
  DynString formula(text.c_str());
  ConvertWpFormula(bound.reader, formula);
  return formula.Text();
}

class KeywordCompileTest : public testing::Test {
 protected:
  void SetUp() override { ResetRunState(); }
  void TearDown() override { ResetRunState(); }
};

TEST_F(KeywordCompileTest, EveryKeywordCompiles) {
  SKIP_WITHOUT_LATEX();
  // Every package allowed, so that each keyword shows the form that needs it.
  ThisRun().PackageFlags[PackageAmsSymb] = WhenNeeded;
  ThisRun().PackageFlags[PackageAmsMath] = WhenNeeded;
  std::vector<NamedLatex> pieces;
  for (const EquationKeyword& entry : EquationKeywordTable)
    pieces.push_back({std::string("keyword ") + entry.keyword, InMath(Convert(FormulaUsing(entry)))});
  // Operands that end at the group around them, and repaired formulas.
  for (const char* text : {"{a^2} OVER b", "SQRT {x^2 + y^2} OVER 2", "x{", "a}b{", "LEFT ( a", "a RIGHT )",
                           "LEFT [ a+b RIGHT ) LEFT (", "x^ RIGHT )", "LEFT ( x^ RIGHT )", "SQRT RIGHT )",
                           "{HORZ LEFT x} y", "SQRT {a RIGHT )} b", "LEFT ( {a LEFT [ b} c"})
    pieces.push_back({text, InMath(Convert(text))});
  MarkedPackages packages;
  packages.Add();
  EXPECT_EQ(CompilePieces(packages.Preamble(), pieces), "");
}

}  // namespace
