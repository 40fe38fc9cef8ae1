#pragma once
#include <cstdio>

#include "utils/DynString.h"

// The three sources of settings, applied in this order: the environment, the command line, and the
// configuration file that an option names.

// Applies the arguments from index 1 on. A lone "-" is a plain argument (standard output as the
// output name) and "--" ends the switches. Information options ("-v", "--help", "-copyright") end
// the program here.
int ParseOptions(int argc, const char* const* argv);
// Options from the environment variable "varnelle" (or "VARNELLE"), and "noclobber". The variable
// carries switches only: a file name in it is warned about and ignored.
void ReadEnvironmentOptions();
// True when the command line or the environment variable holds a lone "-", the name of standard
// output, anywhere: what the options print must then stay off standard output from the start.
bool ArgumentsNameStandardOutput(int argc, const char* const* argv);
// The "[Fonts]" section of a configuration file goes into FontList.
void ReadStyleFile(const char* name);
// Derives the input, output and figure directories and creates the figure directory.
void PrepareFigureDir();
// The picture folder as the LaTeX names it (\FigDir): relative to the output where it lies below it.
DynString FigureDirForLatex();
void PrintImageFormats();
// Prints the picture formats into the version line (versionLine) or the "-help images" list. The
// image library is not part of the core: the program sets this when it links one in.
using ImageFormatPrinter = void (*)(std::FILE* stream, bool versionLine);
extern ImageFormatPrinter PrintImageFormatEntries;
