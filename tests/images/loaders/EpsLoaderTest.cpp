// Rasters read back from PostScript: what the EPS writer produces loads as the picture it was
// written from, and the forms other writers use (image procedures, run-length blocks, DisplayImage)
// load as their data say; anything else in the file is skipped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "images/Palette.h"
#include "images/eps/EpsWriter.h"
#include "tests/images/loaders/PictureBytes.h"

namespace {

// Each value is a palette index below 2 to the power of planes, and the steps 5 and 3 make
// neighbours differ along both axes. With 4 planes, pixel (2, 3) holds (10 + 9) % 16 = 3. A single
// plane gets no palette, so that case covers plain gray.
ImageObj Indexed(u32 width, u32 height, int planes) {
  Raster2DBase* raster = MakeRaster2D(width, height, planes);
  const u32 colours = 1u << planes;
  for (u32 y = 0; y < height; ++y)
    for (u32 x = 0; x < width; ++x) raster->SetValue2D(x, y, (x * 5 + y * 3) % colours);
  ImageObj image(raster);
  if (planes > 1) {
    APalette* palette = BuildPalette(colours, 8);
    // 37 is odd, so i * 37 % 256 gives a different red for each of up to 256 entries, and a pixel
    // that comes back with the wrong index shows a wrong colour. Entry 10 is (114, 245, 110).
    for (u32 i = 0; i < colours; ++i) palette->SetRGB(i, {i * 37 % 256, 255 - i, i * 11 % 256, 0});
    image.AttachPalette(palette);
  }
  return image;
}

// Red depends on x alone, green on y alone and blue on both, so swapped channels or axes change
// the pixels. Pixel (3, 2) is (27, 26, 5).
ImageObj Colour(u32 width, u32 height) {
  RgbRaster2DBase* raster = MakeRgbRaster2D(width, height, 8);
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width; ++x) {
      raster->SetR2D(x, y, x * 9 % 256);
      raster->SetG2D(x, y, y * 13 % 256);
      raster->SetB2D(x, y, (x + y) % 256);
    }
  }
  return ImageObj(raster);
}

// Colours and width are compared but not the plane count, so a picture may come back at another
// depth as long as it looks the same.
TEST(EpsLoader, WhatTheWriterWroteLoadsBack) {
  const struct {
    const char* name;
    ImageObj image;
  } cases[] = {
      {"1-bit gray", Indexed(19, 7, 1)},
      {"4-bit palette", Indexed(13, 9, 4)},
      {"8-bit palette", Indexed(40, 30, 8)},
      {"RGB", Colour(23, 11)},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    ASSERT_EQ(WriteImageEPS((dir / "fig.eps").c_str(), c.image), 0) << c.name;
    const ImageObj loaded = LoadPictureBytes(".eps", dir.Read("fig.eps"));
    ASSERT_FALSE(loaded.IsEmpty()) << c.name;
    EXPECT_EQ(loaded.Raster->GetSize(), c.image.Raster->GetSize()) << c.name;
    EXPECT_EQ(PixelsOf(loaded), PixelsOf(c.image)) << c.name;
  }
}

// GetPixelRGB gives red in the low byte.
constexpr u32 Red = 0x0000FF, Blue = 0xFF0000;
// The bounding box stays 4 by 2 while the expected rasters go down to 1 by 1, so the size has to
// come from the raster's own dimension line.
const std::string Head = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 4 2\n";

// In the run-length case a control byte below 80 repeats the next byte control + 1 times, and one
// from 80 up announces control - 7F literal bytes. So 03 00 is four zeros, 80 01 is one literal
// and 81 00 01 is two: seven of the eight pixels. The 900-byte colour map would hold 300 entries,
// more than 8-bit samples can address.
TEST(EpsLoader, RasterForms) {
  const struct {
    const char* name;
    std::string file;
    int planes;  // 0: no raster
    u32 width, height;
    std::vector<u32> pixels;
  } cases[] = {
      {"run-length blocks with a palette",
       Head + "/cmap 6 string def\ncurrentfile cmap readhexstring\nFF0000 0000FF\n4 2 8\n[ 4 0 0 -2 0 2]\n"
              "rlecmapimage\n03 00\n80 01 81 00 01\n",  // the last pixel stays index 0
       8,
       4,
       2,
       {Red, Red, Red, Red, Blue, Red, Blue, Red}},
      {"comment lines around the matrix",
       Head + "% size\n2 2 8\n% mapping matrix\n%  more\n[ 2 0 0 -2 0 2]\n% the procedure\n"
              "{currentfile pix readhexstring pop}\nimage\n00FF\n80 40\n",
       8,
       2,
       2,
       {0x000000, 0xFFFFFF, 0x808080, 0x404040}},
      {"colorimage",
       Head + "1 2 8\n[ 1 0 0 -2 0 2]\n{currentfile pix readhexstring pop}\nfalse 3 colorimage\n102030\nA0B0C0\n",
       24,
       1,
       2,
       {0x302010, 0xC0B0A0}},
      {"DisplayImage (at 0 0, as ImageMagick writes it)",
       Head + "DisplayImage\n0 0\n4 2\n12\n4 2\n1\n1\n1\n8\n000A141E28323C46\nend\n",
       8,
       4,
       2,
       {0x000000, 0x0A0A0A, 0x141414, 0x1E1E1E, 0x282828, 0x323232, 0x3C3C3C, 0x464646}},
      {"a colour map too large is ignored, the raster gray",
       Head + "/cmap 900 string def\ncurrentfile cmap readhexstring\nFF0000\n1 1 8\n[ 1 0 0 -1 0 1]\n"
              "{currentfile pix readhexstring pop}\nimage\n7F\n",
       8,
       1,
       1,
       {0x7F7F7F}},
      {"data cut short keep the rows that fit",
       Head + "2 3 8\n[ 2 0 0 -3 0 3]\n{currentfile pix readhexstring pop}\nimage\n1020\n30",
       8,
       2,
       1,
       {0x101010, 0x202020}},
      {"drawing only", Head + "newpath 0 0 moveto 4 2 lineto stroke\n/x { 1 2 3 } def\nshowpage\n", 0, 0, 0, {}},
      {"no PostScript", "2 2 8\n[ 2 0 0 -2 0 2]\nrlecmapimage\n03 00\n", 0, 0, 0, {}},
      {"a dimension line without matrix", Head + "2 2 8\nrlecmapimage\n03 00\n", 0, 0, 0, {}},
  };
  for (const auto& c : cases) {
    const ImageObj image = LoadPictureBytes(".eps", c.file);
    // An empty object and one without a raster are both accepted here. The continue keeps such
    // cases away from the checks below, which read the raster.
    if (c.planes == 0) {
      EXPECT_TRUE(image.IsEmpty() || image.Raster == nullptr) << c.name;
      continue;
    }
    ASSERT_FALSE(image.IsEmpty()) << c.name;
    ASSERT_NE(image.Raster, nullptr) << c.name;
    EXPECT_EQ(image.Raster->GetPlanes(), c.planes) << c.name;
    EXPECT_EQ(image.Raster->GetSize(), c.width) << c.name;
    // For the data cut short, three bytes at two a row fill one whole row, so the height is 1
    // instead of the declared 3.
    EXPECT_EQ(image.Raster->RowCount(), c.height) << c.name;
    // An empty list leaves the pixels unchecked, so a case can test depth and size alone.
    if (!c.pixels.empty()) {
      EXPECT_EQ(PixelsOf(image), c.pixels) << c.name;
    }
  }
}

}  // namespace
