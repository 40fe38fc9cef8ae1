/*
 * Closes the rows of a flat array of numbers and turns the finished table into a raster; a row
 * ends where the next one starts, the last at the end of the array.
 */
#include "images/loaders/NumberTable.h"

void NumberTable::EndRow(u32 minimum) {
  const u32 count = static_cast<u32>(values.size()) - rowStarts.back();
  if (count < minimum || count == 0) {
    // A dropped row gives back its values and its start, so the next row begins where this one
    // did.
    values.resize(rowStarts.back());
    rowStarts.pop_back();
    return;
  }
  if (count > width) width = count;
}

Raster2DBase* NumberTable::MakeRaster() const {
  if (width == 0 || rowStarts.empty()) return nullptr;
  const u32 height = static_cast<u32>(rowStarts.size());
  int planes = 1;
  if (fractional)
    planes = -64;
  else if (largest >= 65536)
    planes = 32;
  else if (largest >= 256)
    planes = 16;
  else if (largest >= 16)
    planes = 8;
  else if (largest >= 4)
    planes = 4;
  else if (largest >= 2)
    planes = 2;
  Raster2DBase* raster = MakeRaster2D(width, height, planes);
  if (raster == nullptr) return nullptr;
  for (u32 y = 0; y < height; ++y) {
    const u32 end = y + 1 < height ? rowStarts[y + 1] : static_cast<u32>(values.size());
    Raster1DAbstract* row = raster->GetRowRaster(y);
    for (u32 i = rowStarts[y]; i < end; ++i) {
      // Converting a double beyond the 32-bit range to an integer would be undefined, hence the
      // cap at 4294967295.
      if (fractional)
        row->SetValueD(i - rowStarts[y], values[i]);
      else
        row->SetValue(i - rowStarts[y], values[i] >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<u32>(values[i]));
    }
  }
  return raster;
}
