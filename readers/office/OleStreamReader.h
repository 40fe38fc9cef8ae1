#pragma once
// The reader "OLE Stream": any OLE2 compound file, stream by stream. It converts nothing itself: it
// lists the root's entries in the log, copies each stream that may hold a document into a file of
// its own and has it converted by the reader that detection names, as a nested conversion into the
// same output. A "WordDocument" stream that detection does not recognise goes to the Word reader as
// a Word 97 document; the reader of a stream that is a Word document is made with the open
// archive, so that it can reach the document's other streams.
#include <memory>

#include "core/DocumentReader.h"
#include "core/FormatInfo.h"

struct OleArchive;
struct OleDirEntry;
struct OleStreamReach;

// Makes the reader of a Word document's main stream, the archive's entry, which reads the document's
// other streams out of the archive.
using WordStreamReaderMaker = std::unique_ptr<DocumentReader> (*)(OleArchive& archive, const OleDirEntry& entry,
                                                                   const FormatInfo& record);

class OleStreamReader : public DocumentReader {
 public:
  // The Word reader of this program, or another maker (a test's).
  explicit OleStreamReader(WordStreamReaderMaker makeWordReader);
  OleStreamReader();

  int ConvertFirstPass() override;

 private:
  int FirstPassOleStream();
  // A stream that cannot be read is counted as corrupted and named in a warning.
  void ReportDamagedStream(const OleDirEntry& entry, int error);
  // A stream that its chain gives only in part (it fails, or ends, before the stream's size is used
  // up) likewise, the warning saying how much of it is read.
  void ReportBrokenStream(const OleDirEntry& entry, const OleStreamReach& reach);

  WordStreamReaderMaker makeWordReader_;
};

std::unique_ptr<DocumentReader> CreateOleStreamReader(const FormatInfo&);
// Registers the reader "OLE Stream"; later calls do nothing.
void RegisterOleStreamReader();
