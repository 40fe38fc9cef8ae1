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
