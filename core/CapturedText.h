#pragma once
// What a reader writes to its text stream while the scope lives goes into memory instead, for a
// writer that must see a text whole before it writes what goes in front of it (a caption's own
// number, a table's column widths). Without memory to hold it the text goes to the stream as
// before, and Take gives nothing.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/DocumentReader.h"
#include "utils/typedfs.h"

class CapturedText {
 public:
  explicit CapturedText(DocumentReader& reader) : reader_(reader), stream_(reader.TextStream) {
    // A document may hold a table every few paragraphs: each capture takes the memory stream the one
    // before it gave back, since opening one clears a buffer of its own.
    memory_ = std::move(Spare());
    if (!memory_) {
      memory_ = std::make_unique<Memory>();
      memory_->file = open_memstream(&memory_->bytes, &memory_->size);
    }
    if (memory_->file != nullptr) reader.TextStream = memory_->file;
  }
  ~CapturedText() { Take(); }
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
    reader_.TextStream = stream_;
    if (std::fflush(memory_->file) != 0 || memory_->bytes == nullptr) {
      memory_.reset();
      return {};
    }
    std::string text(memory_->bytes, memory_->size);
    // The stream starts again from its beginning for the next capture; one that grew large goes,
    // so that a document's largest table does not hold its memory to the end.
    std::unique_ptr<Memory>& spare = Spare();
    if (!spare && memory_->size <= KeptCapacity && std::fseek(memory_->file, 0, SEEK_SET) == 0) spare = std::move(memory_);
    memory_.reset();
    return text;
  }

 private:
  // A memory stream and the buffer it writes to, which stay at their addresses while it is open.
  struct Memory {
    FILE* file = nullptr;
    char* bytes = nullptr;
    std::size_t size = 0;
    Memory() = default;
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;
    ~Memory() {
      if (file != nullptr) std::fclose(file);
      std::free(bytes);
    }
  };
  static constexpr std::size_t KeptCapacity = 1 << 16;
  static std::unique_ptr<Memory>& Spare() {
    static std::unique_ptr<Memory> spare;
    return spare;
  }

  DocumentReader& reader_;
  FILE* stream_;
  std::unique_ptr<Memory> memory_;
};
