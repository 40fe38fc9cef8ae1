// Lists nested deeper than LaTeX nests them, and blocks met inside a heading: the markup readers'
// documents compile, and every word is on the page in its order.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "readers/markup/AbiWordReader.h"
#include "readers/markup/DocBookReader.h"
#include "readers/markup/HtmlReader.h"
#include "readers/markup/RtfReader.h"
#include "tests/readers/markup/MarkupConversion.h"
#include "tests/support/Latex.h"
#include "tests/support/OnThePage.h"

namespace {

using Case = PageCase<MarkupFactory>;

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

void ExpectOnThePage(const Case& c) { ExpectOnThePage(c, ConvertMarkup(c.reader, c.document).latex); }

std::string Html(const std::string& body) { return "<html><body>" + body + "</body></html>"; }

std::string AbiWord(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE abiword>\n<abiword>\n" + body + "\n</abiword>\n";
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
      // A heading with no text yet holds the block's text, where a title that runs into it cannot stand.
      {"a paragraph's title in preformatted text", CreateHtmlReader, "<h4><pre>x</pre>", {"x"},
       {"\\begin{flushleft}", "\\TocEntry{paragraph}{{\\tt x"}},
  };
  for (const Case& c : cases) ExpectOnThePage(c);
}

// An underline, a superscript or bold still on when a list or table begins closes before it (none
// of them can hold one: LaTeX stops at a table's column format inside \uline) and opens again in
// each cell or item and after the block.
TEST(BlocksOnThePageTest, CharacterFormatsCloseAroundBlocks) {
  SKIP_WITHOUT_LATEX();
  const std::string table = "\\trowd\\cellx2000\\cellx4000 \\intbl one two\\cell three\\cell\\row \\pard after\\par}";
  const Case cases[] = {
      {"RTF: an underline across a table", CreateRtfReader, "{\\rtf1\\ansi Before \\ul under\\par " + table,
       {"Before under", "one two", "three", "after"}, {"\\uline{under}", "\\begin{longtable}", "\\uline{one two}", "\\uline{after}"}},
      {"RTF: bold and underline across a table", CreateRtfReader, "{\\rtf1\\ansi Before \\b\\ul under " + table,
       {"Before under", "one two", "three", "after"}, {"\\uline{under }}", "\\begin{longtable}", "\\uline{after}"}},
      {"HTML: an underline across a list", CreateHtmlReader, Html("<u>x<ul><li>a</ul>y</u>"), {"x", "a", "y"},
       {"\\uline{x}", "\\begin{itemize}", "\\item \\uline{a}", "\\end{itemize}", "\\uline{y}"}},
      {"HTML: a superscript across a list", CreateHtmlReader, Html("<sup>2<ol><li>a</ol></sup>"), {"2", "1.", "a"},
       {"$^{{\\rm 2}}$", "\\begin{enumerate}", "\\item $^{{\\rm a}}$", "\\end{enumerate}"}},
      {"HTML: an underline across a table", CreateHtmlReader,
       Html("<u>x<table><tr><td>cell</td><td>two</td></tr></table>y</u>"), {"x", "cell", "two", "y"},
       {"\\uline{x}", "\\begin{longtable}", "\\uline{cell}", "\\end{longtable}", "\\uline{y}"}},
  };
  for (const Case& c : cases) ExpectOnThePage(c);
}

