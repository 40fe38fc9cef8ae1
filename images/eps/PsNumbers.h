#pragma once
// The numbers of the PostScript text that are not coordinates, written without printf: a colour
// is set for nearly every object of a drawing, and printf's float conversion was most of the time
// a large drawing took to export.
#include "images/vector/DrawingState.h"
#include "utils/DynString.h"

// The colour component of the byte as printf writes "%0.2g" of value / 256 ("0", "0.5", "1").
const char* PsColourComponent(u8 value);
// Appends lead, the three components parted by spaces, then tail.
void AppendPsRgb(DynString& out, const char* lead, RgbColour colour, const char* tail);
// Appends the whole number as printf writes "%d".
void AppendPsInteger(DynString& out, int value);
