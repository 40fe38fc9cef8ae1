#include "utils/CharReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/ResidentPages.h"
#include "tests/support/TempFile.h"
#include "utils/MappedInput.h"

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

// A character and the combining diacritical marks after it that compose with it are one character,
// in every Unicode encoding; a mark that composes with nothing stays a character of its own.
TEST(CharReaderTest, CombiningMarksComposeWithTheCharacterBefore) {
  struct Case {
    TextEncoding encoding;
    std::string_view bytes;
    std::vector<i32> chars;
    u64 malformed;
  } cases[] = {
      {Utf8, "e\xCC\x81x"sv, {0xE9, 'x'}, 0},
      {Utf8, "\xC3\xAA\xCC\x81"sv, {0x1EBF}, 0},
      {Utf8, "e\xCC\x82\xCC\x81"sv, {0x1EBF}, 0},
      {Utf8, "\xD0\xB8\xCC\x86"sv, {0x439}, 0},
      {Utf8, "q\xCC\x81"sv, {'q', 0x301}, 0},
      {Utf8, "\xCC\x81" "e"sv, {0x301, 'e'}, 0},
      // A broken mark is no mark: the letter stays, the broken sequence is stepped over.
      {Utf8, "e\xCC" "A"sv, {'e', 'A'}, 1},
      {LE, "e\0\x01\x03"sv, {0xE9}, 0},
      {BE, "\0e\x03\x01\0x"sv, {0xE9, 'x'}, 0},
      {Bytes, "e\xCC\x81"sv, {'e', 0xCC, 0x81}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(c.bytes));
    CharReader reader(ByteView(c.bytes), c.encoding);
    std::vector<i32> chars;
    for (i32 ch; (ch = reader.Next()) >= 0;) chars.push_back(ch);
    EXPECT_EQ(chars, c.chars);
    EXPECT_EQ(reader.MalformedCount(), c.malformed);
  }
}

