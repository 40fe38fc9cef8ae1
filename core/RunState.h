#pragma once
// The streams, names and counters of the one conversion that a run performs.
#include <bitset>
#include <cstdio>

#include "DynString.h"
#include "typedfs.h"

// The intermediate text and table files: unique names made from the input's base name, ending in
// ".STR" and ".TBL"; empty until the run has created them.
extern DynString StrName;
extern DynString TblName;

extern FILE* InputFile;
extern FILE* StrFile;
extern FILE* TblFile;
extern FILE* LogFile;
extern FILE* OutputFile;
extern FILE* MessageStream;  // warnings and errors of the conversion; standard error unless redirected
// Banner, prompts and progress: standard output, or standard error when the document itself goes
// to standard output, which must then hold nothing else.
extern FILE* ConsoleStream;

// What pass 1 found that the preamble must declare.
extern u8 TwoSided;   // headers, footers or page numbers differ between odd and even pages
extern u8 IndexUsed;  // the document holds index entries

extern i32 UnconvertedCharCount;
extern i32 IgnoredObjectCount;
extern i32 CorruptedObjectCount;

// The user-defined symbols met while no font set (-CurrentFontSet) gives their characters. A
// document set in such a font holds one for nearly every character: each symbol is warned about
// once, and the characters are counted for the log.
struct UnsetUserSymbolTally {
  std::bitset<256> warned;
  i32 characters = 0;
};
extern UnsetUserSymbolTally UnsetUserSymbols;

// The last name generated for a picture that has none of its own ("00_img.wpg" before the first).
extern char EmbeddedImageName[16];

// The number of the equation being converted, counted over the whole document; formula warnings name it.
extern int FormulaNumber;

// The program's version text and build date, as the banner, the log and the listing show them.
extern const char* const VersionText;
extern const char* const BuildDate;
