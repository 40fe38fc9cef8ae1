#include "images/WpgPalette.h"

namespace {

// 6-bit display levels; entries are these times 4.
constexpr u8 StandardColors[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0x2A}, {0x00, 0x2A, 0x00}, {0x00, 0x2A, 0x2A},
    {0x2A, 0x00, 0x00}, {0x2A, 0x00, 0x2A}, {0x2A, 0x15, 0x00}, {0x2A, 0x2A, 0x2A},
    {0x15, 0x15, 0x15}, {0x15, 0x15, 0x3F}, {0x15, 0x3F, 0x15}, {0x15, 0x3F, 0x3F},
    {0x3F, 0x15, 0x15}, {0x3F, 0x15, 0x3F}, {0x3F, 0x3F, 0x15}, {0x3F, 0x3F, 0x3F},
};

// Entries 16-31: a ramp from black to white.
constexpr u8 GrayRamp[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                             0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};

// Entries 32-247: nine rings of 24 hues, three brightnesses at three saturations each. A ring is
// made of five levels, from the channel that is off to the channel that is full.
constexpr u8 RingLevels[9][5] = {
    {0x00, 0x10, 0x1F, 0x2F, 0x3F}, {0x1F, 0x27, 0x2F, 0x37, 0x3F}, {0x2D, 0x31, 0x36, 0x3A, 0x3F},
    {0x00, 0x07, 0x0E, 0x15, 0x1C}, {0x0E, 0x11, 0x15, 0x18, 0x1C}, {0x14, 0x16, 0x18, 0x1A, 0x1C},
    {0x00, 0x04, 0x08, 0x0C, 0x10}, {0x08, 0x0A, 0x0C, 0x0E, 0x10}, {0x0B, 0x0C, 0x0D, 0x0F, 0x10},
};

// The level index of red, green and blue around a ring: blue, magenta, red, yellow, green, cyan.
constexpr u8 RingSteps[24][3] = {
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
};

constexpr WpgPalette BuildPalette() {
  WpgPalette palette{};  // entries 248-255 stay black
  int n = 0;
  for (const auto& color : StandardColors) {
    palette[n++] = {static_cast<u8>(color[0] * 4), static_cast<u8>(color[1] * 4), static_cast<u8>(color[2] * 4)};
  }
  for (u8 level : GrayRamp) {
    u8 gray = static_cast<u8>(level * 4);
    palette[n++] = {gray, gray, gray};
  }
  for (const auto& levels : RingLevels)
    for (const auto& step : RingSteps)
      palette[n++] = {static_cast<u8>(levels[step[0]] * 4), static_cast<u8>(levels[step[1]] * 4),
                      static_cast<u8>(levels[step[2]] * 4)};
  return palette;
}

}  // namespace

const WpgPalette WpgDefaultPalette = BuildPalette();
