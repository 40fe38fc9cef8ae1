#include "images/loaders/SunRasLoader.h"

#include <cstring>
#include <vector>

#include "images/PixelFormats.h"
#include "images/loaders/PictureFile.h"
#include "images/rasters/RasterSize.h"

namespace {

constexpr u32 SunMagic = 0x59A66A95;
enum SunType : u32 { SunOld = 0, SunStandard = 1, SunEncoded = 2, SunRgb = 3 };
constexpr u8 SunEscape = 0x80;

struct SunHeader {
  u32 magic, width, height, depth, length, type, mapType, mapLength;
};

// The run-length stream: 0x80 n v repeats v n + 1 times, 0x80 0 is one 0x80, any other byte stands
// for itself. Decoding stops at the end of the data; what it gave so far stays.
class SunRuns {
 public:
  explicit SunRuns(ByteView data) : data_(data) {}
  // Fills out; false when the data ended first (the rest of out is left as it was).
  bool Fill(u8* out, u64 count) {
    u64 done = 0;
    while (done < count) {
      if (repeat_ > 0) {
        const u64 n = std::min<u64>(repeat_, count - done);
        std::memset(out + done, value_, n);
        done += n;
        repeat_ -= static_cast<u32>(n);
        continue;
      }
      if (data_.AtEnd()) return false;
      const u8 byte = data_.U8();
      if (byte != SunEscape) {
        out[done++] = byte;
        continue;
      }
      const u8 n = data_.U8();
      if (data_.Failed()) return false;
      if (n == 0) {
        out[done++] = SunEscape;
        continue;
      }
      value_ = data_.U8();
      if (data_.Failed()) return false;
      repeat_ = u32{n} + 1;
    }
    return true;
  }

 private:
  ByteView data_;
  u32 repeat_ = 0;
  u8 value_ = 0;
};

APalette* ReadColourMap(ByteView map, u32 depth) {
  if (depth > 8) return nullptr;
  const u32 entries = u32{1} << depth;
  const u32 n = static_cast<u32>(map.Size() / 3);
  if (n == 0 || n - 1 >= entries) return nullptr;
  APalette* palette = BuildPalette(entries, 8);
  if (palette == nullptr) return nullptr;
  const u8* bytes = map.Bytes().data();
  for (u32 i = 0; i < n; ++i) palette->SetRGB(i, {bytes[i], bytes[n + i], bytes[2 * n + i], 0});
  if (IsGrayPalette(palette, static_cast<int>(depth))) {
    delete palette;
    return nullptr;
  }
  return palette;
}

// A file row into a raster row: blue-green-red (and the padding byte of 32-bit pixels) become
// red-green-blue; the RGB type keeps its order.
void PutRow(u8* row, const u8* in, u32 width, const SunHeader& h) {
  if (h.depth == 24 && h.type == SunRgb) {
    std::memcpy(row, in, u64{width} * 3);
    return;
  }
  const u32 step = h.depth / 8;
  const u32 skip = h.depth == 32 ? 1 : 0;
  const bool rgb = h.type == SunRgb;
  for (u32 x = 0; x < width; ++x, in += step, row += 3) {
    row[0] = in[rgb ? skip : skip + 2];
    row[1] = in[skip + 1];
    row[2] = in[rgb ? skip + 2 : skip];
  }
}

}  // namespace

ImageObj LoadSunRasImage(const char* fileName) {
  ImageObj image;
  MappedInput input;
  if (!OpenPictureFile(fileName, input)) return image;
  ByteView view = input.View();
  SunHeader h{};
  for (u32* word : {&h.magic, &h.width, &h.height, &h.depth, &h.length, &h.type, &h.mapType, &h.mapLength})
    *word = view.BE32();
  if (view.Failed() || h.magic != SunMagic || h.width == 0 || h.height == 0 || h.type > SunRgb) return image;
  const bool colour = h.depth == 24 || h.depth == 32;
  if (!colour && h.depth != 1 && h.depth != 2 && h.depth != 4 && h.depth != 8) return image;

  APalette* palette = nullptr;
  if (h.mapType != 0 && h.mapLength != 0) {
    ByteView map = view.Sub(view.Position(), h.mapLength);
    if (map.Failed()) return image;
    palette = ReadColourMap(map, h.depth);
  }
  if (!view.Skip(h.mapLength)) {
    delete palette;
    return image;
  }
  image.AttachPalette(palette);

  const std::optional<u64> fileRow = RowByteCount(h.width, static_cast<int>(h.depth));
  if (!fileRow) return image;
  const u64 stride = *fileRow + (*fileRow & 1);
  // The rows the data can give: stored rows take their bytes, and a run of three bytes gives
  // at most 256.
  const u64 reach = h.type == SunEncoded ? view.Remaining() / 3 * 256 + view.Remaining() : view.Remaining() + 1;
  const u32 rows = static_cast<u32>(std::min<u64>(h.height, reach / stride + 1));
  Raster2DBase* raster =
      colour ? MakeRgbRaster2D(h.width, rows, 8) : MakeRaster2D(h.width, rows, static_cast<int>(h.depth));
  if (raster == nullptr) return image;
  image.AttachRaster(raster);

  SunRuns runs(view.Rest());
  std::vector<u8> buffer(colour ? stride : 0);
  // Without a colour map a set bit is black.
  const bool invert = h.depth == 1 && h.mapLength == 0;
  for (u32 y = 0; y < rows; ++y) {
    u8* row = raster->GetRowData(y);
    u8* in = colour ? buffer.data() : row;
    bool whole = true;
    if (colour) std::fill(buffer.begin(), buffer.end(), u8{0});
    if (h.type == SunEncoded) {
      whole = runs.Fill(in, *fileRow);
      u8 pad = 0;
      if (whole && (*fileRow & 1) != 0 && y + 1 < rows) runs.Fill(&pad, 1);
    } else {
      const u64 there = std::min(*fileRow, view.Remaining());
      std::memcpy(in, view.Bytes().data() + view.Position(), there);
      whole = there == *fileRow;
      view.Skip(std::min(stride, view.Remaining()));
    }
    // A row cut short keeps what it got.
    if (colour) PutRow(row, in, h.width, h);
    if (invert) InvertBytes(row, static_cast<i32>(*fileRow));
    if (!whole) break;
  }
  return image;
}
