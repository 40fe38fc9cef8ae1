#include "images/rasters/RasterSize.h"

#include <cmath>
#include <cstdint>

namespace {
u64 limit = u64{1} << 30;

u64 AbsPlanes(int planes) { return planes < 0 ? u64(-static_cast<i64>(planes)) : u64(planes); }
}  // namespace

std::optional<u64> RowByteCount(u32 n, int planes) {
  // n < 2^32 and |planes| < 2^32: the product fits in 64 bits.
  u64 bytes = (u64{n} * AbsPlanes(planes) + 7) / 8;
  if (bytes > limit || bytes > SIZE_MAX) return std::nullopt;
  return bytes;
}

std::optional<u64> RasterByteCount(u32 width, u32 height, int planes) {
  std::optional<u64> row = RowByteCount(width, planes);
  if (!row) return std::nullopt;
  u64 perRow = *row + sizeof(u8*);
  if (height != 0 && perRow > limit / height) return std::nullopt;
  return perRow * height;
}

u64 RasterByteLimit() { return limit; }
void SetRasterByteLimit(u64 bytes) { limit = bytes; }

u32 FigureReductionStep(u32 width, u32 height) {
  if (u64{width} * height <= MaxFigurePixels) return 1;
  // The square root gives the step within one of the answer; the loop takes it the rest of the way.
  u32 step = static_cast<u32>(std::sqrt(static_cast<double>(u64{width} * height) / MaxFigurePixels));
  if (step < 2) step = 2;
  while (step > 2 && u64{ReducedCount(width, step - 1)} * ReducedCount(height, step - 1) <= MaxFigurePixels) --step;
  while (u64{ReducedCount(width, step)} * ReducedCount(height, step) > MaxFigurePixels) ++step;
  return step;
}
