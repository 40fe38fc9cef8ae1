/*
 * Checks two-dimensional rasters through their base interface. A table of factories with the codes
 * each raster must report drives the loops over all kinds, while the other tests use single
 * rasters and exact numbers. The geometry tests fill a raster with SetValue2D, move its samples,
 * and read them back against the same pattern computed for the position each sample came from. The
 * byte limit and the allocation failure counter outlive a single raster, so a test that changes
 * them has to set them back before it ends.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "utils/Alloc.h"
#include "images/rasters/Raster2D.h"
#include "images/rasters/RasterGeometry.h"
#include "images/rasters/RasterSize.h"

namespace {

using Raster = std::unique_ptr<Raster2DBase>;

// One factory with the codes its rasters must report. The planes value counts the bits of a whole
// pixel, not of a channel, and is negative for floating-point samples: three 32-bit float channels
// give -96.
struct Kind {
  const char* name;
  std::function<Raster2DBase*(u32, u32)> make;
  int planes;
  int channels;
};

// The number handed to the RGB and RGBA factories is bits per channel, so 8 gives 24 or 32 planes.
// The exception is 5, which stands for the packed 5-6-5 layout and reports 16 planes, not 15.
const Kind kinds[] = {
    {"gray 1", [](u32 w, u32 h) { return MakeRaster2D(w, h, 1); }, 1, 1},
    {"gray 2", [](u32 w, u32 h) { return MakeRaster2D(w, h, 2); }, 2, 1},
    {"gray 4", [](u32 w, u32 h) { return MakeRaster2D(w, h, 4); }, 4, 1},
    {"gray 8", [](u32 w, u32 h) { return MakeRaster2D(w, h, 8); }, 8, 1},
    {"gray 16", [](u32 w, u32 h) { return MakeRaster2D(w, h, 16); }, 16, 1},
    {"gray 24", [](u32 w, u32 h) { return MakeRaster2D(w, h, 24); }, 24, 1},
    {"gray 32", [](u32 w, u32 h) { return MakeRaster2D(w, h, 32); }, 32, 1},
    {"gray 64", [](u32 w, u32 h) { return MakeRaster2D(w, h, 64); }, 64, 1},
    {"float", [](u32 w, u32 h) { return MakeRaster2D(w, h, -32); }, -32, 1},
    {"double", [](u32 w, u32 h) { return MakeRaster2D(w, h, -64); }, -64, 1},
    {"rgb 565", [](u32 w, u32 h) { return MakeRgbRaster2D(w, h, 5); }, 16, 3},
    {"rgb 8", [](u32 w, u32 h) { return MakeRgbRaster2D(w, h, 8); }, 24, 3},
    {"rgb 16", [](u32 w, u32 h) { return MakeRgbRaster2D(w, h, 16); }, 48, 3},
    {"rgb 32", [](u32 w, u32 h) { return MakeRgbRaster2D(w, h, 32); }, 96, 3},
    {"rgb float", [](u32 w, u32 h) { return MakeRgbRaster2D(w, h, -32); }, -96, 3},
    {"rgba 8", [](u32 w, u32 h) { return MakeRgbaRaster2D(w, h, 8); }, 32, 4},
    {"rgba 16", [](u32 w, u32 h) { return MakeRgbaRaster2D(w, h, 16); }, 64, 4},
    {"rgba 32", [](u32 w, u32 h) { return MakeRgbaRaster2D(w, h, 32); }, 128, 4},
    {"rgba float", [](u32 w, u32 h) { return MakeRgbaRaster2D(w, h, -32); }, -128, 4},
};

// A sample that fits every depth of the kind: distinct per position.
u32 Pattern(const Kind& kind, u32 x, u32 y) {
  // Position (0, 0) gives 1 and (9, 3) gives 63 + 39 + 1 = 103, so a swapped row or column usually
  // shows as another value.
  const u32 v = (x * 7 + y * 13 + 1);
  // 5-6-5 channels read back with replicated bits: only 0 and 255 survive a round trip exactly.
  if (kind.planes == 16 && kind.channels == 3) return (v & 1 ? 0xFF : 0) | (v & 2 ? 0xFF00 : 0) | (v & 4 ? 0xFF0000 : 0);
  // The last mask keeps values to bits 2 or 3 and up of the three low bytes: v = 1 becomes
  // 0x1F3B5D & 0xF8FCF8 = 0x183858. It also leaves the fourth channel at 0 for the RGBA kinds;
  // alpha gets its own check in the transposing test.
  if (kind.channels > 1) return (v * 0x1F3B5D) & (kind.channels == 4 && kind.planes > 0 ? 0xFFFFFFFF : 0xFFFFFF) & 0xF8FCF8;
  // Shallow samples keep only their low bits: 22 in a 4-bit raster becomes 6. The upper bound of
  // 32 matters because shifting a 32-bit one by 32 is undefined; deeper and floating-point kinds
  // take v whole.
  if (kind.planes > 0 && kind.planes < 32) return v & ((1u << kind.planes) - 1);
  return v;
}

TEST(Factories, CodesAndShapes) {
  for (const Kind& kind : kinds) {
    Raster raster(kind.make(10, 3));
    ASSERT_NE(raster, nullptr) << kind.name;
    EXPECT_EQ(raster->GetPlanes(), kind.planes) << kind.name;
    EXPECT_EQ(raster->Channels(), kind.channels) << kind.name;
    EXPECT_EQ(raster->RowCount(), 3u);
    EXPECT_EQ(raster->GetSize(), 10u);
    // A width of 0 still gives an object, not null, but it has no row to select, and reading a
    // sample from it gives 0.
    Raster noRows(kind.make(0, 10));
    ASSERT_NE(noRows, nullptr);
    EXPECT_EQ(noRows->GetRowRaster(0), nullptr);
    EXPECT_EQ(noRows->GetValue2D(0, 0), 0u);
    EXPECT_EQ(Raster(kind.make(10, 0))->RowCount(), 0u);
  }
  // The factories refuse a depth they do not support instead of rounding it up. For RGB, 24 is
  // refused because the argument counts bits per channel, and 5 is accepted for RGB but not for
  // RGBA.
  EXPECT_EQ(MakeRaster2D(4, 4, 3), nullptr);
  EXPECT_EQ(MakeRaster2D(4, 4, 0), nullptr);
  EXPECT_EQ(MakeRgbRaster2D(4, 4, 24), nullptr);
  EXPECT_EQ(MakeRgbaRaster2D(4, 4, 5), nullptr);
}

TEST(Factories, RowsAreClearedAndSizedByDepth) {
  // ByteCount is the size of one row, not of the raster: 13 one-bit samples round up to 2 bytes
  // although there are two rows.
  Raster bits(MakeRaster2D(13, 2, 1));
  EXPECT_EQ(bits->ByteCount(), 2u);
  Raster rgb(MakeRgbRaster2D(5, 2, 8));
  EXPECT_EQ(rgb->GetPlanes(), 24);
  for (u32 y = 0; y < 2; ++y) {
    // Five pixels of three bytes make 15 bytes a row, all of which must start as 0.
    for (u32 i = 0; i < 15; ++i) EXPECT_EQ(rgb->GetRowData(y)[i], 0);
    EXPECT_EQ(bits->GetRowData(y)[1], 0);
  }
}

TEST(Factories, OversizedRastersAreRefused) {
  const u64 old = RasterByteLimit();
  // The limit is shared by all rasters. The checks below are EXPECTs, which carry on after a
  // failure, so the old limit is restored in any case; a failing ASSERT would return first.
  SetRasterByteLimit(1 << 20);
  EXPECT_EQ(MakeRgbRaster2D(1000, 1000, 8), nullptr);      // 3 MB
  EXPECT_EQ(MakeRaster2D(0xFFFFFFFFu, 0xFFFFFFFFu, 64), nullptr);  // beyond 64 bits of bytes per raster
  EXPECT_EQ(MakeRaster2D(8, 0xFFFFFFFFu, 1), nullptr);     // the row table alone is too big
  // 100,000 bytes lie below the limit of 1,048,576, which shows that the refusals come from size
  // and not from the lowered limit as such.
  EXPECT_NE(Raster(MakeRaster2D(1000, 100, 8)), nullptr);
  SetRasterByteLimit(old);
  // 2^28 by 2^28 pixels of 16 bytes are 2^60 bytes: the product fits in 64 bits, so it must be
  // refused by the restored limit rather than by an overflow check.
  EXPECT_EQ(MakeRgbaRaster2D(0x10000000u, 0x10000000u, -32), nullptr);
}

TEST(Factories, AFailedAllocationLeavesNothingAllocated) {
  for (int k = 1; k <= 2; ++k) {
    // The counter keeps running across rounds, so each round compares with its own starting value
    // and expects one failure more.
    const long before = AllocationFailureCount();
    FailAllocationAfter(k);  // the rows' block is allocation 1, the row table allocation 2
    EXPECT_EQ(MakeRaster2D(10, 5, 8), nullptr) << k;
    FailAllocationAfter(0);
    EXPECT_EQ(AllocationFailureCount(), before + 1);
  }  // the leak checker of the sanitizer build sees a block or table left behind
}

TEST(Allocate2D, SameSizeKeepsTheRowsAnotherReplacesThem) {
  Raster raster(MakeRaster2D(4, 3, 8));
  raster->SetValue2D(1, 2, 42);
  // Allocating the current size again must not clear anything, while a change of width alone, from
  // 4 to 5, gives fresh zeroed rows.
  raster->Allocate2D(4, 3);
  EXPECT_EQ(raster->GetValue2D(1, 2), 42u);
  raster->Allocate2D(5, 3);
  EXPECT_EQ(raster->GetValue2D(1, 2), 0u);
  EXPECT_EQ(raster->GetSize(), 5u);
  raster->FreeRows();
  EXPECT_EQ(raster->RowCount(), 0u);
  EXPECT_EQ(raster->GetRowData(0), nullptr);
}

TEST(Accessors, SelectTheRowAndCheckIt) {
  Raster raster(MakeRaster2D(4, 6, 8));
  raster->SetValue2D(3, 5, 9);
  EXPECT_EQ(raster->GetRowRaster(6), nullptr);
  // The cast turns -1 into 0xFFFFFFFF, so a single check against the row count also catches
  // negative indexes.
  EXPECT_EQ(raster->GetRowRaster(static_cast<u32>(-1)), nullptr);
  EXPECT_EQ(raster->GetValue2D(3, 5), 9u);
  EXPECT_EQ(raster->Data, raster->GetRowData(5));  // the cursor stays on row 5
  raster->SetValue2D(0, 99, 1);  // no such row: nothing
  raster->EraseRows();
  EXPECT_EQ(raster->GetValue2D(3, 5), 0u);

  std::unique_ptr<RgbRaster2DBase> rgb(MakeRgbRaster2D(2, 2, 8));
  rgb->SetRGB2D(1, 1, {1, 2, 3, 0});
  // Channels are numbered along the row: blue of pixel 1 is 1 * 3 + 2 = 5. With four channels,
  // alpha of pixel 1 is 1 * 4 + 3 = 7.
  EXPECT_EQ(rgb->GetB2D(1, 1), rgb->GetChannel2D(5, 1));
  EXPECT_EQ(rgb->GetB2D(1, 1), 3u);
  std::unique_ptr<RgbaRaster2DBase> rgba(MakeRgbaRaster2D(2, 2, 8));
  rgba->SetRGB2D(1, 0, {1, 2, 3, 4});
  EXPECT_EQ(rgba->GetA2D(1, 0), rgba->GetChannel2D(7, 0));
  EXPECT_EQ(rgba->GetA2D(1, 0), 4u);
  rgba->Erase();  // through the row part: every row
  EXPECT_EQ(rgba->GetA2D(1, 0), 0u);
}

TEST(Geometry, FlipsAndMirrorsOfEveryClass) {
  for (const Kind& kind : kinds) {
    Raster raster(kind.make(10, 4));
    for (u32 y = 0; y < 4; ++y)
      for (u32 x = 0; x < 10; ++x) raster->SetValue2D(x, y, Pattern(kind, x, y));
    // The pointer is kept to show that the vertical flip exchanges entries of the row table and
    // copies no samples: the old first row is found at index 3 with the same address.
    u8* row0 = raster->GetRowData(0);
    FlipRowsVertical(raster.get());
    EXPECT_EQ(raster->GetRowData(3), row0) << kind.name;
    MirrorRows(raster.get());
    for (u32 y = 0; y < 4; ++y)
      for (u32 x = 0; x < 10; ++x)
        ASSERT_EQ(raster->GetValue2D(x, y), Pattern(kind, 9 - x, 3 - y)) << kind.name << " " << x << "," << y;
  }
  Raster bits(MakeRaster2D(10, 1, 1));
  bits->SetValue2D(0, 0, 1);
  MirrorRows(bits.get());
  EXPECT_EQ(bits->GetRowData(0)[0], 0);
  // Sample 0 moves to index 9, which is the second bit of byte 1 counted from the top: 0x80 >> 1 =
  // 0x40.
  EXPECT_EQ(bits->GetRowData(0)[1], 0x40);  // sample 9; the six padding bits stay 0
  // All three functions accept null and do nothing.
  FlipRowsVertical(nullptr);
  MirrorRows(nullptr);
  MirrorRow(nullptr);
}

TEST(Geometry, TransposingTwiceRestoresEveryClass) {
  for (const Kind& kind : kinds) {
    // The sides differ so that a result which forgot to swap width and height cannot pass.
    Raster raster(kind.make(3, 2));
    for (u32 y = 0; y < 2; ++y)
      for (u32 x = 0; x < 3; ++x) raster->SetValue2D(x, y, Pattern(kind, x, y));
    // The result is a new raster owned by the caller. Sample (x, y) lands at (y, x), which mirrors
    // along the diagonal; that is why a second call restores the source, where two quarter turns
    // would leave it upside down.
    Raster turned(RotateRaster90(raster.get()));
    ASSERT_NE(turned, nullptr) << kind.name;
    EXPECT_EQ(turned->GetPlanes(), kind.planes) << kind.name;
    EXPECT_EQ(turned->GetSize(), 2u);
    EXPECT_EQ(turned->RowCount(), 3u);
    for (u32 y = 0; y < 2; ++y)
      for (u32 x = 0; x < 3; ++x) EXPECT_EQ(turned->GetValue2D(y, x), Pattern(kind, x, y)) << kind.name;
    Raster back(RotateRaster90(turned.get()));
    for (u32 y = 0; y < 2; ++y)
      for (u32 x = 0; x < 3; ++x) EXPECT_EQ(back->GetValue2D(x, y), Pattern(kind, x, y)) << kind.name;
  }
  Raster empty(MakeRaster2D(0, 4, 8));
  EXPECT_EQ(RotateRaster90(empty.get()), nullptr);
  std::unique_ptr<RgbaRaster2DBase> rgba(MakeRgbaRaster2D(2, 1, 8));
  rgba->SetRGB2D(1, 0, {1, 2, 3, 200});
  Raster turned(RotateRaster90(rgba.get()));
  // Pixel (1, 0) has moved to (0, 1), and its alpha must travel with the colours. The cast is
  // needed because the function returns the general raster type, which the alpha accessor is not
  // called through here.
  EXPECT_EQ(dynamic_cast<RgbaRaster2DBase*>(turned.get())->GetA2D(0, 1), 200u);
}

}  // namespace
