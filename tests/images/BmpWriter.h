#pragma once
// Writes small device-independent bitmaps for the loader tests: an information header of any size,
// colour masks, a palette and rows given top first (padded and stored bottom-up unless the height
// is negative), or run-length data as it stands.
#include <string>
#include <vector>

#include "tests/images/loaders/PictureBytes.h"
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

// The header, masks, palette and rows.
inline std::string EncodeDib(const DibPicture& p) {
  std::string out;
  out += Le32(p.headerSize);
  if (p.headerSize == 12) {
    out += Le16(static_cast<u32>(p.width));
    out += Le16(static_cast<u32>(p.height));
    out += Le16(p.planes);
    out += Le16(p.bits);
  } else {
    out += Le32(static_cast<u32>(p.width));
    out += Le32(static_cast<u32>(p.height));
    out += Le16(p.planes);
    out += Le16(p.bits);
    out += Le32(p.compression);
    out.append(12, '\0');
    out += Le32(p.coloursUsed);
    out += Le32(0);
  }
  for (u32 mask : p.masks) out += Le32(mask);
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
  out += Le32(static_cast<u32>(14 + dib.size()));
  out += Le32(0);
  out += Le32(static_cast<u32>(14 + head.size()));
  return out + dib;
}
