// The first element of a markup file under the rules of each check that reads it: what is passed
// over before it, what ends the search, and where the limit falls.
#include "text/FirstElement.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// A limit this small is crossed by a short run: 64 blanks put the next "<" at offset 64, the first
// byte past the limit, and "<html " with 64 letters puts its ">" at offset 70.
constexpr PrologRules Plain{.limit = 64};
// Under Plain, "<!-- a > b -->" ends at its first ">", and the " b --" left over counts as text,
// which ends the search with no element.
constexpr PrologRules Html{.limit = 64, .comments = true, .metaAfterSpaceOnly = true};
constexpr PrologRules NoProlog{.limit = 64, .skipsProlog = false};

TEST(FirstElementTest, PassesOverWhatTheRulesAllow) {
  const struct {
    const char* name;
    std::string text;
    PrologRules rules;
    // What stands between "<" and ">", attributes included and the brackets left out.
    std::optional<std::string> tag;  // none: no element found
  } cases[] = {
      {"blanks, then the element", " \r\n\t<svg width=\"1\">", Plain, "svg width=\"1\""},
      {"declarations and a META tag", "<?xml?><!DOCTYPE x><meta a><META><book>", Plain, "book"},
      {"a subset's \">\" stays inside it", "<!DOCTYPE x [<!ENTITY a \">\">]><book>", Plain, "book"},
      {"without comments the first \">\" ends \"<!--\"", "<!-- a > b --><book>", Plain, std::nullopt},
      {"a comment ends only at \"-->\"", "<!-- a > b --><html>", Html, "html"},
      {"an empty declaration", "<!><html>", Html, "html"},
      {"a META tag after a tab", "<meta\tx><book>", Plain, "book"},
      {"HTML's META tag goes on after a space only", "<meta\tx><html>", Html, "meta\tx"},
      {"text before any tag", "text <html>", Html, std::nullopt},
      {"a tag that does not close", "<html", Plain, std::nullopt},
      {"a tag that closes past the limit", "<html " + std::string(64, 'a') + ">", Plain, std::nullopt},
      {"a prolog past the limit", std::string(64, ' ') + "<html>", Plain, std::nullopt},
      {"without a prolog a declaration is the first tag", "<!-- x --><VER a>", NoProlog, "!-- x --"},
      {"without a prolog a META tag is the first tag", "<meta x><VER a>", NoProlog, "meta x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string_view> tag = FirstElement(c.text, c.rules);
    // The view is copied into a string so that both sides have one type; none equals only none, so
    // an empty tag would not pass for it.
    EXPECT_EQ(tag ? std::optional<std::string>(*tag) : std::nullopt, c.tag);
  }
}

TEST(FirstElementTest, NamesCompareWithoutCase) {
  EXPECT_TRUE(TagBeginsWith("Html lang=\"en\"", "HTML"));
  // Only the beginning is compared, so a longer name matches too.
  EXPECT_TRUE(TagBeginsWith("books", "BOOK"));
  // A tag that ends before the name does is no match, though its letters agree.
  EXPECT_FALSE(TagBeginsWith("boo", "BOOK"));
  EXPECT_FALSE(TagBeginsWith("svgx", "SVGX2"));
}

}  // namespace
