/*
 * Checks how the scanner reads numbers, skips runs of characters and keeps its position inside the
 * input. The table tests build a new scanner for each case, make one reading or skipping call and
 * drain what is left with Rest, so a case fixes both the result and how many bytes the call took.
 * The last test moves one scanner about with Seek instead.
 */
#include "utils/TextScanner.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace std::string_view_literals;

namespace {

// What is left after the position.
std::string Rest(TextScanner& text) {
  std::string rest;
  // Next gives -1 at the end, so a NUL byte, which is 0, still counts as text. The loop leaves the
  // scanner at its end: whatever else a test checks has to come first.
  for (int c; (c = text.Next()) >= 0;) rest += static_cast<char>(c);
  return rest;
}

TEST(TextScannerTest, NumbersAsTheTextPicturesWriteThem) {
  struct Case {
    std::string_view input;
    double value;
    std::string rest;
  } cases[] = {
      {"12 ", 12, " "},
      {"-1.5e3,", -1500, ","},
      {"+.25x", 0.25, "x"},
      {"7.", 7, ""},
      // An "e" without digits is no exponent and stays.
      {"3e", 3, "e"},
      {"3E+x", 3, "E+x"},
      {"2e-2", 0.02, ""},
      // No digits at all: nothing but the sign is taken.
      {"-x", 0, "x"},
      {"abc", 0, "abc"},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    TextScanner text{ByteView(c.input)};
    EXPECT_DOUBLE_EQ(text.ReadDouble(), c.value) << c.input;
    EXPECT_EQ(Rest(text), c.rest) << c.input;
  }
}

TEST(TextScannerTest, UnsignedValuesSaturateAndConsumeTheirDigits) {
  struct Case {
    std::string_view input;
    bool found;
    u32 value;
    std::string rest;
  } cases[] = {
      {"0042;", true, 42, ";"},
      {"4294967295", true, 0xFFFFFFFFu, ""},
      {"4294967296 1", true, 0xFFFFFFFFu, " 1"},
      {"99999999999999999999999x", true, 0xFFFFFFFFu, "x"},
      {" 1", false, 7, " 1"},
      {"", false, 7, ""},
  };
  for (const Case& c : cases) {
    TextScanner text{ByteView(c.input)};
    // No input in the table reads as 7, so finding it afterwards shows that a failed read leaves
    // the variable alone.
    u32 value = 7;
    EXPECT_EQ(text.ReadUnsigned(value), c.found) << c.input;
    EXPECT_EQ(value, c.value) << c.input;
    EXPECT_EQ(Rest(text), c.rest) << c.input;
  }
}

TEST(TextScannerTest, SkipsStopWhereTheirClassEnds) {
  struct Case {
    const char* name;
    // A view with its own length, since the "\r\n\0\tx " case goes on after a NUL that would end a
    // C string.
    std::string_view input;
    void (*skip)(TextScanner&);
    std::string rest;
  } cases[] = {
      {"blanks keep the line end", " \t\v\f\nx"sv, [](TextScanner& t) { t.SkipBlanks(); }, "\nx"},
      {"space takes line ends and NUL", " \r\n\0\tx "sv, [](TextScanner& t) { t.SkipSpace(); }, "x "},
      {"CR LF is one line end", "ab\r\ncd"sv, [](TextScanner& t) { t.SkipLine(); }, "cd"},
      {"LF CR is two", "ab\n\rcd"sv, [](TextScanner& t) { t.SkipLine(); }, "\rcd"},
      {"a line without its end", "abc"sv, [](TextScanner& t) { t.SkipLine(); }, ""},
      {"a fraction of zeros", ".000x"sv, [](TextScanner& t) { EXPECT_FALSE(t.SkipFraction()); }, "x"},
      {"a fraction with a digit", ".050x"sv, [](TextScanner& t) { EXPECT_TRUE(t.SkipFraction()); }, "x"},
      {"no fraction", "5"sv, [](TextScanner& t) { EXPECT_FALSE(t.SkipFraction()); }, "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextScanner text{ByteView(c.input)};
    c.skip(text);
    EXPECT_EQ(Rest(text), c.rest);
  }
}

TEST(TextScannerTest, PositionsStayInsideTheBytes) {
  TextScanner text{ByteView("abc"sv)};
  // Past the three bytes, so the position is held at 3.
  text.Seek(99);
  EXPECT_TRUE(text.AtEnd());
  EXPECT_EQ(text.Position(), 3u);
  EXPECT_EQ(text.Peek(), -1);
  EXPECT_EQ(text.Next(), -1);
  // Having reached the end does not stick: seeking back makes the bytes readable again.
  text.Seek(1);
  EXPECT_EQ(text.Next(), 'b');
}

}  // namespace
