#include "images/eps/PsNumbers.h"

#include <array>
#include <charconv>

namespace {

// Two significant digits of a 256th take at most "0.0039": six characters and the NUL.
using ComponentText = std::array<char, 8>;

std::array<ComponentText, 256> MakeComponentTable() {
  std::array<ComponentText, 256> table{};
  for (int value = 0; value < 256; ++value) {
    ComponentText& text = table[static_cast<std::size_t>(value)];
    // to_chars with a precision in the general form writes what printf's "%.2g" does.
    const auto result =
        std::to_chars(text.data(), text.data() + text.size() - 1, value / 256.0, std::chars_format::general, 2);
    *result.ptr = '\0';
  }
  return table;
}

}  // namespace

const char* PsColourComponent(u8 value) {
  // Made by the first colour a run writes: a run without a drawing never builds it.
  static const std::array<ComponentText, 256> table = MakeComponentTable();
  return table[value].data();
}

void AppendPsRgb(DynString& out, const char* lead, RgbColour colour, const char* tail) {
  char piece[3 * sizeof(ComponentText)];
  int length = 0;
  for (const u8 value : {colour.Red, colour.Green, colour.Blue}) {
    if (length > 0) piece[length++] = ' ';
    for (const char* at = PsColourComponent(value); *at != '\0'; ++at) piece[length++] = *at;
  }
  out += lead;
  out.Append(piece, length);
  out += tail;
}

void AppendPsInteger(DynString& out, int value) {
  char text[16];
  const auto result = std::to_chars(text, text + sizeof text, value);
  out.Append(text, static_cast<int>(result.ptr - text));
}
