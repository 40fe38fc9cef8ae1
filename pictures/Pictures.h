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
class ImageObj;

// Puts one picture into the reader's text. A missing or empty name, or one that begins with
// "*OLE*", is replaced by the next generated name. A floated box with a caption (length and
// position set) gets it through the reader's WriteCaption, the input moved there, and then the label
// the caption holds through WriteCaptionLabel.
void IncludeImage(DocumentReader& reader, const char* fileName, const BoxDescriptor& box);

// Advances the generated picture name ("00_img.wpg" at the start: its first character counts 0-9
// and then a-z and carries into the second, which carries into the third) and returns it with
// the part after "img" replaced by the extension. The name has no directory.
DynString NextEmbeddedImageName(const char* extension);

// Keeps the chain within the 16322 points LaTeX can place: with shrinking on (the default) every
// image is scaled down by one factor so that the farthest edge of the chain ends there; with
// shrinking set to 0 an oversized chain is only warned about. Only the maxima count, so a picture
// far from the origin counts as large.
void LimitImageSize(ImageObj& chain);
