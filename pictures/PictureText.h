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
// Code 0 adds nothing. A character whose LaTeX form PostScript cannot show gets the placeholder.
void CharToPsText(TextContainer& text, u16 code, const CharsetConverter* textCodes, const CharsetConverter* symbolCodes,
                  DocumentReader& reader, const PsState& state);
// Appends the placeholder of a character without a form ("-?-", as the LaTeX text has it) and counts
// the character as unconverted: one of no internal code, or whose form is LaTeX that PostScript
// would print as its letters.
void UnconvertedPsChar(TextContainer& text, const PsState& state);

struct FloatBBox;
struct FloatPoint;
class CoordTransform;
class VectorList;
class ByteView;

// The box of a WordPerfect 5 text that a level-1 picture carries, in WPG units.
struct Wp5TextBox {
  u16 Angle = 0;
  i16 x1 = 0;
  i16 y1 = 0;
  i16 x2 = 0;
  i16 y2 = 0;
};

// Converts the WordPerfect 5 text of length bytes that starts 21 bytes into the record whose data
// starts at the reader's ObjectPosition, and appends it to the list when it holds any text. The
// state's text colour and font size come back as they were.
void ReadWp5TextInImage(DocumentReader& reader, VectorList& list, int length, PsState& state, const Wp5TextBox& box);
// Converts the WordPerfect 6 text of length bytes at the reader's input position into a new text
// placed in the rectangle; null when no WordPerfect 6 reader is there. The text may be empty. The
// font size stays as the text set it.
TextContainer* ReadWp6TextInImage(DocumentReader& reader, int length, PsState& state, float x, float y, float width,
                                  float height, float angle);

// n points of two signed 16-bit values, or of two 16.16 fixed-point values; bytes missing at the
// end of the view read as 0. Null for n <= 0 or when storage cannot be had; owned by the caller
// (new[]).
FloatPoint* ReadWpgPoints(ByteView& in, int n, bool fixedPoint);
// Grows the box by the points, each mapped in place through the transform first when there is
// one, with half the pen width around them.
void ExtendBoxByPoints(FloatPoint* points, int n, FloatBBox& box, CoordTransform* transform, float penWidth);
// Lowers the count to the points of pointBytes each that fit in the bytes left of their record,
// with a message when it must.
void CheckPolygonCapacity(DocumentReader& reader, u32& count, u64 bytesLeft, u32 pointBytes);
