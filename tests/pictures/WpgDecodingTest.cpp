// The shared pieces of WordPerfect graphics: size fields, the bitmap codings of both levels and the
// object header, each as bytes in, rows or fields out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pictures/wpg/WpgDecoding.h"

namespace {

// Checks the byte-level decoders with hand-made input: a ByteView over a small vector goes in, and
// the decoded fields or samples come out. The bitmap table feeds one parameterised test, whose
// level field picks the decoder, so both levels share the raster setup and the row comparison. The
// object header blocks build their bytes in field order and then check that the view is used up,
// which catches a field read at the wrong width.
ByteView View(const std::vector<u8>& bytes) { return ByteView(bytes.data(), bytes.size()); }

TEST(WpgLength, ReadsEachForm) {
  // In the longest form the word after 0xFF has its top bit set, and its other 15 bits are the
  // high half: 0x8001 then 0x0002 gives (1 << 16) | 2 = 0x10002.
  struct Case {
    std::vector<u8> bytes;
    bool ok;
    u32 value;
  } cases[] = {
      {{0x10}, true, 16},       {{0xFF, 0x34, 0x12}, true, 0x1234},   {{0xFF, 0x01, 0x80, 0x02, 0x00}, true, 0x10002},
      {{0xFF, 0x34}, false, 0}, {{0xFF, 0x01, 0x80, 0x02}, false, 0}, {{}, false, 0},
  };
  for (const Case& c : cases) {
    ByteView in = View(c.bytes);
    // Starts at a value no case expects, so the failing cases show that value is set to 0 and not
    // left as it was.
    u32 value = 99;
    EXPECT_EQ(ReadWpgLength(in, value), c.ok);
    EXPECT_EQ(value, c.value);
  }
}

struct BitmapCase {
  const char* what;
  int level;
  u32 width;  // 8-bit samples: one byte each
  u32 height;
  std::vector<u8> data;
  // 0 also covers runs and row repeats that go past the picture; -2 stands for data that ends
  // early or a refused unit size, -3 for a row repeat begun inside a row.
  int result;
  std::vector<u8> rows;  // all rows, one after another
};

class WpgBitmap : public testing::TestWithParam<BitmapCase> {};

TEST_P(WpgBitmap, DecodesRows) {
  const BitmapCase& c = GetParam();
  Raster2DBase* raster = MakeRaster2D(c.width, c.height, 8);
  ASSERT_NE(raster, nullptr);
  ByteView in = View(c.data);
  const int result = c.level == 1 ? DecodeWpg1Bitmap(raster, in) : DecodeWpg2Bitmap(raster, in);
  // EXPECT, not ASSERT, so that a mismatch still reaches the delete below.
  EXPECT_EQ(result, c.result) << c.what;
  std::vector<u8> rows;
  // Samples the data never reached are compared too, hence the zeros in the expected rows of the
  // cases that stop early.
  for (u32 y = 0; y < raster->RowCount(); ++y)
    for (u32 x = 0; x < c.width; ++x) rows.push_back(raster->GetRowData(y)[x]);
  EXPECT_EQ(rows, c.rows) << c.what;
  delete raster;
}

// Level 2 counts are one less than the repeats: 0x81 after unit size 3 writes 1 2 3 twice, and
// 0xFE 1 adds two rows. Level 1 counts are direct: 0x82 5 writes two fives. In the XOR case the
// second row is 1^3, 2^3 = 2, 1.
INSTANTIATE_TEST_SUITE_P(
    Tables, WpgBitmap,
    testing::Values(
        BitmapCase{"level 1 literal and row repeat", 1, 2, 2, {0x02, 7, 8, 0x00, 1}, 0, {7, 8, 7, 8}},
        BitmapCase{"level 1 runs of a byte and of 0xFF", 1, 3, 1, {0x82, 5, 0x80, 1}, 0, {5, 5, 0xFF}},
        BitmapCase{"level 1 repeat inside a row", 1, 2, 2, {0x01, 7, 0x00, 1}, -3, {7, 0, 0, 0}},
        BitmapCase{"level 1 run longer than the picture", 1, 2, 2, {0x85, 3}, 0, {3, 3, 3, 3}},
        BitmapCase{"level 1 data ends early, rows kept", 1, 2, 2, {0x02, 1, 2}, -2, {1, 2, 0, 0}},
        // The real file repeats the last row once too often: the picture ends with its last row.
        BitmapCase{"level 1 repeat past the last row", 1, 1, 2, {0x01, 4, 0x00, 5}, 0, {4, 4}},
        BitmapCase{"level 2 unit 3 run", 2, 6, 1, {0x7D, 3, 0x81, 1, 2, 3}, 0, {1, 2, 3, 1, 2, 3}},
        BitmapCase{"level 2 zeros and ones", 2, 4, 1, {0x7F, 1, 0xFF, 1}, 0, {0, 0, 0xFF, 0xFF}},
        BitmapCase{"level 2 XOR on the second row", 2, 2, 2, {0x01, 1, 2, 0x7E, 0x01, 3, 3}, 0, {1, 2, 2, 1}},
        BitmapCase{"level 2 XOR on the first row is plain", 2, 2, 1, {0x7E, 0x01, 3, 4}, 0, {3, 4}},
        BitmapCase{"level 2 0xFF in XOR mode inverts", 2, 1, 2, {0x00, 0x0F, 0x7E, 0xFF, 0}, 0, {0x0F, 0xF0}},
        BitmapCase{"level 2 0xFD before any run writes nothing", 2, 2, 1, {0xFD, 3, 0x01, 6, 7}, 0, {6, 7}},
        BitmapCase{"level 2 0xFD repeats the last run unit", 2, 3, 1, {0x80, 9, 0xFD, 1}, 0, {9, 9, 9}},
        BitmapCase{"level 2 row repeat", 2, 1, 3, {0x00, 5, 0xFE, 1}, 0, {5, 5, 5}},
        BitmapCase{"level 2 repeat past the last row", 2, 1, 2, {0x00, 5, 0xFE, 20}, 0, {5, 5}},
        BitmapCase{"level 2 repeat inside a row", 2, 2, 1, {0x00, 5, 0xFE, 0}, -3, {5, 0}},
        BitmapCase{"level 2 unit size 9 refused", 2, 1, 1, {0x7D, 9, 0x00, 1}, -2, {0}},
        BitmapCase{"level 2 data ends early, rows kept", 2, 2, 2, {0x01, 1, 2}, -2, {1, 2, 0, 0}}),
    [](const testing::TestParamInfo<BitmapCase>& param) { return "Case" + std::to_string(param.index); });

TEST(Wpg2ObjectHeader, FlagsBringTheirFields) {
  // Appends the value low byte first; -2 becomes FE FF FF FF.
  auto fixed = [](std::vector<u8>& v, i32 value) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<u8>(static_cast<u32>(value) >> (8 * i)));
  };
  {  // scale only
    std::vector<u8> v = {0x08, 0x00};
    fixed(v, 2 << 16);
    fixed(v, 3 << 16);
    ByteView in = View(v);
    AffineTransform t;
    ReadWpg2ObjectHeader(t, in);
    EXPECT_FLOAT_EQ(t.A, 2);
    EXPECT_FLOAT_EQ(t.B, 3);
    EXPECT_FLOAT_EQ(t.C, 0);
    EXPECT_FLOAT_EQ(t.RotationAngle, 0);
    EXPECT_TRUE(in.AtEnd());
  }
  {  // rotation brings scale and skew
    std::vector<u8> v = {0x10, 0x00};
    // 16.16 numbers in stream order: angle, two scales, two skews; 1 << 15 is 0.5.
    for (i32 value : {30 << 16, 1 << 16, 1 << 16, 1 << 15, -(1 << 15)}) fixed(v, value);
    ByteView in = View(v);
    AffineTransform t;
    ReadWpg2ObjectHeader(t, in);
    EXPECT_FLOAT_EQ(t.RotationAngle, 30);
    EXPECT_FLOAT_EQ(t.C, 0.5f);
    EXPECT_FLOAT_EQ(t.D, -0.5f);
    EXPECT_TRUE(in.AtEnd());
  }
  {  // a long index, then translation: 16-bit fraction before the 32-bit integer part
    // Flags 0x20 and 0x02. The index word 0x8001 has its top bit set, so the index takes four
    // bytes; the fraction 0x8000 is 0.5, which with the integer 5 gives 5.5.
    std::vector<u8> v = {0x22, 0x00, 0x01, 0x80, 0x02, 0x00, 0x00, 0x80};
    fixed(v, 5);
    v.insert(v.end(), {0x00, 0x00});
    fixed(v, -2);
    ByteView in = View(v);
    AffineTransform t;
    ReadWpg2ObjectHeader(t, in);
    EXPECT_EQ(t.LongIdentifiers, 1);
    EXPECT_DOUBLE_EQ(t.E, 5.5);
    EXPECT_DOUBLE_EQ(t.F, -2.0);
    EXPECT_TRUE(in.AtEnd());
  }
}

}  // namespace
