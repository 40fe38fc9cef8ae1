#pragma once
// The settings: what the options, the environment and the configuration file choose, and what the
// readers, the character conversion and pass 2 read. What a run may change of them (the packages,
// the code page, the picture style, the columns, safe mode) it copies into its own state.
#include <array>
#include <bitset>

#include "utils/DynString.h"
#include "core/Languages.h"
#include "utils/TextList.h"
#include "utils/typedfs.h"

class CharsetConverter;

// One flag per optional LaTeX package: -1 never use, 0 use when the document needs it, 1 in use.
enum Package : int {
  PackageAccents,
  PackageAmsMath,
  PackageAmsSymb,
  PackageArabTex,
  PackageArevMath,
  PackageCyrillic,
  PackageCjHebrew,
  PackageColor,
  PackageTextComp,
  PackageEndnotes,
  PackageFancyhdr,
  PackagePifont,
  PackageMakeidx,
  PackageWasy,
  PackageLatexsym,
  PackageBbm,
  PackageTipa,
  PackageFontencT1,
  PackageRsfs,
  PackageUlem,
  PackageLongtable,
  PackageRotate,
  PackageScalerel,
  PackageMxedruli,
  PackageNewUnicodeChar,
  PackageLineno,
  PackageCount
};
// What a run does with a package. Options refuse or allow a package; the readers, the character
// conversion and pass 1's handlers raise an allowed one to Used when the document needs it, and pass 2
// declares exactly the packages in use.
enum class PackageState : i8 {
  RefusedButNeeded = -2,  // refused, yet the document needed it: a substitute takes its place
  Refused = -1,
  WhenNeeded = 0,
  Used = 1,
  Placed = 2,  // in use, and the document itself says where (endnotes printed before its end)
};
using PackageStates = std::array<PackageState, PackageCount>;
// The start state of every package before any option. makeidx waits for a document with an index,
// whose \printindex needs it; only -no-makeidx refuses it.
inline constexpr PackageStates StartPackageStates = [] {
  constexpr PackageState R = PackageState::Refused, N = PackageState::WhenNeeded;
  return PackageStates{// accents amsmath amssymb arabtex arevmath cyrillic cjhebrew color textcomp endnotes
                       N, R, R, N, R, N, N, N, N, N,
                       // fancyhdr pifont makeidx wasy latexsym bbm tipa fontenc-T1 rsfs ulem
                       R, N, N, R, N, R, R, R, R, N,
                       // longtable rotate scalerel mxedruli newunicodechar lineno
                       N, N, N, N, N, N};
}();

// The option names that switch packages, with the help text of the package list (null: not listed).
struct PackageOption {
  const char* name;
  Package package;
  const char* help;
};
extern const PackageOption PackageTable[];
extern const int PackageTableSize;

// Output code pages of the -cp option.
struct OutputCodePageEntry {
  const char* name;
  const char* converter;  // null: the output converter stays as it is
  u16 code;
  u8 styles;
};
extern const OutputCodePageEntry OutputCodePageTable[];
extern const int OutputCodePageTableSize;

constexpr u32 Latex209 = 0x209;
constexpr u32 Latex2e = 0x300;
constexpr u32 LuaLatex = 0x400;
// Every dialect value up to 0x2FF counts as LaTeX 2.09.
inline bool IsLatex209(u32 version) { return version <= 0x2FF; }

// The output code pages that are no code page of bytes: none (plain LaTeX, every letter ASCII) and UTF-8.
constexpr u16 NoOutputCodePage = 0;
constexpr u16 OutputUtf8 = 0x4000;

// Picture inclusion styles; bit 0 is set once a picture used the style.
constexpr u8 ImageStylePostScript = 0;
constexpr u8 ImageStyleGraphicx = 2;
constexpr u8 ImageStyleEpsfig = 4;
constexpr u8 ImageStyleGraphics = 8;
constexpr u8 ImageStyleNone = 0xFF;

// How Russian Ё and ё are written in the Cyrillic output code pages (option -rus-yo).
enum class RussianYoForm : i8 {
  WithoutDiaeresis = -1,  // the byte of Е or е
  OwnByte = 0,
  TexDiaeresis = 1,  // TeX's diaeresis before the byte of Е or е
};

// Everything the options, the environment and the configuration file choose. Option parsing fills
// one value before the conversion starts; the readers, the character conversion and pass 2 only read
// it.
struct Settings {
  PackageStates PackageFlags = StartPackageStates;
  RussianYoForm RusYo = RussianYoForm::OwnByte;
  std::bitset<LanguageCount> ExcludedLanguages;  // -no-lang-<babel name>
  u32 LatexVersion = Latex2e;
  u8 ImageStyle = ImageStyleGraphicx;
  i8 ColumnsFlag = 1;
  i8 ExtractImages = -1;
  i8 ShrinkImages = 1;
  u8 Interactive = 1;
  u8 UseNfss = 0;
  u8 KeepTabs = 1;
  u8 CodePageStyles = 0;
  u8 EraseTemporaries = 1;
  u8 UndoRedoFlag = 1;
  u8 NoClobber = 0;
  u16 OutputCodePage = 0;
  CharsetConverter* OutputCharset = nullptr;
  CharsetConverter* UserFontSetTable = nullptr;
  i8 Verbosity = 1;  // -1 batch, 0 silent, 1 normal, 2 verbose
  u8 TexCharsMode = 0;
  u16 WpCharsetChoice = 1;
  u8 SafeMode = 1;
  u8 FixSpaces = 0;
  u8 OptimizeSections = 1;

  DynString DocumentPassword;
  DynString InputName;
  DynString OutputName;  // "-" stands for standard output
  DynString LogName;
  DynString FallbackReaderName;  // -force-xxx: used when detection finds no reader
  DynString ForcedReaderName;    // -FORCE-xxx: detection does not run
  DynString FigureDir = ".";
  DynString InputDir = "./";
  DynString OutputDir = "./";
  TextList ImageSearchPath{"./"};
  TextList FontList;
};

// The settings of the run, read-only for everything but option parsing.
const Settings& Setting();
// Option parsing, and tests that set up a run, change the settings through this.
Settings& EditSettings();
// Puts every setting back to its start value; the tests run many parses in one process.
void ResetSettings();
