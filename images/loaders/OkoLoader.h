#pragma once
// OKO pictures ("OBR2 Image File"): a 512-byte header with the width, height and number of gray
// levels, then rows of 1, 2, 4, 8 or 16 bits a sample. A file that does not hold every row gives no
// image. Nothing is printed.
#include "images/ImageObj.h"

ImageObj LoadOkoImage(const char* fileName);
