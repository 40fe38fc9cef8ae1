#include "utils/MappedInput.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "utils/Alloc.h"
#include "utils/Streams.h"

namespace {

// A search ahead goes by whole megabytes.
constexpr u64 SearchStretch = u64{1} << 20;

// Reads everything that readSome(buffer, count) gives (a count, 0 at the end, -1 for an error)
// into a growing heap block; null when memory runs out, a read fails or more than limit bytes come
// (errno EFBIG). size receives the count. One byte past the limit is asked for, so that a stream of
// exactly limit bytes is taken.
template <typename ReadSome>
u8* ReadRest(ReadSome readSome, u64 limit, u64& size) {
  size = 0;
  std::size_t capacity = static_cast<std::size_t>(std::min<u64>(64 * 1024, limit + 1));
  auto* block = static_cast<u8*>(AllocBytes(capacity));
  if (block == nullptr) return nullptr;
  for (;;) {
    if (size > limit) {
      FreeBytes(block);
      errno = EFBIG;
      return nullptr;
    }
    if (size == capacity) {
      const auto larger = static_cast<std::size_t>(std::min<u64>(u64{capacity} * 2, limit + 1));
      auto* grown = static_cast<u8*>(ReallocBytes(block, larger));
      if (grown == nullptr) {
        FreeBytes(block);
        return nullptr;
      }
      block = grown;
      capacity = larger;
    }
    const ssize_t got = readSome(block + size, capacity - static_cast<std::size_t>(size));
    if (got < 0) {
      FreeBytes(block);
      return nullptr;
    }
    if (got == 0) break;
    size += static_cast<u64>(got);
  }
  return block;
}

// The first needle in the bytes from `from` to `to`, or null. The bytes are looked for by their
// first, and each occurrence of it checked: memmem steps through short needles a byte at a time,
// ten times slower on markup, whose needles begin with a '<' that comes every few dozen bytes.
const u8* FindBytes(const u8* from, const u8* to, std::string_view needle) {
  const auto first = static_cast<unsigned char>(needle.front());
  const std::size_t rest = needle.size() - 1;
  for (const u8* at = from; to - at > static_cast<std::ptrdiff_t>(rest);) {
    at = static_cast<const u8*>(std::memchr(at, first, static_cast<std::size_t>(to - at) - rest));
    if (at == nullptr) return nullptr;
    if (std::memcmp(at + 1, needle.data() + 1, rest) == 0) return at;
    ++at;
  }
  return nullptr;
}

}  // namespace

bool MappedInput::TakeDescriptor(int descriptor, u64 limit) {
  struct stat info {};
  if (fstat(descriptor, &info) != 0) return false;
  if (S_ISDIR(info.st_mode)) {
    // A folder opens but never reads; its caller should hear why.
    errno = EISDIR;
    return false;
  }
  if (S_ISREG(info.st_mode)) {
    if (info.st_size == 0) return true;
    void* mapping = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, descriptor, 0);
    if (mapping != MAP_FAILED) {
      // The system keeps a file written at once in blocks of up to 2 MB and may map such a block
      // through one entry, which goes whole when any page of it is given back, and comes back whole
      // at the next read: a walk would keep the block it reads in, the next, and what came back of
      // the last. Mapped page by page, the pages behind the walk go and stay gone.
      madvise(mapping, static_cast<std::size_t>(info.st_size), MADV_NOHUGEPAGE);
      data_ = static_cast<const u8*>(mapping);
      size_ = static_cast<u64>(info.st_size);
      mapped_ = true;
      return true;
    }
  }
  // No file to map: what the descriptor gives is read whole, from its start when it can go there.
  lseek(descriptor, 0, SEEK_SET);
  u64 size = 0;
  u8* block = ReadRest(
      [descriptor](u8* buffer, std::size_t count) {
        ssize_t got;
        do got = read(descriptor, buffer, count);
        while (got < 0 && errno == EINTR);
        return got;
      },
      limit, size);
  if (block == nullptr) return false;
  data_ = block;
  size_ = size;
  return true;
}

bool MappedInput::TakeAndClose(int descriptor, u64 limit) {
  if (descriptor < 0) return false;
  const bool taken = TakeDescriptor(descriptor, limit);
  const int error = errno;
  close(descriptor);
  errno = error;
  return taken;
}

bool MappedInput::Open(const char* name, u64 limit) {
  Release();
  if (name == nullptr) {
    errno = ENOENT;
    return false;
  }
  return TakeAndClose(open(name, O_RDONLY | O_CLOEXEC), limit);
}

bool MappedInput::OpenRegular(const char* name) {
  Release();
  return TakeAndClose(OpenRegularFile(name), StreamLimit);
}

