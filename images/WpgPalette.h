#pragma once
// The default palette of WordPerfect graphics: the colours a document or picture means by a palette
// index when it brings no palette of its own. It is the 256-colour default of VGA displays, each
// channel a 6-bit value scaled to 0-252.
#include <array>

#include "utils/typedfs.h"

constexpr int WpgPaletteSize = 256;

// Red, green and blue of each entry.
using WpgPalette = std::array<std::array<u8, 3>, WpgPaletteSize>;
extern const WpgPalette WpgDefaultPalette;
