/*
 * Decodes one packed byte stream into a raster of fixed size through a row filler: the leading
 * bytes choose where the data starts, and a run may cross from one row into the next.
 */
#include "images/loaders/MacPaintLoader.h"

#include "images/loaders/PictureFile.h"

ImageObj LoadMacPaintImage(const char* fileName) {
  constexpr u32 width = 576, height = 720;
  ImageObj image;
  MappedInput input;
  if (!OpenPictureFile(fileName, input)) return image;
  ByteView file = input.View();
  const u8 first = file.U8(), second = file.U8();
  if (file.Failed() || first != 0) return image;
  if (!file.Seek(second != 0 ? 640 : 512)) return image;
  Raster2DBase* raster = MakeRaster2D(width, height, 1);
  if (raster == nullptr) return image;
  InvertedRowFiller rows(*raster);
  while (!rows.Full() && !file.AtEnd()) {
    const u8 c = file.U8();
    if (c >= 1 && c <= 127) {
      for (u32 n = c + 1u; n > 0 && !rows.Full() && !file.AtEnd(); --n) rows.Put(file.U8());
    } else {
      const u8 value = file.U8();
      if (file.Failed()) break;
      // A count byte of 254 gives (257 - 254) & 0xFF = 3 copies; 0 wraps round to 1 copy and 128
      // gives 129.
      for (u32 n = (257u - c) & 0xFF; n > 0 && !rows.Full(); --n) rows.Put(value);
    }
  }
  image.AttachRaster(raster);
  return image;
}
