#pragma once
// The console texts: banner, usage and copyright. All go to standard output.
#include "core/Settings.h"

// Once per run, and only when Verbosity > 0; a banner suppressed at its first call stays suppressed.
void PrintBanner();
void PrintUsage();
void PrintCopyright();
// '-' for a refused package, '+' for one in use, '*' for one used on demand.
char PackageFlagMark(PackageState state);
// The packages that have a help text, with their marks.
void PrintPackageList();
