#include "core/Preamble.h"

#include <algorithm>

#include "core/FileUtils.h"
#include "core/Labels.h"
#include "core/Languages.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/RunState.h"
#include "core/SecondPass.h"
#include "core/Settings.h"

namespace {

// More lines than a page holds: a header or footer counted beyond it gets no more room.
constexpr int MaxHeadFootLines = 100;

struct PackageName {
  Package package;
  const char* name;
};

// LaTeX 2.09 takes every style as an option of "\documentstyle", some before the program's own
// style and the rest after it; the order is the one the styles must be read in.
constexpr PackageName OldOptionsFirst[] = {
    {PackageAccents, "accents"}, {PackageAmsSymb, "amssymb"}, {PackageArevMath, "arevmath"},
    {PackageAmsMath, "amsmath"}, {PackageMakeidx, "makeidx"}, {PackageUlem, "ulem"},
    {PackageRotate, "rotate"},   {PackageScalerel, "scalerel"}, {PackageLineno, "lineno"},
};
constexpr PackageName OldOptionsOfScripts[] = {
    {PackageEndnotes, "endnotes"}, {PackageArabTex, "arabtex"},   {PackageCyrillic, "cyrillic"},
    {PackageCjHebrew, "cjhebrew"}, {PackageMxedruli, "mxedruli"},
};
constexpr PackageName OldOptionsOfSymbols[] = {
    {PackageWasy, "wasyfont"}, {PackageTextComp, "textcomp"},   {PackageBbm, "bbm"},       {PackageRsfs, "mathrsfs"},
    {PackageFancyhdr, "fancyhdr"}, {PackageLongtable, "longtable"}, {PackagePifont, "pifont"},
};

// LaTeX 2e: one "\usepackage" each, in groups around the program's style and the encodings.
constexpr PackageName PackagesFirst[] = {
    {PackageAccents, "accents"}, {PackageAmsSymb, "amssymb"}, {PackageAmsMath, "amsmath"},
    {PackageArevMath, "arevmath"}, {PackageLatexsym, "latexsym"}, {PackageMakeidx, "makeidx"},
    {PackageUlem, "ulem"},       {PackageRotate, "rotate"},   {PackageScalerel, "scalerel"},
    {PackageLineno, "lineno"},
};
constexpr PackageName PackagesOfScripts[] = {
    {PackageColor, "color"},       {PackageArabTex, "arabtex"},   {PackageCyrillic, "cyrillic"},
    {PackageCjHebrew, "cjhebrew"}, {PackageMxedruli, "mxedruli"}, {PackageEndnotes, "endnotes"},
};
constexpr PackageName PackagesOfSymbols[] = {
    {PackageWasy, "wasyfont"}, {PackageTextComp, "textcomp"}, {PackageBbm, "bbm"}};
constexpr PackageName PackagesLast[] = {
    {PackageRsfs, "mathrsfs"}, {PackageFancyhdr, "fancyhdr"}, {PackagePifont, "pifont"},
    {PackageLongtable, "longtable"}};

bool InUse(Package package) { return PackageInUse(package); }

// The package that includes the pictures, by the style that a picture used.
const char* ImagePackage() {
  switch (ThisRun().ImageStyle) {
    case ImageStylePostScript | 1: return "InputPS";
    case ImageStyleGraphicx | 1: return "graphicx";
    case ImageStyleEpsfig | 1: return "epsfig";
    case ImageStyleGraphics | 1: return "graphics";
    default: return nullptr;
  }
}

// Calls write with the babel name of every used language in table order. Two codes share
// "canadien" and two "hungarian": such a name is declared once, and counted once.
template <typename Write>
void ForEachLanguage(Write write) {
  for (int i = 0; i < LanguageCount; ++i) {
    const LanguageEntry& entry = LanguageTable[i];
    if (!ThisRun().LanguagesUsed[i]) continue;
    bool declared = false;
    for (int k = 0; k < i && !declared; ++k)
      declared = ThisRun().LanguagesUsed[k] && SafeStrCmp(LanguageTable[k].babel, entry.babel) == 0;
    if (!declared) write(entry.babel);
  }
}

// Writes the option of every package in use, with its comma before (or, first of all, after) it.
template <std::size_t N>
void WriteOptions(SecondPassState& state, const PackageName (&names)[N], bool commaFirst) {
  for (const PackageName& p : names) {
    if (!InUse(p.package)) continue;
    if (commaFirst) WriteOutput(state, ",");
    WriteOutput(state, p.name);
    if (!commaFirst) WriteOutput(state, ",");
  }
}

template <std::size_t N>
void WritePackages(SecondPassState& state, const PackageName (&names)[N]) {
  for (const PackageName& p : names)
    if (InUse(p.package)) WriteUsePackage(state, p.name);
}

void WriteDocumentStyle(SecondPassState& state) {
  WriteOutput(state, "\\documentstyle[11pt,");
  WriteOptions(state, OldOptionsFirst, false);
  WriteOutput(state, "varnelle");
  if (ThisRun().TwoSided) WriteOutput(state, ",twoside");
  if (ThisRun().ColumnsFlag == 2) WriteOutput(state, ",twocolumn");
  if (ThisRun().ColumnsFlag > 2) WriteOutput(state, ",multicol");
  WriteOptions(state, OldOptionsOfScripts, true);
  if (const char* images = ImagePackage()) WriteFormatted(state, ",%s", images);
  WriteOptions(state, OldOptionsOfSymbols, true);
  // Today's babel stops a 2.09 document that names a language as a style option; the style package
  // gives the languages' names their hyphenation patterns instead, so they are only counted.
  ForEachLanguage([&](const char*) { ++state.LanguageCount; });
  if (InUse(PackageNewUnicodeChar)) WriteOutput(state, ",newunicodechar");
  WriteOutput(state, "]{article}\n\n");
}

void WriteInputEncoding(SecondPassState& state) {
  switch (ThisRun().OutputCodePage) {
    case 0: break;
    // Some letters of the Latin pages (eth, thorn) exist in the T1 fonts only.
    case 1: WriteOutput(state, "\\usepackage[latin1]{inputenc}\n\\usepackage[T1]{fontenc}\n"); break;
    case 2: WriteOutput(state, "\\usepackage[latin2]{inputenc}\n\\usepackage[T1]{fontenc}\n"); break;
    // The Cyrillic letters of these pages are set in the T2A fonts.
    case 8: WriteOutput(state, "\\usepackage[koi8-r]{inputenc}\n\\usepackage[T2A]{fontenc}\n"); break;
    case 866:
    case 1251:
      WriteFormatted(state, "\\usepackage[cp%d]{inputenc}\n\\usepackage[T2A]{fontenc}\n", ThisRun().OutputCodePage);
      break;
    // Kamenický has no input encoding in LaTeX; its letters are written in their LaTeX forms.
    case 895: break;
    // The characters written as UTF-8 are those that this pair of encodings sets (Utf8Settable).
    case OutputUtf8: WriteOutput(state, "\\usepackage[utf8]{inputenc}\n\\usepackage[T1]{fontenc}\n"); break;
    default: WriteFormatted(state, "\\usepackage[cp%d]{inputenc}\n", ThisRun().OutputCodePage); break;
  }
}

void WriteDocumentClass(SecondPassState& state) {
  WriteOutput(state, "\\documentclass[11pt");
  if (ThisRun().TwoSided) WriteOutput(state, ",twoside");
  if (ThisRun().ColumnsFlag == 2) WriteOutput(state, ",twocolumn");
  WriteOutput(state, "]{article}\n");
  WritePackages(state, PackagesFirst);
  WriteUsePackage(state, "varnelle");
  if (Setting().CodePageStyles) WriteInputEncoding(state);
  WritePackages(state, PackagesOfScripts);
  if (const char* images = ImagePackage()) WriteUsePackage(state, images);
  if (ThisRun().ColumnsFlag > 2) WriteUsePackage(state, "multicol");
  WritePackages(state, PackagesOfSymbols);
  if (InUse(PackageTipa)) WriteOutput(state, "\\usepackage[safe]{tipa}\n");
  WritePackages(state, PackagesLast);
  ForEachLanguage([&](const char* babel) {
    WriteFormatted(state, state.LanguageCount == 0 ? "\\usepackage[%s" : ",%s", babel);
    ++state.LanguageCount;
  });
  if (state.LanguageCount > 0) WriteOutput(state, "]{babel}\n");
  if (InUse(PackageFontencT1))
    WriteOutput(state,
                ThisRun().OutputCodePage == 8 || ThisRun().OutputCodePage == 866 || ThisRun().OutputCodePage == 1251
                    ? "\\usepackage[T2A]{fontenc}\n"
                    : "\\usepackage[T1]{fontenc}\n");
  WriteOutput(state, "\n");
}

// The picture directory as the document names it: relative to the output when it lies below it.
void WriteFigureDir(SecondPassState& state) {
  if ((ThisRun().ImageStyle & 1) == 0 || ImagePackage() == nullptr) return;
  // A folder of characters TeX would not read as they stand was refused before the run began.
  const DynString dir = FigureDirForLatex();
  WriteFormatted(state, "\\newcommand{\\FigDir}{%s}\n", dir.Text());
  if (ThisRun().ImageStyle == (ImageStylePostScript | 1)) WriteOutput(state, "\\ShowDisplacementBoxes\n");
  if (ThisRun().ImageStyle == (ImageStyleGraphicx | 1)) WriteFormatted(state, "\\graphicspath{{%s/}}\n", dir.Text());
}

void WriteCounters(SecondPassState& state) {
  bool any = false;
  for (int i = 0; i < ThisRun().CounterNames.Count(); ++i) {
    const char* name = ThisRun().CounterNames[i];
    if (name == nullptr || *name == '\0') continue;
    WriteFormatted(state, "\\newcounter{%s}\n", name);
    any = true;
  }
  if (any) WriteOutput(state, "\n");
}

void WriteUserLists(SecondPassState& state) {
  // The labels are letters only, so that a 27th list is still a valid name ("laa", not "l{").
  for (int i = 0; i < ThisRun().UserListNames.Count(); ++i) {
    const char* name = ThisRun().UserListNames[i];
    WriteFormatted(state, "\\InitUserList{l%s}  %%%s\n", LetterLabel(i, 'a').Text(), name != nullptr ? name : "");
  }
  if (ThisRun().UserListNames.Count() > 0) WriteOutput(state, "\n");
}

}  // namespace

