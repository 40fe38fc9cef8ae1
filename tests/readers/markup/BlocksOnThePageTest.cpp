// Lists nested deeper than LaTeX nests them, and blocks met inside a heading: the markup readers'
// documents compile, and every word is on the page in its order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "readers/markup/DocBookReader.h"
#include "readers/markup/HtmlReader.h"
#include "tests/readers/markup/MarkupConversion.h"
#include "tests/support/InOrder.h"
#include "tests/support/Latex.h"
#include "tests/support/RunProgram.h"

namespace {

struct Case {
  const char* name;
  MarkupFactory reader;
  std::string document;
  std::vector<std::string> words;  // on the page, in this order
  std::vector<std::string> latex;  // in the LaTeX, in this order
};

// Lists of the given kinds, each in an item of the one before, the item holding word i before the
// list it holds and word i + "z" after it.
std::string NestedLists(const std::vector<std::string>& kinds, const std::string& item, const std::string& inner) {
  std::string open, close;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const std::string word = "w" + std::string(1, static_cast<char>('a' + i));
    open += "<" + kinds[i] + ">" + item + word + " ";
    close = "<" + item.substr(1) + word + "z</" + kinds[i] + ">" + close;
  }
  return open + inner + close;
}

std::vector<std::string> NestedWords(std::size_t depth, const std::string& inner) {
  std::vector<std::string> words;
  for (std::size_t i = 0; i < depth; ++i) words.push_back("w" + std::string(1, static_cast<char>('a' + i)));
  words.push_back(inner);
  for (std::size_t i = depth; i-- > 0;) words.push_back("w" + std::string(1, static_cast<char>('a' + i)) + "z");
  return words;
}

void ExpectOnThePage(const Case& c) {
  SCOPED_TRACE(c.name);
  const std::string latex = ConvertMarkup(c.reader, c.document).latex;
  EXPECT_TRUE(ContainsInOrder(Body(latex), c.latex));
  ScratchDir dir;
  dir.Write("doc.tex", latex);
  const TypesetPage page = Typeset(dir.Path(), "doc.tex");
  ASSERT_EQ(page.error, "") << latex;
  EXPECT_TRUE(ContainsInOrder(page.text, c.words)) << latex;
}

// LaTeX nests itemize and enumerate four deep each and all lists six deep: a list deeper than that
// goes on in the list around it, and one in a table cell there keeps its words apart.
TEST(BlocksOnThePageTest, ListsDeeperThanLatexNestsKeepEveryItem) {
  SKIP_WITHOUT_LATEX();
  const std::vector<std::string> mixed = {"ul", "ol", "ul", "ol", "ul", "ol", "ul", "ol"};
  const Case cases[] = {
      {"bullets seven deep", CreateHtmlReader, NestedLists(std::vector<std::string>(7, "ul"), "<li>", "inner"),
       NestedWords(7, "inner"), {"\\item wd", "\\item we", "\\item wf", "\\item wg", "\\end{itemize}"}},
      {"numbers six deep", CreateHtmlReader, NestedLists(std::vector<std::string>(6, "ol"), "<li>", "inner"),
       NestedWords(6, "inner"), {"\\item wf"}},
      // Four of each kind: each kind's limit is kept, and all lists' limit too.
      {"bullets and numbers by turns", CreateHtmlReader, NestedLists(mixed, "<li>", "inner"), NestedWords(8, "inner"),
       {"\\item wh"}},
      {"an indented block in the deepest item", CreateHtmlReader,
       NestedLists(std::vector<std::string>(6, "ul"), "<li>", "<dl><dd>indented</dd></dl>"),
       NestedWords(6, "indented"), {"indented"}},
      {"a list in a table cell of the deepest item", CreateHtmlReader,
       NestedLists(std::vector<std::string>(4, "ol"), "<li>", "<table><tr><td><ul><li>cell<li>more</ul></td></tr></table>"),
       NestedWords(4, "cell more"), {"cell more"}},
      {"DocBook's lists", CreateDocBookReader,
       "<article>" +
           NestedLists({"itemizedlist", "orderedlist", "itemizedlist", "itemizedlist", "orderedlist", "itemizedlist",
                        "orderedlist"},
                       "<listitem>", "<para>inner</para>") +
           "</article>",
       NestedWords(7, "inner"), {"inner"}},
  };
  for (const Case& c : cases) ExpectOnThePage(c);
}

// A heading's title holds one paragraph of text: a paragraph, list, table or listing met inside
// it ends the heading, and a line break in it is a blank.
TEST(BlocksOnThePageTest, BlocksInsideAHeadingEndIt) {
  SKIP_WITHOUT_LATEX();
  const Case cases[] = {
      {"paragraphs after an open heading", CreateHtmlReader,
       "<h2>Introduction\n<p>First paragraph.</p><p>Second one.</p>",
       {"Introduction", "First paragraph.", "Second one."}, {"\\subsection{Introduction", "}", "First"}},
      {"a list", CreateHtmlReader, "<h2>Head <ul><li>item<li>next</ul>after</h2><p>body",
       {"Head", "item", "next", "after", "body"}, {"\\subsection{Head", "}", "\\item item"}},
      {"a table", CreateHtmlReader, "<h3>Head <table><tr><td>cell</td><td>two</td></tr></table>after</h3>body",
       {"Head", "cell", "two", "after", "body"}, {"\\subsubsection{Head", "}", "cell"}},
      {"preformatted text", CreateHtmlReader, "<h1>Head <pre>kept\nlines</pre>after</h1>",
       {"Head", "kept", "lines", "after"}, {"\\section{Head", "}", "kept"}},
      {"a line break", CreateHtmlReader, "<h2>Two<br>lines</h2><p>body", {"Two lines", "body"},
       {"\\subsection{Two lines}"}},
      {"a bold heading's paragraph", CreateHtmlReader, "<h2><b>Bold<p>still bold</b> plain",
       {"Bold", "still bold", "plain"}, {"\\subsection{", "Bold", "}", "still bold"}},
      {"DocBook: a paragraph in a title", CreateDocBookReader,
       "<article><section><title>Title <para>Inside</para><itemizedlist><listitem><para>listed</para></listitem>"
       "</itemizedlist> words</title><para>Body</para></section></article>",
       {"Title", "Inside", "listed", "words", "Body"}, {"\\section{Title", "}", "\\item", "listed"}},
  };
  for (const Case& c : cases) ExpectOnThePage(c);
}

}  // namespace
