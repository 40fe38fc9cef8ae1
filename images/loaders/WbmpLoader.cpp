#include "images/loaders/WbmpLoader.h"

#include <cstring>

#include "images/loaders/PictureFile.h"

namespace {

// Groups of 7 bits, the most significant first, up to a byte with its top bit clear; false at the
// end of the file or for a number beyond 32 bits.
bool ReadMultiByteInt(ByteView& file, u32& value) {
  u64 v = 0;
  for (;;) {
    const u8 b = file.U8();
    if (file.Failed()) return false;
    v = v << 7 | (b & 0x7Fu);
    if (v > 0xFFFFFFFFu) return false;
    if ((b & 0x80) == 0) break;
  }
  value = static_cast<u32>(v);
  return true;
}

}  // namespace

ImageObj LoadWbmpImage(const char* fileName) {
  ImageObj image;
  MappedInput input;
  if (!OpenPictureFile(fileName, input)) return image;
  ByteView file = input.View();
  u32 type = 1, width = 0, height = 0;
  if (!ReadMultiByteInt(file, type) || type != 0 || file.U8() != 0 || file.Failed()) return image;
  if (!ReadMultiByteInt(file, width) || !ReadMultiByteInt(file, height) || width == 0 || height == 0) return image;
  Raster2DBase* raster = MakeRaster2D(width, height, 1);
  if (raster == nullptr) return image;
  const u64 rowBytes = raster->ByteCount();
  for (u32 y = 0; y < height && file.Has(rowBytes); ++y) {
    std::memcpy(raster->GetRowData(y), BytesAt(file), rowBytes);
    file.Skip(rowBytes);
  }
  image.AttachRaster(raster);
  return image;
}
