/*
 * Maps charset numbers and font-name prefixes to converter names, which GetCharsetConverter turns
 * into converters.
 */
#include "text/WindowsCharset.h"

#include <strings.h>

#include "charsets/CharsetConverter.h"

CharsetConverter* WindowsCharsetConverter(int charset) {
  switch (charset) {
    case 2: return GetCharsetConverter("symbolTOinternal");
    case 77: return GetCharsetConverter("MacRomanTOinternal");
    case 161: return GetCharsetConverter("cp1253TOinternal");
    case 162: return GetCharsetConverter("cp1254TOinternal");
    case 177: return GetCharsetConverter("cp1255TOinternal");
    case 178: return GetCharsetConverter("cp1256TOinternal");
    case 204: return GetCharsetConverter("cp1251TOinternal");
    case 238: return GetCharsetConverter("cp1250TOinternal");
    default: return nullptr;
  }
}

namespace {
bool NameBegins(std::string_view name, std::string_view prefix) {
  // The size check comes first because a string_view need not end in a NUL: strncasecmp then stays
  // inside the name.
  return name.size() >= prefix.size() && strncasecmp(name.data(), prefix.data(), prefix.size()) == 0;
}
}  // namespace

CharsetConverter* SymbolFontConverter(std::string_view fontName) {
  if (NameBegins(fontName, "Symbol")) return GetCharsetConverter("symbolTOinternal");
  // Matching by prefix gives "Wingdings 2" the same converter as "Wingdings".
  if (NameBegins(fontName, "Wingdings")) return GetCharsetConverter("WingdingsTOinternal");
  return nullptr;
}

bool IsSymbolFontConverter(const CharsetConverter* converter) {
  // Compares pointers, not names, so this relies on GetCharsetConverter giving the same object for
  // a name every time. Null is answered before any lookup.
  return converter != nullptr &&
         (converter == GetCharsetConverter("symbolTOinternal") || converter == GetCharsetConverter("WingdingsTOinternal"));
}
