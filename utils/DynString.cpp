/*
 * Builds, edits, compares and searches NUL-terminated byte strings whose length is kept beside the
 * buffer. FreshBuffer makes new storage, Concat uses it for copies and joins, and EnsureCapacity
 * enlarges a buffer that is already there. Assignments that need more room first obtain it in a
 * local string and only then free the old text and take the new buffer over with Adopt, so a
 * failed allocation costs nothing. The length and the terminating NUL have to agree after each
 * change, because the C library searches stop at the NUL while the copies go by the length.
 */
#include "utils/DynString.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "utils/Alloc.h"
#include "utils/CharClass.h"

namespace {
// Shared by all strings: the non-const operator[] hands it out for an index out of range and
// clears it each time, so a value written there does not show up in a later read.
char scratchByte;

// Bytes of a fresh buffer for n characters: n + 2 rounded down to even, so the capacity is n or n + 1.
int FreshSize(int n) { return (n + 2) & ~1; }

// Longest text a string may hold; keeps every size computation inside int.
constexpr int MaxLength = INT_MAX - 2;

// The bound is moved to the other side (a <= MaxLength - b) because a + b itself could overflow.
// Both are known to be non-negative by the time the subtraction is made.
bool SumFits(int a, int b) { return a >= 0 && b >= 0 && a <= MaxLength - b; }

// The capacity an append asks for when n characters do not fit: half as much again as there is, so
// that a text built piece by piece (a picture's PostScript, a line of output) is copied a bounded
// number of times over rather than once for every piece.
int GrownCapacity(int capacity, int n) {
  // The test compares with what is left below MaxLength, so the sum is only formed when it fits in
  // an int.
  const int grown = capacity <= MaxLength - capacity / 2 ? capacity + capacity / 2 : MaxLength;
  // The request wins when half as much again is not enough: capacity 10 with 11 needed gives 15,
  // with 40 needed gives 40, and capacity 1 with 2 needed gives 2.
  return std::max(n, grown);
}
}  // namespace

// Searching for '\0' finds the terminator, as strchr does, so the result is then non-null for any
// text that is not null.
const char* SafeStrChr(const char* text, int c) { return text == nullptr ? nullptr : std::strchr(text, c); }

const char* SafeStrStr(const char* text, const char* pattern) {
  if (text == nullptr || pattern == nullptr) return nullptr;
  return std::strstr(text, pattern);
}

// A null text equals both null and "", and sorts before any text that has characters.
int SafeStrCmp(const char* a, const char* b) {
  if (a == nullptr) return (b == nullptr || *b == '\0') ? 0 : -1;
  if (b == nullptr) return *a != '\0' ? 1 : 0;
  return std::strcmp(a, b);
}

int SafeStrNCmp(const char* a, const char* b, int n) {
  if (a == nullptr) return (b == nullptr || *b == '\0') ? 0 : -1;
  if (b == nullptr) return 1;
  return n <= 0 ? 0 : std::strncmp(a, b, static_cast<std::size_t>(n));
}

int SafeStrLen(const char* text) { return text == nullptr ? 0 : static_cast<int>(std::strlen(text)); }

// Overwrites the target's fields without freeing anything, so the target must not own a buffer
// yet. For n = 4 and n = 5 alike six bytes are taken and the capacity is 5; n = 0 still takes two
// bytes, so a string with a buffer has room for at least one character.
bool DynString::FreshBuffer(DynString& target, int n) {
  if (n < 0 || n > MaxLength) return false;
  int size = FreshSize(n);
  char* block = static_cast<char*>(AllocBytes(static_cast<std::size_t>(size)));
  if (block == nullptr) return false;
  block[0] = '\0';
  target.buffer_ = block;
  target.capacity_ = size - 1;
  target.length_ = 0;
  return true;
}

// The old buffer_ is overwritten, not freed: callers erase first or start from a new string. The
// other string is left without a buffer, so its destructor does not free what has just been handed
// over.
void DynString::Adopt(DynString& other) noexcept {
  buffer_ = other.buffer_;
  capacity_ = other.capacity_;
  length_ = other.length_;
  other.buffer_ = nullptr;
  other.capacity_ = other.length_ = 0;
}

// The common way to a new string from one or two pieces. A negative length or a sum beyond
// MaxLength gives the empty string. A piece of length 0 is not touched, so its pointer may be
// null; copies pass nullptr and 0 as the second piece.
DynString Concat(const char* a, int lengthA, const char* b, int lengthB) {
  DynString result;
  if (!SumFits(lengthA, lengthB) || !DynString::FreshBuffer(result, lengthA + lengthB)) return result;
  if (lengthA > 0) std::memcpy(result.buffer_, a, static_cast<std::size_t>(lengthA));
  if (lengthB > 0) std::memcpy(result.buffer_ + lengthA, b, static_cast<std::size_t>(lengthB));
  result.length_ = lengthA + lengthB;
  result.buffer_[result.length_] = '\0';
  return result;
}

