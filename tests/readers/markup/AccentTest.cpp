// The Accent reader: tiny Accent documents in, the LaTeX they give out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "readers/markup/AccentReader.h"
#include "tests/readers/markup/MarkupConversion.h"
#include "tests/support/InOrder.h"
#include "tests/support/Latex.h"

namespace {

// Accent() puts this line before each text, so the cases hold only what follows it.
const std::string Header = "<VER Accent Software International 1.2>\r\n";

ReaderConverted Accent(const std::string& text) { return ConvertMarkup(CreateAccentReader, Header + text); }

TEST(AccentTest, TagsBecomeLatex) {
  // Character formats are closed in two spellings, "<B /B>" and "</B>", and both must give the
  // same LaTeX. The two LANG rows hold one number, 0x2D171800 being 756488192 in decimal, so
  // hexadecimal and decimal must read byte 0x9A alike.
  struct Case {
    std::string text;
    std::vector<std::string> fragments;
  } cases[] = {
      {"<B>x<B /B>y", {"{\\bfseries x}y"}},
      {"<B>x</B>y", {"{\\bfseries x}y"}},
      {"<I>i<I /I> <U>u<U /U> <S>s<S /S>", {"{\\itshape i\\/}", "\\uline{u}", "\\sout{s}"}},
      {"<AC>centred<AL>left", {"\\begin{center}", "centred", "\\end{center}", "left"}},
      {"<H1>Title</H1>text", {"\\section{Title}", "text"}},
      {"&amp; &#233;", {"\\&amp; \\&\\#233;"}},
      {"R&D", {"R\\&D"}},
      {"a<BR>b<P>c</P>", {"a\\\\\nb", "c"}},
      {"<T><TR><TD>a<TD>b<TR><TD>c</T>after", {"a b", "c", "after"}},
      {"<LANG 0x2D171800>\x9A", {"\\v{s}"}},
      {"<LANG 756488192>\x9A", {"\\v{s}"}},
      {"<SUP>2</SUP> <SUB>i</SUB>", {"$^{{\\rm 2}}$ $_{{\\rm i}}$"}},
  };
  for (const Case& c : cases) EXPECT_TRUE(ContainsInOrder(Body(Accent(c.text).latex), c.fragments)) << c.text;
}

TEST(AccentTest, EmbeddedPicturesAreSteppedOverForAPlaceholder) {
  // Filled with "<" so that a reader that fails to step over the bytes shows it: read as text,
  // they would come out as "$<$". The size must equal the 1000 in the tag below, which does not
  // count the line end after the tag.
  const std::string picture(1000, '<');
  const ReaderConverted run = Accent("before<FLD GRAPHIC BMP 1000>\r\n" + picture + "after");
  EXPECT_TRUE(ContainsInOrder(Body(run.latex), {"before", "includegraphics", "after"}));
  EXPECT_EQ(Body(run.latex).find("$<$"), std::string::npos) << "the picture's bytes are no text";

  // A length past the end of the input stops at the end.
  EXPECT_TRUE(ContainsInOrder(Body(Accent("x<FLD GRAPHIC BMP 99999999999>\nshort").latex), {"x"}));

  // With no length nothing can be stepped over: the error is reported and the text after the tag
  // is kept.
  const ReaderConverted unspecified = Accent("<FLD GRAPHIC BMP>\nwords");
  EXPECT_NE(unspecified.messages.find("Error: Length of embedded image is not specified!"), std::string::npos);
  EXPECT_TRUE(ContainsInOrder(Body(unspecified.latex), {"words"}));
}

TEST(AccentTest, ADocumentCompiles) {
  SKIP_WITHOUT_LATEX();
  // The picture's length, 4, covers just "abcd", so "<BR>end" is read as markup again.
  const std::string text =
      "<LANG 0x2D171800><AJ><H1>Head</H1><P>Text &amp; <B>bold<B /B> <I>it</I> <BIG>big</BIG> <SMALL>s</SMALL>"
      "<TT>tt</TT> x<SUP>2</SUP></P><HR><DD>indent</DD><T><TR><TH>h<TD>d</T><AR>right<AC>centre<AL>"
      "<FLD GRAPHIC WMF 4>\r\nabcd<BR>end";
  EXPECT_EQ(CompileLatex(Accent(text).latex), "");
}

}  // namespace
