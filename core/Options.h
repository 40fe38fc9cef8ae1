#pragma once
// The three sources of settings, applied in this order: the environment, the command line, and the
// configuration file that an option names.

// Applies the arguments from index 1 on. Information options ("-v", "--help", "-copyright") end
// the program here.
int ParseOptions(int argc, const char* const* argv);
// Options from the environment variable "varnelle" (or "VARNELLE"), and "noclobber".
void ReadEnvironmentOptions();
// The "[Fonts]" section of a configuration file goes into FontList.
void ReadStyleFile(const char* name);
// Derives the input, output and figure directories and creates the figure directory.
void PrepareFigureDir();
void PrintImageFormats();
