#pragma once
// Putting rasters right: pictures arrive upside down (bottom-up bitmaps), mirrored, or turned (Exif
// orientation). A clockwise quarter turn is RotateRaster90 then MirrorRows; a counter-clockwise
// one is RotateRaster90 then FlipRowsVertical.
#include "images/rasters/Raster2D.h"

// Reverses the order of the rows by exchanging table entries; no sample moves.
void FlipRowsVertical(Raster2DBase* raster);
// Reverses the samples of every row; a pixel of several channels moves whole.
void MirrorRows(Raster2DBase* raster);
void MirrorRow(Raster1DAbstract* row);
// A new raster of the same kind with sample (x, y) taken from (y, x): a transposition, not a quarter
// turn. Null when the source is empty, has 2 or more than 4 channels, or the result cannot be made.
Raster2DBase* RotateRaster90(Raster2DBase* raster);
// A new raster of the same kind holding every step-th sample of every step-th row, from the first:
// (width + step - 1) / step by (height + step - 1) / step. Null as for RotateRaster90, or when the
// step is 0.
Raster2DBase* ReducedRaster(Raster2DBase* raster, u32 step);
// A new raster of the same kind holding count rows of the source from row first (both within it).
// Null as for RotateRaster90, or when count is 0.
Raster2DBase* RowsOfRaster(Raster2DBase* source, u32 first, u32 count);
// A raster of the kind of the source (its depth and channels) and of the size; null for 2 or more
// than 4 channels, or when it cannot be made.
Raster2DBase* MakeRasterLike(const Raster2DBase& source, u32 width, u32 height);
// Sample x of the row into (toX, toY) of the raster, which is of the row's kind.
void CopySample(const Raster1DAbstract& row, u32 x, Raster2DBase& to, u32 toX, u32 toY);
