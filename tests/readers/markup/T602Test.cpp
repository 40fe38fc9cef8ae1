// The T602 reader: control bytes, line commands and dot commands of tiny documents, down to the
// LaTeX of the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "readers/markup/T602Reader.h"
#include "tests/readers/markup/MarkupConversion.h"
#include "tests/support/InOrder.h"
#include "tests/support/ShortWords.h"
#include "tests/support/Latex.h"

namespace {

ReaderConverted T602(const std::string& bytes) { return ConvertMarkup(CreateT602Reader, bytes); }

TEST(T602Test, BytesAndCommandsBecomeLatex) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> fragments;
  } cases[] = {
      {"bold", "a \x02word\x02 b\r\n", {"a {\\bfseries word} b"}},
      {"italic and underline", "\x04i\x04 \x13u\x13\r\n", {"{\\itshape i\\/}", "\\uline{u}"}},
      {"superscript", "x\x14" "2\x14\r\n", {"x$^{{\\rm 2}}$"}},
      {"CR LF ends the line hard", "a\r\nb\r\n", {"a\\\\\nb"}},
      {"141 LF is a soft return", "a\x8D\nb\r\n", {"a\nb\n"}},
      // Elsewhere 141 is the code table's letter: Kamenický's ĺ, cp852's Ź.
      {"141 in Kamenický", "a\x8D" "b\r\n", {"a\\'{l}b"}},
      {"141 in cp852", "@CT 1\r\na\x8D" "b\r\n", {"a\\'{Z}b"}},
      {"Kamenický without a code table", "\x87\x82\r\n", {"\\v{c}\\'{e}"}},
      {"code table 2", "@CT 2\r\n\xC3\r\n", {"\\v{c}"}},
      {"the code table is a number", "@CT 01\r\na\x8D" "b\r\n", {"a\\'{Z}b"}},
      {"'@' mid-line is a character", "a@b\r\n", {"a@b"}},
      {"twelve blanks centre the line", "            Title\r\nBody\r\n", {"\\begin{center}", "Title", "\\end{center}", "Body"}},
      {"a header with the page number", "@HE Page #\r\nText\r\n", {"Page \\thepage", "Text"}},
      {"a page break", "a\r\n@PA\r\nb\r\n", {"a", "\\newpage", "b"}},
      // The comment ends its line: the next line's text stays text.
      {"a dot command is a comment", ".LM 5\r\nnext\r\n", {"%.LM 5\n", "next"}},
      {"a picture turned", ".PI pic.bmp,0,0,0,90\r\n", {"\\rotatebox{90}{", "pic.eps"}},
      {"a picture", ".PI pic.bmp\r\n", {"pic.eps"}},
      {"anchors keep their text", "{#mark} and {!x}\r\n", {"mark and x"}},
      {"a brace of its own", "{a}\r\n", {"\\{a\\}"}},
      {"a brace inside an anchor is dropped", "{#a{b}c\r\n", {"abc"}},
      {"sizes and subscript", "\x0fL\x0f \x10V\x10 \x16s\x16 \x1dX\x1d\r\n", {"{\\large L} {\\Large V} $_{{\\rm s}}$ {\\LARGE X}"}},
      {"a footer with the page number", "@FO foot #\r\ntext\r\n", {"foot \\thepage", "}", "text"}},
      // The text of a line goes out in runs of the bytes that are their own text.
      {"a run stops at the page number of a header", "@HE ab#cd\r\nText here\r\n", {"ab\\thepage cd", "Text here"}},
      {"a line longer than a run", "x" + ShortWords(300, 'y') + "\x87z w\r\n", {"x" + ShortWords(300, 'y') + "\\v{c}z w"}},
      {"a dot and an at sign mid-line, a command on the next line", "a.b @c\r\n.LM 5\r\nnext\r\n",
       {"a.b @c\\\\\n%.LM 5\n", "next"}},
      {"ten blanks after a centred line go back to full", "            Centred\r\n          back\r\n",
       {"\\begin{center}", "Centred", "\\end{center}", " back"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(ContainsInOrder(Body(T602(c.bytes).latex), c.fragments));
  }
}

TEST(T602Test, CodeTableFiveLeavesTheBytesAsInternalCodes) {
  // No converter: the byte is taken for an internal code, no letter of Kamenický.
  EXPECT_EQ(Body(T602("@CT 5\r\n\x87\r\n").latex).find("\\v{c}"), std::string::npos);
}

TEST(T602Test, ADocumentCompiles) {
  SKIP_WITHOUT_LATEX();
  const std::string bytes =
      "@CT 0\r\n@LM 1\r\n@RM 78\r\n@HE Strana #\r\n@FO \x02paty\x02\r\n"
      "              Nadpis\r\n\x02Tu\x8Dne\x02 \x04text\x04\x8D\nkon\x87\x82\r\n.PI pic.bmp,1,2,3,90\r\n"
      ".XY comment\r\nx\x14" "2\x14 {#a}\r\n@PA\r\nend\r\n";
  EXPECT_EQ(CompileLatex(T602(bytes).latex), "");
}

}  // namespace
