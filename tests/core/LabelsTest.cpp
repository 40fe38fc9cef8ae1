#include "core/Labels.h"

#include <gtest/gtest.h>

namespace {

TEST(LabelsTest, LettersOnlyAndNeverRepeated) {
  struct Case {
    int n;
    char first;
    const char* label;
  } cases[] = {{0, 'a', "a"}, {25, 'a', "z"}, {26, 'a', "aa"}, {27, 'a', "ab"}, {51, 'a', "az"}, {52, 'a', "ba"},
               {701, 'a', "zz"}, {702, 'a', "aaa"}, {0, 'A', "A"}, {26, 'A', "AA"}, {-5, 'a', "a"}};
  for (const Case& c : cases) EXPECT_STREQ(LetterLabel(c.n, c.first).Text(), c.label) << c.n;
  EXPECT_STREQ(LetterLabel(2147483647, 'a').Text(), "fxshrxx");
}

}  // namespace
