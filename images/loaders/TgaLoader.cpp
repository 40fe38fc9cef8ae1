#include "images/loaders/TgaLoader.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

#include "images/loaders/PictureFile.h"
#include "images/rasters/RasterGeometry.h"
#include "images/rasters/RasterSize.h"

namespace {

struct TgaHeader {
  u8 idLength = 0;
  u8 mapType = 0;
  u8 imageType = 0;
  u16 mapFirst = 0;
  u16 mapLength = 0;
  u8 mapEntryBits = 0;
  u16 width = 0;
  u16 height = 0;
  u8 depth = 0;
  u8 descriptor = 0;
};

bool ReadHeader(ByteView& file, TgaHeader& h) {
  if (!file.Has(18)) return false;
  h.idLength = file.U8();
  h.mapType = file.U8();
  h.imageType = file.U8();
  h.mapFirst = file.LE16();
  h.mapLength = file.LE16();
  h.mapEntryBits = file.U8();
  file.Skip(4);  // origin
  h.width = file.LE16();
  h.height = file.LE16();
  h.depth = file.U8();
  h.descriptor = file.U8();
  if (h.mapType > 1) return false;
  const bool runLength = h.imageType >= 9;
  switch (h.imageType) {
    case 1:
    case 2:
    case 3: break;
    case 9:
    case 10:
    case 11: break;
    default: return false;
  }
  // Run-length packets hold whole pixels of 1 to 4 bytes.
  if (runLength && h.depth != 8 && h.depth != 15 && h.depth != 16 && h.depth != 24 && h.depth != 32) return false;
  return true;
}

// How a row of the file becomes a row of the raster.
enum class RowForm { Copy, Bgr, Bgra, Rgb555, GrayLowByte };

RowForm FormOf(const TgaHeader& h) {
  const bool trueColour = h.imageType == 2 || h.imageType == 10;
  const bool gray = h.imageType == 3 || h.imageType == 11;
  if (trueColour && h.depth == 24) return RowForm::Bgr;
  if (trueColour && h.depth == 32) return RowForm::Bgra;
  if (trueColour && (h.depth == 15 || h.depth == 16)) return RowForm::Rgb555;
  // Gray with alpha: the gray byte is the picture, the alpha byte is dropped.
  if (gray && h.depth == 16) return RowForm::GrayLowByte;
  return RowForm::Copy;
}

Raster2DBase* MakeRaster(const TgaHeader& h, RowForm form) {
  switch (form) {
    case RowForm::Bgr:
    case RowForm::Rgb555: return MakeRgbRaster2D(h.width, h.height, 8);
    case RowForm::Bgra: return MakeRgbaRaster2D(h.width, h.height, 8);
    case RowForm::GrayLowByte: return MakeRaster2D(h.width, h.height, 8);
    case RowForm::Copy: break;
  }
  if (h.depth == 32) return MakeRgbaRaster2D(h.width, h.height, 8);
  if (h.depth == 24) return MakeRgbRaster2D(h.width, h.height, 8);
  return MakeRaster2D(h.width, h.height, h.depth);
}

u8 Widen5(u32 v) { return static_cast<u8>((v & 31) << 3 | (v & 31) >> 2); }

void ConvertRow(RowForm form, const u8* in, u8* out, u32 width, u64 rowBytes) {
  switch (form) {
    case RowForm::Copy: std::memcpy(out, in, rowBytes); return;
    case RowForm::Bgr:
      for (u32 x = 0; x < width; ++x, in += 3, out += 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
      }
      return;
    case RowForm::Bgra:
      for (u32 x = 0; x < width; ++x, in += 4, out += 4) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = static_cast<u8>(255 - in[3]);
      }
      return;
    case RowForm::Rgb555:
      for (u32 x = 0; x < width; ++x, in += 2, out += 3) {
        const u32 v = u32{in[0]} | u32{in[1]} << 8;
        out[0] = Widen5(v >> 10);
        out[1] = Widen5(v >> 5);
        out[2] = Widen5(v);
      }
      return;
    case RowForm::GrayLowByte:
      for (u32 x = 0; x < width; ++x) out[x] = in[2 * x];
      return;
  }
}

