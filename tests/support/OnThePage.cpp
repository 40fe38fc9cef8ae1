/*
 * Checks the LaTeX source first, then typesets it in a scratch directory and compares the page's
 * text, Cyrillic and line widths.
 */
#include "tests/support/OnThePage.h"

#include "tests/support/InOrder.h"
#include "tests/support/Latex.h"
#include "tests/support/RunProgram.h"

void ExpectOnThePage(const std::string& latex, const std::vector<std::string>& words,
                     const std::vector<std::string>& fragments, const std::vector<std::string>& cyrillic,
                     const char* package) {
  // Searching from here keeps a match in the preamble from counting.
  std::vector<std::string> inBody = {"\\begin{document}"};
  inBody.insert(inBody.end(), fragments.begin(), fragments.end());
  EXPECT_TRUE(ContainsInOrder(latex, inBody));
  if (package != nullptr && !TexFileAvailable(package)) return;
  ScratchDir dir;
  dir.Write("doc.tex", latex);
  const TypesetPage page = Typeset(dir.Path(), "doc.tex");
  // Stops here because a failed run leaves later fields unfilled.
  ASSERT_EQ(page.error, "") << latex;
  EXPECT_TRUE(ContainsInOrder(page.text, words)) << latex;
  std::string cyrillicWords;
  for (const std::string& word : cyrillic) cyrillicWords += (cyrillicWords.empty() ? "" : " ") + word;
  // Compared whole: an empty list demands a page without Cyrillic.
  EXPECT_EQ(page.cyrillic, cyrillicWords) << latex;
  EXPECT_LE(page.widestOverfull, MarginAllowance) << latex;
}
