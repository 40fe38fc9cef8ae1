// The markup tokenizer: bytes in, tokens out, each written as its kind and text (and the attributes
// of a tag as key=value), so that a row shows what a reader gets.
#include "text/MarkupReaderBase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "charsets/CharsetConverter.h"
#include "text/NamedEntities.h"

using namespace std::string_view_literals;

namespace {

class MarkupTokenizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCharsetTables();
    RegisterCodePageTables();
  }
};

// Every token up to the end: "kind:text" and " key=value" per attribute, joined by '|'.
std::string Tokens(std::string_view bytes, bool upper = true) {
  MarkupReaderBase markup;
  markup.BindMarkup(ByteView(bytes));
  std::string out;
  for (int guard = 0; guard < 1000; ++guard) {
    const MarkupTokenKind kind = markup.ReadMarkupToken(upper);
    if (kind == MarkupTokenKind::End) break;
    if (!out.empty()) out += '|';
    out += std::to_string(static_cast<int>(kind)) + ":" + markup.TokenText;
    for (const MarkupAttribute& a : markup.TagAttributes) out += " " + a.key + "=" + a.value;
  }
  return out;
}

TEST_F(MarkupTokenizerTest, BytesBecomeTokens) {
  struct Case {
    std::string_view bytes;
    const char* tokens;
  } cases[] = {
      // characters, tags and their names upper-cased, attributes as they stand
      {"a<p>b</p>", "0:a|2:<P>|0:b|3:</P>"},
      {"<td align=center valign=\"top\">", "2:<TD> align=center valign=top"},
      {"<td nowrap align='right'>", "2:<TD> nowrap= align=right"},
      {"<img src = \"x.png\" alt=\"a b\">", "2:<IMG> src=x.png alt=a b"},
      // empty elements, with and without a blank before the slash
      {"<br />x", "5:<BR>|0:x"},
      {"<br/>x", "5:<BR>|0:x"},
      {"<img src=a />", "5:<IMG> src=a"},
      {"</p />", "3:</P>"},
      // declarations are tags
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "2:<?XML> version=1.0 encoding=UTF-8 ?="},
      {"<!DOCTYPE html>", "2:<!DOCTYPE> html="},
      // comments, whatever follows "<!--"
      {"<!-- c -->x", "4:<!-- c -->|0:x"},
      {"<!--a-->x", "4:<!--a-->|0:x"},
      {"<!--[if gte mso 9]><xml><o:Author>A</o:Author></xml><![endif]-->x",
       "4:<!--[if gte mso 9]><xml><o:Author>A</o:Author></xml><![endif]-->|0:x"},
      {"<!-- a -- b --->x", "4:<!-- a -- b --->|0:x"},
      {"<!-- open", "4:<!-- open"},
      // CDATA
      {"<![CDATA[a<b]]>x", "9:<![CDATA[a<b]]>|0:x"},
      // a section that the input ends is still one: its text is not lost
      {"<![CDATA[open", "9:<![CDATA[open"},
      // entities
      {"&amp;&#233;&#xE9;", "1:&amp;|1:&#233;|1:&#xE9;"},
      {"R&D</p>", "0:R|0:&|0:D|3:</P>"},
      {"a & b", "0:a|0: |0:&|0: |0:b"},
      {"&amp x;", "0:&|0:a|0:m|0:p|0: |0:x|0:;"},
      {"&;", "0:&|0:;"},
      {"&", "0:&"},
      // cut off by the end of the input
      {"<p", "2:<P>"},
      {"<a href=\"x", "2:<A> href=x"},
      {"<a href", "2:<A>"},
      {"<a b=c\0d>e"sv, "2:<A> b=c|0:d|0:>|0:e"},
      // quoted values: empty, the other quote and '>' inside, bytes beyond ASCII as they stand
      {"<a b=\"\" c=''>", "2:<A> b= c="},
      {"<a b=\"it's > 1\" c='say \"x\"'>", "2:<A> b=it's > 1 c=say \"x\""},
      {"<a b=\"caf\xC3\xA9\">", "2:<A> b=caf\xC3\xA9"},
      // a '<' that begins no tag is text
      {"a < b", "0:a|0: |0:<|0: |0:b"},
      {"1<2", "0:1|0:<|0:2"},
      // a NUL byte is a character without text
      {"\0x"sv, "0:|0:x"},
  };
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.bytes), c.tokens) << c.bytes;
}

