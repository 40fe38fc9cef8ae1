#pragma once
// Builds small Windows metafiles for the reader tests from readable calls: WMF records of 16-bit
// words (with the plain header, or behind the placeable one) and EMF records of 32-bit values (after
// a header of 88 bytes), each closed by its end record. Sizes are worked out unless given.
#include <initializer_list>
#include <string>

#include "tests/images/loaders/PictureBytes.h"
#include "utils/typedfs.h"

class WmfWriter {
 public:
  // A record of the given parameter words; its size is 3 words more.
  WmfWriter& Record(u16 function, std::initializer_list<u16> words) {
    std::string params;
    for (u16 w : words) params += Le16(w);
    return Raw(function, params);
  }
  // A record of the given parameter bytes (padded to a word).
  WmfWriter& Raw(u16 function, std::string params) {
    if (params.size() % 2 != 0) params += '\0';
    return Sized(function, static_cast<u32>(3 + params.size() / 2), params);
  }
  // A record claiming any size.
  WmfWriter& Sized(u16 function, u32 words, const std::string& params) {
    records_ += Le32(words) + Le16(function) + params;
    return *this;
  }
  std::string Bytes(bool placeable = false) const {
    const std::string body = records_ + Le32(3) + Le16(0);
    std::string out;
    if (placeable) {
      // Key, handle, box 0 0 1000 1000, 1000 units an inch, reserved, checksum.
      const u16 words[] = {0xCDD7, 0x9AC6, 0, 0, 0, 1000, 1000, 1000, 0, 0};
      u16 sum = 0;
      for (u16 w : words) {
        out += Le16(w);
        sum ^= w;
      }
      out += Le16(sum);
    }
    out +=
        Le16(1) + Le16(9) + Le16(0x300) + Le32(static_cast<u32>((18 + body.size()) / 2)) + Le16(8) + Le32(0) + Le16(0);
    return out + body;
  }

 private:
  std::string records_;
};

class EmfWriter {
 public:
  EmfWriter& Record(u32 type, std::initializer_list<u32> values) {
    std::string params;
    for (u32 v : values) params += Le32(v);
    return Raw(type, params);
  }
  EmfWriter& Raw(u32 type, std::string params) {
    while (params.size() % 4 != 0) params += '\0';
    return Sized(type, static_cast<u32>(8 + params.size()), params);
  }
  EmfWriter& Sized(u32 type, u32 bytes, const std::string& params) {
    records_ += Le32(type) + Le32(bytes) + params;
    ++count_;
    return *this;
  }
  std::string Bytes() const {
    const std::string end = Le32(14) + Le32(20) + Le32(0) + Le32(16) + Le32(20);
    std::string header = Le32(1) + Le32(88);
    for (u32 v : {0u, 0u, 1000u, 1000u, 0u, 0u, 26458u, 26458u}) header += Le32(v);  // bounds, frame
    header += Le32(0x464D4520) + Le32(0x10000);
    header += Le32(static_cast<u32>(88 + records_.size() + end.size())) + Le32(count_ + 2);
    header += Le16(8) + Le16(0) + Le32(0) + Le32(0) + Le32(0);  // handles, reserved, description, palette
    header += Le32(1000) + Le32(1000) + Le32(264) + Le32(264);  // device pixels and millimetres
    return header + records_ + end;
  }

 private:
  std::string records_;
  u32 count_ = 0;
};

// Sixteen- and 32-bit values of a parameter list, as their bytes.
inline std::string Words(std::initializer_list<u16> words) {
  std::string out;
  for (u16 w : words) out += Le16(w);
  return out;
}
inline std::string Longs(std::initializer_list<u32> values) {
  std::string out;
  for (u32 v : values) out += Le32(v);
  return out;
}
