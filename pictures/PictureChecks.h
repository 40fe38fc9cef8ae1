#pragma once
// The detection checks of the picture formats and their places in detection. PostScript is known
// but converted by no reader: its data goes into the figure directory as it is.
#include "core/FormatDetection.h"
#include "utils/ByteView.h"

constexpr int PngOrder = 30;
constexpr int BmpOrder = 40;
constexpr int PostScriptOrder = 60;
constexpr int SvgOrder = 80;
constexpr int MetafileOrder = 150;

int CheckPngFile(ByteView& input, FormatInfo* record);
int CheckBmp(ByteView& input, FormatInfo* record);
int CheckPostScript(ByteView& input, FormatInfo* record);
// A first element SVG (score 2, above the plain XML that an SVG file with a declaration also is).
int CheckSvg(ByteView& input, FormatInfo* record);
// Placeable and plain Windows metafiles ("WMFspecial", "WMF") and enhanced metafiles ("EMF").
int CheckMetafile(ByteView& input, FormatInfo* record);
