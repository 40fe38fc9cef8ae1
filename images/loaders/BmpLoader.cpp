#include "images/loaders/BmpLoader.h"

#include <utility>

#include "images/loaders/BmpBitmap.h"
#include "images/loaders/PictureFile.h"
#include "images/rasters/RasterSize.h"

namespace {

constexpr u64 FileHeaderBytes = 14;

// The file header at the cursor: "BM", then the position of the rows counted from the header.
bool ReadFileHeader(ByteView& input, u64& bitsOffset) {
  if (!input.Has(FileHeaderBytes) || input.U8() != 'B' || input.U8() != 'M') return false;
  input.Skip(8);  // file size, two reserved words
  bitsOffset = input.LE32();
  return true;
}

}  // namespace

ImageObj LoadBmpImage(const char* fileName) {
  MappedInput mapped;
  if (!OpenPictureFile(fileName, mapped)) return ImageObj();
  return LoadBmpBytes(mapped.View());
}

ImageObj LoadBmpBytes(ByteView input) {
  ImageObj image;
  u64 bitsOffset = 0;
  if (!ReadFileHeader(input, bitsOffset)) return image;
  ReadBmpBitmap(image, input, bitsOffset);
  // Further bitmaps, each with its file header, may follow; their offsets count from there. All of
  // them together stay within the raster limit: a few bytes of run-length data can claim a large
  // picture, and a long chain of such bitmaps would claim more than any picture may.
  u64 total = RasterBytesOf(image);
  ImageChain chain(image);
  while (!input.AtEnd()) {
    const u64 at = input.Position();
    if (!ReadFileHeader(input, bitsOffset)) break;
    ImageObj next;
    ReadBmpBitmap(next, input, bitsOffset != 0 ? at + bitsOffset : 0);
    const u64 bytes = RasterBytesOf(next);
    if (bytes > RasterByteLimit() - total) break;
    if (!next.IsEmpty()) {
      total += bytes;
      chain.Append(std::move(next));
    }
    // A bitmap that sent the cursor back would be read again and again.
    if (input.Position() <= at) break;
  }
  return image;
}

ImageObj LoadDibImage(const char* fileName) {
  ImageObj image;
  MappedInput mapped;
  if (!OpenPictureFile(fileName, mapped)) return image;
  ByteView input = mapped.View();
  ReadBmpBitmap(image, input, 0);
  return image;
}
