// Pieces put straight into a stream's buffer, or through fwrite where they do not fit, come out in
// order and whole, between bytes put one at a time.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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

}  // namespace
