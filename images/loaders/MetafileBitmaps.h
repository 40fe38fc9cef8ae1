#pragma once
// The bitmap records of Windows metafiles (StretchDIB, DibStretchBlt, DibBitBlt): the record's
// parameters, then a bitmap without file header. The metafile readers call these with the cursor
// anywhere and the position of the record's first parameter; the image gets the bitmap and its
// placement (the destination rectangle, in the metafile's logical units). Nothing happens when the
// parameters or the header size are not all there.
#include "images/ImageObj.h"
#include "utils/ByteView.h"

void ReadStretchDibRecord(ImageObj& image, ByteView& input, u64 position);
void ReadDibStretchBltRecord(ImageObj& image, ByteView& input, u64 position);
void ReadDibBitBltRecord(ImageObj& image, ByteView& input, u64 position);
