#pragma once
// Pictures that a document names by file, or carries as bytes: tried as WordPerfect graphics
// first, with the WPG decoder running on the calling reader, then through the image-format
// registry.
#include <optional>

#include "core/Floats.h"
#include "images/ImageObj.h"
#include "utils/ByteView.h"
#include "utils/typedfs.h"

class DocumentReader;

// The box of a picture that is a whole file of size bytes: the full text width, no float, and WPG
// data with its file header from the start of the input.
BoxDescriptor WholeFileBox(u64 size);

// The picture in the file; an empty image when it cannot be opened or read. The reader is lent the
// file as its input for the WPG decoder (InputSwap), which keeps no extracted copy of it. Data the
// WPG decoder cannot convert itself is reported as discarded. A WPG file that ends properly and
// holds nothing stays empty (warned); any other file goes to the image-format registry.
ImageObj ReadExternalImage(DocumentReader& reader, const char* fileName);

// Whether the WPG data the decoder has just read ended properly (with its End WPG record).
bool WpgEnded(const DocumentReader& reader);

// The picture in the file as ReadExternalImage reads it after the WPG decoder gave none, for a file
// whose WordPerfect graphics were decoded already: through the image-format registry, or, when they
// ended properly (wpgEnded) holding nothing, empty and warned.
ImageObj ReadRegisteredImage(DocumentReader& reader, const char* fileName, bool wpgEnded);

// The picture in the bytes, read from memory as ReadExternalImage would read a file of them under
// the name (whose extension says what they are); nullopt when only a file of them can be read
// (WordPerfect graphics, a format whose loader reads files, bytes its loaders do not take).
std::optional<ImageObj> ReadImageBytes(DocumentReader& reader, ByteView bytes, const char* name);
