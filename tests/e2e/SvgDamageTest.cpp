// SVG drawings cut short at 64 lengths each, the fuzzing seeds among them (every element, deep
// nesting, overlong style sheets, numbers out of range): every conversion ends by itself with one of
// the program's statuses. One test a drawing, so that the runs spread over the test processes.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/support/DamageSweep.h"
#include "tests/support/FileBytes.h"
#include "tests/support/Corpus.h"

namespace {

std::vector<std::string> Drawings() {
  std::vector<std::string> paths;
  for (const std::string& folder : {CorpusDir() + "/svg", std::string(VARNELLE_SOURCE) + "/tests/e2e/svg",
                                    std::string(VARNELLE_SOURCE) + "/fuzz/seeds"})
    for (const std::string& name : FolderDocuments(folder))
      if (name.ends_with(".svg")) paths.push_back(folder + "/" + name);
  return paths;
}

}  // namespace

class SvgDamageTest : public ::testing::TestWithParam<std::string> {};

TEST_P(SvgDamageTest, EveryCutEndsByItself) {
  const std::string bytes = ReadWholeFile(GetParam());
  ASSERT_FALSE(bytes.empty());
  // Cut short, a drawing may no longer look like SVG to the detection.
  ExpectEveryCutSurvives(GetParam(), bytes, {"-force-SVG"});
}

INSTANTIATE_TEST_SUITE_P(Drawings, SvgDamageTest, ::testing::ValuesIn(Drawings()),
                         [](const ::testing::TestParamInfo<std::string>& drawing) {
                           std::string name = drawing.param.substr(drawing.param.rfind('/') + 1);
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });
