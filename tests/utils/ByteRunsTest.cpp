// The run of bytes of a set, four or sixteen at a time and then one by one: every length and every
// place of the first byte outside the set gives the same answer as a walk byte by byte.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstddef>
#include <span>
#include <string>
#include <utility>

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

// A run measured 16 bytes at a time ends where a walk byte by byte ends it, and its blanks are where
// they stand, whatever the run's length and wherever its blanks and its end fall in the stretches.
TEST(PlainByteSetTest, MeasuresRunsAsAWalkByteByByte) {
  const auto walk = [](const std::string& text, const std::array<bool, 256>& in, u8 blank) {
    PlainRun run;
    std::size_t n = 0;
    for (; n < text.size() && in[static_cast<u8>(text[n])]; ++n) {
      if (static_cast<u8>(text[n]) != blank) continue;
      if (run.afterLastBlank == 0) run.firstBlank = n;
      run.afterLastBlank = n + 1;
    }
    if (run.afterLastBlank == 0) run.firstBlank = n;
    return std::pair{n, run};
  };
  for (const u8 blank : {u8{' '}, u8{0x80}}) {
    std::array<bool, 256> in{};
    for (int c = 0; c < 256; ++c) in[static_cast<std::size_t>(c)] = std::isalnum(c) != 0 && c < 0x80;
    in[blank] = true;
    PlainByteSet set;
    set.Assign(in);
    for (std::size_t length = 0; length < 70; ++length) {
      for (const std::size_t word : {std::size_t{3}, std::size_t{17}, std::size_t{40}}) {
        for (const char stop : {'.', '\0', '\xff', '{'}) {
          std::string text;
          for (std::size_t i = 0; i < length; ++i)
            text += i % (word + 1) == word ? static_cast<char>(blank) : static_cast<char>("aZ9q"[i % 4]);
          text += stop;
          text += "more text";
          SCOPED_TRACE(std::to_string(length) + " bytes, words of " + std::to_string(word));
          const PlainRun run = set.Measure(BytesOf(text));
          const auto [end, expected] = walk(text, in, blank);
          EXPECT_EQ(run.bytes.size(), end);
          EXPECT_EQ(run.bytes.data(), reinterpret_cast<const u8*>(text.data()));
          ASSERT_TRUE(run.blanksKnown);
          EXPECT_EQ(run.firstBlank, expected.firstBlank);
          EXPECT_EQ(run.afterLastBlank, expected.afterLastBlank);
          // A word of 31 bytes or more is never missed.
          if (word >= 31 && length >= 31) {
            EXPECT_TRUE(run.longWords);
          }
          if (word < 16) {
            EXPECT_FALSE(run.longWords);
          }
        }
      }
    }
  }
}

// A set that is not the letters, the digits and one blank is measured by its flags alone.
TEST(PlainByteSetTest, OtherSetsAreMeasuredByTheirFlags) {
  std::array<bool, 256> in{};
  for (int c = 'a'; c <= 'z'; ++c) in[static_cast<std::size_t>(c)] = true;
  in[' '] = true;
  PlainByteSet set;
  set.Assign(in);
  const std::string text = "abc def ghijklmnopqrstuvwxyz abcdefgh ijkl A";
  const PlainRun run = set.Measure(BytesOf(text));
  EXPECT_EQ(run.bytes.size(), text.size() - 1);
  EXPECT_FALSE(run.blanksKnown);
}

// Every copy of the byte is replaced, wherever it stands in the blocks of 16 and after them; the
// other bytes are copied as they are.
TEST(CopyReplacingTest, ReplacesEveryCopyOfTheByte) {
  for (std::size_t length = 0; length < 40; ++length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += i % 3 == 1 ? '\x80' : static_cast<char>("a\x7f\x81z"[i % 4]);
    std::string expected = text;
    for (char& c : expected)
      if (c == '\x80') c = ' ';
    std::string copy(length, '?');
    CopyReplacing(BytesOf(text), copy.data(), 0x80, ' ');
    EXPECT_EQ(copy, expected) << length;
  }
}

}  // namespace
