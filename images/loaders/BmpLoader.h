#pragma once
// Windows bitmaps: ".BMP" and ".RLE" files (one bitmap behind a file header, or several such files
// one after the other: a chain) and ".DIB" files (a bitmap without file header). Nothing is
// printed; a file that is not a bitmap gives an empty image.
#include "images/ImageObj.h"
#include "utils/ByteView.h"

ImageObj LoadBmpImage(const char* fileName);
// The same from bytes in memory (a picture a document carries).
ImageObj LoadBmpBytes(ByteView bytes);
ImageObj LoadDibImage(const char* fileName);
