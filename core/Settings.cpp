#include "Settings.h"

#include <algorithm>
#include <iterator>

#include "Messages.h"

i8 PackageFlags[PackageCount];

const PackageOption PackageTable[] = {
    {"accents", PackageAccents, N_("Use accents to support additional accents.")},
    {"amssymb", PackageAmsSymb, nullptr},
    {"Amssymb", PackageAmsSymb, N_("Use AMSsymb with special characters.")},
    {"arabtex", PackageArabTex, N_("Use arabtex.sty to support arrabic glyphs.")},
    {"arevmath", PackageArevMath, nullptr},
    {"Arevmath", PackageArevMath, N_("Use arevmath with special characters.")},
    {"amsmath", PackageAmsMath, nullptr},
    {"AmsMath", PackageAmsMath, N_("Use AmsMath with special characters.")},
    {"bbm", PackageBbm, nullptr},
    {"Bbm", PackageBbm, N_("Use Bbm with special characters.")},
    {"cjhebrew", PackageCjHebrew, nullptr},
    {"cjHebrew", PackageCjHebrew, nullptr},
    {"cyrillic", PackageCyrillic, nullptr},
    {"Cyrillic", PackageCyrillic, N_("Use cyrillic.sty to support cyrillic script.")},
    {"endnotes", PackageEndnotes, nullptr},
    {"Endnotes", PackageEndnotes, nullptr},
    {"fancyhdr", PackageFancyhdr, nullptr},
    {"Fancyhdr", PackageFancyhdr, nullptr},
    {"FancyHdr", PackageFancyhdr, nullptr},
    {"fontenc-T1", PackageFontencT1, nullptr},
    {"FontEnc-T1", PackageFontencT1, N_("Use package fontenc.sty [T1] with additional characters")},
    {"LaTeXsym", PackageLatexsym, nullptr},
    {"latexsym", PackageLatexsym, N_("Use latexsym with special characters.")},
    {"LineNo", PackageLineno, nullptr},
    {"lineno", PackageLineno, nullptr},
    {"longtable", PackageLongtable, nullptr},
    {"LongTable", PackageLongtable, N_("Use longtable for better tables.")},
    {"makeidx", PackageMakeidx, nullptr},
    {"MakeIdx", PackageMakeidx, N_("Use makeidx for placing index.")},
    {"mxedruli", PackageMxedruli, N_("Use mxedruli for Georgia characters.")},
    {"pifont", PackagePifont, nullptr},
    {"PiFont", PackagePifont, N_("Use additional package pifont.")},
    {"rsfs", PackageRsfs, nullptr},
    {"Rsfs", PackageRsfs, N_("Use mathrsfs with special characters.")},
    {"scalerel", PackageScalerel, N_("Use additional package scalerel.")},
    {"tipa", PackageTipa, nullptr},
    {"TIPA", PackageTipa, N_("Use TIPA.sty for IPA and other phonetic characters")},
    {"ulem", PackageUlem, nullptr},
    {"Ulem", PackageUlem, N_("Use ulem for underlining and striking out.")},
    {"wasy", PackageWasy, nullptr},
    {"Wasy", PackageWasy, N_("Use Wasy2 with special characters.")},
};
const int PackageTableSize = static_cast<int>(std::size(PackageTable));

const OutputCodePageEntry OutputCodePageTable[] = {
    {"852", "internalTOcp852", 852, 1},
    // The Cyrillic pages write their letters as raw bytes, which LaTeX reads only when told the
    // encoding: they declare it as the pages with a converter do.
    {"866", nullptr, 866, 1},
    {"895", nullptr, 895, 0},
    {"1250", "internalTOcp1250", 1250, 1},
    {"1251", nullptr, 1251, 1},
    {"ISO8859-1", "internalTOiso_8859_1", 1, 1},
    {"ISO-8859-1", "internalTOiso_8859_1", 1, 1},
    {"ISO8859-2", "internalTOiso_8859_2", 2, 1},
    {"ISO-8859-2", "internalTOiso_8859_2", 2, 1},
    {"KOI8R", nullptr, 8, 1},
    {"UTF8", "internalTOunicode", OutputUtf8, 1},
    {"UTF-8", "internalTOunicode", OutputUtf8, 1},
    {"none", nullptr, 0, 0},
    {"plaintext", nullptr, 0, 0},
};
const int OutputCodePageTableSize = static_cast<int>(std::size(OutputCodePageTable));

u32 LatexVersion;
u8 ImageStyle;
i8 ColumnsFlag;
i8 ExtractImages;
i8 ShrinkImages;
u8 Interactive;
u8 UseNfss;
u8 KeepTabs;
u8 CodePageStyles;
u8 EraseTemporaries;
u8 UndoRedoFlag;
u8 NoClobber;
u16 OutputCodePage;
CharsetConverter* OutputCharset;
CharsetConverter* UserFontSetTable;
i8 Verbosity;
u8 TexCharsMode;
u16 WpCharsetChoice;
u8 SafeMode;
u8 FixSpaces;
u8 OptimizeSections;

DynString DocumentPassword;
DynString InputName;
DynString OutputName;
DynString LogName;
DynString FallbackReaderName;
DynString ForcedReaderName;
DynString FigureDir;
DynString InputDir;
DynString OutputDir;
TextList ImageSearchPath;
TextList FontList;
TextList CounterNames;
TextList UserListNames;

void ResetSettings() {
  // makeidx waits for a document with an index, whose \printindex needs it; only -no-makeidx
  // refuses it.
  static const i8 startFlags[PackageCount] = {
      // accents amsmath amssymb arabtex arevmath cyrillic cjhebrew color textcomp endnotes
      0, -1, -1, 0, -1, 0, 0, 0, 0, 0,
      // fancyhdr pifont makeidx wasy latexsym bbm tipa fontenc-T1 rsfs ulem
      -1, 0, 0, -1, 0, -1, -1, -1, -1, 0,
      // rus-yo longtable rotate scalerel mxedruli newunicodechar lineno
      0, -1, 0, 0, 0, 0, 0};
  std::copy(std::begin(startFlags), std::end(startFlags), PackageFlags);
  LatexVersion = Latex2e;
  ImageStyle = ImageStyleGraphicx;
  ColumnsFlag = 1;
  ExtractImages = -1;
  ShrinkImages = 1;
  Interactive = 1;
  UseNfss = 0;
  KeepTabs = 1;
  CodePageStyles = 0;
  EraseTemporaries = 1;
  UndoRedoFlag = 1;
  NoClobber = 0;
  OutputCodePage = 0;
  OutputCharset = nullptr;
  UserFontSetTable = nullptr;
  Verbosity = 1;
  TexCharsMode = 0;
  WpCharsetChoice = 1;
  SafeMode = 1;
  FixSpaces = 0;
  OptimizeSections = 1;
  for (DynString* name : {&DocumentPassword, &InputName, &OutputName, &LogName, &FallbackReaderName, &ForcedReaderName})
    name->Erase();
  FigureDir = ".";
  InputDir = "./";
  OutputDir = "./";
  ImageSearchPath = "./";
  FontList.Erase();
  CounterNames.Erase();
  UserListNames.Erase();
}

namespace {
// The settings hold their start values before main runs, like any static data.
[[maybe_unused]] const bool settingsReady = (ResetSettings(), true);
}  // namespace