// A NUL character gives the empty string without a buffer, since a NUL cannot be part of the text.
DynString::DynString(char c) {
  if (c == '\0' || !FreshBuffer(*this, 1)) return;
  buffer_[0] = c;
  buffer_[1] = '\0';
  length_ = 1;
}

DynString::DynString(int room) { FreshBuffer(*this, room < 0 ? 0 : room); }

// An empty or null text allocates nothing; the string then has no buffer and Text() gives the
// shared "".
DynString::DynString(const char* text) {
  int length = SafeStrLen(text);
  if (length > 0) *this = Concat(text, length, nullptr, 0);
}

// n is both the room and the upper bound of what is read: strnlen stops at n, so the text needs no
// NUL within its first n bytes. With "abc" and n = 10 the length is 3 and the capacity 11.
DynString::DynString(const char* text, int n) {
  if (n < 0) n = 0;
  if (!FreshBuffer(*this, n)) return;
  int length = text == nullptr ? 0 : static_cast<int>(strnlen(text, static_cast<std::size_t>(n)));
  if (length > 0) std::memcpy(buffer_, text, static_cast<std::size_t>(length));
  buffer_[length] = '\0';
  length_ = length;
}

DynString::DynString(const DynString& other) {
  if (other.length_ > 0) *this = Concat(other.buffer_, other.length_, nullptr, 0);
}

DynString::DynString(DynString&& other) noexcept { Adopt(other); }

// Without the test for self-assignment, Erase would free the very buffer that Adopt is about to
// take.
DynString& DynString::operator=(DynString&& other) noexcept {
  if (this != &other) {
    Erase();
    Adopt(other);
  }
  return *this;
}

void DynString::Erase() {
  FreeBytes(buffer_);
  buffer_ = nullptr;
  capacity_ = length_ = 0;
}

DynString& DynString::operator=(char c) {
  if (c == '\0') {
    if (buffer_ != nullptr) buffer_[0] = '\0';
    length_ = 0;
    return *this;
  }
  // Capacity 0 means that there is no buffer, as the smallest one made has room for one character.
  // The new buffer is obtained before the old state is dropped, so a failure changes nothing.
  if (capacity_ == 0) {
    DynString fresh;
    if (!FreshBuffer(fresh, 1)) return *this;
    Erase();
    Adopt(fresh);
  }
  buffer_[0] = c;
  buffer_[1] = '\0';
  length_ = 1;
  return *this;
}

DynString& DynString::operator=(int value) {
  Printf("%ld", static_cast<long>(value));
  return *this;
}

// %g keeps six significant digits: 0.5 becomes "0.5" and 1234567.0 becomes "1.23457e+06".
DynString& DynString::operator=(double value) {
  Printf("%g", value);
  return *this;
}

DynString& DynString::operator=(const char* text) {
  int length = SafeStrLen(text);
  if (length == 0) {
    // An existing buffer is kept for reuse when the text becomes empty.
    if (capacity_ > 0) {
      buffer_[0] = '\0';
      length_ = 0;
    } else {
      Erase();
    }
    return *this;
  }
  // Must come before any reallocation, which would free the source. Since text is a tail of this
  // string it fits the present buffer, and memmove copes with the overlap: in "abcdef", assigning
  // from offset 2 moves "cdef" and its NUL to the front.
  if (PointsInto(text)) {
    // A tail of our own text: keep the bytes before freeing anything.
    std::memmove(buffer_, text, static_cast<std::size_t>(length) + 1);
    length_ = length;
    return *this;
  }
  if (length >= capacity_) {
    DynString fresh;
    if (!FreshBuffer(fresh, length)) return *this;
    Erase();
    Adopt(fresh);
  }
  std::memcpy(buffer_, text, static_cast<std::size_t>(length) + 1);
  length_ = length;
  return *this;
}

DynString& DynString::operator=(const DynString& other) {
  // Copying a string onto itself would hand memcpy the same region as source and target.
  if (this == &other || (buffer_ != nullptr && buffer_ == other.buffer_)) return *this;
  // The cast picks the overload for plain texts, whose empty case clears the string but keeps its
  // buffer.
  if (other.buffer_ == nullptr || other.length_ == 0) return *this = static_cast<const char*>(nullptr);
  if (capacity_ < other.length_) {
    DynString fresh;
    if (!FreshBuffer(fresh, other.length_)) return *this;
    Erase();
    Adopt(fresh);
  }
  std::memcpy(buffer_, other.buffer_, static_cast<std::size_t>(other.length_) + 1);
  length_ = other.length_;
  return *this;
}

