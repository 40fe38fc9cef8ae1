// The HTML reader: tiny documents in, the LaTeX they give out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/RunState.h"
#include "readers/markup/HtmlReader.h"
#include "tests/readers/markup/MarkupConversion.h"
#include "tests/support/InOrder.h"
#include "tests/support/ShortWords.h"
#include "tests/support/Latex.h"
#include "tests/support/RunProgram.h"

namespace {

using namespace std::string_literals;

ReaderConverted Html(const std::string& html) { return ConvertMarkup(CreateHtmlReader, html); }

TEST(HtmlTest, TagsAndEntitiesBecomeLatex) {
  struct Case {
    const char* html;
    std::vector<std::string> fragments;
  } cases[] = {
      {"a&nbsp;b", {"a~b"}},
      {"&eacute;&#233;&#xE9;", {"\\'{e}\\'{e}\\'{e}"}},
      {"&lt;a&gt; &amp; &copy;", {"$<$a$>$ \\& \\copyright"}},
      // an entity that is not closed is an ampersand, and the tag after it stays a tag
      {"<p>R&D</p>x", {"R\\&D\\\\\n", "x"}},
      {"<P>x</P>y", {"x\\\\\n", "y"}},
      {"<b>bold</b> <i>italic</i> <u>under</u> <s>out</s>", {"{\\bfseries bold}", "{\\itshape italic\\/}", "\\uline{under}", "\\sout{out}"}},
      {"<strike>a</strike>", {"\\sout{a}"}},
      {"<strong>a<b>b</b>c</strong>d", {"{\\bfseries abc}d"}},
      {"H<sub>2</sub>O x<sup>2</sup>", {"H$_{{\\rm 2}}$O x$^{{\\rm 2}}$"}},
      {"<tt>code</tt>", {"{\\tt code}"}},
      {"<big>B</big><small>s</small>", {"{\\large B}", "{\\small s}"}},
      {"a<br>b", {"a\\\\\nb"}},
      {"<center>c</center>", {"\\begin{center}", "c", "\\end{center}"}},
      {"<h1>Intro</h1>text", {"\\section{Intro}", "text"}},
      {"<h1>One</h1><h2>Sub</h2>", {"\\section{One}", "\\subsection{Sub}"}},
      {"a<hr>b", {"a", "\\rule", "b"}},
      {"<ul><li>one<li>two</ul>after", {"\\begin{itemize}", "\\item one", "\\item two", "\\end{itemize}", "after"}},
      {"<ol><li>one</li><li>two</li></ol>", {"\\begin{enumerate}", "\\item one", "\\item two", "\\end{enumerate}"}},
      {"<ul><li>a<ul><li>b</ul></ul>", {"\\begin{itemize}", "\\item a", "\\begin{itemize}", "\\item b", "\\end{itemize}", "\\end{itemize}"}},
      {"<title>The &amp; Title</title>text", {"\\title{The \\& Title}", "text"}},
      // a title left open ends with the head, or before the page's first block
      {"<title>Open</head><body>text", {"\\title{Open}", "text"}},
      {"<title>Open<p>text", {"\\title{Open}", "text"}},
      {"<script>if (a < b) x();</script>after", {"after"}},
      {"<style>p { color: red }</style>after", {"after"}},
      {"a<!-- note -->b", {"a%note\n", "b"}},
      // typographic spaces are blanks, the narrow no-break space a tie; the hooked arrow its symbol
      {"a&#x2009;b&#8239;c&#x2003;d&#x21A9;", {"a b~c d$\\hookleftarrow$"}},
      // UTF-8 without a declaration is UTF-8; bytes that are no UTF-8 are Latin-1, and a META
      // charset still names the characters after it
      {"<p>\xC3\xA5\xC3\xA4\xE2\x80\xAF</p>", {"\\aa \\\"{a}~"}},
      {"<p>\xE5\xE4</p>", {"\\aa \\\"{a}"}},
      {"<meta charset=\"iso-8859-1\"><p>\xC3\xA5</p>", {"\\~{A}"}},
      // the page's own entities, declared in its document type; the subset is no text
      {"<!DOCTYPE html [ <!ENTITY co \"Co &amp; &#233;\"> ]><p>&co;</p>", {"Co \\& \\'{e}"}},
      // preformatted text keeps its lines and blanks, attributes inside it work
      {"<p>x</p><pre>\na  b\n\n <b>c</b>\n</pre>after",
       {"\\begin{flushleft}", "{\\tt a\\ \\ b\\\\\n", "\\mbox{}\\\\\n", "\\mbox{}~{\\bfseries c}}",
        "\\end{flushleft}", "after"}},
      {"<table><tr><td align=center>a<td align=right>b<td>c</tr><tr><td>d<td>e<td>f</table>",
       {"[l]{|p{", "|p{", "|p{", "\\CellCentred a & \\CellFlushRight b & c \\\\", "d & \\CellFlushRight e & f \\\\ \\hline"}},
  };
  for (const Case& c : cases) EXPECT_TRUE(ContainsInOrder(Body(Html(c.html).latex), c.fragments)) << c.html;
}

TEST(HtmlTest, LineEndsAfterATableAreStillSoftReturns) {
  const std::string body = Body(Html("<table><tr><td>a</td></tr></table>one\ntwo").latex);
  EXPECT_TRUE(ContainsInOrder(body, {"\\end{longtable}", "one\ntwo"}));
}

TEST(HtmlTest, RowsLongerThanTheFirstKeepTheTabularWhole) {
  const std::string body = Body(Html("<table><tr><td>a<td>b</tr><tr><td>c<td>d<td>e</tr></table>").latex);
  EXPECT_TRUE(ContainsInOrder(body, {"[l]{|p{", "|p{", "}|}", "a & b", "c & d e"}));
}

// A cell of colspan joins its columns: the first row's cells count the columns it covers, and a
// later row's cell covers them in \multicolumn.
TEST(HtmlTest, CellsJoinTheirColumnSpan) {
  struct Case {
    const char* html;
    std::vector<std::string> fragments;
  } cases[] = {
      {"<table><tr><td>a<td colspan=2>bc</tr><tr><td>d<td>e<td>f</table>",
       {"[l]{|p{", "}|p{", "}|p{", "}|}", "a & \\multicolumn{2}{p{", "}|}{bc}", "d & e & f"}},
      {"<table><tr><td>a<td>b<td>c</tr><tr><td colspan=\"2\">de<td>f</table>",
       {"a & b & c", "\\multicolumn{2}{|p{", "}|}{de} & f"}},
      // a span past the row's last column covers the columns left
      {"<table><tr><td>a<td>b</tr><tr><td>c<td colspan=5>d</table>", {"a & b", "c & d \\\\"}},
      {"<table><tr><td colspan=x>a<td colspan=-3>b</tr></table>", {"[l]{|p{", "}|p{", "}|}", "a & b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    const std::string body = Body(Html(c.html).latex);
    EXPECT_TRUE(ContainsInOrder(body, c.fragments)) << body;
  }
}

// A form of nine columns whose document widths are twice the line's, and whose narrow columns hold
// words wider than them: every word stays within its column and the table within the line.
TEST(HtmlTest, AFormWiderThanTheLineFitsItsWords) {
  SKIP_WITHOUT_LATEX();
  std::string html = "<table width=900><tr><td width=144>Name*<td width=158>&nbsp;<td width=62>Arrival"
                     "<td width=102>&nbsp;<td width=5>&nbsp;<td width=70>Departure<td width=111>&nbsp;"
                     "<td width=56>&nbsp;<td width=172 colspan=2>&nbsp;</tr>";
  for (const char* row : {"Email Address*", "Telephone Number", "Comments", "Children"})
    html += std::string("<tr><td>") + row + "<td>Liechtenstein<td>Comments<td>10<td>&nbsp;<td>Departure<td>10"
            "<td>&nbsp;<td>&nbsp;</tr>";
  html += "<tr><td colspan=2>Important: Rentalo currently does not have availability information.</table>";
  ScratchDir dir;
  dir.Write("doc.tex", Html(html).latex);
  EXPECT_EQ(PageFaults(dir.Path(), "doc.tex"), "");
}

TEST(HtmlTest, UnknownEntitiesAreReportedOncePerName) {
  const ReaderConverted run = Html("&bogus; &bogus; &other;");
  const std::string line = "Error: Unknown translation for character \"&bogus;\".";
  EXPECT_NE(run.messages.find(line), std::string::npos) << run.messages;
  EXPECT_EQ(run.messages.find(line), run.messages.rfind(line));
  EXPECT_NE(run.messages.find("&other;"), std::string::npos);
}

// A run of plain characters goes at once: each of them, and each blank, must still come out as it
// would token by token, whatever the text around the run makes of it.
TEST(HtmlTest, PlainCharactersComeOutAsEachWouldAlone) {
  struct Case {
    std::string html;
    const char* line;
  } cases[] = {
      // Hebrew text keeps its marks upright, every one of them
      {"<p>&#1488;&#1489;..,; x</p>", "$\\aleph$\\begin{cjhebrew}b\\textrm{.}\\textrm{.}\\textrm{,}\\textrm{;} \\end{cjhebrew}\\rm x\n"},
      // a digit stays in Cyrillic text, the Latin letter after it leaves it
      {"<p>&#1073;&#1074;1a b, c</p>", "\\cyr bv1\\rm a b, c\n"},
      {"<p>1<2 a&lt;b</p>", "1$<$2 a$<$b\n"},
      // blanks before a line end and around a tab
      {"<p>ab  \ncd \t e\t</p>", "ab  \ncd   e\n"},
      {"<ul><li>a b<li>c d</ul>", "\\item a b\\item c d\n"},
      // a character that puts nothing leaves the line empty: the blanks after it are no text
      {"<p>x</p><p>\0 b c</p>"s, "\nb c\n"},
      {"<p>a\0b c</p>"s, "\nab c\n"},
      {"<p>" + ShortWords(5000, 'a') + " b</p>", "aaaa b\n"},
      // a run that an entity, a blank or a tag's pending attribute begins: a blank after a command
      // word is kept apart from it, a ligature is broken, a blank opens no item of its own
      {"<p>x &copy; 0 &copy;a &amp;b &#169;?`a</p>", "x \\copyright {} 0 \\copyright a \\&b \\copyright ?{}`a\n"},
      {"<ul> a b<li>c</ul>", "\\item[] a b\\item c\n"},
      {"<p>x<b> y z</b> <i>w</i> v</p>", "x{\\bfseries {} y z} {\\itshape w\\/} v\n"},
      {"<p>x<sup> y z</sup> w</p>", "x $^{{\\rm y}}$ $^{{\\rm z}}$ w\n"},
  };
  for (const Case& c : cases) {
    const std::string body = Body(Html(c.html).latex);
    EXPECT_NE(body.find(c.line), std::string::npos) << c.html.substr(0, 40) << "\n" << body.substr(0, 400);
  }
}

TEST(HtmlTest, CharsetsComeFromTheDocument) {
  struct Case {
    const char* name;
    std::string html;
    const char* fragment;
  } cases[] = {
      {"Latin-1 without a declaration", "caf\xE9", "caf\\'{e}"},
      {"META content", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">caf\xC3\xA9", "caf\\'{e}"},
      {"META charset", "<meta charset=\"windows-1250\">\x9A", "\\v{s}"},
      {"macintosh", "<meta charset=macintosh>\x8E", "\\'{e}"},
      {"UTF-16LE with a mark", std::string("\xFF\xFE<\0b\0>\0\xE9\0", 10), "{\\bfseries \\'{e}}"},
  };
  for (const Case& c : cases) EXPECT_TRUE(ContainsInOrder(Body(Html(c.html).latex), {c.fragment})) << c.name;
  const ReaderConverted unknown = Html("<meta charset=klingon>x");
  EXPECT_NE(unknown.messages.find("Cannot initialize charset converter klingonTOinternal!"), std::string::npos);
}

TEST(HtmlTest, PictureWidthsAndTheLanguage) {
  const std::string latex =
      Html("<html lang=\"en-US\"><img src=\"none.png\" width=\"50%\"><img src=\"none.png\" width=\"0%\">"
           "<img src=\"none.png\" width=\"200\"><img>").latex;
  EXPECT_TRUE(ContainsInOrder(latex, {"\\usepackage[USenglish]{babel}", "[width=0.50\\linewidth]", "[width=\\linewidth]",
                                      "[width=\\FitWidth{5.25cm}]", "_img.eps"}));
}

TEST(HtmlTest, MalformedUtf8CountsOneCharacterEachAndTheTextGoesOn) {
  i32 unconverted = -1;
  const ReaderConverted run = ConvertMarkup(CreateHtmlReader, "<meta charset=utf-8>a\xFF b\xC3 c", {},
                                        [&] { unconverted = ThisRun().UnconvertedCharCount; });
  EXPECT_EQ(unconverted, 2);
  EXPECT_TRUE(ContainsInOrder(Body(run.latex), {"a", "b", "c"}));
}

TEST(HtmlTest, DeepNestingReadsAsText) {
  std::string html;
  for (int i = 0; i < 10000; ++i) html += "<ul><li><table><tr><td>";
  html += "deep";
  const ReaderConverted run = Html(html);
  EXPECT_NE(run.latex.find("deep"), std::string::npos);
  // Tables inside cells alone: only the outermost is a nested text, the rest still nest no deeper.
  std::string tables;
  for (int i = 0; i < 10000; ++i) tables += "<table><tr><td>";
  EXPECT_NE(Html(tables + "deep").latex.find("deep"), std::string::npos);
}

// LaTeX stops at a list environment without an item, and at text in a list before its first item:
// an empty list writes no environment, text or a list before the first item stands in an item of
// no label.
TEST(HtmlTest, ListsWithoutItemsCompile) {
  struct Case {
    const char* html;
    std::vector<std::string> fragments;
    std::vector<std::string> absent;
  } cases[] = {
      {"a<ul></ul>b<ol></ol>c", {"a", "b", "c"}, {"\\begin{itemize}", "\\begin{enumerate}"}},
      {"<ul>stray<li>x</ul>", {"\\begin{itemize}", "\\item[] stray", "\\item x", "\\end{itemize}"}, {}},
      {"<ol><ul><li>in</ul></ol>", {"\\begin{enumerate}", "\\item[]", "\\begin{itemize}", "\\item in"}, {}},
      {"<table><tr><td><ul></ul>c</td><td><ol> </ol></td></tr></table>", {"c"}, {"\\begin{itemize}", "\\vbox"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    const std::string latex = Html(c.html).latex;
    EXPECT_TRUE(ContainsInOrder(Body(latex), c.fragments)) << latex;
    for (const std::string& absent : c.absent) EXPECT_EQ(latex.find(absent), std::string::npos) << latex;
    if (HaveLatex()) {
      EXPECT_EQ(CompileLatex(latex), "");
    }
  }
}

TEST(HtmlTest, EveryTagCompiles) {
  SKIP_WITHOUT_LATEX();
  const std::string html =
      "<html lang=en-US><head><title>T &amp; t</title><meta charset=utf-8><style>x</style></head><body>"
      "<h1>One</h1><p>Text &eacute; &nbsp; &bogus; R&D <b>b</b><i>i</i><u>u</u><s>s</s><strike>k</strike>"
      "<strong>s</strong><big>g</big><small>m</small><sub>2</sub><sup>3</sup><tt>t</tt></p>"
      "<center>c</center><pre>\n  kept\tlines\n\n</pre><hr><br><dl><dd>indented</dd></dl><h2>Two</h2><h6>Six</h6>"
      "<ul><li>a<ol><li>b</ol><li><table><tr><td>t</td></tr></table></ul>"
      "<table><tr><th>h<th align=center>c</tr><tr><td><ul><li>x</ul><td>y<td>z</tr></table>"
      "<!-- comment --><![CDATA[ data ]]><script>s<t</script><svg><text>x</text></svg>"
      "<img src=\"missing.png\" width=\"50%\"><img width=200></body></html>";
  EXPECT_EQ(CompileLatex(Html(html).latex), "");
}

}  // namespace
