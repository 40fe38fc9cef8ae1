// The real program on damaged documents of the older WordPerfect generations: the 4.2 document of
// the corpus and the 4.x, 1.x and Macintosh seeds, each cut at 64 lengths, and the Macintosh seed with
// every number of its resource fork set to values that point nowhere. A run must end by itself
// within a time limit, with one of the program's own exit statuses, and without a sanitizer report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utils/typedfs.h"

#include "tests/support/CorpusWords.h"
#include "tests/support/DamageSweep.h"
#include "tests/support/RunProgram.h"
#include "tests/support/Corpus.h"

namespace {

const std::string Corpus42 = CorpusDir() + "/wp4/tika-testWordPerfect_42.doc";
const std::string SeedDir = VARNELLE_SEEDS;

struct Seed {
  const char* file;
  const char* format;  // what the log's first line names
};
const Seed Seeds[] = {
    {"wp4-texts.wp", "Word Perfect ver 4.0"},
    {"wp1-notes.wp", "Word Perfect ver 1.0"},
    {"mac3-boxes.wp", "Macintosh WP2,3.x document ver 3.0"},
};

TEST(WpOldDamageTest, SeedsAreDetectedAsTheirFormats) {
  for (const Seed& seed : Seeds) {
    SCOPED_TRACE(seed.file);
    ScratchDir dir;
    dir.Write("doc.wp", ReadWholeFile(SeedDir + "/" + seed.file));
    ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.wp", "doc.tex", "-S", "-l", "doc.log"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(dir.Read("doc.log").find(std::string("doc.wp, ") + seed.format + "\n"), std::string::npos);
    EXPECT_EQ(dir.Read("doc.log").find("Corrupted!!"), std::string::npos);
  }
}

// The documents to cut: the 4.2 document of the corpus and the seeds, one test each.
std::vector<std::string> CutDocuments() {
  std::vector<std::string> paths = {Corpus42};
  for (const Seed& seed : Seeds) paths.push_back(SeedDir + "/" + seed.file);
  return paths;
}

class WpOldCutTest : public ::testing::TestWithParam<std::string> {};

TEST_P(WpOldCutTest, EveryCutSurvives) {
  const std::string document = ReadWholeFile(GetParam());
  if (document.empty()) GTEST_SKIP() << "no document at " << GetParam();
  ExpectEveryCutSurvives(GetParam(), document);
}

INSTANTIATE_TEST_SUITE_P(Documents, WpOldCutTest, ::testing::ValuesIn(CutDocuments()), DocumentTestName);

// Notes that close before any numbering part: no note may look beyond its own end for one, or a
// document of many takes time in the square of its length.
TEST(WpOldDamageTest, ManyNotesWithoutNumberingEndInTime) {
  std::string document;
  for (int i = 0; i < 3; ++i) document += std::string("\xC1\x02\x02\xC1", 4);
  document += std::string("\xC0\x00\x0A\x00\x4A\xC0", 6);
  for (int i = 0; i < 700000; ++i) document += "\xE2\x01\xE2";
  ExpectConversionSurvives("700000 notes", document);
}

u32 Be32At(const std::string& bytes, std::size_t at) {
  u32 value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

std::string WithNumber(std::string bytes, std::size_t at, int width, u32 value) {
  for (int i = width - 1; i >= 0; --i, value >>= 8)
    bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
  return bytes;
}

// The fork's header words, the count of types, the first reference's data offset and the picture's
// length, each set to 0, the document's start, and past the end of any file.
TEST(WpOldDamageTest, ForkNumbersThatPointNowhereSurvive) {
  const std::string document = ReadWholeFile(SeedDir + "/mac3-boxes.wp");
  ASSERT_GT(document.size(), 64u);
  const u32 documentStart = static_cast<unsigned char>(document[4]) | static_cast<unsigned char>(document[5]) << 8;
  const std::size_t map = 16 + Be32At(document, 20);
  const std::size_t dataStart = 16 + Be32At(document, 16);
  struct Field {
    const char* name;
    std::size_t at;
    int width;
  };
  const Field fields[] = {{"data start", 16, 4},
                          {"map start", 20, 4},
                          {"data length", 24, 4},
                          {"map length", 28, 4},
                          {"type count", map + 28, 2},
                          {"reference offset", map + 42, 4},
                          {"resource length", dataStart, 4}};
  for (const Field& field : fields) {
    for (u32 value : {0U, documentStart, 0xFFFFFFFCU, 0xFFFFFFFFU}) {
      const std::string where = std::string(field.name) + " = " + std::to_string(value);
      const std::string damaged = WithNumber(document, field.at, field.width, value);
      ExpectConversionSurvives(where, damaged);
      // The fork is walked further for a log, which lists every resource.
      ScratchDir dir;
      dir.Write("doc.wp", damaged);
      ProgramResult run = RunProgram(
          "timeout", {"-k", "5", std::to_string(ScaledSeconds(60)), VARNELLE_BINARY, "doc.wp", "doc.tex", "-S", "-l", "doc.log"}, dir.Path());
      EXPECT_EQ(run.status, 0) << where << "\n" << run.err;
    }
  }
}

}  // namespace
