#pragma once
// The bytes of an input in memory, for readers that jump around in it: a regular file is mapped
// read-only, so that reading costs neither a system call nor a copy and a part read twice is not
// read from the disk twice; any other stream (a pipe, a memory stream) is read once, whole, up to a
// bound: a device such as /dev/zero never ends.
//
// A mapped file takes memory only for the pages that were read. A reader walking a long document
// from front to back says where it has come to (Forget), and the pages far behind it are given back
// to the system: they are read again from the file should the walk ever return to them.
#include <cstdio>
#include <string_view>

#include "utils/ByteView.h"
#include "utils/typedfs.h"

class MappedInput {
 public:
  MappedInput() = default;
  ~MappedInput() { Release(); }
  MappedInput(const MappedInput&) = delete;
  MappedInput& operator=(const MappedInput&) = delete;
  // The bytes change owner; the one moved from is left empty.
  MappedInput(MappedInput&& other) noexcept { Swap(other); }
  MappedInput& operator=(MappedInput&& other) noexcept {
    Release();
    Swap(other);
    return *this;
  }

  // The most bytes taken from a stream that is not a regular file. A regular file is mapped
  // whatever its size.
  static constexpr u64 StreamLimit = u64{2} << 30;

  // Takes all the bytes of the named file (or of the pipe or device it names, at most limit of them);
  // false, with an empty view and errno telling why, when it cannot be opened or read, is a folder,
  // or gives more than limit bytes (EFBIG). A previous input is let go first.
  bool Open(const char* name, u64 limit = StreamLimit);
  // Takes the bytes of a file that a document names (a picture), only when it is a regular file
  // (OpenRegularFile of utils/Streams.h): false, with errno ENODEV, for a device, a pipe or a socket.
  bool OpenRegular(const char* name);
  // Takes all the bytes behind the stream, from its start, and leaves the stream's position as it
  // was; false, with an empty view, when they cannot be had or are more than limit when the stream
  // is no regular file (errno EFBIG). A previous input is let go first.
  bool Take(FILE* stream, u64 limit = StreamLimit);
  // Views bytes that another owner keeps for as long as this input lives (a part of another input):
  // nothing is read, and nothing is given back. A previous input is let go first.
  void Borrow(ByteView bytes);
  // Views all the bytes of another input that outlives this one, and gives back its pages as that
  // input would: a reader that jumps about a mapped file it was handed (the blocks of a compound
  // file) keeps no more of it than the owner's own walk would. A previous input is let go first.
  void Borrow(const MappedInput& owner);
  void Release();

  // The whole input, its cursor at the start.
  ByteView View() const { return ByteView(data_, size_); }

  // The walk will not come back before offset for a long time: the memory of the pages that lie
  // wholly before it may be given back (once they make a stretch of a quarter of a megabyte).
  // Nothing happens for an input that was read into memory. A walk that went back (to the text after
  // a part it read far ahead) gives back again from where it now is. A walk may say where it is at
  // every token: within the stretch ahead there is nothing to do, and that is told here without a call.
  void Forget(u64 offset) {
    if (mapped_ && (offset < forgotten_ || offset - forgotten_ >= ForgetStep)) ForgetBefore(offset);
  }
  // The bytes from begin to end will not be read for a long time (the pages of a table the walk has
  // left, the blocks of a stream already copied): the memory of every page that holds one of them
  // is given back, whatever else that page holds. Nothing happens for an input read into memory.
  // A read maps the pages around it that the system holds, in aligned windows of FaultWindow bytes:
  // a walk that goes on reading gives back only what lies before the window it reads in.
  void Forget(u64 begin, u64 end) const;
  static constexpr u64 FaultWindow = 64 * 1024;
  // What a walk leaves behind goes back a stretch of this many bytes at a time.
  static constexpr u64 ForgetStep = u64{256} << 10;
  // A reader that jumps about the input (the blocks of a compound file) has done with what it read
  // so far: the memory of every page may be given back.
  void ForgetAll();
  // Forget for a scan that holds the bytes rather than their offsets (detection's search for a code
  // runs far ahead and will not come back soon). Nothing happens for bytes that are not this input's.
  void GiveBack(const u8* from, const u8* to) const;
  // The first needle in the bytes from `from` to `to`, or null, for a search far ahead of the walk
  // (the parts a document keeps at its end): the pages it passed are given back a stretch at a time,
  // up to the window of what it found, so that the search keeps no more of the input than the walk
  // does. Bytes that are not this input's are searched and left alone.
  const u8* FindAhead(const u8* from, const u8* to, std::string_view needle) const;

 private:
  // Maps a regular file or reads any other descriptor whole, up to limit bytes.
  bool TakeDescriptor(int descriptor, u64 limit);
  // Takes the descriptor's bytes and closes it, keeping the errno of a failure.
  bool TakeAndClose(int descriptor, u64 limit);
  void Swap(MappedInput& other) noexcept;
  // Forget(offset) once the walk has left the stretch it was in.
  void ForgetBefore(u64 offset);

  const u8* data_ = nullptr;
  u64 size_ = 0;
  bool mapped_ = false;    // the bytes are a file's mapping (this input's own, or the owner's)
  bool borrowed_ = false;  // another owner unmaps or frees the bytes
  u64 forgotten_ = 0;  // the pages before this offset have been given back
};
