#pragma once
// What the raster loaders share: the bytes of a picture file, and the chain they append images to.
#include "images/ImageObj.h"
#include "utils/MappedInput.h"

// Maps the named file; false, with nothing taken, when it cannot be opened or read.
bool OpenPictureFile(const char* fileName, MappedInput& input);

// The image of the chain that a loader fills next: the first one while it has no raster, else a new
// image appended at the end of the chain.
ImageObj& NextChainImage(ImageObj& chain);

// Attaches raster and palette to the next image of the chain; either may be null.
void AppendToChain(ImageObj& chain, Raster2DBase* raster, APalette* palette);

// Packs n samples of one byte each into a row of planes 1, 2, 4 or 8 bits, the first sample in the
// high bits; each sample keeps only its low planes bits.
void PackSamples(u8* row, const u8* samples, u32 n, int planes);

// The bytes at the view's cursor; the caller has checked with Has how many of them there are.
inline const u8* BytesAt(const ByteView& view) { return view.Bytes().data() + view.Position(); }
