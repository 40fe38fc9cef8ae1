#pragma once
// Protects WordPerfect documents with a password, as WordPerfect does, so that the tests have
// protected documents (no protected document is public): the checksum of the password goes into the
// file and the protected bytes are XORed with the running key. Written apart from the program's
// cipher, so that a fault in one shows against the other; the oracle checks it against libwpd.
#include <cstddef>
#include <cstdint>
#include <string>

// The stored checksum: each character upper-cased, then sum = (sum rotated right by one) ^ c << 8.
inline std::uint16_t TestPasswordChecksum(const std::string& password) {
  unsigned sum = 0;
  for (unsigned char c : password) {
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
    sum = (((sum >> 1) | (sum << 15)) & 0xFFFF) ^ (static_cast<unsigned>(c) << 8);
  }
  return static_cast<std::uint16_t>(sum);
}

// XORs bytes from `from` on with the key of the password: a counter from length + 1 and the
// upper-cased password's characters in turn. Its own inverse.
inline std::string TestCipher(std::string bytes, std::size_t from, const std::string& password) {
  std::string upper = password;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  for (std::size_t i = from; i < bytes.size(); ++i) {
    const std::size_t n = i - from;
    bytes[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) ^ ((upper.size() + 1 + n) & 0xFF) ^
                                 static_cast<unsigned char>(upper[n % upper.size()]));
  }
  return bytes;
}

// A 5.x document: checksum big-endian at 12, everything behind the 16-byte header enciphered.
inline std::string ProtectWp5(const std::string& plain, const std::string& password) {
  std::string bytes = TestCipher(plain, 16, password);
  const std::uint16_t sum = TestPasswordChecksum(password);
  bytes[12] = static_cast<char>(sum >> 8);
  bytes[13] = static_cast<char>(sum & 0xFF);
  return bytes;
}

// A Macintosh 3.x document: checksum little-endian at 12, the document area (from the offset at 4,
// little-endian as in every WordPerfect header) enciphered, the resource fork before it clear.
inline std::string ProtectMac3(const std::string& plain, const std::string& password) {
  std::size_t start = 0;
  for (int i = 7; i >= 4; --i) start = start << 8 | static_cast<unsigned char>(plain[static_cast<std::size_t>(i)]);
  std::string bytes = TestCipher(plain, start, password);
  const std::uint16_t sum = TestPasswordChecksum(password);
  bytes[12] = static_cast<char>(sum & 0xFF);
  bytes[13] = static_cast<char>(sum >> 8);
  return bytes;
}

// A headerless 4.x document (swapped: a 1.x one, which stores the checksum's bytes the other way
// round): the signature FE FF 61 61, the checksum big-endian, then the whole document enciphered.
inline std::string ProtectWp4(const std::string& plain, const std::string& password, bool swapped = false) {
  const std::uint16_t sum = TestPasswordChecksum(password);
  const unsigned char high = static_cast<unsigned char>(sum >> 8), low = static_cast<unsigned char>(sum & 0xFF);
  std::string head("\xFE\xFF\x61\x61", 4);
  head += static_cast<char>(swapped ? low : high);
  head += static_cast<char>(swapped ? high : low);
  return TestCipher(head + plain, 6, password);
}