// The colour map as a palette of 2^depth entries; entries beyond the palette are not stored. Null
// when the image has no palette (a depth above 8) or it cannot be made.
APalette* ReadColourMap(ByteView map, const TgaHeader& h, bool wanted) {
  if (!wanted || h.depth == 0 || h.depth > 8) return nullptr;
  const u32 entries = 1u << h.depth;
  APalette* palette = BuildPalette(entries, 8);
  if (palette == nullptr) return nullptr;
  const u32 bytes = (h.mapEntryBits + 7u) / 8;
  for (u32 i = 0; i < h.mapLength; ++i) {
    const u32 index = u32{h.mapFirst} + i;
    if (index >= entries) break;
    RgbRecord rgb;
    if (bytes == 2) {
      const u32 v = map.LE16();
      rgb = {Widen5(v >> 10), Widen5(v >> 5), Widen5(v), 0};
    } else if (bytes == 3 || bytes == 4) {
      rgb.B = map.U8();
      rgb.G = map.U8();
      rgb.R = map.U8();
      if (bytes == 4) map.U8();
    } else {
      break;  // entries of other sizes stay black
    }
    if (map.Failed()) break;
    palette->SetRGB(index, rgb);
  }
  return palette;
}

// The raster rows in the order the file gives them: bottom first, with the interleaves.
class RowOrder {
 public:
  RowOrder(u32 height, u32 interleave) : height_(height), interleave_(interleave), row_(height - 1) {}
  // The row to fill, or false when the order has no more rows.
  bool Current(u32& row) const {
    row = row_;
    return valid_;
  }
  void Advance() {
    const i64 row = row_;
    i64 next = row - 1;
    if (interleave_ == 1) next = row <= 1 ? i64{height_} - 2 : row - 2;
    if (interleave_ == 2) {
      if (row <= 3) {
        ++restarts_;
        next = restarts_ <= 3 ? i64{height_} - 1 - restarts_ : -1;
      } else {
        next = row - 4;
      }
    }
    valid_ = next >= 0 && next < i64{height_} && ++filled_ < height_;
    row_ = valid_ ? static_cast<u32>(next) : 0;
  }

 private:
  u32 height_, interleave_;
  u32 row_;
  u32 filled_ = 0;
  u32 restarts_ = 0;
  bool valid_ = true;
};

// Run-length packets into the file-form rows; packets continue across rows. False at the end of
// the data, the row then kept with the pixels it got.
class RunLengthRows {
 public:
  RunLengthRows(ByteView& file, u32 pixelBytes) : file_(file), pixelBytes_(pixelBytes) {}
  bool Fill(u8* row, u32 width) {
    // Pixels that the file does not reach stay 0.
    std::memset(row, 0, u64{width} * pixelBytes_);
    u32 x = 0;
    reached_ = 0;
    while (x < width) {
      reached_ = x;
      if (left_ == 0) {
        const u8 head = file_.U8();
        if (file_.Failed()) return false;
        left_ = (head & 0x7Fu) + 1;
        repeat_ = (head & 0x80) != 0;
        if (repeat_ && !ReadPixel()) return false;
      }
      const u32 n = left_ < width - x ? left_ : width - x;
      u8* out = row + u64{x} * pixelBytes_;
      if (repeat_) {
        for (u32 i = 0; i < n; ++i, out += pixelBytes_) std::memcpy(out, pixel_, pixelBytes_);
      } else {
        // A literal packet's pixels are copied at once, as far as the file holds them.
        const u64 want = u64{n} * pixelBytes_;
        const u64 have = want <= file_.Remaining() ? want : file_.Remaining() / pixelBytes_ * pixelBytes_;
        std::memcpy(out, BytesAt(file_), have);
        file_.Skip(have);
        if (have < want) {
          reached_ = x + static_cast<u32>(have / pixelBytes_);
          file_.Skip(file_.Remaining() + 1);
          return false;
        }
      }
      x += n;
      left_ -= n;
    }
    reached_ = width;
    return true;
  }
  // The pixels of the row filled last that the data reached.
  u32 Reached() const { return reached_; }

