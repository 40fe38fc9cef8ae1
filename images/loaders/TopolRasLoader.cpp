#include "images/loaders/TopolRasLoader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "images/loaders/PictureFile.h"
#include "images/rasters/RasterSize.h"

namespace {

constexpr u64 HeaderSize = 512;

struct TopolHeader {
  i16 height = 0, width = 0;
  u16 fileType = 0, compression = 0, zero = 0;
  u16 tileWidth = 0, tileHeight = 0;
  u32 tileTable = 0;
  u8 tileFlag = 0;
};

// Name (20 bytes of 0x20-0x7F), height, width, file type, a word, compression, a word that must
// be 0, a word, five doubles, tile width and height, the tile table's offset, a word, the tile flag.
std::optional<TopolHeader> ReadHeader(ByteView view) {
  for (int i = 0; i < 20; ++i) {
    const u8 c = view.U8();
    if (c < 0x20 || c > 0x7F) return std::nullopt;
  }
  TopolHeader h;
  h.height = static_cast<i16>(view.LE16());
  h.width = static_cast<i16>(view.LE16());
  h.fileType = view.LE16();
  view.LE32();
  h.compression = view.LE16();
  h.zero = view.LE16();
  view.Skip(2 + 5 * 8);
  h.tileWidth = view.LE16();
  h.tileHeight = view.LE16();
  h.tileTable = view.LE32();
  view.LE32();
  h.tileFlag = view.U8();
  if (view.Failed() || !view.Has(423)) return std::nullopt;
  if (h.zero != 0 || h.height <= 0 || h.width <= 0 || h.compression > 2 || h.fileType > 7) return std::nullopt;
  return h;
}

int DepthOf(u16 fileType) {
  static constexpr int Depths[] = {1, 8, 8, 4, 4, 24, 16, 32};
  return Depths[fileType];
}

Raster2DBase* MakeTopolRaster(u32 width, u32 height, int depth) {
  return depth == 24 ? MakeRgbRaster2D(width, height, 8) : MakeRaster2D(width, height, depth);
}

// A side file beside the picture: its extension replaced (or added), in capitals, then in small
// letters, then (palettes) without any extension.
std::vector<std::string> SideNames(const std::string& name, const char* upper, const char* lower, bool bare) {
  std::string stem = name;
  const std::size_t slash = stem.find_last_of('/');
  const std::size_t dot = stem.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) stem.resize(dot);
  std::vector<std::string> names = {stem + upper, stem + lower};
  if (bare) names.push_back(stem);
  return names;
}

APalette* ReadPalette(const std::string& name, int depth) {
  for (const std::string& candidate : SideNames(name, ".PAL", ".pal", true)) {
    if (candidate == name) continue;
    MappedInput input;
    if (!OpenPictureFile(candidate.c_str(), input)) continue;
    ByteView view = input.View();
    if (view.Size() == 0) continue;
    const u32 entries = u32{1} << depth;
    APalette* palette = BuildPalette(entries, 8);
    if (palette == nullptr) return nullptr;
    const u32 records = std::min<u32>(u32{view.U8()} + 1, entries);
    for (u32 i = 0; i < records && view.Has(4); ++i) {
      const u8 index = view.U8(), r = view.U8(), g = view.U8(), b = view.U8();
      if (index < entries) palette->SetRGB(index, {r, g, b, 0});
    }
    if (IsGrayPalette(palette, depth)) {
      delete palette;
      return nullptr;
    }
    return palette;
  }
  return nullptr;
}

// Every pixel value v below the table's length becomes byte v of the table.
void MapValues(const std::string& name, Raster2DBase& raster) {
  for (const std::string& candidate : SideNames(name, ".MEZ", ".mez", false)) {
    if (candidate == name) continue;
    MappedInput input;
    if (!OpenPictureFile(candidate.c_str(), input)) continue;
    const std::span<const u8> bytes = input.View().Bytes();
    if (bytes.empty()) continue;
    const std::size_t count = std::min<std::size_t>(bytes.size(), 256);
    for (u32 y = 0; y < raster.RowCount(); ++y) {
      Raster1DAbstract* row = raster.GetRowRaster(y);
      for (u32 x = 0; x < row->GetSize(); ++x) {
        const u32 v = row->GetValue(x);
        if (v < count) row->SetValue(x, bytes[v]);
      }
    }
    return;
  }
}

void ReadRows(const ByteView& view, Raster2DBase& raster, u64 rowBytes) {
  const ByteView data = view.From(HeaderSize);
  for (u32 y = 0; y < raster.RowCount(); ++y) {
    const u64 at = u64{y} * rowBytes;
    if (at >= data.Size()) break;
    std::memcpy(raster.GetRowData(y), data.Bytes().data() + at, std::min(rowBytes, data.Size() - at));
  }
}

