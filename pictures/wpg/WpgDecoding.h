#pragma once
// The small pieces of WordPerfect graphics that both record levels share: the variable-length size
// field, the run-length bitmaps of level 1, the token bitmaps of level 2, the optional fields that
// open a level-2 object, and the messages of a raster or block that cannot be stored.
//
// Every reader here works on a bounded view: the caller cuts it to the record, so a length, count
// or run read from the file never reaches past the record that holds it.
#include <cstdio>

#include "images/ImageObj.h"
#include "images/vector/CoordTransform.h"
#include "utils/ByteView.h"
#include "utils/typedfs.h"

class DocumentReader;

// One byte; 0xFF announces a 16-bit word; a word with its top bit set announces a 31-bit value
// whose low 16 bits follow. False when a byte is missing (length is then 0).
bool ReadWpgLength(ByteView& in, u32& length);
// Writes the length in the variable form: form 0 the shortest, 1 at least three bytes, 2 or more
// the five-byte form.
void WriteWpgLength(FILE* file, u32 length, i8 form);

// Level-1 run-length bitmap data into the raster's rows. 0 when every row is filled; -1 without
// raster; -2 when the data ends first (the rows decoded so far stay); -3 for a row repeat that does
// not start a row. A row repeat reaching past the last row fills the rows that are left and ends.
int DecodeWpg1Bitmap(Raster2DBase* raster, ByteView& in);
// Level-2 token bitmap data, the same results; -2 also for a refused unit size. XOR mode on the
// first row and a row repeat inside a row are reported on messages (may be null).
int DecodeWpg2Bitmap(Raster2DBase* raster, ByteView& in, FILE* messages = nullptr);
// The rows of rowBytes bytes, at most height, that the data of either level begins: the raster to
// allocate, so that a few bytes claiming a huge bitmap cost what they can fill, not what they claim.
u32 Wpg1BitmapRows(const ByteView& in, u64 rowBytes, u32 height);
u32 Wpg2BitmapRows(const ByteView& in, u64 rowBytes, u32 height);

// The flag word of a level-2 object header and the fields it announces.
void ReadWpg2ObjectHeader(AffineTransform& transform, ByteView& in);

// Replaces the image's palette by the given one unless that adds nothing: null, a gray ramp of the
// raster's depth, or black for both entries of a 1-bit raster.
void AttachFittingPalette(ImageObj& image, APalette* palette);

void ReportRasterAllocFailure(DocumentReader& reader, int width, int height);
void ReportBlobAllocFailure(DocumentReader& reader, int bytes);
