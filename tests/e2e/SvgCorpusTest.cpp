// SVG drawings as whole documents, held to librsvg: the corpus drawings and the fixtures of
// tests/e2e/svg (other programs' SVG, tools/make_svg_fixtures.sh) each convert, and the figure,
// rendered by Ghostscript, lies close to rsvg-convert's rendering (tests/support/picture_distance.sh,
// text drawn on both sides). One test a drawing.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/CaseName.h"
#include "tests/support/DamageSweep.h"
#include "tests/support/FileBytes.h"
#include "tests/support/RunProgram.h"
#include "tests/support/Corpus.h"

namespace {

constexpr double LargestRmse = 0.10;
constexpr double LargestAspectLog = 0.03;

std::vector<std::string> Drawings() {
  std::vector<std::string> paths;
  for (const std::string& folder :
       {CorpusDir() + "/svg", std::string(VARNELLE_SOURCE) + "/tests/e2e/svg"})
    for (const std::string& name : FolderDocuments(folder)) paths.push_back(folder + "/" + name);
  return paths;
}

bool HaveRenderers() {
  return std::system("gs -v >/dev/null 2>&1 && compare -version >/dev/null 2>&1 && rsvg-convert -v >/dev/null 2>&1") ==
         0;
}

}  // namespace

class SvgCorpusTest : public ::testing::TestWithParam<std::string> {};

