// The one base64 decoder of pictures: a data URI ends at its first stray character, an element's
// data steps over blanks and padding and reports the other strays; both skip line ends and stop at
// a tag.
#include "pictures/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace std::string_view_literals;

namespace {

struct Case {
  std::string_view text;
  std::string_view uriBytes;      // as a data URI's text
  std::string_view elementBytes;  // as an element's text
  std::string_view reported;      // the stray characters an element's text reports, in order
};

TEST(Base64Test, DataUrisEndAtAStrayAndElementsStepOverIt) {
  const Case cases[] = {
      {"TWFu", "Man", "Man", ""},
      {"TWE=", "Ma", "Ma", ""},
      {"TQ==", "M", "M", ""},
      {"T", "", "", ""},
      {"TW\r\nFu", "Man", "Man", ""},
      // the third byte of a group is (c << 6) | d, all of it
      {"AAA/", "\x00\x00\x3F"sv, "\x00\x00\x3F"sv, ""},
      {"////", "\xFF\xFF\xFF", "\xFF\xFF\xFF", ""},
      {"+/+/", "\xFB\xFF\xBF", "\xFB\xFF\xBF", ""},
      // blanks, tabs and NULs
      {"TWFu TWFu", "Man", "ManMan", ""},
      {"TW\tFu", "M", "Man", ""},
      {"TW\0Fu"sv, "M", "Man", ""},
      // padding in the middle: an element's data goes on with the next digits
      {"TQ==TWFu", "M", "M\x04\xD6\x16", ""},
      // characters no base64 text holds
      {"TW!Fu", "M", "Man", "!"},
      {"T-W_Fu", "", "Man", "-_"},
      {"TW\xC3\xA9" "Fu", "M", "Man", "\xC3\xA9"},
      // a cut quantum: two digits give one byte, three two, one none
      {"TWFuTW", "ManM", "ManM", ""},
      {"TWFuTWE", "ManMa", "ManMa", ""},
      {"TWFuT", "Man", "Man", ""},
      // a tag ends both
      {"TWFu</d>TWFu", "Man", "Man", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    const Base64Decoded uri = Base64Decode(c.text, Base64Strays::EndData, [](char) { ADD_FAILURE(); });
    EXPECT_EQ(uri.bytes, c.uriBytes);
    std::string reported;
    const Base64Decoded element =
        Base64Decode(c.text, Base64Strays::Skip, [&reported](char stray) { reported += stray; });
    EXPECT_EQ(element.bytes, c.elementBytes);
    EXPECT_EQ(reported, c.reported);
  }
  EXPECT_EQ(Base64Value('A'), 0);
  EXPECT_EQ(Base64Value('z'), 51);
  EXPECT_EQ(Base64Value('9'), 61);
  EXPECT_EQ(Base64Value('-'), 255);
  EXPECT_EQ(Base64Value('='), 255);
}

TEST(Base64Test, TheDataEndsWhereItsTagBegins) {
  EXPECT_EQ(Base64Decode("TWFu\n</d>", Base64Strays::Skip).read, 5U);
  EXPECT_EQ(Base64Decode("TWFu", Base64Strays::EndData).read, 4U);
}

TEST(Base64Test, DataUrisByPrefix) {
  struct UriCase {
    const char* source;
    const char* extension;
  } cases[] = {
      {"data:image/jpeg;base64,/9j/", ".jpg"},
      {"data:image/jpg;base64,/9j/", ".jpg"},
      {"data:image/png;base64,iVBO", ".png"},
      {"data:image/svg+xml;base64,PHN2", ".svg"},
      {"data:image/tif;base64,", ".tif"},
      {"data:text/plain;base64,", nullptr},
      {"picture.png", nullptr},
  };
  for (const UriCase& c : cases) {
    const DataUriRow* row = FindDataUri(c.source);
    EXPECT_STREQ(row != nullptr ? row->extension : nullptr, c.extension) << c.source;
  }
}

}  // namespace
