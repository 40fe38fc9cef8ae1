#include "tests/support/DamageSweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "tests/support/CaseName.h"
#include "tests/support/RunProgram.h"

namespace {

constexpr int Cuts = 64;
// Seconds a single run may take before it counts as hung; generous for the sanitizer build.
const std::string TimeLimit = "60";
constexpr int TimedOut = 124;  // the status of timeout(1) when the limit was reached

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

}  // namespace

std::vector<std::string> FolderDocuments(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name.ends_with(".txt")) continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string DocumentTestName(const ::testing::TestParamInfo<std::string>& param) {
  const std::filesystem::path path(param.param);
  std::string name = path.parent_path().filename().string();
  if (!name.empty()) name += '_';
  return TestNameOf(name + path.filename().string());
}

std::vector<std::size_t> CutLengths(std::size_t size) {
  std::set<std::size_t> lengths;
  for (int i = 0; i < Cuts; ++i) lengths.insert(size * static_cast<std::size_t>(i) / (Cuts - 1));
  return {lengths.begin(), lengths.end()};
}

void ExpectConversionSurvives(const char* program, const std::string& where, const std::string& bytes,
                              const std::vector<std::string>& switches) {
  for (bool safe : {true, false}) {
    ScratchDir dir;
    dir.Write("doc.wp", bytes);
    std::vector<std::string> args = {"-k", "5", TimeLimit, program, "doc.wp", "doc.tex", "-S"};
    if (!safe) args.push_back("-no-safemode");
    args.insert(args.end(), switches.begin(), switches.end());
    ProgramResult run = RunProgram("timeout", args, dir.Path());
    const std::string mode = safe ? " (safe mode)" : " (-no-safemode)";
    EXPECT_NE(run.status, TimedOut) << where << mode << ": no end within " << TimeLimit << " s";
    EXPECT_TRUE(run.status == TimedOut || OwnStatus(run.status)) << where << mode << ": status " << run.status << "\n"
                                                                 << run.out << run.err;
    EXPECT_FALSE(SanitizerReport(run.err)) << where << mode << ":\n" << run.err;
  }
}

void ExpectEveryCutSurvives(const char* program, const std::string& name, const std::string& bytes,
                            const std::vector<std::string>& switches) {
  for (std::size_t length : CutLengths(bytes.size())) {
    ExpectConversionSurvives(program,
                             name + " cut at " + std::to_string(length) + " of " + std::to_string(bytes.size()),
                             bytes.substr(0, length), switches);
  }
}
