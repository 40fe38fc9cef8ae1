#pragma once
// The reader "OLE Stream": any OLE2 compound file, stream by stream. It converts nothing itself: it
// lists the root's entries in the log, copies each stream that may hold a document into a file of
// its own and has it converted by the reader that detection names, as a nested conversion into the
// same output. A "WordDocument" stream that detection does not recognise goes to the Word reader as
// a Word 97 document; every nested reader is offered the open archive, so that the Word reader can
// reach the document's other streams.
#include <memory>

#include "core/DocumentReader.h"
#include "core/FormatInfo.h"

class OleStreamReader : public DocumentReader {
 public:
  int ConvertFirstPass() override;

 private:
  int FirstPassOleStream();
};

std::unique_ptr<DocumentReader> CreateOleStreamReader(const FormatInfo&);
// Registers the reader "OLE Stream"; later calls do nothing.
void RegisterOleStreamReader();
