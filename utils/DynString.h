#pragma once
// The program's text type: a NUL-terminated byte string that owns its buffer, plus the null-safe
// helpers on plain texts. A const char* argument may always be null and then counts as "".
//
// Storage is exact: a fresh buffer for n characters takes (n + 2) rounded down to even bytes, and
// growing in place takes exactly what is asked for. When memory cannot be had, an operation that
// builds a new string gives the empty string, and one that changes a string in place leaves it as
// it was; the failure is counted by AllocationFailureCount().
#include <cstdarg>

#include "utils/UnitError.h"

#define VARNELLE_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

const char* SafeStrChr(const char* text, int c);
const char* SafeStrStr(const char* text, const char* pattern);
int SafeStrCmp(const char* a, const char* b);
int SafeStrNCmp(const char* a, const char* b, int n);
int SafeStrLen(const char* text);

class DynString {
 public:
  DynString() noexcept = default;
  explicit DynString(char c);
  explicit DynString(int room);
  DynString(const char* text);  // NOLINT(google-explicit-constructor): texts convert freely
  DynString(const char* text, int n);
  DynString(const DynString& other);
  DynString(DynString&& other) noexcept;
  ~DynString() { Erase(); }

  DynString& operator=(char c);
  DynString& operator=(int value);
  DynString& operator=(double value);
  DynString& operator=(const char* text);
  DynString& operator=(const DynString& other);
  DynString& operator=(DynString&& other) noexcept;

  DynString& operator+=(const char* text);
  DynString& operator+=(const DynString& other);
  DynString& operator+=(char c);
  DynString& operator+=(int value);
  DynString& operator+=(double value);

  // Appends length bytes of text (which holds no NUL among them).
  DynString& Append(const char* text, int length);
  // Makes room for n characters; false when the memory cannot be had (the text is then unchanged).
  bool EnsureCapacity(int n);
  // Where n (at least 1) more characters can be written after the text, growing it as Append does;
  // null when the memory cannot be had. KeepTail then makes the first of them part of the text: a
  // writer of many short pieces checks the room once for all of them.
  char* TailRoom(int n) { return n >= 1 && capacity_ - length_ >= n ? buffer_ + length_ : GrowTailRoom(n); }
  // Keeps n characters written at TailRoom (n no more than the room asked for).
  void KeepTail(int n) {
    length_ += n;
    buffer_[length_] = '\0';
  }
  void Erase();
  DynString& ToUpper();
  DynString& ToLower();
  DynString& Trim();
  // Replaces the text by the formatted output; returns the new length, -1 when out of memory.
  int Printf(const char* format, ...) VARNELLE_PRINTF(2, 3);
  int VPrintf(const char* format, va_list args) VARNELLE_PRINTF(2, 0);
  // Appends formatted output; returns the number of characters it formats.
  int AppendPrintf(const char* format, ...) VARNELLE_PRINTF(2, 3);
  int VAppendPrintf(const char* format, va_list args) VARNELLE_PRINTF(2, 0);
  UnitErrorCode Validate();

  // Never null: an unallocated string gives a shared "".
  const char* Text() const { return buffer_ != nullptr ? buffer_ : ""; }
  int Length() const { return length_; }
  int Capacity() const { return capacity_; }
  bool IsEmpty() const { return length_ == 0; }
  bool HasBuffer() const { return buffer_ != nullptr; }

  // Out of range, reading gives NUL and writing is lost.
  char& operator[](int i);
  char operator[](int i) const { return (i >= 0 && i < length_) ? buffer_[i] : '\0'; }

 private:
  friend struct DynStringInternals;  // lets the tests damage a string to exercise Validate
  friend DynString Concat(const char* a, int lengthA, const char* b, int lengthB);

  // Takes a fresh buffer for n characters into a new string; false on failure.
  static bool FreshBuffer(DynString& target, int n);
  void Adopt(DynString& other) noexcept;
  bool PointsInto(const char* text) const;
  char* GrowTailRoom(int n);

  char* buffer_ = nullptr;
  int capacity_ = 0;  // characters that fit, not counting the NUL
  int length_ = 0;
};

// 0 exactly when s is the one character c; otherwise the sign of the comparison of c with the
// first byte (signed), -1 when c equals it but s is longer.
int CompareCharToString(char c, const DynString& s);

DynString operator+(const DynString& a, const DynString& b);
DynString operator+(const DynString& a, const char* b);
DynString operator+(const char* a, const DynString& b);
DynString operator+(const DynString& a, char c);
DynString operator+(char c, const DynString& a);
DynString Repeat(const DynString& s, int n);

DynString ToUpperCopy(const char* text);
DynString ToLowerCopy(const char* text);
DynString SubString(const DynString& s, int pos, int count);
DynString SubText(const char* text, int pos, int count);
DynString RemoveRange(const DynString& s, int pos, int count);
DynString InsertAt(const DynString& s, const DynString& t, int pos);
DynString ReplaceAll(const DynString& s, const DynString& pattern, const DynString& replacement);
DynString ReplaceAll(const DynString& s, const char* pattern, const char* replacement);
DynString TrimCopy(const DynString& s);
