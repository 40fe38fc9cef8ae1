#pragma once
// An image chain as one single-page Encapsulated PostScript file (EPSF-2.0): the common bounding
// box, the prolog parts the pictures need, and each image in its own saved state.
#include <cstdio>

#include "images/ImageObj.h"

// 0 when written; -5 for an empty chain (no file is made); -1 when the file cannot be created or
// written completely (a partly written file is removed).
int WriteImageEPS(const char* fileName, const ImageObj& image);
// The same onto an open stream, titled title, with the header comment lines in comments (each
// ending in a line feed) after the %%Creator line; the stream stays open. 0 when everything was
// written, -1 when the stream reports an error, -5 for an empty chain (nothing is written).
int WriteImageEPS(std::FILE* file, const char* title, const ImageObj& image, const char* comments = "");
// True when x lies within 0.005 of the whole number that x + 0.5 truncates to.
bool IsNearInteger(double x);
