/*
 * Feeds formula text to the converter and to its template expansion and keyword split, and
 * compares the text and messages left behind with tables of expected ones. The formula table is
 * used twice: once to compare strings, and once to have LaTeX compile the same results, so a new
 * row is covered by both. Package flags, the formula number and the LaTeX version are shared state
 * outside the test objects, so a formula case resets and sets them up before it converts, and
 * reads the flags before the next reset. The last test drops the tables and checks only that very
 * long nested input comes back with balanced braces.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/BoundReader.h"
#include "tests/equations/FormulaDocument.h"
#include "tests/support/Latex.h"
#include "tests/support/PackageStates.h"
#include "core/Conversion.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "equations/FormulaConversion.h"
#include "equations/FormulaScan.h"

using namespace std::string_literals;

namespace {

// Serves as expected text and as a signal: the table test takes a result that begins with this
// line to be one for which ConvertWpFormula returns true. It must match the converter's own line
// to the last character, newline included.
constexpr const char* Fixed = "% Formula error fixed by Varnelle!\n";
// The 7 is the FormulaNumber that the tests set before they convert or expand. Change one and the
// other must follow, here and in the messages spelled out in the table.
constexpr const char* MissingNumber = "\nWarning: Formula #7 - missing numeric argument or error in formula grammar!";

// Settings a case converts under, on top of the defaults (amssymb and amsmath refused).
enum class Setup { Defaults, AmsSymb, Latex209, NoLatexSym, NoLatexSym209, NoScaleRel, NoAccents };

// Puts the shared state into the condition a case asks for. Some setups change a package flag of
// the run, others the LaTeX version in the settings, so a case that needs both has its own
// enumerator.
void Apply(Setup setup) {
  // Has to come first: it clears what the case before left behind, and after the switch it would
  // undo the setup just made.
  ResetRunState();
  switch (setup) {
    case Setup::Defaults: break;
    // WhenNeeded allows the package without marking it. The conversion is expected to turn the
    // flag into Used once a symbol needs it, as MSANGLE does.
    case Setup::AmsSymb: ThisRun().PackageFlags[PackageAmsSymb] = WhenNeeded; break;
    case Setup::Latex209: EditSettings().LatexVersion = Latex209; break;
    case Setup::NoLatexSym: ThisRun().PackageFlags[PackageLatexsym] = Refused; break;
    // Tests the two conditions together because the version outweighs the refusal: with the
    // package refused, SQSUBSET stays plain text under the default version but still becomes
    // \sqsubset under 2.09.
    case Setup::NoLatexSym209:
      ThisRun().PackageFlags[PackageLatexsym] = Refused;
      EditSettings().LatexVersion = Latex209;
      break;
    case Setup::NoScaleRel: ThisRun().PackageFlags[PackageScalerel] = Refused; break;
    case Setup::NoAccents: ThisRun().PackageFlags[PackageAccents] = Refused; break;
  }
}

// One row of the formula table. The last three fields have defaults, so a row that expects no
// message, runs under the default setup and checks no package can stop after the expected text.
struct FormulaCase {
  // Becomes part of the GoogleTest test name, so it must be unique within the table and hold only
  // letters, digits and underscores.
  const char* name;
  std::string input;
  std::string expected;
  // The whole message text, compared exactly; empty means that no message may appear. In the brace
  // and \left warnings the first number is the final difference and the second the lowest value on
  // the way: "a}b{" goes to -1 and back to 0, which gives "0, -1", while "x{" ends at 1 without
  // going below zero, which gives "1, 0".
  std::string messages = "";
  Setup setup = Setup::Defaults;
  // Only the packages listed here are checked, so an empty list says nothing about the flags. List
  // a package with its unchanged state to show that a conversion left it alone.
  std::vector<std::pair<Package, PackageState>> packagesAfter = {};
};

// GoogleTest finds this by argument-dependent lookup and prints the name in a failure instead of a
// dump of the object's bytes.
void PrintTo(const FormulaCase& c, std::ostream* os) { *os << c.name; }

class ConvertWpFormulaTest : public testing::TestWithParam<FormulaCase> {
 protected:
  // Apply may have refused packages or changed the LaTeX version; the reset keeps that from
  // reaching tests that run later in the same process.
  void TearDown() override { ResetRunState(); }
};

// The order matters: set up the state, convert the formula in place, then read the text, the
// messages and the package flags that the conversion left.
TEST_P(ConvertWpFormulaTest, ConvertsTheText) {
  const FormulaCase& c = GetParam();
  Apply(c.setup);
  // Set after Apply, since Apply starts with a reset of the run state. The expected warnings name
  // formula #7.
  ThisRun().FormulaNumber = 7;
  BoundReader bound;
  // Built from a C string, so an input ends at its first zero byte. The conversion replaces this
  // text with its result.
  DynString formula(c.input.c_str());
  bool repaired = ConvertWpFormula(bound.reader, formula);
  EXPECT_EQ(formula.Text(), c.expected);
  // The expected return value is derived from the expected text, so a row needs no field for it: a
  // repaired formula has to carry the Fixed line, and one that carries it has to be reported as
  // repaired.
  EXPECT_EQ(repaired, c.expected.starts_with(Fixed));
  EXPECT_EQ(bound.Messages(), c.messages);
  for (auto [package, flag] : c.packagesAfter)
    EXPECT_EQ(ThisRun().PackageFlags[package], flag) << "package " << package;
  // The result comes back through the formula argument. Text written through the reader as well
  // would put the formula into the output twice once a caller writes the result.
  EXPECT_EQ(bound.Text(), "") << "the converter writes nothing";
}

// Inputs hold control bytes: \x01 stands before a character where the document had a backslash,
// and \002 before an accent keyword. A hex escape takes in all hex digits that follow, so "\x01"
// and "alpha" must stay separate literals, or the "a" would become part of the escape; the octal
// \002 ends after three digits and needs no split. Lengths count 470 units to the centimetre, so
// HORZ 470 gives 1.00cm and VERT 940 gives 2.00cm; percentages are divided by 100, so 150 gives
// 1.50.
const FormulaCase FormulaCases[] = {
    // Plain keywords, the upper-case ones in any case.
    {"LowerCaseKeyword", "alpha", R"(\alpha )"},
    {"UpperCaseKeyword", "ALPHA", "A "},
    {"UpperCaseKeywordInMixedCase", "Alpha", "A "},
    {"LowerCaseKeywordOnlyAsWritten", "SIN x", "SIN x"},
    {"FunctionName", "sin x", R"(\sin x)"},
    {"KeywordInsideWordStays", "alphabet", "alphabet"},
    {"SignKeywords", "a !=b <= c", R"(a\neq b\le c)"},
    {"ThinSpace", "a`b", R"(a\, b)"},
    {"Percent", "50 %", R"(50\% )"},
    {"OnlyBlanks", "   ", ""},
    // Operand before the keyword: slots 0 and 8.
    {"OperandBefore", "x CIRCLE", R"(\dot{x} )"},
    {"OperandBeforeInBraces", "x HAT", R"({\hat{x}} )"},
    {"TermBeforeKeepsItsScript", "a+x^2 OVER y", R"(a+{\frac{x^{2}}{y}})"},
    {"Fraction", "x OVER y", R"({\frac{x}{y}} )"},
    {"FractionInLowerCase", "x over y", R"({\frac{x}{y}} )"},
    {"FractionOfAFraction", "a OVER b OVER c", R"({\frac{\frac{a}{b}}{c}} )"},
    {"FractionWithoutOperands", "OVER", R"({\frac{}{}} )"},
    // Operands after the keyword: slots 1, 2 and 9.
    {"Root", "SQRT {x+1}", R"(\sqrt{x+1} )"},
    {"RootOfRoot", "SQRT SQRT x", R"(\sqrt{\sqrt{x}})"},
    {"RootInAnyCase", "Sqrt x", R"(\sqrt{x} )"},
    {"RootWithoutOperand", "SQRT", R"(\sqrt{} )"},
    {"TwoOperands", "BINOM n k", R"({n \choose k} )"},
    {"NthRoot", "NROOT 3 x", R"( \sqrt[3]{x} )"},
    {"Superscript", "x^2", "x^{2} "},
    {"SubscriptStopsAtSuperscript", "x_1^2", "x_{1}^{2}"},
    {"SuperscriptStopsAtSubscript", "x^2_1", "x^{2}_{1} "},
    {"EmptySuperscript", "x^", "x^{} "},
    {"ScriptOnScript", "x^a^b", "x^{a^{b}}"},
    {"Limits", "INT FROM 0 TO INF x dx", R"(\int_{0}^{\infty} x dx)"},
    {"SubAndSup", "x SUB i SUP 2", "x _{i}^{2}"},
    // A "}" ends a script operand: the operand of "^" stays inside the group.
    {"ScriptOperandEndsAtGroupEnd", "{a^2} OVER b", R"({\frac{a^{2}}{b}})"},
    {"ScriptOperandEndsAtGroupEndInRoot", "SQRT {x^2 + y^2} OVER 2", R"(\sqrt{\frac{x^{2} + y^{2}}{2}})"},
    // Column letters.
    {"MatrixColumns", "MATRIX {a & b # c & d}", R"(\begin{array}{cc}a & b  \\  c & d\end{array})"},
    {"MatrixWidestRow", "MATRIX {a & b & c # d}", R"(\begin{array}{ccc}a & b & c  \\  d\end{array})"},
    {"MatrixFormat", "MATRIX {MATFORM {ALIGNL & ALIGNR} a & b # c & d}",
     R"(\begin{array}{lr}\iffalse  &  \fi  a & b  \\  c & d\end{array})"},
    {"MatrixFormatLastWordWins", "MATRIX {MATFORM {ALIGNL ALIGNR & & ALIGNC ALIGNL} a & b & c}",
     R"(\begin{array}{rcl}\iffalse   & &   \fi  a & b & c\end{array})"},
    {"Stack", "STACK {a # b}", R"(\begin{array}{c}a  \\  b\end{array})"},
    {"LiteralCharacterInTemplate", "STACKALIGN {a & = b}", R"(\begin{array}{r@{}l}a & = b\end{array} )"},
    // Lengths and percentages.
    {"Length", "HORZ 470", R"(\hspace{1.00cm} )"},
    {"LengthAfterText", "x VERT 940", R"(x\vspace{2.00cm} )"},
    {"MissingLength", "HORZ", R"(\hspace{0pt } )", MissingNumber},
    {"Percentage", "SCALESYM 150 x", R"(\scaleobj{1.50}{x} )", "", Setup::Defaults, {{PackageScalerel, Used}}},
    {"MissingPercentage", "SCALESYM", R"(\scaleobj{1}{} )", MissingNumber},
    // Lines.
    {"Lines", "a # b", R"(a  \nonumber  \\  b)"},
    // Line breaks at the end would leave an empty last row, which stops TeX in an eqnarray.
    {"TrailingLineBreaksDropped", "a # b # #", R"(a  \nonumber  \\  b)"},
    {"OnlyLineBreaks", "# #", ""},
    {"LeadingAndDoubledLineBreaksKept", "# a ## b", R"( \nonumber  \\  a  \nonumber  \\  \nonumber  \\  b)"},
    {"DocumentLineMark", "a \x01# b", R"(a \# b)"},
    // A group or a delimited pair that holds a line break is a stack of its lines.
    {"LineInsideBracesNotNumbered", "{a # b} # c", R"({\begin{array}{c}a  \\  b\end{array}}  \nonumber  \\  c)"},
    {"LineInsideDelimiters", "LEFT ( a # b RIGHT )",
     R"(\left (\begin{array}{c} a  \nonumber  \\  b \end{array}\right ))"},
    // Columns: "&" only where an alignment has a column for it.
    {"TrailingColumnSeparatorDropped", "x &", "x "},
    {"HiddenColumnSeparatorKept", "x \\&", R"(x \&)"},
    {"DocumentColumnMark", "x \x01& y", R"(x \& y)"},
    {"ColumnMarkOfOneLineFormulaDropped", "a & b", "a   b"},
    {"ColumnMarkInGroupDropped", "{a & b} # c", R"({a   b}  \nonumber  \\  c)"},
    {"ColumnsBeyondEqnarrayDropped", "a & b & c & d # e", R"(a & b & c   d  \nonumber  \\  e)"},
    {"ColumnsBeyondArrayDropped", "STACK {a & b}", R"(\begin{array}{c}a   b\end{array} )"},
    // Text in quotes.
    {"QuotedText", "x \"if\" y", R"(x \mbox{if} y)"},
    {"QuotedTextIn209", "x \"if\" y", R"(x \mbox{if} y)", "", Setup::Latex209},
    {"QuotedTextHasNoKeywordsOrSigns", "\"alpha OVER # {x}^2 <&>\" x", R"(\mbox{alpha OVER \# \{x\}\^{}2 $<$\&$>$} x)"},
    {"QuotedTextAsOperand", "SQRT \"abc\"", R"(\sqrt{\mbox{abc}} )"},
    // What the character conversion wrote in quotes is math.
    {"QuotedAccentedLetter", "\"caf{\002acute {e}}\"", R"(\mbox{caf}{{\acute{e}}})"},
    {"QuotedMathSymbol", "\"\\alpha b\"", R"(\alpha \mbox{b})"},
    {"UnpairedQuoteStays", "x \"y", "x \"y"},
    // Primes.
    {"TwoPrimes", "x''", R"({x^{\prime\prime}} )"},
    {"OnePrime", "x'", "{x'} "},
    {"PrimesBeforeParenthesis", "f'' (x)", R"({f^{\prime\prime}} (x))"},
    // The document's backslashes.
    {"DocumentBraces", "\x01{ a \x01}", R"(\{ a \})"},
    {"DocumentBackslashHidesKeyword",
     "\x01"
     "alpha",
     " alpha"},
    {"DocumentDoubleBackslash", "a \x01\x01 b", R"(a \backslash b)"},
    {"DocumentDoubleBackslashBeforeLetter", "\x01\x01x", R"(\backslash x)"},
    // Brace repair.
    {"MissingClosingBrace", "x{", Fixed + "x{}"s,
     "\nWarning: Formula #7 is syntactically wrong, No. of '{'-'}' is 1, 0!"},
    {"ClosingBeforeOpening", "a}b{", Fixed + "{a}b{}"s,
     "\nWarning: Formula #7 is syntactically wrong, No. of '{'-'}' is 0, -1!"},
    {"OnlyClosing", "}", Fixed + "{}"s, "\nWarning: Formula #7 is syntactically wrong, No. of '{'-'}' is -1, -1!"},
    // Braces that an operand took into a number are put back at the end.
    {"BracesTakenByANumberComeBack", "{HORZ LEFT x} y", Fixed + R"({\hspace{0.00cm} y})"s,
     "\nWarning: Formula #7 is syntactically wrong, No. of '{'-'}' is 1, 0!"},
    // \left and \right.
    {"Delimiters", "LEFT ( a RIGHT )", R"(\left ( a \right ))"},
    {"DocumentBraceDelimiters", "LEFT \x01{ x RIGHT \x01}", R"(\left \{ x \right \})"},
    {"MissingRight", "LEFT ( a", Fixed + R"(\left (a\right . )"s,
     "\nWarning: Formula #7 is syntactically wrong, No. of '\\left' - '\\right' is 1, 0!"},
    {"MissingLeft", "a RIGHT )", Fixed + R"(\left . a \right ))"s,
     "\nWarning: Formula #7 is syntactically wrong, No. of '\\left' - '\\right' is -1, -1!"},
    // The \left that lacks its \right is the last one, not the first.
    {"MissingRightOfLaterLeft", "LEFT [ a+b RIGHT ) LEFT (", Fixed + R"(\left [ a+b \right ) \left (\right . )"s,
     "\nWarning: Formula #7 is syntactically wrong, No. of '\\left' - '\\right' is 1, 0!"},
    // A brace after LEFT or RIGHT is the delimiter.
    {"BraceDelimiters", "LEFT { a RIGHT }", R"(\left \{ a \right \})"},
    {"BraceDelimiterWithoutRight", "LEFT {", Fixed + R"(\left \{\right . )"s,
     "\nWarning: Formula #7 is syntactically wrong, No. of '\\left' - '\\right' is 1, 0!"},
    // TeX pairs \left and \right within a group only, whatever their counts.
    {"PairApartInGroups", "{LEFT ( a} RIGHT )", Fixed + R"(\left . {\left (a\right . } \right ))"s,
     "\nWarning: Formula #7 is syntactically wrong, No. of '\\left' - '\\right' is 0, 0!"},
    {"MissingDelimiters", "LEFT x RIGHT y", Fixed + R"(\left . x \right . y)"s},
    {"NoDelimiterAtTheEnd", "LEFT", Fixed + R"(\left . \right . )"s,
     "\nWarning: Formula #7 is syntactically wrong, No. of '\\left' - '\\right' is 1, 0!"},
    {"RightBeforeLeft", "RIGHT ) LEFT (", Fixed + R"(\left . \right ) \left (\right . )"s,
     "\nWarning: Formula #7 is syntactically wrong, No. of '\\left' - '\\right' is 0, -1!"},
    // A \left . for a \right in braces goes into those braces.
    {"MissingLeftInsideGroup", "SQRT {a RIGHT )} b", Fixed + R"(\sqrt{{\left . a \right )}} b)"s,
     "\nWarning: Formula #7 is syntactically wrong, No. of '\\left' - '\\right' is -1, -1!"},
    {"MissingRightsInGroups", "LEFT ( {a LEFT [ b} c", Fixed + R"(\left ({a \left [ b\right . } c\right . )"s,
     "\nWarning: Formula #7 is syntactically wrong, No. of '\\left' - '\\right' is 2, 0!"},
    // Operands stop at the \left and \right that enclose them.
    {"ScriptBeforeRight", "LEFT ( x^ RIGHT )", R"(\left ( x^{} \right ))"},
    {"FractionAfterLeft", "LEFT ( OVER b RIGHT )", R"(\left ({\frac{}{b}} \right ))"},
    {"FractionOfDelimited", "LEFT ( a RIGHT ) OVER b", R"({\frac{\left ( a \right )}{b}} )"},
    // Keywords whose table form did not compile or was not the symbol.
    {"SetMinus", "A SETMINUS B", R"(A\setminus B)"},
    {"DotPlus", "a DSUM b", R"(a\dot{+} b)"},
    {"RightAngle", "RTANGLE ABC", R"(\mathord{\rule{.4pt}{1.5ex}\rule{1.2ex}{.4pt}} ABC)"},
    {"VariantPi", "VARPI", R"(\varpi )"},
    {"LatinLookingCapitals", "KAPPA TAU MU EPSILON", "K T M E"},
    {"Epsilons", "epsilon varepsilon", R"(\epsilon \varepsilon)"},
    // Packages.
    {"AmsSymbRefused", "MSANGLE", "MSANGLE", "", Setup::Defaults, {{PackageAmsSymb, Refused}}},
    {"AmsSymbUsed", "MSANGLE", R"(\measuredangle )", "", Setup::AmsSymb, {{PackageAmsSymb, Used}}},
    {"LatexSymUsed", "a SQSUBSET b", R"(a \sqsubset b)", "", Setup::Defaults, {{PackageLatexsym, Used}}},
    {"LatexSymNotNeededIn209",
     "a SQSUBSET b",
     R"(a \sqsubset b)",
     "",
     Setup::Latex209,
     {{PackageLatexsym, WhenNeeded}}},
    {"LatexSymRefused", "a SQSUBSET b", "a SQSUBSET b", "", Setup::NoLatexSym, {{PackageLatexsym, Refused}}},
    {"LatexSymRefusedStill209",
     "a SQSUBSET b",
     R"(a \sqsubset b)",
     "",
     Setup::NoLatexSym209,
     {{PackageLatexsym, Refused}}},
    {"AccentsUsed", "\002mathring {A}", R"({\mathring{A}} )", "", Setup::Defaults, {{PackageAccents, Used}}},
    // The keyword stays, without the mark that TeX cannot read.
    {"AccentsRefused", "\002mathring {A}", "mathring {A}", "", Setup::NoAccents, {{PackageAccents, Refused}}},
    {"ScaleRelRefusedLeavesEveryOccurrence",
     "SCALESYM 150 x + scalesym 2 y",
     "SCALESYM 150 x + scalesym 2 y",
     "",
     Setup::NoScaleRel,
     {{PackageScalerel, Refused}}},
    {"StyleMacrosNeedNoPackage",
     "a THEREFORE b",
     R"(a \therefore b)",
     "",
     Setup::Defaults,
     {{PackageAmsSymb, Refused}, {PackageLatexsym, WhenNeeded}}},
};

// Makes one test of each row, named after the row, so that a single formula can be run with a
// filter on its name.
INSTANTIATE_TEST_SUITE_P(Formulas, ConvertWpFormulaTest, testing::ValuesIn(FormulaCases),
                         [](const testing::TestParamInfo<FormulaCase>& param) {
                           return std::string(param.param.name);
                         });

// Every formula of the table compiles, displayed and inline, with the packages its conversion
// marked: in one document for LaTeX 2e and one for LaTeX 2.09, each with the cases converted for it.
class FormulaCompileTest : public testing::Test {
 protected:
  // The last case applied may have been one for LaTeX 2.09 or with a package refused, and the loop
  // does not reset after it.
  void TearDown() override { ResetRunState(); }
};

// Converts the table anew instead of compiling the expected strings, so what LaTeX reads is the
// converter's real output.
TEST_F(FormulaCompileTest, EveryFormulaCompiles) {
  SKIP_WITHOUT_LATEX();
  for (bool latex209 : {false, true}) {
    // Made anew for each of the two passes, so the packages of the LaTeX 2e cases do not get into
    // the 2.09 preamble.
    MarkedPackages packages;
    std::vector<NamedLatex> pieces;
    for (const FormulaCase& c : FormulaCases) {
      // Runs for each case in both passes, because the version a case belongs to is known only
      // from the settings that Apply leaves. The next line then skips the cases of the other pass.
      Apply(c.setup);
      if (IsLatex209(EditSettings().LatexVersion) != latex209) continue;
      BoundReader bound;
      DynString formula(c.input.c_str());
      bool repaired = ConvertWpFormula(bound.reader, formula);
      // Must stand after the conversion, which marks the packages, and before the next Apply,
      // which resets the flags.
      packages.Add();
      // The name goes with the piece so that a failure can be traced to its row. The repaired flag
      // is passed on because such a text begins with a comment line, which needs its newline to
      // keep the formula out of the comment.
      pieces.push_back({c.name, DisplayedAndInline(formula.Text(), repaired)});
    }
    // Compiles a whole pass at once, after all its cases are converted, since the preamble has to
    // cover the packages of them all. An empty result means success.
    EXPECT_EQ(CompilePieces(packages.Preamble(latex209), pieces), "") << (latex209 ? "LaTeX 2.09" : "LaTeX 2e");
  }
}

// ExpandTemplate on its own: what each template character writes, and what it hands back to rest.
struct TemplateCase {
  const char* name;
  // May be null, and then head and rest must stay as they are. That is why it is a pointer and not
  // a std::string, which cannot be built from null.
  const char* formulaTemplate;
  const char* keyword;
  // The position in the list is the slot number: {"", "b"} leaves slot 0 empty and fills slot 1.
  // Slots past the end of the list keep what a new FormulaOperands holds.
  std::vector<const char*> slots;
  const char* head;
  const char* rest;
  // Expected text before the point where scanning resumes. What the template writes from its first
  // following operand on belongs in restAfter, so that keywords inside the operands are still
  // found.
  const char* headAfter;
  const char* restAfter;
  std::string messages = "";
};

void PrintTo(const TemplateCase& c, std::ostream* os) { *os << c.name; }

class ExpandTemplateTest : public testing::TestWithParam<TemplateCase> {};

// Checks head and rest separately, because the place of the cut matters as much as the text:
// "<0:1,2>" on head "h" and rest "r" must give "h<a:" and "b,c> r".
TEST_P(ExpandTemplateTest, Expands) {
  const TemplateCase& c = GetParam();
  ThisRun().FormulaNumber = 7;
  BoundReader bound;
  FormulaOperands operands;
  // Copies the row's slots by index; a row must not list more slots than FormulaOperands has.
  for (std::size_t i = 0; i < c.slots.size(); ++i) operands.slots[i] = c.slots[i];
  DynString head(c.head);
  DynString rest(c.rest);
  ExpandTemplate(bound.reader, head, rest, c.formulaTemplate, c.keyword, operands);
  // The std::string makes this compare characters; with a plain pointer on both sides EXPECT_EQ
  // would compare addresses.
  EXPECT_EQ(head.Text(), std::string(c.headAfter));
  EXPECT_EQ(rest.Text(), std::string(c.restAfter));
  EXPECT_EQ(bound.Messages(), c.messages);
}

// The form that joins the rest again at once must give what the head and the rest give joined.
TEST_P(ExpandTemplateTest, ExpandsBeforeRest) {
  // Runs the same rows as the test above, so a new template character needs only one row to be
  // checked in both forms.
  const TemplateCase& c = GetParam();
  ThisRun().FormulaNumber = 7;
  BoundReader bound;
  FormulaOperands operands;
  for (std::size_t i = 0; i < c.slots.size(); ++i) operands.slots[i] = c.slots[i];
  std::string text(c.head);
  ExpandTemplateBefore(bound.reader, text, c.rest, c.formulaTemplate, c.keyword, operands);
  // For "<0:1,2>" this expects "h<a:b,c> r". The cut between head and rest is not visible here;
  // only the joined text and the messages have to agree.
  EXPECT_EQ(text, std::string(c.headAfter) + c.restAfter);
  EXPECT_EQ(bound.Messages(), c.messages);
}

// Digits 0 to 4 write that slot, 8 and 9 write slots 0 and 1 again, 5 and 6 write the keyword
// after a backslash, in lower case or as it stands, and 7 writes a column letter for each column
// of slot 1. "#1" turns slot 1 into a length, so 235 gives 0.50cm, and "|2" turns slot 2 into a
// factor, so 75 gives 0.75. "@" makes the next character literal and "!" drops it. With an empty
// head the cut waits: "1.2" leaves "a." in head and "b " in rest.
const TemplateCase TemplateCases[] = {
    {"NullTemplateDoesNothing", nullptr, "X", {}, "h", "r", "h", "r"},
    {"BlankInFrontOfRest", "x", "X", {}, "h", "r", "hx", " r"},
    {"NoBlankBeforeScript", "x", "X", {}, "h", "^r", "hx", "^r"},
    {"NoBlankBeforeClosingBrace", "x", "X", {}, "h", "}", "hx", "}"},
    {"KeywordInLowerCase", "5", "SQRT", {}, "", "", R"(\sqrt)", " "},
    {"KeywordAsItStands", "6", "VarPi", {}, "", "", R"(\VarPi)", " "},
    {"SlotZeroAndEight", "0|8", "X", {"a"}, "h", "", "ha|a", " "},
    // The first following operand marks what goes back to rest.
    {"FollowingOperandsGoBack", "<0:1,2>", "X", {"a", "b", "c"}, "h", "r", "h<a:", "b,c> r"},
    {"NineIsSlotOne", "(9)", "X", {"", "b"}, "h", "", "h(", "b) "},
    {"SlotsThreeAndFour", "3+4", "X", {"", "", "", "c", "d"}, "h", "", "h", "c+d "},
    {"MarkWaitsForNonEmptyHead", "1.2", "X", {"", "a", "b"}, "", "", "a.", "b "},
    {"ColumnLetters", "{7}", "X", {"", "a & b & c"}, "", "", "{ccc}", " "},
    {"Length", "#1", "X", {"", "235"}, "", "", "0.50cm", " "},
    {"EmptyLength", "#1", "X", {}, "", "", "0pt ", " ", MissingNumber},
    {"LengthOfNoSlot", "#x", "X", {"", "235"}, "", "", "0pt x", " ", MissingNumber},
    {"Percentage", "|2", "X", {"", "", "75"}, "", "", "0.75", " "},
    {"PercentageBar", "|1", "X", {"", "|"}, "", "", "|", " "},
    {"EmptyPercentage", "|1", "X", {}, "", "", "1", " ", MissingNumber},
    {"BarOfNoSlot", "a|b", "X", {}, "", "", "a|b", " "},
    {"LiteralCharacter", "@1@@", "X", {"", "a"}, "", "", "1@", " "},
    {"SkippedCharacter", "a!1b", "X", {"", "a"}, "", "", "ab", " "},
};

INSTANTIATE_TEST_SUITE_P(Templates, ExpandTemplateTest, testing::ValuesIn(TemplateCases),
                         [](const testing::TestParamInfo<TemplateCase>& param) {
                           return std::string(param.param.name);
                         });

// One row for the search that cuts a formula at a keyword. When it is found, the text before it is
// added to head, the text after it stays in rest, and the keyword itself is in neither.
struct SplitCase {
  const char* name;
  const char* rest;
  const char* keyword;
  // When false, headAfter must be "h" and restAfter the unchanged input: a failed search may not
  // move any text.
  bool found;
  const char* headAfter;  // head starts as "h"
  const char* restAfter;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitAtKeywordTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitAtKeywordTest, Splits) {
  const SplitCase& c = GetParam();
  // Starts with text in it to show that the split appends to head and does not replace it.
  DynString head("h");
  DynString rest(c.rest);
  // Comes before the two text checks because the call changes both strings.
  EXPECT_EQ(SplitAtKeyword(head, rest, c.keyword), c.found);
  EXPECT_EQ(head.Text(), std::string(c.headAfter));
  EXPECT_EQ(rest.Text(), std::string(c.restAfter));
}

// A keyword of letters must stand alone, so "OVERx OVER2 OVER" is cut at the third word, and one
// behind a backslash or \x01 is passed over. Signs such as "^" need no such border. An upper-case
// keyword matches in any case and the leftmost match wins, whichever way it is written; a
// lower-case keyword matches only as written, which keeps "SIN" apart from "sin".
const SplitCase SplitCases[] = {
    {"Found", "a OVER b", "OVER", true, "ha ", " b"},
    {"AtStart", "OVER b", "OVER", true, "h", " b"},
    {"NotFound", "a b", "OVER", false, "h", "a b"},
    {"AnyCase", "a over b", "OVER", true, "ha ", " b"},
    {"LowerCaseOnlyAsWritten", "SIN x sin y", "sin", true, "hSIN x ", " y"},
    {"NotAfterLetter", "xOVER b", "OVER", false, "h", "xOVER b"},
    {"NotBeforeLetterOrDigit", "OVERx OVER2 OVER", "OVER", true, "hOVERx OVER2 ", ""},
    {"NotAfterBackslash", "\\alpha alpha", "alpha", true, "h\\alpha ", ""},
    {"NotAfterDocumentBackslash", "\x01OVER OVER", "OVER", true, "h\x01OVER ", ""},
    {"SignAfterLetter", "x^2", "^", true, "hx", "2"},
    {"SignBeforeLetter", "a<=b", "<=", true, "ha", "b"},
    {"EarlierOtherCaseWins", "over a OVER", "OVER", true, "h", " a OVER"},
    {"EarlierExactWins", "OVER a over", "OVER", true, "h", " a over"},
};

INSTANTIATE_TEST_SUITE_P(Keywords, SplitAtKeywordTest, testing::ValuesIn(SplitCases),
                         [](const testing::TestParamInfo<SplitCase>& param) { return std::string(param.param.name); });

// Formulas built to make the operand scans nest without end: they convert, within a bounded time
// (no timing is asserted), and the result still has balanced braces.
TEST(ConvertWpFormulaHostileTest, LongNestingFormulasConvert) {
  // Each unit opens or chains something that the next copy continues, such as an operand, a group,
  // a delimiter, a script or a quote.
  for (const char* unit : {"x^", "SQRT ", "{", "LEFT (", "x OVER ", "BINOM ", "{a}^{b}_", "x'^", "} OVER {", "{a # ",
                           "LEFT {", "\"{x\" ", "\"{", "MATRIX {a & b} "}) {
    // Grown by whole units until it has at least 65536 characters, so it can end a little above
    // that: "SQRT " stops at 65540.
    std::string text;
    while (text.size() < 65536) text += unit;
    // Gives each unit a fresh run, so flags set by one conversion cannot change the next.
    ResetRunState();
    BoundReader bound;
    DynString formula(text.c_str());
    ConvertWpFormula(bound.reader, formula);
    // Counts only braces that TeX takes as grouping, as the loop below passes over escaped ones.
    int depth = 0;
    // Needed beside depth because "}{" also ends at 0; there the lowest value is -1, which shows a
    // group closed before it was opened.
    int lowest = 0;
    for (const char* p = formula.Text(); *p != '\0'; ++p) {
      // Steps over a backslash together with the character after it, so "\{" does not count but
      // the brace in "\\{" does. The check for the terminator keeps the loop's own step from going
      // past the end of the text.
      if (*p == '\\' && p[1] != '\0') {
        ++p;
      } else if (*p == '{') {
        ++depth;
      } else if (*p == '}') {
        // Lowers depth first and then compares, so the value just after this brace is the one
        // recorded.
        lowest = std::min(lowest, --depth);
      }
    }
    EXPECT_EQ(depth, 0) << unit;
    EXPECT_EQ(lowest, 0) << unit;
  }
}

}  // namespace
