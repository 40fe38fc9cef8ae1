#pragma once
// The procedures an EPS file defines before its pictures, one part per PrologFeature bit and named
// fill pattern, in the order they are written.
#include "utils/typedfs.h"

struct PsPrologPart {
  u32 Flag;
  const char* Text;
};

extern const PsPrologPart PsPrologTable[21];
