// Every reader name that a detection check can give has a reader in the program's list, or stands on
// the one list of formats that are detected but not converted. The names are read from the checks'
// own source, so that a check added or renamed is held to this too.
#include "readers/ReaderList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "core/FormatDetection.h"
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
// sources that hold format checks beside their readers (their names end in "Checks" or "Check").
std::set<std::string> DetectedNames() {
  const std::regex assignment(R"(readerName\s*=([^=;][^;]*);)");
  const std::regex text(R"lit("([^"]*)")lit");
  const std::regex checks(R"(\w+Checks?\.cpp)");
  std::set<std::string> names;
  for (const char* folder : {"/readers", "/pictures", "/equations"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(VARNELLE_SOURCE + std::string(folder))) {
      if (!std::regex_match(entry.path().filename().string(), checks)) continue;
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

TEST(ReaderListTest, EveryCheckHasOnePlaceInDetection) {
  // A row whose check has no place is never detected; two places for one check, or one place for two
  // checks, leave the order of checking (and who wins a tie) to the order of registration.
  RegisterAllReaders();
  std::map<FormatCheck, int> placeOfCheck;
  std::map<int, FormatCheck> checkAtPlace;
  for (const ReaderRegistration* node = ReaderRegistrationList; node != nullptr; node = node->Next()) {
    const ReaderRow& row = node->Row();
    if (row.check == nullptr) continue;
    EXPECT_NE(row.order, NotChecked) << '"' << row.name << "\" brings a check that detection never runs";
    const auto [place, newCheck] = placeOfCheck.emplace(row.check, row.order);
    EXPECT_EQ(place->second, row.order) << '"' << row.name << "\" gives its check another place than a row before";
    const auto [check, newPlace] = checkAtPlace.emplace(row.order, row.check);
    EXPECT_EQ(check->second, row.check) << '"' << row.name << "\" shares its place " << row.order << " with another check";
  }
}

}  // namespace
