#pragma once
// A temporary file for tests that starts out holding the given bytes, positioned at its start.
#include <cstdio>
#include <string>
#include <string_view>

class TempFile {
 public:
  explicit TempFile(std::string_view bytes = {}) : file_(std::tmpfile()) {
    if (file_ == nullptr) return;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file_);
    std::rewind(file_);
  }
  ~TempFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  FILE* get() const { return file_; }

  // Everything the file holds.
  std::string Contents() const { return From(0); }

  // What the file holds from offset on.
  std::string From(long offset) const {
    std::fflush(file_);
    std::fseek(file_, offset, SEEK_SET);
    return Rest();
  }

  // What is left to read; consumes it.
  std::string Rest() const {
    std::string rest;
    char block[4096];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, file_)) > 0;) rest.append(block, got);
    return rest;
  }

  // The next byte, EOF at the end.
  int Next() const { return std::fgetc(file_); }

 private:
  FILE* file_;
};
