/*
 * Gives a picture its row table and single storage block, and runs two-dimensional accesses as
 * one-row operations. Allocate2D builds both and FreeRows takes them down; the accessors first
 * call SelectRow, which points Data at line y, then use the one-row method of the sample class.
 * Even a read through them changes the object, so two threads cannot share one raster that way.
 * The Make functions choose the class for a depth code and return a raster that the caller
 * deletes.
 */
#include "images/rasters/Raster2D.h"

#include <optional>

#include "images/rasters/RasterSize.h"
#include "utils/Alloc.h"

Raster2DBase::~Raster2DBase() { Raster2DBase::FreeRows(); }

void Raster2DBase::Allocate2D(u32 width, u32 height) {
  if (rowTable_ != nullptr) {
    if (width == Size && height == rowCount_) return;
    // The old rows go before the new size is checked, so a zero, over-limit or failed request
    // leaves the raster empty, not with its former picture.
    Cleanup();
  }
  if (width == 0 || height == 0) return;
  const std::optional<u64> rowBytes = RowByteCount(width, GetPlanes());
  if (!rowBytes || *rowBytes == 0 || !RasterByteCount(width, height, GetPlanes())) return;
  // One block for all rows: a picture of millions of one-pixel rows (a tall one, or a wide one
  // turned upright) would otherwise cost an allocation a row.
  u8* block = static_cast<u8*>(AllocClearedBytes(static_cast<std::size_t>(*rowBytes * height)));
  u8** table = static_cast<u8**>(AllocClearedBytes(sizeof(u8*) * std::size_t{height}));
  if (block == nullptr || table == nullptr) {
    FreeBytes(block);
    FreeBytes(table);
    return;
  }
  // Members change only once both allocations have succeeded. The block address is kept apart from
  // the table because table entries may be reordered later, and entry 0 need not stay the start of
  // the block.
  rowBlock_ = block;
  rowTable_ = table;
  rowCount_ = height;
  // Ten 1-bit samples take (10 + 7) / 8 = 2 bytes, so row 3 starts 6 bytes into the block.
  for (u32 y = 0; y < height; ++y) rowTable_[y] = rowBlock_ + static_cast<std::size_t>(*rowBytes) * y;
  // The cursor starts on the last row, so that the one-row methods find storage before any row is
  // selected.
  Data = rowTable_[height - 1];
  Size = width;
}

void Raster2DBase::FreeRows() {
  if (ExternalData) {
    rowTable_ = nullptr;
    ReleaseData();
  } else if (rowTable_ != nullptr) {
    // Data points inside the block here, so it must not go to ReleaseData, which would free it as
    // an allocation of its own.
    FreeBytes(rowBlock_);
    FreeBytes(rowTable_);
    rowBlock_ = nullptr;
    rowTable_ = nullptr;
  } else {
    // Without a table, Data may still hold a single row from the inherited Allocate.
    ReleaseData();
  }
  Data = nullptr;
  Size = 0;
  rowCount_ = 0;
}

void Raster2DBase::EraseRows() {
  if (rowTable_ == nullptr) return;
  for (u32 y = 0; y < rowCount_; ++y) {
    Data = rowTable_[y];
    // The qualified call is needed: the virtual Erase leads back to EraseRows and would recurse
    // without end. The cursor is left on the last row.
    Raster1DAbstract::Erase();
  }
}

Raster1DAbstract* Raster2DBase::GetRowRaster(u32 y) { return SelectRow(y) ? this : nullptr; }
u32 Raster2DBase::GetValue2D(u32 x, u32 y) { return SelectRow(y) ? GetValue(x) : 0; }
double Raster2DBase::GetValue2DD(u32 x, u32 y) { return SelectRow(y) ? GetValueD(x) : 0.0; }
void Raster2DBase::SetValue2D(u32 x, u32 y, u32 value) {
  if (SelectRow(y)) SetValue(x, value);
}
void Raster2DBase::SetValue2DD(u32 x, u32 y, double value) {
  if (SelectRow(y)) SetValueD(x, value);
}
// For a row that does not exist, *rgb keeps what the caller had in it.
void Raster2DBase::GetRGB2D(u32 x, u32 y, RgbRecord* rgb) {
  if (SelectRow(y)) GetRGB(x, rgb);
}
void Raster2DBase::SetRGB2D(u32 x, u32 y, const RgbRecord& rgb) {
  if (SelectRow(y)) SetRGB(x, rgb);
}
void Raster2DBase::CopyRowTo(u32 y, Raster1DAbstract& row) {
  if (SelectRow(y)) CopyTo(row);
}
void Raster2DBase::CopyRowFrom(u32 y, const Raster1DAbstract& row) {
  if (SelectRow(y)) CopyFrom(row);
}

// The index counts channels, not pixels: green of pixel 2 is 3 * 2 + 1 = 7.
u32 RgbRaster2DBase::GetChannel2D(u32 index, u32 y) { return SelectRow(y) ? GetChannel(index) : 0; }
void RgbRaster2DBase::SetChannel2D(u32 index, u32 y, u32 value) {
  if (SelectRow(y)) SetChannel(index, value);
}
u32 RgbaRaster2DBase::GetChannel2D(u32 index, u32 y) { return SelectRow(y) ? GetChannel(index) : 0; }
void RgbaRaster2DBase::SetChannel2D(u32 index, u32 y, u32 value) {
  if (SelectRow(y)) SetChannel(index, value);
}

namespace {
// Takes over the new raster: if its rows cannot be had it is deleted and the caller gets null. A
// zero width or height is no failure and gives a raster without rows.
template <class Raster>
Raster* WithRows(Raster* raster, u32 width, u32 height) {
  if (raster == nullptr || width == 0 || height == 0) return raster;
  raster->Allocate2D(width, height);
  if (raster->RowCount() == 0) {
    delete raster;
    return nullptr;
  }
  return raster;
}
}  // namespace

Raster2DBase* MakeRaster2D(u32 width, u32 height, int planes) {
  Raster2DBase* raster = nullptr;
  switch (planes) {
    case 1: raster = new Raster2D1; break;
    case 2: raster = new Raster2D2; break;
    case 4: raster = new Raster2D4; break;
    case 8: raster = new Raster2D8; break;
    case 16: raster = new Raster2D16; break;
    case 24: raster = new Raster2D24; break;
    case 32: raster = new Raster2D32; break;
    case 64: raster = new Raster2D64; break;
    case -32: raster = new Raster2DFloat; break;
    case -64: raster = new Raster2DDouble; break;
    default: return nullptr;
  }
  return WithRows(raster, width, height);
}

RgbRaster2DBase* MakeRgbRaster2D(u32 width, u32 height, int channelBits) {
  RgbRaster2DBase* raster = nullptr;
  switch (channelBits) {
    case 5: raster = new RgbRaster2D565; break;
    case 8: raster = new RgbRaster2D8; break;
    case 16: raster = new RgbRaster2D16; break;
    case 32: raster = new RgbRaster2D32; break;
    case -32: raster = new RgbRaster2DFloat; break;
    default: return nullptr;
  }
  return WithRows(raster, width, height);
}

RgbaRaster2DBase* MakeRgbaRaster2D(u32 width, u32 height, int channelBits) {
  RgbaRaster2DBase* raster = nullptr;
  switch (channelBits) {
    case 8: raster = new RgbaRaster2D8; break;
    case 16: raster = new RgbaRaster2D16; break;
    case 32: raster = new RgbaRaster2D32; break;
    case -32: raster = new RgbaRaster2DFloat; break;
    default: return nullptr;
  }
  return WithRows(raster, width, height);
}
