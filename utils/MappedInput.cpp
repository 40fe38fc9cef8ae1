#include "utils/MappedInput.h"

#include <algorithm>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "utils/Alloc.h"
#include "utils/Streams.h"

namespace {

// Reads what the stream holds from its current position into a growing heap block; null when
// memory runs out. size receives the byte count.
u8* ReadRest(FILE* stream, u64& size) {
  size = 0;
  std::size_t capacity = 64 * 1024;
  auto* block = static_cast<u8*>(AllocBytes(capacity));
  if (block == nullptr) return nullptr;
  for (;;) {
    if (size == capacity) {
      auto* grown = static_cast<u8*>(ReallocBytes(block, capacity * 2));
      if (grown == nullptr) {
        FreeBytes(block);
        return nullptr;
      }
      block = grown;
      capacity *= 2;
    }
    std::size_t got = std::fread(block + size, 1, capacity - static_cast<std::size_t>(size), stream);
    if (got == 0) break;
    size += got;
  }
  return block;
}

}  // namespace

bool MappedInput::Take(FILE* stream) {
  Release();
  if (stream == nullptr) return false;
  const long position = std::ftell(stream);
  const int descriptor = StreamDescriptor(stream);
  struct stat info {};
  if (descriptor >= 0 && fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode)) {
    if (info.st_size == 0) return true;
    void* mapping = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, descriptor, 0);
    if (mapping != MAP_FAILED) {
      data_ = static_cast<const u8*>(mapping);
      size_ = static_cast<u64>(info.st_size);
      mapped_ = true;
      return true;
    }
  }
  // No file to map: the stream is read whole, from its start when it can go there.
  if (position > 0 && std::fseek(stream, 0, SEEK_SET) != 0) return false;
  u64 size = 0;
  u8* block = ReadRest(stream, size);
  if (position >= 0) std::fseek(stream, position, SEEK_SET);
  if (block == nullptr) return false;
  data_ = block;
  size_ = size;
  return true;
}

void MappedInput::Release() {
  if (mapped_) munmap(const_cast<u8*>(data_), static_cast<std::size_t>(size_));
  else if (data_ != nullptr) FreeBytes(const_cast<u8*>(data_));
  data_ = nullptr;
  size_ = 0;
  mapped_ = false;
  forgotten_ = 0;
}

void MappedInput::Forget(u64 offset) {
  if (!mapped_) return;
  static const u64 page = static_cast<u64>(sysconf(_SC_PAGESIZE));
  const u64 end = std::min(offset, size_) / page * page;
  if (end <= forgotten_) return;
  // The mapping is private and never written: its pages come back from the file as they were.
  madvise(const_cast<u8*>(data_) + forgotten_, static_cast<std::size_t>(end - forgotten_), MADV_DONTNEED);
  forgotten_ = end;
}
