// The AbiWord reader: tiny documents of its elements and props, down to the LaTeX of the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "readers/markup/AbiWordReader.h"
#include "tests/readers/markup/MarkupConversion.h"
#include "tests/support/InOrder.h"
#include "tests/support/Latex.h"

namespace {

WpConverted AbiWord(const std::string& body, const WpRunOptions& options = {}) {
  return ConvertMarkup(CreateAbiWordReader,
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE abiword>\n<abiword>\n" + body +
                           "\n</abiword>\n",
                       options);
}

// One pixel of PNG, red.
constexpr char RedPixelPng[] =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC";

TEST(AbiWordTest, ElementsBecomeLatex) {
  struct Case {
    const char* name;
    std::string body;
    std::vector<std::string> fragments;
  } cases[] = {
      {"a centred paragraph", "<p props=\"text-align:center\">mid</p><p>next</p>",
       {"\\begin{center}", "mid", "\\end{center}", "next"}},
      {"bold and italic", "<p><c props=\"font-weight:bold; font-style:italic\">bi</c></p>", {"{\\bfseries {\\itshape bi\\/}}"}},
      // A span's end puts back the format it stood in: the text after it is plain.
      {"spans nest", "<p><c props=\"font-weight:bold\">B</c> n <c props=\"font-style:italic\">i<c props=\"font-weight:bold\">j</c>k</c></p>",
       {"{\\bfseries B} n {\\itshape i{\\bfseries j}k\\/}"}},
      {"underline and strike-out", "<p><c props=\"text-decoration:underline\">u</c><c props=\"text-decoration:line-through\">s</c></p>",
       {"\\uline{u}", "\\sout{s}"}},
      {"superscript", "<p>x<c props=\"text-position:superscript\">2</c></p>", {"x$^{{\\rm 2}}$"}},
      {"XML entities", "<p>&amp; &lt;&gt; &quot;&apos; &#233;&#x3b1;</p>", {"\\& $<$$>$ \"' \\'{e}$\\alpha$"}},
      {"a page number", "<p>Page <field type=\"page_number\"/></p>", {"Page \\thepage"}},
      {"a list label is no text", "<p><field type=\"list_label\"/>item</p>", {"\nitem"}},
      {"a page break", "<p>a</p><p><pbr/>b</p>", {"a", "\\newpage", "b"}},
      {"a line break", "<p>a<br/>b</p>", {"a\\\\\nb"}},
      {"two columns", "<section props=\"columns:2\"><p>text</p></section>", {"\\begin{multicols}{2}", "text"}},
      // Elements that hold text or data only between their tags: written empty, they hold nothing.
      {"empty elements", "<m/><table/><d name=\"x\"/><section type=\"header\"/><p>kept</p>", {"kept"}},
      {"a table of three columns",
       "<table><cell props=\"left-attach:0; right-attach:1; top-attach:0; bot-attach:1\"><p>a</p></cell>"
       "<cell props=\"left-attach:1; right-attach:2; top-attach:0; bot-attach:1\"><p>b</p></cell>"
       "<cell props=\"left-attach:2; right-attach:3; top-attach:0; bot-attach:1\"><p>c</p></cell>"
       "<cell props=\"left-attach:0; right-attach:1; top-attach:1; bot-attach:2\"><p>d</p></cell>"
       "<cell props=\"left-attach:1; right-attach:3; top-attach:1; bot-attach:2\"><p>e</p></cell></table><p>after</p>",
       {"{|l|l|l|}", "a", "&", "b", "&", "c", "\\\\", "d", "&", "\\multicolumn{2}", "e", "\\end{tabular}", "after"}},
      {"a header section placed before the text",
       "<section header=\"1\"><p>body</p></section><section type=\"header\" id=\"1\"><p>Head <field "
       "type=\"page_number\"/></p></section>",
       {"\\headtext{\\allpages}{", "Head \\thepage", "}", "body"}},
      {"an image with its width", "<p><image dataid=\"image1\" props=\"width:2in\"/></p>", {"\\FitWidth{5.08cm}", "image1.eps"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(ContainsInOrder(Body(AbiWord(c.body).latex), c.fragments));
  }
}

TEST(AbiWordTest, MetadataAndIgnoredWordsAreNoText) {
  const std::string body = Body(
      AbiWord("<metadata><m key=\"dc.title\">Secret</m></metadata><ignoredwords><iw>Hidden</iw></ignoredwords>"
              "<p>shown</p><data><d name=\"x\" base64=\"yes\">Q29kZWQ=</d></data>")
          .latex);
  EXPECT_TRUE(ContainsInOrder(body, {"shown"}));
  for (const char* word : {"Secret", "Hidden", "Q29"}) EXPECT_EQ(body.find(word), std::string::npos) << word;
}

TEST(AbiWordTest, TheHeaderCommentsAreDroppedOnlyAtTheTop) {
  const std::string header =
      "<!-- ======================================================================== -->\n"
      "<!-- This file is an AbiWord document.                                        -->\n"
      "<!-- AbiWord is a free, Open Source word processor.                           -->\n"
      "<!-- More information about AbiWord is available at http://www.abisource.com/ -->\n"
      "<!-- You should not edit this file by hand.                                   -->\n"
      "<!-- ======================================================================== -->\n";
  EXPECT_EQ(AbiWord(header + "<p>text</p>").latex.find('%', AbiWord(header).latex.find("\\begin{document}")),
            std::string::npos);
  std::string later;
  for (int i = 0; i < 12; ++i) later += "<p>line</p>";
  EXPECT_TRUE(ContainsInOrder(Body(AbiWord(later + "<!-- This file is an AbiWord document. -->").latex),
                              {"%This file is an AbiWord document."}));
}

TEST(AbiWordTest, PicturesComeFromTheirData) {
  // The <d> of the name gives the picture, wherever it stands: the EPS file holds it, no placeholder.
  const WpConverted result =
      AbiWord("<p><image dataid=\"pix\"/></p><data><d name=\"pix\" mime-type=\"image/png\" base64=\"yes\">\n" +
              std::string(RedPixelPng) + "\n</d></data>");
  EXPECT_TRUE(ContainsInOrder(Body(result.latex), {"pix.eps"})) << result.latex;
  EXPECT_EQ(result.messages.find("placeholder"), std::string::npos) << result.messages;
  EXPECT_EQ(result.messages.find("Invalid"), std::string::npos) << result.messages;
}

TEST(AbiWordTest, InvalidBase64CharactersAreReportedAndSkipped) {
  const WpConverted result =
      AbiWord("<p><image dataid=\"pix\"/></p><data><d name=\"pix\" mime-type=\"image/png\" base64=\"yes\">\n" +
              std::string(RedPixelPng).insert(10, "!") + "\n</d></data>");
  EXPECT_NE(result.messages.find("Warning: Invalid character '!' (33) inside base64 data will be ignored!"),
            std::string::npos)
      << result.messages;
  EXPECT_EQ(result.messages.find("placeholder"), std::string::npos) << result.messages;
}

TEST(AbiWordTest, PropsSplitIntoPairs) {
  const AbiWordProps props = ParseAbiWordProps(" font-weight:bold;  font-style : italic ;color;;x:");
  ASSERT_EQ(props.size(), 4U);
  EXPECT_EQ(props[0], (std::pair<std::string_view, std::string_view>{"font-weight", "bold"}));
  EXPECT_EQ(props[1], (std::pair<std::string_view, std::string_view>{"font-style", "italic"}));
  EXPECT_EQ(props[2], (std::pair<std::string_view, std::string_view>{"color", ""}));
  EXPECT_EQ(props[3], (std::pair<std::string_view, std::string_view>{"x", ""}));
  std::string many;
  for (int i = 0; i < 1000; ++i) many += "k:v;";
  EXPECT_EQ(ParseAbiWordProps(many).size(), MaxAbiWordProps);
}

TEST(AbiWordTest, DeepTablesAndSpansStayBounded) {
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "<table><cell props=\"left-attach:0; top-attach:0\"><c props=\"font-weight:bold\">";
  deep += "<p>core</p>";
  const WpConverted result = AbiWord(deep);
  EXPECT_TRUE(ContainsInOrder(Body(result.latex), {"core"}));
}

TEST(AbiWordTest, ADocumentCompiles) {
  SKIP_WITHOUT_LATEX();
  const std::string body =
      "<section props=\"columns:2\"><p props=\"text-align:center\"><c props=\"font-weight:bold\">Title &amp; "
      "more</c></p><p>x<c props=\"text-decoration:underline line-through\">u</c> <field type=\"page_number\"/></p>"
      "<table><cell props=\"left-attach:0; right-attach:1; top-attach:0\"><p>a</p><p>a2</p></cell>"
      "<cell props=\"left-attach:1; right-attach:2; top-attach:0\"><table><cell props=\"left-attach:0; "
      "top-attach:0\"><p>in</p></cell></table></cell></table><p><pbr/>end<image dataid=\"gone\"/></p></section>"
      "<section type=\"footer\" id=\"2\"><p>foot</p></section>";
  EXPECT_EQ(CompileLatex(AbiWord(body).latex), "");
}

}  // namespace
