#pragma once
// What detection found out about the input.
#include "utils/typedfs.h"

struct FormatInfo {
  const char* longName = "";    // "Unknown type" when nothing was detected
  const char* readerName = "";  // the reader registration that converts the format
  const char* extension = nullptr;
  u16 version = 0;  // major << 8 | minor, 0 when unknown
  float score = 0;
  u32 documentStart = 0;  // file offset at which the reader starts
  // A WordPerfect file of a type that no reader converts and that ends the run (longName names it).
  bool endsRun = false;
};
