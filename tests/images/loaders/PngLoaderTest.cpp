/*
 * Drives the PNG loader with files built in memory: a PngPicture is encoded to bytes, Load puts
 * them in a scratch file, and the resulting image is checked for raster shape, pixels, palette and
 * properties. A single table of small pictures covers the colour types, depths and transparency,
 * and each entry is run plain and interlaced. The remaining tests take on what a table of tiny
 * pictures cannot: an out-of-range transparent gray, Exif data, files cut at many lengths, and
 * pictures large enough to be reduced during reading. Expected colours have red in the low byte.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "images/ImageFormats.h"
#include "images/loaders/PngLoader.h"
#include "tests/images/PngWriter.h"
#include "tests/support/RunProgram.h"

namespace {

// The loader takes a path, so the bytes go through a real file. The ScratchDir is a local and
// lives until the load has returned.
ImageObj Load(const std::string& bytes) {
  ScratchDir dir;
  dir.Write("p.png", bytes);
  return LoadPngImage((dir / "p.png").c_str());
}

// A picture of width 4 and height 3 whose row y is `row(y)`.
PngPicture Picture(int colourType, int depth, std::vector<u8> row, u32 width = 4) {
  PngPicture picture;
  picture.width = width;
  picture.height = 3;
  picture.colourType = colourType;
  picture.depth = depth;
  // All three rows hold the same packed bytes, so one row of expected pixels serves for any of
  // them.
  picture.rows = {row, row, row};
  return picture;
}

// One row of the table: the picture to encode and what must come back from loading it.
struct Case {
  const char* name;
  PngPicture picture;
  // Bits per pixel over all channels, as loaded: 8-bit RGB gives 24, while 8-bit gray with alpha
  // gives 8 because the alpha is composited away.
  int planes;       // of the raster loaded
  int channels;
  // Samples 1, 2, 3 for red, green, blue read as 0x030201.
  u32 pixels[4];    // GetPixelRGB of row 1
};

std::vector<Case> Cases() {
  // Grays below 8 bits are stretched to the full range: a 2-bit sample counts in steps of 0x55, a
  // 4-bit one in steps of 0x11, so 8 becomes 0x88. For 16-bit RGB the low bytes are 9 in the first
  // pixel and must not show. Black at alpha 128 over white leaves 255 - 128 = 127, hence 0x7F7F7F.
  std::vector<Case> cases = {
      {"gray 1", Picture(PNG_COLOR_TYPE_GRAY, 1, {0b1010'0000}), 1, 1, {0xFFFFFF, 0, 0xFFFFFF, 0}},
      {"gray 2", Picture(PNG_COLOR_TYPE_GRAY, 2, {0b00'01'10'11}), 2, 1, {0, 0x555555, 0xAAAAAA, 0xFFFFFF}},
      {"gray 4", Picture(PNG_COLOR_TYPE_GRAY, 4, {0x0F, 0x81}), 4, 1, {0, 0xFFFFFF, 0x888888, 0x111111}},
      {"gray 8", Picture(PNG_COLOR_TYPE_GRAY, 8, {0, 1, 128, 255}), 8, 1, {0, 0x010101, 0x808080, 0xFFFFFF}},
      // Big-endian in the file: the high byte is the gray level.
      {"gray 16", Picture(PNG_COLOR_TYPE_GRAY, 16, {0x12, 0x34, 0xFF, 0x00, 0x00, 0xFF, 0x80, 0x01}), 16, 1,
       {0x121212, 0xFFFFFF, 0, 0x808080}},
      {"rgb 8", Picture(PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 250, 251, 252}), 24, 3,
       {0x030201, 0x060504, 0x090807, 0xFCFBFA}},
      {"rgb 16", Picture(PNG_COLOR_TYPE_RGB, 16, {1, 9, 2, 9, 3, 9, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0, 0xFA, 0, 0xFB, 0, 0xFC, 0}),
       48, 3, {0x030201, 0x060504, 0x090807, 0xFCFBFA}},
      // Alpha composited over white: 0 is white, 255 the colour itself, 128 halfway.
      {"gray alpha 8", Picture(PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0, 0, 0, 255, 0, 128, 200, 255}), 8, 1,
       {0xFFFFFF, 0, 0x7F7F7F, 0xC8C8C8}},
      {"gray alpha 16", Picture(PNG_COLOR_TYPE_GRAY_ALPHA, 16, {0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 128, 0, 200, 0, 255, 255}),
       16, 1, {0xFFFFFF, 0, 0x7F7F7F, 0xC8C8C8}},
      {"rgba 8", Picture(PNG_COLOR_TYPE_RGB_ALPHA, 8, {10, 20, 30, 0, 10, 20, 30, 255, 0, 0, 0, 128, 255, 0, 0, 255}), 24, 3,
       {0xFFFFFF, 0x1E140A, 0x7F7F7F, 0x0000FF}},
      {"rgba 16",
       Picture(PNG_COLOR_TYPE_RGB_ALPHA, 16,
               {10, 0, 20, 0, 30, 0, 0, 0, 10, 0, 20, 0, 30, 0, 255, 255, 0, 0, 0, 0, 0, 0, 128, 0, 255, 0, 0, 0, 0, 0, 255, 255}),
       48, 3, {0xFFFFFF, 0x1E140A, 0x7F7F7F, 0x0000FF}},
  };
  // Palettes: padded to 2^depth entries; tRNS entries composited over white.
  PngPicture palette = Picture(PNG_COLOR_TYPE_PALETTE, 2, {0b00'01'10'00});
  // The row's indices are 0, 1, 2, 0, and the fourth entry that 2 bits allow is left out of the
  // file.
  palette.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  // Shorter than the palette: entry 0 is opaque red, entry 1 fully transparent and so white, and
  // entry 2, having no alpha given, stays opaque blue.
  palette.paletteAlpha = {255, 0};
  cases.push_back({"palette 2 with tRNS", palette, 2, 1, {0x0000FF, 0xFFFFFF, 0xFF0000, 0x0000FF}});
  PngPicture wide = Picture(PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2, 1});
  wide.palette = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  cases.push_back({"palette 8", wide, 8, 1, {0x030201, 0x060504, 0x090807, 0x060504}});
  PngPicture grayKey = Picture(PNG_COLOR_TYPE_GRAY, 8, {0, 7, 8, 255});
  grayKey.transparentColour = true;
  // Only the exact gray is transparent: the 7 turns white, its neighbour 8 stays 0x080808.
  grayKey.transparent.gray = 7;
  cases.push_back({"gray tRNS", grayKey, 8, 1, {0, 0xFFFFFF, 0x080808, 0xFFFFFF}});
  PngPicture grayKey16 = Picture(PNG_COLOR_TYPE_GRAY, 16, {0, 0, 0x12, 0x34, 0x12, 0x35, 0x80, 0});
  grayKey16.transparentColour = true;
  // The key is compared with all 16 bits. 0x1234 turns white while 0x1235 stays, though both have
  // the same high byte and would look alike after reduction to 8 bits.
  grayKey16.transparent.gray = 0x1234;
  cases.push_back({"gray 16 tRNS", grayKey16, 16, 1, {0, 0xFFFFFF, 0x121212, 0x808080}});
  PngPicture rgbKey = Picture(PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 1, 2, 4, 0, 0, 0, 1, 2, 3});
  rgbKey.transparentColour = true;
  // All three samples have to match: 1, 2, 3 turns white, but 1, 2, 4 keeps its colour.
  rgbKey.transparent.red = 1;
  rgbKey.transparent.green = 2;
  rgbKey.transparent.blue = 3;
  cases.push_back({"rgb tRNS", rgbKey, 24, 3, {0xFFFFFF, 0x040201, 0, 0xFFFFFF}});
  return cases;
}

TEST(LoadPngImage, EveryColourTypeDepthAndTransparency) {
  for (const Case& c : Cases()) {
    // Both layouts must give identical results. In PNG interlacing the odd rows come only with the
    // last pass, so row 1, the one compared below, proves that the passes were read to the end.
    for (bool interlaced : {false, true}) {
      PngPicture picture = c.picture;
      picture.interlaced = interlaced;
      ImageObj image = Load(EncodePng(picture));
      ASSERT_FALSE(image.IsEmpty()) << c.name;
      EXPECT_EQ(image.Raster->GetPlanes(), c.planes) << c.name;
      EXPECT_EQ(image.Raster->Channels(), c.channels) << c.name;
      EXPECT_EQ(image.Raster->GetSize(), 4u);
      EXPECT_EQ(image.Raster->RowCount(), 3u);
      for (u32 x = 0; x < 4; ++x)
        EXPECT_EQ(GetPixelRGB(image, x, 1), c.pixels[x]) << c.name << (interlaced ? " interlaced" : "") << " x " << x;
      // The palette has 2^depth entries however few the file gives: both palette cases store
      // three, and load with 4 and 256.
      if (picture.colourType == PNG_COLOR_TYPE_PALETTE) {
        EXPECT_EQ(image.Palette->Size, 1u << picture.depth) << c.name;
      }
    }
  }
}

TEST(LoadPngImage, ATransparentGrayTheDepthCannotHoldIsIgnored) {
  // One bit holds 0 or 1, so a key of 2 matches nothing. Cutting it down to its low bit would give
  // 0 and turn the black pixel 1 white.
  PngPicture picture = Picture(PNG_COLOR_TYPE_GRAY, 1, {0b1000'0000});
  picture.transparentColour = true;
  picture.transparent.gray = 2;
  ImageObj image = Load(EncodePng(picture));
  ASSERT_FALSE(image.IsEmpty());
  EXPECT_EQ(GetPixelRGB(image, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(GetPixelRGB(image, 1, 0), 0u);
}

TEST(LoadPngImage, ExifBecomesAProperty) {
  PngPicture picture = Picture(PNG_COLOR_TYPE_GRAY, 8, {1, 2, 3, 4});
  // A minimal big-endian TIFF block: the mark MM, 42, the offset 8 of the first directory, and a
  // directory of zero entries.
  picture.exif = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0};
  ImageObj image = Load(EncodePng(picture));
  u32 index = 0;
  ImageProperty* exif = image.Properties.FindNext("Exif", index);
  ASSERT_NE(exif, nullptr);
  // The length 10 is given because the data contain zero bytes, at which a plain literal would
  // end. The '*' is 42.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(exif->Data), exif->Size), std::string("MM\0*\0\0\0\x08\0\0", 10));
}

TEST(LoadPngImage, ACutFileKeepsTheRowsBeforeTheCut) {
  PngPicture picture;
  picture.width = 64;
  picture.height = 64;
  picture.depth = 8;
  for (u32 y = 0; y < 64; ++y) {
    std::vector<u8> row(64);
    for (u32 x = 0; x < 64; ++x) row[x] = static_cast<u8>((x * 31 + y * 17) ^ (y * x));  // poorly compressible
    picture.rows.push_back(row);
  }
  const std::string whole = EncodePng(picture);
  const ImageObj full = Load(whole);
  ASSERT_FALSE(full.IsEmpty());
  bool sawPartial = false;
  // Lengths run from an empty file upwards and stay below the whole one.
  for (std::size_t length = 0; length < whole.size(); length += 97) {
    const ImageObj cut = Load(whole.substr(0, length));
    // A cut that leaves too little for a picture may give no image at all.
    if (cut.IsEmpty()) continue;
    // The rows that came out are the picture's; the rest stay cleared.
    u32 good = 0;
    while (good < 64 && cut.Raster->GetValue2D(63, good) == full.Raster->GetValue2D(63, good)) ++good;
    // The count above looks at the last column only; here every pixel of those rows is compared.
    for (u32 y = 0; y < good; ++y)
      for (u32 x = 0; x < 64; ++x) ASSERT_EQ(cut.Raster->GetValue2D(x, y), full.Raster->GetValue2D(x, y));
    // At least one cut has to give some rows but not all, or the loop would pass without having
    // tested a partial picture.
    if (good > 0 && good < 64) sawPartial = true;
  }
  EXPECT_TRUE(sawPartial);
  // The bare signature, with no header after it, and the start of another format both give no
  // image.
  EXPECT_TRUE(Load("\x89PNG\r\n\x1a\n").IsEmpty());
  EXPECT_TRUE(Load("GIF89a").IsEmpty());
}

// A picture above the figure cap comes reduced to every n-th row and column, read row by row (also
// pass by pass when interlaced), with its size before noted; the bomb of 20000 x 20000 black pixels
// in a few hundred kilobytes comes as 5000 x 5000 without its 400 MB raster ever being held.
TEST(LoadPngImage, APictureAboveTheCapIsReducedWhileRead) {
  struct Reduced {
    const char* name;
    int depth;
    bool interlaced;
  };
  // 7001 x 5000 is just above the cap: every second sample, 3501 x 2500 of them.
  constexpr u32 Width = 7001, Height = 5000;
  // Constant over each 2 x 2 block, so neighbouring reduced pixels differ in a known way: reduced
  // pixel (x, y) is (7x + 3y) mod 2^depth, for example 10 mod 4 = 2 at (1, 1) with 2 bits.
  const auto sample = [](u32 x, u32 y, int depth) { return ((x / 2) * 7 + (y / 2) * 3) % (1u << depth); };
  for (const Reduced& c : {Reduced{"gray 8", 8, false}, Reduced{"gray 8 interlaced", 8, true},
                           Reduced{"gray 2 interlaced", 2, true}}) {
    SCOPED_TRACE(c.name);
    PngPicture picture;
    picture.width = Width;
    picture.height = Height;
    picture.depth = c.depth;
    picture.interlaced = c.interlaced;
    for (u32 y = 0; y < Height; ++y) {
      // Rounded up to whole bytes: 7001 samples of 2 bits are 14002 bits, or 1751 bytes.
      std::vector<u8> row((Width * c.depth + 7) / 8);
      // Samples are packed from the high bits down. With 2 bits, x = 1 is shifted by 4 in byte 0
      // and x = 4 by 6 in byte 1; with 8 bits the shift is 0.
      for (u32 x = 0; x < Width; ++x)
        row[x * c.depth / 8] |= static_cast<u8>(sample(x, y, c.depth) << (8 - c.depth - x * c.depth % 8));
      picture.rows.push_back(std::move(row));
    }
    const ImageObj image = Load(EncodePng(picture));
    ASSERT_NE(image.Raster, nullptr);
    ASSERT_EQ(image.Raster->GetSize(), 3501u);
    ASSERT_EQ(image.Raster->RowCount(), 2500u);
    EXPECT_EQ(image.Raster->GetPlanes(), c.depth);
    // Includes both edges: reduced column 3500 is source column 7000, the last one, and reduced
    // row 2499 is source row 4998.
    for (u32 y : {0u, 1u, 1249u, 2499u})
      for (u32 x : {0u, 1u, 2u, 1750u, 3500u})
        EXPECT_EQ(image.Raster->GetValue2D(x, y), sample(2 * x, 2 * y, c.depth)) << x << "," << y;
    const std::optional<RasterReduction> noted = FindRasterReduction(image);
    ASSERT_TRUE(noted.has_value());
    EXPECT_EQ(noted->Width, Width);
    EXPECT_EQ(noted->Height, Height);
    EXPECT_EQ(noted->Step, 2u);
  }
  // The step has to be 4: a step of 3 would leave 6667 x 6667, about 44 million pixels, still more
  // than the 35,005,000 reduced above.
  const ImageObj bomb = Load(ZeroGrayPng(20000, 20000));
  ASSERT_NE(bomb.Raster, nullptr);
  EXPECT_EQ(bomb.Raster->GetSize(), 5000u);
  EXPECT_EQ(bomb.Raster->RowCount(), 5000u);
  // A picture whose one row passes the raster limit is refused, reduced or not.
  EXPECT_TRUE(Load(WideRowPng()).IsEmpty());
  // Below the cap nothing changes and nothing is noted.
  const ImageObj small = Load(ZeroGrayPng(5000, 7000));
  // These 35,000,000 pixels stay whole while 7001 x 5000 was reduced, so the two pictures enclose
  // the cap closely.
  ASSERT_NE(small.Raster, nullptr);
  EXPECT_EQ(small.Raster->GetSize(), 5000u);
  EXPECT_EQ(small.Raster->RowCount(), 7000u);
  EXPECT_FALSE(FindRasterReduction(small).has_value());
}

}  // namespace
