#include "utils/CharReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

using namespace std::string_view_literals;

namespace {

constexpr auto Bytes = TextEncoding::SingleByte;
constexpr auto Utf8 = TextEncoding::Utf8;
constexpr auto LE = TextEncoding::Utf16LE;
constexpr auto BE = TextEncoding::Utf16BE;

std::string Hex(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X ", static_cast<unsigned char>(c));
    text += hex;
  }
  return text;
}

TEST(CharReaderTest, CharactersAndMalformedSequencesOfEachEncoding) {
  struct Case {
    TextEncoding encoding;
    std::string_view bytes;
    std::vector<i32> chars;
    u64 malformed;
    u64 lastMalformedAt = 0;
  } cases[] = {
      {Utf8, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"sv, {'A', 0xE9, 0x20AC, 0x1F600}, 0},
      {Utf8, "\0\x7F\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF"sv, {0, 0x7F, 0x7FF, 0xFFFF, 0x10FFFF}, 0},
      {Utf8, "\xEF\xBB\xBFx"sv, {0xFEFF, 'x'}, 0},
      // A sequence broken by a byte that cannot continue it ends before that byte.
      {Utf8, "\xC3" "A"sv, {'A'}, 1, 0},
      {Utf8, "x\xE2\x82" "A\xC3\xC3\xA9"sv, {'x', 'A', 0xE9}, 2, 4},
      {Utf8, "\xF0\x9F\x98" "\xF0\x9F\x98\x80"sv, {0x1F600}, 1, 0},
      // Bytes that begin nothing, alone or after a character.
      {Utf8, "\x80\xBFz\xFE\xFF"sv, {'z'}, 4, 4},
      {Utf8, "\xF8\x88\x80\x80\x80"sv, {}, 5, 4},
      // Overlong forms, surrogates and values above 0x10FFFF break at their second byte.
      {Utf8, "\xC0\x80" "A"sv, {'A'}, 2, 1},
      {Utf8, "\xC1\xBF"sv, {}, 2, 1},
      {Utf8, "\xE0\x9F\xBF" "b"sv, {'b'}, 3, 2},
      {Utf8, "\xF0\x8F\xBF\xBF"sv, {}, 4, 3},
      {Utf8, "\xED\xA0\x80\xED\x9F\xBF"sv, {0xD7FF}, 3, 2},
      {Utf8, "\xF4\x90\x80\x80"sv, {}, 4, 3},
      {Utf8, "\xF5\x80\x80\x80"sv, {}, 4, 3},
      // Cut by the end.
      {Utf8, "ab\xE2\x82"sv, {'a', 'b'}, 1, 2},
      {Utf8, "\xC3"sv, {}, 1, 0},
      {Utf8, ""sv, {}, 0},

      {LE, "A\0\xE9\0\xAC\x20"sv, {'A', 0xE9, 0x20AC}, 0},
      {LE, "\xFF\xFE" "A\0"sv, {0xFEFF, 'A'}, 0},
      {LE, "\x3D\xD8\x00\xDE"sv, {0x1F600}, 0},
      {LE, "\xFF\xDB\xFF\xDF"sv, {0x10FFFF}, 0},
      // A surrogate without its partner is stepped over alone; the unit after it is read.
      {LE, "\x3D\xD8" "A\0"sv, {'A'}, 1, 0},
      {LE, "A\0\x00\xDE\x3D\xD8\x3D\xD8\x00\xDE"sv, {'A', 0x1F600}, 2, 4},
      {LE, "A\0\x3D\xD8"sv, {'A'}, 1, 2},
      // A last byte without its partner.
      {LE, "A\0B"sv, {'A'}, 1, 2},
      {LE, "\x3D\xD8" "B"sv, {}, 2, 2},

      {BE, "\0A\xD8\x3D\xDE\x00"sv, {'A', 0x1F600}, 0},
      {BE, "\xFE\xFF\xFF\xFE"sv, {0xFEFF, 0xFFFE}, 0},
      {BE, "\xDE\x00\0B\0"sv, {'B'}, 2, 4},

      // Single bytes are all characters, whatever they are.
      {Bytes, "\xFF\0\x80\xC3"sv, {0xFF, 0, 0x80, 0xC3}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(c.bytes) + "as " + std::to_string(static_cast<int>(c.encoding)));
    CharReader reader(ByteView(c.bytes), c.encoding);
    std::vector<i32> chars;
    for (i32 ch; (ch = reader.Next()) >= 0;) chars.push_back(ch);
    EXPECT_EQ(chars, c.chars);
    EXPECT_EQ(reader.MalformedCount(), c.malformed);
    EXPECT_EQ(reader.LastMalformedAt(), c.lastMalformedAt);
    EXPECT_EQ(reader.Position(), c.bytes.size()) << "every byte is read";
    EXPECT_EQ(reader.Next(), -1) << "the end stays the end";
  }
}

// The markup of a document is read byte by byte from the same cursor as its characters, and its
// declaration may change the encoding of what follows.
TEST(CharReaderTest, BytesAndEncodingChangeBetweenCharacters) {
  const std::string_view text = "\xE9<b \xC3\xA9>\xC3\xA9"sv;
  CharReader reader(ByteView(text), TextEncoding::SingleByte);
  EXPECT_EQ(reader.Next(), 0xE9);
  EXPECT_EQ(reader.Next(), '<');
  reader.SetEncoding(TextEncoding::Utf8);
  EXPECT_EQ(reader.Bytes().U8(), 'b');
  EXPECT_EQ(reader.Bytes().U8(), ' ');
  EXPECT_EQ(reader.Next(), 0xE9);
  EXPECT_EQ(reader.Bytes().U8(), '>');
  EXPECT_EQ(reader.Position(), 7u);
  EXPECT_EQ(reader.Next(), 0xE9);
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(reader.MalformedCount(), 0u);
}

}  // namespace
