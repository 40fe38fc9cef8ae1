// The real program on the twenty MathType equations of the corpus (their "Equation Native" streams,
// committed in tests/e2e/mtef): each is detected, converts to the formula its record tree holds
// (checked once by eye against tools/mtef_dump.py) and compiles; cut short under -FORCE-MTEF, none
// breaks the program.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/DamageSweep.h"
#include "tests/support/InOrder.h"
#include "tests/support/Latex.h"
#include "tests/support/RunProgram.h"

namespace {

// The macro must expand to something a std::string can be built from, such as a quoted path.
// ReadStream uses this string only from test bodies, which run after it has been initialised.
const std::string StreamDir = VARNELLE_MTEF_STREAMS;

// Binary mode keeps bytes that look like line ends unchanged. A file that cannot be opened is not
// reported here: nothing is copied and the result is an empty string, so a mistyped name shows up
// only in what the caller does with an empty document.
std::string ReadStream(const std::string& name) {
  std::ifstream file(StreamDir + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// A file name in StreamDir and pieces of the expected LaTeX in document order. Text between two
// pieces is not pinned: for "D=\left| K1" and "K2\right|", whatever the program writes between K1
// and K2 is accepted.
struct StreamCase {
  const char* name;
  std::vector<std::string> fragments;
};

// A stream added here is converted and compiled but not cut: MtefCutTest has its own list of
// names, which must be extended separately.
const std::vector<StreamCase> Streams = {
    {"jure-mathtype-mt3-ceil.mtf", {"\\begin{displaymath}", "\\left\\lceil", "\\right\\rceil", "\\end{displaymath}"}},
    {"jure-mathtype-mt3-fence.mtf", {"D=\\left| K1", "K2\\right|"}},
    {"jure-mathtype-mt3-frac.mtf",
     {"\\frac{\\displaystyle 2", "d}{\\displaystyle 204", "d}", "\\cdot 100", "\\%}=0,98", "\\%}"}},
    {"jure-mathtype-mt3-lim_embell.mtf",
     {"A=\\mathop{\\lim }\\limits_{{\\begin{array}{c}n\\rightarrow \\infty", "\\Delta x_{k}",
      "\\rightarrow 0\\end{array}}}", "\\sum\\limits_{k=1}^{n} f(\\tilde{x}_{k}", ")\\Delta x_{k}"}},
    {"jure-mathtype-mt3-pile.mtf",
     {"\\begin{eqnarray*}", "a+c+\\sqrt{b^{2}+f^{2}}", "\\nonumber \\\\", "+\\sqrt{(a- c- f)^{2}+b^{2}}"}},
    {"jure-mathtype-mt3-sigma_subsup.mtf", {"\\delta_{j}^{*}"}},
    {"jure-mathtype-mt3-sqrt.mtf", {"\\sigma_{t}", "=\\sqrt{\\sigma_{R}^{2}", "+\\sigma_{P}^{2}", "}"}},
    {"jure-mathtype-mt5-arrows.mtf",
     {"a\\mathrel{\\mathop{\\kern0pt\\longrightarrow}\\limits^{b}_{}}",
      "c+a\\mathrel{\\mathop{\\kern0pt\\longrightarrow}\\limits^{}_{b}}", "\\longleftrightarrow",
      "\\rightleftharpoons"}},
    {"jure-mathtype-mt5-equation3.mtf",
     {"\\sum\\limits_{b=4}^{i=3} t\\bigcap\\limits_{i=1}^{n} X_{i}", "\\left\\langle d\\right|\\left. b\\right\\rangle",
      "\\begin{array}{ccc}a_{11}", "\\ddots", "\\end{array}"}},
    {"jure-mathtype-mt5-integrals.mtf", {"\\int a+\\int\\limits_{c}^{a} b+", "\\int\\int\\int a", "\\oint\\int\\int"}},
    {"jure-mathtype-mt5-matrix.mtf", {"\\begin{array}{cc}1 & - 7", "2 & 5\\end{array}"}},
    {"jure-mathtype-mt5-sizes.mtf", {"abcdefg"}},
    {"jure-mt2mml-280.mtf", {"T(r)=T_{core}", "\\frac{\\dot{Q}_{prod}^{'''}", "{4\\lambda }", "\\ln \\left(", "(2)"}},
    {"jure-mt2mml-424.mtf",
     {"G_{m}^{\\beta \\left( O\\right)", "\\mathop{\\sum }\\limits_{i}", "{}_{~}^{o}", "\\ln \\left( y_{i}^{'}"}},
    {"jure-mt2mml-boxes.mtf", {"\\left|\\overline{a}\\right.", "\\left.\\underline{d}\\right|", "\\fbox{$e$}"}},
    {"jure-mt2mml-sums.mtf", {"\\sum a+\\sum\\limits_{b} a", "\\sum\\nolimits_{c}^{a} b"}},
    // MathType 3.5 (MTEF 4): the words and symbols its own picture of each equation shows, in order.
    {"r2l-mathtype35-testeqn07.mtf",
     {"\\begin{eqnarray*}", "fringe", "\\left( {\\rm Node}", "\\lambda", "\\rho \\right)", "\\hat{=} fringe",
      "\\lambda", "++", "fringe", "\\rho", "\\nonumber \\\\", "fringe", "\\left( {\\rm Tip}", "v\\right)",
      "\\hat{=} \\left[ v\\right]"}},
    {"r2l-mathtype35-testeqn08.mtf", {"x\\mapsto {\\rm \\_}"}},
    {"r2l-mathtype35-testeqn09.mtf", {"\\Diamond P"}},
    {"r2l-mathtype35-testeqn10.mtf",
     {"link", "x", "x", "\\left[", "\\right]", "\\hat{=} emp \\nonumber \\\\", "link", "x", "y",
      "\\left( v:vs\\right)", "\\hat{=} \\exists x'", "\\cdot \\left( x\\mapsto {\\rm nil},x'", ",v*link", "x'",
      "y", "vs\\right)"}},
};

// LaTeX is asked for inside the loop, not at the top, so the conversions are still checked on a
// machine without it.
TEST(MtefStreamsTest, EveryStreamConvertsToItsFormulaAndCompiles) {
  for (const StreamCase& stream : Streams) {
    SCOPED_TRACE(stream.name);
    ScratchDir dir;
    dir.Write("eq.mtf", ReadStream(stream.name));
    // No -FORCE-MTEF here, so the program has to recognise the equation from the file itself.
    ProgramResult run = RunProgram(VARNELLE_BINARY, {"eq.mtf", "eq.tex", "-S"}, dir.Path());
    // A failed assertion leaves the whole test, so the streams after this one are not tried; the
    // expectations below let the loop go on.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("Warning"), std::string::npos) << run.err;
    const std::string latex = dir.Read("eq.tex");
    EXPECT_TRUE(ContainsInOrder(latex, stream.fragments));
    if (HaveLatex()) {
      EXPECT_EQ(CompileLatex(latex), "");
    }
  }
  // Placed last so that it marks the test as skipped only after every conversion has been checked;
  // a failure recorded earlier still counts as a failure.
  SKIP_WITHOUT_LATEX();
}

// Streams that hold every kind of record between them: empty slots, embellishments, piles, nudges,
// fonts, matrices, colours and records with a length.
class MtefCutTest : public ::testing::TestWithParam<std::string> {};

// The parameter is both the file to read and the label of the sweep. The option is passed so that
// a shortened stream is read as MTEF even where too little is left to be detected.
TEST_P(MtefCutTest, EveryCutEndsCleanly) {
  ExpectEveryCutSurvives(GetParam(), ReadStream(GetParam()), {"-FORCE-MTEF"});
}

// GoogleTest allows only letters, digits and underscores in a test name, and these file names hold
// hyphens and dots, hence the name generator as last argument.
INSTANTIATE_TEST_SUITE_P(Streams, MtefCutTest,
                         ::testing::Values("jure-mathtype-mt3-ceil.mtf", "jure-mathtype-mt3-lim_embell.mtf",
                                           "jure-mathtype-mt3-pile.mtf", "jure-mathtype-mt3-sqrt.mtf",
                                           "jure-mathtype-mt5-arrows.mtf", "jure-mathtype-mt5-equation3.mtf",
                                           "jure-mt2mml-424.mtf", "jure-mt2mml-boxes.mtf",
                                           "r2l-mathtype35-testeqn07.mtf", "r2l-mathtype35-testeqn10.mtf"),
                         DocumentTestName);

}  // namespace