// Tiles of tile width x tile height pixels, across and then down, found through a table of 32-bit
// offsets; a tile cut by the picture's edge holds what lies inside. Row r of a tile stands at r
// times the bytes of a whole tile row from its offset.
class Tiles {
 public:
  Tiles(const ByteView& view, const TopolHeader& h, int depth)
      : view_(view),
        h_(h),
        depth_(static_cast<u32>(depth)),
        width_(static_cast<u32>(h.width)),
        height_(static_cast<u32>(h.height)) {
    if (h.tileFlag != 0 || h.tileWidth == 0 || h.tileHeight == 0) return;
    across_ = (width_ + h.tileWidth - 1) / h.tileWidth;
    down_ = (height_ + h.tileHeight - 1) / h.tileHeight;
    table_ = view.Sub(h.tileTable, u64{across_} * down_ * 4);
    tileRow_ = (u64{h.tileWidth} * depth_ + 7) / 8;
  }

  // The rows down to the lowest that some tile's data reaches: the raster need not be taller.
  u32 RowsReached() const {
    if (table_.Failed() || across_ == 0) return 0;
    ByteView table = table_;
    u32 reached = 0;
    for (u32 ty = 0; ty < down_; ++ty)
      for (u32 tx = 0; tx < across_; ++tx) {
        const u32 rows = RowsThere(table.LE32(), tx);
        if (rows > 0) reached = std::max(reached, std::min(height_, ty * h_.tileHeight + rows));
      }
    return reached;
  }

  void Read(Raster2DBase& raster) const {
    if (table_.Failed()) return;
    ByteView table = table_;
    const u8* bytes = view_.Bytes().data();
    for (u32 ty = 0; ty < down_; ++ty)
      for (u32 tx = 0; tx < across_; ++tx) {
        const u32 offset = table.LE32();
        const u32 rows = RowsThere(offset, tx);
        const u64 share = Share(tx), to = u64{tx} * tileRow_;
        for (u32 r = 0; r < rows; ++r) {
          u8* row = raster.GetRowData(ty * h_.tileHeight + r);
          if (row == nullptr || to + share > raster.ByteCount()) break;
          std::memcpy(row + to, bytes + offset + u64{r} * tileRow_, share);
        }
      }
  }

 private:
  // Bytes of a tile row that lie inside the picture.
  u64 Share(u32 tx) const { return (u64{std::min<u32>(h_.tileWidth, width_ - tx * h_.tileWidth)} * depth_ + 7) / 8; }
  // The tile's rows whose share of bytes the file holds.
  u32 RowsThere(u32 offset, u32 tx) const {
    const u64 share = Share(tx);
    if (u64{offset} + share > view_.Size()) return 0;
    return static_cast<u32>(std::min<u64>(h_.tileHeight, (view_.Size() - offset - share) / tileRow_ + 1));
  }

  const ByteView& view_;
  const TopolHeader& h_;
  u32 depth_, width_, height_;
  u32 across_ = 0, down_ = 0;
  u64 tileRow_ = 1;
  ByteView table_;
};

}  // namespace

ImageObj LoadTopolRasImage(const char* fileName) {
  ImageObj image;
  MappedInput input;
  if (!OpenPictureFile(fileName, input)) return image;
  const ByteView view = input.View();
  const std::optional<TopolHeader> header = ReadHeader(view);
  if (!header) return image;
  const TopolHeader& h = *header;
  const int depth = DepthOf(h.fileType);
  const u32 width = static_cast<u32>(h.width);
  const std::optional<u64> rowBytes = RowByteCount(width, depth);
  if (!rowBytes) return image;
  // The raster holds the rows the file has data for.
  const Tiles tiles(view, h, depth);
  const u32 height = h.compression == 2
                         ? tiles.RowsReached()
                         : static_cast<u32>(std::min<u64>(static_cast<u32>(h.height),
                                                          (view.Size() - HeaderSize + *rowBytes - 1) / *rowBytes));
  if (height == 0) return image;
  Raster2DBase* raster = MakeTopolRaster(width, height, depth);
  if (raster == nullptr) return image;
  image.AttachRaster(raster);
  if (h.compression == 2)
    tiles.Read(*raster);
  else
    ReadRows(view, *raster, *rowBytes);
  const std::string name(fileName);
  if (h.fileType == 2 || h.fileType == 4) image.AttachPalette(ReadPalette(name, depth));
  if (h.fileType >= 1 && h.fileType <= 4) MapValues(name, *raster);
  return image;
}
