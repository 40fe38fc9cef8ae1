#include "images/loaders/CutLoader.h"

#include <algorithm>
#include <string>
#include <vector>

#include "images/loaders/PictureFile.h"

namespace {

// The bytes that the first row decodes to; 0 when its packets do not fill its length exactly.
u64 FirstRowBytes(ByteView file) {
  u32 length = file.LE16();
  u64 decoded = 0;
  for (;;) {
    const u8 c = file.U8();
    if (file.Failed()) return 0;
    const u32 n = c & 0x7Fu;
    if (n == 0) break;
    const u32 skipped = c > 0x80 ? 1 : n;
    if (!file.Skip(skipped) || length < 1 + skipped) return 0;
    length -= 1 + skipped;
    decoded += n;
  }
  return length == 1 ? decoded : 0;
}

// The side file's name: the extension (after the last "." of the file name) replaced.
std::string SideFileName(const std::string& name, const char* extension) {
  const std::size_t slash = name.find_last_of("/\\:");
  const std::size_t dot = name.rfind('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? name.substr(0, dot) : name) + extension;
}

// The side palette of 2^depth entries; null when there is none or it is no palette.
APalette* ReadSidePalette(const char* fileName, int depth) {
  MappedInput input;
  const std::string name = fileName;
  if (!OpenPictureFile(SideFileName(name, ".PAL").c_str(), input) &&
      !OpenPictureFile(SideFileName(name, ".pal").c_str(), input) &&
      !OpenPictureFile(SideFileName(name, "").c_str(), input))
    return nullptr;
  ByteView file = input.View();
  if (!file.Has(40) || file.Bytes()[0] != 'A' || file.Bytes()[1] != 'H') return nullptr;
  file.Seek(12);
  const u32 entries = std::min<u32>(file.LE16(), 1u << depth);
  APalette* palette = BuildPalette(1u << depth, 8);
  if (palette == nullptr) return nullptr;
  file.Seek(40);
  for (u32 i = 0; i < entries; ++i) {
    // Entries never cross the 512-byte blocks of the file.
    if (512 - file.Position() % 512 < 6) file.Seek((file.Position() / 512 + 1) * 512);
    const u32 r = file.LE16(), g = file.LE16(), b = file.LE16();
    if (file.Failed()) break;
    palette->SetRGB(i, {std::min(r, 255u), std::min(g, 255u), std::min(b, 255u), 0});
  }
  if (IsGrayPalette(palette, depth)) {
    delete palette;
    return nullptr;
  }
  return palette;
}

}  // namespace

ImageObj LoadCutImage(const char* fileName) {
  ImageObj image;
  MappedInput input;
  if (!OpenPictureFile(fileName, input)) return image;
  ByteView file = input.View();
  const u16 width = file.LE16(), height = file.LE16(), reserved = file.LE16();
  if (file.Failed() || width == 0 || height == 0 || reserved != 0) return image;
  const u64 rowBytes = FirstRowBytes(file.Rest());
  int depth = 0;
  if (rowBytes == width)
    depth = 8;
  else if (rowBytes * 2 == width)
    depth = 4;
  else if (rowBytes * 8 == width)
    depth = 1;
  else
    return image;
  Raster2DBase* raster = MakeRaster2D(width, height, depth);
  if (raster == nullptr) return image;
  const u64 stored = std::min<u64>(rowBytes, raster->ByteCount());
  bool more = true;
  // The rows the data reached, the last perhaps in part: the rest are not made up.
  u32 held = 0;
  for (u32 y = 0; y < height && more; ++y) {
    file.LE16();
    u8* out = raster->GetRowData(y);
    u64 x = 0;
    for (;;) {
      const u8 c = file.U8();
      if (file.Failed()) {
        more = false;
        break;
      }
      const u32 n = c & 0x7Fu;
      if (n == 0) break;
      if (c > 0x80) {
        const u8 value = file.U8();
        for (u32 i = 0; i < n && x < stored; ++i) out[x++] = value;
      } else {
        const u64 have = std::min<u64>(n, file.Remaining());
        for (u64 i = 0; i < have && x < stored; ++i) out[x++] = BytesAt(file)[i];
        file.Skip(have);
        if (have < n) {
          more = false;
          break;
        }
      }
    }
    if (more || x > 0) held = y + 1;
  }
  AttachRowsHeld(image, raster, ReadSidePalette(fileName, depth), 0, held, height);
  return image;
}
