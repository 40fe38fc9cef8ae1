#pragma once
// Scientific pictures store floating samples of any range; the library shows a floating raster
// through its integer view (d - Min) * (Max - Min). These set Min and Max so that the data's own
// range [lo, hi] fills that view: the lowest value black, the highest white.
#include "images/rasters/Raster2D.h"

// For a float or double gray raster: the range of its finite samples. Other rasters, and a raster
// whose samples are all equal, stay as they are.
void ShowDataRange(Raster2DBase* raster);
void ShowRange(Raster2DBase* raster, double lo, double hi);
