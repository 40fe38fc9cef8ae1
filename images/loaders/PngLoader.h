#pragma once
// PNG pictures through libpng. Gray of 1 to 16 bits stays gray at its depth, palette pictures
// become indexed rasters with an 8-bit palette padded to 2^depth entries, RGB of 8 and 16 bits an
// RGB raster; transparency (alpha or tRNS) is composited over white, since the EPS output has no
// alpha. 16-bit samples are stored low byte first like every raster row. An eXIf chunk becomes the
// "Exif" property. Animated files give their default (IDAT) image. Nothing is printed: a file that
// is not PNG gives an empty image, a damaged one the rows decoded before the damage.
#include <cstdio>

#include "images/ImageObj.h"
#include "utils/ByteView.h"

ImageObj LoadPngImage(const char* fileName);
// The same from bytes in memory (a picture a document carries).
ImageObj LoadPngBytes(ByteView bytes);
// The PNG picture from the stream's position on (the picture of an icon); the stream stays open.
ImageObj ReadPngStream(std::FILE* file);
