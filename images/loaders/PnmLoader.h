#pragma once
// The portable bitmap family: P1 and P4 bitmaps (1-bit, 1 = black in the file, white in the raster),
// P2 and P5 gray maps (4, 8 or 16 bits), P3 and P6 pixel maps (RGB of 8 or 16 bits a channel), in
// text or binary form, several images one after another in a file. Samples are scaled from the
// file's maximum value to the full range of the raster's depth. A file cut short keeps the rows
// read; nothing is printed.
#include "images/ImageObj.h"

ImageObj LoadPnmImage(const char* fileName);
