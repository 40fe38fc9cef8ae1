#pragma once
// Glyph widths, in thousandths of an em, of the fonts picture text is shown in, by code of their
// PostScript encoding: the widest of the four Times faces (standard encoding) and the Symbol font.
// 0 where the font has no glyph.
#include "utils/typedfs.h"

extern const u16 TimesGlyphWidths[256];
extern const u16 SymbolGlyphWidths[256];
