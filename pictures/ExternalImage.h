#pragma once
// Pictures that a document names by file: tried as WordPerfect graphics first, with the WPG decoder
// running on the calling reader, then through the image-format registry.
#include "core/Floats.h"
#include "images/ImageObj.h"
#include "utils/typedfs.h"

class DocumentReader;

// The box of a picture that is a whole file of size bytes: the full text width, no float, and WPG
// data with its file header from the start of the input.
BoxDescriptor WholeFileBox(u64 size);

// The picture in the file; an empty image when it cannot be opened or read. The reader's input
// and object position are borrowed for the WPG decoder and always given back. Data the WPG decoder
// cannot convert itself is reported as discarded. A WPG file that ends properly and holds nothing
// stays empty (warned); any other file goes to the image-format registry.
ImageObj ReadExternalImage(DocumentReader& reader, const char* fileName);

// While it lives, -extract-images is off: a picture the user has as a file of its own needs no
// extracted copy.
class ExtractionPaused {
 public:
  ExtractionPaused();
  ~ExtractionPaused();
  ExtractionPaused(const ExtractionPaused&) = delete;
  ExtractionPaused& operator=(const ExtractionPaused&) = delete;

 private:
  i8 saved_;
};
