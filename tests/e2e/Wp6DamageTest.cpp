// The real program on damaged WordPerfect 6.x documents: every 6.x document of the corpus and the
// fuzzing seed cut at 64 evenly spaced lengths, and the resource index swept: the data size and
// data offset of up to 8 entries in turn set to 0, 16, the document start - 1 and 0xFFFFFFFF. Every
// run, in safe mode and without it, must end by itself within a time limit, with one of the
// program's own exit statuses, and without a sanitizer report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/CorpusWords.h"
#include "tests/support/DamageSweep.h"
#include "tests/support/Corpus.h"

namespace {

const std::string DocumentFolder = CorpusDir() + "/wp6";
const std::string Seed = std::string(VARNELLE_SEEDS) + "/wp6-nested.wp";

std::uint32_t Le32At(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}

void PutLe32(std::string& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}

// The resource types that codes of the document area refer to; the others are never read.
bool ReferredType(unsigned type) {
  switch (type) {
    case 8:
    case 15:
    case 17:
    case 0x19:
    case 0x1A:
    case 0x40:
    case 0x41:
    case 0x55:
    case 0x64:
    case 0x6F:
    case 0x70: return true;
    default: return false;
  }
}

// Entries damaged in a document: at most this many of the referred ones, spread evenly over the
// index; a document of hundreds of pictures would otherwise take thousands of runs.
constexpr std::size_t SweptEntries = 8;

// Sets the size and then the offset of the referred entries of the index to each damaging value.
void SweepIndex(const std::string& name, const std::string& bytes) {
  ASSERT_GT(bytes.size(), 16u);
  const std::uint32_t documentStart = Le32At(bytes, 4);
  std::size_t index = static_cast<unsigned char>(bytes[14]) | static_cast<unsigned char>(bytes[15]) << 8;
  if (index == 0) index = 16;
  ASSERT_LE(index + 14, bytes.size());
  const unsigned count = static_cast<unsigned char>(bytes[index + 2]) | static_cast<unsigned char>(bytes[index + 3])
                                                                            << 8;
  std::vector<unsigned> referred;
  for (unsigned n = 1; n < count && index + 14 * (n + 1) <= bytes.size(); ++n)
    if (ReferredType(static_cast<unsigned char>(bytes[index + 14 * n + 1]))) referred.push_back(n);
  const std::size_t swept = std::min(referred.size(), SweptEntries);
  for (std::size_t k = 0; k < swept; ++k) {
    const unsigned n = referred[k * referred.size() / swept];
    const std::size_t entry = index + 14 * n;
    for (std::size_t field : {entry + 6, entry + 10}) {
      for (std::uint32_t value : {0u, 16u, documentStart - 1, 0xFFFFFFFFu}) {
        std::string damaged = bytes;
        PutLe32(damaged, field, value);
        ExpectConversionSurvives(name + " entry " + std::to_string(n) + (field == entry + 6 ? " size " : " offset ") + std::to_string(value),
            damaged);
      }
    }
  }
}

TEST(Wp6DamageTest, SeedSurvivesEveryCut) {
  const std::string seed = ReadWholeFile(Seed);
  ASSERT_GT(seed.size(), 400u);
  ExpectEveryCutSurvives("wp6-nested.wp", seed);
}

TEST(Wp6DamageTest, SeedSurvivesIndexDamage) { SweepIndex("wp6-nested.wp", ReadWholeFile(Seed)); }

// One test a document, so that the runs spread over the test processes.
class Wp6CorpusDamageTest : public ::testing::TestWithParam<std::string> {};

TEST_P(Wp6CorpusDamageTest, SurvivesEveryCut) {
  ExpectEveryCutSurvives(GetParam(), ReadWholeFile(DocumentFolder + "/" + GetParam()));
}

TEST_P(Wp6CorpusDamageTest, SurvivesIndexDamage) { SweepIndex(GetParam(), ReadWholeFile(DocumentFolder + "/" + GetParam())); }

INSTANTIATE_TEST_SUITE_P(Corpus, Wp6CorpusDamageTest, ::testing::ValuesIn(FolderDocuments(DocumentFolder)), DocumentTestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Wp6CorpusDamageTest);

}  // namespace
