/*
 * Normalises a charset name by trimming, rewriting known prefixes and lower-casing, then has
 * GetCharsetConverter look up the converter name built from it.
 */
#include "text/TextCharset.h"

#include <string_view>

#include "charsets/CharsetConverter.h"

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Whether the name begins with the prefix, which is written in lower case.
bool StartsWith(std::string_view name, std::string_view prefix) {
  if (name.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (Lower(name[i]) != prefix[i]) return false;
  return true;
}

// The size check turns the prefix test into a whole match, so "utf-8x" is not taken for UTF-8.
bool Names(std::string_view name, std::string_view lowerName) {
  return name.size() == lowerName.size() && StartsWith(name, lowerName);
}

}  // namespace

bool TextCharset::Known() const { return Converter != nullptr && Converter->CodeCount() != 0; }

TextCharset CharsetByName(const char* name) {
  // A null name is read as an empty one, since a string_view must not be built from a null
  // pointer.
  std::string_view given = name != nullptr ? name : "";
  while (!given.empty() && IsBlank(given.front())) given.remove_prefix(1);
  while (!given.empty() && IsBlank(given.back())) given.remove_suffix(1);
  if (Names(given, "utf-8") || Names(given, "utf8")) return UnicodeCharset(TextEncoding::Utf8);

  TextCharset charset;
  std::string_view rest = given;
  if (StartsWith(given, "iso-8859-")) {
    charset.ConverterName = "iso_8859_";
    // Nine is the length of "iso-8859-", so rest keeps the part number: "ISO-8859-15" leaves "15".
    rest.remove_prefix(9);
  } else if (StartsWith(given, "windows-125")) {
    charset.ConverterName = "cp125";
    // The matched prefix takes "125" along and "cp125" puts it back, so "windows-1252" leaves just
    // "2" to append.
    rest.remove_prefix(11);
  }
  for (const char c : rest) charset.ConverterName += Lower(c);
  charset.ConverterName += "TOinternal";
  charset.Converter = GetCharsetConverter(charset.ConverterName.Text());
  return charset;
}

TextCharset UnicodeCharset(TextEncoding encoding) {
  TextCharset charset;
  charset.Encoding = encoding;
  charset.ConverterName = "unicodeTOinternal";
  charset.Converter = GetCharsetConverter(charset.ConverterName.Text());
  return charset;
}
