#pragma once
// What a reader writes to its text stream while the scope lives goes into memory instead, for a
// writer that must see a text whole before it writes what goes in front of it (a caption's own
// number, a table's column widths). Without memory to hold it the text goes to the stream as
// before, and Take gives nothing.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/DocumentReader.h"
#include "utils/typedfs.h"

class CapturedText {
 public:
  explicit CapturedText(DocumentReader& reader) : reader_(reader), stream_(reader.TextStream) {
    if (FILE* memory = open_memstream(&bytes_, &size_)) reader.TextStream = memory;
  }
  ~CapturedText() {
    Take();
    std::free(bytes_);
  }
  CapturedText(const CapturedText&) = delete;
  CapturedText& operator=(const CapturedText&) = delete;

  bool Capturing() const { return reader_.TextStream != stream_; }

  // How much has been captured so far: a place in the text that Take gives.
  u64 Offset() const {
    const long at = Capturing() ? std::ftell(reader_.TextStream) : 0;
    return at > 0 ? static_cast<u64>(at) : 0;
  }

  // Puts the stream back; the text written meanwhile, "" when it went to the stream.
  std::string Take() {
    if (!Capturing()) return {};
    FILE* memory = reader_.TextStream;
    reader_.TextStream = stream_;
    if (std::fclose(memory) != 0 || bytes_ == nullptr) return {};
    return std::string(bytes_, size_);
  }

 private:
  DocumentReader& reader_;
  FILE* stream_;
  char* bytes_ = nullptr;
  std::size_t size_ = 0;
};
