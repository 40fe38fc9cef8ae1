/*
 * Checks the signature, takes the size from the header and copies the rows unchanged once the file
 * is known to hold them all.
 */
#include "images/loaders/OkoLoader.h"

#include <cmath>
#include <cstring>

#include "images/loaders/PictureFile.h"
#include "images/rasters/RasterSize.h"

ImageObj LoadOkoImage(const char* fileName) {
  ImageObj image;
  MappedInput input;
  if (!OpenPictureFile(fileName, input)) return image;
  ByteView file = input.View();
  if (!file.Has(512) || std::memcmp(file.Bytes().data(), "OBR2 Image File", 15) != 0) return image;
  file.Seek(80);
  u16 words[8];
  for (u16& word : words) word = file.LE16();
  const u32 width = words[4], height = words[5], levels = words[6];
  if (levels == 0 || width == 0 || height == 0) return image;
  // 255 levels give log2(256) = 8 bits; the added 0.001 keeps a logarithm that lands just below a
  // whole number from being cut to one bit less.
  const int bits = static_cast<int>(std::log(levels + 1.0) / std::log(2.0) + 0.001);
  const std::optional<u64> rowBytes = RowByteCount(width, bits);
  file.Seek(512);
  // Tested before the raster is made, so the copies below need no check of their own.
  if (!rowBytes || *rowBytes * height > file.Remaining()) return image;
  Raster2DBase* raster = MakeRaster2D(width, height, bits);
  if (raster == nullptr) return image;
  for (u32 y = 0; y < height; ++y) {
    std::memcpy(raster->GetRowData(y), BytesAt(file), *rowBytes);
    file.Skip(*rowBytes);
  }
  image.AttachRaster(raster);
  return image;
}
