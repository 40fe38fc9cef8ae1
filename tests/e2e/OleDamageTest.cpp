// Every compound file of the corpus cut at 64 lengths: each run ends by itself, with one of the
// program's statuses and without a sanitizer report.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/DamageSweep.h"
#include "tests/support/FileBytes.h"
#include "tests/support/Corpus.h"

namespace {

const std::string Corpus = CorpusDir();

// The compound files of the corpus, as paths below it.
std::vector<std::string> CompoundFiles() {
  std::vector<std::string> paths;
  for (const char* folder : {"ole2", "mtef", "doc-word6-95", "doc-word97-2003"})
    if (std::filesystem::exists(Corpus + "/" + folder))
      for (const std::string& name : FolderDocuments(Corpus + "/" + folder))
        paths.push_back(std::string(folder) + "/" + name);
  // Without the corpus one test stands for them all and says why it is skipped.
  if (paths.empty()) paths.push_back("corpus");
  return paths;
}

class OleDamageTest : public ::testing::TestWithParam<std::string> {};

TEST_P(OleDamageTest, EveryCutEndsByItself) {
  SKIP_WITHOUT_CORPUS();
  ExpectEveryCutSurvives(GetParam(), ReadWholeFile(Corpus + "/" + GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Corpus, OleDamageTest, ::testing::ValuesIn(CompoundFiles()), DocumentTestName);

}  // namespace