 private:
  bool ReadPixel() {
    if (!file_.Has(pixelBytes_)) {
      file_.Skip(pixelBytes_);
      return false;
    }
    for (u32 i = 0; i < pixelBytes_; ++i) pixel_[i] = file_.U8();
    return true;
  }
  ByteView& file_;
  u32 pixelBytes_;
  u32 left_ = 0;
  bool repeat_ = false;
  u8 pixel_[4] = {};
  u32 reached_ = 0;
};

// The length of the image data part: a TGA 2.0 footer, with the extension and developer areas that
// it points at, is no image.
u64 ImageDataEnd(const ByteView& file) {
  static const char signature[] = "TRUEVISION-XFILE.";
  const u64 size = file.Size();
  if (size < 26) return size;
  const u8* footer = file.Bytes().data() + size - 26;
  if (std::memcmp(footer + 8, signature, sizeof signature) != 0) return size;
  u64 end = size - 26;
  for (int i = 0; i < 2; ++i) {
    const u64 offset =
        u32{footer[4 * i]} | u32{footer[4 * i + 1]} << 8 | u32{footer[4 * i + 2]} << 16 | u32{footer[4 * i + 3]} << 24;
    if (offset != 0 && offset < end) end = offset;
  }
  return end;
}

// One image from the file's position; false when none could be read.
bool ReadImage(ByteView& file, ImageChain& images) {
  TgaHeader h;
  if (!ReadHeader(file, h)) return false;
  const RowForm form = FormOf(h);
  Raster2DBase* raster = MakeRaster(h, form);
  if (raster == nullptr || raster->RowCount() == 0) {
    delete raster;
    return false;
  }
  file.Skip(h.idLength);
  const u64 mapBytes = u64{h.mapLength} * ((h.mapEntryBits + 7u) / 8);
  APalette* palette = nullptr;
  if (h.mapType == 1) {
    palette = ReadColourMap(file.Sub(file.Position(), mapBytes <= file.Remaining() ? mapBytes : file.Remaining()), h,
                            raster->Channels() == 1);
    file.Skip(mapBytes);
  }
  const u32 pixelBytes = (h.depth + 7u) / 8;
  // Pixels of 8 bits or more take whole bytes (15-bit ones two).
  const u64 fileRow = h.depth >= 8 ? u64{h.width} * pixelBytes : *RowByteCount(h.width, h.depth);
  std::vector<u8> line(fileRow);
  RunLengthRows packets(file, pixelBytes);
  RowOrder order(h.height, (h.descriptor >> 6) == 3 ? 0 : h.descriptor >> 6);
  // The rows the data reached, as a span of the raster: interleaved files fill it out of order.
  u32 y = 0, lowest = h.height, highest = 0;
  while (order.Current(y)) {
    if (h.imageType >= 9) {
      const bool whole = packets.Fill(line.data(), h.width);
      // A row the data does not reach at all is not shown.
      if (!whole && packets.Reached() == 0) break;
      ConvertRow(form, line.data(), raster->GetRowData(y), h.width, raster->ByteCount());
      lowest = std::min(lowest, y);
      highest = std::max(highest, y);
      if (!whole) break;
    } else {
      if (!file.Has(fileRow)) break;
      ConvertRow(form, file.Bytes().data() + file.Position(), raster->GetRowData(y), h.width, fileRow);
      file.Skip(fileRow);
      lowest = std::min(lowest, y);
      highest = std::max(highest, y);
    }
    order.Advance();
  }
  if (h.descriptor & 0x10) MirrorRows(raster);
  if (h.descriptor & 0x20) {
    FlipRowsVertical(raster);
    if (lowest <= highest) std::tie(lowest, highest) = std::pair(h.height - 1 - highest, h.height - 1 - lowest);
  }
  const u32 held = lowest <= highest ? highest - lowest + 1 : 0;
  if (!AppendRowsHeld(images, raster, palette, lowest <= highest ? lowest : 0, held, h.height)) return false;
  return !file.Failed();
}

}  // namespace

ImageObj LoadTgaImage(const char* fileName) {
  ImageObj chain;
  ImageChain images(chain);
  MappedInput input;
  if (!OpenPictureFile(fileName, input)) return chain;
  const ByteView whole = input.View();
  ByteView file = whole.Sub(0, ImageDataEnd(whole));
  while (file.Has(18) && ReadImage(file, images)) {
  }
  return chain;
}
