#pragma once
// Topol rasters: a 512-byte header, then rows, or tiles through a table of tile offsets. File
// types 0 to 7 give 1, 8, 8, 4, 4, 24 (RGB), 16 and 32 bits. Beside the picture, a ".PAL" file
// holds the palette of types 2 and 4 and a ".MEZ" file a table of values that types 1 to 4 map
// their pixels through. A file cut short keeps what was read. Nothing is printed.
#include "images/ImageObj.h"

ImageObj LoadTopolRasImage(const char* fileName);
