/*
 * Compares the text written before and after a document's body, character by character, with what
 * the settings and the run state call for. A test first sets the global state, then asks the
 * fixture for the preamble or the document end, which is written to a temporary file and read
 * back. Nothing is reset between two such calls in one test, so the second sees the earlier state
 * plus whatever was changed since. Tests that loop over cases therefore reset the state themselves
 * at the start of each round.
 */
#include "core/Conversion.h"
#include "core/Preamble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "core/Languages.h"
#include "tests/support/PackageStates.h"
#include "core/RunState.h"
#include "core/SecondPass.h"
#include "core/Settings.h"
#include "tests/support/TempFile.h"

namespace {

// Resets before and after each test, so no state comes in from other tests or leaks out to them.
// ResetRunState covers the settings as well: InputEncodings relies on it to switch the code-page
// styles off again.
class PreambleTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetRunState(); }
  void TearDown() override { ResetRunState(); }

  std::string Preamble() {
    TempFile output;
    // The writer is given an output stream and nothing else, which is enough because the preamble
    // depends on global state and not on converted text.
    SecondPassState state(nullptr, nullptr, output.get(), nullptr, nullptr);
    WritePreamble(state);
    // The count lives in the local state, so it is copied out before that state ends.
    languages_ = state.LanguageCount;
    return output.Contents();
  }

  // Uses a state of its own, so this text depends on the flags set in the test and not on whether
  // a preamble was written before.
  std::string DocumentEnd() {
    TempFile output;
    SecondPassState state(nullptr, nullptr, output.get(), nullptr, nullptr);
    WriteDocumentEnd(state);
    return output.Contents();
  }

  // The preamble without the comment line that names the program.
  std::string AfterComment() {
    std::string all = Preamble();
    std::string comment = Comment();
    // On a mismatch the full text comes back with a marker, so the failed comparison shows what
    // was really written. Output that starts with a byte order mark would end up here, which is
    // why the UTF-8 test calls Preamble() directly.
    if (all.compare(0, comment.size(), comment) != 0) return "no comment line: " + all;
    return all.substr(comment.size());
  }

  // Built from VersionText, so a new version number does not break the tests; the blank before the
  // line end is part of the expected text.
  static std::string Comment() {
    return std::string("% This file has been created by the Varnelle program version: ") + VersionText + " \n";
  }

  // Starts at -1 so that a preamble never written cannot pass for one with 0 languages.
  int languages_ = -1;
};

// The two empty lines appear even when nothing stands between them; FigureDirectory relies on both
// to find its block.
TEST_F(PreambleTest, PlainLatex2e) {
  EXPECT_EQ(Preamble(), Comment() + "\\documentclass[11pt]{article}\n\\usepackage{varnelle}\n\n\n\\begin{document}\n");
  EXPECT_EQ(languages_, 0);
  EXPECT_EQ(DocumentEnd(), "\\end{document}\n");
}

TEST_F(PreambleTest, PlainLatex209) {
  EditSettings().LatexVersion = Latex209;
  EXPECT_EQ(AfterComment(), "\\documentstyle[11pt,varnelle]{article}\n\n\n\\begin{document}\n");
}

TEST_F(PreambleTest, Utf8WithCodePageStyles) {
  ThisRun().OutputCodePage = OutputUtf8;
  EditSettings().CodePageStyles = 1;
  // The three bytes are the UTF-8 byte order mark, which comes even before the comment line.
  EXPECT_EQ(Preamble(), "\xEF\xBB\xBF" + Comment() +
                            "\\documentclass[11pt]{article}\n\\usepackage{varnelle}\n\\usepackage[utf8]{inputenc}\n"
                            "\\usepackage[T1]{fontenc}\n\n\n\\begin{document}\n");
}

