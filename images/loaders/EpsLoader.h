#pragma once
// PostScript files holding a raster: the first raster drawn in one of the forms raster writers use
// (the colour map "cmap" read by readhexstring, a "width height bits" line, the mapping matrix and
// "rlecmapimage", "image" or "colorimage" with hexadecimal data; or an image that "DisplayImage"
// introduces) loads as an indexed, gray or RGB raster. The PostScript is not interpreted: everything
// else is skipped, and a file of drawing only gives an empty image. Nothing is printed.
#include "images/ImageObj.h"

ImageObj LoadEpsImage(const char* fileName);
