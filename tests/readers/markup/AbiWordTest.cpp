// The AbiWord reader: tiny documents of its elements and props, down to the LaTeX of the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/RunState.h"
#include "readers/markup/AbiWordReader.h"
#include "tests/readers/markup/MarkupConversion.h"
#include "tests/support/InOrder.h"
#include "tests/support/ShortWords.h"
#include "tests/support/Latex.h"

namespace {

using namespace std::string_literals;

ReaderConverted AbiWord(const std::string& body, const ReaderRunOptions& options = {}) {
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
      {"a combining accent, the numero sign", "<p>cafe\xCC\x81 &#8470;</p>", {"caf\\'{e} \\textnumero{}"}},
      {"XML entities", "<p>&amp; &lt;&gt; &quot;&apos; &#233;&#x3b1;</p>", {"\\& $<$$>$ \\char34{}' \\'{e}$\\alpha$"}},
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
       {"[l]{|p{", "|p{", "|p{", "a", "&", "b", "&", "c", "\\\\", "d", "&", "\\multicolumn{2}{p{", "e", "\\end{longtable}", "after"}},
      // A row below a cell that reaches down into it begins where the row's first cell stands,
      // the place of the cell above left empty.
      {"a row below a cell over two rows",
       "<table><cell props=\"left-attach:0; right-attach:1; top-attach:0; bot-attach:2\"><p>A1</p></cell>"
       "<cell props=\"left-attach:1; right-attach:2; top-attach:0; bot-attach:1\"><p>B1</p></cell>"
       "<cell props=\"left-attach:2; right-attach:3; top-attach:0; bot-attach:1\"><p>C1</p></cell>"
       "<cell props=\"left-attach:1; right-attach:2; top-attach:1; bot-attach:2\"><p>B2</p></cell>"
       "<cell props=\"left-attach:2; right-attach:3; top-attach:1; bot-attach:2\"><p>C2</p></cell></table>",
       {"A1", "&", "B1", "&", "C1", "\\\\ \\hline\n", "&", "B2", "&", "C2", "\\end{longtable}"}},
      {"a header section placed before the text",
       "<section header=\"1\"><p>body</p></section><section type=\"header\" id=\"1\"><p>Head <field "
       "type=\"page_number\"/></p></section>",
       {"\\headtext{\\allpages}{", "Head \\thepage", "}", "body"}},
      {"an image with its width", "<p><image dataid=\"image1\" props=\"width:2in\"/></p>", {"\\FitWidth{5.08cm}", "image1.eps"}},
      // Images without a name of their own take generated names, a placeholder each.
      {"a frame's picture and two images without a name",
       "<p><frame strux-image-dataid=\"fr\" props=\"frame-width:1in\"/><image/><image/></p>",
       {"\\FitWidth{2.54cm}", "fr.eps", "/10_img.eps}", "/20_img.eps}"}},
      // A note stands at its mark, its paragraphs on the line of the mark; the span around it comes
      // back after it.
      {"a footnote",
       "<p>a<c props=\"font-weight:bold\">b<field type=\"footnote_ref\" footnote-id=\"1\"/><foot footnote-id=\"1\">\n<p>"
       "<field type=\"footnote_anchor\" footnote-id=\"1\"/>one</p>\n<p>two</p></foot>c</c> d</p>",
       {"a{\\bfseries b}\\footnote{", "one", " two", "}{\\bfseries c} d"}},
      {"an endnote", "<p>a<endnote endnote-id=\"1\"><p>note</p></endnote> b</p>", {"a\\endnote{", "note", "} b"}},
      {"a table in a note is its words", "<p>a<foot><table><cell props=\"left-attach:0; top-attach:0\"><p>in</p></cell></table></foot></p>",
       {"\\footnote{", "in", "}"}},
      // ... also in a cell: its cells make no rows of the table around the note.
      {"a table in a note in a cell",
       "<table><cell props=\"left-attach:0; top-attach:0\"><p>c<foot><table><cell props=\"left-attach:0; top-attach:0\">"
       "<p>t</p></cell><cell><p>u</p></cell></table></foot></p></cell></table>",
       {"[l]{|p{", "c\\footnote{", "t", "u }", "\\\\ \\hline\n\\end{longtable}"}},
      // Lists by their definitions, by their style, nested in their parents.
      {"a bulleted and a numbered list",
       "<lists><l id=\"1\" parentid=\"0\" type=\"5\"/><l id=\"2\" parentid=\"0\" type=\"0\"/></lists>"
       "<section><p>before</p><p listid=\"1\" level=\"1\"><field type=\"list_label\"/><c>\tone</c></p>"
       "<p listid=\"1\" level=\"1\">two</p><p listid=\"2\" level=\"1\">first</p><p>after</p></section>",
       {"before", "\\begin{itemize}", "\\item", "one", "\\item", "two", "\\end{itemize}", "\\begin{enumerate}",
        "\\item", "first", "\\end{enumerate}", "after"}},
      {"a nested list",
       "<p listid=\"7\" parentid=\"0\" props=\"list-style:Numbered List\">a</p>"
       "<p listid=\"8\" parentid=\"7\" props=\"list-style:Bullet List\">b</p>"
       "<p listid=\"7\" parentid=\"0\" props=\"list-style:Numbered List\">c</p>",
       {"\\begin{enumerate}", "\\item", "a", "\\begin{itemize}", "\\item", "b", "\\end{itemize}", "\\item", "c",
        "\\end{enumerate}"}},
      // Headers and footers of the first and the last page keep the running ones.
      {"first and last pages",
       "<section><p>body</p></section><section type=\"header-first\" id=\"1\"><p>First</p></section>"
       "<section type=\"header\" id=\"2\"><p>Running</p></section><section type=\"footer-last\" id=\"3\"><p>Last</p></section>",
       {"\\headtext{\\firstpage}{", "First", "\\headtext{\\allpages}{", "Running", "\\foottext{\\lastpage}{", "Last",
        "body"}},
      // The running header holds the pages the even one leaves, whichever comes first.
      {"even pages",
       "<section><p>body</p></section><section type=\"header-even\" id=\"1\"><p>Even</p></section>"
       "<section type=\"header\" id=\"2\"><p>Odd</p></section><section type=\"footer\" id=\"3\"><p>Foot</p>"
       "</section><section type=\"footer-even\" id=\"4\"><p>Left</p></section>",
       {"\\headtext{\\evenpages}{", "Even", "\\headtext{\\oddpages}{", "Odd", "\\foottext{\\allpages}{", "Foot",
        "\\foottext{\\evenpages}{", "Left", "body"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(ContainsInOrder(Body(AbiWord(c.body).latex), c.fragments));
  }
}

TEST(AbiWordTest, MetadataAndIgnoredWordsAreNoText) {
  const std::string body = Body(
      AbiWord("<metadata><m key=\"dc.title\">Secret</m></metadata><ignoredwords><iw>Hidden</iw></ignoredwords>"
              // The statements AbiWord keeps of a document it read from an .odt.
              "<rdf>\n<t s=\"content.xml\" p=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#type\" objecttype=\"1\">"
              "http://docs.oasis-open.org/ns/office/1.2/meta/pkg#Document</t>\n<t s=\"styles.xml\" p=\"pkg#hasPart\">"
              "styles.xml</t>\n</rdf>"
              "<p>shown</p><data><d name=\"x\" base64=\"yes\">Q29kZWQ=</d></data>")
          .latex);
  EXPECT_TRUE(ContainsInOrder(body, {"shown"}));
  for (const char* word : {"Secret", "Hidden", "Q29", "oasis", "styles"})
    EXPECT_EQ(body.find(word), std::string::npos) << word;
}

// A run of plain characters goes at once: each of them, and each blank, must still come out as it
// would token by token, wherever the text stands and whatever reads it.
TEST(AbiWordTest, PlainCharactersComeOutAsEachWouldAlone) {
  struct Case {
    const char* name;
    std::string body;
    std::vector<std::string> lines;
  } cases[] = {
      {"blanks before a line end and around a tab", "<p>ab  \ncd \t e\t</p>", {"ab  \ncd   e\n"}},
      {"a note's paragraphs on the line of its mark", "<p>x<foot><p>one  two</p><p>three four</p></foot> y z</p>",
       {"x\\footnote{ one  two  three four } y z\n"}},
      // The columns are counted before the cells are written: that look writes nothing.
      {"a cell's text once",
       "<p>x y <table><cell props=\"left-attach:0; right-attach:1; top-attach:0\"><p>a b c</p></cell>"
       "<cell props=\"left-attach:1; right-attach:2; top-attach:0\"><p>d e</p></cell></table> z</p>",
       {"x y \n", " a b c  &  d e  \\\\"}},
      {"a header's text",
       "<section header=\"1\"><p>body</p></section><section type=\"header\" id=\"1\"><p>Head and text</p></section>",
       {"\nHead and text\n"}},
      {"list items", "<p listid=\"1\">one a</p><p listid=\"1\">two b</p>", {"\\item one a\n\\item two b\n"}},
      {"Latin text after Hebrew leaves its script", "<p>&#1488;&#1489; a b</p>",
       {"\\begin{cjhebrew}b \\end{cjhebrew}\\rm a b"}},
      // a character that puts nothing leaves the line empty: the blanks after it are no text
      {"NUL characters", "<p>x</p><p>\0 b c</p><p>a\0b c</p>"s, {"\nb c\n\nab c\n"}},
      {"a run longer than is put at once", "<p>" + ShortWords(5000, 'a') + " b</p>", {"aaaa b\n"}},
  };
  for (const Case& c : cases) {
    const std::string body = Body(AbiWord(c.body).latex);
    EXPECT_TRUE(ContainsInOrder(body, c.lines)) << c.name << "\n" << body.substr(0, 600);
  }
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
  const ReaderConverted result =
      AbiWord("<p><image dataid=\"pix\"/></p><data><d name=\"pix\" mime-type=\"image/png\" base64=\"yes\">\n" +
              std::string(RedPixelPng) + "\n</d></data>");
  EXPECT_TRUE(ContainsInOrder(Body(result.latex), {"pix.eps"})) << result.latex;
  EXPECT_EQ(result.messages.find("placeholder"), std::string::npos) << result.messages;
  EXPECT_EQ(result.messages.find("Invalid"), std::string::npos) << result.messages;
}

TEST(AbiWordTest, InvalidBase64CharactersAreReportedAndSkipped) {
  const ReaderConverted result =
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
  const ReaderConverted result = AbiWord(deep);
  EXPECT_TRUE(ContainsInOrder(Body(result.latex), {"core"}));
}

TEST(AbiWordTest, ListsStayWithinWhatLatexNests) {
  // Six levels deep: the fifth and sixth are items of the fourth. An empty item ends no line.
  std::string body = "<p listid=\"1\" parentid=\"0\"></p>";
  for (int level = 2; level <= 6; ++level)
    body += "<p listid=\"" + std::to_string(level) + "\" parentid=\"" + std::to_string(level - 1) + "\">L" +
            std::to_string(level) + "</p>";
  const std::string latex = AbiWord(body).latex;
  std::size_t begins = 0;
  for (std::size_t at = latex.find("\\begin{itemize}"); at != std::string::npos; at = latex.find("\\begin{itemize}", at + 1))
    ++begins;
  EXPECT_EQ(begins, 4U) << latex;
  EXPECT_TRUE(ContainsInOrder(Body(latex), {"L4", "\\item", "L5", "\\item", "L6"}));
  EXPECT_EQ(latex.find("\\item\\\\"), std::string::npos) << latex;
}

TEST(AbiWordTest, ADocumentCompiles) {
  SKIP_WITHOUT_LATEX();
  const std::string body =
      "<section props=\"columns:2\"><p props=\"text-align:center\"><c props=\"font-weight:bold\">Title &amp; "
      "more</c></p><p>x<c props=\"text-decoration:underline line-through\">u</c> <field type=\"page_number\"/></p>"
      "<table><cell props=\"left-attach:0; right-attach:1; top-attach:0\"><p>a</p><p>a2</p></cell>"
      "<cell props=\"left-attach:1; right-attach:2; top-attach:0\"><table><cell props=\"left-attach:0; "
      "top-attach:0\"><p>in</p></cell></table></cell></table><p><pbr/>end<image dataid=\"gone\"/></p></section>"
      "<section type=\"footer\" id=\"2\"><p>foot</p></section><section type=\"header-first\" id=\"3\"><p>first</p>"
      "</section><section type=\"footer-last\" id=\"4\"><p>last</p></section>";
  EXPECT_EQ(CompileLatex(AbiWord(body).latex), "");
  // With fancyhdr, the first and the last page have page styles of their own.
  ReaderRunOptions fancy;
  fancy.setup = [] { ThisRun().PackageFlags[PackageFancyhdr] = PackageState::WhenNeeded; };
  const std::string latex = AbiWord(body, fancy).latex;
  EXPECT_TRUE(ContainsInOrder(latex, {"\\FirstPageHead{", "first", "\\LastPageFoot{", "last"})) << latex;
  EXPECT_EQ(CompileLatex(latex), "");
  // Notes and lists.
  EXPECT_EQ(CompileLatex(AbiWord("<p listid=\"1\"></p><p listid=\"2\" parentid=\"1\">x<foot><p>n</p><p>m</p></foot></p>"
                                 "<p listid=\"1\">y<endnote><p>e</p></endnote></p><p>after</p>")
                             .latex),
            "");
}

}  // namespace
