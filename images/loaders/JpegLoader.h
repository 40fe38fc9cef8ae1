#pragma once
// JPEG pictures through libjpeg, always as RGB rasters of 8 bits a channel: gray and YCbCr come out
// as RGB from the library, CMYK and YCCK are turned into RGB here (Adobe files store their inks
// inverted). The Exif block of an APP1 segment becomes the "Exif" property (from its TIFF header
// on), an XMP packet the "XMP" property (the 29-byte namespace identifier with its NUL, then the
// packet). Nothing is printed: data that is not JPEG gives an empty image, a damaged picture the
// rows decoded before the damage.
#include "images/ImageObj.h"
#include "utils/ByteView.h"

ImageObj LoadJpegImage(const char* fileName);
// The same from bytes in memory (a picture a document carries).
ImageObj LoadJpegBytes(ByteView bytes);
// The picture of the JPEG data from the view's cursor to its end (a bitmap stored with JPEG
// compression); the caller owns the raster. Null when not a single row could be decoded.
Raster2DBase* DecodeJpegRaster(const ByteView& data);