// Unicode scalar values written by an encoder of our own come back as themselves: every one of the
// one- to three-byte forms, and a stride through those of four bytes up to the last.
TEST(CharReaderTest, ScalarValuesRoundTrip) {
  std::string utf8, le, be;
  auto unit = [&le, &be](u32 u) {
    le += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    be += {static_cast<char>(u >> 8), static_cast<char>(u & 0xFF)};
  };
  std::vector<i32> values;
  for (u32 c = 0; c <= 0x10FFFF; c += c < 0x10000 ? 1 : c < 0x10FF00 ? 0xFF : 1) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    values.push_back(static_cast<i32>(c));
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
    } else if (c < 0x10000) {
      utf8 += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
               static_cast<char>(0x80 | (c & 0x3F))};
    } else {
      utf8 += {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
               static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    if (c < 0x10000) {
      unit(c);
    } else {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  for (const auto& [encoding, bytes] : {std::pair{Utf8, &utf8}, std::pair{LE, &le}, std::pair{BE, &be}}) {
    CharReader reader(ByteView(*bytes), encoding);
    std::vector<i32> chars;
    chars.reserve(values.size());
    for (i32 ch; (ch = reader.Next()) >= 0;) chars.push_back(ch);
    EXPECT_TRUE(chars == values) << static_cast<int>(encoding);
    EXPECT_EQ(reader.MalformedCount(), 0u);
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

// The ASCII at the start of a document is looked at eight bytes at a time: the first byte beyond it
// is found wherever it stands in its eight, and the cursor counts.
TEST(CharReaderTest, AsciiSpanEndsAtTheFirstByteBeyondAscii) {
  const std::string longAscii(600 * 1024 + 5, 'a');
  const struct {
    std::string bytes;
    u64 cursor;
    u64 span;
  } cases[] = {
      {"", 0, 0},
      {"abc", 0, 3},
      {"abcdefgh", 0, 8},
      {"\x80", 0, 0},
      {"abcdefg\x80", 0, 7},
      {"abcdefgh\xC3\xA9", 0, 8},
      {"abcdefghijklmno\xFF", 0, 15},
      {"abc\x7F\x80" "defgh", 0, 4},
      {std::string("\0\0\0\0\0\0\0\0\x7F", 9), 0, 9},
      {"\xE9" "abcdefghij\xE9", 1, 10},
      {"abcdefghij\xE9", 10, 0},
      {longAscii + "\xE9" + longAscii, 0, longAscii.size()},
      {longAscii, 3, longAscii.size() - 3},
  };
  for (const auto& c : cases) {
    ByteView bytes(c.bytes);
    bytes.Seek(c.cursor);
    EXPECT_EQ(AsciiSpan(bytes), c.span) << Hex(c.bytes.substr(0, 20)) << "from " << c.cursor;
  }
}

// A text is UTF-8 when all it holds up to the limit reads as UTF-8 with something beyond ASCII; the
// ASCII between is taken eight bytes at a time, so each case puts what matters at another place in
// its eight, at the limit or at the end.
TEST(CharReaderTest, LooksLikeUtf8WhereverTheTellingBytesStand) {
  const std::string longAscii(300 * 1024 + 3, 'a');
  const u64 all = UINT64_MAX;
  const struct {
    std::string bytes;
    u64 limit;
    bool nulAllowed;
    bool utf8;
  } cases[] = {
      {"", all, false, false},
      {"abcdefghijklmnopq", all, false, false},
      {"caf\xC3\xA9", all, false, true},
      {"abcdefgh\xC3\xA9", all, false, true},
      {"abcdefghijklmno\xE2\x82\xAC", all, false, true},
      {longAscii + "\xF0\x9F\x98\x80" + longAscii, all, false, true},
      // Cut by the end of the bytes.
      {"abcdefg\xC3", all, false, false},
      {"\xC3\xA9" "abcdefghijklmn\xE2\x82", all, false, false},
      {"\xC3\xA9" "abcdefghijklm\xF0\x9F\x98", all, false, false},
      // Broken by a byte that cannot go on, or a byte that begins nothing.
      {"\xC3\xA9" "abcdefgh\xC3" "abcdefgh", all, false, false},
      {"\xC3\xA9" "abc\x80" "defghijk", all, false, false},
      {"\xC3\xA9" "abcdefgh\xFF", all, false, false},
      {"\xC3\xA9\xF5\x80\x80\x80", all, false, false},
      // Overlong forms, surrogates and values above 0x10FFFF, beside the last values allowed.
      {"abcdefgh\xC0\x80", all, false, false},
      {"abcdefgh\xC1\xBF", all, false, false},
      {"abcdefgh\xE0\x9F\xBF", all, false, false},
      {"abcdefgh\xE0\xA0\x80", all, false, true},
      {"abcdefgh\xF0\x8F\xBF\xBF", all, false, false},
      {"abcdefgh\xF0\x90\x80\x80", all, false, true},
      {"abcdefgh\xED\xA0\x80", all, false, false},
      {"abcdefgh\xED\xBF\xBF", all, false, false},
      {"abcdefgh\xED\x9F\xBF", all, false, true},
      {"abcdefgh\xEE\x80\x80", all, false, true},
      {"abcdefgh\xF4\x90\x80\x80", all, false, false},
      {"abcdefgh\xF4\x8F\xBF\xBF", all, false, true},
      // A NUL anywhere in an eight counts against the text unless allowed.
      {std::string("abc\0efghij\xC3\xA9", 13), all, false, false},
      {std::string("abc\0efghij\xC3\xA9", 13), all, true, true},
      {std::string("\xC3\xA9" "abcdefghijklmno\0", 18), all, false, false},
      {std::string("\xC3\xA9" "abcdefghijklmno\0", 18), all, true, true},
      // Only what ends within the limit is judged; a malformed sequence stepped over on the way to
      // the first character past it still counts.
      {"abcdefghij\xC3\xA9", 10, false, false},
      {"abcdefghij\xC3\xA9", 11, false, false},
      {"abcdefghij\xC3\xA9", 12, false, true},
      {"\xC3\xA9" "abcdefghijklmnop\xFF", 10, false, true},
      {"\xC3\xA9" "abcdefgh\xFFz", 10, false, false},
      {std::string("\xC3\xA9" "abcdefgh\0", 11), 10, false, true},
      {std::string("\xC3\xA9" "abcdefgh\0", 11), 11, false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LooksLikeUtf8(ByteView(c.bytes), c.limit, c.nulAllowed), c.utf8)
        << Hex(c.bytes.substr(0, 24)) << "limit " << c.limit << (c.nulAllowed ? " NUL allowed" : "");
}

// Over a whole document the scan gives back the pages it passed, and only those.
TEST(CharReaderTest, AsciiSpanGivesBackWhatItPassed) {
  const std::size_t size = (2 << 20) + 100;
  const std::size_t beyond = (1 << 20) + 12345;
  std::string document(size, 'x');
  document[beyond] = '\xE9';
  const TempFile file;
  WriteInPages(file.get(), document);
  MappedInput input;
  ASSERT_TRUE(input.Take(file.get()));
  const u8* data = input.View().Bytes().data();
  for (std::size_t at = 0; at < size; at += 4096) ASSERT_EQ(data[at], 'x') << "every page read";
  EXPECT_EQ(AsciiSpan(input.View(), &input), beyond);
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::vector<bool> resident = ResidentPages(data, size);
  ASSERT_FALSE(resident.empty());
  for (std::size_t i = 0; (i + 1) * page <= beyond; ++i) EXPECT_FALSE(resident[i]) << "page " << i;
  for (std::size_t i = (beyond + MappedInput::FaultWindow) / page + 1; i < resident.size(); ++i)
    EXPECT_TRUE(resident[i]) << "page " << i;
}

}  // namespace
