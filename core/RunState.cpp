#include "RunState.h"

#include "FormatInfo.h"

DynString StrName;
DynString TblName;

FILE* InputFile = nullptr;
FILE* StrFile = nullptr;
FILE* TblFile = nullptr;
FILE* LogFile = nullptr;
FILE* OutputFile = nullptr;
FILE* MessageStream = stderr;
FILE* ConsoleStream = stdout;

u8 TwoSided = 0;
u8 IndexUsed = 0;

i32 UnconvertedCharCount = 0;
i32 IgnoredObjectCount = 0;
i32 CorruptedObjectCount = 0;
UnsetUserSymbolTally UnsetUserSymbols;
int FormulaNumber = 0;
char EmbeddedImageName[16] = "00_img.wpg";

FormatInfo DetectedFormat;

const char* const VersionText = VARNELLE_VERSION;
const char* const BuildDate = VARNELLE_BUILD_DATE;