// Grows to exactly n, without rounding or reserve; callers that append repeatedly pass
// GrownCapacity instead. A capacity that already suffices returns at once, which also covers
// negative n and n = 0 on a string without a buffer. The text may move, so pointers into it must
// be taken again afterwards.
bool DynString::EnsureCapacity(int n) {
  if (capacity_ >= n) return true;
  if (n > MaxLength) return false;
  if (buffer_ == nullptr) return FreshBuffer(*this, n);
  char* grown = static_cast<char*>(ReallocBytes(buffer_, static_cast<std::size_t>(n) + 1));
  if (grown == nullptr) return false;
  buffer_ = grown;
  capacity_ = n;
  return true;
}

// Compared as integers because ordering pointers to unrelated objects with < is not defined by the
// language. The end is included, so a pointer to the terminating NUL counts as inside.
bool DynString::PointsInto(const char* text) const {
  auto at = reinterpret_cast<std::uintptr_t>(text);
  auto start = reinterpret_cast<std::uintptr_t>(buffer_);
  return buffer_ != nullptr && at >= start && at <= start + static_cast<std::uintptr_t>(length_);
}

// Works from the length given, not from a NUL in the source, and leaves the string alone when the
// length is not positive or the sum would be too long.
DynString& DynString::Append(const char* text, int length) {
  if (length <= 0 || !SumFits(length_, length)) return *this;
  // Appending a string to itself: remember where the source lies before the buffer moves.
  bool self = PointsInto(text);
  std::ptrdiff_t offset = self ? text - buffer_ : 0;
  if (capacity_ < length_ + length && !EnsureCapacity(GrownCapacity(capacity_, length_ + length))) return *this;
  // EnsureCapacity may have moved the buffer, so the old source pointer is dead; the offset finds
  // the same bytes in the new one. For s += s with "ab" the offset is 0 and the result "abab".
  if (self) text = buffer_ + offset;
  std::memmove(buffer_ + length_, text, static_cast<std::size_t>(length));
  length_ += length;
  buffer_[length_] = '\0';
  return *this;
}

// The slow half of TailRoom, reached when the present room does not suffice or n is below 1. The
// length is not changed here; the caller writes and then calls KeepTail, which also restores the
// terminator.
char* DynString::GrowTailRoom(int n) {
  if (n < 1 || !SumFits(length_, n)) return nullptr;
  if (capacity_ < length_ + n && !EnsureCapacity(GrownCapacity(capacity_, length_ + n))) return nullptr;
  return buffer_ + length_;
}

DynString& DynString::operator+=(const char* text) { return Append(text, SafeStrLen(text)); }

DynString& DynString::operator+=(const DynString& other) { return Append(other.buffer_, other.length_); }

DynString& DynString::operator+=(char c) { return c == '\0' ? *this : Append(&c, 1); }

DynString& DynString::operator+=(int value) {
  AppendPrintf("%ld", static_cast<long>(value));
  return *this;
}

DynString& DynString::operator+=(double value) {
  AppendPrintf("%g", value);
  return *this;
}

// Works byte by byte through the ASCII mapping. The cast to unsigned char keeps bytes from 0x80 up
// from reaching the helper as negative numbers where char is signed.
DynString& DynString::ToUpper() {
  for (int i = 0; i < length_; ++i) buffer_[i] = static_cast<char>(ToUpperAscii(static_cast<unsigned char>(buffer_[i])));
  return *this;
}

DynString& DynString::ToLower() {
  for (int i = 0; i < length_; ++i) buffer_[i] = static_cast<char>(ToLowerAscii(static_cast<unsigned char>(buffer_[i])));
  return *this;
}

// Both ends are found before anything moves. For "  ab " start is 2 and end 4, so two bytes move
// to the front and the NUL goes to index 2. A text of spaces alone ends with start equal to end
// and length 0; the capacity stays as it was.
DynString& DynString::Trim() {
  if (buffer_ == nullptr) return *this;
  int start = 0;
  while (start < length_ && IsSpace(static_cast<unsigned char>(buffer_[start]))) ++start;
  int end = length_;
  while (end > start && IsSpace(static_cast<unsigned char>(buffer_[end - 1]))) --end;
  length_ = end - start;
  if (start > 0) std::memmove(buffer_, buffer_ + start, static_cast<std::size_t>(length_));
  buffer_[length_] = '\0';
  return *this;
}

