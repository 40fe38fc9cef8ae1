#pragma once
// Pictures in documents: how a reader puts one picture into the output. The picture is named by a
// file or carried in the input (see BoxDescriptor's embedded data) and placed as the box describes:
// in the text or in a float with its caption.
//
// Converting the picture itself into an EPS figure is not built yet: a picture is written as one
// LaTeX comment line naming it, inside its float, and counted among the objects not converted.
#include "utils/DynString.h"
#include "core/Floats.h"

class DocumentReader;

// Puts one picture into the reader's text. A missing or empty name, or one that begins with
// "*OLE*", is replaced by the next generated name. A floated box with a caption (length and
// position set) gets it through the reader's WriteCaption, the input moved there, and then the label
// the caption holds through WriteCaptionLabel.
void IncludeImage(DocumentReader& reader, const char* fileName, const BoxDescriptor& box);

// Advances the generated picture name ("00_img.wpg" at the start: its first character counts 0-9
// and then a-z and carries into the second, which carries into the third) and returns it with
// the part after "img" replaced by the extension. The name has no directory.
DynString NextEmbeddedImageName(const char* extension);
