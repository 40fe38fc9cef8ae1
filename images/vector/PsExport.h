#pragma once
// The PostScript pieces that every drawing object's export is made of: pen settings, fills by
// FillStyle code, font selection and colours. Coordinates are written "%2.2f", loop steps "%2.1f",
// colour components "%0.2g" of the byte divided by 256.
#include "images/vector/DrawingState.h"
#include "utils/DynString.h"

// The prolog procedures an export uses; the EPS writer defines those whose bits are set.
enum PrologFeature : u32 {
  PrologDrawEllipse = 0x1,
  PrologColorImage = 0x2,
  PrologRleCmapImage = 0x4,
  PrologAccentShow = 0x8,
  PrologAccentShowUpper = 0x10,
  PrologLatin1Show = 0x100000,
};

// The prolog flag of the fill style's named pattern; 0 for the other fills.
u32 FillStylePrologFlag(u8 fillStyle);
// The dash pattern of a line style ("\n[12 4]0"), without " setdash".
const char* PsDashPattern(u8 lineStyle);

// Appends the pen settings whose dirty bits are set and clears them.
void PsWritePenSettings(DynString& out, PsState& state);
// Appends the fill of the current path over the area x1 .. x2, y1 .. y2 and its stroke. Hatches,
// dots and patterns stay inside gsave and grestore; with line style 0 the path is dropped instead of
// stroked.
void PsStrokeFill(float x1, float x2, float y1, float y2, DynString& out, PsState* state);
void PsFontSelect(DynString& out, float size, const char* fontName);
// "%0.2g %0.2g %0.2g setrgbcolor" without a leading line feed.
void PsAppendRgb(DynString& out, RgbColour colour);
