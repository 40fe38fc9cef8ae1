#pragma once
// Compiles converted documents with latex, our style package on the TeX path.
#include <string>
#include <vector>

// Whether a latex program can be run.
bool HaveLatex();
// True when latex is missing and the test should skip; on CI (CI=true) a missing latex is a
// failure instead, reported through the returned text. Use through SKIP_WITHOUT_LATEX().
bool LatexMissingAllowed();
// Whether TeX finds the file (a package, an encoding definition) on this machine.
bool TexFileAvailable(const std::string& name);
// The program's arguments with the languages left out whose babel files this TeX installation lacks
// (Debian keeps Dutch in texlive-lang-european, German and French elsewhere), so that the rest of a
// document in such a language is compiled.
std::vector<std::string> WithAvailableLanguages(std::vector<std::string> args);
// The environment in which the calls here run latex: our style package on the TeX path, TeX's own
// variables kept.
std::vector<std::string> TexEnvironment();
// Runs latex with the switches in dir, our style package on the TeX path, as the other calls here
// do: what it printed and its status.
struct ProgramResult;
ProgramResult RunLatex(const std::string& dir, const std::vector<std::string>& switches);
// Compiles the document in a scratch directory; "" when it compiled, the output and the log otherwise.
std::string CompileLatex(const std::string& latex);
// The folder whose EPS files CompileLatex puts beside the document it compiles: where in-process
// conversions write their pictures.
void SetLatexFigureDir(const std::string& dir);
// Compiles the converted document texName where it lies, beside its pictures, and runs dvips on the
// result; "" when both went well and dvips found every picture and set none at no width, the output
// and the log otherwise.
std::string CompileLatexIn(const std::string& dir, const std::string& texName);

// How far a line may stand past the margin, in points, before the page counts as spoiled: TeX reports
// lines a hair too wide, which no reader sees.
constexpr double MarginAllowance = 10.0;

// The faults of a converted document on the page, "" when there is none: it must compile (latex,
// then dvips finding every picture and setting each at a width) with no error line ("!") in LaTeX's log, and set no line more
// than MarginAllowance past the margin.
std::string PageFaults(const std::string& dir, const std::string& texName);

// A document of a corpus known to fail PageFaults for a reason another change mends; it must still
// compile.
struct KnownPageFault {
  const char* document;
  const char* reason;
};
// The reason the document is known to fail the page check; nullptr when it is held to it.
const char* KnownPageFaultOf(const std::vector<KnownPageFault>& known, const std::string& document);
// PageFaults for a document of a corpus, or the compilation alone for one on the known list.
std::string CorpusPageFaults(const std::vector<KnownPageFault>& known, const std::string& document,
                             const std::string& dir, const std::string& texName);

// A word where the page sets it, in points from the paper's top left corner.
struct PlacedWord {
  int page = 0;  // from 1
  double left = 0, top = 0, right = 0, bottom = 0;
  std::string text;
};

// A converted document as its reader meets it: set by latex, dvips and ps2pdf, read back by pdftotext.
struct TypesetPage {
  std::string error;          // what stopped on the way, with the log; "" when the page was made
  // The page's text: ligatures spelled out, accented letters composed, line-end hyphenation undone.
  // Cyrillic letters stand here only as the fonts' glyph names spell them, which differs from one
  // installation to the next: read them in cyrillic.
  std::string text;
  double widestOverfull = 0;  // the widest line past the margin, in points (0: none)
  // What the page sets in Cyrillic letters, read from the codes TeX set (CyrillicText, DviText.h).
  std::string cyrillic;
  // With the places asked for: the paper's height and every word of every page where it stands.
  double paperHeight = 0;
  std::vector<PlacedWord> words;
};
// Typesets the converted document texName where it lies, beside its pictures; withPlaces also reads
// where each word stands.
TypesetPage Typeset(const std::string& dir, const std::string& texName, bool withPlaces = false);

#define SKIP_WITHOUT_LATEX()                                       \
  do {                                                             \
    if (!HaveLatex()) {                                            \
      if (!LatexMissingAllowed()) FAIL() << "latex is not installed"; \
      GTEST_SKIP() << "latex is not installed";                    \
    }                                                              \
  } while (false)
