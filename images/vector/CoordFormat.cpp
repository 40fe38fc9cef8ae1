#include "images/vector/CoordFormat.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// Below this, |v|·100 is a double whose rounding error stays under 2^-22, far inside the margin
// kept around the halfway points, so rounding the scaled double rounds the exact value.
constexpr double kFastLimit = 1e7;
// How near a half the scaled fraction may come before printf, which rounds the exact binary value,
// is asked instead: the product's own error could tip such a value either way.
constexpr double kTieMargin = 1e-6;

int Fallback(double v, char* text) {
  int n = std::snprintf(text, kFixed2Room, "%2.2f", v);
  return n < 0 ? 0 : (n < kFixed2Room ? n : kFixed2Room - 1);
}

}  // namespace

int FormatFixed2(double v, char* text) {
  const double magnitude = std::fabs(v);
  if (!(magnitude < kFastLimit)) return Fallback(v, text);  // also NaN
  const double scaled = magnitude * 100.0;
  const double whole = std::floor(scaled);
  const double fraction = scaled - whole;
  if (std::fabs(fraction - 0.5) < kTieMargin) return Fallback(v, text);
  std::uint64_t hundredths = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);

  char digits[24];
  int count = 0;
  std::uint64_t units = hundredths / 100;
  do {
    digits[count++] = static_cast<char>('0' + units % 10);
    units /= 10;
  } while (units != 0);
  int length = 0;
  // printf keeps the sign of a negative value that rounds to zero: -0.004 is "-0.00".
  if (std::signbit(v)) text[length++] = '-';
  while (count > 0) text[length++] = digits[--count];
  const auto cents = static_cast<unsigned>(hundredths % 100);
  text[length++] = '.';
  text[length++] = static_cast<char>('0' + cents / 10);
  text[length++] = static_cast<char>('0' + cents % 10);
  text[length] = '\0';
  return length;
}

void AppendFixed2(DynString& out, const char* lead, std::initializer_list<double> values, const char* tail) {
  out += lead;
  char piece[kFixed2Room + 1];
  bool first = true;
  for (double v : values) {
    int length = 0;
    if (!first) piece[length++] = ' ';
    first = false;
    length += FormatFixed2(v, piece + length);
    out.Append(piece, length);
  }
  out += tail;
}
