#pragma once
// A cursor over a range of bytes that some other object owns (a mapped file, a buffer): fixed-width
// reads in either byte order, skips and seeks, and bounded sub-views for the parts of a structure.
//
// Nothing is ever read outside the range. A read, skip or seek that does not fit moves the cursor to
// the end, gives 0 for the value and marks the view failed; the mark stays whatever the cursor does
// afterwards, so that a run of field reads needs one check at its end. Bytes that are there still
// read as themselves after a failure (a walk may seek back after running into the end).
//
// A sub-view is cut by offset and length from the start of its view, is checked once when it is cut
// and then cannot reach past its own end. It starts with its cursor at its start and without the
// failure of the view it was cut from.
#include <cstddef>
#include <span>
#include <string_view>

#include "utils/typedfs.h"

class ByteView {
 public:
  ByteView() = default;
  // origin: where data[0] stands in the view this one belongs to (for a whole file, 0).
  ByteView(const u8* data, u64 size, u64 origin = 0) : data_(data), size_(data != nullptr ? size : 0), origin_(origin) {}
  explicit ByteView(std::span<const u8> bytes) : ByteView(bytes.data(), bytes.size()) {}
  explicit ByteView(std::string_view bytes)
      : ByteView(reinterpret_cast<const u8*>(bytes.data()), bytes.size()) {}

  u64 Size() const { return size_; }
  u64 Position() const { return at_; }
  u64 Remaining() const { return size_ - at_; }
  // The offset of the view's first byte in the outermost view it was cut from.
  u64 Origin() const { return origin_; }
  bool Failed() const { return failed_; }
  bool AtEnd() const { return at_ == size_; }
  // Whether count bytes lie between the cursor and the end.
  bool Has(u64 count) const { return count <= size_ - at_; }

  u8 U8() {
    if (at_ >= size_) return Failure();
    return data_[at_++];
  }
  u16 LE16() {
    if (!Has(2)) return Failure();
    const u8* p = data_ + at_;
    at_ += 2;
    return static_cast<u16>(p[0] | p[1] << 8);
  }
  u16 BE16() {
    if (!Has(2)) return Failure();
    const u8* p = data_ + at_;
    at_ += 2;
    return static_cast<u16>(p[0] << 8 | p[1]);
  }
  u32 LE32() {
    if (!Has(4)) return Failure();
    const u8* p = data_ + at_;
    at_ += 4;
    return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
           static_cast<u32>(p[3]) << 24;
  }
  u32 BE32() {
    if (!Has(4)) return Failure();
    const u8* p = data_ + at_;
    at_ += 4;
    return static_cast<u32>(p[0]) << 24 | static_cast<u32>(p[1]) << 16 | static_cast<u32>(p[2]) << 8 |
           static_cast<u32>(p[3]);
  }

  // The byte at the cursor without moving it; 0 at the end (which does not fail the view).
  u8 Peek() const { return at_ < size_ ? data_[at_] : 0; }

  bool Skip(u64 count) {
    if (!Has(count)) {
      Failure();
      return false;
    }
    at_ += count;
    return true;
  }
  bool Seek(u64 position) {
    if (position > size_) {
      Failure();
      return false;
    }
    at_ = position;
    return true;
  }

  // The length bytes from offset on (counted from the view's start), or an empty failed view when
  // they do not all lie inside this one.
  ByteView Sub(u64 offset, u64 length) const {
    if (offset > size_ || length > size_ - offset) {
      ByteView none;
      none.failed_ = true;
      return none;
    }
    return ByteView(data_ + offset, length, origin_ + offset);
  }
  // From offset to the end, or an empty failed view when offset lies beyond it.
  ByteView From(u64 offset) const { return offset <= size_ ? Sub(offset, size_ - offset) : Sub(offset, 0); }
  // From the cursor to the end.
  ByteView Rest() const { return From(at_); }

  // The bytes of the view, for callers that scan a run of them (a name, a text) themselves.
  std::span<const u8> Bytes() const { return {data_, static_cast<std::size_t>(size_)}; }

 private:
  // Marks the view failed at its end and gives the 0 that a read returns then.
  u8 Failure() {
    at_ = size_;
    failed_ = true;
    return 0;
  }

  const u8* data_ = nullptr;
  u64 size_ = 0;
  u64 at_ = 0;
  u64 origin_ = 0;
  bool failed_ = false;
};
