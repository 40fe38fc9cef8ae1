// The cipher of protected documents against the numbers it must give and against the tests' own
// enciphering: checksums, key streams, and deciphering that runs on across the 4096-byte blocks.
#include "readers/wordperfect/WpCipher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TempFile.h"
#include "tests/support/WpEncipher.h"

namespace {

TEST(WpCipherTest, ChecksumsOfPasswords) {
  struct Case {
    const char* password;
    u16 checksum;
    const char* upperCased;
  } cases[] = {
      {"", 0, ""},
      {"A", 0x4100, "A"},
      {"abc", 0x7240, "ABC"},
      {"ABC", 0x7240, "ABC"},
      {"secret", 0x6CA8, "SECRET"},
      {"a0h", 0x4040, "A0H"},        // both bytes alike: a 4.x front end cannot tell 4.x from 1.x
      {"z\xE9{", 0x1900, "Z\xE9{"},  // only a-z change
  };
  for (const Case& c : cases) {
    DynString password(c.password);
    const u16 sum = PasswordChecksum(password);
    EXPECT_EQ(sum, TestPasswordChecksum(c.password)) << c.password;
    EXPECT_EQ(sum, c.checksum) << c.password;
    EXPECT_STREQ(password.Text(), c.upperCased);
  }
}

TEST(WpCipherTest, KeyStreams) {
  struct Case {
    const char* password;
    std::vector<u8> stream;  // what zeros encipher to
  } cases[] = {
      {"ABC", {0x45, 0x47, 0x45, 0x46, 0x4A, 0x4A}},
      // One letter: the letter and a key byte that starts at 2 and counts up.
      {"Q", {'Q' ^ 2, 'Q' ^ 3, 'Q' ^ 4, 'Q' ^ 5}},
  };
  for (const Case& c : cases) {
    std::vector<u8> bytes(c.stream.size(), 0);
    WpCipher(DynString(c.password)).Apply(bytes.data(), bytes.size());
    EXPECT_EQ(bytes, c.stream) << c.password;
  }
}

// The key byte wraps at 256 and the password index at its length; neither restarts at a block.
TEST(WpCipherTest, DecipheringRunsOnAcrossBlocks) {
  for (std::size_t size : {4095u, 4096u, 4097u, 8192u + 300u}) {
    std::string plain(size, '\0');
    for (std::size_t i = 0; i < size; ++i) plain[i] = static_cast<char>(i * 7 + i / 251);
    const std::string enciphered = TestCipher(plain, 0, "secret");
    TempFile output, messages;
    EXPECT_TRUE(DecryptToFile(ByteView(enciphered), output.get(), DynString("SECRET"), messages.get()));
    EXPECT_EQ(output.Contents(), plain) << size;
    EXPECT_EQ(messages.Contents(), "");
  }
}

TEST(WpCipherTest, EmptyPasswordDeciphersNothing) {
  TempFile output, messages;
  EXPECT_FALSE(DecryptToFile(ByteView(std::string("ciphertext")), output.get(), DynString(""), messages.get()));
  EXPECT_EQ(output.Contents(), "");
  EXPECT_EQ(messages.Contents(), "\nError: Password is empty.");
}

}  // namespace
