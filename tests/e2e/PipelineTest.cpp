// Pass 1 through the shared handlers and pass 2, end to end: each script gives a LaTeX document
// that holds the expected lines in order and, where TeX is installed, compiles.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/CaseName.h"
#include "core/FeatureHandlers.h"
#include "tests/support/InOrder.h"
#include "core/Languages.h"
#include "tests/support/Latex.h"
#include "core/Options.h"
#include "tests/support/PackageStates.h"
#include "tests/support/RunProgram.h"
#include "core/RunState.h"
#include "tests/e2e/ScriptReader.h"
#include "core/Settings.h"

namespace {

struct Case {
  const char* name;
  const char* script;
  std::vector<std::string> inOrder;  // fragments that must appear, in this order
};

const Case Cases[] = {
    {"paragraphs", "text First paragraph.\nhrt\nhrt\ntext Second one.\nhrt\n",
     {"\\documentclass[11pt]{article}", "\\usepackage{varnelle}", "\\begin{document}", "First paragraph.",
      "Second one.", "\\end{document}"}},
    {"attributes", "text plain \non 12\ntext bold \non 8\ntext both\noff 12\ntext  italic\noff 8\nhrt\n",
     {"plain {\\bfseries bold {\\itshape both\\/}}{\\itshape {} italic\\/}"}},
    {"superscript", "text x\non 5\ntext 2\noff 5\nhrt\n", {"x$^{{\\rm 2}}$"}},
    {"centred line", "text Before.\nhrt\ncenter\ntext Middle\nhrt\ntext After.\nhrt\n",
     {"Before.", "\\begin{center}", "Middle", "\\end{center}", "After."}},
    {"flush right", "justify 3\ntext Right side\nhrt\njustify 1\ntext Back.\nhrt\n",
     {"\\begin{flushright}", "Right side", "\\end{flushright}", "Back."}},
    {"tabs", "text Name\ntab 3600\ntext Value\nhrt\ntext Next\ntab 3600\ntext Other\nhrt\n",
     {"\\begin{tabbing}", "Name", "Value", "Next", "Other", "\\end{tabbing}"}},
    {"table",
     "envelope B\ntext {|l|l|}\nnewline\ntext a\ncell\ntext b\nrow 1\ntext c\ncell\ntext d\nendtable\ntext After the table.\nhrt\n",
     {"\\begin{tabular}", "{|l|l|}", "a & b \\\\", "c & d", "\\end{tabular}", "After the table."}},
    {"columns", "text One column.\nhrt\ncolumns 2\ntext Two columns.\nhrt\ncolumns 1\ntext One again.\nhrt\n",
     {"One column.", "Two columns.", "One again."}},
    {"rule", "text Above.\nhrt\nhline\nhrt\ntext Below.\nhrt\n", {"Above.", "\\Xvadjust{\\rule{\\textwidth}", "Below."}},
    {"date and page number", "text Printed \ndate\ntext , page \npagenum\nhrt\n", {"Printed \\today{}, page \\thepage"}},
    {"heading", "toc 1\ntext Introduction\nendtoc 1\nhrt\ntext Body.\nhrt\n", {"\\section{Introduction}", "Body."}},
    {"languages", "language UK\ntext Colour.\nhrt\nlanguage US\ntext Color.\nhrt\n",
     {"\\usepackage[USenglish,UKenglish]{babel}", "Colour.", "Color."}},
    {"colour", "color\ntext Red text.\nhrt\n", {"\\usepackage{color}", "Red text."}},
    {"TeX specials", "chars 50% of #1 & $2 cost {a} x_1 ~ ^ \\ | <>\nhrt\n",
     {"50\\% of \\#1 \\& \\$2 cost \\{a\\} x\\_1 \\~{} \\^{} $\\tt\\backslash$ $|$ $<$$>$"}},
    {"line numbers", "linenum 1\ntext Numbered.\nhrt\nlinenum 0\ntext Plain.\nhrt\n",
     {"\\usepackage{lineno}", "\\begin{linenumbers}", "Numbered.", "\\end{linenumbers}", "Plain."}},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The settings and what a previous conversion left behind (languages used, counters, labels).
void FreshRun() {
  ResetSettings();
  EditSettings().Verbosity = 0;
  ThisRun().LanguagesUsed.reset();
  ThisRun().TwoSided = 0;
  ThisRun().IndexUsed = 0;
}

class PipelineTest : public ::testing::TestWithParam<Case> {};

TEST_P(PipelineTest, ConvertsAndCompiles) {
  const Case& c = GetParam();
  FreshRun();
  std::string unknown;
  std::string latex = ConvertScript(c.script, &unknown);
  ASSERT_EQ(unknown, "") << "commands the script reader does not know";
  ASSERT_TRUE(ContainsInOrder(latex, c.inOrder));
  SKIP_WITHOUT_LATEX();
  EXPECT_EQ(CompileLatex(latex), "") << latex;
}

// Every character of the internal code, in the forms that the packages of a plain TeX Live
// installation allow, gives a document that compiles, in both dialects and in every output code page
// whose bytes TeX Live reads with the README's packages ("" is no -cp switch).
struct CodePageRun {
  u32 dialect;
  const char* codePage;
  const char* needs = nullptr;  // a TeX file beyond the README's packages that the page's fonts need
};

void PrintTo(const CodePageRun& run, std::ostream* os) {
  *os << (IsLatex209(run.dialect) ? "LaTeX 2.09" : "LaTeX 2e") << " -cp-" << run.codePage;
}

class EveryCharacterTest : public ::testing::TestWithParam<CodePageRun> {};

TEST_P(EveryCharacterTest, Compiles) {
  FreshRun();
  EditSettings().LatexVersion = GetParam().dialect;
  if (*GetParam().codePage != '\0') {
    std::string option = std::string("-cp-") + GetParam().codePage;
    const char* argv[] = {"varnelle", option.c_str()};
    ParseOptions(2, argv);
  }
  if (IsLatex209(EditSettings().LatexVersion))
    ThisRun().PackageFlags[PackageColor] = Refused;  // as the program does for 2.09
  // Scripts and fonts that come with TeX Live packages beyond the base installation.
  for (Package package : {PackageCjHebrew, PackageMxedruli, PackageArabTex, PackagePifont})
    ThisRun().PackageFlags[package] = Refused;
  std::string script;
  char line[32];
  for (int code = 1; code < 0x7E8; ++code) {
    std::snprintf(line, sizeof line, "char %X\ntext  \n", code);
    script += line;
    if (code % 16 == 0) script += "hrt\n";
  }
  if (GetParam().needs != nullptr && HaveLatex() && !TexFileAvailable(GetParam().needs))
    GTEST_SKIP() << GetParam().needs << " is not installed (texlive-lang-cyrillic)";
  std::string unknown;
  // The user-defined symbols warn that no font set is given; the warnings are not the point here.
  FILE* quiet = std::fopen("/dev/null", "w");
  FILE* saved = ThisRun().MessageStream;
  ThisRun().MessageStream = quiet;
  std::string latex = ConvertScript(script, &unknown);
  ThisRun().MessageStream = saved;
  std::fclose(quiet);
  ASSERT_EQ(unknown, "");
  SKIP_WITHOUT_LATEX();
  EXPECT_EQ(CompileLatex(latex), "") << latex;
}

INSTANTIATE_TEST_SUITE_P(Dialects, EveryCharacterTest,
                         ::testing::Values(CodePageRun{Latex2e, ""}, CodePageRun{Latex209, ""}, CodePageRun{Latex2e, "UTF8"},
                                           CodePageRun{Latex2e, "852"}, CodePageRun{Latex2e, "1250"},
                                           CodePageRun{Latex2e, "ISO8859-1"}, CodePageRun{Latex2e, "ISO8859-2"},
                                           CodePageRun{Latex2e, "895"}, CodePageRun{Latex2e, "866", "t2aenc.def"},
                                           CodePageRun{Latex2e, "1251", "t2aenc.def"},
                                           CodePageRun{Latex2e, "KOI8R", "t2aenc.def"}));

INSTANTIATE_TEST_SUITE_P(Scripts, PipelineTest, ::testing::ValuesIn(Cases), CaseName());

}  // namespace
