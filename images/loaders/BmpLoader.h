#pragma once
// Windows bitmaps: ".BMP" and ".RLE" files (one bitmap behind a file header, or several such files
// one after the other: a chain) and ".DIB" files (a bitmap without file header). Nothing is
// printed; a file that is not a bitmap gives an empty image.
#include "images/ImageObj.h"

ImageObj LoadBmpImage(const char* fileName);
ImageObj LoadDibImage(const char* fileName);
