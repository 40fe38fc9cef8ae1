#pragma once
// Dr. Halo CUT pictures: run-length rows of 1, 4 or 8 bits (told by the first row's length), with a
// palette from the side file of the same name and the extension ".PAL" (or ".pal", or none). A
// gray-ramp palette is dropped. A file cut short keeps the rows decoded; nothing is printed.
#include "images/ImageObj.h"

ImageObj LoadCutImage(const char* fileName);
