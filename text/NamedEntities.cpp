#include "text/NamedEntities.h"

#include <algorithm>
#include <array>

#include "charsets/CharsetConverter.h"

namespace {

// The names as views, their lengths counted once, and where the names of each first byte begin:
// a lookup compares a few names of the same first byte.
struct EntityIndex {
  std::array<std::string_view, HtmlEntityCount> names;
  std::array<u16, 257> firstOf;  // the position of the first name whose first byte is at least this
};

const EntityIndex& Index() {
  static const EntityIndex index = [] {
    EntityIndex built{};
    for (std::size_t i = 0; i < built.names.size(); ++i) built.names[i] = HtmlEntityNames[i];
    std::size_t at = 0;
    for (std::size_t byte = 0; byte < built.firstOf.size(); ++byte) {
      while (at < built.names.size() && static_cast<u8>(built.names[at].front()) < byte) ++at;
      built.firstOf[byte] = static_cast<u16>(at);
    }
    return built;
  }();
  return index;
}

}  // namespace

int HtmlEntityIndex(std::string_view name) {
  if (name.empty()) return -1;
  const EntityIndex& index = Index();
  const u8 first = static_cast<u8>(name.front());
  const auto begin = index.names.begin() + index.firstOf[first];
  const auto end = index.names.begin() + index.firstOf[first + 1];
  const auto found = std::lower_bound(begin, end, name);
  return found != end && *found == name ? static_cast<int>(found - index.names.begin()) : -1;
}

CharsetConverter* HtmlEntityCharset() {
  static CharsetTable16 table("htmlTOinternal", HtmlEntityCount, htmlTOinternalTable);
  return &table;
}
