/*
 * Reads four little-endian 16-bit words, takes the second as width and the fourth as height, and
 * copies the 1-bit rows unchanged into a raster. A failed check returns an image with no raster
 * attached.
 */
#include "images/loaders/ArtLoader.h"

#include <cstring>

#include "images/loaders/PictureFile.h"

ImageObj LoadArtImage(const char* fileName) {
  ImageObj image;
  MappedInput input;
  if (!OpenPictureFile(fileName, input)) return image;
  ByteView file = input.View();
  file.LE16();
  const u16 width = file.LE16();
  file.LE16();
  const u16 height = file.LE16();
  // One test covers all four reads above, so a file shorter than its header ends here.
  if (file.Failed() || width == 0 || height == 0) return image;
  const u64 rowBytes = (u64{width} + 7) / 8;
  // A width of 17 needs 3 bytes and is stored in 4; a width of 16 needs 2 and gets no padding.
  const u64 stride = rowBytes + (rowBytes & 1);
  // The exact match also guarantees that the loop below finds every row in the file, so it needs
  // no checks of its own.
  if (file.Size() != stride * height + 8) return image;
  Raster2DBase* raster = MakeRaster2D(width, height, 1);
  if (raster == nullptr) return image;
  for (u32 y = 0; y < height; ++y) {
    // Copies the row without its padding byte, while the skip passes over the whole stride.
    std::memcpy(raster->GetRowData(y), BytesAt(file), rowBytes);
    file.Skip(stride);
  }
  image.AttachRaster(raster);
  return image;
}
