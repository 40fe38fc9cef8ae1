#include "images/loaders/FloatRange.h"

#include <cmath>

namespace {

template <class Row>
void SetRange(Row* row, double lo, double hi) {
  if (row == nullptr || !(hi > lo)) return;
  // A little short of 2^32, so that rounding the bounds to the row's precision cannot carry the
  // top value past the view's 32 bits (where it would wrap to black).
  const double scale = 4294967296.0 * (1.0 - 1.0 / 65536.0) / (hi - lo);
  row->Min = static_cast<decltype(row->Min)>(lo);
  row->Max = static_cast<decltype(row->Max)>(lo + scale);
}

}  // namespace

void ShowRange(Raster2DBase* raster, double lo, double hi) {
  if (raster == nullptr) return;
  if (raster->GetPlanes() == -32) SetRange(dynamic_cast<Raster2DFloat*>(raster), lo, hi);
  if (raster->GetPlanes() == -64) SetRange(dynamic_cast<Raster2DDouble*>(raster), lo, hi);
}

void ShowDataRange(Raster2DBase* raster) {
  if (raster == nullptr || (raster->GetPlanes() != -32 && raster->GetPlanes() != -64)) return;
  double lo = INFINITY, hi = -INFINITY;
  const u32 width = raster->GetSize();
  for (u32 y = 0; y < raster->RowCount(); ++y) {
    Raster1DAbstract* row = raster->GetRowRaster(y);
    for (u32 x = 0; x < width; ++x) {
      const double v = row->GetValueD(x);
      if (!std::isfinite(v)) continue;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  ShowRange(raster, lo, hi);
}
