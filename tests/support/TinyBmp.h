#pragma once
// A small BMP picture for the tests that need a picture file: 24 bits, w x h pixels of one colour.
#include <string>

inline std::string TinyBmp(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
  const int row = (w * 3 + 3) / 4 * 4;
  std::string bytes = "BM";
  auto le = [&bytes](unsigned v, int n) {
    for (int i = 0; i < n; ++i) bytes += static_cast<char>(v >> (8 * i));
  };
  le(54 + row * h, 4), le(0, 4), le(54, 4), le(40, 4), le(w, 4), le(h, 4), le(1, 2), le(24, 2);
  le(0, 4), le(row * h, 4), le(2835, 4), le(2835, 4), le(0, 4), le(0, 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) bytes += {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)};
    bytes.append(row - w * 3, '\0');
  }
  return bytes;
}
