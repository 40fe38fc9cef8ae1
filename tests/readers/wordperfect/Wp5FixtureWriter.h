#pragma once
// Builds tiny WordPerfect 5.x documents for the tests: the file header, an optional prefix area of
// index blocks, and the document area from readable calls.
//
//   Wp5Fixture doc;
//   doc.Text("Hello").Code(0x0A).Fixed(0xC3, {0x0C}).Text("bold").Fixed(0xC4, {0x0C});
//   std::string bytes = doc.Bytes();
#include <initializer_list>
#include <string>
#include <vector>

class Wp5Fixture {
 public:
  struct Packet {
    int type;
    std::string data;
  };

  Wp5Fixture& Text(const std::string& text) {
    body_ += text;
    return *this;
  }
  Wp5Fixture& Code(int code) {
    body_ += static_cast<char>(code);
    return *this;
  }
  Wp5Fixture& Raw(const std::string& bytes) { return Text(bytes); }
  // A fixed-length group: code, data, code.
  Wp5Fixture& Fixed(int code, std::initializer_list<int> data) {
    Code(code);
    for (int byte : data) Code(byte);
    return Code(code);
  }
  Wp5Fixture& ExtChar(int set, int character) { return Fixed(0xC0, {character, set}); }
  // A variable-length group: code, subcode, length, data, the length again, subcode, code.
  Wp5Fixture& Group(int code, int subcode, const std::string& data) {
    int length = static_cast<int>(data.size()) + 4;
    Code(code).Code(subcode);
    body_ += Le16(length) + data + Le16(length);
    return Code(subcode).Code(code);
  }
  // One index block of the prefix area holding these packets.
  Wp5Fixture& PrefixBlock(std::vector<Packet> packets) {
    blocks_.push_back(std::move(packets));
    return *this;
  }
  // The document offset of the header, replacing the computed one.
  Wp5Fixture& DocumentOffset(unsigned offset) {
    forcedOffset_ = offset;
    return *this;
  }
  // The file type of the header: 10 a document, 58 a document of the Far East edition.
  Wp5Fixture& FileType(int type) {
    fileType_ = type;
    return *this;
  }

  std::string Bytes() const {
    // Blocks hold the header as one of their n entries, as the word processor writes them.
    std::string prefix;
    std::size_t at = 16;
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
      const auto& packets = blocks_[b];
      std::size_t n = packets.size() + 1;
      std::size_t dataStart = at + 10 * n;
      std::size_t dataSize = 0;
      for (const Packet& p : packets) dataSize += p.data.size();
      std::size_t next = b + 1 < blocks_.size() ? dataStart + dataSize : 0;
      std::string block = Le16(0xFFFB) + Le16(static_cast<int>(n)) + Le16(static_cast<int>(10 * n)) + Le32(next);
      std::size_t offset = dataStart;
      std::string data;
      for (const Packet& p : packets) {
        block += Le16(p.type) + Le32(static_cast<unsigned>(p.data.size())) + Le32(static_cast<unsigned>(offset));
        offset += p.data.size();
        data += p.data;
      }
      prefix += block + data;
      at = dataStart + dataSize;
    }
    unsigned documentOffset = forcedOffset_ != 0 ? forcedOffset_ : static_cast<unsigned>(16 + prefix.size());
    std::string header = std::string(
                             "\xFF"
                             "WPC") +
                         Le32(documentOffset) + std::string{'\x01', static_cast<char>(fileType_), '\x00', '\x01'} +
                         std::string(4, '\0');
    return header + prefix + body_;
  }

  static std::string Le16(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
  static std::string Le32(unsigned v) { return Le16(static_cast<int>(v & 0xFFFF)) + Le16(static_cast<int>(v >> 16)); }

 private:
  std::string body_;
  std::vector<std::vector<Packet>> blocks_;
  unsigned forcedOffset_ = 0;
  int fileType_ = 10;
};

// The data of a box group (code 0xDA, the subcode its kind): placement, size mode and width (WordPerfect units), the
// content type, a file name, the caption and what follows it (the text of a text box; see EquationTail).
struct Wp5Box {
  int placement = 0;
  int sizeMode = 3;
  int width = 4700;
  int content = 0;  // 0 empty, 2 a picture file, 8 an equation, 0x10 text, 0x80 a picture of the graphics packet
  std::string name;
  std::string caption;
  std::string tail;
  int rotation = 0;

  std::string Bytes() const {
    std::string data(117, '\0');
    data[2] = static_cast<char>(placement);
    data[3] = static_cast<char>(sizeMode);
    data.replace(4, 2, Wp5Fixture::Le16(width));
    data.replace(38, 2, Wp5Fixture::Le16(rotation));
    data[48] = static_cast<char>(content);
    data.replace(49, name.size(), name);
    data.replace(115, 2, Wp5Fixture::Le16(static_cast<int>(caption.size())));
    return data + caption + tail;
  }
};

// The graphics packet: the count, the lengths, then the pictures.
inline std::string Wp5GraphicsPacket(const std::vector<std::string>& pictures) {
  std::string packet = Wp5Fixture::Le16(static_cast<int>(pictures.size()));
  for (const std::string& picture : pictures) packet += Wp5Fixture::Le32(static_cast<unsigned>(picture.size()));
  for (const std::string& picture : pictures) packet += picture;
  return packet;
}