TEST_P(SvgCorpusTest, ConvertsAndLooksLikeLibrsvgsRendering) {
  ScratchDir dir;
  dir.Write("pic.svg", ReadWholeFile(GetParam()));
  ProgramResult run = RunProgram(VARNELLE_BINARY, {"pic.svg", "pic.tex", "-S"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  ASSERT_TRUE(dir.Exists("pic.eps"));
  if (!HaveRenderers()) GTEST_SKIP() << "no gs, ImageMagick or rsvg-convert";
  ProgramResult reference = RunProgram("rsvg-convert", {"-b", "white", "-z", "4", "pic.svg", "-o", "ref.png"}, dir.Path());
  ASSERT_EQ(reference.status, 0) << reference.err;
  ProgramResult distance = RunProgram(
      "bash", {std::string(VARNELLE_SOURCE) + "/tests/support/picture_distance.sh", "--keep-text", "pic.eps", "ref.png"},
      dir.Path());
  ASSERT_EQ(distance.status, 0) << distance.err;
  std::istringstream numbers(distance.out);
  double rmse = 1, aspect = 1;
  numbers >> rmse >> aspect;
  EXPECT_LE(rmse, LargestRmse);
  EXPECT_LE(aspect, LargestAspectLog);
}

INSTANTIATE_TEST_SUITE_P(Drawings, SvgCorpusTest, ::testing::ValuesIn(Drawings()),
                         [](const ::testing::TestParamInfo<std::string>& drawing) {
                           std::string name = drawing.param.substr(drawing.param.rfind('/') + 1);
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// What a use passes on: the properties set on it (or around it) reach the content it copies where
// that content does not set them, for definitions before and after the use, drawn or kept. Each
// drawing, rendered by Ghostscript, lies close to librsvg's. Small grey dots mark the drawing's
// corners, so that the thick outlines do not touch the figure's edge.
namespace {

struct UseCase {
  const char* name;
  std::string content;
};

std::string Drawing(const std::string& content) {
  return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='240' "
         "height='120'><circle cx='235' cy='5' r='3' fill='#999'/><circle cx='5' cy='115' r='3' fill='#999'/>" +
         content + "</svg>";
}

const UseCase UseCases[] = {
    {"circle defined before the use",
     "<defs><circle id='b' cx='60' cy='60' r='35' fill='#fc6'/></defs>"
     "<use stroke='#000' stroke-width='12' xlink:href='#b'/>"},
    {"circle defined after the use",
     "<use stroke='#000' stroke-width='12' xlink:href='#b'/>"
     "<defs><circle id='b' cx='60' cy='60' r='35' fill='#fc6'/></defs>"},
    {"circle drawn where it stands and used beside it",
     "<circle id='b' cx='60' cy='60' r='35' fill='#fc6'/>"
     "<use x='110' stroke='#000' stroke-width='12' xlink:href='#b'/>"},
    {"fill and stroke from a group around the use",
     "<defs><circle id='b' cx='60' cy='60' r='35'/></defs>"
     "<g fill='#36c' stroke='#c00' stroke-width='10'><use xlink:href='#b'/><use x='110' xlink:href='#b' fill='#fff'/></g>"},
    {"symbol",
     "<symbol id='s' viewBox='0 0 10 10'><rect x='2' y='2' width='6' height='6'/></symbol>"
     "<use xlink:href='#s' x='10' width='100' height='100' fill='#39f' stroke='#000' stroke-width='2.5'/>"},
    {"group with its own stroke",
     "<defs><g id='g' stroke='#0a0'><circle cx='60' cy='60' r='35' fill='#fff'/>"
     "<circle cx='60' cy='60' r='14' stroke='#00f' fill='none'/></g></defs>"
     "<use xlink:href='#g' stroke='#000' stroke-width='12'/>"
     "<use xlink:href='#g' x='110' stroke-width='4' fill='#f00' opacity='0.5'/>"},
    {"petals used by uses of their group",
     "<g transform='translate(60,60)'><g id='petals'><path id='p' d='M-8,-12 C-16,-32 -12,-48 0,-52 C12,-48 16,-32 8,-12 Z'/>"
     "<use xlink:href='#p' transform='rotate(90)'/><use xlink:href='#p' transform='rotate(180)'/>"
     "<use xlink:href='#p' transform='rotate(270)'/></g>"
     "<use xlink:href='#petals' stroke='#000' stroke-width='6' fill='#fb3'/>"
     "<use xlink:href='#petals' transform='rotate(45)' stroke='#f60' stroke-width='4' fill='#fff'/></g>"},
};

void PrintTo(const UseCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

class SvgUseTest : public ::testing::TestWithParam<UseCase> {};

TEST_P(SvgUseTest, PassesItsPropertiesOnAsLibrsvgDraws) {
  ScratchDir dir;
  dir.Write("use.svg", Drawing(GetParam().content));
  ProgramResult run = RunProgram(VARNELLE_BINARY, {"use.svg", "use.tex", "-S"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  if (!HaveRenderers()) GTEST_SKIP() << "no gs, ImageMagick or rsvg-convert";
  ProgramResult reference = RunProgram("rsvg-convert", {"-b", "white", "-z", "4", "use.svg", "-o", "ref.png"}, dir.Path());
  ASSERT_EQ(reference.status, 0) << reference.err;
  ProgramResult distance = RunProgram(
      "bash", {std::string(VARNELLE_SOURCE) + "/tests/support/picture_distance.sh", "use.eps", "ref.png"}, dir.Path());
  ASSERT_EQ(distance.status, 0) << distance.err;
  std::istringstream numbers(distance.out);
  double rmse = 1, aspect = 1;
  numbers >> rmse >> aspect;
  EXPECT_LE(rmse, LargestRmse);
  EXPECT_LE(aspect, LargestAspectLog);
}

INSTANTIATE_TEST_SUITE_P(Uses, SvgUseTest, ::testing::ValuesIn(UseCases), CaseName());

// What a drawing holds beyond its shapes: its text in the figure, nothing at all.
TEST(SvgDocumentTest, TextReachesTheFigureAndAnEmptyDrawingIsReported) {
  ScratchDir dir;
  dir.Write("text.svg", ReadWholeFile(std::string(VARNELLE_SOURCE) + "/tests/e2e/svg/elements.svg"));
  ProgramResult run = RunProgram(VARNELLE_BINARY, {"text.svg", "text.tex", "-S"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string eps = dir.Read("text.eps");
  // The accented letters are composed ("accentshow"); the rest of each word stands as it is.
  EXPECT_NE(eps.find("(llo)"), std::string::npos);
  EXPECT_NE(eps.find("(rld)"), std::string::npos);
  for (const char* empty : {"<?xml version='1.0'?><svg xmlns='x'><desc>nothing</desc></svg>", "no drawing at all"}) {
    SCOPED_TRACE(empty);
    dir.Write("empty.svg", empty);
    ProgramResult nothing = RunProgram(VARNELLE_BINARY, {"empty.svg", "empty.tex", "-force-SVG"}, dir.Path());
    EXPECT_EQ(nothing.status, 0);
    EXPECT_NE((nothing.out + nothing.err).find("Input file is empty"), std::string::npos);
    EXPECT_FALSE(dir.Exists("empty.eps"));
  }
}

// Drawings that other documents carry or name reach the figures of the document: an HTML page's
// inline drawing and a drawing its img names.
TEST(SvgDocumentTest, DrawingsInAndNamedByAPageBecomeFigures) {
  ScratchDir dir;
  dir.Write("named.svg", "<svg><rect width='40' height='20' fill='#00f'/></svg>");
  dir.Write("page.html",
            "<html><body><p>Before</p><svg width='100' height='50'><circle cx='25' cy='25' r='20' fill='red'/>"
            "<text x='50' y='30'>inline</text></svg><p>Between <img src='named.svg'> after</p></body></html>");
  ProgramResult run = RunProgram(VARNELLE_BINARY, {"page.html", "page.tex", "-S"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string latex = dir.Read("page.tex");
  const std::size_t inline_ = latex.find("_img.eps}");
  const std::size_t named = latex.find("named.eps}");
  ASSERT_NE(inline_, std::string::npos) << latex;
  ASSERT_NE(named, std::string::npos) << latex;
  EXPECT_LT(inline_, named);
  EXPECT_TRUE(dir.Exists("named.eps"));
  // The inline drawing's file went with the conversion; its figure stays.
  std::string figure;
  for (const std::string& name : dir.Names()) {
    EXPECT_FALSE(name.ends_with("_img.svg")) << name;
    if (name.ends_with("_img.eps")) figure = dir.Read(name);
  }
  EXPECT_NE(figure.find("(inline)"), std::string::npos);
  EXPECT_NE(figure.find("1 0 0 setrgbcolor"), std::string::npos);
  // A page in UTF-16 gives its drawing in UTF-8.
  std::string utf16 = "\xFF\xFE";
  for (char c : std::string("<html><body><svg><rect width='4' height='2' fill='#0f0'/></svg></body></html>")) {
    utf16 += c;
    utf16 += '\0';
  }
  ScratchDir wide;
  wide.Write("page.html", utf16);
  ProgramResult wideRun = RunProgram(VARNELLE_BINARY, {"page.html", "page.tex", "-S"}, wide.Path());
  ASSERT_EQ(wideRun.status, 0) << wideRun.err;
  EXPECT_EQ(wideRun.err.find("placeholder"), std::string::npos) << wideRun.err;
  std::string green;
  for (const std::string& name : wide.Names())
    if (name.ends_with("_img.eps")) green = wide.Read(name);
  EXPECT_NE(green.find("0 1 0 setrgbcolor"), std::string::npos);
}

// Numbers out of every range and transforms multiplied beyond them leave a figure that renders: what
// no page can hold is dropped, the rest drawn.
TEST(SvgDocumentTest, NumbersOutOfRangeLeaveAFigureThatRenders) {
  ScratchDir dir;
  dir.Write("numbers.svg", ReadWholeFile(std::string(VARNELLE_SOURCE) + "/fuzz/seeds/svg-numbers.svg") +
                               "<svg><rect width='10' height='10'/><g transform='scale(1e30)'><g transform='scale(1e30)'>"
                               "<rect width='1e30' height='1'/></g></g></svg>");
  ProgramResult run = RunProgram(VARNELLE_BINARY, {"numbers.svg", "numbers.tex", "-S"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string eps = dir.Read("numbers.eps");
  EXPECT_EQ(eps.find("nan"), std::string::npos);
  EXPECT_EQ(eps.find("inf"), std::string::npos);
  if (std::system("gs -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "no gs";
  ProgramResult ink =
      RunProgram("gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox", "numbers.eps"}, dir.Path());
  EXPECT_EQ(ink.status, 0);
  EXPECT_EQ((ink.out + ink.err).find("Error"), std::string::npos) << ink.err;
}
