// The raw raster formats (AAI, AVS, ART, HRZ, OKO, WBMP): headers, pixel orders, the size checks
// that keep a small file from claiming a large picture, and chains.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/images/loaders/PictureBytes.h"

namespace {

std::vector<u32> Repeat(u32 pixel, u32 n) { return std::vector<u32>(n, pixel); }
// Takes the left side by value and returns it extended. Expected pixels can so be written as runs:
// Repeat(White, 9) + Repeat(Black, 23) fills a 16 x 2 picture.
std::vector<u32> operator+(std::vector<u32> a, const std::vector<u32>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Case {
  const char* name;
  const char* extension;
  std::string file;
  // Length of the loaded chain; 0 means that the file must be refused.
  u32 images;
  u32 width, height;
  // Left empty where only the size is checked.
  std::vector<u32> pixels;  // of the first image
};

// The signature is padded to 80 bytes, then come eight 16-bit words, which put the width at offset
// 88, the height at 90 and the levels at 92. The header is filled up to 512 bytes, where the rows
// start.
std::string Oko(u32 width, u32 height, u32 levels, const std::string& rows) {
  std::string header = "OBR2 Image File";
  header.resize(80);
  for (u32 word : {0u, 0u, 0u, 0u, width, height, levels, 0u}) header += Le16(word);
  header.resize(512);
  return header + rows;
}

TEST(RawLoaders, HeadersAndPixels) {
  // AAI: blue, green, red, alpha; AVS: alpha, red, green, blue.
  const std::string aaiImage = Le32(2) + Le32(1) + Bytes({1, 2, 3, 255, 4, 5, 6, 254});
  // One pixel wide and two high. The second pixel has alpha 0 and still reads as its own colour
  // 0x060504: alpha is kept apart here, not composited over white.
  const std::string avsImage = Be32(1) + Be32(2) + Bytes({255, 1, 2, 3, 0, 4, 5, 6});
  // Refused files mostly break one rule each: the AAI of width 65536 brings all its pixels, so
  // only the width can be the reason. In the padded ART the 0x55 bytes fill rows to two bytes and
  // must not appear as pixels. HRZ has no header, and its size is fixed at 256 x 240 x 3 = 184320.
  // With 15 levels OKO packs two pixels into a byte, so 0x0F is black, then white. In the cut
  // WBMP, 0xFF 0x80 gives nine white pixels, and the lone byte of row two is dropped.
  const Case cases[] = {
      {"aai", ".aai", aaiImage, 1, 2, 1, {0x010203, 0x040506}},
      // A second image follows; a third, cut header is no image.
      {"aai chain",
       ".aai",
       aaiImage + Le32(1) + Le32(1) + Bytes({9, 9, 9, 0}) + Le32(1),
       2,
       2,
       1,
       {0x010203, 0x040506}},
      {"aai pixels beyond the file", ".aai", Le32(2) + Le32(2) + Bytes({1, 2, 3, 255}), 0, 0, 0, {}},
      {"aai too wide", ".aai", Le32(65536) + Le32(1) + std::string(65536 * 4, '\0'), 0, 0, 0, {}},
      {"avs", ".avs", avsImage, 1, 1, 2, {0x030201, 0x060504}},
      // ART: rows padded to an even length, 1 = white; the size must be exact.
      {"art",
       ".art",
       Le16(0) + Le16(9) + Le16(0) + Le16(2) + Bytes({0xA0, 0x80, 0x80, 0}),
       1,
       9,
       2,
       {White, Black, White, Black, Black, Black, Black, Black, White, White, Black, Black, Black, Black, Black, Black,
        Black, Black}},
      {"art padded",
       ".art",
       Le16(0) + Le16(8) + Le16(0) + Le16(2) + Bytes({0xFF, 0x55, 0x00, 0x55}),
       1,
       8,
       2,
       {White, White, White, White, White, White, White, White, Black, Black, Black, Black, Black, Black, Black,
        Black}},
      {"art one byte long", ".art", Le16(0) + Le16(8) + Le16(0) + Le16(1) + Bytes({0xFF, 0, 0}), 0, 0, 0, {}},
      {"hrz", ".hrz", std::string(184320, '\x3F'), 1, 256, 240, {}},
      {"hrz one byte long", ".hrz", std::string(184321, '\x3F'), 0, 0, 0, {}},
      {"oko 255 levels", ".oko", Oko(2, 1, 255, Bytes({0, 200})), 1, 2, 1, {Black, Gray(200)}},
      {"oko 15 levels", ".oko", Oko(2, 1, 15, Bytes({0x0F})), 1, 2, 1, {Black, White}},
      {"oko 1 level",
       ".oko",
       Oko(8, 1, 1, Bytes({0x80})),
       1,
       8,
       1,
       {White, Black, Black, Black, Black, Black, Black, Black}},
      {"oko no levels", ".oko", Oko(2, 1, 0, Bytes({0, 200})), 0, 0, 0, {}},
      {"oko rows beyond the file", ".oko", Oko(1000, 1000, 255, Bytes({1, 2})), 0, 0, 0, {}},
      {"oko wrong signature", ".oko", "OBR1" + Oko(2, 1, 255, Bytes({0, 200})).substr(4), 0, 0, 0, {}},
      // WBMP: width 0x81 0x00 is 128.
      {"wbmp", ".wbmp", Bytes({0, 0, 0x81, 0x00, 1}) + std::string(15, '\0') + Bytes({0x01}), 1, 128, 1, {}},
      // The second row is cut short: it stays black.
      {"wbmp cut", ".wbmp", Bytes({0, 0, 16, 2, 0xFF, 0x80, 0xFF}), 1, 16, 2, Repeat(White, 9) + Repeat(Black, 7 + 16)},
      {"wbmp type 1", ".wbmp", Bytes({1, 0, 1, 1, 0xFF}), 0, 0, 0, {}},
      {"wbmp unending width", ".wbmp", Bytes({0, 0, 0x81, 0x81}), 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    const ImageObj image = LoadPictureBytes(c.extension, c.file);
    EXPECT_EQ(ChainLength(image), c.images) << c.name;
    // A wrong chain length does not end the test, so an image that failed to load must be skipped
    // before its raster is used.
    if (c.images == 0 || image.IsEmpty()) continue;
    EXPECT_EQ(image.Raster->GetSize(), c.width) << c.name;
    EXPECT_EQ(image.Raster->RowCount(), c.height) << c.name;
    if (!c.pixels.empty()) {
      EXPECT_EQ(PixelsOf(image), c.pixels) << c.name;
    }
  }
}

// The raster holds 255 minus the file's alpha, so 0 is opaque: AVS 200 becomes 55. In AAI 254 also
// gives 0, where plain inversion would give 1.
TEST(RawLoaders, AlphaIsStoredInvertedAndAai254IsOpaque) {
  const ImageObj aai = LoadPictureBytes(".aai", Le32(3) + Le32(1) + Bytes({1, 2, 3, 255, 1, 2, 3, 254, 1, 2, 3, 0}));
  ASSERT_FALSE(aai.IsEmpty());
  // Alpha is read through the RGBA raster type, so the cast also checks that the loader chose such
  // a raster.
  auto* rgba = dynamic_cast<RgbaRaster2DBase*>(aai.Raster);
  ASSERT_NE(rgba, nullptr);
  EXPECT_EQ(rgba->GetA2D(0, 0), 0u);
  EXPECT_EQ(rgba->GetA2D(1, 0), 0u);
  EXPECT_EQ(rgba->GetA2D(2, 0), 255u);
  const ImageObj avs = LoadPictureBytes(".avs", Be32(1) + Be32(1) + Bytes({200, 1, 2, 3}));
  ASSERT_FALSE(avs.IsEmpty());
  EXPECT_EQ(dynamic_cast<RgbaRaster2DBase*>(avs.Raster)->GetA2D(0, 0), 55u);
}

TEST(RawLoaders, HrzSamplesAreSixBits) {
  // The full size is needed even for one pixel, since a file of another length is refused.
  std::string file(184320, '\0');
  file[0] = 0x3F;
  file[1] = 0x20;
  file[2] = 0x01;
  const ImageObj image = LoadPictureBytes(".hrz", file);
  ASSERT_FALSE(image.IsEmpty());
  // Each sample is shifted left by two bits with zeros filled in: 0x3F gives 0xFC rather than
  // 0xFF, 0x20 gives 0x80 and 0x01 gives 0x04.
  EXPECT_EQ(GetPixelRGB(image, 0, 0), 0xFCu | 0x80u << 8 | 0x04u << 16);
}

}  // namespace

namespace {

// Appending costs the same however long the chain: twenty thousand images load at once.
TEST(RawLoaders, LongChainsLoadInLinearTime) {
  // Finding the end from the head at each append would take about 20000 x 20000 / 2 = 200 million
  // steps.
  std::string file;
  // Each image is a complete 12-byte AAI of one pixel; the mask keeps the blue value within a
  // byte.
  for (u32 i = 0; i < 20000; ++i) file += Le32(1) + Le32(1) + Bytes({static_cast<int>(i & 255), 0, 0, 255});
  const ImageObj image = LoadPictureBytes(".aai", file);
  EXPECT_EQ(ChainLength(image), 20000u);
}

}  // namespace
