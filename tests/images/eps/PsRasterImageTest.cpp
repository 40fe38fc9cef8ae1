// Rasters of every depth and kind as PostScript image data.
#include "images/eps/PsRasterImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <memory>
#include <string>

#include "images/ImageObj.h"
#include "images/vector/VectorRaster.h"

namespace {

// What PsRasterImage writes, captured in memory.
std::string Written(Raster2DBase* raster, APalette* palette, int kind, float cx = 5, float cy = 5, float hw = 5,
                    float hh = 5, float angle = 0) {
  // open_memstream gives a valid buffer and size only after a flush or close, so the file is
  // closed before the text is copied. The buffer then belongs to the caller and is freed here;
  // raster and palette stay with the test.
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* file = open_memstream(&buffer, &size);
  PsRasterImage(file, raster, palette, cx, cy, hw, hh, angle, kind);
  std::fclose(file);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

// The data lines after the image operator, up to "grestore".
std::string Data(const std::string& ps) {
  // This pattern also matches the end of colorimage and rlecmapimage, so it finds the start of the
  // data for all three operators. The 6 skipped characters are the word and its newline.
  std::size_t at = ps.find("image\n");
  if (at == std::string::npos) at = ps.find("rlecmapimage\n") + 7;
  return ps.substr(at + 6, ps.find("\ngrestore") - at - 6);
}

// Rows are padded to whole bytes: ten 1-bit samples take 2 bytes, FFC0, with six zero bits at the
// end, and ten 2-bit samples take 3. Samples deeper than 8 bits are written as 8 bits from their
// high byte, so 0x1234 gives 12.
TEST(PsRasterImage, GrayDepths) {
  const struct {
    int planes;
    u32 value;  // stored in every sample
    const char* pixLine;
    const char* dims;
    const char* row;
  } cases[] = {
      {1, 1, "/pix 2 string def", "10 2 1", "FFC0"},
      {2, 2, "/pix 3 string def", "10 2 2", "AAAAA0"},
      {4, 9, "/pix 5 string def", "10 2 4", "9999999999"},
      {8, 200, "/pix 10 string def", "10 2 8", "C8C8C8C8C8C8C8C8C8C8"},
      {16, 0x1234, "/pix 10 string def", "10 2 8", "12121212121212121212"},
      {32, 0xAB000000, "/pix 10 string def", "10 2 8", "ABABABABABABABABABAB"},
      {64, 0x7F000000, "/pix 10 string def", "10 2 8", "7F7F7F7F7F7F7F7F7F7F"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<Raster2DBase> raster(MakeRaster2D(10, 2, c.planes));
    for (u32 y = 0; y < 2; ++y)
      for (u32 x = 0; x < 10; ++x) raster->SetValue2D(x, y, c.value);
    const std::string ps = Written(raster.get(), nullptr, ImageGray);
    EXPECT_NE(ps.find(c.pixLine), std::string::npos) << c.planes << ps;
    // The negative height in the matrix makes the first data row the top row of the picture.
    EXPECT_NE(ps.find(std::string("% dimensions of data\n") + c.dims + "\n% mapping matrix\n[ 10 0 0 -2 0 2]"),
              std::string::npos)
        << c.planes;
    EXPECT_NE(ps.find("{currentfile pix readhexstring pop}\nimage\n"), std::string::npos);
    EXPECT_EQ(Data(ps), std::string(c.row) + "\n" + c.row + "\n") << c.planes;
  }
}

// Negative plane counts ask for floating samples. The smallest value maps to 00 and the largest to
// FF: from -32.5 to 100 the span is 132.5, so 33.75 lies exactly halfway and gives 80.
TEST(PsRasterImage, FloatingGraySpansItsOwnRange) {
  for (int planes : {-32, -64}) {
    std::unique_ptr<Raster2DBase> raster(MakeRaster2D(3, 1, planes));
    raster->SetValue2DD(0, 0, -32.5);
    raster->SetValue2DD(1, 0, 100.0);
    raster->SetValue2DD(2, 0, 33.75);
    EXPECT_EQ(Data(Written(raster.get(), nullptr, ImageGray)), "00FF80\n") << planes;
  }
}

// Every colour depth comes down to three 8-bit components, so two pixels take 6 bytes whatever the
// raster stores, and alpha is left out.
TEST(PsRasterImage, ColourDepths) {
  const struct {
    const char* name;
    std::function<Raster2DBase*()> make;
    const char* pixLine;
  } cases[] = {
      {"RGB 8", [] { return MakeRgbRaster2D(2, 1, 8); }, "/pix 6 string def"},
      {"RGB 5-6-5", [] { return MakeRgbRaster2D(2, 1, 5); }, "/pix 6 string def"},
      {"RGB 16", [] { return MakeRgbRaster2D(2, 1, 16); }, "/pix 6 string def"},
      {"RGB 32", [] { return MakeRgbRaster2D(2, 1, 32); }, "/pix 6 string def"},
      {"RGBA 8", [] { return MakeRgbaRaster2D(2, 1, 8); }, "/pix 6 string def"},
      {"RGBA 16", [] { return MakeRgbaRaster2D(2, 1, 16); }, "/pix 6 string def"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<Raster2DBase> raster(c.make());
    RgbRecord white;
    // All bits set reaches full intensity at each depth; the first pixel is not written and stays
    // black.
    white.R = white.G = white.B = 0xFFFFFFFF;
    raster->SetRGB2D(1, 0, white);
    const std::string ps = Written(raster.get(), nullptr, ImageTrueColour);
    EXPECT_NE(ps.find(c.pixLine), std::string::npos) << c.name << ps;
    EXPECT_NE(ps.find("\n2 1 8\n"), std::string::npos) << c.name;
    EXPECT_NE(ps.find("{currentfile pix readhexstring pop}\nfalse 3 colorimage\n"), std::string::npos) << c.name;
    EXPECT_EQ(Data(ps), "000000FFFFFF\n") << c.name;
  }
}

// 300 gray samples are 600 hex digits, broken as 254 + 254 + 92. For RGB a line ends on a whole
// pixel: 252 digits are 42 pixels of 6, and the last 8 pixels fill 48. The breaks are a carriage
// return and a newline, the row's end a newline alone.
TEST(PsRasterImage, LongRowsBreakTheirLines) {
  std::unique_ptr<Raster2DBase> gray(MakeRaster2D(300, 1, 8));
  const std::string data = Data(Written(gray.get(), nullptr, ImageGray));
  EXPECT_EQ(data, std::string(254, '0') + "\r\n" + std::string(254, '0') + "\r\n" + std::string(92, '0') + "\n");
  std::unique_ptr<Raster2DBase> rgb(MakeRgbRaster2D(50, 1, 16));
  EXPECT_EQ(Data(Written(rgb.get(), nullptr, ImageTrueColour)),
            std::string(252, '0') + "\r\n" + std::string(48, '0') + "\n");
}

TEST(PsRasterImage, ColourMapIsPaddedToTheDepth) {
  std::unique_ptr<Raster2DBase> raster(MakeRaster2D(300, 1, 8));
  // Neighbouring indices differ throughout, so there are no runs to shorten and the encoder must
  // emit literal blocks.
  for (u32 x = 0; x < 300; ++x) raster->SetValue2D(x, 0, x % 4);
  APalette* palette = BuildPalette(4, 8);
  palette->SetRGB(1, {255, 0, 0, 0});
  palette->SetRGB(3, {1, 2, 3, 0});
  const std::string ps = Written(raster.get(), palette, ImageIndexed);
  // An 8-bit raster can address 256 entries, so the map takes 256 * 3 = 768 bytes although the
  // palette has 4; the missing entries are written as black.
  EXPECT_NE(ps.find("/cmap 768 string def"), std::string::npos);
  EXPECT_NE(ps.find("readhexstring\n000000 FF0000 000000 010203 000000 "), std::string::npos);
  EXPECT_NE(ps.find("\npop pop  % lose return values from readhexstring\n"), std::string::npos);
  EXPECT_NE(ps.find("/pix 300 string def"), std::string::npos);
  EXPECT_NE(ps.find("\nrlecmapimage\n"), std::string::npos);
  // Blocks of 128, 128 and 44 literal indices; lines of at most 252 hex characters.
  std::string expected = "FF";
  for (u32 x = 0; x < 300; ++x) {
    // A literal block opens with 127 plus its length: 128 gives FF, and the final 44 gives 171,
    // which is AB.
    if (x == 128) expected += "FF";
    if (x == 256) expected += "AB";
    expected += "0" + std::to_string(x % 4);
  }
  const std::string data = Data(ps);
  std::string joined;
  std::size_t longest = 0, line = 0;
  // Takes the line breaks out before comparing, so the encoding and the line length are checked
  // apart.
  for (char c : data) {
    if (c == '\n') {
      longest = std::max(longest, line);
      line = 0;
    } else {
      joined += c;
      ++line;
    }
  }
  EXPECT_EQ(joined, expected);
  EXPECT_EQ(longest, 252u);
  // PsRasterImage only borrows the palette, so the test frees it.
  delete palette;
}

// With 4-bit indices no colour map is written; each pixel is looked up and sent as RGB. Of 16-bit
// palette values the high byte counts, so ABCD, 1234 and FF00 become AB, 12 and FF.
TEST(PsRasterImage, WidePalettesGiveTheHighByte) {
  std::unique_ptr<Raster2DBase> raster(MakeRaster2D(2, 1, 4));
  raster->SetValue2D(1, 0, 1);
  APalette* palette = BuildPalette(16, 16);
  palette->SetRGB(1, {0xABCD, 0x1234, 0xFF00, 0});
  const std::string ps = Written(raster.get(), palette, ImageIndexed);
  EXPECT_EQ(ps.find("cmap"), std::string::npos);
  EXPECT_NE(ps.find("false 3 colorimage"), std::string::npos);
  EXPECT_EQ(Data(ps), "000000AB12FF\n");
  delete palette;
}

TEST(PsRasterImage, PlacementLines) {
  std::unique_ptr<Raster2DBase> raster(MakeRaster2D(2, 2, 8));
  raster->SetValue2D(0, 0, 1);
  // An angle of 0.00001 counts as none, while 0.00002 below is written out. The lower left corner
  // is 5 - 5 = 0 both ways, so its translate line is left out too.
  const std::string flat = Written(raster.get(), nullptr, ImageGray, 5, 5, 5, 5, 0.00001f);
  EXPECT_EQ(flat.find("rotate"), std::string::npos);
  EXPECT_EQ(flat.find("lower left"), std::string::npos);
  const std::string turned = Written(raster.get(), nullptr, ImageGray, 5, 6, 5, 5, 0.00002f);
  EXPECT_NE(turned.find("\ngsave\n5.00 6.00 translate\n2e-05 rotate\n-5.00 -6.00 translate"), std::string::npos);
  // The corner is the centre less the half sizes: 5 - 5 = 0 and 6 - 5 = 1.
  EXPECT_NE(turned.find("\n% lower left corner\n0.00 1.00 translate\n"), std::string::npos);
  // A negative half width reverses each row in the data, so 0100 becomes 0001; a negative half
  // height, further down, swaps the rows. The raster must hold its old samples again afterwards,
  // as the caller goes on using it.
  const std::string mirrored = Written(raster.get(), nullptr, ImageGray, 5, 5, -5, 5);
  EXPECT_NE(mirrored.find("-10.00 10.00 scale"), std::string::npos);
  EXPECT_EQ(Data(mirrored), "0001\n0000\n");
  EXPECT_EQ(raster->GetValue2D(0, 0), 1u);  // back as it came
  const std::string flipped = Written(raster.get(), nullptr, ImageGray, 5, 5, 5, -5);
  EXPECT_EQ(Data(flipped), "0000\n0100\n");
  EXPECT_EQ(raster->GetValue2D(0, 0), 1u);
  // A null raster or one without pixels writes nothing at all, not even the gsave.
  EXPECT_EQ(Written(nullptr, nullptr, ImageGray), "");
  std::unique_ptr<Raster2DBase> empty(MakeRaster2D(0, 0, 8));
  EXPECT_EQ(Written(empty.get(), nullptr, ImageGray), "");
}

// The constructor takes the centre and the full size, while the writer wants half sizes: 100 - 20
// / 2 = 90 and 50 - 10 / 2 = 45 give the corner, and the scale is again the full 20 by 10.
TEST(PsRasterImage, PlacedRasterWritesItsHalfSizes) {
  Raster2DBase* raster = MakeRaster2D(2, 2, 8);
  VectorRaster placed(raster, 100, 50, 20, 10, 0);
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* file = open_memstream(&buffer, &size);
  placed.WriteToFile(file, nullptr);
  std::fclose(file);
  const std::string ps(buffer, size);
  std::free(buffer);
  EXPECT_EQ(ps.find("rotate"), std::string::npos);
  EXPECT_NE(ps.find("\n% lower left corner\n90.00 45.00 translate\n"), std::string::npos);
  EXPECT_NE(ps.find("20.00 10.00 scale"), std::string::npos);
  EXPECT_EQ(placed.ImageType(), ImageGray);
  // A gray raster asks for no prolog procedure. Attaching a palette changes the image type, and
  // with it the feature bits asked for.
  u32 features = 0;
  placed.PrologFeatures(features);
  EXPECT_EQ(features, 0u);
  APalette* palette = BuildPalette(256, 8);
  palette->SetRGB(0, {9, 9, 9, 0});
  placed.AttachPalette(palette);
  EXPECT_EQ(placed.ImageType(), ImageIndexed);
  placed.PrologFeatures(features);
  EXPECT_EQ(features, 0x4u);
}

}  // namespace
