#pragma once
// Any raster with its palette as PostScript image data: gray rows at their own depth, palettes of
// 8-bit entries as run blocks through rlecmapimage, everything else as RGB through colorimage.
#include <cstdio>

#include "images/Palette.h"
#include "images/rasters/Raster2D.h"

// Writes the raster centred at (centreX, centreY) with those half sizes (negative ones mirror),
// turned by angle degrees about its centre; kind is an ImageKind. Nothing for a missing stream or
// raster, or a raster without samples or rows.
void PsRasterImage(std::FILE* file, Raster2DBase* raster, APalette* palette, float centreX, float centreY,
                   float halfWidth, float halfHeight, float angle, int kind);
