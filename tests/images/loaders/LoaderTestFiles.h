#pragma once
// What the loader tests share: small files built field by field in either byte order, loading
// them from a scratch directory while checking that nothing is printed, and reading pixels back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "images/ImageFormats.h"
#include "tests/support/RunProgram.h"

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

inline u32 ChainLength(const ImageObj& image) {
  u32 n = 0;
  for (const ImageObj* at = &image; at != nullptr && !at->IsEmpty(); at = at->Next) ++n;
  return n;
}
