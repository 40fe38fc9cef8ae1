#pragma once
// Pictures given as the document: a WPG, BMP or PNG file converts to a LaTeX document that holds
// that one picture at the full text width.
#include <memory>

#include "core/DocumentReader.h"

class WpgReader : public DocumentReader {
 public:
  int ConvertFirstPass() override;
};

// The first pass of a picture document: the whole input becomes one figure. Always 1.
int FirstPassWpg(DocumentReader& reader);

std::unique_ptr<DocumentReader> CreateWpgReader();
// Registers the reader under "WPG", "BMP" and "PNG"; run once at start-up.
void RegisterWpgReaders();
