#pragma once
// The one place where the storage of rows and rasters is sized. Sizes are computed in 64 bits, and
// anything above the raster limit is refused the way a failed allocation is, so a hostile header
// cannot make the program ask for more than the limit or get a row shorter than its sample count.
#include <optional>

#include "utils/typedfs.h"

// Bytes of one row of n samples of |planes| bits: (n * |planes| + 7) / 8, or nothing when that
// is above the raster limit.
std::optional<u64> RowByteCount(u32 n, int planes);
// Bytes of a raster of height such rows with its row table, or nothing above the limit.
std::optional<u64> RasterByteCount(u32 width, u32 height, int planes);

// The largest raster the library allocates; 1 GiB unless set otherwise.
u64 RasterByteLimit();
void SetRasterByteLimit(u64 bytes);

// The most pixels a figure carries: a full page (A4 or letter) at 600 dots an inch, finer than
// any printer shows a picture placed on it. A raster above it is reduced to every n-th row and
// column, n the smallest step that brings it under.
constexpr u64 MaxFigurePixels = 35'000'000;
// That step for a raster of the size: 1 when it is not above the cap.
u32 FigureReductionStep(u32 width, u32 height);
// The samples a step keeps of n: every step-th from the first.
inline u32 ReducedCount(u32 n, u32 step) { return static_cast<u32>((u64{n} + step - 1) / step); }
