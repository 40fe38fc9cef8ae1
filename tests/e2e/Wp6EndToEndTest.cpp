// The real program on WordPerfect 6.x documents: what the corpus's boxes become, a document
// protected by a password, which no reader takes, and a run interrupted while it converts the copy of
// an OLE object.
#include <signal.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../readers/wordperfect/Wp6FixtureWriter.h"
#include "tests/support/CorpusWords.h"
#include "tests/support/Latex.h"
#include "tests/support/RunProgram.h"
#include "tests/support/Corpus.h"

namespace {

const std::string DocumentFolder = CorpusDir() + "/wp6";

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(Wp6EndToEndTest, EquationBoxesBecomeFormulasAndPicturesReachTheirStandIns) {
  const std::string path = DocumentFolder + "/fc-TOPOPREC.WPD";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no 6.x corpus";
  ScratchDir dir;
  dir.Write("doc.wp", ReadWholeFile(path));
  ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.wp", "doc.tex", "-S"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string tex = dir.Read("doc.tex");
  EXPECT_EQ(Count(tex, "\\begin{equation}"), 6);
  EXPECT_NE(tex.find("P(z)~=~P(z_{i} )"), std::string::npos);
  // The report numbers its equations and figures itself: LaTeX adds no number of its own.
  EXPECT_NE(tex.find("\\FormulaTag{7.1}{(7.1)}"), std::string::npos);
  EXPECT_EQ(Count(tex, "\\includegraphics"), 2);
  EXPECT_NE(tex.find("\\NumberedCaption{7.1}{{\\itshape {\\bfseries Figuur 7.1} Interpolatie"),
            std::string::npos);
}

// The document's two pictures become EPS files beside it, level-2 WPGs drawn as libwpg draws them
// (picture_distance.sh: trimmed 64x64 gray thumbnails, text hidden, as libwpg draws none of it):
// TEMPTOPO with its WordPerfect text, INTERPOL with the labels (a)-(d) by their maps, which a Text
// Block read unsigned put far above them. The document compiles with its figures through dvips.
TEST(Wp6EndToEndTest, PicturesBecomeFiguresThatCompile) {
  const std::string path = DocumentFolder + "/fc-TOPOPREC.WPD";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no 6.x corpus";
  const std::string document = ReadWholeFile(path);
  ScratchDir dir;
  dir.Write("doc.wp", document);
  const ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.wp", "doc.tex", "-S"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string tex = dir.Read("doc.tex");
  EXPECT_NE(tex.find("{\\FigDir/INTERPOL.eps}"), std::string::npos);
  EXPECT_NE(tex.find("{\\FigDir/TEMPTOPO.eps}"), std::string::npos);
  ASSERT_TRUE(dir.Exists("INTERPOL.eps"));
  ASSERT_TRUE(dir.Exists("TEMPTOPO.eps"));
  const std::string topo = dir.Read("TEMPTOPO.eps");
  EXPECT_NE(topo.find("Hoogte"), std::string::npos);
  EXPECT_NE(topo.find("zeeniveau"), std::string::npos);
  if (HaveLatex()) {
    EXPECT_EQ(CompileLatexIn(dir.Path(), "doc.tex"), "");
  }

  for (const char* tool : {"wpg2svg", "rsvg-convert", "gs", "convert"})
    if (RunProgram("sh", {"-c", std::string("command -v ") + tool}, dir.Path()).status != 0)
      GTEST_SKIP() << "no " << tool << " to draw the reference";
  // Both are level-2 WPG (INTERPOL.WMF as WordPerfect converted it), at these places of the document.
  struct Picture {
    const char* eps;
    std::size_t at, length;
  };
  for (const Picture& picture : {Picture{"TEMPTOPO.eps", 10706, 10760}, Picture{"INTERPOL.eps", 114374, 190464}}) {
    SCOPED_TRACE(picture.eps);
    ASSERT_GE(document.size(), picture.at + picture.length);
    dir.Write("p.wpg", document.substr(picture.at, picture.length));
    const ProgramResult reference =
        RunProgram("sh", {"-c", "wpg2svg p.wpg > p.svg && rsvg-convert -b white -z 2 p.svg -o ref.png"}, dir.Path());
    ASSERT_EQ(reference.status, 0) << reference.err;
    const ProgramResult distance = RunProgram(
        "bash", {std::string(VARNELLE_SOURCE) + "/tests/support/picture_distance.sh", picture.eps, "ref.png"},
        dir.Path());
    double rmse = 9, aspect = 9;
    ASSERT_EQ(std::sscanf(distance.out.c_str(), "%lf %lf", &rmse, &aspect), 2) << distance.err;
    EXPECT_LE(rmse, 0.12);
    EXPECT_LE(aspect, 0.03);
  }
}

TEST(Wp6EndToEndTest, PasswordProtectedDocumentIsUnsupportedAndWritesNothing) {
  const std::string path = DocumentFolder + "/tika-testWordPerfect.wpd";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no 6.x corpus";
  std::string bytes = ReadWholeFile(path);
  bytes[12] = 0x34;  // the password's checksum
  bytes[13] = 0x12;
  ScratchDir dir;
  dir.Write("doc.wp", bytes);
  ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.wp", "doc.tex", "-S"}, dir.Path());
  EXPECT_EQ(run.status, 66);
  EXPECT_NE(run.err.find("Unsupported format"), std::string::npos) << run.err;
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"doc.wp"});
}

// An OLE equation box whose object holds a long 5.1 document: the copy of the object is converted
// by the 5.x reader, and a signal in that nested pass must take the copy away with the run's other
// files.
TEST(Wp6EndToEndTest, InterruptedNestedConversionLeavesNoCopyOfTheObject) {
  std::string nested("\xFFWPC\x10\0\0\0\x01\x0A\0\x01\0\0\0\0", 16);
  std::string paragraph;
  for (int i = 0; i < 24; ++i) paragraph += "lorem ";
  paragraph += '\x0A';
  for (int i = 0; i < 40000; ++i) nested += paragraph;
  Wp6Fixture doc;
  const int style = doc.AddResource(9, 0x41, std::string("\0\0\0\0\x04\0\0\0\xF9\xFF", 10));
  const int object = doc.AddResource(0, 0x70, std::string(103, '\0') + nested);
  const int picture = doc.AddResource(
      1, 0x40, std::string("\x01\0", 2) + Wp6Fixture::Le16(object) + std::string(2, '\0') + std::string(2, '\0'));
  std::string box = {'\0', '\x02'};
  box += Wp6Fixture::Le16(style) + Wp6Fixture::Le16(picture) + std::string(22, '\0');
  doc.Words("Equation: ").Group(0xDF, 0, box).Words(" done");
  ScratchDir dir;
  dir.Write("doc.wp", doc.Bytes());
  RunningProgram run(VARNELLE_BINARY, {"doc.wp", "doc.tex"}, dir.Path());
  ASSERT_TRUE(run.WaitForOutput("First pass WP 5.x:", ScaledSeconds(120))) << run.OutputSoFar();
  kill(run.Pid(), SIGSTOP);
  kill(run.Pid(), SIGTERM);
  kill(run.Pid(), SIGCONT);
  const ProgramResult result = run.Wait();
  EXPECT_EQ(result.status, 16) << result.err;
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"doc.wp"});
}

}  // namespace
