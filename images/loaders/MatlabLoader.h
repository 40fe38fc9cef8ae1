#pragma once
// MATLAB matrices as gray pictures that keep their sample type. Level 5 (".MAT"): the first
// element must be an uncompressed real matrix of doubles, singles or unsigned 8, 16, 32-bit
// integers (logical arrays as 1 bit), two-dimensional or with a third dimension of 3 (red, green,
// blue planes: an RGB raster of 8 bits a channel); element (row y, column x) is pixel (x, y).
// Level 4 (".MAT" "r4"): a full real matrix of any numeric type, either byte order, whose columns
// become the raster's rows. Floating rasters are shown over their data's range. Nothing is
// printed; a file without the whole matrix gives what its complete columns hold (level 5) or
// nothing (level 4).
#include "images/ImageObj.h"

ImageObj LoadMatlab5Image(const char* fileName);
ImageObj LoadMatlab4Image(const char* fileName);
