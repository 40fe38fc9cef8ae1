// The real program on markup documents: the HTML files of the corpus and the DocBook, HTML and Accent
// fixtures beside this test. Each converts with status 0, compiles, and keeps at least 98% of the words that pandoc
// finds in it (its plain text, committed as NAME.pandoc.txt beside the fixtures, the bracketed alt
// texts of pictures dropped). Every file cut at 64 lengths converts without a crash, a hang or a
// sanitizer report.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/CorpusWords.h"
#include "tests/support/DamageSweep.h"
#include "tests/support/Latex.h"
#include "tests/support/RunProgram.h"
#include "tests/support/Corpus.h"

namespace {

const std::string HtmlCorpus = CorpusDir() + "/html";
const std::string References = std::string(VARNELLE_SOURCE) + "/tests/e2e/markup";
// Documents held only to compile, not yet to the page check, each with what spoils its page.
const std::vector<KnownPageFault> KnownFaults = {};

struct Document {
  std::string path;       // the document
  std::string reference;  // pandoc's plain text of it
};

// The HTML of the corpus and the fixtures of tests/e2e/markup; Accent has no reference text.
std::vector<Document> MarkupDocuments() {
  std::vector<Document> documents;
  for (const std::string& name : FolderDocuments(HtmlCorpus))
    documents.push_back({HtmlCorpus + "/" + name, References + "/" + name + ".pandoc.txt"});
  for (const std::string& name : FolderDocuments(References)) {
    if (name.ends_with(".jpg")) continue;
    const bool accent = name.ends_with(".acc");
    documents.push_back({References + "/" + name, accent ? "" : References + "/" + name + ".pandoc.txt"});
  }
  return documents;
}

// pandoc's plain text numbers the items of ordered lists; in LaTeX the enumerate environment does,
// so the numbers are on the page and not in the source.
std::string WithoutItemNumbers(const std::string& text) {
  return std::regex_replace(text, std::regex(R"((^|\n)[ ]*[0-9]+\.[ ]+)"), "$1");
}

TEST(MarkupCorpusTest, ConvertsCompilesAndKeepsTheWords) {
  const std::vector<Document> documents = MarkupDocuments();
  if (documents.empty()) GTEST_SKIP() << "no corpus at " << HtmlCorpus;
  const bool latex = HaveLatex();
  for (const Document& document : documents) {
    SCOPED_TRACE(document.path);
    if (document.reference.empty()) continue;
    ASSERT_TRUE(std::filesystem::exists(document.reference)) << "no reference text " << document.reference;
    ScratchDir dir;
    dir.Write("doc.in", ReadWholeFile(document.path));
    ProgramResult words = RunProgram(VARNELLE_BINARY, {"doc.in", "words.tex", "-S", "-cp-UTF8"}, dir.Path());
    ASSERT_EQ(words.status, 0) << words.out << words.err;
    const double coverage = WordCoverage(WithoutItemNumbers(ReadWholeFile(document.reference)), dir.Read("words.tex"));
    std::printf("%s: %.1f%% of the reference's words\n", document.path.c_str(), coverage);
    EXPECT_GE(coverage, 98.0);

    ProgramResult plain = RunProgram(VARNELLE_BINARY, {"doc.in", "doc.tex"}, dir.Path());
    ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
    if (!latex) continue;
    EXPECT_EQ(CorpusPageFaults(KnownFaults, document.path, dir.Path(), "doc.tex"), "");
  }
}

// The data URI of the document decodes, line breaks skipped, to the JPEG that Python's base64 gives.
TEST(MarkupCorpusTest, DataUriPicturesDecodeToTheirBytes) {
  const std::string document = HtmlCorpus + "/tika-testHTML_embedded_img.html";
  if (!std::filesystem::exists(document)) GTEST_SKIP() << "no corpus at " << HtmlCorpus;
  ScratchDir dir;
  dir.Write("doc.html", ReadWholeFile(document));
  ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.html", "doc.tex", "-extract-images"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  std::string kept;
  for (const std::string& name : dir.Names())
    if (name.ends_with(".jpg")) kept = name;
  ASSERT_FALSE(kept.empty()) << "no picture file kept";
  EXPECT_EQ(dir.Read(kept), ReadWholeFile(References + "/tika-testHTML_embedded_img.jpg"));
  EXPECT_EQ(run.err.find("placeholder"), std::string::npos) << run.err;

  // Without the switch the decoded file goes once its figure is written.
  ScratchDir plain;
  plain.Write("doc.html", ReadWholeFile(document));
  ASSERT_EQ(RunProgram(VARNELLE_BINARY, {"doc.html", "doc.tex"}, plain.Path()).status, 0);
  for (const std::string& name : plain.Names()) EXPECT_FALSE(name.ends_with(".jpg")) << name;
}

// The corpus's HTML and the hand-written fixtures, one test each, so that the runs spread over the
// test processes; pandoc's DocBook of the corpus files repeats their text, and would only make the
// sweep slower under the sanitizers.
std::vector<std::string> SweptDocuments() {
  std::vector<std::string> paths;
  for (const Document& document : MarkupDocuments()) {
    const bool generated = document.path.ends_with(".dbk") && document.path.find("/structure.") == std::string::npos;
    if (!generated) paths.push_back(document.path);
  }
  return paths;
}

class MarkupTruncationTest : public ::testing::TestWithParam<std::string> {};

TEST_P(MarkupTruncationTest, EveryCutSurvives) {
  ExpectEveryCutSurvives(GetParam(), ReadWholeFile(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Documents, MarkupTruncationTest, ::testing::ValuesIn(SweptDocuments()), DocumentTestName);

}  // namespace
