/*
 * Rearranges whole rasters. Flipping and mirroring work in place, the first on the row table and
 * the second on the bytes of each row. The others build a new raster of the same kind through
 * MakeRasterLike and fill it row by row or sample by sample; the caller owns it, and null means
 * unusable arguments or no storage. Copying by sample moves the cursor of the source, so a row
 * pointer obtained from it earlier then shows another line.
 */
#include "images/rasters/RasterGeometry.h"

#include <cstring>
#include <utility>

#include "images/rasters/RasterConvert.h"
#include "images/rasters/RasterSize.h"

namespace {

// The sign is dropped because reversal moves samples whole, whatever they encode. Other pixel
// widths, such as 3 * 16 = 48 bits, take the general route, and the channel order within a pixel
// stays.
void ReverseStorage(u8* data, u32 n, int planes) {
  switch (planes < 0 ? -planes : planes) {
    case 1: ReverseRow1(data, n); break;
    case 2: ReverseRow2(data, n); break;
    case 4: ReverseRow4(data, n); break;
    case 8: ReverseRow8(data, n); break;
    case 16: ReverseRow16(data, n); break;
    case 24: ReverseRow24(data, n); break;
    case 32: ReverseRow32(data, n); break;
    case 64: ReverseRow64(data, n); break;
    default: ReverseSampleGroups(data, n, static_cast<u8>(planes < 0 ? -planes : planes)); break;
  }
}

}  // namespace

void FlipRowsVertical(Raster2DBase* raster) {
  if (raster == nullptr || raster->RowTable() == nullptr) return;
  u8** table = raster->RowTable();
  // Only pointers move, so the cost does not depend on the width. Afterwards rows no longer lie in
  // the block in picture order and must be reached through the table. The cursor keeps its address
  // and so may stand for a different line number.
  for (u32 i = 0, j = raster->RowCount() - 1; i < j; ++i, --j) std::swap(table[i], table[j]);
}

void MirrorRows(Raster2DBase* raster) {
  if (raster == nullptr || raster->RowTable() == nullptr) return;
  const int planes = raster->GetPlanes();
  const u32 n = raster->GetSize();
  for (u32 y = 0; y < raster->RowCount(); ++y) ReverseStorage(raster->GetRowData(y), n, planes);
}

// Given a two-dimensional raster, this mirrors only the line its cursor is on.
void MirrorRow(Raster1DAbstract* row) {
  if (row == nullptr || row->Data == nullptr) return;
  ReverseStorage(row->Data, row->Size, row->GetPlanes());
}

Raster2DBase* MakeRasterLike(const Raster2DBase& source, u32 width, u32 height) {
  const int planes = source.GetPlanes();
  Raster2DBase* result = nullptr;
  switch (source.Channels()) {
    case 1: result = MakeRaster2D(width, height, planes); break;
    // GetPlanes counts the whole pixel, while the factory wants bits a channel: 24 / 3 = 8, and a
    // 16-bit 5-6-5 pixel gives 16 / 3 = 5, the code for that format.
    case 3: result = MakeRgbRaster2D(width, height, planes / 3); break;
    case 4: result = MakeRgbaRaster2D(width, height, planes / 4); break;
    default: return nullptr;
  }
  // The factories return a raster without rows for a zero size; here that counts as failure, so
  // callers may use the rows unchecked.
  if (result != nullptr && result->RowTable() == nullptr) {
    delete result;
    return nullptr;
  }
  // Floating samples keep the range they are shown over.
  if (const auto* from = dynamic_cast<const Raster1DFloat*>(&source))
    if (auto* to = dynamic_cast<Raster1DFloat*>(result)) to->Min = from->Min, to->Max = from->Max;
  if (const auto* from = dynamic_cast<const Raster1DDouble*>(&source))
    if (auto* to = dynamic_cast<Raster1DDouble*>(result)) to->Min = from->Min, to->Max = from->Max;
  return result;
}

void CopySample(const Raster1DAbstract& row, u32 x, Raster2DBase& to, u32 toX, u32 toY) {
  if (row.Channels() == 1 && row.GetPlanes() > -32) {
    to.SetValue2D(toX, toY, row.GetValue(x));
  } else if (row.Channels() == 1) {
    // Floating samples travel as doubles, since the integer view would scale them by the range and
    // lose their fraction.
    to.SetValue2DD(toX, toY, row.GetValueD(x));
  } else {
    RgbRecord rgb;
    row.GetRGB(x, &rgb);
    to.SetRGB2D(toX, toY, rgb);
  }
}

Raster2DBase* RotateRaster90(Raster2DBase* source) {
  if (source == nullptr || source->RowTable() == nullptr || source->RowCount() == 0 || source->GetSize() == 0)
    return nullptr;
  const u32 width = source->GetSize();
  const u32 height = source->RowCount();
  Raster2DBase* result = MakeRasterLike(*source, height, width);
  if (result == nullptr) return nullptr;
  for (u32 y = 0; y < height; ++y) {
    Raster1DAbstract* row = source->GetRowRaster(y);
    // Pixel (x, y) lands in column y of row x. With a source 3 wide and 2 high the result is 2
    // wide and 3 high; (2, 0) goes to (0, 2) and (0, 0) stays.
    for (u32 x = width; x-- > 0;) CopySample(*row, x, *result, y, x);
  }
  return result;
}

Raster2DBase* RowsOfRaster(Raster2DBase* source, u32 first, u32 count) {
  // The sum is taken in 64 bits, as first = 0xFFFFFFFF with count = 2 would wrap to 1 and pass the
  // test.
  if (source == nullptr || count == 0 || source->RowTable() == nullptr || u64{first} + count > source->RowCount())
    return nullptr;
  Raster2DBase* result = MakeRasterLike(*source, source->GetSize(), count);
  if (result == nullptr) return nullptr;
  // Both are of one kind and width, so their rows have one layout.
  const u64 bytes = result->ByteCount();
  for (u32 y = 0; y < count; ++y) std::memcpy(result->GetRowData(y), source->GetRowData(first + y), bytes);
  return result;
}

Raster2DBase* ReducedRaster(Raster2DBase* source, u32 step) {
  if (source == nullptr || step == 0 || source->RowTable() == nullptr || source->RowCount() == 0 ||
      source->GetSize() == 0)
    return nullptr;
  const u32 width = source->GetSize();
  const u32 height = source->RowCount();
  Raster2DBase* result = MakeRasterLike(*source, ReducedCount(width, step), ReducedCount(height, step));
  if (result == nullptr) return nullptr;
  // Takes one pixel from each step without averaging. For a width of 10 and a step of 4, columns
  // 0, 4 and 8 land in 0, 1 and 2, so the reduced size has to count the partial last step.
  for (u32 y = 0; y < height; y += step) {
    Raster1DAbstract* row = source->GetRowRaster(y);
    for (u32 x = 0; x < width; x += step) CopySample(*row, x, *result, x / step, y / step);
  }
  return result;
}
