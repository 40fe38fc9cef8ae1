/*
 * Looks up HTML entity names by binary search, which needs HtmlEntityNames in ascending byte
 * order, and supplies the converter that takes the index found as its character code.
 */
#include "text/HtmlEntities.h"

#include <algorithm>
#include <iterator>

#include "charsets/CharsetConverter.h"

int HtmlEntityIndex(std::string_view name) {
  const auto* const end = std::end(HtmlEntityNames);
  const auto* const found = std::lower_bound(std::begin(HtmlEntityNames), end, name,
                                             [](const char* entry, std::string_view key) { return std::string_view(entry) < key; });
  // lower_bound gives the first name not below the key, which may be a different one.
  return found != end && *found == name ? static_cast<int>(found - std::begin(HtmlEntityNames)) : -1;
}

CharsetConverter* HtmlEntityCharset() {
  static CharsetTable16 table("htmlTOinternal", HtmlEntityCount, htmlTOinternalTable);
  return &table;
}
