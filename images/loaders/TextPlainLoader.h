#pragma once
// Plain text pictures (.TXT "plain"): blocks of number lines separated by empty lines, each block a
// gray image whose depth fits its largest value (doubles when it holds fractions). A line with a
// single number is no row; ";" starts a comment. A word ends the file, keeping the images before
// it; nothing is printed.
#include "images/ImageObj.h"

ImageObj LoadTextPlainImage(const char* fileName);
