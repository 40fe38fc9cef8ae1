// The real program on the WordPerfect 5.x documents of the corpus: each converts without error and
// without corrupted objects, compiles with LaTeX, and keeps at least 98% of the words that an
// independent text extractor finds in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "tests/support/Latex.h"
#include "tests/support/RunProgram.h"

namespace {

// Holds the documents, each paired by name with its reference text: "x.wp" goes with
// "x.wp.wpd2text.txt".
const std::string CorpusDir = std::string(VARNELLE_CORPUS) + "/wp5";

// Binary mode keeps the document's bytes unchanged for the scratch copy. Opening is not checked,
// so a file that cannot be read comes back as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Words as runs of ASCII letters and digits, lower case; everything else separates them.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char ch : text) {
    // std::isalnum is undefined for negative values, hence the cast. The 0x80 bound makes each
    // byte of a UTF-8 multibyte character a separator in any locale, so "Café 12" gives "caf" and
    // "12".
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80 && std::isalnum(c)) {
      word += static_cast<char>(std::tolower(c));
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  // A word that runs to the end of the text has no separator after it to push it.
  if (!word.empty()) words.push_back(word);
  return words;
}

std::vector<std::string> CorpusFiles() {
  std::vector<std::string> names;
  std::error_code error;
  // With the error code, a missing folder gives an empty list instead of an exception, and the
  // tests then skip.
  for (const auto& entry : std::filesystem::directory_iterator(CorpusDir, error)) {
    std::string name = entry.path().filename().string();
    // The reference texts lie in the same folder and are not documents themselves.
    if (name.ends_with(".wpd2text.txt")) continue;
    if (std::filesystem::exists(entry.path().string() + ".wpd2text.txt")) names.push_back(name);
  }
  // Directory order is unspecified; sorting fixes the order of the runs and which document
  // files.front() picks.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Wp5CorpusTest, ConvertsCompilesAndKeepsTheWords) {
  std::vector<std::string> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no 5.x corpus at " << CorpusDir;
  bool latex = HaveLatex();
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    ScratchDir dir;
    dir.Write("doc.wp", ReadFile(CorpusDir + "/" + name));
    ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.wp", "doc.tex", "-S", "-l", "doc.log"}, dir.Path());
    // A failed ASSERT ends the whole test, leaving later documents untried, whereas a failed
    // EXPECT lets the loop go on.
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    std::string log = dir.Read("doc.log");
    EXPECT_EQ(log.find("Corrupted!!"), std::string::npos);
    std::string tex = dir.Read("doc.tex");
    // Without a log the main text's plain runs skip the object frame: the LaTeX must not change.
    ProgramResult quiet = RunProgram(VARNELLE_BINARY, {"doc.wp", "quiet.tex", "-S"}, dir.Path());
    ASSERT_EQ(quiet.status, 0) << quiet.out << quiet.err;
    EXPECT_EQ(dir.Read("quiet.tex"), tex);

    std::vector<std::string> expected = Words(ReadFile(CorpusDir + "/" + name + ".wpd2text.txt"));
    std::vector<std::string> found = Words(tex);
    // Only presence counts, not order or frequency: with "a b a" expected and a single "a" found,
    // both occurrences of "a" are kept, giving 2 of 3 or 66.7%.
    std::unordered_set<std::string> have(found.begin(), found.end());
    std::size_t kept = 0;
    for (const std::string& word : expected) kept += have.count(word);
    // An empty reference counts as fully covered; 0/0 would be NaN, which fails the comparison
    // below.
    double coverage =
        expected.empty() ? 100.0 : 100.0 * static_cast<double>(kept) / static_cast<double>(expected.size());
    std::printf("%s: %.1f%% of %zu words\n", name.c_str(), coverage, expected.size());
    EXPECT_GE(coverage, 98.0);

    // Without LaTeX the conversion and word checks still run for every document.
    if (!latex) continue;
    EXPECT_EQ(CompileLatex(tex), "");
  }
}

TEST(Wp5CorpusTest, ADocumentFromAPipeConvertsAsTheFileDoes) {
  std::vector<std::string> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no 5.x corpus at " << CorpusDir;
  ScratchDir dir;
  dir.Write("doc.wp", ReadFile(CorpusDir + "/" + files.front()));
  ProgramResult file = RunProgram(VARNELLE_BINARY, {"doc.wp", "file.tex", "-S"}, dir.Path());
  ASSERT_EQ(file.status, 0) << file.out << file.err;
  // A pipe cannot be rewound as a file can. The shell returns the status of the pipeline's last
  // command, so the converter's own status is checked; the single quotes allow spaces in its path.
  const std::string pipeline = std::string("cat doc.wp | '") + VARNELLE_BINARY + "' /dev/stdin pipe.tex -S";
  ProgramResult pipe = RunProgram("/bin/sh", {"-c", pipeline}, dir.Path());
  ASSERT_EQ(pipe.status, 0) << pipe.out << pipe.err;
  EXPECT_EQ(dir.Read("pipe.tex"), dir.Read("file.tex"));
}

// The same documents under the switches that change what the output is written with: each converts
// and compiles.
class Wp5CorpusSwitchTest : public ::testing::TestWithParam<const char*> {};

TEST_P(Wp5CorpusSwitchTest, ConvertsAndCompiles) {
  std::vector<std::string> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no 5.x corpus at " << CorpusDir;
  // Compiling is the point of this test, so without LaTeX it skips entirely.
  SKIP_WITHOUT_LATEX();
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    ScratchDir dir;
    dir.Write("doc.wp", ReadFile(CorpusDir + "/" + name));
    ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.wp", "doc.tex", "-S", GetParam()}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(CompileLatex(dir.Read("doc.tex")), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Switches, Wp5CorpusSwitchTest,
                         ::testing::Values("-fancyhdr", "-NFSS", "-no-ulem", "-no-optimize-section", "-cp-UTF8",
                                           "-cp-ISO8859-1", "-LaTeX2"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and requires them to be unique. Dropping the rest turns
                           // "-cp-ISO8859-1" into "cpISO88591"; a new switch must still differ
                           // from the others after that.
                           std::string name;
                           for (const char* p = param.param; *p != '\0'; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

}  // namespace
