#pragma once
// Builds tiny WordPerfect 6.x documents for the tests: the file header, the resource index (its
// header entry counting itself, then one 14-byte entry per resource), the resources' data and the
// document area from readable calls.
//
//   Wp6Fixture doc;
//   int note = doc.TextResource(Wp6Fixture().Text("note").Body());
//   doc.Text("Hi").Code(0x80).Group(0xD7, 0, doc.NoteData(note));
//   std::string bytes = doc.Bytes();
#include <initializer_list>
#include <string>
#include <vector>

class Wp6Fixture {
 public:
  struct Resource {
    int flags;
    int type;
    std::string data;
    // Entries whose size or offset a test sets itself; -1 keeps the computed ones.
    long long size = -1;
    long long offset = -1;
  };

  Wp6Fixture& Text(const std::string& text) {
    body_ += text;
    return *this;
  }
  // Text whose blanks are the blank code 0x80 (the byte 0x20 is a character of its own).
  Wp6Fixture& Words(const std::string& text) {
    for (char c : text) body_ += c == ' ' ? static_cast<char>(0x80) : c;
    return *this;
  }
  Wp6Fixture& Code(int code) {
    body_ += static_cast<char>(code);
    return *this;
  }
  // A fixed-length group: code, data, code.
  Wp6Fixture& Fixed(int code, std::initializer_list<int> data) {
    Code(code);
    for (int byte : data) Code(byte);
    return Code(code);
  }
  Wp6Fixture& AttributeOn(int attribute) { return Fixed(0xF2, {attribute}); }
  Wp6Fixture& AttributeOff(int attribute) { return Fixed(0xF3, {attribute}); }
  Wp6Fixture& ExtChar(int set, int character) { return Fixed(0xF0, {character, set}); }
  Wp6Fixture& Undo(int type, int number) { return Fixed(0xF1, {type, number & 0xFF, number >> 8}); }
  // A variable-length group: code, subcode, the total length, data, the length again, code.
  Wp6Fixture& Group(int code, int subcode, const std::string& data) {
    const int length = static_cast<int>(data.size()) + 7;
    Code(code).Code(subcode);
    body_ += Le16(length) + data + Le16(length);
    return Code(code);
  }

  // Adds a resource and gives its number (entry 0 is the index's header).
  int AddResource(int flags, int type, const std::string& data) {
    resources_.push_back({flags, type, data});
    return static_cast<int>(resources_.size());
  }
  // A text resource: count 1, the text's offset a and length b, then the text.
  int TextResource(const std::string& text) { return AddResource(2, 8, TextData(text)); }
  static std::string TextData(const std::string& text, unsigned a = 10, long long b = -1) {
    return Le16(1) + Le32(a) + Le32(b < 0 ? static_cast<unsigned>(text.size()) : static_cast<unsigned>(b)) + text;
  }
  Resource& ResourceEntry(int n) { return resources_[static_cast<std::size_t>(n - 1)]; }

  // The data of groups that refer to one resource with the flag byte's resource list.
  static std::string ResourceList(std::initializer_list<int> numbers) {
    std::string data = {static_cast<char>(0x80), static_cast<char>(numbers.size())};
    for (int n : numbers) data += Le16(n);
    return data;
  }
  // A footnote or endnote group's data, and the comment group's.
  static std::string NoteData(int n) { return ResourceList({n}) + std::string(9, '\0'); }

  // The header's index-area offset; 0 leaves the computed one (16, the index right behind the header).
  Wp6Fixture& IndexOffset(int offset) {
    indexOffset_ = offset;
    forceIndexOffset_ = true;
    return *this;
  }
  // The count of the index's header entry, replacing the real one.
  Wp6Fixture& IndexCount(int count) {
    indexCount_ = count;
    return *this;
  }

  const std::string& Body() const { return body_; }

  std::string Bytes() const {
    const std::size_t index = 16;
    const std::size_t entries = resources_.size() + 1;
    std::size_t at = index + 14 * entries;
    std::string table = std::string("\x02\x00", 2) + Le16(indexCount_ >= 0 ? indexCount_ : static_cast<int>(entries)) +
                        std::string(10, '\0');
    std::string data;
    for (const Resource& r : resources_) {
      const long long size = r.size >= 0 ? r.size : static_cast<long long>(r.data.size());
      const long long offset = r.offset >= 0 ? r.offset : static_cast<long long>(at);
      table += std::string{static_cast<char>(r.flags), static_cast<char>(r.type)} + std::string(4, '\0') +
               Le32(static_cast<unsigned>(size)) + Le32(static_cast<unsigned>(offset));
      at += r.data.size();
      data += r.data;
    }
    const unsigned documentOffset = static_cast<unsigned>(at);
    const int indexField = forceIndexOffset_ ? indexOffset_ : static_cast<int>(index);
    std::string header = std::string(
                             "\xFF"
                             "WPC") +
                         Le32(documentOffset) + std::string("\x01\x0A\x02\x01", 4) + Le16(0) + Le16(indexField);
    return header + table + data + body_;
  }

  static std::string Le16(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
  static std::string Le32(unsigned v) { return Le16(static_cast<int>(v & 0xFFFF)) + Le16(static_cast<int>(v >> 16)); }
  // Characters as u16 values, for names of labels, counters and fonts.
  static std::string Wide(const std::string& text) {
    std::string wide;
    for (char c : text) wide += Le16(static_cast<unsigned char>(c));
    return wide;
  }

 private:
  std::string body_;
  std::vector<Resource> resources_;
  int indexOffset_ = 0;
  bool forceIndexOffset_ = false;
  int indexCount_ = -1;
};