void WriteUsePackage(SecondPassState& state, const char* name) { WriteFormatted(state, "\\usepackage{%s}\n", name); }

void WritePreamble(SecondPassState& state) {
  state.LanguageCount = 0;
  if (ThisRun().OutputCodePage == OutputUtf8) WriteOutput(state, "\xEF\xBB\xBF");
  WriteFormatted(state, _("%% This file has been created by the Varnelle program version: %s \n"), VersionText);
  if (IsLatex209(Setting().LatexVersion))
    WriteDocumentStyle(state);
  else WriteDocumentClass(state);
  // A LaTeX 2.09 document takes it as a style option already; \usepackage would stop its compilation.
  if (InUse(PackageNewUnicodeChar) && !IsLatex209(Setting().LatexVersion) && Setting().LatexVersion <= 0x3FF)
    WriteUsePackage(state, "newunicodechar");
  // Pass 2 switches to two columns where the document does.
  if (ThisRun().ColumnsFlag == 2) WriteOutput(state, "\\onecolumn\n");
  if (ThisRun().IndexUsed) WriteOutput(state, "\\makeindex\n");
  if (InUse(PackageFancyhdr))
    WriteOutput(state, "\\pagestyle{fancy}\\renewcommand{\\headrulewidth}{0pt}\n\\fancyfoot{}\\fancyhead{}\n");
  // A header or footer of several lines gets room from the text where the margin lacks it; the
  // count is held to the lines of a page, beyond which no room can be given.
  if (ThisRun().TallestHeader > 1 || ThisRun().TallestFooter > 1)
    WriteFormatted(state, "\\HeadFootLines{%d}{%d}\n", std::min(ThisRun().TallestHeader, MaxHeadFootLines),
                   std::min(ThisRun().TallestFooter, MaxHeadFootLines));
  WriteFigureDir(state);
  WriteOutput(state, "\n");
  // Readers set -2 when the document has endnotes but the package was refused: they become footnotes.
  if (ThisRun().PackageFlags[PackageEndnotes] == PackageState::RefusedButNeeded)
    WriteOutput(state, "\\def\\endnote{\\footnote}\n");
  WriteCounters(state);
  WriteUserLists(state);
  WriteOutput(state, "\\begin{document}\n");
}

void WriteDocumentEnd(SecondPassState& state) {
  // 1: endnotes were used and no placement code put them anywhere, so they go at the end.
  if (ThisRun().PackageFlags[PackageEndnotes] == PackageState::Used)
    WriteOutput(state,
                "\\begingroup\n\\parindent 0pt \\parskip 1ex\n\\def\\enotesize{\\normalsize}\n\\theendnotes\n"
                "\\endgroup\n\n");
  WriteOutput(state, "\\end{document}\n");
}
