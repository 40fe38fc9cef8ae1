#pragma once
// Builds tiny documents of the older WordPerfect generations for the tests, from readable calls:
// headerless 4.x and 1.x documents (text, single-byte codes, groups closed by a copy of their code).
//
//   Wp4Fixture doc;
//   doc.Code(0x9D).Text("bold").Code(0x9C).Group(0xE1, {0x17});
//   std::string bytes = doc.Bytes();
#include <initializer_list>
#include <string>
#include <vector>

class Wp4Fixture {
 public:
  Wp4Fixture& Text(const std::string& text) {
    body_ += text;
    return *this;
  }
  Wp4Fixture& Code(int code) {
    body_ += static_cast<char>(code);
    return *this;
  }
  Wp4Fixture& Raw(const std::string& bytes) { return Text(bytes); }
  // A group: code, data, code.
  Wp4Fixture& Group(int code, std::initializer_list<int> data) {
    Code(code);
    for (int byte : data) Code(byte);
    return Code(code);
  }
  Wp4Fixture& Group(int code, const std::string& data) { return Code(code).Text(data).Code(code); }
  Wp4Fixture& Zeros(int n) { return Text(std::string(static_cast<std::size_t>(n), '\0')); }

  const std::string& Bytes() const { return body_; }

  static std::string Be16(int v) { return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)}; }
  static std::string Be32(unsigned v) { return Be16(static_cast<int>(v >> 16)) + Be16(static_cast<int>(v & 0xFFFF)); }

 private:
  std::string body_;
};

// Builds Macintosh 2.x/3.x documents: the file header (type 0x2C, major 3, the document offset
// little-endian), a resource fork at 16 when resources are given (its header, the resources' data,
// the map with one type list and its references) and the document area with big-endian groups.
//
//   WpMac3Fixture doc;
//   doc.Resource(1, picture).Fixed(0xC3, {0, 1}).Text("bold").Fixed(0xC3, {0, 0x80});
class WpMac3Fixture {
 public:
  WpMac3Fixture& Text(const std::string& text) {
    body_ += text;
    return *this;
  }
  WpMac3Fixture& Code(int code) {
    body_ += static_cast<char>(code);
    return *this;
  }
  WpMac3Fixture& Raw(const std::string& bytes) { return Text(bytes); }
  // A fixed-length group 0xC0-0xCF: code, data, code.
  WpMac3Fixture& Fixed(int code, std::initializer_list<int> data) {
    Code(code);
    for (int byte : data) Code(byte);
    return Code(code);
  }
  // A variable-length group: code, subcode, u16 length n (the data and the four closing bytes), the
  // data, the length again, the subcode and the code.
  WpMac3Fixture& Group(int code, int subcode, const std::string& data) {
    const int length = static_cast<int>(data.size()) + 4;
    Code(code).Code(subcode);
    body_ += Be16(length) + data + Be16(length);
    return Code(subcode).Code(code);
  }
  // A resource of type "PICT" in the fork.
  WpMac3Fixture& Resource(int id, const std::string& data) {
    resources_.push_back({id, data});
    return *this;
  }

  // The fork: its 16-byte header, the resources' data, then the map.
  std::string Fork() const {
    if (resources_.empty()) return {};
    std::string data;
    std::string references;
    for (const auto& [id, bytes] : resources_) {
      references += Be16(id) + Be16(0xFFFF) + Be32(static_cast<unsigned>(data.size())) + Be32(0);
      data += Be32(static_cast<unsigned>(bytes.size())) + bytes;
    }
    const int count = static_cast<int>(resources_.size());
    constexpr int TypeListOffset = 28;
    std::string map = std::string(16, '\0') + std::string(8, '\0') + Be16(TypeListOffset) + Be16(0);
    map += Be16(0) + "PICT" + Be16(count - 1) + Be16(10);
    map += references;
    const unsigned dataStart = 16;
    const unsigned mapStart = dataStart + static_cast<unsigned>(data.size());
    return Be32(dataStart) + Be32(mapStart) + Be32(static_cast<unsigned>(data.size())) +
           Be32(static_cast<unsigned>(map.size())) + data + map;
  }

  std::string Bytes() const {
    const std::string fork = Fork();
    const unsigned documentOffset = 16 + static_cast<unsigned>(fork.size());
    std::string header = std::string(
                             "\xFF"
                             "WPC",
                             4) +
                         Le32(documentOffset) + std::string("\x01\x2C\x03\x00", 4) + std::string(4, '\0');
    return header + fork + body_;
  }

  // A table definition's data: 96 bytes, the row rule and borders (B1), the inner lines (B2), the
  // alignment byte and the column count the last of them, then 10 a column (two bytes, the width in
  // points as big-endian 16.16 fixed point, a u32), as an independent reader (wpd2raw) reads them
  // back from fixtures of 1, 2 and 5 columns. Widths of 0 unless given.
  static std::string TableData(int rowRule, int left, int right, int inner, int alignment, int columns,
                               const std::vector<int>& points = {}) {
    std::string data = Zeros(8) + Byte(rowRule) + Byte(left) + Byte(0) + Byte(right) + Zeros(27) + Byte(inner) +
                       Zeros(31) + Byte(alignment) + Zeros(23) + Byte(columns);
    for (int i = 0; i < columns; ++i) {
      const int width = static_cast<std::size_t>(i) < points.size() ? points[static_cast<std::size_t>(i)] : 0;
      data += Zeros(2) + Be16(width) + Zeros(6);
    }
    return data;
  }

  static std::string Be16(int v) { return Wp4Fixture::Be16(v); }
  static std::string Be32(unsigned v) { return Wp4Fixture::Be32(v); }
  static std::string Le32(unsigned v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
            static_cast<char>((v >> 24) & 0xFF)};
  }

 private:
  static std::string Zeros(int n) { return std::string(static_cast<std::size_t>(n), '\0'); }
  static std::string Byte(int v) { return std::string(1, static_cast<char>(v)); }

  struct ResourceEntry {
    int id;
    std::string data;
  };
  std::string body_;
  std::vector<ResourceEntry> resources_;
};
