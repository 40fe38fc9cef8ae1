#pragma once
// Where the document of a WordPerfect file begins, as detection leaves the input.
#include <string>

// The document offset of a file with the 16-byte header; 0 for a shorter one.
inline long WpDocumentOffset(const std::string& bytes) {
  return bytes.size() >= 8 ? static_cast<unsigned char>(bytes[4]) | static_cast<unsigned char>(bytes[5]) << 8 : 0;
}
