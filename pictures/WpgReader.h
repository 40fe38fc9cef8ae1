#pragma once
// Pictures given as the document: a WPG, BMP or PNG file converts to a LaTeX document that holds
// that one picture at the full text width.
#include <memory>

#include "core/DocumentReader.h"
#include "core/FormatInfo.h"
#include "images/ImageObj.h"

class WpgReader : public DocumentReader {
 public:
  int ConvertFirstPass() override;
};

// The first pass of a picture document: the whole input becomes one figure. Always 1.
int FirstPassWpg(DocumentReader& reader);

// The figure of a document that is one picture, centred as wide as the text: its EPS file is named
// after the document, or takes a generated name when the document is read from standard input or
// nested in another one. False when it cannot be written.
bool PutDocumentFigure(DocumentReader& reader, ImageObj& picture);

std::unique_ptr<DocumentReader> CreateWpgReader(const FormatInfo&);
// Registers the reader under "WPG", "BMP" and "PNG"; run once at start-up.
void RegisterWpgReaders();
