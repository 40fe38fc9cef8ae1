#include "images/loaders/TiffLoader.h"

#include <cstring>
#include <optional>
#include <unordered_set>
#include <vector>

#include "images/PixelFormats.h"
#include "images/loaders/PictureFile.h"
#include "images/rasters/RasterGeometry.h"
#include "images/rasters/RasterSize.h"

namespace {

enum TiffTag : u16 {
  TagWidth = 256,
  TagHeight = 257,
  TagBitsPerSample = 258,
  TagCompression = 259,
  TagPhotometric = 262,
  TagStripOffsets = 273,
  TagOrientation = 274,
  TagSamplesPerPixel = 277,
  TagRowsPerStrip = 278,
  TagPlanarConfiguration = 284,
  TagColourMap = 320,
};

// A directory entry as it stands in the file: values that fit in the 4 bytes of its value field
// are there, longer lists are at the offset that the field holds.
struct Entry {
  u16 type = 0;
  u32 count = 0;
  u64 field = 0;  // file offset of the value field
  bool present = false;
};

class TiffFile {
 public:
  TiffFile(ByteView view, bool bigEndian) : view_(view), big_(bigEndian) {}

  u16 Read16(ByteView& at) const { return big_ ? at.BE16() : at.LE16(); }
  u32 Read32(ByteView& at) const { return big_ ? at.BE32() : at.LE32(); }
  bool BigEndian() const { return big_; }
  const ByteView& View() const { return view_; }

  static u32 TypeSize(u16 type) {
    switch (type) {
      case 1:
      case 2:
      case 6:
      case 7: return 1;
      case 3:
      case 8: return 2;
      case 4:
      case 9:
      case 11: return 4;
      default: return 0;
    }
  }
  // Value i of an entry: 8, 16 or 32 bits by its type; nothing when it is not in the file.
  std::optional<u32> Value(const Entry& entry, u32 i) const {
    const u32 size = TypeSize(entry.type);
    if (!entry.present || size == 0 || i >= entry.count) return std::nullopt;
    u64 at = entry.field;
    if (u64{entry.count} * size > 4) {
      ByteView field = view_.From(entry.field);
      at = Read32(field);
      if (field.Failed()) return std::nullopt;
    }
    ByteView value = view_.Sub(at + u64{i} * size, size);
    u32 v = size == 1 ? value.U8() : size == 2 ? Read16(value) : Read32(value);
    if (value.Failed()) return std::nullopt;
    return v;
  }
  u32 ValueOr(const Entry& entry, u32 fallback) const { return Value(entry, 0).value_or(fallback); }

