#pragma once
// What the loader tests share: a picture loaded from bytes through the registry (so that its
// extension reaches the loader) or through one loader with its side files, nothing printed either
// way; its pixels as packed RGB; files built field by field in either byte order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "images/ImageFormats.h"
#include "tests/support/RunProgram.h"

// Loads the bytes as a file named "p" + extension; fails the test when the loader prints.
inline ImageObj LoadPictureBytes(const std::string& extension, const std::string& bytes) {
  ScratchDir dir;
  dir.Write("p" + extension, bytes);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  ImageObj image = LoadImage((dir / ("p" + extension)).c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  return image;
}

// GetPixelRGB of every pixel, row after row; empty for an empty image.
inline std::vector<u32> PixelsOf(const ImageObj& image) {
  std::vector<u32> pixels;
  if (image.IsEmpty() || image.Raster == nullptr) return pixels;
  for (u32 y = 0; y < image.Raster->RowCount(); ++y)
    for (u32 x = 0; x < image.Raster->GetSize(); ++x) pixels.push_back(GetPixelRGB(image, x, y) & 0xFFFFFF);
  return pixels;
}

inline u32 ChainLength(const ImageObj& image) {
  if (image.IsEmpty()) return 0;
  u32 n = 0;
  for (const ImageObj* at = &image; at != nullptr; at = at->Next) ++n;
  return n;
}

inline std::string Le16(u32 v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
inline std::string Be16(u32 v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }
inline std::string Le32(u32 v) { return Le16(v) + Le16(v >> 16); }
inline std::string Be32(u32 v) { return Be16(v >> 16) + Be16(v); }
inline std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// Gray levels as GetPixelRGB gives them.
constexpr u32 Gray(u32 level) { return level | level << 8 | level << 16; }
constexpr u32 White = 0xFFFFFF;
constexpr u32 Black = 0;

// Files built field by field in either byte order.
class FileBytes {
 public:
  explicit FileBytes(bool bigEndian = false) : big_(bigEndian) {}
  FileBytes& U8(u32 v) {
    bytes_ += static_cast<char>(v & 255);
    return *this;
  }
  FileBytes& U16(u32 v) { return Int(v, 2); }
  FileBytes& U32(u32 v) { return Int(v, 4); }
  FileBytes& U64(u64 v) { return Int(v, 8); }
  FileBytes& F32(float f) {
    u32 v;
    std::memcpy(&v, &f, 4);
    return Int(v, 4);
  }
  FileBytes& F64(double d) {
    u64 v;
    std::memcpy(&v, &d, 8);
    return Int(v, 8);
  }
  FileBytes& Text(std::string_view text) {
    bytes_ += text;
    return *this;
  }
  FileBytes& Zeros(std::size_t n) {
    bytes_.append(n, '\0');
    return *this;
  }
  // Overwrites the 32-bit field at offset (a pointer filled in once its target is known).
  void Put32At(std::size_t offset, u32 v) {
    FileBytes field(big_);
    field.U32(v);
    bytes_.replace(offset, 4, field.Str());
  }
  std::size_t Size() const { return bytes_.size(); }
  const std::string& Str() const { return bytes_; }
  bool BigEndian() const { return big_; }

 private:
  FileBytes& Int(u64 v, int size) {
    for (int i = 0; i < size; ++i) bytes_ += static_cast<char>(v >> 8 * (big_ ? size - 1 - i : i) & 255);
    return *this;
  }
  bool big_;
  std::string bytes_;
};

// The file written as `name` in a scratch directory (with its side files) and loaded; nothing
// may be printed.
inline ImageObj LoadBytes(ImageLoader loader, const std::string& bytes, const std::string& name = "picture",
                          const std::vector<std::pair<std::string, std::string>>& sideFiles = {}) {
  ScratchDir dir;
  dir.Write(name, bytes);
  for (const auto& [side, content] : sideFiles) dir.Write(side, content);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  ImageObj image = loader((dir / name).c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << name;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << name;
  return image;
}

// Row y of the image as GetPixelRGB shows it (R | G << 8 | B << 16, without alpha); empty without a
// raster.
inline std::vector<u32> PixelRow(const ImageObj& image, u32 y) {
  std::vector<u32> row;
  if (image.Raster == nullptr || y >= image.Raster->RowCount()) return row;
  for (u32 x = 0; x < image.Raster->GetSize(); ++x) row.push_back(GetPixelRGB(image, x, y) & 0xFFFFFF);
  return row;
}

// The rows of a cut picture that are neither the full picture's row nor cleared (never reached);
// with bottomUp the cut raster holds the full one's last rows.
inline int TornRows(const ImageObj& full, const ImageObj& cut, bool bottomUp) {
  const u64 bytes = full.Raster->ByteCount();
  const u32 rows = cut.Raster->RowCount(), height = full.Raster->RowCount();
  const u32 shift = bottomUp && rows <= height ? height - rows : 0;
  int torn = 0;
  for (u32 y = 0; y < rows && y + shift < height; ++y) {
    const std::string got(reinterpret_cast<const char*>(cut.Raster->GetRowData(y)), bytes);
    const std::string want(reinterpret_cast<const char*>(full.Raster->GetRowData(y + shift)), bytes);
    if (got != want && got != std::string(bytes, '\0')) ++torn;
  }
  return torn;
}
