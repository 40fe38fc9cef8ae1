#pragma once
// Device-independent bitmaps, the pictures of BMP, DIB and ICO files and of metafile bitmap
// records: an information header (12 to 124 bytes), colour masks, a palette and the pixel rows,
// uncompressed, run-length coded (RLE8, RLE4), in bit fields or JPEG. Rows are kept as stored where
// the library's rows have the same layout (indexed and gray depths, 5-6-5), else turned into RGB or
// RGBA of 8 or 16 bits a channel. Rows are bounded by the data that is there: a cut bitmap gives
// the rows it holds, run-length data the rows up to the last one its codes reached, with the note
// of the damage (RasterDamage); no row at all gives no raster.
#include "images/ImageObj.h"
#include "utils/ByteView.h"

// The fields of an information header that the pixels depend on.
struct DibHeader {
  u32 size = 0;  // of the information header; 12 for the core header
  i64 width = 0;
  i64 height = 0;  // negative: rows stored top first
  u16 bits = 0;
  u32 compression = 0;  // 0 none, 1 RLE8, 2 RLE4, 3 bit fields, 4 JPEG, 6 bit fields with alpha
  u32 coloursUsed = 0;
  u32 masks[4] = {};  // red, green, blue, alpha
};

// Where a component lies in a pixel: scaling the field by Scale and keeping the top byte maps any
// field width onto 0-255.
struct MaskShift {
  explicit MaskShift(u32 mask);
  u8 Component(u32 pixel) const { return static_cast<u8>((((pixel & Mask) >> Shift) * Scale) >> 24); }

  u32 Mask = 0;
  u8 Shift = 0;   // zero bits below the mask
  u8 Width = 0;   // one bits from there on
  u32 Scale = 0;  // 0xFFFFFFFF / (Mask >> Shift); 0 for an empty mask
};

// Reads the bitmap whose information header starts at the input's cursor into the image (raster
// and palette). bitsOffset 0: the rows follow the palette; otherwise the position of the rows in
// the input. The cursor ends behind what was read. Nothing is attached when the header is not
// understood.
void ReadBmpBitmap(ImageObj& image, ByteView& input, u64 bitsOffset);

// The bytes the image's raster takes, as the raster limit counts them; chains of bitmaps keep
// their sum within the limit.
u64 RasterBytesOf(const ImageObj& image);

// The palette and rows of a bitmap whose header (and masks) have been read, the cursor standing at
// its palette; icons read their headers themselves.
void ReadDibPixels(ImageObj& image, ByteView& input, const DibHeader& header, u64 bitsOffset);
