#pragma once
// What the figures of one document may cost together. A picture used again (the same bytes) is
// placed from the figure its first use wrote, not converted again; the figures' pixels together
// stay within the document's budget, a figure past it getting the placeholder; and a raster whose
// data ended before the rows its header claims is reported as damaged.
#include <string>

#include "images/ImageObj.h"
#include "images/rasters/RasterSize.h"
#include "utils/ByteView.h"
#include "utils/DynString.h"

class DocumentReader;

// The most pixels the figures of one document hold together: four full figures, some hundreds of
// megabytes of PostScript at most. Beyond it a figure would only fill the disk, not the page.
constexpr u64 MaxDocumentFigurePixels = 4 * MaxFigurePixels;

// The pixels of the figure's rasters, those placed in its drawings included.
u64 FigurePixels(const ImageObj& chain);

// Takes the figure's pixels from what the document's budget has left: false, warned and with
// nothing taken, when they do not fit.
bool TakeFigureBudget(DocumentReader& reader, const ImageObj& chain, const char* shown);

// Reports a raster whose data ended early, under the name shown (a warning, counted as a corrupted
// object), and each image of the chain that carries such a note.
void ReportDamagedRaster(DocumentReader& reader, const char* shown, const RasterDamage& damage);
void ReportDamagedRasters(DocumentReader& reader, const ImageObj& chain, const char* shown);

// What tells one picture's bytes from another's, whoever carries them (a data URI, a file): two
// hashes of them and their size.
std::string PictureKey(ByteView bytes);
// The figure that the run wrote for the key, without ".eps"; empty when there is none yet.
DynString FigureOfPicture(const std::string& key);
// Notes the figure written for the key.
void RememberFigure(const std::string& key, const DynString& name);