TEST_F(MarkupTokenizerTest, NamesKeepTheirCaseWithoutUpperCasing) {
  EXPECT_EQ(Tokens("<Para Role=x>&Eacute;</Para>", false), "2:<Para> Role=x|1:&Eacute;|3:</Para>");
}

TEST_F(MarkupTokenizerTest, CharacterSetsAndByteOrderMarks) {
  struct Case {
    const char* name;
    std::string_view bytes;
    const char* tokens;
  } cases[] = {
      {"UTF-8 after a mark", "\xEF\xBB\xBF\xC3\xA9\xE2\x82\xAC"sv, "0:\xE9|8:\xE2\x82\xAC"},
      {"UTF-16LE after a mark", "\xFF\xFE<\0p\0 \0a\0=\0\xE9\0>\0\xAC\x20"sv, "2:<P> a=\xC3\xA9|8:\xE2\x82\xAC"},
      {"UTF-16BE after a mark", "\xFE\xFF\0<\0b\0>\0x"sv, "2:<B>|0:x"},
  };
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.bytes), c.tokens) << c.name;
}

TEST_F(MarkupTokenizerTest, MalformedUtf8IsSteppedOverAndReadingGoesOn) {
  MarkupReaderBase markup;
  markup.BindMarkup(ByteView("\xFF<b>\xC3x"sv));
  ASSERT_TRUE(markup.SelectCharset("utf-8"));
  std::string kinds;
  for (MarkupTokenKind kind; (kind = markup.ReadMarkupToken(true)) != MarkupTokenKind::End;)
    kinds += std::to_string(static_cast<int>(kind)) + markup.TokenText;
  EXPECT_EQ(kinds, "2<B>0x");
  EXPECT_EQ(markup.CharReader.MalformedCount(), 2u);
}

TEST_F(MarkupTokenizerTest, SelectCharsetNamesTheConverter) {
  struct Case {
    const char* given;
    const char* converter;
    bool known;
  } cases[] = {
      {" ISO-8859-2", "iso_8859_2TOinternal", true},
      {"windows-1250", "cp1250TOinternal", true},
      {"macintosh", "MacRomanTOinternal", true},
      {"utf-8", "unicodeTOinternal", true},
      {"klingon", "klingonTOinternal", false},
  };
  for (const Case& c : cases) {
    MarkupReaderBase markup;
    markup.BindMarkup(ByteView("x"sv));
    EXPECT_EQ(markup.SelectCharset(c.given), c.known) << c.given;
    EXPECT_STREQ(markup.CharsetName(), c.converter);
  }
  // A byte-order mark has said what the bytes are: a declaration inside does not change it.
  MarkupReaderBase marked;
  marked.BindMarkup(ByteView("\xFF\xFEx\0"sv));
  EXPECT_TRUE(marked.SelectCharset("unicode"));
  EXPECT_EQ(marked.CharReader.Encoding(), TextEncoding::Utf16LE);
}

TEST_F(MarkupTokenizerTest, NamesAndValuesAreBounded) {
  const std::string longName = "<" + std::string(100000, 'a') + ">x";
  MarkupReaderBase markup;
  markup.BindMarkup(ByteView(longName));
  markup.ReadMarkupToken(true);
  EXPECT_LE(markup.TokenText.size(), MaxMarkupName + 1);
  EXPECT_EQ(markup.ReadMarkupToken(true), MarkupTokenKind::Character);
  EXPECT_EQ(markup.TokenText, "x");

  std::string manyAttributes = "<p";
  for (int i = 0; i < 1000; ++i) manyAttributes += " a=b";
  manyAttributes += ">";
  markup.BindMarkup(ByteView(manyAttributes));
  markup.ReadMarkupToken(true);
  EXPECT_EQ(markup.TagAttributes.size(), MaxAttributes);
  EXPECT_EQ(markup.ReadMarkupToken(true), MarkupTokenKind::End);
}

