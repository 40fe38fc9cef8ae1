#pragma once
// 6.x boxes: a box lists resources that carry its style, the text of a text box or caption, the
// equation, the name or data of a picture, or an OLE object; the handler fills a box descriptor
// from them and writes a float with text, a picture, a formula or the OLE object's stand-in. Also
// the captions that the float writers ask for.
#include "core/Floats.h"
#include "readers/wordperfect/Wp6Reader.h"
#include "readers/wordperfect/WpFrame.h"

// 0xDF with subcodes 0-2.
void Wp6Box(Wp6Reader& reader, WpObject& object);
// Writes the caption of length bytes at the input position as the caption of the float, and
// behind it the label the caption holds.
void Wp6Caption(Wp6Reader& reader, u16 length);
// The caption of a box without a float of its own (a displayed equation): its text beside the box
// and its label, where the equation's number takes it.
void Wp6CaptionLabel(Wp6Reader& reader, const BoxDescriptor& box);
