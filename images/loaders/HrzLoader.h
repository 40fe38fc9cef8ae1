#pragma once
// Slow-scan television HRZ pictures: 256 x 240 pixels of 6-bit red, green and blue, nothing else in
// the file (exactly 184320 bytes). Nothing is printed.
#include "images/ImageObj.h"

ImageObj LoadHrzImage(const char* fileName);