int DynString::Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = VPrintf(format, args);
  va_end(args);
  return n;
}

// Formats twice, first without a target to learn the length, then into storage of that size. The
// first pass uses up its va_list, hence the copy. Empty output and a formatting error both leave
// the string without a buffer and return 0.
int DynString::VPrintf(const char* format, va_list args) {
  va_list measure;
  va_copy(measure, args);
  int n = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (n <= 0) {
    Erase();
    return 0;
  }
  // Formatted into fresh storage: an argument may point into this very text.
  DynString fresh;
  if (n > MaxLength || !FreshBuffer(fresh, n + 1)) return -1;
  std::vsnprintf(fresh.buffer_, static_cast<std::size_t>(fresh.capacity_) + 1, format, args);
  fresh.length_ = n;
  *this = std::move(fresh);
  return n;
}

int DynString::AppendPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = VAppendPrintf(format, args);
  va_end(args);
  return n;
}

// Measures first, as VPrintf does, but returns a result of 0 or less as it is and keeps the old
// text in that case.
int DynString::VAppendPrintf(const char* format, va_list args) {
  va_list measure;
  va_copy(measure, args);
  int n = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (n <= 0) return n;
  if (!SumFits(length_, n + 1)) return -1;
  // One character more than the output needs is asked for, so with length 5, capacity 8 and three
  // characters to add, the text moves to fresh storage: 9 are wanted, and half as much again as 8
  // gives 12.
  if (capacity_ < length_ + n + 1) {
    // Grown into fresh storage and the old text kept until formatting is done: an argument may
    // point into it.
    DynString grown;
    if (!FreshBuffer(grown, GrownCapacity(capacity_, length_ + n + 1))) return -1;
    // Text() rather than buffer_, because a string without a buffer still has to supply the one
    // NUL copied here.
    std::memcpy(grown.buffer_, Text(), static_cast<std::size_t>(length_) + 1);
    grown.length_ = length_;
    std::vsnprintf(grown.buffer_ + length_, static_cast<std::size_t>(grown.capacity_ - length_) + 1, format, args);
    grown.length_ += n;
    *this = std::move(grown);
    return n;
  }
  std::vsnprintf(buffer_ + length_, static_cast<std::size_t>(capacity_ - length_) + 1, format, args);
  length_ += n;
  return n;
}

// Checks the fields against each other and against the bytes, repairs them, and reports what was
// found: 3 for a capacity without a buffer, 2 for a wrong length, 4 for a length beyond the
// capacity, 5 for a missing terminator. A later finding replaces an earlier one, so 4 is returned
// only if the clipped length then proves right.
UnitErrorCode DynString::Validate() {
  if (buffer_ == nullptr) {
    UnitErrorCode result = capacity_ != 0 ? MakeUnitError(UnitString, 3) : length_ != 0 ? MakeUnitError(UnitString, 2) : 0;
    capacity_ = length_ = 0;
    return result;
  }
  UnitErrorCode result = 0;
  if (length_ > capacity_) {
    length_ = capacity_;
    result = MakeUnitError(UnitString, 4);
  }
  int lengthBefore = length_;
  // The last byte of the buffer is forced to NUL so that strlen cannot run past it, and its old
  // value is kept to tell whether a terminator was missing. A text "ab" with a recorded length of
  // 3 is corrected to 2 and reported as 2.
  char saved = buffer_[capacity_];
  buffer_[capacity_] = '\0';
  length_ = static_cast<int>(std::strlen(buffer_));
  if (length_ == capacity_ && saved != '\0') return MakeUnitError(UnitString, 5);
  if (length_ != lengthBefore) return MakeUnitError(UnitString, 2);
  return result;
}

char& DynString::operator[](int i) {
  if (i >= 0 && i < length_) return buffer_[i];
  scratchByte = '\0';
  return scratchByte;
}

// A string without a buffer counts as empty, so only '\0' equals it. Bytes are compared signed, so
// those from 0x80 up sort before ASCII.
int CompareCharToString(char c, const DynString& s) {
  if (!s.HasBuffer()) return c == '\0' ? 0 : 1;
  signed char first = static_cast<signed char>(s.Text()[0]);
  signed char own = static_cast<signed char>(c);
  if (own > first) return 1;
  if (own < first) return -1;
  return s.Length() > 1 ? -1 : 0;
}

DynString operator+(const DynString& a, const DynString& b) { return Concat(a.Text(), a.Length(), b.Text(), b.Length()); }

DynString operator+(const DynString& a, const char* b) { return Concat(a.Text(), a.Length(), b, SafeStrLen(b)); }

