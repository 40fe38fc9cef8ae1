/*
 * Pins down the 256-entry default palette by its regions: sixteen fixed display colours, a gray
 * ramp at 16 to 31, rings of hues at 32 to 247 and black from 248 on.
 */
#include <gtest/gtest.h>

#include "images/WpgPalette.h"

namespace {

TEST(WpgDefaultPalette, StandardDisplayColoursComeFirst) {
  const int standard[16][3] = {{0, 0, 0},     {0, 0, 168},    {0, 168, 0},    {0, 168, 168},
                               {168, 0, 0},   {168, 0, 168},  {168, 84, 0},   {168, 168, 168},
                               {84, 84, 84},  {84, 84, 252},  {84, 252, 84},  {84, 252, 252},
                               {252, 84, 84}, {252, 84, 252}, {252, 252, 84}, {252, 252, 252}};
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(WpgDefaultPalette[i][c], standard[i][c]) << i << "," << c;
}

TEST(WpgDefaultPalette, GrayRampHueRingsAndBlackTail) {
  EXPECT_EQ(WpgDefaultPalette[16], (std::array<u8, 3>{0, 0, 0}));
  EXPECT_EQ(WpgDefaultPalette[31], (std::array<u8, 3>{252, 252, 252}));
  // Only red and blue are compared along the ramp; green is checked just at its two ends.
  for (int i = 16; i < 32; ++i) EXPECT_EQ(WpgDefaultPalette[i][0], WpgDefaultPalette[i][2]) << i;
  EXPECT_EQ(WpgDefaultPalette[32], (std::array<u8, 3>{0, 0, 252}));    // the first ring starts at blue
  EXPECT_EQ(WpgDefaultPalette[40], (std::array<u8, 3>{252, 0, 0}));    // red
  EXPECT_EQ(WpgDefaultPalette[48], (std::array<u8, 3>{0, 252, 0}));    // green
  EXPECT_EQ(WpgDefaultPalette[247], (std::array<u8, 3>{44, 48, 64}));  // the dimmest, palest ring ends
  for (int i = 248; i < 256; ++i) EXPECT_EQ(WpgDefaultPalette[i], (std::array<u8, 3>{0, 0, 0})) << i;
  // White is 252 in this table, so no channel may go above that.
  for (const auto& entry : WpgDefaultPalette)
    for (u8 channel : entry) EXPECT_LE(channel, 252);
}

}  // namespace
