#include "images/loaders/PictureFile.h"

#include <cstdio>
#include <utility>

#include "images/rasters/RasterGeometry.h"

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

namespace {

// The raster cut to the rows held (itself when it holds just those); null when none were held or the
// copy cannot be made. The raster is deleted when it is not the answer.
Raster2DBase* RowsHeld(Raster2DBase* raster, u32 first, u32 held) {
  if (raster == nullptr || held == 0 || (first == 0 && held == raster->RowCount())) {
    if (held == 0) delete raster;
    return held == 0 ? nullptr : raster;
  }
  Raster2DBase* kept = RowsOfRaster(raster, first, held);
  delete raster;
  return kept;
}

}  // namespace

bool AttachRowsHeld(ImageObj& image, Raster2DBase* raster, APalette* palette, u32 first, u32 held, u32 claimed) {
  // The note stays on an image left without a raster too: its reader can tell damage from a bitmap
  // it does not know.
  if (held < claimed) NoteRasterDamage(image, {claimed, first, held});
  raster = RowsHeld(raster, first, held);
  if (raster == nullptr) {
    delete palette;
    return false;
  }
  image.AttachRaster(raster);
  image.AttachPalette(palette);
  return true;
}

bool AppendRowsHeld(ImageChain& images, Raster2DBase* raster, APalette* palette, u32 first, u32 held,
                    u32 claimed) {
  raster = RowsHeld(raster, first, held);
  if (raster == nullptr) {
    delete palette;
    return false;
  }
  images.Append(raster, palette);
  if (held < claimed) NoteRasterDamage(images.Last(), {claimed, first, held});
  return true;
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
