// Text of another script as the reader of the page meets it: the script's switch lasts as long as
// TeX's group around it, and ends before the next character that is not its own. The documents are
// converted, typeset and read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "readers/markup/HtmlReader.h"
#include "readers/markup/RtfReader.h"
#include "tests/readers/markup/MarkupConversion.h"
#include "tests/support/InOrder.h"
#include "tests/support/Latex.h"
#include "tests/support/RunProgram.h"

namespace {

struct Case {
  const char* name;
  MarkupFactory reader;
  std::string document;
  std::vector<std::string> latex;  // in the LaTeX, in this order
  std::vector<std::string> words;  // on the page, in this order
  const char* package = nullptr;   // the script's package, when the machine may lack it
};

void ExpectOnThePage(const Case& c) {
  SCOPED_TRACE(c.name);
  const std::string latex = ConvertMarkup(c.reader, c.document).latex;
  EXPECT_TRUE(ContainsInOrder(Body(latex), c.latex));
  if (c.package != nullptr && HaveLatex() && !TexFileAvailable(c.package)) return;
  ScratchDir dir;
  dir.Write("doc.tex", latex);
  const TypesetPage page = Typeset(dir.Path(), "doc.tex");
  ASSERT_EQ(page.error, "") << latex;
  EXPECT_TRUE(ContainsInOrder(page.text, c.words)) << latex;
}

// "Служба" (service): the Cyrillic font joins z and h into one letter, which the page shows as "ж";
// in a Latin font the word reads "Sluzhba".
const std::string Sluzhba = "\xD0\xA1\xD0\xBB\xD1\x83\xD0\xB6\xD0\xB1\xD0\xB0";
const std::string SluzhbaRtf = "\\'d1\\'eb\\'f3\\'e6\\'e1\\'e0";
const std::string OnPage = "Slu\xD0\xB6" "ba";
const std::string RtfHead = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset204 Times;}}";

// Whatever a closing brace or the end of an environment ends, the Cyrillic text after it switches
// its script on again.
TEST(ScriptsOnThePageTest, CyrillicAfterAGroupIsCyrillic) {
  SKIP_WITHOUT_LATEX();
  const Case cases[] = {
      {"after a centred paragraph", CreateRtfReader,
       RtfHead + "\\pard\\qc " + SluzhbaRtf + "\\par\\pard " + SluzhbaRtf + "\\par}",
       {"\\begin{center}", "\\cyr Sl", "\\end{center}", "\\cyr Sl"}, {OnPage, OnPage}},
      {"after bold in a centred paragraph", CreateRtfReader,
       RtfHead + "\\pard\\qc {\\b " + SluzhbaRtf + "}\\par\\pard " + SluzhbaRtf + "\\par}",
       {"{\\bfseries \\cyr Sl", "}", "\\end{center}", "\\cyr Sl"}, {OnPage, OnPage}},
      {"HTML: before and after a centred block", CreateHtmlReader,
       "<p>" + Sluzhba + "</p><center>" + Sluzhba + "</center><p>" + Sluzhba + "</p>",
       {"\\cyr Sl", "\\begin{center}", "\\cyr Sl", "\\end{center}", "\\cyr Sl"}, {OnPage, OnPage, OnPage}},
  };
  for (const Case& c : cases) ExpectOnThePage(c);
}

}  // namespace
