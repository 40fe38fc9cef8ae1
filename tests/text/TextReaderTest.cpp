#include "text/TextReader.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

using namespace std::string_view_literals;

namespace {

class TextReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCharsetTables();
    RegisterCodePageTables();
  }
};

std::vector<u16> InternalCodes(TextReader& text) {
  std::vector<u16> codes;
  for (i32 c; (c = text.Next()) >= 0;) codes.push_back(text.Internal(c));
  return codes;
}

// One text, "é š", in the encodings and code pages documents hold it in.
TEST_F(TextReaderTest, OneTextInEveryCharsetGivesTheSameCodes) {
  constexpr u16 EAcute = 0x99;  // the internal code of é
  TextReader utf8(ByteView("\xC3\xA9 \xC5\xA1"sv), CharsetByName("utf-8"));
  const std::vector<u16> expected = InternalCodes(utf8);
  ASSERT_EQ(expected.size(), 3u);
  EXPECT_EQ(expected[0], EAcute);
  EXPECT_NE(expected[2], 0) << "š has a code";

  struct Case {
    const char* name;
    std::string_view bytes;
    TextCharset charset;
  } cases[] = {
      {"UTF-16LE", "\xE9\0 \0\x61\x01"sv, UnicodeCharset(TextEncoding::Utf16LE)},
      {"UTF-16BE", "\0\xE9\0 \x01\x61"sv, UnicodeCharset(TextEncoding::Utf16BE)},
      {"windows-1250", "\xE9 \x9A"sv, CharsetByName("windows-1250")},
      {"ISO-8859-2", "\xE9 \xB9"sv, CharsetByName("ISO-8859-2")},
  };
  for (const Case& c : cases) {
    TextReader text(ByteView(c.bytes), c.charset);
    EXPECT_EQ(InternalCodes(text), expected) << c.name;
  }
}

TEST_F(TextReaderTest, CodesOutsideTheConvertersAndUnknownCharsets) {
  // A character above 0xFFFF has no code; it does not take that of its low 16 bits (U+F600).
  TextReader emoji(ByteView("\xF0\x9F\x98\x80"sv), CharsetByName("utf-8"));
  EXPECT_EQ(InternalCodes(emoji), std::vector<u16>{0});
  // Without a table the bytes are their own codes.
  TextReader unknown(ByteView("\xE9" "A"sv), CharsetByName("x-unknown"));
  EXPECT_EQ(InternalCodes(unknown), (std::vector<u16>{0xE9, 'A'}));
  TextReader none(ByteView("\xE9"sv), TextCharset{});
  EXPECT_EQ(InternalCodes(none), std::vector<u16>{0xE9});
}

// A declaration in the text changes how the rest is read and converted.
TEST_F(TextReaderTest, TheCharsetChangesMidText) {
  TextReader text(ByteView("\xE9\xC3\xA9"sv), CharsetByName("windows-1252"));
  const i32 first = text.Next();
  EXPECT_EQ(text.Internal(first), 0x99);
  text.Select(CharsetByName("UTF-8"));
  EXPECT_EQ(text.Converter(), GetCharsetConverter("unicodeTOinternal"));
  const i32 second = text.Next();
  EXPECT_EQ(second, 0xE9);
  EXPECT_EQ(text.Internal(second), 0x99);
  EXPECT_TRUE(text.AtEnd());
}

}  // namespace
