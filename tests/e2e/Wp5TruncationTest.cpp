// The real program on WordPerfect 5.x documents cut short: every 5.x document of the corpus, a
// generated one and the fuzzing seed with boxes and equations, each cut at 64 evenly spaced lengths (from empty to whole) and converted in safe
// mode and without it. A run must end by itself within a time limit, with one of the program's own
// exit statuses, and without a sanitizer report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../readers/wordperfect/Wp5FixtureWriter.h"
#include "tests/support/RunProgram.h"

namespace {

const std::string CorpusDir = std::string(VARNELLE_CORPUS) + "/wp5";
constexpr int Cuts = 64;
// Seconds a single run may take before it counts as hung; generous for the sanitizer build.
const std::string TimeLimit = "60";
constexpr int TimedOut = 124;  // the status of timeout(1) when the limit was reached

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The documents of the corpus, without the extracted texts that sit beside them.
std::vector<std::string> CorpusFiles() {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(CorpusDir, error)) {
    std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name.ends_with(".txt")) continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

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

// The statuses the program ends with on its own (see core/ExitProgram.h); the status of a
// program error (139) is a crash.
bool OwnStatus(int status) {
  static const std::set<int> own = {0, 1, 2, 3, 4, 6, 16, 21, 32, 64, 65, 66, 67, 68};
  return own.count(status) != 0;
}

bool SanitizerReport(const std::string& text) {
  for (const char* mark : {"AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer", "runtime error:"}) {
    if (text.find(mark) != std::string::npos) return true;
  }
  return false;
}

// The lengths to cut at: 64 evenly spaced ones from nothing to the whole document.
std::vector<std::size_t> CutLengths(std::size_t size) {
  std::set<std::size_t> lengths;
  for (int i = 0; i < Cuts; ++i) lengths.insert(size * static_cast<std::size_t>(i) / (Cuts - 1));
  return {lengths.begin(), lengths.end()};
}

// Converts every cut of the document in both modes and records each failure with the length.
void Sweep(const std::string& name, const std::string& bytes) {
  for (std::size_t length : CutLengths(bytes.size())) {
    for (bool safe : {true, false}) {
      ScratchDir dir;
      dir.Write("doc.wp", bytes.substr(0, length));
      std::vector<std::string> args = {"-k", "5", TimeLimit, VARNELLE_BINARY, "doc.wp", "doc.tex", "-S"};
      if (!safe) args.push_back("-no-safemode");
      ProgramResult run = RunProgram("timeout", args, dir.Path());
      std::string where = name + " cut at " + std::to_string(length) + " of " + std::to_string(bytes.size()) +
                          (safe ? " (safe mode)" : " (-no-safemode)");
      EXPECT_NE(run.status, TimedOut) << where << ": no end within " << TimeLimit << " s";
      EXPECT_TRUE(run.status == TimedOut || OwnStatus(run.status))
          << where << ": status " << run.status << "\n"
          << run.out << run.err;
      EXPECT_FALSE(SanitizerReport(run.err)) << where << ":\n" << run.err;
    }
  }
}

TEST(Wp5TruncationTest, GeneratedDocumentSurvivesEveryCut) {
  std::string doc = RichDocument();
  ASSERT_GT(doc.size(), 400u);
  Sweep("generated document", doc);
}

TEST(Wp5TruncationTest, DocumentWithBoxesSurvivesEveryCut) {
  Sweep("document with boxes", ReadFile(VARNELLE_SEEDS "/wp5-boxes.wp"));
}

TEST(Wp5TruncationTest, CorpusDocumentsSurviveEveryCut) {
  std::vector<std::string> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no 5.x corpus at " << CorpusDir;
  for (const std::string& name : files) Sweep(name, ReadFile(CorpusDir + "/" + name));
}

}  // namespace
