#include "images/loaders/PcxLoader.h"

#include <algorithm>
#include <vector>

#include "images/loaders/PictureFile.h"
#include "images/rasters/RasterSize.h"

namespace {

// The byte stream of the lines: runs of 0xC0 | count may run on from one line into the next.
class PcxBytes {
 public:
  PcxBytes(ByteView& file, bool runLength) : file_(file), runLength_(runLength) {}
  // False when the file ends before the line is full; the line keeps what it got.
  bool Line(u8* line, u32 length) {
    if (!runLength_) {
      const u64 have = std::min<u64>(length, file_.Remaining());
      std::copy_n(file_.Bytes().data() + file_.Position(), have, line);
      std::fill(line + have, line + length, 0);
      file_.Skip(have);
      reached_ = static_cast<u32>(have);
      return have == length;
    }
    u32 at = 0;
    while (at < length) {
      reached_ = at;
      if (left_ == 0) {
        // The part of the line that the file does not reach stays 0.
        if (file_.AtEnd()) return Ended(line + at, line + length);
        const u8 b = file_.U8();
        if (b >= 0xC0) {
          left_ = b & 0x3Fu;
          if (file_.AtEnd()) return Ended(line + at, line + length);
          value_ = file_.U8();
        } else {
          left_ = 1;
          value_ = b;
        }
      }
      const u32 n = std::min(left_, length - at);
      std::fill_n(line + at, n, value_);
      at += n;
      left_ -= n;
    }
    reached_ = length;
    return true;
  }
  // The bytes of the line read last that the file reached.
  u32 Reached() const { return reached_; }

 private:
  static bool Ended(u8* from, u8* to) {
    std::fill(from, to, 0);
    return false;
  }

  ByteView& file_;
  bool runLength_;
  u32 left_ = 0;
  u8 value_ = 0;
  u32 reached_ = 0;
};

// The 256-colour palette: the byte 12 after the image data, or 769 bytes before the end of the
// file where writers put it.
APalette* ReadTrailingPalette(const ByteView& file, u64 after) {
  const std::span<const u8> bytes = file.Bytes();
  u64 at = 0;
  if (after + 769 <= bytes.size() && bytes[after] == 12)
    at = after + 1;
  else if (bytes.size() >= 769 + 128 && bytes[bytes.size() - 769] == 12)
    at = bytes.size() - 768;
  else
    return nullptr;
  APalette* palette = BuildPalette(256, 8);
  if (palette == nullptr) return nullptr;
  for (u32 i = 0; i < 256; ++i, at += 3) palette->SetRGB(i, {bytes[at], bytes[at + 1], bytes[at + 2], 0});
  return palette;
}

}  // namespace

ImageObj LoadPcxImage(const char* fileName) {
  ImageObj image;
  MappedInput input;
  if (!OpenPictureFile(fileName, input)) return image;
  ByteView file = input.View();
  if (!file.Has(128)) return image;
  const u8 manufacturer = file.U8();
  file.U8();
  const u8 encoding = file.U8();
  const u8 bits = file.U8();
  const u16 xmin = file.LE16(), ymin = file.LE16(), xmax = file.LE16(), ymax = file.LE16();
  file.Skip(4);
  const u8* headerColours = file.Bytes().data() + 16;
  file.Seek(65);
  const u8 planes = file.U8();
  const u16 lineBytes = file.LE16();
  file.Seek(128);
  if (manufacturer != 10 || encoding > 1 || xmax < xmin || ymax < ymin || planes == 0 || lineBytes == 0) return image;
  const u32 width = u32{xmax} - xmin + 1, height = u32{ymax} - ymin + 1;

  Raster2DBase* raster = nullptr;
  const bool channels = bits == 8 && (planes == 3 || planes == 4);
  if (planes == 3 && bits == 8)
    raster = MakeRgbRaster2D(width, height, 8);
  else if (planes == 4 && bits == 8)
    raster = MakeRgbaRaster2D(width, height, 8);
  else if (bits == 1 || planes == 1)
    raster = MakeRaster2D(width, height, RoundPlanes(bits * planes));
  if (raster == nullptr) return image;
  const int depth = raster->GetPlanes();

  // One plane's line as the file holds it, and one raster row's worth of it.
  const u64 planeRow = *RowByteCount(width, bits);
  std::vector<u8> line(std::max({u64{lineBytes}, planeRow, raster->ByteCount()}));
  std::vector<u8> row(raster->ByteCount());
  PcxBytes bytes(file, encoding == 1);
  bool more = true;
  // The rows the data reached, the last perhaps in part.
  u32 held = 0;
  for (u32 y = 0; y < height && more; ++y) {
    u8* out = raster->GetRowData(y);
    for (u32 p = 0; p < planes && more; ++p) {
      more = bytes.Line(line.data(), lineBytes);
      if (more || p > 0 || bytes.Reached() > 0) held = y + 1;
      if (lineBytes < planeRow) std::fill(line.begin() + lineBytes, line.end(), 0);
      if (planes == 1) {
        std::copy_n(line.data(), raster->ByteCount(), out);
      } else if (channels) {
        for (u32 x = 0; x < width; ++x) out[u64{x} * planes + p] = line[x];
      } else if (bits == 1) {
        // Plane p is bit p of the index.
        for (u32 x = 0; x < width; ++x) {
          if ((line[x / 8] >> (7 - x % 8) & 1) == 0) continue;
          if (depth == 8)
            out[x] |= static_cast<u8>(1u << p);
          else if (depth == 4)
            out[x / 2] |= static_cast<u8>(1u << p << (x % 2 == 0 ? 4 : 0));
          else if (depth == 2)
            out[x / 4] |= static_cast<u8>(1u << p << (6 - 2 * (x % 4)));
        }
      }
    }
    // The fourth channel holds the complement of the alpha.
    if (planes == 4 && bits == 8)
      for (u32 x = 0; x < width; ++x) out[4 * u64{x} + 3] = static_cast<u8>(255 - out[4 * u64{x} + 3]);
  }

  APalette* palette = nullptr;
  if (depth == 8 && planes == 1) {
    palette = ReadTrailingPalette(file, file.Position());
  } else if (depth == 2 || depth == 4) {
    palette = BuildPalette(1u << depth, 8);
    if (palette != nullptr)
      for (u32 i = 0; i < palette->Size; ++i)
        palette->SetRGB(i, {headerColours[3 * i], headerColours[3 * i + 1], headerColours[3 * i + 2], 0});
  }
  if (palette != nullptr && IsGrayPalette(palette, depth)) {
    delete palette;
    palette = nullptr;
  }
  AttachRowsHeld(image, raster, palette, 0, held, height);
  return image;
}
