#pragma once
// The character sets that Windows fonts declare (a metafile font's lfCharSet, RTF's \fcharset), and
// the converters of their code pages.
#include <string_view>

#include "utils/typedfs.h"

class CharsetConverter;

// The converter of the set: symbol (2), Macintosh Roman (77), Greek (161), Turkish (162), Hebrew
// (177), Arabic (178), Cyrillic (204) and Central European (238). Null for every other set: the
// default and ANSI sets (0, 1), whose code page the caller knows, and the sets without a table.
CharsetConverter* WindowsCharsetConverter(int charset);

// The converter of a font whose glyphs are symbols, by the font's name (Symbol, Wingdings and their
// variants); null for a font of letters.
CharsetConverter* SymbolFontConverter(std::string_view fontName);
// Unicode text (Word's, RTF's \u) holds the characters of such a font as U+F020-U+F0FF, the font's
// own code with 0xF000 added: the low byte is the code that the font's converter reads.
constexpr bool IsSymbolFontChar(u32 c) { return c >= 0xF020 && c <= 0xF0FF; }
// Whether the converter is one that SymbolFontConverter gives.
bool IsSymbolFontConverter(const CharsetConverter* converter);
