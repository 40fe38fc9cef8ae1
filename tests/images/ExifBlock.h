#pragma once
// Writes small Exif blocks (from the TIFF header on) for the orientation and loader tests.
#include <string>
#include <vector>

#include "tests/images/loaders/PictureBytes.h"
#include "utils/typedfs.h"

struct ExifEntry {
  u16 tag = 0;
  u16 value = 0;  // a SHORT in the first two bytes of the value field
};

// A header in the byte order asked for, then one directory of the entries at offset 8, whose next
// directory offset is next. Blocks are padded to the 20 bytes a block needs at least.
inline std::string ExifBlock(bool bigEndian, const std::vector<ExifEntry>& entries, u32 next = 0) {
  FileBytes block(bigEndian);
  block.Text(bigEndian ? "MM" : "II").U16(42).U32(8).U16(static_cast<u32>(entries.size()));
  for (const ExifEntry& entry : entries) block.U16(entry.tag).U16(3).U32(1).U16(entry.value).U16(0);  // one SHORT
  block.U32(next);
  if (block.Size() < 20) block.Zeros(20 - block.Size());
  return block.Str();
}
