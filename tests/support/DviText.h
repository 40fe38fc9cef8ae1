#pragma once
// The Cyrillic letters of a typeset page, read from the character codes TeX set rather than from
// the names of the fonts' glyphs: some installations set Cyrillic in bitmap fonts whose ligature
// glyphs have no name that a text extractor can read, where others set it in outline fonts whose
// names spell the transliteration.
#include <string>

// The text that a DVI file sets in the fonts of Washington's Cyrillic encoding (OT2, the encoding of
// the Cyrillic that the converter writes), in UTF-8: its words in their order, one blank between
// two words, where the page sets them apart (by a space, a line's end, a box or text in another
// font). Accents set over a letter read as nothing; "" when the file sets no Cyrillic.
std::string CyrillicText(const std::string& dvi);
