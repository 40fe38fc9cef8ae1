/*
 * Lists the documents of a folder, names a test after each one, and works out the lengths at which
 * a sweep cuts them.
 */
#include "tests/support/DamageSweep.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "tests/support/CaseName.h"

namespace {

constexpr int Cuts = 64;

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
  // Dividing by one less than the number of cuts makes the last length the whole size: 630 bytes
  // go in steps of 10. Below 63 bytes lengths repeat, and the set merges them.
  for (int i = 0; i < Cuts; ++i) lengths.insert(size * static_cast<std::size_t>(i) / (Cuts - 1));
  return {lengths.begin(), lengths.end()};
}

