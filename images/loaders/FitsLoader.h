#pragma once
// FITS images: header blocks of 80-character cards, then the data, big-endian unless XENDIAN says
// otherwise. A two-axis array gives a gray raster of its sample kind (8, 16, 32, 64 bits, float,
// double), a three-axis array of three planes an RGB raster; rows are stored bottom-up. Signed
// integers are shown offset (the lowest value black), which is also the unsigned picture that a
// BZERO of 2^(bits-1) describes; any other BZERO or BSCALE gives a double raster of the physical
// values. Floating rasters are shown over the range of their data. Image extensions are read too
// (a later image replaces an earlier one). A file cut short keeps the rows read. Nothing is printed.
#include "images/ImageObj.h"

ImageObj LoadFitsImage(const char* fileName);

// Subtract 128 from the first (High: the last) byte of count elements step bytes apart: signed
// big-endian (little-endian) integers become offset values.
void FlipSignedBytes(u8* data, u64 count, u32 step);
void FlipSignedBytesHigh(u8* data, u64 count, u32 step);
