// Pieces put straight into a stream's buffer, or through fwrite where they do not fit, come out in
// order and whole, between bytes put one at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "utils/Streams.h"

namespace {

TEST(PutIntoTest, PiecesComeOutWholeAndInOrder) {
  for (const std::size_t buffer : {std::size_t{16}, std::size_t{64}, std::size_t{BUFSIZ}}) {
    FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(std::setvbuf(stream, nullptr, _IOFBF, buffer), 0);
    std::string expected;
    for (const std::size_t size : {0, 1, 7, 8, 15, 16, 17, 63, 64, 65, 200, 5000, 3}) {
      std::string piece(size, 'a');
      for (std::size_t i = 0; i < size; ++i) piece[i] = static_cast<char>('a' + (i + expected.size()) % 26);
      ASSERT_TRUE(PutInto(stream, piece));
      putc_unlocked('|', stream);
      expected += piece + "|";
    }
    std::rewind(stream);
    std::string written(expected.size() + 1, '\0');
    written.resize(std::fread(written.data(), 1, written.size(), stream));
    std::fclose(stream);
    EXPECT_EQ(written, expected) << "buffer of " << buffer;
  }
}

// What a stream holds once the writes are done.
template <typename Writes>
std::string Written(Writes writes) {
  FILE* stream = std::tmpfile();
  if (stream == nullptr) return "(no stream)";
  writes(stream);
  const long size = std::ftell(stream);
  std::rewind(stream);
  std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), stream));
  std::fclose(stream);
  return text;
}

// Every value gives what printf gives: ties between two decimals (to the even one), values just
// beside them, the smallest and largest floats, negative ones, and those that are no number, at
// every precision a table writes and beyond.
TEST(PutFixedTest, WritesWhatPrintfWrites) {
  std::vector<float> values = {0.0f, -0.0f, 0.5f, 1.5f, 2.5f, 0.125f, 0.375f, 0.03125f, 1.0f / 3, 2.0f / 3,
                               0.00005f, 0.99995f, 9.99995f, 10.58f, 1e9f, 1.5e9f, 3.4e38f,
                               std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                               -1.25f, -0.00001f, std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
  std::mt19937 random(1);
  for (int i = 0; i < 20000; ++i) {
    const float value = std::uniform_real_distribution<float>(0.0f, i % 2 == 0 ? 1.0f : 100000.0f)(random);
    values.push_back(value);
    values.push_back(std::nextafter(value, 0.0f));
  }
  for (const int precision : {0, 1, 2, 3, 4, 6}) {
    const std::string written = Written([&](FILE* stream) {
      for (const float value : values) {
        PutFixed(stream, value, precision);
        putc_unlocked('\n', stream);
      }
    });
    std::size_t line = 0;
    for (const float value : values) {
      char expected[64];
      std::snprintf(expected, sizeof expected, "%.*f", precision, static_cast<double>(value));
      const std::size_t end = written.find('\n', line);
      ASSERT_NE(end, std::string::npos);
      ASSERT_EQ(written.substr(line, end - line), expected)
          << "precision " << precision << ", value " << static_cast<double>(value);
      line = end + 1;
    }
  }
}

}  // namespace
