// What a newcomer reads beside the program, held to what the program says of itself: the README's
// table of input formats to the readers "varnelle -v" lists, the manual page to the switches of
// "varnelle --help".
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/FileBytes.h"
#include "tests/support/RunProgram.h"

namespace {

std::string SourceFile(const std::string& name) { return ReadWholeFile(std::string(VARNELLE_SOURCE) + "/" + name); }

std::string ProgramOutput(const std::vector<std::string>& args) {
  ScratchDir dir;
  ProgramResult result = RunProgram(VARNELLE_BINARY, args, dir.Path(), {"LC_ALL=C"});
  EXPECT_EQ(result.status, 0) << result.err;
  return result.out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The readers of the version listing: "  modules:(WORD,OLE Stream,...)".
std::vector<std::string> ReaderNames() {
  const std::string listing = ProgramOutput({"-v"});
  const std::string opening = "modules:(";
  std::size_t start = listing.find(opening);
  std::size_t end = listing.find(')', start);
  EXPECT_NE(start, std::string::npos) << listing;
  if (start == std::string::npos || end == std::string::npos) return {};
  std::vector<std::string> names;
  std::istringstream list(listing.substr(start + opening.size(), end - start - opening.size()));
  for (std::string name; std::getline(list, name, ',');) names.push_back(name);
  return names;
}

// The cells of the column headed "reader" in the first table below the heading, one a line.
std::string ReaderColumn(const std::string& markdown, const std::string& heading) {
  std::string cells;
  bool below = false;
  int column = -1;
  for (const std::string& line : Lines(markdown)) {
    if (line.rfind("#", 0) == 0) {
      below = line == heading;
      continue;
    }
    if (!below || line.rfind("|", 0) != 0) {
      if (column >= 0) break;
      continue;
    }
    std::vector<std::string> row;
    std::istringstream split(line.substr(1));
    for (std::string cell; std::getline(split, cell, '|');) row.push_back(cell);
    if (column < 0) {
      for (std::size_t i = 0; i < row.size(); ++i)
        if (row[i] == " reader ") column = static_cast<int>(i);
      if (column < 0) break;
    } else if (static_cast<std::size_t>(column) < row.size()) {
      cells += row[column] + "\n";
    }
  }
  return cells;
}

TEST(ReadmeTest, FormatTableHasARowForEveryReader) {
  const std::string readers = ReaderColumn(SourceFile("README.md"), "## Input formats");
  ASSERT_FALSE(readers.empty()) << "README.md has no table with a column \"reader\" under \"## Input formats\"";
  for (const std::string& name : ReaderNames())
    EXPECT_NE(readers.find(" `" + name + "` "), std::string::npos) << "the reader " << name << " has no row";
}

// The first switch of every entry of the help text: the lines that begin with three blanks and "-"
// (the switches, then the packages).
std::set<std::string> HelpSwitches(const std::string& help) {
  std::set<std::string> switches;
  for (const std::string& line : Lines(help))
    if (line.rfind("   -", 0) == 0) switches.insert(line.substr(3, line.find_first_of(" \t;", 3) - 3));
  return switches;
}

// The first switch of every entry of the manual page's OPTIONS section (with its packages): the
// line after each ".TP", without its font changes and with its escaped minus signs as they print.
std::set<std::string> ManualSwitches(const std::string& manual) {
  std::set<std::string> switches;
  const std::vector<std::string> lines = Lines(manual);
  bool inOptions = false;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].rfind(".SH", 0) == 0) inOptions = lines[i] == ".SH OPTIONS";
    if (!inOptions || lines[i] != ".TP") continue;
    std::string term;
    const std::string& line = lines[i + 1];
    for (std::size_t k = 0; k < line.size(); ++k) {
      if (line.compare(k, 3, "\\fB") == 0 || line.compare(k, 3, "\\fI") == 0 || line.compare(k, 3, "\\fR") == 0)
        k += 2;
      else if (line.compare(k, 2, "\\-") == 0)
        term += '-', k += 1;
      else
        term += line[k];
    }
    switches.insert(term.substr(0, term.find_first_of(" \t;")));
  }
  return switches;
}

TEST(ManualPageTest, ListsTheSwitchesOfTheHelpText) {
  const std::string manual = SourceFile("varnelle.1");
  ASSERT_FALSE(manual.empty()) << "varnelle.1 is missing";
  const std::set<std::string> help = HelpSwitches(ProgramOutput({"--help"}));
  ASSERT_FALSE(help.empty());
  const std::set<std::string> listed = ManualSwitches(manual);
  for (const std::string& name : help) EXPECT_TRUE(listed.contains(name)) << name << " is missing from varnelle.1";
  for (const std::string& name : listed) EXPECT_TRUE(help.contains(name)) << name << " is not in the help text";
}

}  // namespace
