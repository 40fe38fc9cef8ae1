#pragma once
// The text of a typeset page read from the character codes TeX set rather than from the names of the
// fonts' glyphs: some installations set Cyrillic in bitmap fonts whose ligature glyphs have no name
// that a text extractor can read, where others set it in outline fonts whose names spell the
// transliteration; and reading the DVI file needs neither dvips nor a text extractor, where many
// pages are read.
#include <string>

// The text that a DVI file sets in the fonts of Washington's Cyrillic encoding (OT2, the encoding of
// the Cyrillic that the converter writes), in UTF-8: its words in their order, one blank between
// two words, where the page sets them apart (by a space, a line's end, a box or text in another
// font). Accents set over a letter read as nothing; "" when the file sets no Cyrillic.
std::string CyrillicText(const std::string& dvi);

// The letters and digits (ASCII) that a DVI file sets in Latin fonts, in the order it sets them,
// with nothing between words: where a word stands on the page, and that a word is not there.
// Accents, ligatures, punctuation and the signs of symbol fonts are left out, so a word holding
// none of "ff", "fi" and "fl" reads as it is spelt, in any Latin font and any size, small
// capitals too.
std::string LatinLettersOnPages(const std::string& dvi);
