#pragma once
// Coordinates in the exports' number format, printf's "%2.2f", written without printf: formatting
// them was most of the time a large drawing took to export.
#include <initializer_list>

#include "utils/DynString.h"

// Room for any double written "%2.2f": a sign, 309 integer digits, the point, two decimals, NUL.
constexpr int kFixed2Room = 320;

// Writes v into text (kFixed2Room bytes) exactly as snprintf's "%2.2f" does; returns the length.
int FormatFixed2(double v, char* text);
// Appends lead, the values written "%2.2f" and parted by spaces, then tail.
void AppendFixed2(DynString& out, const char* lead, std::initializer_list<double> values, const char* tail);
