// The document stream must behave exactly like a plain stdio stream on the same file: the readers
// mix byte reads, block reads, tells and seeks in every direction, also past the end.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "tests/support/RunProgram.h"
#include "utils/Streams.h"
#include "utils/TextScan.h"

namespace {

struct Streams {
  explicit Streams(const std::string& bytes) {
    dir.Write("doc", bytes);
    plain = std::fopen((dir / "doc").c_str(), "rb");
    windowed = OpenInputFile((dir / "doc").c_str());
  }
  ~Streams() {
    if (plain != nullptr) std::fclose(plain);
    if (windowed != nullptr) std::fclose(windowed);
  }
  ScratchDir dir;
  FILE* plain = nullptr;
  FILE* windowed = nullptr;
};

TEST(OpenInputFile, BehavesLikeAPlainStreamUnderMixedAccess) {
  // Larger than the window, so reads and seeks cross its edges.
  std::string bytes(300000, '\0');
  std::mt19937 random(7);
  for (char& c : bytes) c = static_cast<char>(random());
  Streams s(bytes);
  ASSERT_NE(s.windowed, nullptr);

  const long size = static_cast<long>(bytes.size());
  std::uniform_int_distribution<long> offset(-1000, size + 1000);
  std::uniform_int_distribution<int> operation(0, 5);
  for (int step = 0; step < 20000; ++step) {
    SCOPED_TRACE(step);
    switch (operation(random)) {
      case 0:
      case 1:
        ASSERT_EQ(std::fgetc(s.windowed), std::fgetc(s.plain));
        break;
      case 2: {
        char a[5000], b[5000];
        std::size_t n = static_cast<std::size_t>(random() % sizeof a);
        std::size_t got = std::fread(a, 1, n, s.windowed);
        ASSERT_EQ(got, std::fread(b, 1, n, s.plain));
        ASSERT_EQ(std::string(a, got), std::string(b, got));
        break;
      }
      case 3: {
        long to = offset(random);
        ASSERT_EQ(std::fseek(s.windowed, to, SEEK_SET), std::fseek(s.plain, to, SEEK_SET)) << to;
        break;
      }
      case 4: {
        long by = offset(random) - size / 2;
        ASSERT_EQ(std::fseek(s.windowed, by, SEEK_CUR), std::fseek(s.plain, by, SEEK_CUR)) << by;
        break;
      }
      default: {
        long back = -(random() % 100);
        ASSERT_EQ(std::fseek(s.windowed, back, SEEK_END), std::fseek(s.plain, back, SEEK_END));
        break;
      }
    }
    ASSERT_EQ(std::ftell(s.windowed), std::ftell(s.plain));
    ASSERT_EQ(std::feof(s.windowed) != 0, std::feof(s.plain) != 0);
  }
}

TEST(OpenInputFile, SizeMissingFileAndWriting) {
  Streams s("twelve bytes");
  ASSERT_NE(s.windowed, nullptr);
  std::fseek(s.windowed, 5, SEEK_SET);
  EXPECT_EQ(FileSize(s.windowed), 12);
  EXPECT_EQ(std::ftell(s.windowed), 5);  // the size is found without moving the reader
  EXPECT_EQ(std::fputc('x', s.windowed), EOF);

  EXPECT_EQ(OpenInputFile((s.dir / "missing").c_str()), nullptr);
  EXPECT_EQ(OpenInputFile(nullptr), nullptr);
}

}  // namespace
