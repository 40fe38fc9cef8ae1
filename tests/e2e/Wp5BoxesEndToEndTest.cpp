// The program on a 5.x document with boxes of every kind (the fuzzing seed written by
// fuzz/make_seeds.py): pictures, captions and labels, a text box and equations in every placement.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/InOrder.h"
#include "tests/support/Latex.h"
#include "tests/support/RunProgram.h"

namespace {

TEST(Wp5BoxesEndToEnd, ConvertsAndCompiles) {
  std::ifstream in(VARNELLE_SEEDS "/wp5-boxes.wp", std::ios::binary);
  ASSERT_TRUE(in.good());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  ScratchDir dir;
  dir.Write("doc.wp", bytes.str());
  ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.wp", "doc.tex", "-S", "-l", "doc.log"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  std::string tex = dir.Read("doc.tex");
  EXPECT_TRUE(ContainsInOrder(tex, {"\\usepackage{scalerel}", "\\begin{figure}[htbp]", "\\caption{A boat}",
                                    "\\label{boat}", "\\begin{minipage}", "Inline  ${\\frac{x}{y}} $  text.",
                                    "\\begin{eqnarray*}", "\\begin{equation}", "\\begin{array}{lr}", "\\label{m}",
                                    "\\begin{table}[htbp]", "\\int_{0}^{\\infty}", "\\caption{T}",
                                    "% Formula error fixed by Varnelle!", "End."}));
  EXPECT_EQ(dir.Read("doc.log").find("Corrupted!!"), std::string::npos);
  SKIP_WITHOUT_LATEX();
  EXPECT_EQ(CompileLatexIn(dir.Path(), "doc.tex"), "") << tex;
}

}  // namespace
