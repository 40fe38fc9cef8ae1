/*
 * Maps the file, checks its length, then widens the samples row by row into a raster that the
 * image receives once filled.
 */
#include "images/loaders/HrzLoader.h"

#include "images/loaders/PictureFile.h"

ImageObj LoadHrzImage(const char* fileName) {
  constexpr u32 width = 256, height = 240;
  ImageObj image;
  MappedInput input;
  if (!OpenPictureFile(fileName, input)) return image;
  const ByteView file = input.View();
  // The copy loop's pointer has no bounds check of its own and relies on this exact size.
  if (file.Size() != u64{width} * height * 3) return image;
  Raster2DBase* raster = MakeRgbRaster2D(width, height, 8);
  if (raster == nullptr) return image;
  const u8* in = file.Bytes().data();
  for (u32 y = 0; y < height; ++y) {
    u8* out = raster->GetRowData(y);
    // 63 becomes 252, not 255; the cast drops the top two bits, so 64 becomes 0.
    for (u32 i = 0; i < 3 * width; ++i) out[i] = static_cast<u8>(*in++ << 2);
  }
  image.AttachRaster(raster);
  return image;
}
