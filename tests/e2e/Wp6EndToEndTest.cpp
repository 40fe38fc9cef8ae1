// The real program on WordPerfect 6.x documents: what the corpus's boxes become, and a document
// protected by a password, which no reader takes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/CorpusWords.h"
#include "tests/support/RunProgram.h"

namespace {

const std::string CorpusDir = std::string(VARNELLE_CORPUS) + "/wp6";

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(Wp6EndToEndTest, EquationBoxesBecomeFormulasAndPicturesReachTheirStandIns) {
  const std::string path = CorpusDir + "/fc-TOPOPREC.WPD";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no 6.x corpus";
  ScratchDir dir;
  dir.Write("doc.wp", ReadWholeFile(path));
  ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.wp", "doc.tex", "-S"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string tex = dir.Read("doc.tex");
  EXPECT_EQ(Count(tex, "\\begin{equation}"), 6);
  EXPECT_NE(tex.find("P(z)~=~P(z_{i} )"), std::string::npos);
  EXPECT_NE(tex.find("\\qquad\\mbox{(7.1)}"), std::string::npos);
  EXPECT_EQ(Count(tex, "% Picture "), 2);
  EXPECT_NE(tex.find("\\caption{{\\itshape {\\bfseries Figuur 7.1} Interpolatie"), std::string::npos);
}

TEST(Wp6EndToEndTest, PasswordProtectedDocumentIsUnsupportedAndWritesNothing) {
  const std::string path = CorpusDir + "/tika-testWordPerfect.wpd";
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

}  // namespace