bool MappedInput::Take(FILE* stream, u64 limit) {
  Release();
  if (stream == nullptr) return false;
  const int descriptor = fileno(stream);
  if (descriptor >= 0) {
    const long position = std::ftell(stream);
    return TakeDescriptor(descriptor, limit) && (position < 0 || std::fseek(stream, position, SEEK_SET) == 0);
  }
  // A memory stream: read through stdio, from its start.
  const long position = std::ftell(stream);
  if (position > 0 && std::fseek(stream, 0, SEEK_SET) != 0) return false;
  u64 size = 0;
  u8* block = ReadRest(
      [stream](u8* buffer, std::size_t count) {
        const std::size_t got = std::fread(buffer, 1, count, stream);
        return got == 0 && std::ferror(stream) ? ssize_t{-1} : static_cast<ssize_t>(got);
      },
      limit, size);
  if (position >= 0) std::fseek(stream, position, SEEK_SET);
  if (block == nullptr) return false;
  data_ = block;
  size_ = size;
  return true;
}

void MappedInput::Borrow(ByteView bytes) {
  Release();
  const std::span<const u8> range = bytes.Bytes();
  data_ = range.data();
  size_ = range.size();
  borrowed_ = true;
}

void MappedInput::Borrow(const MappedInput& owner) {
  Release();
  data_ = owner.data_;
  size_ = owner.size_;
  mapped_ = owner.mapped_;
  borrowed_ = true;
}

void MappedInput::Swap(MappedInput& other) noexcept {
  std::swap(data_, other.data_);
  std::swap(size_, other.size_);
  std::swap(mapped_, other.mapped_);
  std::swap(borrowed_, other.borrowed_);
  std::swap(forgotten_, other.forgotten_);
}

void MappedInput::Release() {
  if (borrowed_) {
    // The owner lets its bytes go.
  } else if (mapped_) {
    munmap(const_cast<u8*>(data_), static_cast<std::size_t>(size_));
  } else if (data_ != nullptr) {
    FreeBytes(const_cast<u8*>(data_));
  }
  data_ = nullptr;
  size_ = 0;
  mapped_ = false;
  borrowed_ = false;
  forgotten_ = 0;
}

void MappedInput::ForgetBefore(u64 offset) {
  static const u64 page = static_cast<u64>(sysconf(_SC_PAGESIZE));
  const u64 end = std::min(offset, size_) / page * page;
  // What lies between here and where the walk was may be read again, and then given back again.
  if (end < forgotten_) forgotten_ = end;
  // A stretch at a time, so that a walk may say where it has come to as often as it likes.
  if (end < forgotten_ + ForgetStep) return;
  Forget(forgotten_, end);
  forgotten_ = end;
}

void MappedInput::Forget(u64 begin, u64 end) const {
  if (!mapped_) return;
  static const u64 page = static_cast<u64>(sysconf(_SC_PAGESIZE));
  begin = begin / page * page;
  end = std::min(end, size_);
  if (begin >= end) return;
  // Private and never written: the pages come back from the file as they were.
  madvise(const_cast<u8*>(data_) + begin, static_cast<std::size_t>(end - begin), MADV_DONTNEED);
}

void MappedInput::GiveBack(const u8* from, const u8* to) const {
  if (from < data_ || to > data_ + size_ || from >= to) return;
  Forget(static_cast<u64>(from - data_), static_cast<u64>(to - data_));
}

const u8* MappedInput::FindAhead(const u8* from, const u8* to, std::string_view needle) const {
  if (from == nullptr || to <= from || needle.empty() || static_cast<u64>(to - from) < needle.size()) return nullptr;
  const bool ours = mapped_ && from >= data_ && to <= data_ + size_;
  const u8* passed = from;  // the search has given back the pages before the window of this
  for (const u8* at = from;;) {
    // Stretches end on the input's own megabytes, so that each gives back whole windows.
    const u8* stretch = to;
    if (ours) {
      const u64 offset = static_cast<u64>(at - data_);
      stretch = data_ + std::min<u64>((offset / SearchStretch + 1) * SearchStretch, size_);
      stretch = std::min(stretch, to);
    }
    // A needle may begin in this stretch and end in the next.
    const u8* searched = std::min<const u8*>(to, stretch + needle.size() - 1);
    const u8* found = FindBytes(at, searched, needle);
    const u8* behind = found != nullptr ? found : searched;
    if (ours) {
      const u64 window = static_cast<u64>(behind - data_) / FaultWindow * FaultWindow;
      if (data_ + window > passed) {
        Forget(static_cast<u64>(passed - data_), window);
        passed = data_ + window;
      }
      if (found == nullptr && searched == to) GiveBack(passed, to);
    }
    if (found != nullptr || searched == to) return found;
    at = stretch;
  }
}

void MappedInput::ForgetAll() { Forget(0, size_); }
