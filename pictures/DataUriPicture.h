#pragma once
// A picture that a document carries in itself (a data URI "data:image/png;base64,...", an inline
// SVG drawing), written into a file of the figure directory for the image loaders: kept under the
// next generated name when pictures are extracted, otherwise a file of the run that goes when this
// object does (or when the run ends in any other way).
#include <string_view>

#include "core/RunFiles.h"
#include "pictures/EpsFiles.h"
#include "text/MarkupReaderBase.h"

class DocumentReader;

class DataUriPicture {
 public:
  // Decodes the base64 data of the source, which begins with the row's prefix (and a comma); false,
  // with the message "Cannot create image file", when the file cannot be made.
  bool Decode(DocumentReader& reader, const DataUriRow& row, std::string_view source);
  // Writes the bytes as a picture of the extension (with its dot); false as Decode.
  bool Write(DocumentReader& reader, std::string_view bytes, const char* extension);
  // The decoded file; empty before Decode or after it failed.
  const DynString& Name() const { return name_; }

 private:
  BlockCopy kept_;
  NestedCopy temporary_;
  DynString name_;
};