// The font encoding follows the script: the Latin pages 1 and 2 get T1, the Cyrillic pages 8 and
// 1251 get T2A, and 852 gets an input encoding but no font encoding.
TEST_F(PreambleTest, InputEncodings) {
  struct Case {
    u16 codePage;
    const char* encoding;
  } cases[] = {
      {0, ""},
      {1, "\\usepackage[latin1]{inputenc}\n\\usepackage[T1]{fontenc}\n"},
      {2, "\\usepackage[latin2]{inputenc}\n\\usepackage[T1]{fontenc}\n"},
      {8, "\\usepackage[koi8-r]{inputenc}\n\\usepackage[T2A]{fontenc}\n"},
      {1251, "\\usepackage[cp1251]{inputenc}\n\\usepackage[T2A]{fontenc}\n"},
      {895, ""},  // LaTeX has no input encoding for Kamenicky: its letters keep their LaTeX forms
      {852, "\\usepackage[cp852]{inputenc}\n"},
  };
  for (const Case& c : cases) {
    // The reset also clears CodePageStyles, so both values must be set after it in every round.
    ResetRunState();
    ThisRun().OutputCodePage = c.codePage;
    EditSettings().CodePageStyles = 1;
    EXPECT_EQ(AfterComment(), std::string("\\documentclass[11pt]{article}\n\\usepackage{varnelle}\n") + c.encoding +
                                  "\n\n\\begin{document}\n")
        << c.codePage;
  }
  ResetRunState();
  ThisRun().OutputCodePage = 852;
  EXPECT_EQ(AfterComment(), "\\documentclass[11pt]{article}\n\\usepackage{varnelle}\n\n\n\\begin{document}\n")
      << "without code-page styles no encoding is named";
}

TEST_F(PreambleTest, Languages) {
  // Bits are indexes into the language table. The higher one is set first to show that the babel
  // options follow the table and not the order of use.
  ThisRun().LanguagesUsed.set(8);  // french
  ThisRun().LanguagesUsed.set(0);  // german, first in the table
  EditSettings().ExcludedLanguages.set(5);
  EXPECT_EQ(AfterComment(),
            "\\documentclass[11pt]{article}\n\\usepackage{varnelle}\n\\usepackage[german,french]{babel}\n\n\n"
            "\\begin{document}\n");
  EXPECT_EQ(languages_, 2);
  EditSettings().LatexVersion = Latex209;
  // A 2.09 document switches with \\language=\\<name>, which the style package defines: babel itself
  // cannot be loaded there.
  EXPECT_EQ(AfterComment(), "\\documentstyle[11pt,varnelle]{article}\n\n\n\\begin{document}\n");
  // The count covers the languages used, so it stays 2 although no babel line is written.
  EXPECT_EQ(languages_, 2);
}

// Languages are picked by babel name because more than one table entry may carry the same one;
// -no-lang-hungarian likewise excludes both 12 and 16. Naming it once gives one option and a count
// of 1.
TEST_F(PreambleTest, LanguageOfTwoCodesIsDeclaredOnce) {
  for (int i = 0; i < LanguageCount; ++i)
    if (std::string(LanguageTable[i].babel) == "hungarian") ThisRun().LanguagesUsed.set(i);
  EXPECT_EQ(AfterComment(),
            "\\documentclass[11pt]{article}\n\\usepackage{varnelle}\n\\usepackage[hungarian]{babel}\n\n\n"
            "\\begin{document}\n");
  EXPECT_EQ(languages_, 1);
}

// Walks through three states of the package: refused but needed, used, and already placed. Only
// the second prints the collected notes at the document end, inside a group that keeps its
// paragraph settings local.
TEST_F(PreambleTest, Endnotes) {
  ThisRun().PackageFlags[PackageEndnotes] = RefusedButNeeded;
  EXPECT_EQ(AfterComment(),
            "\\documentclass[11pt]{article}\n\\usepackage{varnelle}\n\n\n\\def\\endnote{\\footnote}\n"
            "\\begin{document}\n")
      << "endnotes without their package become footnotes";
  EXPECT_EQ(DocumentEnd(), "\\end{document}\n");

  ThisRun().PackageFlags[PackageEndnotes] = Used;
  EXPECT_EQ(AfterComment(),
            "\\documentclass[11pt]{article}\n\\usepackage{varnelle}\n\\usepackage{endnotes}\n\n\n\\begin{document}\n");
  EXPECT_EQ(DocumentEnd(),
            "\\begingroup\n\\parindent 0pt \\parskip 1ex\n\\def\\enotesize{\\normalsize}\n\\theendnotes\n"
            "\\endgroup\n\n\\end{document}\n");

  ThisRun().PackageFlags[PackageEndnotes] = Placed;  // placed where the document put them
  EXPECT_NE(AfterComment().find("\\usepackage{endnotes}\n"), std::string::npos);
  EXPECT_EQ(DocumentEnd(), "\\end{document}\n");
}

