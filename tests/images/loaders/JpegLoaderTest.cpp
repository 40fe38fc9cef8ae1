#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "images/ExifOrientation.h"
#include "images/ImageFormats.h"
#include "images/loaders/JpegLoader.h"
#include "tests/images/ExifBlock.h"
#include "tests/images/JpegWriter.h"
#include "tests/support/RunProgram.h"

namespace {

// Loads the bytes as a ".jpg" file and checks that nothing was printed.
ImageObj Load(const std::string& bytes) {
  ScratchDir dir;
  dir.Write("p.jpg", bytes);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  ImageObj image = LoadJpegImage((dir / "p.jpg").c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  return image;
}

// A picture of one colour, components samples a pixel.
JpegPicture Flat(u32 width, u32 height, std::vector<u8> pixel) {
  JpegPicture picture;
  picture.width = width;
  picture.height = height;
  picture.components = static_cast<int>(pixel.size());
  for (u32 i = 0; i < width * height; ++i) picture.samples.insert(picture.samples.end(), pixel.begin(), pixel.end());
  return picture;
}

// Bands of 8 rows in different grays, with some noise that makes the entropy-coded data long.
JpegPicture Stripes(u32 width, u32 height, bool progressive) {
  JpegPicture picture;
  picture.width = width;
  picture.height = height;
  picture.components = 3;
  picture.progressive = progressive;
  for (u32 y = 0; y < height; ++y)
    for (u32 x = 0; x < width * 3; ++x) picture.samples.push_back(static_cast<u8>(y / 8 * 24 + (x * 7 + y * 13) % 16));
  return picture;
}

bool Near(u32 got, u32 want) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(static_cast<int>((got >> shift) & 255) - static_cast<int>((want >> shift) & 255)) > 2) return false;
  return true;
}

TEST(JpegLoader, EveryColourSpaceBecomesRgb) {
  struct Case {
    const char* name;
    std::vector<u8> pixel;
    u32 rgb;  // R | G << 8 | B << 16
  };
  const Case cases[] = {
      {"gray", {200}, 0xC8C8C8},
      {"rgb", {200, 100, 30}, 0x1E64C8},
      // Adobe CMYK files store inks inverted: 255 is no ink.
      {"cmyk cyan", {0, 255, 255, 255}, 0xFFFF00},
      {"cmyk no ink", {255, 255, 255, 255}, 0xFFFFFF},
      {"cmyk black", {255, 255, 255, 0}, 0x000000},
      {"cmyk half magenta", {255, 128, 255, 255}, 0xFF80FF},
  };
  for (const Case& c : cases) {
    const ImageObj image = Load(EncodeJpeg(Flat(16, 8, c.pixel)));
    ASSERT_NE(image.Raster, nullptr) << c.name;
    EXPECT_EQ(image.Raster->GetPlanes(), 24) << c.name;
    EXPECT_EQ(image.Raster->GetSize(), 16u) << c.name;
    EXPECT_EQ(image.Raster->RowCount(), 8u) << c.name;
    for (u32 y : {0u, 7u})
      EXPECT_TRUE(Near(GetPixelRGB(image, 15, y), c.rgb)) << c.name << std::hex << " " << GetPixelRGB(image, 15, y);
  }
}

std::string Property(const ImageObj& image, const char* name, u32& index) {
  const ImageProperty* property = image.Properties.FindNext(name, index);
  return property == nullptr ? "(none)" : std::string(reinterpret_cast<const char*>(property->Data), property->Size);
}

TEST(JpegLoader, KeepsExifAndXmpOfApp1Segments) {
  const std::string exif = ExifBlock(true, {{274, 6}});
  const std::string xmpId("http://ns.adobe.com/xap/1.0/\0", 29);
  const std::string packet = "<x:xmpmeta/>";
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string>> markers;
    std::string exif, xmp;
  };
  const std::vector<Case> cases = {
      {"exif", {{JPEG_APP0 + 1, "Exif" + std::string(2, '\0') + exif}}, exif, "(none)"},
      {"xmp", {{JPEG_APP0 + 1, xmpId + packet}}, "(none)", xmpId + packet},
      // Some writers put a blank before the identifier's NUL; the packet is kept after the
      // standard identifier.
      {"xmp with a blank",
       {{JPEG_APP0 + 1, xmpId.substr(0, 28) + std::string(" \0", 2) + packet}},
       "(none)",
       xmpId + packet},
      {"both",
       {{JPEG_APP0 + 1, xmpId + packet}, {JPEG_APP0 + 1, "Exif" + std::string(2, '\0') + exif}},
       exif,
       xmpId + packet},
      // Other APP1 data, and Exif in other segments, are no properties.
      {"others",
       {{JPEG_APP0 + 1, "Other data"},
        {JPEG_APP0 + 3, "Exif" + std::string(2, '\0') + exif},
        {JPEG_APP0 + 15, "x"},
        {JPEG_APP0 + 1, "Exif"}},
       "(none)",
       "(none)"},
  };
  for (const Case& c : cases) {
    JpegPicture picture = Flat(8, 8, {1, 2, 3});
    picture.markers = c.markers;
    const ImageObj image = Load(EncodeJpeg(picture));
    ASSERT_NE(image.Raster, nullptr) << c.name;
    u32 exifAt = 0, xmpAt = 0;
    EXPECT_EQ(Property(image, "Exif", exifAt), c.exif) << c.name;
    EXPECT_EQ(Property(image, "XMP", xmpAt), c.xmp) << c.name;
    EXPECT_EQ(Property(image, "Exif", exifAt), "(none)") << c.name;
    EXPECT_EQ(Property(image, "XMP", xmpAt), "(none)") << c.name;
  }
}

