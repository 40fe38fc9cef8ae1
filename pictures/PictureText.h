#pragma once
// Characters of the text that vector pictures carry (WordPerfect graphics, metafiles, SVG), made
// printable by PostScript: the Times fonts' encoding first, then the Symbol font, then the LaTeX
// form of the character spelled with the standard encoding's octal escapes.
#include "utils/typedfs.h"

class CharsetConverter;
class DocumentReader;
class PsState;
class TextContainer;

// Appends one internal character to the text in the fonts of the state. textCodes maps internal
// codes to the Times fonts' encoding and symbolCodes to the Symbol font; either may be null.
// Code 0 adds nothing.
void CharToPsText(TextContainer& text, u16 code, const CharsetConverter* textCodes, const CharsetConverter* symbolCodes,
                  DocumentReader& reader, const PsState& state);