// Every package in use, with the features that name one, in the order of each dialect.
void UseEverything() {
  // Sets every flag, including those of packages that a dialect leaves out, so the expected texts
  // also show what is dropped.
  ThisRun().PackageFlags.fill(Used);
  ThisRun().TwoSided = 1;
  ThisRun().IndexUsed = 1;
  // Three columns call for the multicol package; two would be handled by a class option instead.
  ThisRun().ColumnsFlag = 3;
  // The added 1 marks that a picture was included; without it no figure directory is written.
  ThisRun().ImageStyle = ImageStyleGraphicx | 1;
  EditSettings().CodePageStyles = 1;
  ThisRun().OutputCodePage = 1250;
  ThisRun().LanguagesUsed.set(0);
}

// The whole text is compared, so the load order is fixed too: moving a package breaks this test.
// Line ends inside the raw string belong to the expected text.
TEST_F(PreambleTest, EveryPackageLatex2e) {
  UseEverything();
  EXPECT_EQ(AfterComment(), R"(\documentclass[11pt,twoside]{article}
\usepackage{accents}
\usepackage{amssymb}
\usepackage{amsmath}
\usepackage{arevmath}
\usepackage{latexsym}
\usepackage{makeidx}
\usepackage{ulem}
\usepackage{rotate}
\usepackage{scalerel}
\usepackage{lineno}
\usepackage{varnelle}
\usepackage[cp1250]{inputenc}
\usepackage{color}
\usepackage{arabtex}
\usepackage{cyrillic}
\usepackage{cjhebrew}
\usepackage{mxedruli}
\usepackage{endnotes}
\usepackage{graphicx}
\usepackage{multicol}
\usepackage{wasyfont}
\usepackage{textcomp}
\usepackage{bbm}
\usepackage[safe]{tipa}
\usepackage{mathrsfs}
\usepackage{fancyhdr}
\usepackage{pifont}
\usepackage{longtable}
\usepackage[german]{babel}
\usepackage[T1]{fontenc}

\usepackage{newunicodechar}
\makeindex
\pagestyle{fancy}\renewcommand{\headrulewidth}{0pt}
\fancyfoot{}\fancyhead{}
\newcommand{\FigDir}{.}
\graphicspath{{./}}

\begin{document}
)");
  EXPECT_EQ(languages_, 1);
}

// The order differs from LaTeX 2e, with arevmath before amsmath and twoside after the program's
// own style. latexsym, color, tipa, inputenc, fontenc and babel do not appear although their
// features are switched on.
TEST_F(PreambleTest, EveryPackageLatex209) {
  UseEverything();
  EditSettings().LatexVersion = Latex209;
  EXPECT_EQ(AfterComment(),
            "\\documentstyle[11pt,accents,amssymb,arevmath,amsmath,makeidx,ulem,rotate,scalerel,lineno,varnelle,"
            "twoside,multicol,endnotes,arabtex,cyrillic,cjhebrew,mxedruli,graphicx,wasyfont,textcomp,bbm,mathrsfs,"
            "fancyhdr,longtable,pifont,newunicodechar]{article}\n\n"
            R"(\makeindex
\pagestyle{fancy}\renewcommand{\headrulewidth}{0pt}
\fancyfoot{}\fancyhead{}
\newcommand{\FigDir}{.}
\graphicspath{{./}}

\begin{document}
)");
}

// The class option sets up two columns and \onecolumn goes straight back, so the body begins in a
// single column.
TEST_F(PreambleTest, TwoColumnsThroughTheDocumentClass) {
  ThisRun().ColumnsFlag = 2;
  EXPECT_EQ(AfterComment(),
            "\\documentclass[11pt,twocolumn]{article}\n\\usepackage{varnelle}\n\n\\onecolumn\n\n\\begin{document}\n");
  EditSettings().LatexVersion = Latex209;
  EXPECT_EQ(AfterComment(), "\\documentstyle[11pt,varnelle,twocolumn]{article}\n\n\\onecolumn\n\n\\begin{document}\n");
}

