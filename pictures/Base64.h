#pragma once
// Base64 data that documents carry their pictures in: a data URI's text, the text of an element of
// its own. The one decoder reads both; the two differ only in what a character that is no base64
// digit means.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "utils/typedfs.h"

// The prefixes of the data URIs that hold pictures, and the file extension of each.
struct DataUriRow {
  const char* prefix;
  const char* extension;
};

// The value of a base64 digit: 'A'-'Z' 0-25, 'a'-'z' 26-51, '0'-'9' 52-61, '+' 62, '/' 63, any other
// character 255.
u8 Base64Value(char c);

// What a character that is no base64 digit does. Line ends are stepped over and '<' ends the data
// in both: a data URI is broken into lines as the data of an element is, and an element's data
// ends with the next tag.
enum class Base64Strays {
  // A data URI's text: the first blank, '=' or other stray character ends the data.
  EndData,
  // An element's text: blanks, tabs, NULs and the padding '=' are stepped over; any other stray
  // character is stepped over after it is reported.
  Skip,
};

struct Base64Decoded {
  std::string bytes;
  std::size_t read = 0;  // the characters of the text the data took, up to what ended it
};

// Decodes the text: every four digits give three bytes, a last group of two or three digits one or
// two, a lone last digit none. With Skip, each stray character other than a blank or the padding
// goes to report when it is given.
Base64Decoded Base64Decode(std::string_view text, Base64Strays strays,
                           const std::function<void(char)>& report = nullptr);

// The row whose prefix begins the source, or null; the base64 data starts after the prefix and its
// comma.
const DataUriRow* FindDataUri(std::string_view source);

// The bytes of a data URI of the row (FindDataUri): its text after the row's prefix and the comma,
// decoded as a data URI's.
std::string DataUriBytes(std::string_view source, const DataUriRow& row);
