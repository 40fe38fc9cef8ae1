#pragma once
// Wireless bitmaps (WBMP type 0): width and height as multi-byte integers, then 1-bit rows, 1 for
// white. A file cut short keeps the rows it holds; nothing is printed.
#include "images/ImageObj.h"

ImageObj LoadWbmpImage(const char* fileName);
