/*
 * Reads a decimal number at the scanner's position, gathering its characters and taking an
 * exponent only when it has digits.
 */
#include "utils/TextScanner.h"

#include <charconv>
#include <string>

bool TextScanner::SkipExponent() {
  const u64 start = at_;
  if (Peek() != 'e' && Peek() != 'E') return false;
  ++at_;
  if (Peek() == '+' || Peek() == '-') ++at_;
  // In "2em" no digit follows the "e", so the position goes back to it.
  if (!IsDigit(Peek())) {
    at_ = start;
    return false;
  }
  while (IsDigit(Peek())) ++at_;
  return true;
}

double TextScanner::ReadDouble() {
  // The characters that can form the number are gathered, then converted whatever the locale.
  std::string text;
  const u64 start = at_;
  // from_chars rejects a leading plus, so it is consumed but not copied.
  if (Peek() == '-')
    text += static_cast<char>(Next());
  else if (Peek() == '+')
    ++at_;
  while (IsDigit(Peek())) text += static_cast<char>(Next());
  if (Peek() == '.') {
    text += static_cast<char>(Next());
    while (IsDigit(Peek())) text += static_cast<char>(Next());
  }
  const u64 mantissaEnd = at_;
  if (SkipExponent()) text.append(reinterpret_cast<const char*>(bytes_ + mantissaEnd), at_ - mantissaEnd);
  if (at_ == start) return 0.0;
  // Stays 0 when the text has no digits, such as "-".
  double value = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}
