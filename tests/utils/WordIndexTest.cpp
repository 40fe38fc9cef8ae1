#include "utils/WordIndex.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

// Eight slots for seven words: every search past a collision, and the last empty slot ending the
// search for a word that is not there. Words that share their first eight bytes differ after them.
TEST(WordIndexTest, EachWordIsFoundAtItsPlaceAndNoOtherIs) {
  constexpr std::string_view words[] = {"b", "bin", "par", "pard", "", "stylesheet", "stylesheex"};
  WordIndex<8> index;
  for (int place = 0; place < 7; ++place) ASSERT_TRUE(index.Add(words[place], place));
  EXPECT_FALSE(index.Add("full", 7)) << "one slot stays empty";
  EXPECT_TRUE(index.Add("par", 9)) << "a word added again";
  struct Case {
    std::string_view word;
    int place;
  };
  const Case cases[] = {{"b", 0},           {"bin", 1},         {"par", 2},          {"pard", 3},
                        {"", 4},            {"stylesheet", 5},  {"stylesheex", 6},   {"bi", -1},
                        {"pardd", -1},      {"B", -1},          {"full", -1},        {std::string_view("b\0", 2), -1},
                        {"stylesh", -1},    {"styleshe", -1},   {"stylesheets", -1}, {"stylesheey", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(index.Find(c.word), c.place);
  }
}

}  // namespace
