#pragma once
// Palm database images ("vIMG" by "View"): 1, 2 or 4 bits of gray (0 white), uncompressed or
// run-length encoded; the text record after the image becomes the property "comment". A file cut
// short keeps the rows decoded; nothing is printed.
#include "images/ImageObj.h"

ImageObj LoadPdbImage(const char* fileName);
