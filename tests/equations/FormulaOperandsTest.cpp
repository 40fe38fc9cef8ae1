/*
 * Checks the functions that count, cut and repair operands in formula text, mostly with tables of
 * rows. The cutting functions work on two strings at once, one that gives text away and one that
 * receives it, so the tests compare both after the call: a character lost or taken twice shows in
 * one of them. Outputs start with values that no row expects, so that one left unset is noticed.
 * Only the brace repair needs a reader and the run state, for its warning and the formula number
 * in it.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/BoundReader.h"
#include "equations/FormulaOperands.h"
#include "core/RunState.h"

namespace {

// "SQRT SQRT ... x" with n words before the x.
std::string Roots(int n) {
  // Each word is five characters with its blank. The nesting row relies on this: 33 * 5 - 1 = 164
  // characters of Roots(33) are its 33 words without the last blank and the x.
  std::string text;
  for (int i = 0; i < n; ++i) text += "SQRT ";
  return text + "x";
}

// The balance is openings minus closings, and lowest is the smallest value it had on the way,
// starting from 0 and so never above it. Text is unbalanced when either is not 0.
struct CountCase {
  const char* text;
  int balance;
  int lowest;
  bool unbalanced;
};

TEST(CountFormulaBracesTest, CountsUnescapedBraces) {
  // In "a}b{" the balance falls to -1 and returns to 0, so only lowest reveals the fault. Of two
  // backslashes before a brace the first escapes the second, and the brace counts.
  const CountCase cases[] = {
      {"a}b{", 0, -1, true}, {"\\{", 0, 0, false}, {"{a}", 0, 0, false},  {"{{", 2, 0, true},
      {"}", -1, -1, true},   {"a\\", 0, 0, false}, {"\\\\{", 1, 0, true},
  };
  for (const CountCase& c : cases) {
    int balance = 9;
    int lowest = 9;
    EXPECT_EQ(CountFormulaBraces(c.text, balance, lowest), c.unbalanced) << c.text;
    EXPECT_EQ(balance, c.balance) << c.text;
    EXPECT_EQ(lowest, c.lowest) << c.text;
  }
  int balance = 9;
  int lowest = 9;
  // A null text counts as balanced, and both outputs are still set.
  EXPECT_FALSE(CountFormulaBraces(nullptr, balance, lowest));
  EXPECT_EQ(balance, 0);
  EXPECT_EQ(lowest, 0);
}

TEST(CountLeftRightTest, CountsDelimiterCommands) {
  // A command that merely begins with the same letters, such as \leftarrow, is no delimiter. The
  // last row runs 1, 0, -1.
  const CountCase cases[] = {
      {"\\leftarrow", 0, 0, false},      {"\\left( x", 1, 0, true},       {"\\right) \\left(", 0, -1, true},
      {"\\left( \\right)", 0, 0, false}, {"\\rightarrow x", 0, 0, false}, {"\\left.\\right.\\right|", -1, -1, true},
  };
  for (const CountCase& c : cases) {
    int balance = 9;
    int lowest = 9;
    EXPECT_EQ(CountLeftRight(c.text, balance, lowest), c.unbalanced) << c.text;
    EXPECT_EQ(balance, c.balance) << c.text;
    EXPECT_EQ(lowest, c.lowest) << c.text;
  }
}

TEST(FixFormulaBracesTest, CompletesBracesAndWarns) {
  // The repair puts -lowest opening braces in front and balance - lowest closing ones at the end.
  // For "}}{" the counts are -1 and -2, so two go in front and -1 + 2 = 1 at the end. The message
  // shows the counts from before the repair.
  struct {
    const char* text;
    const char* fixed;
    const char* message;
  } cases[] = {
      {"{a}", "{a}", ""},
      {"a}b{", "{a}b{}", "\nWarning: Formula #3 is syntactically wrong, No. of '{'-'}' is 0, -1!"},
      {"}}{", "{{}}{}", "\nWarning: Formula #3 is syntactically wrong, No. of '{'-'}' is -1, -2!"},
      {"{{x", "{{x}}", "\nWarning: Formula #3 is syntactically wrong, No. of '{'-'}' is 2, 0!"},
  };
  for (const auto& c : cases) {
    ThisRun().FormulaNumber = 3;
    BoundReader bound;
    DynString formula(c.text);
    int balance = 0;
    int lowest = 0;
    EXPECT_EQ(FixFormulaBraces(bound.reader, formula, balance, lowest), *c.message != '\0') << c.text;
    EXPECT_EQ(formula.Text(), std::string(c.fixed));
    EXPECT_EQ(bound.Messages(), c.message);
  }
}

TEST(FixFormulaBracesTest, RepairsWithoutMessageStream) {
  BoundReader bound;
  // Without a stream only the warning is dropped; the repair and the result stay the same.
  bound.reader.MessageOut = nullptr;
  DynString formula("x{");
  int balance = 0;
  int lowest = 0;
  EXPECT_TRUE(FixFormulaBraces(bound.reader, formula, balance, lowest));
  EXPECT_EQ(formula.Text(), std::string("x{}"));
}

TEST(StripOuterBracesTest, RemovesEnclosingBraces) {
  // Braces go only when the first and the last are a pair, which "{a}{b}" does not have. Blanks
  // inside them go too, and the stripping repeats: "{ {a} }" becomes "{a}" and then "a".
  struct {
    const char* text;
    const char* stripped;
  } cases[] = {
      {"{{a}}", "a"},
      {"{a}{b}", "{a}{b}"},
      {"{ a }", "a"},
      {"{", "{"},
      {"{}", ""},
      {"x", "x"},
      {"{ {a} }", "a"},
      // The closing brace is looked for up to the third-last character only.
      {"{a}}", "a}"},
  };
  for (const auto& c : cases) {
    DynString text(c.text);
    StripOuterBraces(text);
    EXPECT_EQ(text.Text(), std::string(c.stripped)) << c.text;
  }
}

// Serves both operand tests, so a row that sets stop must also fill last, which the script test
// ignores.
struct TakeCase {
  const char* name;
  std::string rest;
  std::string operand;
  std::string restAfter;
  // For a group this is the closing brace, although the operand has lost it; for a keyword it is
  // the keyword's own last letter, not that of the operand it took.
  char last = '\0';  // TakeOperand's result
  char stop = '\0';  // TakeScriptOperand's argument
};

void PrintTo(const TakeCase& c, std::ostream* os) { *os << c.name; }

class TakeOperandTest : public testing::TestWithParam<TakeCase> {};

TEST_P(TakeOperandTest, CutsTheOperand) {
  const TakeCase& c = GetParam();
  DynString rest(c.rest.c_str());
  // The old content must be replaced, not added to.
  DynString operand("old");
  EXPECT_EQ(TakeOperand(rest, operand), c.last);
  EXPECT_EQ(operand.Text(), c.operand);
  EXPECT_EQ(rest.Text(), c.restAfter);
}

// Blanks before the operand are dropped, while one after it stays in rest. In the nesting row the
// first keyword and 32 levels below it take 33 of the 40 words, which leaves seven and the x.
const TakeCase TakeOperandCases[] = {
    {"Number", " 123abc", "123", "abc", '3'},
    {"Word", "abc+d", "abc", "+d", 'c'},
    {"GroupWithoutBraces", "{a b} c", "a b", " c", '}'},
    {"DelimitedPair", "\\left( a+b \\right) c", "\\left( a+b \\right)", " c", ')'},
    {"Command", "\\alpha+1", "\\alpha", "+1", 'a'},
    {"CommandWithSign", "\\, x", "\\,", " x", ','},
    {"StopsAtScript", "x^2", "x", "^2", 'x'},
    {"EndsAtEnclosingGroupEnd", "}x", "", "}x", '\0'},
    {"Overline", "\\overline{x} y", "\\overline{x}", " y", '}'},
    {"KeywordTakesItsOperand", "SQRT x y", "SQRT x", " y", 'T'},
    {"KeywordInAnyCase", "sqrt {x} y", "sqrt{x}", " y", 't'},
    {"BracedKeywordIsWrapped", "{SQRT} x y", "{SQRT} x", " y", '\0'},
    {"KeywordTakesTwoOperands", "BINOM {a} b c", "BINOM{a} b", " c", 'M'},
    {"KeywordWithoutOperandsStays", "alpha x", "alpha", " x", 'a'},
    // A \right that closes nothing of the operand stays in rest, as "}" does.
    {"EnclosingRightStays", "\\right) x", "", "\\right) x", '\0'},
    // Keywords taken as operands of operands are followed 32 levels deep.
    {"NestedKeywordsAreBounded", Roots(40), Roots(33).substr(0, 33 * 5 - 1), " " + Roots(7), 'T'},
};

// The row names become part of the test names, so GoogleTest needs them unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Operands, TakeOperandTest, testing::ValuesIn(TakeOperandCases),
                         [](const testing::TestParamInfo<TakeCase>& param) { return std::string(param.param.name); });

class TakeScriptOperandTest : public testing::TestWithParam<TakeCase> {};

TEST_P(TakeScriptOperandTest, CutsTheOperand) {
  const TakeCase& c = GetParam();
  DynString rest(c.rest.c_str());
  DynString operand("old");
  TakeScriptOperand(rest, operand, c.stop);
  EXPECT_EQ(operand.Text(), c.operand);
  EXPECT_EQ(rest.Text(), c.restAfter);
}

// Unlike TakeOperand, this takes the scripts along and usually drops the blank that ends the
// operand. With '^' as stop, "a_b^c" is cut after "a_b"; without one the whole chain is taken.
const TakeCase TakeScriptOperandCases[] = {
    {"EndsAfterBlank", "2 + y", "2", "+ y"},
    {"EndsAtSign", "ab+c", "ab", "+c"},
    {"OneGroupLosesItsBraces", "{a}b", "a", "b"},
    {"TwoGroupsKeepTheirBraces", "{a}^{b} c", "{a}^{b}", "c"},
    {"ScriptsBelongToIt", "a_b^c d", "a_b^c", "d"},
    {"StopCharacter", "a_b^c", "a_b", "^c", '\0', '^'},
    {"LineEnd", "x#y", "x", "#y"},
    {"EscapedSignStaysWhole", "\\,x", "\\,", "x"},
    {"DelimitedPair", "\\left ( a \\right ) b", "\\left ( a \\right )", "b"},
    {"KeywordTakesItsOperand", "SQRT x y", "SQRT x", " y"},
    // A "}" or a \right at depth 0 belongs to an enclosing group: the operand ends before it.
    {"EndsAtEnclosingGroupEnd", "2}{b}}", "2", "}{b}}"},
    {"EndsAtEnclosingRight", "\\right )", "", "\\right )"},
    {"EscapedBraceIsNoGroupEnd", "\\}b", "\\}", "b"},
};

INSTANTIATE_TEST_SUITE_P(Operands, TakeScriptOperandTest, testing::ValuesIn(TakeScriptOperandCases),
                         [](const testing::TestParamInfo<TakeCase>& param) { return std::string(param.param.name); });

struct PrecedingCase {
  const char* head;
  const char* operand;
  const char* headAfter;
};

TEST(TakePrecedingOperandTest, CutsFromTheEnd) {
  // Only the last operand is cut, so "x^2" gives "2" and leaves "x^". Blanks at the end of head
  // are dropped, a group loses its braces, and a delimited pair comes back with blanks around its
  // delimiters.
  const PrecedingCase cases[] = {
      {"a+{b c}", "b c", "a+"},
      {"x \\alpha", "\\alpha", "x "},
      {"x^2", "2", "x^"},
      {"a+b  ", "b", "a+"},
      {"{a}{b}", "b", "{a}"},
      {"\\left( a \\right)", "\\left ( a \\right )", ""},
      {"a \\left| b \\right|", "\\left | b \\right |", "a "},
      // A brace or \left that opens around the operand is not part of it.
      {"a {", "", "a {"},
      {"\\left ( ", "", "\\left ("},
  };
  for (const PrecedingCase& c : cases) {
    DynString head(c.head);
    DynString operand("old");
    TakePrecedingOperand(head, operand);
    EXPECT_EQ(operand.Text(), std::string(c.operand)) << c.head;
    EXPECT_EQ(head.Text(), std::string(c.headAfter)) << c.head;
  }
}

TEST(TakePrecedingTermTest, TakesTheScriptsToo) {
  // From "a+x^2" the 2 is taken first, and the caret before it makes the cut go on to x. A group
  // keeps its braces when it carries a script, as in "{x}^2", and loses them when it stands alone.
  const PrecedingCase cases[] = {
      {"a+x^2", "x^2", "a+"},
      {"a+{x}^2", "{x}^2", "a+"},
      {"x_{i}^{2}", "x_{i}^{2}", ""},
      {"y x^{a}", "x^{a}", "y "},
      {"a {b c}", "b c", "a "},
      {"\\alpha^2", "\\alpha^2", ""},
      {"x \\left( a \\right)^2", "\\left ( a \\right )^2", "x "},
  };
  for (const PrecedingCase& c : cases) {
    DynString head(c.head);
    DynString operand("old");
    TakePrecedingTerm(head, operand);
    EXPECT_EQ(operand.Text(), std::string(c.operand)) << c.head;
    EXPECT_EQ(head.Text(), std::string(c.headAfter)) << c.head;
  }
}

TEST(GroupScriptsTest, BracesEveryScriptOperand) {
  // TeX rejects two superscripts on one base, so in "x^a^b" the second becomes a script of the
  // first. A subscript and a superscript may share a base, and "x_a^b" only gains braces.
  struct {
    const char* rest;
    const char* out;
  } cases[] = {
      {"x^a^b", "x^{{a}^{b}}"},
      {"x^a_b^c", "x^{a}_{{b}^{c}}"},
      {"x_a^b", "x_{a}^{b}"},
      {"x^{2} ", "x^{2} "},
      {"x^", "x^{}"},
      {"x^ab", "x^{ab}"},
      {"e^{i}_{j} y", "e^{i}_{j} y"},
  };
  for (const auto& c : cases) {
    // The marker shows that the result is appended to what out already holds.
    DynString out("<");
    DynString rest(c.rest);
    GroupScripts(out, rest);
    EXPECT_EQ(out.Text(), "<" + std::string(c.out)) << c.rest;
    EXPECT_EQ(rest.Text(), std::string());
  }
}

TEST(ConvertPrimesTest, TurnsRunsIntoOneSuperscript) {
  // Only runs of two or more primes are converted; a single one stays, even before a caret. A
  // superscript after a run moves into the same group, since a second one on that base would be an
  // error in TeX. Blanks between the primes and after the run are dropped.
  struct {
    const char* text;
    const char* converted;
  } cases[] = {
      {"{x''}", "{x^{\\prime\\prime}}"},       {"x'", "x'"},
      {"x'''", "x^{\\prime\\prime\\prime}"},   {"x' ' y", "x^{\\prime\\prime}y"},
      {"x''^2", "x^{\\prime\\prime 2}"},       {"x''^\\alpha", "x^{\\prime\\prime\\alpha}"},
      {"x'^2 y''", "x'^2 y^{\\prime\\prime}"}, {"\x01'' x", "\x01^{\\prime\\prime}x"},
  };
  for (const auto& c : cases) {
    DynString text(c.text);
    EXPECT_EQ(ConvertPrimes(text).Text(), std::string(c.converted)) << c.text;
  }
}

}  // namespace
