// The text raster formats (CSV, plain number blocks, pixel lists, PNM): depths chosen from the
// values, scaling by the file's maximum, text and binary forms, several images a file, and text
// that is no picture.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/images/loaders/PictureBytes.h"

namespace {

struct Case {
  const char* name;
  const char* extension;
  std::string file;
  u32 images;
  int planes;  // of the first image: 0 for an RGB raster of 8 bits a channel, 48 for 16
  u32 width, height;
  std::vector<u32> pixels;  // of the first image; none when empty
};

void Check(const Case& c) {
  const ImageObj image = LoadPictureBytes(c.extension, c.file);
  EXPECT_EQ(ChainLength(image), c.images) << c.name;
  if (c.images == 0 || image.IsEmpty()) return;
  EXPECT_EQ(image.Raster->GetPlanes(), c.planes == 0 ? 24 : c.planes) << c.name;
  EXPECT_EQ(image.Raster->GetSize(), c.width) << c.name;
  EXPECT_EQ(image.Raster->RowCount(), c.height) << c.name;
  // Only a picture whose data ends before its rows do is noted as damaged.
  EXPECT_EQ(FindRasterDamage(image).has_value(), std::string_view(c.name).starts_with("cut ")) << c.name;
  if (!c.pixels.empty()) {
    EXPECT_EQ(PixelsOf(image), c.pixels) << c.name;
  }
}

TEST(NumberTableLoaders, CsvAndPlainText) {
  const Case cases[] = {
      {"csv 4 bits",
       ".csv",
       "1,2,3\n4,5,6\n",
       1,
       4,
       3,
       2,
       {Gray(17), Gray(34), Gray(51), Gray(68), Gray(85), Gray(102)}},
      {"csv comment and blanks", ".csv", "1, 1 ;x\n\n0\t1\n", 1, 1, 2, 2, {White, White, Black, White}},
      {"csv 16 bits", ".csv", "256,0\r\n", 1, 16, 2, 1, {}},
      {"csv negative", ".csv", "-1,2\n", 1, -64, 2, 1, {}},
      {"csv fraction", ".csv", "2.5,1\n", 1, -64, 2, 1, {}},
      {"csv whole fraction", ".csv", "2.0,1\n", 1, 2, 2, 1, {}},
      {"csv exponent", ".csv", "1e3,1\n", 1, -64, 2, 1, {}},
      {"csv word", ".csv", "1,2\nthree\n", 0, 0, 0, 0, {}},
      {"csv words before the numbers", ".csv", "; a picture\n1\n", 0, 0, 0, 0, {}},
      {"csv short rows", ".csv", "1\n1,1,1\n", 1, 1, 3, 2, {White, Black, Black, White, White, White}},
      // Blocks end at empty lines; a line with a single number is no row.
      {"plain two blocks", ".txt", "1 2\n3 4\n\n5 6 7\n9\n", 2, 4, 2, 2, {Gray(17), Gray(34), Gray(51), Gray(68)}},
      {"plain fraction", ".txt", "1.5 2\n", 1, -64, 2, 1, {}},
      {"plain word ends the file", ".txt", "1 2\n\nabc\n3 4\n", 1, 2, 2, 1, {}},
  };
  for (const Case& c : cases) Check(c);
  const ImageObj doubles = LoadPictureBytes(".csv", "-1.5,2.25\n");
  ASSERT_FALSE(doubles.IsEmpty());
  EXPECT_DOUBLE_EQ(doubles.Raster->GetValue2DD(0, 0), -1.5);
  EXPECT_DOUBLE_EQ(doubles.Raster->GetValue2DD(1, 0), 2.25);
}

TEST(PixelListLoader, PositionsAndValues) {
  const Case cases[] = {
      {"largest position", ".txt", "# list\n9,4: (1,2,3)\n1,0: (255,0,0) #FF0000\n", 1, 0, 10, 5, {}},
      {"16 bits", ".txt", "0,0: (65535,0,300)\n", 1, 48, 1, 1, {0x0100FF}},
      {"too large", ".txt", "0,0: (65536,0,0)\n", 0, 0, 0, 0, {}},
      // A line at 0,0 after the first starts the next image.
      {"two images", ".txt", "0,0: (1,1,1)\n1,0: (2,2,2)\n0,0: (3,3,3)\n", 2, 0, 2, 1, {Gray(1), Gray(2)}},
      // ImageMagick writes fractions: they are rounded.
      {"fractions", ".txt", "0,0: (17.9728,19.2,61.5)\n", 1, 0, 1, 1, {0x3E1312}},
      {"broken line keeps what came before", ".txt", "0,0: (1,1,1)\n1,0 (2,2,2)\n", 1, 0, 1, 1, {Gray(1)}},
  };
  for (const Case& c : cases) Check(c);
}

TEST(PnmLoader, KindsDepthsAndScaling) {
  const Case cases[] = {
      // 1 is black in the file, white in the raster; a sample is one character.
      {"P1", ".pbm", "P1\n# c\n3 2\n1 0 1\n010", 1, 1, 3, 2, {Black, White, Black, White, Black, White}},
      {"P4", ".pbm", "P4 3 1\n" + Bytes({0xA0}), 1, 1, 3, 1, {Black, White, Black}},
      {"P2 maximum 15", ".pgm", "P2 2 1 15\n0 15", 1, 4, 2, 1, {Black, White}},
      // Samples are scaled from the maximum to the depth.
      {"P2 maximum 100", ".pgm", "P2 2 1 100\n50 100", 1, 8, 2, 1, {Gray(128), White}},
      {"P5 maximum 15", ".pgm", "P5 2 1 15\n" + Bytes({0, 15}), 1, 8, 2, 1, {Black, White}},
      {"P5 16 bits", ".pgm", "P5 2 1 65535\n" + Bytes({0x12, 0x34, 0xFF, 0xFF}), 1, 16, 2, 1, {Gray(0x12), White}},
      {"P6", ".ppm", "P6 1 1 255\n" + Bytes({1, 2, 3}), 1, 0, 1, 1, {0x030201}},
      {"P6 maximum 65535", ".ppm", "P6 1 1 65535\n" + Bytes({0xFF, 0xFF, 0, 0, 0x80, 0}), 1, 48, 1, 1, {0x8000FF}},
      // Above 255, text colour is still three numbers a pixel.
      {"P3 maximum 65535", ".ppm", "P3 2 1 65535\n65535 0 0  0 0 65535", 1, 48, 2, 1, {0x0000FF, 0xFF0000}},
      {"P3 maximum 255", ".ppm", "P3\n1 1\n255\n1 2 3", 1, 0, 1, 1, {0x030201}},
      {"several images", ".pgm", "P2 1 1 255 7\nP5 1 1 255\n" + Bytes({9}), 2, 8, 1, 1, {Gray(7)}},
      // The row the data holds whole, and no made-up row for the one it holds in part.
      {"cut binary rows", ".pgm", "P5 2 2 255\n" + Bytes({1, 2, 3}), 1, 8, 2, 1, {Gray(1), Gray(2)}},
      {"no final line end", ".pgm", "P2\n1 1\n255\n0", 1, 8, 1, 1, {Black}},
      {"maximum 0", ".pgm", "P2 1 1 0\n0", 0, 0, 0, 0, {}},
      {"width 0", ".pgm", "P2 0 1 255\n", 0, 0, 0, 0, {}},
      {"kind 7", ".pgm", "P7 1 1 255\n0", 0, 0, 0, 0, {}},
  };
  for (const Case& c : cases) Check(c);
}

}  // namespace
