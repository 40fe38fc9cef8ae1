#pragma once
// X PixMap pictures: a size, a table of colours each named by a code of one or more characters,
// and rows of codes. XPM3 is written as a C array of strings ("static char *name[] = {", also
// with const); XPM2 is plain text after the line "! XPM2". Both give an indexed raster of 1 to 8
// bits (XPM3: 16 above 256 colours) with its palette; XPM3 drops a palette that is a plain gray
// ramp and keeps 16 bits a channel when a colour asks for them. "None" (transparent) is white, as
// the EPS output has no transparency. Unknown codes give index 0; a file cut short keeps the rows
// read. Nothing is printed.
#include "images/ImageObj.h"

ImageObj LoadXpm3Image(const char* fileName);
ImageObj LoadXpm2Image(const char* fileName);
