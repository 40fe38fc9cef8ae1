#pragma once
// Builds tiny WordPerfect graphics for the tests from readable calls: the WordPerfect header, then
// level-1 or level-2 records with their lengths in the WPG form.
//
//   WpgWriter w(1);
//   w.Level1(5, W(0) + W(0) + W(100) + W(100));  // a line
//   std::string bytes = w.bytes;
#include <string>
#include <vector>

inline std::string W(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
inline std::string D(long v) { return W(static_cast<int>(v & 0xFFFF)) + W(static_cast<int>(v >> 16 & 0xFFFF)); }
inline std::string B(int v) { return std::string(1, static_cast<char>(v)); }
inline std::string Length(unsigned n) {
  if (n < 0xFF) return B(static_cast<int>(n));
  if (n <= 0x7FFF) return B(0xFF) + W(static_cast<int>(n));
  return B(0xFF) + W(static_cast<int>(0x8000 | n >> 16)) + W(static_cast<int>(n & 0xFFFF));
}

// A WPG file: the WordPerfect header, then records of the level.
struct WpgWriter {
  explicit WpgWriter(int level) { bytes = D(0x435057FF) + D(16) + B(1) + B(0x16) + B(level) + B(0) + W(0) + W(0); }
  // A level-2 record; children counts the records that follow as its children.
  WpgWriter& Record(int type, const std::string& data, unsigned children = 0) {
    bytes += B(4) + B(type) + Length(children) + Length(static_cast<unsigned>(data.size())) + data;
    return *this;
  }
  WpgWriter& Level1(int type, const std::string& data) {
    bytes += B(type) + Length(static_cast<unsigned>(data.size())) + data;
    return *this;
  }
  WpgWriter& Start() { return Record(1, W(1200) + W(1200) + B(0)); }
  std::string bytes;
};

// Object header flags, then the points.
inline std::string Points(const std::vector<int>& xy) {
  std::string s = W(static_cast<int>(xy.size() / 2));
  for (int v : xy) s += W(v);
  return s;
}
