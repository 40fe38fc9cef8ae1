#pragma once
// Builds tiny documents of the older WordPerfect generations for the tests, from readable calls:
// headerless 4.x and 1.x documents (text, single-byte codes, groups closed by a copy of their code).
//
//   Wp4Fixture doc;
//   doc.Code(0x9D).Text("bold").Code(0x9C).Group(0xE1, {0x17});
//   std::string bytes = doc.Bytes();
#include <initializer_list>
#include <string>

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
