#pragma once
// Palettes: a palette is an RGB row whose pixel i is entry i, with 8 or 16 bits a channel.
// Components are also reached by their flat index 3 * i + c (GetChannel, SetChannel).
#include "images/rasters/RgbRaster1D.h"

class APalette : public virtual RgbRaster1DBase {
 public:
  // A palette takes no palette: the call is reported.
  void SetPalette() override;
};

class PaletteRGB8 : public virtual APalette, public RgbRaster1D8 {};
class PaletteRGB16 : public virtual APalette, public RgbRaster1D16 {};

// A palette of n entries with 8 (or 0) or 16 bits a channel, entries cleared; null for other
// channel depths or when it cannot be had. Its usage count starts at 0.
APalette* BuildPalette(u32 n, int channelBits);
// True when the palette is a gray ramp: entry i is (i * max / (n - 1)) in every channel, for the
// 2^depth entries of a raster of that depth (its own size when depth is 0); max is 255, or 65535
// above 8 bits. A missing or empty palette counts as gray.
bool IsGrayPalette(const APalette* palette, int depth);
// Fills the palette with the gray ramp; false for a palette without storage or of other channel
// bits than asked for (0 takes any).
bool FillGrayPalette(APalette* palette, int channelBits);
