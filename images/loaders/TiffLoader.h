#pragma once
// Baseline TIFF with uncompressed strips, either byte order: an image per directory, in a chain.
// Gray of 1 to 64 bits, palette pictures (16-bit colour maps; a gray ramp is dropped), RGB and RGBA
// of 8, 16 or 32 bits a channel, interleaved. WhiteIsZero is inverted; orientations 2 to 4 are put
// right. A compressed, tiled or plane-separated directory gives no image; the chain ends at a
// directory already visited. Strips that the file cuts short end the rows (the raster holds the
// rows there are). Nothing is printed.
#include "images/ImageObj.h"

ImageObj LoadTiffImage(const char* fileName);