 private:
  ByteView view_;
  bool big_;
};

// What a directory says of its picture. Width, height, photometric interpretation and orientation
// start again in every directory; the rest is kept from the previous one.
struct Directory {
  u32 width = 0, height = 0, photometric = 0, orientation = 0;
  u32 compression = 1, samples = 1, rowsPerStrip = 0xFFFFFFFF, planar = 1;
  Entry bits, strips, colourMap;
};

void ReadEntries(const TiffFile& tiff, ByteView& at, u16 count, Directory& d) {
  d.width = d.height = d.photometric = d.orientation = 0;
  for (u16 i = 0; i < count && !at.Failed(); ++i) {
    const u16 tag = tiff.Read16(at);
    Entry entry;
    entry.type = tiff.Read16(at);
    entry.count = tiff.Read32(at);
    entry.field = at.Origin() + at.Position();
    entry.present = !at.Failed();
    at.Skip(4);
    if (!entry.present) break;
    switch (tag) {
      case TagWidth: d.width = tiff.ValueOr(entry, 0); break;
      case TagHeight: d.height = tiff.ValueOr(entry, 0); break;
      case TagBitsPerSample: d.bits = entry; break;
      case TagCompression: d.compression = tiff.ValueOr(entry, 0); break;
      case TagPhotometric: d.photometric = tiff.ValueOr(entry, 0); break;
      case TagStripOffsets: d.strips = entry; break;
      case TagOrientation: d.orientation = tiff.ValueOr(entry, 0); break;
      case TagSamplesPerPixel: d.samples = tiff.ValueOr(entry, 0); break;
      case TagRowsPerStrip: d.rowsPerStrip = tiff.ValueOr(entry, 0); break;
      case TagPlanarConfiguration: d.planar = tiff.ValueOr(entry, 1); break;
      case TagColourMap: d.colourMap = entry; break;
      default: break;
    }
  }
}

// The bits of a pixel: one value per sample. Without the tag every sample has 1 bit.
std::optional<u32> PixelBits(const TiffFile& tiff, const Directory& d) {
  if (!d.bits.present) return d.samples;
  u32 total = 0;
  for (u32 i = 0; i < d.samples; ++i) {
    const std::optional<u32> bits = tiff.Value(d.bits, i);
    if (!bits || *bits > 64) return std::nullopt;
    total += *bits;
  }
  return total;
}

Raster2DBase* MakeTiffRaster(u32 width, u32 rows, u32 samples, u32 bits) {
  switch (samples) {
    case 1: return MakeRaster2D(width, rows, static_cast<int>(bits));
    case 3: return bits % 3 == 0 && bits != 15 ? MakeRgbRaster2D(width, rows, static_cast<int>(bits / 3)) : nullptr;
    case 4: return bits % 4 == 0 ? MakeRgbaRaster2D(width, rows, static_cast<int>(bits / 4)) : nullptr;
    default: return nullptr;
  }
}

// 2^bits colours of 16-bit red values, then green, then blue; null for a gray ramp or a map that
// cannot be had.
APalette* ReadColourMap(const TiffFile& tiff, const Entry& map, u32 bits) {
  if (!map.present || bits > 16) return nullptr;
  const u32 entries = u32{1} << bits;
  const u32 third = map.count / 3;
  APalette* palette = BuildPalette(entries, 16);
  if (palette == nullptr) return nullptr;
  for (u32 i = 0; i < entries && i < third; ++i) {
    const std::optional<u32> r = tiff.Value(map, i), g = tiff.Value(map, third + i), b = tiff.Value(map, 2 * third + i);
    if (!r || !g || !b) break;
    palette->SetRGB(i, {*r, *g, *b, 0});
  }
  if (IsGrayPalette(palette, static_cast<int>(bits))) {
    delete palette;
    return nullptr;
  }
  return palette;
}

// Samples as the rows keep them: multi-byte ones low byte first, WhiteIsZero inverted, alpha as
// 255 - alpha.
void PrepareRow(u8* row, u64 bytes, u32 width, const Directory& d, u32 bits, bool bigEndian) {
  const u32 sampleBits = bits / d.samples;
  const i32 sampleCount = static_cast<i32>(u64{width} * d.samples);
  if (bigEndian && sampleBits == 16) SwapBytes16(row, sampleCount);
  if (bigEndian && sampleBits == 32) SwapBytes32(row, sampleCount);
  if (bigEndian && sampleBits == 64) SwapBytes64(row, sampleCount);
  if (d.photometric == 0 && d.samples == 1) InvertBytes(row, static_cast<i32>(bytes));
  if (d.samples == 4) {
    const u32 sampleBytes = sampleBits / 8;
    for (u32 x = 0; x < width; ++x) {
      u8* alpha = row + (u64{x} * 4 + 3) * sampleBytes;
      for (u32 k = 0; k < sampleBytes; ++k) alpha[k] = static_cast<u8>(~alpha[k]);
    }
  }
}

// The raster of one directory, or null when it has none that this loader reads.
Raster2DBase* ReadPicture(const TiffFile& tiff, const Directory& d, APalette** palette) {
  if (d.compression != 1 || !d.strips.present || d.rowsPerStrip == 0 || d.width == 0 || d.height == 0) return nullptr;
  if (d.samples > 1 && d.planar == 2) return nullptr;
  const u32 strips = (d.height - 1) / d.rowsPerStrip + 1;
  if (d.strips.count != strips) return nullptr;
  const std::optional<u32> bits = PixelBits(tiff, d);
  if (!bits || *bits == 0 || *bits > 64) return nullptr;
  const std::optional<u64> rowBytes = RowByteCount(d.width, static_cast<int>(*bits));
  if (!rowBytes || *rowBytes == 0) return nullptr;

  // The rows the strips really hold, in order, up to the first strip cut short.
  std::vector<u64> stripStart(strips);
  u32 rows = 0;
  for (u32 s = 0; s < strips && rows < d.height; ++s) {
    const std::optional<u32> offset = tiff.Value(d.strips, s);
    if (!offset) break;
    stripStart[s] = *offset;
    const u64 want = std::min<u64>(d.rowsPerStrip, d.height - rows);
    const u64 there = *offset <= tiff.View().Size() ? (tiff.View().Size() - *offset) / *rowBytes : 0;
    rows += static_cast<u32>(std::min(want, there));
    if (there < want) break;
  }
  if (rows == 0) return nullptr;
  Raster2DBase* raster = MakeTiffRaster(d.width, rows, d.samples, *bits);
  if (raster == nullptr || raster->ByteCount() != *rowBytes) {
    delete raster;
    return nullptr;
  }
  const u8* data = tiff.View().Bytes().data();
  for (u32 y = 0; y < rows; ++y) {
    const u64 at = stripStart[y / d.rowsPerStrip] + u64{y % d.rowsPerStrip} * *rowBytes;
    u8* row = raster->GetRowData(y);
    std::memcpy(row, data + at, *rowBytes);
    PrepareRow(row, *rowBytes, d.width, d, *bits, tiff.BigEndian());
  }
  if (d.samples == 1) *palette = ReadColourMap(tiff, d.colourMap, *bits);
  switch (d.orientation) {
    case 2: MirrorRows(raster); break;
    case 3:
      MirrorRows(raster);
      FlipRowsVertical(raster);
      break;
    case 4: FlipRowsVertical(raster); break;
    default: break;
  }
  return raster;
}

}  // namespace

ImageObj LoadTiffImage(const char* fileName) {
  ImageObj image;
  MappedInput input;
  if (!OpenPictureFile(fileName, input)) return image;
  ByteView view = input.View();
  const u16 mark = view.BE16();
  if (mark != 0x4949 && mark != 0x4D4D) return image;
  const TiffFile tiff(input.View(), mark == 0x4D4D);
  if (tiff.Read16(view) != 42) return image;
  u32 offset = tiff.Read32(view);
  if (view.Failed()) return image;

  ImageChain chain(image);
  Directory d;
  // A directory already read ends the chain: a loop of offsets would otherwise never end.
  std::unordered_set<u32> visited;
  while (offset != 0 && visited.insert(offset).second) {
    ByteView at = tiff.View().From(offset);
    const u16 count = tiff.Read16(at);
    if (at.Failed()) break;
    ReadEntries(tiff, at, count, d);
    offset = tiff.Read32(at);
    if (at.Failed()) offset = 0;

    APalette* palette = nullptr;
    Raster2DBase* raster = ReadPicture(tiff, d, &palette);
    if (raster == nullptr) continue;
    chain.Append(raster, palette);
  }
  return image;
}
