/*
 * Turns base64 text into bytes through a table, built at compile time, that gives each of the 256
 * character codes a digit value or one of four classes above 63. The decoder gathers digits in
 * fours, and the class of any other character decides whether it is stepped over, reported or ends
 * the data. A data URI is first matched to a prefix row, whose length then tells where its data
 * starts.
 */
#include "pictures/Base64.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// What each character is to the decoder: a digit's value, or one of these.
constexpr u8 LineEnd = 64;
constexpr u8 Filler = 65;  // blank, tab, NUL and the padding '='
constexpr u8 TagStart = 66;
constexpr u8 Stray = 67;

constexpr std::array<u8, 256> BuildClasses() {
  std::array<u8, 256> classes{};
  // Stray goes in first, since a code left at zero would read as the digit 'A'.
  for (u8& c : classes) c = Stray;
  for (int c = 'A'; c <= 'Z'; ++c) classes[c] = static_cast<u8>(c - 'A');
  for (int c = 'a'; c <= 'z'; ++c) classes[c] = static_cast<u8>(c - 'a' + 26);
  for (int c = '0'; c <= '9'; ++c) classes[c] = static_cast<u8>(c - '0' + 52);
  classes['+'] = 62;
  classes['/'] = 63;
  classes['\r'] = classes['\n'] = LineEnd;
  classes[' '] = classes['\t'] = classes['\0'] = classes['='] = Filler;
  classes['<'] = TagStart;
  return classes;
}

constexpr std::array<u8, 256> Classes = BuildClasses();

}  // namespace

u8 Base64Value(char c) {
  // Where char is signed, a byte above 127 would index before the table without the cast.
  const u8 value = Classes[static_cast<u8>(c)];
  return value < 64 ? value : 255;
}

Base64Decoded Base64Decode(std::string_view text, Base64Strays strays, const std::function<void(char)>& report) {
  Base64Decoded decoded;
  std::string& bytes = decoded.bytes;
  // The text may run on past the data (an element's data to the end of the document): the guess
  // of the room needed is bounded.
  bytes.reserve(std::min<std::size_t>(text.size(), std::size_t{1} << 26) / 4 * 3 + 3);
  u8 values[4] = {};
  int count = 0;
  std::size_t at = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    const u8 value = Classes[static_cast<u8>(c)];
    if (value < 64) {
      values[count++] = value;
      if (count == 4) {
        // "TWFu" has the digits 19, 22, 5 and 46, which give 77, 97 and 110, "Man"; the casts drop
        // the bits shifted past the low eight.
        const char group[3] = {static_cast<char>(values[0] << 2 | values[1] >> 4),
                               static_cast<char>(values[1] << 4 | values[2] >> 2),
                               static_cast<char>(values[2] << 6 | values[3])};
        bytes.append(group, 3);
        count = 0;
      }
      continue;
    }
    if (value == LineEnd) continue;
    // Breaking here leaves at on the character that ended the data, so read does not count it.
    if (value == TagStart || strays == Base64Strays::EndData) break;
    if (value == Stray && report) report(c);
  }
  decoded.read = at;
  // "TWE=" leaves the digits 19, 22 and 4, which give "Ma"; a lone digit has only six bits, too
  // few for a byte.
  if (count >= 2) bytes += static_cast<char>(values[0] << 2 | values[1] >> 4);
  if (count == 3) bytes += static_cast<char>(values[1] << 4 | values[2] >> 2);
  return decoded;
}

namespace {

// Searched in this order.
constexpr DataUriRow DataUriTable[] = {
    {"data:image/bmp;base64", ".bmp"},  {"data:image/gif;base64", ".gif"},
    {"data:image/jpg;base64", ".jpg"},  {"data:image/jpeg;base64", ".jpg"},
    {"data:image/png;base64", ".png"},  {"data:image/svg+xml;base64", ".svg"},
    {"data:image/tiff;base64", ".tif"}, {"data:image/tif;base64", ".tif"},
};

}  // namespace

const DataUriRow* FindDataUri(std::string_view source) {
  for (const DataUriRow& row : DataUriTable)
    if (source.starts_with(row.prefix)) return &row;
  return nullptr;
}

std::string DataUriBytes(std::string_view source, const DataUriRow& row) {
  // The bound keeps substr from throwing when the source ends right after the prefix, without a
  // comma.
  const std::string_view data = source.substr(std::min(source.size(), std::strlen(row.prefix) + 1));
  return Base64Decode(data, Base64Strays::EndData).bytes;
}