// Markup nested as browsers allow it: environments end in the order they began whatever order the
// tags close in, text before a list's first item gets an item, and no character format holds an item.
TEST(BlocksOnThePageTest, MarkupNestedAsBrowsersAllowCompiles) {
  SKIP_WITHOUT_LATEX();
  const Case cases[] = {
      {"a list in a definition", CreateHtmlReader, Html("<dl><dt>Term</dt><dd><ul><li>x</li></ul></dd></dl>after"),
       {"Term", "x", "after"}, {"\\begin{indenting}", "\\begin{itemize}", "\\end{itemize}", "\\end{indenting}"}},
      {"a definition, then a table that ends the page", CreateHtmlReader,
       Html("<dl><dd>a</dd></dl><table><tr><td>x</td></tr></table>"), {"a", "x"},
       {"\\begin{indenting}", "\\begin{longtable}", "\\end{longtable}", "\\end{indenting}"}},
      {"a format open before the first item", CreateHtmlReader, Html("<ul><s>~<li>x</ul>"), {"x"},
       {"\\item[] \\sout{", "}\\item \\sout{x}"}},
      {"a list in preformatted text", CreateHtmlReader, Html("<pre>x<ul><small> <li>a</ul></pre>"), {"x", "a"},
       {"\\begin{itemize}", "\\item {\\tt {\\small a}}", "\\end{itemize}"}},
      {"an indent before the first item", CreateHtmlReader, Html("<ol><dd>@</dd></ol>"), {"@"},
       {"\\begin{enumerate}\\item[]", "\\begin{indenting}", "\\end{indenting}", "\\end{enumerate}"}},
      {"an indent and a listing in a list", CreateHtmlReader, Html("<ul><dd>x</dd><pre>p</pre></ul>"), {"x", "p"},
       {"\\begin{itemize}\\item[]", "\\end{indenting}", "\\end{flushleft}", "\\end{itemize}"}},
      // A sectioning command in a list, or a title that runs into its text in a centred block, leaves
      // LaTeX's list with no item: the heading stands as text there.
      {"a heading in a list after a heading", CreateHtmlReader, Html("<h3>a<ul><h2>b</h2>c</ul>"), {"a", "bc"},
       {"\\subsubsection{a}", "\\item[] \\TocEntry{subsection}{b}c"}},
      {"a heading with no text yet before a list", CreateHtmlReader, Html("<h4><ul>%"), {"%"},
       {"\\item[] \\TocEntry{paragraph}{\\%}"}},
      {"a run-in heading in a centred block", CreateHtmlReader,
       Html("<p>a</p><center><h4>Title</h4>more</center>text"), {"a", "Titlemore", "text"},
       {"\\begin{center}", "\\TocEntry{paragraph}{Title}more", "\\end{center}"}},
      // In a cell the heading's text is the entry's argument even when none comes, and a heading
      // inside it adds its text to it.
      {"a heading in a cell with no text", CreateHtmlReader, Html("<table><tr><td><b>x<h4></b></td></tr></table>y"),
       {"x", "y"}, {"{\\bfseries x\\TocEntry{paragraph}{}}"}},
      {"a heading in a heading in a cell", CreateHtmlReader, Html("<table><tr><td><big><h2>a<h4>b</td></tr></table>"),
       {"ab"}, {"\\TocEntry{subsection}{ab}"}},
      {"a heading's text before a table's first cell", CreateHtmlReader, Html("<h1><table>b<td>c</td></table>"),
       {"b", "c"}, {"\\TocEntry{section}{b}", "c"}},
      {"a heading before a table's first row", CreateHtmlReader, Html("<table><h1>t<tr><td>x</td></tr></table>"),
       {"t", "x"}, {"\\TocEntry{section}{t} \\\\ \\hline", "x"}},
      {"an item begun in a table in a list", CreateHtmlReader,
       Html("<ul><li>a<table><tr><td>b<li>c</td></tr></table></ul>"), {"a", "b", "c"}, {"\\item a", "b c"}},
      // A line break with nothing before it on its line has an empty box to end.
      {"a line break after an item's label", CreateHtmlReader, Html("<ul><li><br>}</ul>"), {"}"},
       {"\\item\\mbox{}\\\\", "\\}"}},
      {"a line break at a cell's start", CreateHtmlReader, Html("<table><tr><td><br>@</td></tr></table>"), {"@"},
       {"\\mbox{}\\newline @"}},
      // An indent in a cell is a blank: an indented block would end the table.
      {"an indent in a cell", CreateHtmlReader, Html("<table><tr><td>a<dd>b</dd>c</td></tr></table>"), {"a", "b", "c"},
       {"\\begin{longtable}", "a b c", "\\end{longtable}"}},
      // A list in a cell stands in a box: a row or cell begun in it keeps its words apart.
      {"a row begun in a list in a cell", CreateHtmlReader,
       Html("<table><tr><td><ul><li>the dollar $<tr><th>and the hash #</ul></td></tr></table>"),
       {"the dollar $", "hash #"}, {"\\item the dollar \\$", "and the hash \\#", "\\end{itemize}}"}},
      // A subscript or superscript open across a block's end or an empty line stays math: what it
      // holds closes in its math form, and no paragraph ends inside it.
      {"an italic subscript closed in a centred block", CreateHtmlReader, Html("<sub><center><i>x</center>y"),
       {"x", "y"}, {"\\begin{center}", "$_{x", "}$", "\\end{center}", "$_{y}$"}},
      {"an italic subscript closed in a listing", CreateHtmlReader, Html("<sub><pre><i>x</center>"), {"x"},
       {"\\begin{flushleft}", "$_{{\\rm x}}$", "\\end{flushleft}"}},
      {"an empty line in a superscript before a heading", CreateHtmlReader, Html("<sup><center>x<center><h4>"),
       {"x"}, {"$^{{\\rm x\n%\n\\TocEntry{paragraph}"}},
      // A heading right after a heading begins its title under the first one's hold on the next
      // paragraph: the block it stands in still counts as holding text.
      {"a heading alone in a centred block after a heading", CreateHtmlReader,
       Html("<h1>x<center><h1>y</h1></center>z"), {"x", "y", "z"}, {"\\section{x}", "\\section{y}", "\\end{center}"}},
      {"a list in a centred block after two headings", CreateHtmlReader,
       Html("<h1>a<center><h2>b</h2>c<ol><li>d</ol></center>"), {"a", "b", "c", "d"},
       {"\\subsection{b}", "\\begin{enumerate}"}},
  };
  for (const Case& c : cases) ExpectOnThePage(c);
}

