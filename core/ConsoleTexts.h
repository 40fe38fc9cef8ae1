#pragma once
// The console texts: banner, usage and copyright. All go to standard output.
#include "typedfs.h"

// Once per run, and only when Verbosity > 0; a banner suppressed at its first call stays suppressed.
void PrintBanner();
// Lets the next PrintBanner show the banner again, as at the start of a run.
void ResetBanner();
void PrintUsage();
void PrintCopyright();
// '-' for a refused package (negative), '+' for one in use (positive), '*' for one used on demand.
char PackageFlagMark(i8 value);
// The packages that have a help text, with their marks.
void PrintPackageList();