// Tag and entity names are taken a run of bytes at a time: each ends, and is cut, where it would
// be read character by character.
TEST_F(MarkupTokenizerTest, NamesEndAndAreCutWhereTheirCharactersSay) {
  const std::string a32(32, 'a'), a33(33, 'a'), a300(300, 'a');
  // The characters of the text, a token each.
  auto chars = [](std::string_view text) {
    std::string tokens;
    for (const char c : text) tokens += std::string("|0:") + c;
    return tokens;
  };
  const struct {
    std::string bytes;
    std::string tokens;
  } cases[] = {
      {"&" + a32 + ";x", "1:&" + a32 + ";|0:x"},
      {"&" + a33 + ";", "0:&" + chars(a33 + ";")},
      {"&#x20AC;&#;&A1;", "1:&#x20AC;|1:&#;|1:&A1;"},
      {"&amp", "0:&" + chars("amp")},
      {"&amp<p>", "0:&" + chars("amp") + "|2:<P>"},
      {"<" + a300 + " k=v>x", "2:<" + std::string(255, 'A') + "> k=v|0:x"},
      {"</" + a300 + ">", "3:</" + std::string(254, 'A') + ">"},
      {"<h1", "2:<H1>"},
      {"<ab/>x", "5:<AB>|0:x"},
      {"<a/b>", "2:<A/B>"},
      {"<p\tclass=x>", "2:<P> class=x"},
      {std::string("<p\0q>", 5), std::string("2:<P\0Q>", 7)},
      {"<a\xC3\xA9z>", "2:<A\xC3\xA9Z>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens(c.bytes), c.tokens) << c.bytes.substr(0, 40);
}

// A CDATA section longer than a token holds comes in pieces that hold it whole: no text lost at a
// cut, even where its "]]>" or a UTF-8 character lies across it, and no piece much longer than the bound.
TEST_F(MarkupTokenizerTest, LongCDataComesInPieces) {
  const std::string filler(MaxCommentText, 'x');
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"short", "a]b]]c"},
      {"long", filler + filler + "end"},
      {"its end one bracket after the cut", filler.substr(1)},
      {"its end two brackets after the cut", filler.substr(2)},
      {"a run of brackets at the cut", filler.substr(3) + "]]]]"},
      {"a character of two bytes across the cut", filler.substr(1) + "\xC3\xA9z"},
      {"a character of four bytes across the cut", filler.substr(2) + "\xF0\x9F\x98\x80z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = "<![CDATA[" + c.text + "]]>x";
    MarkupReaderBase markup;
    markup.BindMarkup(ByteView(bytes));
    std::string text;
    while (markup.ReadMarkupToken(false) == MarkupTokenKind::CData) {
      EXPECT_LE(markup.TokenText.size(), MaxCommentText + 16);
      const std::string_view piece = markup.CDataText();
      // Each piece begins with a character, not with the rest of one.
      if (!piece.empty()) {
        EXPECT_NE(static_cast<unsigned char>(piece.front()) & 0xC0, 0x80);
      }
      text += piece;
    }
    EXPECT_EQ(markup.TokenText, "x");
    EXPECT_TRUE(text == c.text) << text.size() << " bytes of " << c.text.size();
  }
}

TEST_F(MarkupTokenizerTest, RawTextRunsToItsEndTag) {
  struct Case {
    std::string_view bytes;
    const char* after;
  } cases[] = {
      {"if (a < b) x = '<p>';</SCRIPT>z", "3:</SCRIPT>|0:z"},
      {"no end", ""},
      {"</scrip></script", "3:</SCRIPT>"},
  };
  for (const Case& c : cases) {
    MarkupReaderBase markup;
    markup.BindMarkup(ByteView(c.bytes));
    markup.SkipRawTextTo("script");
    std::string out;
    for (MarkupTokenKind kind; (kind = markup.ReadMarkupToken(true)) != MarkupTokenKind::End;)
      out += (out.empty() ? "" : "|") + std::to_string(static_cast<int>(kind)) + ":" + markup.TokenText;
    EXPECT_EQ(out, c.after) << c.bytes;
  }
}

TEST_F(MarkupTokenizerTest, CommentBodies) {
  struct Case {
    std::string_view bytes;
    const char* body;
  } cases[] = {
      {"<!-- a comment -->", "a comment"},
      {"<!--a-->", "a"},
      {"<![CDATA[ x ]]>", "x"},
      {"<!---->", ""},
  };
  for (const Case& c : cases) {
    MarkupReaderBase markup;
    markup.BindMarkup(ByteView(c.bytes));
    markup.ReadMarkupToken(true);
    EXPECT_EQ(markup.CommentBody(), c.body) << c.bytes;
  }
}

TEST_F(MarkupTokenizerTest, AttributesAreFoundWithoutCase) {
  MarkupReaderBase markup;
  markup.BindMarkup(ByteView("<img SRC=a width=5>"sv));
  markup.ReadMarkupToken(true);
  ASSERT_NE(markup.Attribute("src"), nullptr);
  EXPECT_EQ(*markup.Attribute("src"), "a");
  EXPECT_EQ(*markup.Attribute("WIDTH"), "5");
  EXPECT_EQ(markup.Attribute("alt"), nullptr);
  EXPECT_EQ(markup.TagName(), "IMG");
}

TEST_F(MarkupTokenizerTest, ReferencesInAttributeValuesAreReplaced) {
  struct Case {
    const char* name;
    std::string_view bytes;
    const char* charset;  // chosen after binding; null: as bound
    const char* value;    // of the attribute v
  } cases[] = {
      {"named", "<a v=\"a&amp;b.png\">"sv, nullptr, "a&b.png"},
      {"decimal", "<a v='a&#38;b'>"sv, nullptr, "a&b"},
      {"hexadecimal", "<a v=\"&#x26;&#X26;\">"sv, nullptr, "&&"},
      {"markup characters", "<a v=\"&lt;x&gt; &quot;q&quot; &apos;\">"sv, nullptr, "<x> \"q\" '"},
      {"without quotes", "<a v=x&amp;y>"sv, nullptr, "x&y"},
      {"unknown or unended references stay", "<a v=\"&nosuch; &amp &#xZZ; &#0; &#1114112; &;\">"sv, nullptr,
       "&nosuch; &amp &#xZZ; &#0; &#1114112; &;"},
      {"UTF-8", "<a v=\"caf&eacute; &#233; &#x1F600;\">"sv, "utf-8", "caf\xC3\xA9 \xC3\xA9 \xF0\x9F\x98\x80"},
      {"Latin-1: the byte of the code page", "<a v=\"caf&eacute; &#233;\">"sv, "iso-8859-1", "caf\xE9 \xE9"},
      {"a character the code page lacks stays", "<a v=\"&#x4E2D;\">"sv, "iso-8859-1", "&#x4E2D;"},
      {"UTF-16", "\xFF\xFE<\0a\0 \0v\0=\0a\0&\0a\0m\0p\0;\0b\0>\0"sv, nullptr, "a&b"},
      {"declared entity", "<!DOCTYPE d [<!ENTITY co \"Acme &amp; Co\">]><a v=\"&co;!\">"sv, nullptr, "Acme & Co!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MarkupReaderBase markup;
    markup.EntityCharset = HtmlEntityCharset();
    markup.BindMarkup(ByteView(c.bytes));
    if (c.charset != nullptr) {
      ASSERT_TRUE(markup.SelectCharset(c.charset));
    }
    const std::string* value = nullptr;
    for (int guard = 0; guard < 100 && value == nullptr; ++guard)
      if (markup.ReadMarkupToken(true) == MarkupTokenKind::StartTag) value = markup.Attribute("v");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, c.value);
  }
  // A reader whose text keeps references as written keeps them in its attributes too.
  MarkupReaderBase kept;
  kept.DecodeAttributeReferences = false;
  kept.BindMarkup(ByteView("<a v=\"a&amp;b\">"sv));
  kept.ReadMarkupToken(true);
  ASSERT_NE(kept.Attribute("v"), nullptr);
  EXPECT_EQ(*kept.Attribute("v"), "a&amp;b");
}

TEST_F(MarkupTokenizerTest, EntitiesByNameThroughTheirConverter) {
  struct Case {
    const char* name;
    u16 code;
  } cases[] = {
      {"amp", 0x26}, {"eacute", 0x99}, {"Eacute", 0x98}, {"copy", 0x1C9}, {"zeta", 0x658}, {"&", 0x26}, {"yen", 0x1C2},
  };
  CharsetConverter* entities = HtmlEntityCharset();
  EXPECT_EQ(GetCharsetConverter("htmlTOinternal"), entities);
  for (const Case& c : cases) {
    const int index = HtmlEntityIndex(c.name);
    ASSERT_GE(index, 0) << c.name;
    EXPECT_EQ(entities->ConvertCode(static_cast<u16>(index)), c.code) << c.name;
  }
  // Every name of the list is found at the first place that holds it, and nothing else is found.
  for (int i = 0; i < HtmlEntityCount; ++i) {
    int first = i;
    while (first > 0 && std::string_view(HtmlEntityNames[first - 1]) == HtmlEntityNames[i]) --first;
    EXPECT_EQ(HtmlEntityIndex(HtmlEntityNames[i]), first) << HtmlEntityNames[i];
  }
  for (const char* name : {"nbsp", "AMP", "", "a", "AEligx", "zzzz", "\xFF", "\x01"})
    EXPECT_EQ(HtmlEntityIndex(name), -1) << name;
}

}  // namespace
