#pragma once
// Small helpers of the loader tests: a picture loaded from bytes through the registry (so that its
// extension reaches the loader), its pixels as packed RGB, little- and big-endian byte writers.
#include <gtest/gtest.h>

#include <string>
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
