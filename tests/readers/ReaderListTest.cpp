// Every reader name that a detection check can give has a reader in the program's list, or stands on
// the one list of formats that are detected but not converted. The names are read from the checks'
// own source, so that a check added or renamed is held to this too.
#include "readers/ReaderList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "core/ReaderRegistry.h"

namespace {

// Detected, and converted by no reader of this program.
const std::set<std::string> NotConverted = {
    // For good: PostScript goes into the figure directory as it is, plain XML has no document
    // vocabulary, and 6.x documents are not deciphered.
    "PS",
    "XML",
    "WP6.x encrypted",
};

// The names the checks put into the detection record: every text assigned to readerName in the
// sources of core/ that hold format checks (their names begin with "Format").
std::set<std::string> DetectedNames() {
  const std::regex assignment(R"(readerName\s*=([^=;][^;]*);)");
  const std::regex text(R"lit("([^"]*)")lit");
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(VARNELLE_SOURCE "/core")) {
    const std::string file = entry.path().filename().string();
    if (file.rfind("Format", 0) != 0 || entry.path().extension() != ".cpp") continue;
    std::ifstream in(entry.path());
    std::stringstream source;
    source << in.rdbuf();
    const std::string code = source.str();
    for (std::sregex_iterator a(code.begin(), code.end(), assignment), end; a != end; ++a) {
      const std::string value = (*a)[1];
      for (std::sregex_iterator t(value.begin(), value.end(), text); t != end; ++t)
        if (!(*t)[1].str().empty()) names.insert((*t)[1]);
    }
  }
  return names;
}

TEST(ReaderListTest, EveryDetectedFormatHasAReaderOrIsListedAsNotConverted) {
  RegisterAllReaders();
  const std::set<std::string> detected = DetectedNames();
  ASSERT_TRUE(detected.count("WP6.x") && detected.count("MTEF")) << "the checks' source was not found or read";
  for (const std::string& name : detected) {
    const bool registered = FindReader(name.c_str()) != nullptr;
    if (NotConverted.count(name) != 0) {
      EXPECT_FALSE(registered) << '"' << name << "\" has a reader now: take it off the list of formats not converted";
    } else {
      EXPECT_TRUE(registered) << "detection gives \"" << name << "\", which no reader of RegisterAllReaders takes";
    }
  }
  for (const std::string& name : NotConverted)
    EXPECT_TRUE(detected.count(name)) << "no check gives \"" << name << "\", listed as not converted";
}

}  // namespace
