#pragma once
// Pixel lists (.TXT "gm", as GraphicsMagick and ImageMagick write them): one pixel a line as
// "x,y: (r,g,b)", "#" lines are comments; a line at 0,0 after the first starts the next image. RGB
// of 8 bits a channel, or 16 when a value passes 255. A malformed line ends the file, keeping the
// images before it; nothing is printed.
#include "images/ImageObj.h"

ImageObj LoadTextGmImage(const char* fileName);
