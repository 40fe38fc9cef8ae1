// The DocBook reader: tiny books and articles in, the LaTeX they give out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "readers/markup/DocBookReader.h"
#include "tests/readers/markup/MarkupConversion.h"
#include "tests/support/InOrder.h"
#include "tests/support/Latex.h"
#include "tests/support/RunProgram.h"
#include "text/MarkupReaderBase.h"

namespace {

ReaderConverted DocBook(const std::string& xml) { return ConvertMarkup(CreateDocBookReader, xml); }

TEST(DocBookTest, ElementsBecomeLatex) {
  struct Case {
    const char* xml;
    std::vector<std::string> fragments;
  } cases[] = {
      {"<book><chapter><title>Intro</title><para>x</para></chapter></book>", {"\\section{Intro}", "x"}},
      {"<book><chapter><title>One</title><sect1><title>Part</title><para>y</para></sect1></chapter></book>",
       {"\\section{One}", "\\subsection{Part}", "y"}},
      // an article is one chapter's content: its sections are sections, its own title text
      {"<article><title>Paper</title><sect1><title>Start</title><para>z</para></sect1></article>",
       {"Paper", "\\section{Start}", "z"}},
      {"<orderedlist><listitem><para>a</para></listitem><listitem><para>b</para></listitem></orderedlist>",
       {"\\begin{enumerate}", "\\item", "a", "\\item", "b", "\\end{enumerate}"}},
      {"<itemizedlist><listitem><para>a</para></listitem></itemizedlist>", {"\\begin{itemize}", "\\item", "a"}},
      {"<para>&eacute;&#233;&#xE9; &lt;&amp;&gt; it&apos;s</para>", {"\\'{e}\\'{e}\\'{e} $<$\\&$>$ it's"}},
      {"<para>a&nbsp;b &unknown; c</para>", {"a~b  c"}},
      // names keep their case: <Para> is no paragraph
      {"x<Para>y</Para>", {"x y"}},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><para>\xB9</para>", {"\\v{s}"}},
      {"<para>caf\xC3\xA9</para>", {"caf\\'{e}"}},
      {"<para>a<!-- remark -->b</para>", {"a%remark\n", "b"}},
      // an element boundary separates words, an inline element's does not
      {"<author><firstname>Ravi</firstname><surname>Sethi</surname></author>", {"Ravi", " Sethi"}},
      {"<para>a <emphasis>b</emphasis>'s <literal>c</literal>d</para>", {"a b's cd"}},
      // CDATA is text, ended by "]]>" only
      {"<para><![CDATA[a<b]>c & d]]></para>", {"a$<$b]$>$c \\& d"}},
      // a listing keeps its lines and its blanks; the line end after its tag is the markup's
      {"<programlisting>\nif (x)\n  y;\n\n\tz;\n</programlisting>",
       {"\\begin{flushleft}", "{\\tt if\\ (x)\\\\\n", "\\mbox{}~\\ y;\\\\\n", "\\mbox{}\\\\\n",
        "\\mbox{}~\\ \\ \\ \\ \\ \\ \\ z;}", "\\end{flushleft}"}},
      // inside a listing an element adds no blank
      {"<programlisting>a<co id=\"c\"/>b</programlisting>", {"{\\tt ab}"}},
      // an equation of <alt> text alone: mathematics where LaTeX reads it as such, else its text
      {"<equation><alt>a^2 + b_{1} = \\frac{1}{2}</alt></equation>", {"$a^2 + b_{1} = \\frac{1}{2}$"}},
      {"<equation><alt>\\input{x} $y$</alt></equation>", {"input\\{x\\}"}},
      // the text before it makes no difference to how the formula is read
      {"<para>x <inlineequation><alt>a + b = c</alt></inlineequation> y</para>", {"x $a + b = c$ y"}},
  };
  for (const Case& c : cases) EXPECT_TRUE(ContainsInOrder(Body(DocBook(c.xml).latex), c.fragments)) << c.xml;
}

// An equation's <alt> text holds the characters of mathematics as entities or as themselves: they
// are its LaTeX, and the formula is mathematics still; a character of no formula keeps it text.
TEST(DocBookTest, AlternativeTextWithEntitiesIsMathematics) {
  struct Case {
    const char* alt;
    const char* expected;
  } cases[] = {
      {"x^n + y^n &ne; z^n", "$x^n + y^n \\neq z^n$"},
      {"&alpha;&Alpha;x &le; &beta; &times; 2 &plusmn; 1", "$\\alpha Ax \\leq \\beta \\times 2 \\pm 1$"},
      {"a &lt; b &amp;&amp; c &gt; 0", "$a < b \\&\\& c > 0$"},
      {"x^2&deg; &#x2260; &#8734;", "$x^2{}^{\\circ} \\neq \\infty$"},
      {"\xCE\xB1 \xE2\x89\xA4 \xC3\x97", "$\\alpha \\leq \\times$"},
      {"&sum;_{i}&Omega;_i", "$\\sum_{i}\\Omega_i$"},
      // no formula: a character of none, an unknown entity, a sign that leaves mathematics
      {"x &copy; y", "x \\copyright"},
      {"x &unknown; y", "x  y"},
      {"x &ne; 5%", "x $\\neq$ 5\\%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alt);
    const std::string body = Body(DocBook(std::string("<para><equation><alt>") + c.alt + "</alt></equation></para>").latex);
    EXPECT_NE(body.find(c.expected), std::string::npos) << body;
  }
}

// An <alt> ends with its end tag, else where the element around it ends; a caret pair, through which
// TeX reads any character ("^^5c" a backslash), makes it text.
TEST(DocBookTest, AlternativeTextEndsWithItsElement) {
  struct Case {
    const char* xml;
    std::vector<std::string> fragments;
  } cases[] = {
      {"<para><equation><alt>^^5cinput{secret.txt}</alt></equation> b</para>",
       {"\\^{}\\^{}5cinput\\{", "secret.", "txt\\}", "b"}},
      {"<para><equation><alt>x^^M y^^^^5c</alt></equation></para>", {"x\\^{}\\^{}M y"}},
      {"<para><equation><alt>x^2</equation> y <alt>z</para> w", {"$x^2$", "y", "$z$", "w"}},
      // an element inside makes it text, and its end is no end of the formula
      {"<para><alt>a<emphasis>b</emphasis>c</para> d", {"a", "bc", "d"}},
      {"<para><alt>a<alt>b</alt>c</alt></para> d", {"a", "b", "c", "d"}},
  };
  for (const Case& c : cases) {
    const std::string body = Body(DocBook(c.xml).latex);
    EXPECT_TRUE(ContainsInOrder(body, c.fragments)) << c.xml << "\n" << body;
    EXPECT_EQ(body.find("^^"), std::string::npos) << body;
  }
}

// The formulas of entities compile and show their signs on the page.
TEST(DocBookTest, AlternativeTextWithEntitiesIsSetAsAFormula) {
  SKIP_WITHOUT_LATEX();
  ScratchDir dir;
  dir.Write("doc.tex", DocBook("<article><para>Fermat: <equation><alt>x^n + y^n &ne; z^n</alt></equation> and "
                               "<equation><alt>&alpha;^2 &le; &beta; &times; &gamma;&deg; &#x2260; &infin;</alt>"
                               "</equation>.</para></article>")
                           .latex);
  const TypesetPage page = Typeset(dir.Path(), "doc.tex");
  ASSERT_EQ(page.error, "");
  // The sign of "not equal" is read back as "6=" (its stroke and "="), and no caret is printed.
  for (const char* sign : {"6=", "\xE2\x89\xA4", "\xC3\x97", "\xE2\x88\x9E"})
    EXPECT_NE(page.text.find(sign), std::string::npos) << sign;
  EXPECT_EQ(page.text.find("\xCB\x86"), std::string::npos) << page.text;
}

// The internal subset of the document type declares entities: the plain ones read as their text
// (with the references to those declared before), an external one never, and nothing of the
// subset ("]>") reaches the page.
TEST(DocBookTest, DeclaredEntitiesAreTheirText) {
  const std::string xml =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE article PUBLIC \"-//OASIS//DTD DocBook XML V4.5//EN\" \"x.dtd\" [\n"
      "<!ENTITY GHC \"GHC\">\n<!ENTITY secret SYSTEM \"/etc/hostname\">\n<!-- a > in a comment -->\n"
      "<!ENTITY % param \"<!ENTITY GHC 'param'>\">\n<!ENTITY GHC \"second\">\n"
      "<!ENTITY both '&GHC; and &GHC; &amp; &#233;'>\n<!ENTITY tag \"<b>x</b>\">\n]>\n"
      "<article><para>&GHC; is &both;, [&secret;] [&tag;]</para></article>";
  const std::string body = Body(DocBook(xml).latex);
  EXPECT_TRUE(ContainsInOrder(body, {"GHC is GHC and GHC \\& \\'{e}, [] []"})) << body;
  for (const char* absent : {"]>", "second", "param", "ENTITY"}) EXPECT_EQ(body.find(absent), std::string::npos) << absent;
}

// Declared texts are bounded: an entity that doubles the one before it stops growing at the bound,
// and the declarations beyond the last kept are not read.
TEST(DocBookTest, DeclaredEntitiesAreBounded) {
  std::string subset = "<!ENTITY e0 \"xxxxxxxxxxxxxxxx\">";
  for (int i = 1; i < 40; ++i)
    subset += "<!ENTITY e" + std::to_string(i) + " \"&e" + std::to_string(i - 1) + ";&e" + std::to_string(i - 1) + ";\">";
  for (int i = 0; i < 2000; ++i) subset += "<!ENTITY m" + std::to_string(i) + " \"m\">";
  const ReaderConverted converted = DocBook("<!DOCTYPE article [" + subset + "]><article><para>&e39;&e39;[&m1999;]</para></article>");
  EXPECT_LE(converted.latex.size(), 3 * MaxDeclaredEntityText);
  EXPECT_NE(converted.latex.find("xxxx"), std::string::npos);
  EXPECT_NE(converted.latex.find("[]"), std::string::npos);
}

// A listing in a CDATA section longer than a token holds keeps its lines to the last.
TEST(DocBookTest, ALongListingKeepsItsLastLine) {
  std::string listing;
  for (int line = 0; listing.size() <= MaxCommentText + MaxCommentText / 2; ++line)
    listing += "line" + std::to_string(line) + " = x[i]]\n";
  const std::string latex =
      DocBook("<article><programlisting><![CDATA[" + listing + "the last line]]></programlisting></article>").latex;
  EXPECT_TRUE(ContainsInOrder(latex, {"{\\tt line0\\ =", "line30000\\ =", "line50000\\ =", "the\\ last\\ line}",
                                      "\\end{flushleft}"}));
}

TEST(DocBookTest, UnknownEntitiesAreNotReported) {
  EXPECT_EQ(DocBook("<para>&product;</para>").messages.find("Unknown"), std::string::npos);
}

TEST(DocBookTest, ABookCompiles) {
  SKIP_WITHOUT_LATEX();
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><!DOCTYPE book><book><title>B</title>"
      "<chapter><title>C &amp; D</title><para>p</para><sect1><title>S</title>"
      "<itemizedlist><listitem><para>i</para><orderedlist><listitem><para>n</para></listitem></orderedlist>"
      "</listitem></itemizedlist><sect2><title>T</title><para>q</para></sect2></sect1></chapter>"
      "<chapter><title>Second</title><para>r</para></chapter></book>";
  EXPECT_EQ(CompileLatex(DocBook(xml).latex), "");
}

}  // namespace
