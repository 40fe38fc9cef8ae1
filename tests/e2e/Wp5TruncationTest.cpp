// The real program on WordPerfect 5.x documents cut short: every 5.x document of the corpus, a
// generated one and the fuzzing seed with boxes and equations, each cut at 64 evenly spaced lengths (from empty to whole) and converted in safe
// mode and without it. A run must end by itself within a time limit, with one of the program's own
// exit statuses, and without a sanitizer report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../readers/wordperfect/Wp5FixtureWriter.h"
#include "tests/support/CorpusWords.h"
#include "tests/support/DamageSweep.h"
#include "tests/support/Corpus.h"

namespace {

const std::string DocumentFolder = CorpusDir() + "/wp5";
// A small document using most of what the reader knows: a summary in the prefix, text with
// attributes switched on and off, tabs, centred and flush-right lines, extended characters, a
// hidden comment group, hard spaces, hyphens, soft and hard returns and a hard page.
std::string RichDocument() {
  Wp5Fixture doc;
  doc.PrefixBlock({{1, std::string(26, ' ') + "Cut title" + std::string(60, ' ') +
                           std::string("\0\0Some Author\0\xFF", 15)}});
  for (int round = 0; round < 3; ++round) {
    doc.Text("Plain words ")
        .Fixed(0xC3, {0x0C})
        .Text("bold")
        .Fixed(0xC4, {0x0C})
        .Text(" and ")
        .Fixed(0xC3, {0x08})
        .Text("underlined ")
        .Fixed(0xC3, {0x04})
        .Text("both")
        .Fixed(0xC4, {0x04})
        .Fixed(0xC4, {0x08})
        .Code(0x0D)
        .Text("Name")
        .Fixed(0xC1, {0x00, 0, 0, 0x10, 0x0E, 0, 0})
        .Text("Value")
        .Fixed(0xC1, {0x40, 0, 0, 0x20, 0x0E, 0, 0})
        .Text("3.14")
        .Code(0x0A)
        .Fixed(0xC1, {0xE0, 0, 0, 0, 0, 0, 0})
        .Text("Centred")
        .Code(0x0A)
        .Fixed(0xC1, {0x60, 0, 0, 0, 0, 0, 0})
        .Text("Right")
        .Code(0x0A)
        .ExtChar(1, 0x17)
        .Text("t")
        .ExtChar(4, 0x0B)
        .Code(0xA0)
        .Text("x")
        .Code(0xA9)
        .Text("y")
        .Code(0xAC)
        .Text("z")
        .Group(0xD9, 2, "hidden comment")
        .Text("after")
        .Code(0x0A)
        .Code(round == 1 ? 0x0C : 0x0A);
  }
  return doc.Bytes();
}

void Sweep(const std::string& name, const std::string& bytes) { ExpectEveryCutSurvives(name, bytes); }

TEST(Wp5TruncationTest, GeneratedDocumentSurvivesEveryCut) {
  std::string doc = RichDocument();
  ASSERT_GT(doc.size(), 400u);
  Sweep("generated document", doc);
}

TEST(Wp5TruncationTest, DocumentWithBoxesSurvivesEveryCut) {
  Sweep("document with boxes", ReadWholeFile(VARNELLE_SEEDS "/wp5-boxes.wp"));
}

class Wp5CorpusCutTest : public ::testing::TestWithParam<std::string> {};

TEST_P(Wp5CorpusCutTest, SurvivesEveryCut) { Sweep(GetParam(), ReadWholeFile(DocumentFolder + "/" + GetParam())); }

INSTANTIATE_TEST_SUITE_P(Corpus, Wp5CorpusCutTest, ::testing::ValuesIn(FolderDocuments(DocumentFolder)), DocumentTestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Wp5CorpusCutTest);

}  // namespace
