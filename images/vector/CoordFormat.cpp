#include "images/vector/CoordFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Below kFixed2FastLimit, |v|·100 is a double whose rounding error stays under 2^-22, far inside the
// margin kept around the halfway points, so rounding the scaled double rounds the exact value.

// How near a half the scaled fraction may come before the product's own error could tip it either
// way: the exact product is then compared with the half (ExactSideOfHalf), as printf rounds the exact
// binary value.
constexpr double kTieMargin = 1e-6;

// "00" to "99": the digits are written two at a time.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

int Fallback(double v, char* text) {
  int n = std::snprintf(text, kFixed2Room, "%2.2f", v);
  return n < 0 ? 0 : (n < kFixed2Room ? n : kFixed2Room - 1);
}

// Where magnitude · 100, exactly, lies from half (a whole number and a half near it): -1 below, 0 on
// it, 1 above. The magnitude is split into two halves of 26 bits (Dekker), whose products with 100
// are exact; the half is near enough to the high product for their difference to be exact too, and
// adding the low product then keeps the sign of the exact sum.
int ExactSideOfHalf(double magnitude, double half) {
  constexpr double kSplitter = 134217729.0;  // 2^27 + 1
  const double spread = magnitude * kSplitter;
  const double high = spread - (spread - magnitude);
  const double low = magnitude - high;
  const double rest = (high * 100.0 - half) + low * 100.0;
  return rest < 0 ? -1 : (rest > 0 ? 1 : 0);
}

int DecimalDigits(std::uint32_t n) {
  int digits = 1;
  for (; n >= 100; n /= 100) digits += 2;
  return n >= 10 ? digits + 1 : digits;
}

// FormatFixed2, inlined into the writers of many values: the call would cost a good part of a value.
[[gnu::always_inline]] inline int WriteFixed2(double v, char* text) {
  const double magnitude = std::fabs(v);
  if (!(magnitude < kFixed2FastLimit)) return Fallback(PsFinite(v), text);  // also NaN
  const double scaled = magnitude * 100.0;
  // Positive and below 2^32: truncation is the floor.
  const auto whole = static_cast<std::uint32_t>(scaled);
  const double fraction = scaled - whole;
  bool up = fraction > 0.5;
  if (std::fabs(fraction - 0.5) < kTieMargin) {
    // printf rounds a value exactly on the half to the even hundredth.
    const int side = ExactSideOfHalf(magnitude, whole + 0.5);
    up = side > 0 || (side == 0 && (whole & 1) != 0);
  }
  const std::uint32_t hundredths = whole + (up ? 1 : 0);
  std::uint32_t units = hundredths / 100;
  const std::uint32_t cents = hundredths % 100;

  char* p = text;
  // printf keeps the sign of a negative value that rounds to zero: -0.004 is "-0.00".
  if (std::signbit(v)) *p++ = '-';
  // Coordinates of five or six whole digits: the first one or two, then two pairs.
  if (units >= 10000 && units < 1000000) {
    const std::uint32_t top = units / 10000, rest = units % 10000, mid = rest / 100, low = rest % 100;
    if (top >= 10) {
      std::memcpy(p, kDigitPairs + 2 * top, 2);
      p += 2;
    } else {
      *p++ = static_cast<char>('0' + top);
    }
    std::memcpy(p, kDigitPairs + 2 * mid, 2);
    std::memcpy(p + 2, kDigitPairs + 2 * low, 2);
    p[4] = '.';
    std::memcpy(p + 5, kDigitPairs + 2 * cents, 2);
    p[7] = '\0';
    return static_cast<int>(p + 7 - text);
  }
  // Most coordinates have at most four whole digits: those are written without a loop.
  if (units < 10000) {
    const std::uint32_t high = units / 100, low = units % 100;
    if (high >= 10) {
      std::memcpy(p, kDigitPairs + 2 * high, 2);
      p += 2;
    } else if (high > 0) {
      *p++ = static_cast<char>('0' + high);
    }
    if (high > 0 || low >= 10) {
      std::memcpy(p, kDigitPairs + 2 * low, 2);
      p += 2;
    } else {
      *p++ = static_cast<char>('0' + low);
    }
    p[0] = '.';
    std::memcpy(p + 1, kDigitPairs + 2 * cents, 2);
    p[3] = '\0';
    return static_cast<int>(p + 3 - text);
  }
  char* const point = p + DecimalDigits(units);
  point[0] = '.';
  std::memcpy(point + 1, kDigitPairs + 2 * cents, 2);
  point[3] = '\0';
  for (p = point; units >= 100; units /= 100) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * (units % 100), 2);
  }
  if (units >= 10) {
    std::memcpy(p - 2, kDigitPairs + 2 * units, 2);
  } else {
    p[-1] = static_cast<char>('0' + units);
  }
  return static_cast<int>(point + 3 - text);
}

}  // namespace

int FormatFixed2(double v, char* text) { return WriteFixed2(v, text); }

int AppendShortPointLines(DynString& out, const FloatPoint* points, int n, std::string_view tail) {
  // A run's room is asked for in steps, so that a long line of points does not ask for it all at once.
  constexpr int kStep = 1024;
  const int lineRoom = 1 + 2 * kFixed2Short + 1 + static_cast<int>(tail.size());
  int done = 0;
  while (done < n) {
    const int step = std::min(n - done, kStep);
    char* const start = out.TailRoom(step * lineRoom);
    if (start == nullptr) return done;
    char* p = start;
    int i = 0;
    for (; i < step; ++i) {
      const FloatPoint& point = points[done + i];
      if (!Fixed2IsShort(point.x) || !Fixed2IsShort(point.y)) break;
      *p++ = '\n';
      p += WriteFixed2(point.x, p);
      *p++ = ' ';
      p += WriteFixed2(point.y, p);
      // " lineto" and " curveto" are seven characters: copied at a length known here, not by a call.
      if (tail.size() == 7)
        std::memcpy(p, tail.data(), 7);
      else
        std::memcpy(p, tail.data(), tail.size());
      p += tail.size();
    }
    out.KeepTail(static_cast<int>(p - start));
    done += i;
    if (i < step) break;
  }
  return done;
}
