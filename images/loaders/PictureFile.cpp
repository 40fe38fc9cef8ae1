#include "images/loaders/PictureFile.h"

#include <cstdio>
#include <utility>

bool OpenPictureFile(const char* fileName, MappedInput& input) { return input.OpenRegular(fileName); }

ImageObj& ImageChain::Next() {
  if (last_ == nullptr && first_.Raster == nullptr) {
    last_ = &first_;
    return first_;
  }
  ImageObj* last = last_ != nullptr ? last_ : &first_;
  while (last->Next != nullptr) last = last->Next;
  last->Next = new ImageObj;
  last_ = last->Next;
  return *last_;
}

void ImageChain::Append(Raster2DBase* raster, APalette* palette) {
  ImageObj& image = Next();
  image.AttachRaster(raster);
  image.AttachPalette(palette);
}

void ImageChain::Append(ImageObj&& image) {
  ImageObj* at;
  if (last_ == nullptr && first_.Raster == nullptr) {
    first_ = image;  // shares the rasters, palettes and properties; image lets go of its own
    at = &first_;
  } else {
    ImageObj* last = &Last();
    while (last->Next != nullptr) last = last->Next;
    last->Next = new ImageObj(std::move(image));
    at = last->Next;
  }
  while (at->Next != nullptr) at = at->Next;
  last_ = at;
}

void PackSamples(u8* row, const u8* samples, u32 n, int planes) {
  if (planes == 8) {
    for (u32 i = 0; i < n; ++i) row[i] = samples[i];
    return;
  }
  const u32 perByte = 8 / static_cast<u32>(planes);
  const u8 mask = static_cast<u8>((1u << planes) - 1);
  for (u32 i = 0; i < n; i += perByte) {
    u32 byte = 0;
    for (u32 k = 0; k < perByte; ++k) {
      byte <<= planes;
      if (i + k < n) byte |= samples[i + k] & mask;
    }
    row[i / perByte] = static_cast<u8>(byte);
  }
}
