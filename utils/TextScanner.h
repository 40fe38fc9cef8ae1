#pragma once
// A reading position in text held in bytes (a mapped file, a value cut out of one): the number and
// word scanning that the text picture formats share. Character classes are those of the POSIX
// locale; the end of the bytes ends every scan.
#include "utils/ByteView.h"
#include "utils/typedfs.h"

class TextScanner {
 public:
  explicit TextScanner(ByteView bytes) : bytes_(bytes.Bytes().data()), size_(bytes.Size()) {}

  bool AtEnd() const { return at_ >= size_; }
  // The character at the position, or -1 at the end.
  int Peek() const { return at_ < size_ ? bytes_[at_] : -1; }
  int Next() { return at_ < size_ ? bytes_[at_++] : -1; }
  u64 Position() const { return at_; }
  void Seek(u64 position) { at_ = position < size_ ? position : size_; }

  static bool IsDigit(int c) { return c >= '0' && c <= '9'; }
  static bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
  static bool IsSpace(int c) { return IsBlank(c) || c == '\n' || c == '\r'; }
  static bool IsLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

  void SkipBlanks() {
    while (at_ < size_ && IsBlank(bytes_[at_])) ++at_;
  }
  void SkipSpace() {
    while (at_ < size_ && (IsSpace(bytes_[at_]) || bytes_[at_] == '\0')) ++at_;
  }
  // Past the next line feed or carriage return (a CR LF pair counts as one line end).
  void SkipLine() {
    while (at_ < size_ && bytes_[at_] != '\n' && bytes_[at_] != '\r') ++at_;
    if (at_ < size_ && bytes_[at_++] == '\r' && at_ < size_ && bytes_[at_] == '\n') ++at_;
  }
  // The decimal digits at the position; false, moving nothing, when there is none. Values above
  // the 32-bit range saturate at 0xFFFFFFFF, the digits still being consumed.
  bool ReadUnsigned(u32& value) {
    if (!IsDigit(Peek())) return false;
    u64 v = 0;
    while (IsDigit(Peek())) {
      v = v * 10 + static_cast<u64>(Next() - '0');
      if (v > 0xFFFFFFFFu) v = 0x100000000u;
    }
    value = v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(v);
    return true;
  }
  // A "." and the digits after it; true when one of those digits is not 0.
  bool SkipFraction() {
    if (Peek() != '.') return false;
    ++at_;
    bool nonZero = false;
    while (IsDigit(Peek())) nonZero |= Next() != '0';
    return nonZero;
  }
  // A number as strtod reads it in the "C" locale: sign, digits, fraction and exponent.
  double ReadDouble();
  // An exponent ("e" or "E", an optional sign and digits) at the position; consumed when it is one.
  bool SkipExponent();

 private:
  const u8* bytes_;
  u64 size_;
  u64 at_ = 0;
};
