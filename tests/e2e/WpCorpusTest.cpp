// The real program on the WordPerfect documents of the corpus, one folder per generation: each
// converts without error and without corrupted objects, compiles with LaTeX, and keeps at least 98%
// of the words that an independent text extractor finds in it, in its LaTeX and on its typeset page.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/CorpusWords.h"
#include "tests/support/Latex.h"
#include "tests/support/RunProgram.h"
#include "tests/support/Corpus.h"

namespace {

std::string CorpusFolder(const std::string& generation) { return CorpusDir() + "/" + generation; }

// The corpus folders of the WordPerfect generations.
const char* const Generations[] = {"wp5", "wp6", "wp4"};

class WpCorpusTest : public ::testing::TestWithParam<const char*> {};

TEST_P(WpCorpusTest, ConvertsCompilesAndKeepsTheWords) {
  const std::string folder = CorpusFolder(GetParam());
  std::vector<std::string> files = CorpusDocuments(folder);
  if (files.empty()) GTEST_SKIP() << "no corpus at " << folder;
  bool latex = HaveLatex();
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    ScratchDir dir;
    dir.Write("doc.wp", ReadWholeFile(folder + "/" + name));
    ProgramResult run =
        RunProgram(VARNELLE_BINARY, WithAvailableLanguages({"doc.wp", "doc.tex", "-S", "-l", "doc.log"}), dir.Path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    std::string log = dir.Read("doc.log");
    EXPECT_EQ(log.find("Corrupted!!"), std::string::npos);
    std::string tex = dir.Read("doc.tex");
    // Without a log the main text's plain runs skip the object frame: the LaTeX must not change. The
    // run writes the same document again, so its figures keep their names.
    ProgramResult quiet = RunProgram(VARNELLE_BINARY, WithAvailableLanguages({"doc.wp", "doc.tex", "-S"}), dir.Path());
    ASSERT_EQ(quiet.status, 0) << quiet.out << quiet.err;
    EXPECT_EQ(dir.Read("doc.tex"), tex);

    const std::string reference = ReadWholeFile(folder + "/" + name + ".wpd2text.txt");
    double coverage = WordCoverage(reference, tex);
    std::printf("%s: %.1f%% of the reference's words\n", name.c_str(), coverage);
    EXPECT_GE(coverage, 98.0);

    if (!latex) continue;
    TypesetPage page = Typeset(dir.Path(), "doc.tex");
    EXPECT_EQ(page.error, "");
    // The words must reach the page too, not only the LaTeX: none lost past the margin or in a box.
    const double onPage = WordCoverage(reference, page.text);
    std::printf("%s: %.1f%% of the reference's words on the page, widest overfull line %.1fpt\n", name.c_str(), onPage,
                page.widestOverfull);
    EXPECT_GE(onPage, 98.0);
    EXPECT_LE(page.widestOverfull, MarginAllowance) << "a line past the margin";
  }
}

INSTANTIATE_TEST_SUITE_P(Generations, WpCorpusTest, ::testing::ValuesIn(Generations));

TEST(WpCorpusPipeTest, ADocumentFromAPipeConvertsAsTheFileDoes) {
  std::vector<std::string> files = CorpusDocuments(CorpusFolder("wp5"));
  if (files.empty()) GTEST_SKIP() << "no 5.x corpus";
  ScratchDir dir;
  dir.Write("doc.wp", ReadWholeFile(CorpusFolder("wp5") + "/" + files.front()));
  ProgramResult file = RunProgram(VARNELLE_BINARY, {"doc.wp", "file.tex", "-S"}, dir.Path());
  ASSERT_EQ(file.status, 0) << file.out << file.err;
  const std::string pipeline = std::string("cat doc.wp | '") + VARNELLE_BINARY + "' /dev/stdin pipe.tex -S";
  ProgramResult pipe = RunProgram("/bin/sh", {"-c", pipeline}, dir.Path());
  ASSERT_EQ(pipe.status, 0) << pipe.out << pipe.err;
  EXPECT_EQ(dir.Read("pipe.tex"), dir.Read("file.tex"));
}

// The same documents under the switches that change what the output is written with: each converts
// and compiles.
class WpCorpusSwitchTest : public ::testing::TestWithParam<std::tuple<const char*, const char*>> {};

TEST_P(WpCorpusSwitchTest, ConvertsAndCompiles) {
  const auto& [generation, option] = GetParam();
  const std::string folder = CorpusFolder(generation);
  std::vector<std::string> files = CorpusDocuments(folder);
  if (files.empty()) GTEST_SKIP() << "no corpus at " << folder;
  SKIP_WITHOUT_LATEX();
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    ScratchDir dir;
    dir.Write("doc.wp", ReadWholeFile(folder + "/" + name));
    ProgramResult run = RunProgram(VARNELLE_BINARY, WithAvailableLanguages({"doc.wp", "doc.tex", "-S", option}), dir.Path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(PageFaults(dir.Path(), "doc.tex"), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Switches, WpCorpusSwitchTest,
                         ::testing::Combine(::testing::ValuesIn(Generations),
                                            ::testing::Values("-fancyhdr", "-NFSS", "-no-ulem", "-no-optimize-section",
                                                              "-cp-UTF8", "-cp-ISO8859-1", "-LaTeX2")),
                         [](const auto& param) {
                           std::string name = std::get<0>(param.param);
                           for (const char* p = std::get<1>(param.param); *p != '\0'; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

}  // namespace
