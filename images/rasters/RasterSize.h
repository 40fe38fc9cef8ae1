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
