#pragma once
// An embedded object as RTF's \\objdata holds it: the OLE1 header (version, format 2 for an
// embedded object, the class name with its NUL and its length, empty topic and item names, the data
// size) and the data.
#include <cstdint>
#include <string>

inline std::string Ole1Object(const std::string& className, const std::string& data) {
  std::string bytes;
  auto le32 = [&bytes](std::size_t v) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  le32(0x501);
  le32(2);
  le32(className.size() + 1);
  bytes += className;
  bytes += '\0';
  le32(0);
  le32(0);
  le32(data.size());
  return bytes + data;
}
