#include "images/loaders/BmpLoader.h"

#include <cstdio>

#include "images/loaders/BmpBitmap.h"
#include "images/rasters/RasterSize.h"
#include "utils/MappedInput.h"

namespace {

constexpr u64 FileHeaderBytes = 14;

bool Map(const char* fileName, MappedInput& input) {
  if (fileName == nullptr) return false;
  std::FILE* file = std::fopen(fileName, "rb");
  if (file == nullptr) return false;
  const bool taken = input.Take(file);
  std::fclose(file);
  return taken;
}

// The file header at the cursor: "BM", then the position of the rows counted from the header.
bool ReadFileHeader(ByteView& input, u64& bitsOffset) {
  if (!input.Has(FileHeaderBytes) || input.U8() != 'B' || input.U8() != 'M') return false;
  input.Skip(8);  // file size, two reserved words
  bitsOffset = input.LE32();
  return true;
}

}  // namespace

ImageObj LoadBmpImage(const char* fileName) {
  ImageObj image;
  MappedInput mapped;
  if (!Map(fileName, mapped)) return image;
  ByteView input = mapped.View();
  u64 bitsOffset = 0;
  if (!ReadFileHeader(input, bitsOffset)) return image;
  ReadBmpBitmap(image, input, bitsOffset);
  // Further bitmaps, each with its file header, may follow; their offsets count from there. All of
  // them together stay within the raster limit: a few bytes of run-length data can claim a large
  // picture, and a long chain of such bitmaps would claim more than any picture may.
  u64 total = RasterBytesOf(image);
  ImageObj* last = &image;
  while (!input.AtEnd()) {
    const u64 at = input.Position();
    if (!ReadFileHeader(input, bitsOffset)) break;
    auto* next = new ImageObj();
    ReadBmpBitmap(*next, input, bitsOffset != 0 ? at + bitsOffset : 0);
    const u64 bytes = RasterBytesOf(*next);
    if (next->IsEmpty() || bytes > RasterByteLimit() - total) {
      delete next;
      if (bytes > RasterByteLimit() - total) break;
    } else {
      total += bytes;
      last->Next = next;
      last = next;
    }
    // A bitmap that sent the cursor back would be read again and again.
    if (input.Position() <= at) break;
  }
  return image;
}

ImageObj LoadDibImage(const char* fileName) {
  ImageObj image;
  MappedInput mapped;
  if (!Map(fileName, mapped)) return image;
  ByteView input = mapped.View();
  ReadBmpBitmap(image, input, 0);
  return image;
}
