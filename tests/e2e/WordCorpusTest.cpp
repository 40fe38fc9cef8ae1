// The real program on the Word documents of the corpus (Word 2, 6/95 and 97-2003): each converts
// with status 0 and compiles, keeps 98% of the words that catdoc finds in it and sets 95% of the
// letters that antiword shows bold, italic or underlined in the same attribute; the encrypted one
// ends with status 67 and writes nothing. The reference texts are written by
// tools/make_word_oracles.py and committed in tests/e2e/word/. The Word 2 document cut at 64
// lengths ends by itself; the compound files are cut by OleDamageTest.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/CorpusWords.h"
#include "tests/support/DamageSweep.h"
#include "tests/support/FileBytes.h"
#include "tests/support/Latex.h"
#include "tests/support/RunProgram.h"
#include "tests/support/Corpus.h"

namespace {

const std::string Corpus = CorpusDir();
const std::string Oracles = VARNELLE_WORD_ORACLES;
const char* const Protected = "doc-word97-2003/tika-testWORD_protected_passtika.doc";
// Documents held only to compile, not yet to the page check, each with what spoils its page.
const std::vector<KnownPageFault> KnownFaults = {};

std::vector<std::string> WordDocuments() {
  std::vector<std::string> paths;
  for (const char* folder : {"doc-word2", "doc-word6-95", "doc-word97-2003"})
    for (const std::string& name : FolderDocuments(Corpus + "/" + folder)) paths.push_back(std::string(folder) + "/" + name);
  return paths;
}

std::string Stem(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return path.substr(slash + 1, path.size() - slash - 5);
}

// The letters and digits of the LaTeX text, lower case, in three streams: those inside a
// {\bfseries group, a {\itshape group and a \uline{ group. Commands and comments are no text.
struct Emphasis {
  std::string bold, italic, underline;
};

Emphasis EmphasisedLetters(const std::string& tex) {
  struct Flags {
    bool bold = false, italic = false, underline = false;
  };
  std::vector<Flags> groups(1);
  bool underlineNext = false;
  Emphasis out;
  for (std::size_t i = tex.find("\\begin{document}"); i != std::string::npos && i < tex.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(tex[i]);
    if (c == '%') {
      i = tex.find('\n', i);
      if (i == std::string::npos) break;
    } else if (c == '\\') {
      std::size_t end = i + 1;
      while (end < tex.size() && std::isalpha(static_cast<unsigned char>(tex[end]))) ++end;
      const std::string name = tex.substr(i + 1, end - i - 1);
      if (name == "bfseries") groups.back().bold = true;
      if (name == "itshape") groups.back().italic = true;
      if (name == "uline") underlineNext = true;
      i = name.empty() ? i + 1 : end - 1;
    } else if (c == '{') {
      groups.push_back(groups.back());
      groups.back().underline |= underlineNext;
      underlineNext = false;
    } else if (c == '}') {
      if (groups.size() > 1) groups.pop_back();
    } else if (std::isalnum(c)) {
      const char letter = static_cast<char>(std::tolower(c));
      if (groups.back().bold) out.bold += letter;
      if (groups.back().italic) out.italic += letter;
      if (groups.back().underline) out.underline += letter;
    }
  }
  return out;
}

// The share of the letters of the oracle's emphasised runs (lines "kind<TAB>text") whose run stands
// whole among the letters of the same attribute; -1 when the oracle has none.
double EmphasisCoverage(const std::string& oracle, const Emphasis& emphasis) {
  std::istringstream lines(oracle);
  std::string line;
  std::size_t total = 0, found = 0;
  while (std::getline(lines, line)) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const std::string kind = line.substr(0, tab);
    std::string letters;
    for (std::size_t i = tab + 1; i < line.size(); ++i)
      if (std::isalnum(static_cast<unsigned char>(line[i]))) letters += static_cast<char>(std::tolower(static_cast<unsigned char>(line[i])));
    const std::string& within = kind == "bold" ? emphasis.bold : kind == "italic" ? emphasis.italic : emphasis.underline;
    total += letters.size();
    if (!letters.empty() && within.find(letters) != std::string::npos) found += letters.size();
  }
  return total == 0 ? -1 : 100.0 * static_cast<double>(found) / static_cast<double>(total);
}

class WordCorpusTest : public ::testing::TestWithParam<std::string> {};

TEST_P(WordCorpusTest, ConvertsCompilesAndKeepsWordsAndAttributes) {
  const std::string& path = GetParam();
  ScratchDir dir;
  dir.Write("doc.doc", ReadWholeFile(Corpus + "/" + path));
  const ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.doc", "doc.tex", "-S", "-cp-UTF8"}, dir.Path());
  if (path == Protected) {
    EXPECT_EQ(run.status, 67) << run.out << run.err;
    EXPECT_NE((run.out + run.err).find("decrypt"), std::string::npos) << run.out << run.err;
    EXPECT_FALSE(dir.Exists("doc.tex"));
    return;
  }
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::string tex = dir.Read("doc.tex");
  const double words = WordCoverage(ReadWholeFile(Oracles + "/" + Stem(path) + ".catdoc.txt"), tex);
  std::printf("%s: %.1f%% of the oracle's words\n", path.c_str(), words);
  EXPECT_GE(words, 98.0);
  const double attributes = EmphasisCoverage(ReadWholeFile(Oracles + "/" + Stem(path) + ".emphasis.txt"), EmphasisedLetters(tex));
  if (attributes >= 0) {
    std::printf("%s: %.1f%% of the emphasised letters\n", path.c_str(), attributes);
    EXPECT_GE(attributes, 95.0) << tex;
  }
  if (HaveLatex()) {
    EXPECT_EQ(CorpusPageFaults(KnownFaults, path, dir.Path(), "doc.tex"), "");
  }
}

class WordCutTest : public ::testing::TestWithParam<std::string> {};

TEST_P(WordCutTest, EveryCutEndsByItself) {
  ExpectEveryCutSurvives(GetParam(), ReadWholeFile(Corpus + "/doc-word2/" + GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Corpus, WordCorpusTest, ::testing::ValuesIn(WordDocuments()), DocumentTestName);
INSTANTIATE_TEST_SUITE_P(Corpus, WordCutTest, ::testing::ValuesIn(FolderDocuments(Corpus + "/doc-word2")),
                         [](const ::testing::TestParamInfo<std::string>& param) { return DocumentTestName(param); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(WordCorpusTest);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(WordCutTest);

}  // namespace
