#pragma once
// PFS: 1st Publisher ART pictures: 1-bit rows after an 8-byte header, each row padded to an even
// length; the file's size must be exactly what the header announces. Nothing is printed.
#include "images/ImageObj.h"

ImageObj LoadArtImage(const char* fileName);
