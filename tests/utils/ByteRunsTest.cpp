// The run of bytes of a set, four at a time and then one by one: every length and every place of the
// first byte outside the set gives the same answer as a walk byte by byte.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <span>
#include <string>

#include "utils/ByteRuns.h"

namespace {

std::span<const u8> BytesOf(const std::string& text) {
  return {reinterpret_cast<const u8*>(text.data()), text.size()};
}

TEST(ByteRunLengthTest, StopsAtTheFirstByteOutsideTheSet) {
  std::array<bool, 256> letters{};
  for (int c = 'a'; c <= 'z'; ++c) letters[static_cast<std::size_t>(c)] = true;
  struct Case {
    std::string bytes;
    std::size_t run;
  };
  const Case cases[] = {
      {"", 0},           {".", 0},          {"a", 1},          {"abc", 3},          {"abcd", 4},
      {"abcde", 5},      {"abcdefgh", 8},   {"abcdefghi", 9},  {".bcdefgh", 0},     {"a.cdefgh", 1},
      {"ab.defgh", 2},   {"abc.efgh", 3},   {"abcd.fgh", 4},   {"abcdefg.", 7},     {"abcdefgh.", 8},
      {"abcd\xff", 4},   {std::string("abcde\0fg", 8), 5}, {"abcdefg", 7},    {"AAAA", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ByteRunLength(BytesOf(c.bytes), letters), c.run) << c.bytes;
}

}  // namespace
