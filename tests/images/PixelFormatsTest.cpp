/*
 * Checks the pixel conversion routines against small worked buffers. Each case wraps one routine
 * in a lambda with a fixed pixel count; one loop runs the table, compares the whole output and
 * reports a mismatch by the case's name. Routines that work in place get their input copied to the
 * output first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "images/PixelFormats.h"

namespace {

using Bytes = std::vector<u8>;

// The length of expected also sets the size of the output buffer, so it must cover all that apply
// writes.
struct Case {
  const char* name;
  std::function<void(u8* out, const u8* in)> apply;
  Bytes input;
  Bytes expected;
};

TEST(PixelFormats, RearrangeBytes) {
  // The mean drops its fraction: 255, 255 and 254 average 254.67 and give 254.
  const Case cases[] = {
      {"gray from green", [](u8* o, const u8* i) { GrayFromBgr24(o, i, 1); }, {0, 255, 0}, {182, 182, 182}},
      {"gray from white", [](u8* o, const u8* i) { GrayFromBgr24(o, i, 1); }, {255, 255, 255}, {254, 254, 254}},
      {"gray from 32", [](u8* o, const u8* i) { GrayFromBgr32(o, i, 1); }, {0, 255, 0, 9}, {182, 182, 182}},
      {"yuyv gray", [](u8* o, const u8* i) { YuyvToRgb(o, i, 2); }, {128, 128, 128, 128}, {128, 128, 128, 128, 128, 128}},
      {"yuyv red clamps", [](u8* o, const u8* i) { YuyvToRgb(o, i, 2); }, {255, 128, 255, 255},
       {255, 181, 255, 255, 181, 255}},
      {"uyvy", [](u8* o, const u8* i) { UyvyToRgb(o, i, 2); }, {128, 10, 128, 20}, {10, 10, 10, 20, 20, 20}},
      {"odd last pixel stays", [](u8* o, const u8* i) { YuyvToRgb(o, i, 1); }, {1, 2, 3, 4}, {0xEE, 0xEE, 0xEE}},
      {"swap red blue invert alpha", [](u8* o, const u8* i) { std::copy(i, i + 4, o); SwapRedBlueInvertAlpha32(o, 1); },
       {1, 2, 3, 0}, {3, 2, 1, 255}},
      {"swap 16", [](u8* o, const u8* i) { std::copy(i, i + 4, o); SwapBytes16(o, 2); }, {1, 2, 3, 4}, {2, 1, 4, 3}},
      {"swap 64", [](u8* o, const u8* i) { std::copy(i, i + 8, o); SwapBytes64(o, 1); }, {1, 2, 3, 4, 5, 6, 7, 8},
       {8, 7, 6, 5, 4, 3, 2, 1}},
      {"reversed 32 to 24", [](u8* o, const u8* i) { CopyReversed32To24(o, i, 1); }, {1, 2, 3, 4}, {3, 2, 1}},
      {"mean to 8", [](u8* o, const u8* i) { MeanGray24To8(o, i, 2); }, {3, 6, 9, 255, 255, 254}, {6, 254}},
      {"invert 5 bytes", [](u8* o, const u8* i) { std::copy(i, i + 5, o); InvertBytes(o, 5); }, {0, 1, 2, 3, 0xFF},
       {0xFF, 0xFE, 0xFD, 0xFC, 0}},
      {"no count", [](u8* o, const u8* i) { MeanGray32To8(o, i, 0); }, {1, 2, 3, 4}, {0xEE}},
  };
  for (const Case& c : cases) {
    // The filler 0xEE shows up bytes a routine must leave alone, as with a YUYV pixel that lacks
    // its partner or a count of zero.
    Bytes out(c.expected.size(), 0xEE);
    c.apply(out.data(), c.input.data());
    EXPECT_EQ(out, c.expected) << c.name;
  }
  // Equal operands give the middle of the 32-bit range, not zero.
  u32 a[1] = {10}, b[1] = {10}, d[1] = {};
  HalfDifference32(d, a, b, 1);
  EXPECT_EQ(d[0], 0x80000000u);
  // A null buffer must be accepted even with a count of 3.
  SwapBytes32(nullptr, 3);
}

}  // namespace
