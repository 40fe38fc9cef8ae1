#pragma once
// Sun rasters: a header of eight big-endian words, an optional colour map, rows padded to 16 bits,
// stored as they are (type 1, and 3 with its red-green-blue order) or run-length encoded (type 2).
// 1 to 8 bits give a gray or indexed raster (without a map a set bit is black, as Sun draws it);
// 24 and 32 bits an RGB raster (the padding byte of 32-bit pixels dropped). A file cut short keeps
// the rows decoded. Nothing is printed.
#include "images/ImageObj.h"

ImageObj LoadSunRasImage(const char* fileName);
