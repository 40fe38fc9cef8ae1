#pragma once
// The real documents many tests read lie outside the repository. One setting names their folder:
// the environment variable VARNELLE_CORPUS, else the folder the build was configured with
// (../shared/corpus beside the source tree). A test that needs them and does not find them is
// skipped with a message that names the setting; on CI (CI=true) it fails instead.
#include <gtest/gtest.h>

#include <string>

// The corpus folder.
const std::string& CorpusDir();
// True when the corpus folder is there.
bool HaveCorpus();
// Why a corpus test does not run: the folder looked for and the setting that names it.
std::string CorpusMissingMessage();
// True when a missing corpus may skip the test (not on CI).
bool CorpusMissingAllowed();

#define SKIP_WITHOUT_CORPUS()                                                      \
  do {                                                                             \
    if (!HaveCorpus()) {                                                           \
      if (!CorpusMissingAllowed()) FAIL() << CorpusMissingMessage();               \
      GTEST_SKIP() << CorpusMissingMessage();                                      \
    }                                                                              \
  } while (false)
