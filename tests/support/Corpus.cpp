/*
 * Settles the corpus folder once per process, then tells the tests whether it is there and whether
 * its absence may skip them.
 */
#include "tests/support/Corpus.h"

#include <cstdlib>
#include <filesystem>

const std::string& CorpusDir() {
  static const std::string dir = [] {
    const char* set = std::getenv("VARNELLE_CORPUS");
    // A variable set to nothing counts as unset.
    return std::string(set != nullptr && *set != '\0' ? set : VARNELLE_CORPUS_DEFAULT);
  }();
  return dir;
}

bool HaveCorpus() {
  std::error_code error;
  return std::filesystem::is_directory(CorpusDir(), error);
}

std::string CorpusMissingMessage() {
  return "the corpus of real documents is not at " + CorpusDir() + " (set VARNELLE_CORPUS to its folder)";
}

bool CorpusMissingAllowed() {
  const char* ci = std::getenv("CI");
  return ci == nullptr || std::string(ci) != "true";
}
