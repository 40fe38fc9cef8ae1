#pragma once
// MacPaint pictures (.MAC): 576 x 720 pixels of 1 bit (1 black in the file, white in the raster),
// PackBits rows after a 512-byte header, or 640 bytes with a MacBinary header first. A file cut
// short keeps the rows decoded; nothing is printed.
#include "images/ImageObj.h"

ImageObj LoadMacPaintImage(const char* fileName);
