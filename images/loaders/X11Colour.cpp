#include "images/loaders/X11Colour.h"

#include <string_view>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsKey(std::string_view word) { return word == "c" || word == "g" || word == "g4" || word == "m" || word == "s"; }

// The value to read: that of "c", else of the first display key; the whole text when it does not
// start with a key. A value runs from the word after its key to the word before the next key.
std::string_view ChooseValue(std::string_view text) {
  std::string_view chosen, key;
  std::size_t valueStart = 0, valueEnd = 0;
  const auto settle = [&] {
    if (key.empty() || key == "s") return;
    if (key == "c" || chosen.empty()) chosen = text.substr(valueStart, valueEnd - valueStart);
  };
  for (std::size_t at = 0;;) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    std::size_t end = at;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    if (end == at) break;
    const std::string_view word = text.substr(at, end - at);
    if (IsKey(word)) {
      settle();
      key = word;
      valueStart = valueEnd = end;
    } else if (key.empty()) {
      return Trim(text);
    } else {
      if (valueEnd == valueStart) valueStart = at;
      valueEnd = end;
    }
    at = end;
  }
  settle();
  return chosen;
}

u32 HexValue(std::string_view digits) {
  u32 v = 0;
  for (char c : digits) v = v << 4 | static_cast<u32>(HexDigit(c));
  return v;
}

// Names match without regard to case and to the blanks between words.
bool SameName(std::string_view name, std::string_view text) {
  std::size_t i = 0, j = 0;
  for (;;) {
    while (i < name.size() && name[i] == ' ') ++i;
    while (j < text.size() && IsBlank(text[j])) ++j;
    if (i == name.size() || j == text.size()) return i == name.size() && j == text.size();
    if (Lower(name[i]) != Lower(text[j])) return false;
    ++i;
    ++j;
  }
}

}  // namespace

X11ColourResult FindX11Colour(const char* text, X11Colour* out) {
  if (text == nullptr || out == nullptr || *text == '\0') return X11ColourNone;
  const std::string_view value = ChooseValue(std::string_view(text + 1));
  if (value.empty()) return X11ColourNone;
  X11Colour colour;
  if (value.front() == '#') {
    std::size_t digits = 1;
    while (digits < value.size() && HexDigit(value[digits]) >= 0) ++digits;
    const std::string_view hex = value.substr(1, digits - 1);
    if (hex.size() >= 12) {
      colour.R = HexValue(hex.substr(0, 4));
      colour.G = HexValue(hex.substr(4, 4));
      colour.B = HexValue(hex.substr(8, 4));
      *out = colour;
      return X11ColourHex16;
    }
    // Each channel as its top 8 bits: #RGB repeats the digit, #RRRGGGBBB drops the last one.
    const std::size_t width = hex.size() == 3 ? 1 : hex.size() == 9 ? 3 : hex.size() >= 6 ? 2 : 0;
    if (width == 0) return X11ColourNone;
    u32* channels[3] = {&colour.R, &colour.G, &colour.B};
    for (int c = 0; c < 3; ++c) {
      const u32 v = HexValue(hex.substr(c * width, width));
      *channels[c] = width == 1 ? v * 17 : width == 3 ? v >> 4 : v;
    }
    *out = colour;
    return X11ColourHex8;
  }
  for (const X11ColourName& entry : X11ColourTable) {
    if (!SameName(entry.Name, value)) continue;
    colour.R = entry.Value >> 16 & 255;
    colour.G = entry.Value >> 8 & 255;
    colour.B = entry.Value & 255;
    *out = colour;
    return X11ColourNamed;
  }
  return X11ColourNone;
}
