#pragma once
// GIF pictures (87a and 89a) with their own LZW decoder: every image of the file becomes an indexed
// raster of 1, 2, 4 or 8 bits with its local palette, or the global one that the images without a
// local table share; one image of the chain per frame, in file order, placed at 5 pixels a
// millimetre with the y axis upward. Comment extensions become the property "comment" of the last
// image read. A damaged image keeps the pixels decoded before the damage; nothing is printed.
#include "images/ImageObj.h"

ImageObj LoadGifImage(const char* fileName);