DynString operator+(const char* a, const DynString& b) { return Concat(a, SafeStrLen(a), b.Text(), b.Length()); }

// The address of the parameter serves as a text of one byte; a NUL character is passed with length
// 0 and adds nothing.
DynString operator+(const DynString& a, char c) { return Concat(a.Text(), a.Length(), &c, c == '\0' ? 0 : 1); }

DynString operator+(char c, const DynString& a) { return Concat(&c, c == '\0' ? 0 : 1, a.Text(), a.Length()); }

DynString Repeat(const DynString& s, int n) {
  DynString result;
  // Dividing the limit avoids multiplying first: the product on the next line is formed only when
  // it is at most MaxLength. With the room reserved once, the appends in the loop do not
  // reallocate.
  if (n <= 0 || s.IsEmpty() || s.Length() > MaxLength / n) return result;
  if (!result.EnsureCapacity(s.Length() * n)) return result;
  for (int i = 0; i < n; ++i) result += s;
  return result;
}

DynString ToUpperCopy(const char* text) {
  DynString result(text);
  return result.ToUpper();
}

DynString ToLowerCopy(const char* text) {
  DynString result(text);
  return result.ToLower();
}

// A count beyond the end is cut to what is available: from "abcdef" at 4 with count 10 comes "ef".
// Comparing count with the remainder avoids forming pos + count, which could overflow.
DynString SubString(const DynString& s, int pos, int count) {
  if (pos < 0 || pos > s.Length() || count <= 0 || s.IsEmpty()) return DynString();
  int available = s.Length() - pos;
  return DynString(s.Text() + pos, count < available ? count : available);
}

DynString SubText(const char* text, int pos, int count) {
  int length = SafeStrLen(text);
  if (pos < 0 || pos >= length || count <= 0) return DynString();
  return DynString(text + pos, count < length - pos ? count : length - pos);
}

// Joins what lies before the range to what lies after it. For "abcdef" with pos 2 and count 3,
// restStart is 5 and the result "abf"; a larger count is cut at the end of the text.
DynString RemoveRange(const DynString& s, int pos, int count) {
  if (pos < 0 || pos >= s.Length() || count < 0) return DynString();
  int removed = count < s.Length() - pos ? count : s.Length() - pos;
  int restStart = pos + removed;
  return Concat(s.Text(), pos, s.Text() + restStart, s.Length() - restStart);
}

DynString InsertAt(const DynString& s, const DynString& t, int pos) {
  if (pos < 0 || pos > s.Length()) return DynString();
  DynString result = Concat(s.Text(), pos, t.Text(), t.Length());
  result += s.Text() + pos;
  return result;
}

namespace {
// Counts the hits first so that the result is allocated once at its exact size. Hits do not
// overlap ("aa" occurs once in "aaa"), and the search runs over the source, so a replacement that
// contains the pattern is not searched again.
DynString ReplaceAllIn(const char* text, int length, const char* pattern, int patternLength, const char* replacement,
                       int replacementLength) {
  if (patternLength == 0 || patternLength > length) return DynString(text);
  int hits = 0;
  for (const char* p = std::strstr(text, pattern); p != nullptr; p = std::strstr(p + patternLength, pattern)) ++hits;
  // Computed in long long since hits times the difference can exceed int. Replacing "X" by "--" in
  // "aXbX" gives 4 + 2 * (2 - 1) = 6.
  long long size = length + static_cast<long long>(hits) * (replacementLength - patternLength);
  DynString result;
  if (hits == 0 || size > MaxLength) return DynString(text);
  if (size == 0 || !result.EnsureCapacity(static_cast<int>(size))) return result;
  const char* rest = text;
  for (const char* p = std::strstr(rest, pattern); p != nullptr; p = std::strstr(rest, pattern)) {
    result.Append(rest, static_cast<int>(p - rest));
    result.Append(replacement, replacementLength);
    rest = p + patternLength;
  }
  result += rest;
  return result;
}
}  // namespace

DynString ReplaceAll(const DynString& s, const DynString& pattern, const DynString& replacement) {
  return ReplaceAllIn(s.Text(), s.Length(), pattern.Text(), pattern.Length(), replacement.Text(), replacement.Length());
}

DynString ReplaceAll(const DynString& s, const char* pattern, const char* replacement) {
  return ReplaceAllIn(s.Text(), s.Length(), pattern, SafeStrLen(pattern), replacement, SafeStrLen(replacement));
}

// Unlike Trim, gives up the buffer when nothing remains, so the result of an all-space text holds
// no memory.
DynString TrimCopy(const DynString& s) {
  DynString result(s);
  result.Trim();
  if (result.IsEmpty()) result.Erase();
  return result;
}
