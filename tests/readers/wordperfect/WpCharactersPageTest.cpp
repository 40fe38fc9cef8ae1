// Characters as a reader of the typeset page meets them: tiny documents of each generation are
// converted, typeset and read back, and the page must show the document's own letters and signs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "readers/wordperfect/Wp4Reader.h"
#include "tests/readers/wordperfect/Wp5Conversion.h"
#include "tests/readers/wordperfect/Wp5FixtureWriter.h"
#include "tests/readers/wordperfect/Wp6Conversion.h"
#include "tests/readers/wordperfect/Wp6FixtureWriter.h"
#include "tests/readers/wordperfect/WpOldFixtureWriter.h"
#include "tests/support/CaseName.h"
#include "tests/support/Latex.h"
#include "tests/support/RunProgram.h"

namespace {

// The reader lives for one call, so nothing it holds can pass from one document to the next.
std::string ConvertWp4(const std::string& bytes) {
  Wp4Reader reader;
  return ConvertWithReader(reader, bytes).latex;
}

struct Case {
  const char* name;
  // A function rather than a finished text: Cases is built at start-up, but the conversion has to
  // run inside the test body, after the check for LaTeX.
  std::function<std::string()> latex;
  std::vector<std::string> onPage;     // texts the page must show
  std::vector<std::string> notOnPage;  // and must not
};

// UTF-8 for U+2212, the sign a hyphen turns into when it is typeset in math mode. The hyphen case
// also bars U+2013, which TeX makes of two hyphens in a row.
const char* const MinusSign = "\xE2\x88\x92";

const Case Cases[] = {
    {"hyphens stay hyphens",
     [] { return ConvertWp5(Wp5Fixture().Text("Microsoft-Software, armour-like, a--b").Code(0x0A).Bytes()).latex; },
     {"Microsoft-Software", "armour-like", "a--b"},
     {MinusSign, "\xE2\x80\x93"}},
    // After one Cyrillic letter, bold and italic Latin words stay Latin.
    {"Latin after a Cyrillic letter",
     [] {
       return ConvertWp5(Wp5Fixture()
                             .ExtChar(10, 0)
                             .Text(" yacht ")
                             .Fixed(0xC3, {0x0C})
                             .Text("shadow")
                             .Fixed(0xC4, {0x0C})
                             .Text(" ")
                             .Fixed(0xC3, {0x08})
                             .Text("cheese")
                             .Fixed(0xC4, {0x08})
                             .Code(0x0A)
                             .Bytes())
           .latex;
     },
     {"yacht shadow cheese"},
     {}},
    {"6.x single-byte letters",
     [] {
       return ConvertWp6(Wp6Fixture().Text("P").Code(0x0F).Words("zenas co").Code(0x0E).Text("fficient").Bytes())
           .latex;
     },
     {"P\xC3\xA9" "zenas co\xC3\xAB" "fficient"},
     {}},
    {"4.x codes the reader does not know",
     [] {
       // The length is given because the second byte is zero, and a string built from the bare
       // literal would end there. Both this group and the lone code 0x01 must vanish without a
       // gap, leaving "abc".
       const std::string unknownGroup("\xEC\x00\x01\xEC", 4);
       return ConvertWp4(Wp4Fixture().Text("a").Raw(unknownGroup).Text("b").Code(0x01).Text("c").Code(0x0A).Bytes());
     },
     {"abc"},
     {"^"}},
};

class WpCharactersPageTest : public ::testing::TestWithParam<Case> {};

TEST_P(WpCharactersPageTest, ThePageShowsTheDocumentsCharacters) {
  SKIP_WITHOUT_LATEX();
  const Case& c = GetParam();
  ScratchDir dir;
  dir.Write("doc.tex", c.latex());
  TypesetPage page = Typeset(dir.Path(), "doc.tex");
  // An assertion, since the text of a page that failed to typeset says nothing about its
  // characters.
  ASSERT_EQ(page.error, "");
  for (const std::string& text : c.onPage)
    EXPECT_NE(page.text.find(text), std::string::npos) << text << "\n" << page.text;
  for (const std::string& text : c.notOnPage)
    EXPECT_EQ(page.text.find(text), std::string::npos) << text << "\n" << page.text;
  // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there and
  // fail the comparison with 0x20. Line feeds and form feeds are let through as the ends of lines
  // and pages.
  for (char ch : page.text)
    EXPECT_TRUE(static_cast<unsigned char>(ch) >= 0x20 || ch == '\n' || ch == '\f') << "control code on the page";
  EXPECT_LE(page.widestOverfull, 10.0);
}

INSTANTIATE_TEST_SUITE_P(Documents, WpCharactersPageTest, ::testing::ValuesIn(Cases), CaseName());

}  // namespace