TEST(JpegLoader, ExifOrientationTurnsThePictureUpright) {
  // Left half black, right half white, stored turned a quarter counter-clockwise (orientation 6).
  JpegPicture picture = Flat(16, 8, {0, 0, 0});
  for (u32 y = 0; y < 8; ++y)
    for (u32 x = 8; x < 16; ++x)
      for (int c = 0; c < 3; ++c) picture.samples[(y * 16 + x) * 3 + c] = 255;
  picture.markers = {{JPEG_APP0 + 1, "Exif" + std::string(2, '\0') + ExifBlock(false, {{274, 6}})}};
  ScratchDir dir;
  dir.Write("p.jpeg", EncodeJpeg(picture));
  ImageObj image = LoadImage((dir / "p.jpeg").c_str());
  ApplyExifOrientation(image);
  ASSERT_NE(image.Raster, nullptr);
  EXPECT_EQ(image.Raster->GetSize(), 8u);
  EXPECT_EQ(image.Raster->RowCount(), 16u);
  // Turned clockwise: the stored left half is now on top.
  EXPECT_TRUE(Near(GetPixelRGB(image, 3, 2), 0));
  EXPECT_TRUE(Near(GetPixelRGB(image, 3, 13), 0xFFFFFF));
}

TEST(JpegLoader, DamagedDataKeepsTheRowsBeforeTheDamage) {
  for (bool progressive : {false, true}) {
    const std::string whole = EncodeJpeg(Stripes(16, 64, progressive));
    const ImageObj full = Load(whole);
    ASSERT_NE(full.Raster, nullptr);
    // Cut in the middle of the entropy-coded data of the (last) scan.
    const std::string::size_type scan = whole.rfind("\xFF\xDA");
    ASSERT_NE(scan, std::string::npos);
    const ImageObj cut = Load(whole.substr(0, scan + (whole.size() - scan) / 2));
    ASSERT_NE(cut.Raster, nullptr) << progressive;
    ASSERT_EQ(cut.Raster->RowCount(), 64u);
    if (!progressive) {
      EXPECT_EQ(GetPixelRGB(cut, 5, 3), GetPixelRGB(full, 5, 3));
    }
    // A second frame header inside the data is an error of the library: the rows decoded before
    // it stay (a progressive picture has none yet: it is read whole before its first row).
    std::string twoFrames = whole;
    twoFrames.insert(scan + (whole.size() - scan) / 2, "\xFF\xC0\x00\x02", 4);
    const ImageObj broken = Load(twoFrames);
    if (!progressive) {
      ASSERT_NE(broken.Raster, nullptr);
      EXPECT_EQ(GetPixelRGB(broken, 5, 3), GetPixelRGB(full, 5, 3));
    }
  }
  const std::string good = EncodeJpeg(Flat(8, 8, {9, 9, 9}));
  const std::string::size_type frame = good.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  std::string huge = good;
  huge.replace(frame + 5, 4, "\xFF\xF0\xFF\xF0");  // 65520 x 65520: beyond the raster limit
  std::string runsPast = good;
  runsPast.insert(2,
                  "\xFF\xE1\xFF\xF0"
                  "Exif\0\0II",
                  12);  // an APP1 segment longer than the file
  for (const std::string& bad : {std::string(), std::string("not a picture"), std::string("\xFF\xD8\xFF", 3),
                                 good.substr(0, frame + 4), huge, runsPast}) {
    const ImageObj image = Load(bad);
    EXPECT_TRUE(image.IsEmpty()) << bad.size();
    u32 index = 0;
    EXPECT_EQ(image.Properties.FindNext("Exif", index), nullptr);
  }
}

TEST(DecodeJpegRaster, DecodesFromTheCursorToTheEnd) {
  const std::string bytes = "BM junk" + EncodeJpeg(Flat(8, 4, {250, 0, 0}));
  ByteView view(bytes);
  view.Skip(7);
  std::unique_ptr<Raster2DBase> raster(DecodeJpegRaster(view));
  ASSERT_NE(raster, nullptr);
  EXPECT_EQ(raster->GetSize(), 8u);
  EXPECT_EQ(raster->RowCount(), 4u);
  EXPECT_TRUE(Near(raster->GetValue2D(7, 3), 0x0000FA));
  EXPECT_EQ(DecodeJpegRaster(ByteView(bytes)), nullptr);
}

}  // namespace
