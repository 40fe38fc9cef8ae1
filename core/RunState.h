#pragma once
// The streams, names and counters of the one conversion that a run performs.
#include <cstdio>

#include "DynString.h"
#include "typedfs.h"

extern DynString StrName;  // intermediate text file: the input name without extension + ".STR"
extern DynString TblName;  // intermediate table file: the same + ".TBL"

extern FILE* InputFile;
extern FILE* StrFile;
extern FILE* TblFile;
extern FILE* LogFile;
extern FILE* OutputFile;
extern FILE* MessageStream;  // warnings and errors of the conversion; standard error unless redirected

// What pass 1 found that the preamble must declare.
extern u8 TwoSided;   // headers, footers or page numbers differ between odd and even pages
extern u8 IndexUsed;  // the document holds index entries

extern i32 UnconvertedCharCount;
extern i32 IgnoredObjectCount;
extern i32 CorruptedObjectCount;

// The last name generated for a picture that has none of its own ("00_img.wpg" before the first).
extern char EmbeddedImageName[16];

// The number of the equation being converted, counted over the whole document; formula warnings name it.
extern int FormulaNumber;

// The program's version text and build date, as the banner, the log and the listing show them.
extern const char* const VersionText;
extern const char* const BuildDate;
