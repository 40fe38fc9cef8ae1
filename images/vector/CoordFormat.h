#pragma once
// Coordinates in the exports' number format, printf's "%2.2f", written without printf: formatting
// them was most of the time a large drawing took to export.
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "images/vector/Geometry.h"
#include "utils/DynString.h"

// Room for any double written "%2.2f": a sign, 309 integer digits, the point, two decimals, NUL.
constexpr int kFixed2Room = 320;
// Below this magnitude a value is written without printf, in at most kFixed2Short characters: a
// sign, eight digits (the largest values round up to the limit), the point and two decimals.
constexpr double kFixed2FastLimit = 1e7;
constexpr int kFixed2Short = 12;

// The largest magnitude a number of the PostScript takes. A drawing whose transforms ran away may
// hold infinities or NaN: PostScript has no word for them ("-nan moveto" stops the interpreter), so
// an infinity is written as this bound of its sign and NaN as 0.
constexpr double kPsLargest = 1e15;
inline double PsFinite(double v) {
  if (v != v) return 0;
  return v > kPsLargest ? kPsLargest : (v < -kPsLargest ? -kPsLargest : v);
}

// Writes v into text (kFixed2Room bytes) exactly as snprintf's "%2.2f" does, a value that is no
// finite number or past kPsLargest as PsFinite makes it; returns the length.
int FormatFixed2(double v, char* text);

// Whether FormatFixed2 writes v in at most kFixed2Short characters.
inline bool Fixed2IsShort(double v) { return v < kFixed2FastLimit && v > -kFixed2FastLimit; }

// The line of each point, "\n", x and y written "%2.2f" and parted by a space, then tail, written
// into room asked for once for many points; the first point whose line might not be short ends the
// run. Returns how many points were written.
int AppendShortPointLines(DynString& out, const FloatPoint* points, int n, std::string_view tail);

// Appends lead, the values written "%2.2f" and parted by spaces, then tail. Inline, so that the
// pieces around the numbers of every point of a drawing are copied at lengths known where it is
// called; the room for all of them is asked for once.
inline void AppendFixed2(DynString& out, std::string_view lead, std::initializer_list<double> values,
                         std::string_view tail) {
  std::size_t room = lead.size() + tail.size();
  for (double v : values) room += 1 + (Fixed2IsShort(v) ? kFixed2Short : kFixed2Room);
  char* const start = out.TailRoom(static_cast<int>(room));
  if (start == nullptr) return;
  char* p = start;
  std::memcpy(p, lead.data(), lead.size());
  p += lead.size();
  bool first = true;
  for (double v : values) {
    if (!first) *p++ = ' ';
    first = false;
    p += FormatFixed2(v, p);
  }
  std::memcpy(p, tail.data(), tail.size());
  p += tail.size();
  out.KeepTail(static_cast<int>(p - start));
}