// The flag alone would load the package, but this dialect overrides it; the rest keeps the LaTeX
// 2e form.
TEST_F(PreambleTest, NewUnicodeCharNotForLuaLatex) {
  ThisRun().PackageFlags[PackageNewUnicodeChar] = Used;
  EditSettings().LatexVersion = LuaLatex;
  EXPECT_EQ(AfterComment(), "\\documentclass[11pt]{article}\n\\usepackage{varnelle}\n\n\n\\begin{document}\n");
}

// The flag asks for T1, yet the Cyrillic code page turns it into T2A. Code-page styles are off, so
// no input encoding is named.
TEST_F(PreambleTest, CyrillicFontEncoding) {
  ThisRun().PackageFlags[PackageFontencT1] = Used;
  ThisRun().OutputCodePage = 866;
  EXPECT_EQ(AfterComment(),
            "\\documentclass[11pt]{article}\n\\usepackage{varnelle}\n\\usepackage[T2A]{fontenc}\n\n\n"
            "\\begin{document}\n");
}

// A directory below the output directory is written relative to it, so /abs/out/figs becomes
// ./figs, while one elsewhere keeps its full path. Backslashes turn into slashes. The picture
// style decides on the line that follows: graphicx adds \graphicspath, PostScript adds
// \ShowDisplacementBoxes, epsfig and graphics add none.
TEST_F(PreambleTest, FigureDirectory) {
  struct Case {
    const char* figureDir;
    const char* outputDir;
    u8 imageStyle;
    const char* expected;
  } cases[] = {
      {"figs", "./", ImageStyleGraphicx | 1, "\\newcommand{\\FigDir}{figs}\n\\graphicspath{{figs/}}\n"},
      {"/abs/out/figs", "/abs/out/", ImageStyleGraphicx | 1,
       "\\newcommand{\\FigDir}{./figs}\n\\graphicspath{{./figs/}}\n"},
      {"/elsewhere/figs", "/abs/out/", ImageStyleEpsfig | 1, "\\newcommand{\\FigDir}{/elsewhere/figs}\n"},
      {"C:\\out\\figs", "C:\\out\\", ImageStylePostScript | 1,
       "\\newcommand{\\FigDir}{./figs}\n\\ShowDisplacementBoxes\n"},
      {"figs\\sub", "./", ImageStyleGraphics | 1, "\\newcommand{\\FigDir}{figs/sub}\n"},
      {"figs", "./", ImageStyleGraphicx, ""},  // no picture was included
      {"figs", "./", ImageStyleNone, ""},
  };
  for (const Case& c : cases) {
    ResetRunState();
    EditSettings().FigureDir = c.figureDir;
    EditSettings().OutputDir = c.outputDir;
    ThisRun().ImageStyle = c.imageStyle;
    // Between the empty line that ends the packages and the one before the document begins.
    std::string all = AfterComment();
    // The 3 skips the brace, the line end and the empty line. When no figure lines are written,
    // start and end meet and the cut-out text is empty, as the last two cases expect.
    std::size_t start = all.find("}\n\n") + 3;
    std::size_t end = all.size() - std::string("\n\\begin{document}\n").size();
    EXPECT_EQ(all.substr(start, end - start), c.expected) << c.figureDir;
  }
}

TEST_F(PreambleTest, CountersAndUserLists) {
  ThisRun().CounterNames.Append("first");
  ThisRun().CounterNames.Append("second");
  // One more list than there are letters: the 1st becomes la, the 26th lz and the 27th laa.
  for (int i = 1; i <= 27; ++i) ThisRun().UserListNames.Append(("List " + std::to_string(i)).c_str());
  std::string all = AfterComment();
  // The leading line ends tie the counters to the end of the packages, and the single search also
  // proves that they come before the lists.
  EXPECT_NE(all.find("\n\n\\newcounter{first}\n\\newcounter{second}\n\n\\InitUserList{la}  %List 1\n"),
            std::string::npos);
  EXPECT_NE(all.find("\\InitUserList{lz}  %List 26\n\\InitUserList{laa}  %List 27\n\n\\begin{document}\n"),
            std::string::npos)
      << "a 27th list still has a name of letters";
}

}  // namespace
