#pragma once
// Truevision TGA pictures (also named .ICB, .VDA and .VST): colour-mapped, true-colour and gray
// images, uncompressed or run-length encoded, with their row order, mirroring and two- or four-way
// interleave; images one after another while complete headers follow (a TGA 2.0 footer ends the
// file). True colour becomes RGB (15 and 16 bits as 5-5-5, 8 bits a channel) or RGBA, a colour map
// a palette of 2^depth entries for depths up to 8, gray with alpha the gray byte alone. A file cut
// short keeps the pixels decoded; nothing is printed.
#include "images/ImageObj.h"

ImageObj LoadTgaImage(const char* fileName);
