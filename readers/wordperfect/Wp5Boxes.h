#pragma once
// WordPerfect 5.x boxes (0xDA/0-4): figures, table boxes, text boxes, user boxes and equations, with
// their captions. A box becomes a BoxDescriptor and then a picture (IncludeImage), a float holding
// the converted text, or a formula (ConvertWpFormula and PutFormula). Pictures may lie in the
// prefix's graphics packet. The caption and its label are written when the float asks for them,
// through WriteCaption and WriteCaptionLabel, the label always behind the caption's text, where it takes the
// number of the float or of the equation; a box without a float shows its caption as a paragraph.
#include "utils/ByteView.h"
#include "utils/DynString.h"
#include "core/Floats.h"
#include "readers/wordperfect/Wp5Reader.h"
#include "readers/wordperfect/WpFrame.h"

// 0xDA/0-4: names the object itself ("Figure", "Table Box", "Text Box", "Usr Box", "Equation").
void Wp5Box(Wp5Reader& reader, WpObject& object);
// Picture n of the graphics packet; empty, with an error message, when it cannot be read.
ByteView Wp5GraphicsObject(Wp5Reader& reader, int n);
// Gathers the equation text from ObjectPosition up to the limit, or to a code up to 5 or 0xEA.
// A backslash of the document becomes the byte 0x01; extended characters their math forms.
void CollectWp5Equation(Wp5Reader& reader, DynString& formula, i64 limit);
// Writes "\caption{...}" from the caption text at the input position, then the label the caption
// holds, if any. Nothing for length 0.
void Wp5Caption(Wp5Reader& reader, u16 length);
// For a displayed equation outside a table box, which has no float caption: writes the caption's
// text beside the formula and then its label. Nothing for every other box: Wp5Caption writes theirs.
void Wp5CaptionLabel(Wp5Reader& reader, const BoxDescriptor& box);
