#pragma once
// Process-wide settings: what the options, the environment and the configuration file choose, and
// what the readers, the character conversion and pass 2 read. Each exists once.
#include "DynString.h"
#include "TextList.h"
#include "typedfs.h"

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
  PackageRusYo,
  PackageLongtable,
  PackageRotate,
  PackageScalerel,
  PackageMxedruli,
  PackageNewUnicodeChar,
  PackageLineno,
  PackageCount
};
extern i8 PackageFlags[PackageCount];

// Marks a package as needed by the document, unless the user refused it.
inline void UsePackage(Package package) {
  if (PackageFlags[package] >= 0) PackageFlags[package] = 1;
}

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

constexpr u16 OutputUtf8 = 0x4000;

// Picture inclusion styles; bit 0 is set once a picture used the style.
constexpr u8 ImageStylePostScript = 0;
constexpr u8 ImageStyleGraphicx = 2;
constexpr u8 ImageStyleEpsfig = 4;
constexpr u8 ImageStyleGraphics = 8;
constexpr u8 ImageStyleNone = 0xFF;

extern u32 LatexVersion;
extern u8 ImageStyle;
extern i8 ColumnsFlag;
extern i8 ExtractImages;
extern i8 ShrinkImages;
extern u8 Interactive;
extern u8 UseNfss;
extern u8 KeepTabs;
extern u8 CodePageStyles;
extern u8 EraseTemporaries;
extern u8 UndoRedoFlag;
extern u8 NoClobber;
extern u16 OutputCodePage;
extern CharsetConverter* OutputCharset;
extern CharsetConverter* UserFontSetTable;
extern i8 Verbosity;  // -1 batch, 0 silent, 1 normal, 2 verbose
extern u8 TexCharsMode;
extern u16 WpCharsetChoice;
extern u8 SafeMode;
extern u8 FixSpaces;
extern u8 OptimizeSections;

extern DynString DocumentPassword;
extern DynString InputName;
extern DynString OutputName;  // "-" stands for standard output
extern DynString LogName;
extern DynString FallbackReaderName;  // -force-xxx: used when detection finds no reader
extern DynString ForcedReaderName;    // -FORCE-xxx: detection does not run
extern DynString FigureDir;
extern DynString InputDir;
extern DynString OutputDir;
extern TextList ImageSearchPath;
extern TextList FontList;
extern TextList CounterNames;
extern TextList UserListNames;

// Puts every setting back to its start value; the tests run many parses in one process.
void ResetSettings();
