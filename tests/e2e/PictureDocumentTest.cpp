// BMP and PNG files of the corpus given as the document: one figure at the full text width in every
// picture style, its EPS file, and a document that latex and dvips take.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/InOrder.h"
#include "tests/support/Latex.h"
#include "tests/support/RunProgram.h"

namespace {

const std::string Corpus = VARNELLE_CORPUS;

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(PictureDocument, OneFigureInEveryStyle) {
  struct Case {
    const char* picture;
    std::vector<std::string> options;
    std::string code;
  } cases[] = {
      {"bmp/pillow-bmpsuite-g_rgb24.bmp", {}, "\\includegraphics[width=\\textwidth]{\\FigDir/pic.eps}"},
      {"png/pillow-hopper.png", {"-epsfig"}, "\\epsfig{file=\\FigDir/pic.eps,width=\\textwidth}"},
      {"bmp/pillow-bmpsuite-g_pal8v4.bmp",
       {"-graphics"},
       "\\resizebox{\\textwidth}{!}{\\includegraphics{\\FigDir/pic.eps}}"},
      {"png/im-input_256.png", {"-input-PS"}, "\\InputPS{\\FigDir/pic.eps}"},
      {"png/pillow-bw_gradient.png",
       {"-fig-output-dir", "figs"},
       "\\includegraphics[width=\\textwidth]{\\FigDir/pic.eps}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    const std::string source = Corpus + "/" + c.picture;
    if (!std::filesystem::exists(source)) GTEST_SKIP() << "no corpus";
    ScratchDir dir;
    const std::string ext = std::filesystem::path(source).extension().string();
    dir.Write("pic" + ext, ReadWhole(source));
    std::vector<std::string> args = {"pic" + ext, "doc.tex", "-S"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ProgramResult run = RunProgram(VARNELLE_BINARY, args, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string tex = dir.Read("doc.tex");
    EXPECT_NE(tex.find(c.code), std::string::npos) << tex;
    const std::string eps = c.options.size() == 2 ? "figs/pic.eps" : "pic.eps";
    ASSERT_TRUE(dir.Exists(eps)) << run.err;
    // Nothing private of the run is left.
    for (const std::string& name : dir.Names()) EXPECT_EQ(name.find(".varnelle-"), std::string::npos) << name;
    if (HaveLatex()) {
      EXPECT_EQ(CompileLatexIn(dir.Path(), "doc.tex"), "") << tex;
    }
  }
}

}  // namespace