// A list in a table's cell stands in a box as wide as the cell, and no item past its border; its
// paragraphs end as paragraphs, a line break ("\\") would end the table's row.
TEST(BlocksOnThePageTest, ListInACellKeepsItsRow) {
  SKIP_WITHOUT_LATEX();
  const Case cases[] = {
      {"HTML: paragraphs in items", CreateHtmlReader,
       Html("<table><tr><td><ol><li><p>Open the valve</p></li><li><p>Close it</p></li></ol></td><td>b</td></tr>"
            "<tr><td>next</td><td>row</td></tr></table>"),
       {"1. Open the", "valve", "2. Close it", "row"}, {"\\item \nOpen the valve\\par", "\\item \nClose it"}},
      {"HTML: a line break in an item", CreateHtmlReader,
       Html("<table><tr><td><ul><li><sup>Lift the lever and<br>then turn it</sup></li></ul></td><td>b</td></tr></table>"),
       {"Lift the lever and", "then turn it", "b"}, {"\\item $^{{\\rm Lift}}$", "$^{{\\rm and}}$\\par", "$^{{\\rm then}}$"}},
      {"AbiWord: list paragraphs in a cell", CreateAbiWordReader,
       AbiWord("<section><table><cell props=\"left-attach:0; right-attach:1; top-attach:0; bot-attach:1\">"
               "<p listid=\"1\" level=\"1\">first</p><p listid=\"1\" level=\"1\">second</p></cell>"
               "<cell props=\"left-attach:1; right-attach:2; top-attach:0; bot-attach:1\"><p>b</p></cell></table></section>"),
       {"first", "second", "b"}, {"first", "second"}},
      // A column as narrow as its widest word: the list's indent is the column's too.
      {"HTML: a list in a narrow column", CreateHtmlReader,
       Html("<table><tr><td><ul><li>K9000x</li></ul></td><td>b</td></tr></table>"), {"K9000x", "b"}, {"\\item K9000x"}},
      {"HTML: a list in an item in a narrow column", CreateHtmlReader,
       Html("<table><tr><td><ul><li><ol><li>K9000x</ol></ul></td><td>b</td></tr></table>"), {"K9000x", "b"},
       {"\\begin{enumerate}", "\\item K9000x"}},
  };
  for (const Case& c : cases) ExpectOnThePage(c);
}

// Tag soup of the block and character tags a browser nests freely, headings among them, each a few
// dozen tags long with words between that may begin or end with blanks and hold what TeX reads as
// its own: every document compiles.
std::string TagSoup(unsigned seed, int tags) {
  static const char* const names[] = {"ul", "ol",  "li",  "dl",     "dt",  "dd",  "pre", "table",      "tr", "td",
                                      "th", "u",   "s",   "strike", "sup", "sub", "b",   "i",          "em", "strong",
                                      "small", "big", "tt", "p",   "br",  "center", "div", "blockquote", "h1", "h2",
                                      "h3", "h4"};
  static const char* const words[] = {"alpha", "beta", "x", "@", "~", "#", "$", "%", "&", "_", "{", "}", "^", "\\",
                                      "\"", "-", "?`", "a-b"};
  std::mt19937 random(seed);
  std::string document;
  for (int i = 0; i < tags; ++i) {
    const unsigned pick = random() % 100;
    const char* name = names[random() % std::size(names)];
    if (pick < 45) {
      document += "<" + std::string(name) + ">";
    } else if (pick < 75) {
      document += "</" + std::string(name) + ">";
    } else {
      const unsigned blanks = random() % 4;
      document += std::string(blanks & 1 ? " " : "") + words[random() % std::size(words)] + (blanks & 2 ? " " : "");
    }
  }
  return Html(document);
}

TEST(BlocksOnThePageTest, TagSoupCompiles) {
  SKIP_WITHOUT_LATEX();
  for (unsigned seed = 1; seed <= 41; ++seed) {
    const std::string document = TagSoup(seed, 40);
    SCOPED_TRACE(document);
    const std::string latex = ConvertMarkup(CreateHtmlReader, document).latex;
    EXPECT_EQ(CompileLatex(latex), "") << latex;
  }
}

}  // namespace
