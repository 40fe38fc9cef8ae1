// Every compound file of the corpus cut at 64 lengths: each run ends by itself, with one of the
// program's statuses and without a sanitizer report.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/DamageSweep.h"
#include "tests/support/FileBytes.h"

namespace {

const std::string Corpus = VARNELLE_CORPUS;

TEST(OleDamageTest, EveryCompoundFileCutShortEndsByItself) {
  for (const char* folder : {"ole2", "mtef", "doc-word6-95", "doc-word97-2003"}) {
    if (!std::filesystem::exists(Corpus + "/" + folder)) GTEST_SKIP() << "no corpus";
    for (const std::string& name : FolderDocuments(Corpus + "/" + folder))
      ExpectEveryCutSurvives(VARNELLE_BINARY, name, ReadWholeFile(Corpus + "/" + folder + "/" + name));
  }
}

}  // namespace
