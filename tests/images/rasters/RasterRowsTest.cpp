/*
 * Checks single rows of samples: which depths the factories accept, how values are stored and read
 * at each depth, and how rows of different depths and channel counts are copied into each other.
 * Most tests write through SetValue or the channel setters and read back through another view,
 * such as the raw bytes, GetValueD or a bit plane, so that storage and access are checked against
 * each other. Copying has two directions that scale differently, CopyFrom by repeating bits and
 * CopyTo by shifting, and several expected numbers depend on which one is called. The byte limit
 * is shared state and is restored by the test that lowers it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "images/rasters/Raster1D.h"
#include "images/rasters/RasterSize.h"
#include "images/rasters/RgbRaster1D.h"

namespace {

using Row = std::unique_ptr<Raster1DAbstract>;

// Takes ownership of the new row; a refused depth comes through as an empty pointer.
Row Gray(u32 n, int planes) { return Row(MakeRaster1D(n, planes)); }

TEST(RoundPlanes, RoundsUpToASupportedDepth) {
  // Negative depths mean floating point and round away from zero, so -8 becomes -32 and -33
  // becomes -64. A request above the deepest format, such as 65, comes back unchanged, as does 0.
  const std::pair<int, int> cases[] = {{3, 4}, {17, 24}, {25, 32}, {65, 65}, {0, 0}, {-8, -32}, {-33, -64}, {33, 64}, {1, 1}};
  for (auto [request, depth] : cases) EXPECT_EQ(RoundPlanes(request), depth) << request;
}

TEST(MakeRaster1D, DepthsAndStorage) {
  // The factory does not round for its caller: 3 is refused here although RoundPlanes would make
  // it 4.
  EXPECT_EQ(MakeRaster1D(10, 3), nullptr);
  EXPECT_EQ(MakeRaster1D(10, 0), nullptr);
  Row empty = Gray(0, 8);
  ASSERT_NE(empty, nullptr);
  // A row of no samples is a valid object without storage, so Data must not be read before
  // checking the size.
  EXPECT_EQ(empty->Data, nullptr);
  for (int planes : {1, 2, 4, 8, 16, 24, 32, 64, -32, -64}) {
    Row row = Gray(12, planes);
    ASSERT_NE(row, nullptr) << planes;
    EXPECT_EQ(row->GetPlanes(), planes);
    EXPECT_EQ(row->Channels(), 1);
    // The sign only marks floating point, hence the absolute value. Twelve one-bit samples need
    // (12 + 7) / 8 = 2 bytes.
    EXPECT_EQ(row->ByteCount(), (12u * std::abs(planes) + 7) / 8);
    for (u64 i = 0; i < row->ByteCount(); ++i) EXPECT_EQ(row->Data[i], 0) << planes << " byte " << i;
  }
  // Releasing the pointer keeps the row alive past the temporary owner, which would otherwise
  // delete it at the end of this statement; the delete below then frees it.
  auto* f = dynamic_cast<Raster1DFloat*>(Gray(4, -32).release());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Min, 0.0f);
  EXPECT_EQ(f->Max, 1.0f);
  delete f;
}

TEST(Allocate, KeepsSamplesOfTheSameSizeAndEraseClearsThem) {
  Row row = Gray(12, 1);
  row->SetValue(11, 1);
  row->Allocate(12);
  EXPECT_EQ(row->GetValue(11), 1u);
  // Sample 11 is bit 3 from the top of byte 1: 0x80 >> 3 = 0x10.
  EXPECT_EQ(row->Data[1], 0x10);
  row->Erase();
  EXPECT_EQ(row->Data[0] | row->Data[1], 0);
}

TEST(Allocate, RefusesRowsAboveTheRasterLimit) {
  const u64 old = RasterByteLimit();
  SetRasterByteLimit(1000);
  // The limit counts bytes and is inclusive: 1001 bytes and 126 * 8 = 1008 bytes are refused,
  // while 125 * 8 = 1000 is accepted.
  EXPECT_EQ(MakeRaster1D(1001, 8), nullptr);
  EXPECT_EQ(MakeRaster1D(126, 64), nullptr);
  EXPECT_NE(Row(MakeRaster1D(125, 64)), nullptr);
  SetRasterByteLimit(old);
  // 2^32 - 1 samples of 128 bits: the byte count needs 64 bits and is far above the limit.
  EXPECT_EQ(MakeRgbaRaster1D(0xFFFFFFFFu, -32), nullptr);
}

// A value handed to SetValue and what GetValue must return for it at that depth.
struct SampleCase {
  int planes;
  u32 stored;
  u32 read;
};

TEST(GraySamples, StoreAndReadAtEveryDepth) {
  // Values too large for the depth are not treated alike. Two and eight bits clamp, so 5 gives 3
  // and 300 gives 255; four, sixteen and twenty-four bits keep the low bits, so 0x13 gives 3 and
  // 0x12345 gives 0x2345.
  const SampleCase cases[] = {
      {1, 7, 1},       {2, 5, 3},       {4, 0x13, 3},           {8, 300, 255},         {16, 0x12345, 0x2345},
      {24, 0x1234567, 0x234567}, {32, 0xDEADBEEF, 0xDEADBEEF}, {64, 5, 5}, {-32, 7, 7}, {-64, 123456, 123456},
  };
  for (const SampleCase& c : cases) {
    // Nine samples put index 8 at the start of a second byte in the one-bit row, and index 7,
    // which must stay 0, at the end of the first.
    Row row = Gray(9, c.planes);
    row->SetValue(8, c.stored);
    EXPECT_EQ(row->GetValue(8), c.read) << c.planes;
    EXPECT_EQ(row->GetValue(7), 0u) << c.planes;
    row->SetValue(9, 1);  // beyond the row: ignored
    EXPECT_EQ(row->GetValue(9), 0u) << c.planes;
  }
}

TEST(GraySamples, SixtyFourBitsKeepTheValueInBothHalves) {
  Row row = Gray(1, 64);
  row->SetValue(0, 5);
  EXPECT_EQ(row->GetValue(0), 5u);
  // The 32-bit value is written to the upper and the lower half, giving 5 * 2^32 + 5. GetValueD
  // shows the whole sample, GetValue a 32-bit view of it.
  EXPECT_EQ(row->GetValueD(0), 5.0 * 4294967296.0 + 5.0);
  row->SetValueD(0, -3.0);  // no unsigned value: 0
  EXPECT_EQ(row->GetValueD(0), 0.0);
  // 1e30 is above the largest 64-bit value, so the store saturates to all ones instead of
  // wrapping.
  row->SetValueD(0, 1e30);
  EXPECT_EQ(row->GetValue(0), 0xFFFFFFFFu);
}

TEST(FloatSamples, ValueRangeAndAnEmptyRange) {
  auto* row = dynamic_cast<Raster1DFloat*>(MakeRaster1D(2, -32));
  Row owner(row);
  row->Min = 0.0f;
  row->Max = 255.0f;
  // The integer is divided by the range when stored and multiplied by it when read: 255 / 255 is
  // held as 1.0, which GetValueD returns unscaled, and GetValue gives 255 again.
  row->SetValue(0, 255);
  EXPECT_FLOAT_EQ(static_cast<float>(row->GetValueD(0)), 1.0f);
  EXPECT_EQ(row->GetValue(0), 255u);
  row->Min = row->Max = 2.0f;  // nothing to divide by: stores give Min, the integer view is 0
  row->SetValue(1, 9);
  EXPECT_EQ(row->GetValueD(1), 2.0);
  EXPECT_EQ(row->GetValue(1), 0u);
  row->Min = 0.0f;
  row->Max = 1.0f;
  // NaN can be stored, but its integer view has to be a defined number, here 0.
  row->SetValueD(0, NAN);
  EXPECT_EQ(row->GetValue(0), 0u);
  row->SetValueD(0, 1e300);  // beyond single precision: infinity, and its integer view saturates
  EXPECT_EQ(row->GetValue(0), 0xFFFFFFFFu);

  auto* d = dynamic_cast<Raster1DDouble*>(MakeRaster1D(1, -64));
  Row ownerD(d);
  // Double rows follow the same rule for an empty range: the store gives Min, whatever the
  // integer.
  d->Min = d->Max = 1.0;
  d->SetValue(0, 4);
  EXPECT_EQ(d->GetValueD(0), 1.0);
}

TEST(CopyRows, CopyToShiftsAndCopyFromReplicates) {
  Row four = Gray(1, 4);
  four->SetValue(0, 15);
  Row eight = Gray(1, 8);
  // The same pair of depths gives two results. CopyFrom repeats the bits, so 15 becomes 0xFF =
  // 255; CopyTo shifts them up, so 15 << 4 = 240.
  eight->CopyFrom(*four);
  EXPECT_EQ(eight->GetValue(0), 255u);
  four->CopyTo(*eight);
  EXPECT_EQ(eight->GetValue(0), 240u);

  Row one = Gray(1, 1);
  one->SetValue(0, 1);
  Row sixteen = Gray(1, 16);
  sixteen->CopyFrom(*one);
  EXPECT_EQ(sixteen->GetValue(0), 0xFFFFu);
  Row narrow = Gray(1, 4);
  // Narrowing keeps the top four bits of 0xFFFF, which gives 15.
  narrow->CopyFrom(*sixteen);
  EXPECT_EQ(narrow->GetValue(0), 15u);
}

TEST(CopyRows, ALongerDestinationGetsZerosPastTheSource) {
  for (int sp : {8, 16, -32}) {
    for (int dp : {4, 8, 32, -64}) {
      Row source = Gray(5, sp);
      for (u32 x = 0; x < 5; ++x) source->SetValue(x, 3);
      Row destination = Gray(8, dp);
      // The destination starts with 9 everywhere, so a sample that the copy leaves alone past the
      // fifth cannot pass for a cleared one.
      for (u32 x = 0; x < 8; ++x) destination->SetValue(x, 9);
      source->CopyTo(*destination);
      for (u32 x = 5; x < 8; ++x) EXPECT_EQ(destination->GetValue(x), 0u) << sp << "->" << dp << " at " << x;
    }
  }
}

TEST(CopyRows, ColourSourcesBecomeTheMean) {
  std::unique_ptr<RgbRaster1DBase> rgb(MakeRgbRaster1D(1, 8));
  rgb->SetRGB(0, {30, 60, 90, 0});
  Row gray = Gray(1, 8);
  gray->CopyFrom(*rgb);
  // (30 + 60 + 90) / 3 = 60. In the 16-bit row the mean is widened by repeating its byte, which is
  // the same as multiplying by 257.
  EXPECT_EQ(gray->GetValue(0), 60u);
  Row wide = Gray(1, 16);
  wide->CopyFrom(*rgb);
  EXPECT_EQ(wide->GetValue(0), 60u * 257);

  // White in 5-6-5 must arrive as 255: the channels are filled up to eight bits before the mean is
  // taken, as a plain shift of 31 would give only 248.
  std::unique_ptr<RgbRaster1DBase> packed(MakeRgbRaster1D(1, 5));
  packed->SetValue(0, 0xFFFFFF);
  gray->CopyFrom(*packed);
  EXPECT_EQ(gray->GetValue(0), 255u);
}

TEST(BitPlanesAndByteRows, OutOfRangePlanesGiveZeros) {
  Row row = Gray(10, 8);
  for (u32 x = 0; x < 10; ++x) row->SetValue(x, 0xFF);
  std::vector<u8> out(10, 0xEE);
  // Eight-bit samples have planes 0 to 7. Plane 8 must overwrite the filler with zeros rather than
  // leave the buffer as it was, and ten samples fill two bytes of plane.
  row->GetBitPlane(out.data(), 8);
  EXPECT_EQ(out[0] | out[1], 0);
  std::fill(out.begin(), out.end(), 0xEE);
  // Here the second argument is the lowest bit of the byte to read; starting at 8 lies wholly
  // above the sample.
  row->Get8BitRow(out.data(), 8);
  for (u8 b : out) EXPECT_EQ(b, 0);
  row->GetBitPlane(out.data(), 3);
  // Ten set bits fill the first byte and the top two bits of the second.
  EXPECT_EQ(out[0], 0xFF);
  EXPECT_EQ(out[1], 0xC0);

  Row wide = Gray(2, 32);
  wide->SetValue(0, 0x11223344);
  wide->SetValue(1, 0xAABBCCDD);
  const u8 in[2] = {0x99, 0x88};
  // Only bits 8 to 15 are replaced: 0x11223344 with 0x99 becomes 0x11229944.
  wide->Set8BitRow(in, 8);
  EXPECT_EQ(wide->GetValue(0), 0x11229944u);
  EXPECT_EQ(wide->GetValue(1), 0xAABB88DDu);
  // A start that is not a multiple of 8 crosses byte borders. Bits 4 to 11 of 0x11229944 become
  // 0x99, and the lowest nibble 4 stays.
  wide->Set8BitRow(in, 4);  // the general route
  EXPECT_EQ(wide->GetValue(0), 0x11229994u);

  Row sixtyFour = Gray(3, 64);
  const u8 bits[1] = {0b10100000};
  sixtyFour->SetBitPlane(bits, 40);
  // Bit 40 alone is 2^40. GetValue reads the upper half, where the same bit is number 8, hence the
  // 256 for sample 2.
  EXPECT_EQ(sixtyFour->GetValueD(0), 1099511627776.0);
  EXPECT_EQ(sixtyFour->GetValue(1), 0u);
  EXPECT_EQ(sixtyFour->GetValue(2), 256u);
  u8 back[1] = {};
  sixtyFour->GetBitPlane(back, 40);
  EXPECT_EQ(back[0], 0b10100000);
}

TEST(ColourRows, ChannelViews) {
  std::unique_ptr<RgbRaster1DBase> packed(MakeRgbRaster1D(2, 5));
  ASSERT_EQ(packed->GetPlanes(), 16);
  packed->Data[0] = packed->Data[1] = 0xFF;
  RgbRecord rgb;
  packed->GetRGB(0, &rgb);
  EXPECT_EQ(rgb.R, 255u);  // replicated bits: white stays white
  EXPECT_EQ(rgb.G, 255u);
  EXPECT_EQ(rgb.B, 255u);
  packed->SetValue(1, 0x00FF00);
  // Full green fills the six middle bits, 5 to 10, and the two bytes are joined with the low one
  // first.
  EXPECT_EQ(packed->Data[2] | packed->Data[3] << 8, 0x07E0);

  std::unique_ptr<RgbRaster1DBase> sixteen(MakeRgbRaster1D(1, 16));
  sixteen->SetValue(0, 0x123456);
  // SetValue takes eight bits per channel with channel 0 in the lowest byte, so 0x56 is widened to
  // 0x5656. GetValue narrows again and returns the original number.
  EXPECT_EQ(sixteen->GetChannel(0), 0x56u * 257);
  EXPECT_EQ(sixteen->GetChannel(2), 0x12u * 257);
  EXPECT_EQ(sixteen->GetValue(0), 0x123456u);

  std::unique_ptr<RgbaRaster1DBase> rgba(MakeRgbaRaster1D(1, 8));
  const u8 bytes[4] = {1, 2, 3, 4};
  std::copy(bytes, bytes + 4, rgba->Data);
  EXPECT_EQ(rgba->GetValue(0), 0x04030201u);
  EXPECT_EQ(rgba->GetA(0), 4u);

  auto* fl = dynamic_cast<RgbRaster1DFloat*>(MakeRgbRaster1D(1, -32));
  std::unique_ptr<RgbRaster1DBase> owner(fl);
  fl->Max = 255.0f;
  fl->SetValue(0, 0xFF0000);
  // Channel 2 holds 1.0 and the other two 0, and GetValueD returns the mean of the three.
  EXPECT_FLOAT_EQ(static_cast<float>(fl->GetValueD(0)), 1.0f / 3);
  EXPECT_EQ(fl->GetValue(0), 0xFF0000u);
  fl->SetChannel(2, 255);
  EXPECT_EQ(fl->GetChannel(2), 255u);

  EXPECT_EQ(MakeRgbRaster1D(1, 24), nullptr);
  EXPECT_EQ(MakeRgbaRaster1D(1, 5), nullptr);
}

TEST(ColourRows, CopiesBetweenDepths) {
  std::unique_ptr<RgbRaster1DBase> eight(MakeRgbRaster1D(2, 8));
  eight->SetRGB(0, {171, 1, 2, 0});
  eight->SetRGB(1, {3, 4, 5, 0});
  std::unique_ptr<RgbRaster1DBase> sixteen(MakeRgbRaster1D(2, 16));
  sixteen->CopyFrom(*eight);  // block copy: replicated
  // 171 tells the two routes apart: repeating its byte gives 171 * 257, shifting gives 171 * 256.
  // Rows of equal length take the first, a longer destination the second.
  EXPECT_EQ(sixteen->GetR(0), 171u * 257);
  std::unique_ptr<RgbRaster1DBase> longer(MakeRgbRaster1D(3, 16));
  longer->SetRGB(2, {9, 9, 9, 0});
  longer->CopyFrom(*eight);  // general route: shifted, zeros past the source
  EXPECT_EQ(longer->GetR(0), 171u * 256);
  EXPECT_EQ(longer->GetR(2), 0u);

  Row gray = Gray(1, 8);
  std::unique_ptr<RgbRaster1DBase> pixel(MakeRgbRaster1D(1, 8));
  pixel->SetRGB(0, {30, 60, 90, 0});
  pixel->CopyTo(*gray);
  EXPECT_EQ(gray->GetValue(0), 60u);
  std::unique_ptr<RgbaRaster1DBase> rgba(MakeRgbaRaster1D(1, 8));
  rgba->SetA(0, 77);
  pixel->CopyTo(*rgba);
  // An RGB source has no alpha, and CopyTo writes 0 over the 77 set before. The bytes 1E, 3C and
  // 5A are 30, 60 and 90.
  EXPECT_EQ(rgba->GetValue(0), 0x005A3C1Eu);

  rgba->SetA(0, 77);
  Row level = Gray(1, 8);
  level->SetValue(0, 200);
  rgba->CopyFrom(*level);
  // A gray source behaves differently: CopyFrom spreads 200 = 0xC8 over the three colours and
  // keeps the alpha of 77 = 0x4D.
  EXPECT_EQ(rgba->GetValue(0), 0x4DC8C8C8u);

  std::unique_ptr<RgbaRaster1DBase> rgba16(MakeRgbaRaster1D(1, 16));
  rgba->CopyTo(*rgba16);
  EXPECT_EQ(rgba16->GetChannel(3), 77u * 257);
}

TEST(ColourRows, ByteRowsOfEightBitPixels) {
  std::unique_ptr<RgbRaster1DBase> row(MakeRgbRaster1D(2, 8));
  row->SetRGB(0, {1, 2, 3, 0});
  row->SetRGB(1, {0x41, 0x52, 0x63, 0});
  u8 out[2];
  // Starting at bit 8 of a packed pixel picks out the green channel, while a start at 4 mixes red
  // and green.
  row->Get8BitRow(out, 8);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], 0x52);
  row->Get8BitRow(out, 4);
  EXPECT_EQ(out[1], 0x24);  // (0x635241 >> 4) & 0xFF
}

// The whole-row read gives what the sample reads give, for rows of every family and depth: each
// byte of the storage is distinct, so a channel read from the wrong place or at the wrong width
// shows.
TEST(RowValues, MatchTheSampleReadsAtEveryDepth) {
  // The row is a raw pointer because the table only carries it; the loop hands each one to an
  // owner.
  struct Case {
    const char* name;
    Raster1DAbstract* row;
  };
  constexpr u32 Width = 5;
  const Case cases[] = {
      {"gray 1", MakeRaster1D(Width, 1)},        {"gray 4", MakeRaster1D(Width, 4)},
      {"gray 8", MakeRaster1D(Width, 8)},        {"gray 16", MakeRaster1D(Width, 16)},
      {"rgb 5-6-5", MakeRgbRaster1D(Width, 5)},  {"rgb 8", MakeRgbRaster1D(Width, 8)},
      {"rgb 16", MakeRgbRaster1D(Width, 16)},    {"rgb 32", MakeRgbRaster1D(Width, 32)},
      {"rgba 8", MakeRgbaRaster1D(Width, 8)},    {"rgba 16", MakeRgbaRaster1D(Width, 16)},
      {"rgba 32", MakeRgbaRaster1D(Width, 32)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Row row(c.row);
    ASSERT_NE(row, nullptr);
    // 37 is odd, so the byte values do not repeat within 256 bytes, and the longest row here has 5
    // * 16 = 80.
    for (u64 i = 0; i < row->ByteCount(); ++i) row->Data[i] = static_cast<u8>(0x11 + 37 * i);
    // GetValues is told no length, so the buffer must hold the whole row. One extra element with a
    // known value reveals a write past the end.
    std::vector<u32> whole(Width + 1, 0xDEADBEEF);
    row->GetValues(whole.data());
    for (u32 x = 0; x < Width; ++x) EXPECT_EQ(whole[x], row->GetValue(x)) << "pixel " << x;
    EXPECT_EQ(whole[Width], 0xDEADBEEF) << "written past the row";
  }
}

TEST(Palettes, RowsHaveNone) {
  Row row = Gray(1, 8);
  // Capturing has to start before the call, since the message goes straight to stderr; fetching
  // the text below also ends the capture.
  testing::internal::CaptureStderr();
  row->SetPalette();  // reported, and the program goes on
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Abstract function 'Raster1DAbstract::SetPalette' called!\n");
}

}  // namespace
