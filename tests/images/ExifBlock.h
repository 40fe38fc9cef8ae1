#pragma once
// Writes small Exif blocks (from the TIFF header on) for the orientation and loader tests.
#include <string>
#include <vector>

#include "utils/typedfs.h"

struct ExifEntry {
  u16 tag = 0;
  u16 value = 0;  // a SHORT in the first two bytes of the value field
};

// A header in the byte order asked for, then one directory of the entries at offset 8, whose next
// directory offset is next. Blocks are padded to the 20 bytes a block needs at least.
inline std::string ExifBlock(bool bigEndian, const std::vector<ExifEntry>& entries, u32 next = 0) {
  std::string block;
  auto put16 = [&](u32 v) {
    if (bigEndian)
      block += {static_cast<char>(v >> 8), static_cast<char>(v)};
    else
      block += {static_cast<char>(v), static_cast<char>(v >> 8)};
  };
  auto put32 = [&](u32 v) {
    if (bigEndian) {
      put16(v >> 16);
      put16(v & 0xFFFF);
    } else {
      put16(v & 0xFFFF);
      put16(v >> 16);
    }
  };
  block += bigEndian ? "MM" : "II";
  put16(42);
  put32(8);
  put16(static_cast<u32>(entries.size()));
  for (const ExifEntry& entry : entries) {
    put16(entry.tag);
    put16(3);  // SHORT
    put32(1);
    put16(entry.value);
    put16(0);
  }
  put32(next);
  while (block.size() < 20) block += '\0';
  return block;
}
