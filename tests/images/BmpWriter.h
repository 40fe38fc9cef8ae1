#pragma once
// Writes small device-independent bitmaps for the loader tests: an information header of any size,
// colour masks, a palette and rows given top first (padded and stored bottom-up unless the height
// is negative), or run-length data as it stands.
#include <string>
#include <vector>

#include "utils/typedfs.h"

struct DibPicture {
  u32 headerSize = 40;
  i32 width = 0;
  i32 height = 0;
  u16 planes = 1;
  u16 bits = 8;
  u32 compression = 0;
  u32 coloursUsed = 0;
  std::vector<u32> masks;         // after the first 40 bytes of the header
  std::vector<u32> palette;       // 0xRRGGBB
  std::vector<std::string> rows;  // top first, unpadded
  std::string data;               // instead of rows: the bytes as stored (run-length data)
};

inline void PutLE(std::string& out, u32 value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(i < 4 ? value >> (8 * i) : 0);
}

// The header, masks, palette and rows.
inline std::string EncodeDib(const DibPicture& p) {
  std::string out;
  PutLE(out, p.headerSize, 4);
  if (p.headerSize == 12) {
    PutLE(out, static_cast<u32>(p.width), 2);
    PutLE(out, static_cast<u32>(p.height), 2);
    PutLE(out, p.planes, 2);
    PutLE(out, p.bits, 2);
  } else {
    PutLE(out, static_cast<u32>(p.width), 4);
    PutLE(out, static_cast<u32>(p.height), 4);
    PutLE(out, p.planes, 2);
    PutLE(out, p.bits, 2);
    PutLE(out, p.compression, 4);
    PutLE(out, 0, 12);
    PutLE(out, p.coloursUsed, 4);
    PutLE(out, 0, 4);
  }
  for (u32 mask : p.masks) PutLE(out, mask, 4);
  while (out.size() < p.headerSize) out += '\0';
  for (u32 colour : p.palette) {
    out += static_cast<char>(colour);
    out += static_cast<char>(colour >> 8);
    out += static_cast<char>(colour >> 16);
    if (p.headerSize != 12) out += '\0';
  }
  if (!p.data.empty()) return out + p.data;
  for (std::size_t i = 0; i < p.rows.size(); ++i) {
    std::string row = p.rows[p.height > 0 ? p.rows.size() - 1 - i : i];
    while (row.size() % 4 != 0) row += '\0';
    out += row;
  }
  return out;
}

// A BMP file: the file header, whose bits offset names where the rows start, then the bitmap.
inline std::string EncodeBmp(const DibPicture& p) {
  DibPicture headerOnly = p;
  headerOnly.rows.clear();
  headerOnly.data.clear();
  const std::string head = EncodeDib(headerOnly);
  const std::string dib = EncodeDib(p);
  std::string out = "BM";
  PutLE(out, static_cast<u32>(14 + dib.size()), 4);
  PutLE(out, 0, 4);
  PutLE(out, static_cast<u32>(14 + head.size()), 4);
  return out + dib;
}
