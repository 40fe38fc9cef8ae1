#pragma once
// ZSoft PCX pictures, run-length encoded or not: 1, 2, 4 and 8 bits in one plane, bit planes that
// make up 2- to 8-bit indices (plane 0 the lowest bit), and 8-bit planes of RGB or RGBA. The
// palette is the header's 16 colours for 2- and 4-bit pictures, the 256 colours after the data for
// 8-bit ones; 1-bit pictures are black and white (1 = white). A header whose right edge lies left
// of its left edge gives no image; a file cut short keeps the rows decoded. Nothing is printed.
#include "images/ImageObj.h"

ImageObj LoadPcxImage(const char* fileName);
