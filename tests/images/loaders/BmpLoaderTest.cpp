#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "images/ImageFormats.h"
#include "images/loaders/BmpBitmap.h"
#include "images/loaders/BmpLoader.h"
#include "images/loaders/IcoLoader.h"
#include "images/loaders/MetafileBitmaps.h"
#include "images/rasters/RasterSize.h"
#include "tests/images/BmpWriter.h"
#include "tests/images/JpegWriter.h"
#include "tests/images/PngWriter.h"
#include "tests/support/RunProgram.h"
#include "tests/support/Corpus.h"

namespace {

using Loader = ImageObj (*)(const char*);

// Loads the bytes through the loader and checks that nothing was printed.
ImageObj Load(Loader loader, const std::string& bytes) {
  ScratchDir dir;
  dir.Write("p", bytes);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  ImageObj image = loader((dir / "p").c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  return image;
}

// Every pixel's colour as GetPixelRGB gives it (R | G << 8 | B << 16), rows top first.
std::vector<std::vector<u32>> Pixels(const ImageObj& image) {
  std::vector<std::vector<u32>> rows;
  if (image.Raster == nullptr) return rows;
  for (u32 y = 0; y < image.Raster->RowCount(); ++y) {
    rows.emplace_back();
    for (u32 x = 0; x < image.Raster->GetSize(); ++x) rows.back().push_back(GetPixelRGB(image, x, y) & 0xFFFFFF);
  }
  return rows;
}

DibPicture Picture(u16 bits, i32 width, std::vector<std::string> rows) {
  DibPicture p;
  p.width = width;
  p.height = static_cast<i32>(rows.size());
  p.bits = bits;
  p.rows = std::move(rows);
  return p;
}

std::string S(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

struct Case {
  const char* name;
  DibPicture picture;
  int planes;    // of the raster
  bool palette;  // whether the image keeps a palette
  std::vector<std::vector<u32>> pixels;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  {
    DibPicture p = Picture(1, 3, {S({0b1010'0000}), S({0b0100'0000})});
    p.palette = {0x000000, 0xFFFFFF};
    cases.push_back({"1 bit black and white is gray", p, 1, false, {{0xFFFFFF, 0, 0xFFFFFF}, {0, 0xFFFFFF, 0}}});
  }
  {
    DibPicture p = Picture(2, 4, {S({0b00'01'10'11})});
    p.palette = {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF};
    cases.push_back({"2 bit gray ramp", p, 2, false, {{0, 0x555555, 0xAAAAAA, 0xFFFFFF}}});
  }
  {
    // Entries the file does not give are gray (i, i, i).
    DibPicture p = Picture(4, 4, {S({0x01, 0x25})});
    p.coloursUsed = 3;
    p.palette = {0x0000FF, 0x00FF00, 0xFF0000};
    cases.push_back({"4 bit with 3 colours", p, 4, true, {{0xFF0000, 0x00FF00, 0x0000FF, 0x050505}}});
  }
  {
    DibPicture p = Picture(8, 2, {S({2, 0}), S({1, 2})});
    p.headerSize = 12;
    p.palette = {0x102030, 0x405060, 0x708090};
    p.palette.resize(256);  // a core header has no colour count: all 256 entries are there
    cases.push_back({"core header 8 bit", p, 8, true, {{0x908070, 0x302010}, {0x605040, 0x908070}}});
  }
  {
    DibPicture p = Picture(24, 2, {S({1, 2, 3, 4, 5, 6}), S({7, 8, 9, 10, 11, 12})});
    cases.push_back({"24 bit bottom-up", p, 24, false, {{0x010203, 0x040506}, {0x070809, 0x0A0B0C}}});
    p.height = -2;
    cases.push_back({"24 bit top-down", p, 24, false, {{0x010203, 0x040506}, {0x070809, 0x0A0B0C}}});
    p.headerSize = 12;
    p.height = 2;
    cases.push_back({"24 bit core header", p, 24, false, {{0x010203, 0x040506}, {0x070809, 0x0A0B0C}}});
  }
  {
    DibPicture p = Picture(32, 2, {S({1, 2, 3, 0, 4, 5, 6, 0xFF})});
    cases.push_back({"32 bit", p, 32, false, {{0x010203, 0x040506}}});
    p.height = -1;
    cases.push_back({"32 bit top-down", p, 32, false, {{0x010203, 0x040506}}});
  }
  // Uncompressed 16-bit pixels are 5-5-5; bit fields say what they are.
  cases.push_back({"16 bit 5-5-5",
                   Picture(16, 3, {S({0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00})}),
                   24,
                   false,
                   {{0x0000FF, 0x00FF00, 0xFF0000}}});
  {
    DibPicture p = Picture(16, 3, {S({0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00})});
    p.compression = 3;
    p.masks = {0xF800, 0x07E0, 0x001F};
    cases.push_back({"16 bit 5-6-5 fields", p, 24, false, {{0x0000FF, 0x00FF00, 0xFF0000}}});
  }
  {
    DibPicture p = Picture(32, 1, {S({0x11, 0x22, 0x33, 0x44})});
    p.compression = 3;
    p.masks = {0xFF, 0xFF00, 0xFF0000};
    cases.push_back({"32 bit fields red lowest", p, 24, false, {{0x332211}}});
  }
  {
    // A version 4 header with masks inside it, and alpha.
    DibPicture p = Picture(32, 1, {S({0x11, 0x22, 0x33, 0x44})});
    p.headerSize = 108;
    p.compression = 3;
    p.masks = {0xFF00, 0xFF0000, 0xFF000000, 0xFF};
    cases.push_back({"108 header fields with alpha", p, 32, false, {{0x443322}}});
  }
  {
    DibPicture p = Picture(64, 1, {S({0x00, 0x04, 0x00, 0x10, 0xFF, 0x1F, 0x00, 0x00})});
    // 13-bit channels: blue 0x400, green 0x1000, red 0x1FFF become 0x2000, 0x8000, 0xFFF8.
    cases.push_back({"64 bit", p, 64, false, {{0x2080FF}}});
  }
  {
    // Rows end early (0 0), skip (0 2 dx dy), literal runs, end of bitmap (0 1).
    DibPicture p;
    p.width = 4;
    p.height = 3;
    p.bits = 8;
    p.compression = 1;
    p.coloursUsed = 4;
    p.palette = {0, 0x0000FF, 0x00FF00, 0xFF0000};
    p.data = S({2, 1, 0, 0, 0, 2, 1, 0, 1, 2, 0, 0, 0, 3, 3, 2, 1, 0, 0, 1});
    cases.push_back(
        {"RLE8", p, 8, true, {{0x0000FF, 0x00FF00, 0xFF0000, 0}, {0, 0x00FF00, 0, 0}, {0xFF0000, 0xFF0000, 0, 0}}});
    // Cut before its end: the rows decoded stay, the rows never reached are not made up.
    p.data = S({2, 1, 0, 0, 0, 2, 1, 0, 1});
    cases.push_back({"RLE8 cut", p, 8, true, {{0xFF0000, 0xFF0000, 0, 0}}});
    // Its own end of bitmap after one row of three: a few codes give no rows of background.
    p.data = S({2, 1, 0, 1});
    cases.push_back({"RLE8 ended after a row of three, cut", p, 8, true, {{0xFF0000, 0xFF0000, 0, 0}}});
    p.bits = 4;
    p.compression = 2;
    p.data = S({3, 0x12, 0, 0, 0, 5, 0x32, 0x10, 0x30, 0, 0, 1});
    p.coloursUsed = 4;
    // Its end of bitmap comes before the top row: that row is the background, the bitmap is whole.
    cases.push_back(
        {"RLE4", p, 4, true, {{0, 0, 0, 0}, {0x0000FF, 0x00FF00, 0xFF0000, 0}, {0xFF0000, 0x00FF00, 0xFF0000, 0}}});
  }
  {
    // Rows that are not there: only those present.
    DibPicture p = Picture(24, 1, {S({1, 2, 3, 0}), S({4, 5, 6, 0}), S({7, 8, 9, 0})});
    std::string data = EncodeDib(p);
    p.rows.clear();
    p.data = data.substr(40, 8);  // the two bottom rows
    cases.push_back({"24 bit cut", p, 24, false, {{0x040506}, {0x070809}}});
  }
  return cases;
}

TEST(ReadBmpBitmap, HeadersDepthsAndCompressions) {
  for (const Case& c : Cases()) {
    for (bool file : {true, false}) {
      const ImageObj image = file ? Load(LoadBmpImage, EncodeBmp(c.picture)) : Load(LoadDibImage, EncodeDib(c.picture));
      ASSERT_NE(image.Raster, nullptr) << c.name;
      EXPECT_EQ(image.Raster->GetPlanes(), c.planes) << c.name;
      EXPECT_EQ(image.Palette != nullptr, c.palette) << c.name;
      EXPECT_EQ(Pixels(image), c.pixels) << c.name << (file ? " BMP" : " DIB");
      // Only a bitmap whose data ends early is damaged, holding the rows it shows of the 3 it claims.
      const std::optional<RasterDamage> damage = FindRasterDamage(image);
      ASSERT_EQ(damage.has_value(), std::string_view(c.name).ends_with(" cut")) << c.name;
      if (damage) {
        EXPECT_EQ(damage->Claimed, static_cast<u32>(c.picture.height)) << c.name;
        EXPECT_EQ(damage->Held, c.pixels.size()) << c.name;
        // The rows held are the bottom ones of a bitmap stored from the bottom.
        EXPECT_EQ(damage->First, damage->Claimed - damage->Held) << c.name;
      }
    }
  }
}

TEST(ReadBmpBitmap, MasksOfAVersion3HeaderFollowItWhenTheRowsLeaveRoom) {
  DibPicture p = Picture(16, 1, {S({0x1F, 0x00})});
  p.compression = 3;
  p.masks = {0x001F, 0x03E0, 0x7C00};
  // The rows right after the header: no masks, 5-6-5.
  DibPicture none = p;
  none.masks.clear();
  none.rows.clear();
  none.data = S({0x1F, 0x00, 0, 0});
  EXPECT_EQ(Pixels(Load(LoadBmpImage, EncodeBmp(p))), (std::vector<std::vector<u32>>{{0x0000FF}}));
  EXPECT_EQ(Pixels(Load(LoadBmpImage, EncodeBmp(none))), (std::vector<std::vector<u32>>{{0xFF0000}}));
}

TEST(ReadBmpBitmap, JpegCompressedBitmaps) {
  JpegPicture jpeg;
  jpeg.width = 8;
  jpeg.height = 2;
  jpeg.samples.assign(8 * 2 * 3, 0);
  for (u32 i = 0; i < 16; ++i) jpeg.samples[3 * i] = 250;
  DibPicture p;
  p.width = 8;
  p.height = 2;
  p.bits = 24;
  p.compression = 4;
  p.data = EncodeJpeg(jpeg);
  const ImageObj image = Load(LoadBmpImage, EncodeBmp(p));
  ASSERT_NE(image.Raster, nullptr);
  EXPECT_EQ(image.Raster->RowCount(), 2u);
  EXPECT_NEAR(static_cast<int>(GetPixelRGB(image, 7, 1) & 255), 250, 2);
}

TEST(LoadBmpImage, ConcatenatedFilesMakeAChain) {
  const std::string first = EncodeBmp(Picture(24, 1, {S({1, 2, 3})}));
  const std::string second = EncodeBmp(Picture(24, 2, {S({4, 5, 6, 7, 8, 9})}));
  const ImageObj image = Load(LoadBmpImage, first + second + "trailing bytes");
  ASSERT_NE(image.Next, nullptr);
  EXPECT_EQ(image.Next->Next, nullptr);
  EXPECT_EQ(Pixels(image), (std::vector<std::vector<u32>>{{0x010203}}));
  EXPECT_EQ(Pixels(*image.Next), (std::vector<std::vector<u32>>{{0x040506, 0x070809}}));
}

TEST(LoadBmpImage, BadFilesGiveNothingQuickly) {
  DibPicture huge = Picture(24, 60000, {S({1, 2, 3})});
  huge.height = 60000;  // 10 GB of rows claimed, 4 bytes there
  DibPicture rleHuge = huge;
  rleHuge.bits = 8;
  rleHuge.compression = 1;
  rleHuge.rows.clear();
  rleHuge.data = S({0, 1});
  DibPicture planes = Picture(24, 1, {S({1, 2, 3})});
  planes.planes = 2;
  DibPicture depth = Picture(24, 1, {S({1, 2, 3})});
  depth.bits = 3;
  DibPicture badSize = Picture(24, 1, {S({1, 2, 3})});
  badSize.headerSize = 41;
  const std::string good = EncodeBmp(Picture(24, 1, {S({1, 2, 3})}));
  for (const std::string& bad :
       {std::string(), std::string("BM"), good.substr(0, 20), good.substr(0, 53), EncodeBmp(huge), EncodeBmp(rleHuge),
        EncodeBmp(planes), EncodeBmp(depth), EncodeBmp(badSize), "XX" + good.substr(2)})
    EXPECT_TRUE(Load(LoadBmpImage, bad).IsEmpty()) << bad.size();
}

// An icon directory of the pictures, each either a bitmap (height doubled for the mask rows, which
// follow as zeros) or the bytes of a PNG file.
std::string Icon(const std::vector<std::pair<u8, std::string>>& entries) {
  std::string out;
  out += Le16(0);
  out += Le16(1);
  out += Le16(static_cast<u32>(entries.size()));
  u32 offset = static_cast<u32>(6 + 16 * entries.size());
  for (const auto& [width, data] : entries) {
    out += static_cast<char>(width);
    out += std::string(7, '\0');
    out += Le32(static_cast<u32>(data.size()));
    out += Le32(offset);
    offset += static_cast<u32>(data.size());
  }
  for (const auto& entry : entries) out += entry.second;
  return out;
}

std::string IconBitmap(DibPicture p) {
  p.height *= 2;
  const std::size_t rows = p.rows.size();
  for (std::size_t i = 0; i < rows; ++i) p.rows.insert(p.rows.begin(), std::string(p.rows.back().size(), '\0'));
  return EncodeDib(p);
}

TEST(LoadIcoImage, EveryEntryBecomesAnImage) {
  DibPicture mono = Picture(1, 2, {S({0b1000'0000})});
  mono.palette = {0x000000, 0xFFFFFF};
  const DibPicture rgb = Picture(24, 2, {S({1, 2, 3, 4, 5, 6})});
  const DibPicture rgba = Picture(32, 2, {S({1, 2, 3, 0x80, 4, 5, 6, 0xFF})});
  PngPicture png;
  png.width = 2;
  png.height = 1;
  png.colourType = PNG_COLOR_TYPE_RGB;
  png.rows = {{9, 8, 7, 6, 5, 4}};
  const ImageObj icon = Load(
      LoadIcoImage, Icon({{2, IconBitmap(mono)}, {2, IconBitmap(rgb)}, {2, IconBitmap(rgba)}, {2, EncodePng(png)}}));
  std::vector<std::vector<std::vector<u32>>> got;
  for (const ImageObj* at = &icon; at != nullptr; at = at->Next) got.push_back(Pixels(*at));
  const std::vector<std::vector<std::vector<u32>>> want = {
      {{0xFFFFFF, 0}}, {{0x010203, 0x040506}}, {{0x010203, 0x040506}}, {{0x070809, 0x040506}}};
  EXPECT_EQ(got, want);
  // An entry whose header disagrees with the directory ends the icon.
  const ImageObj cut = Load(LoadIcoImage, Icon({{2, IconBitmap(rgb)}, {3, IconBitmap(rgb)}, {2, IconBitmap(rgb)}}));
  EXPECT_FALSE(cut.IsEmpty());
  EXPECT_EQ(cut.Next, nullptr);
  for (const std::string& bad : {std::string(), S({0, 0, 1, 0, 0, 0}), S({0, 0, 2, 0, 1, 0}), Icon({{2, "short"}}),
                                 Icon({{2, IconBitmap(rgb)}}).substr(0, 30)})
    EXPECT_TRUE(Load(LoadIcoImage, bad).IsEmpty()) << bad.size();
}

TEST(MetafileBitmapRecords, ReadTheBitmapAndPlaceIt) {
  DibPicture mono = Picture(1, 2, {S({0b0100'0000})});
  mono.palette = {0x0000FF, 0x00FF00};
  const std::string bitmap = EncodeDib(mono);
  auto words = [](std::initializer_list<int> values) {
    std::string out(4, '\x20');  // the raster operation
    for (int v : values) out += Le16(static_cast<u32>(v));
    return out;
  };
  struct Record {
    const char* name;
    void (*read)(ImageObj&, ByteView&, u64);
    std::string parameters;
    float x, y, width, height;
  };
  const Record records[] = {
      {"StretchDIB", ReadStretchDibRecord, words({0, 1, 2, 0, 0, 40, 30, -20, 10}), 10, -20, 30, 40},
      {"DibStretchBlt", ReadDibStretchBltRecord, words({1, 2, 0, 0, 40, 30, 50, 10}), 10, 10, 30, 40},
      {"DibBitBlt", ReadDibBitBltRecord, words({0, 0, 1, 2, 7, 5}), 5, 7, 2, 1},
  };
  for (const Record& r : records) {
    const std::string bytes = "record" + r.parameters + bitmap;
    ByteView input(bytes);
    ImageObj image;
    r.read(image, input, 6);
    EXPECT_EQ(Pixels(image), (std::vector<std::vector<u32>>{{0xFF0000, 0x00FF00}})) << r.name;
    EXPECT_EQ(image.x, r.x) << r.name;
    EXPECT_EQ(image.y, r.y) << r.name;
    EXPECT_EQ(image.Width, r.width) << r.name;
    EXPECT_EQ(image.Height, r.height) << r.name;
    // Parameters or a header size that are not all there: nothing happens.
    for (std::size_t cut : {bytes.size() - bitmap.size() - 1, bytes.size() - bitmap.size() + 3}) {
      ByteView shortInput(std::string_view(bytes).substr(0, cut));
      ImageObj none;
      r.read(none, shortInput, 6);
      EXPECT_TRUE(none.IsEmpty()) << r.name << " " << cut;
      EXPECT_EQ(none.Width, 0.0f) << r.name;
    }
  }
}

// Chains may not claim more than one picture may: entries that share their data, or bitmaps of a
// few bytes of run-length data, would otherwise multiply it.
TEST(LoadBmpImage, ChainsStayWithinTheRasterLimit) {
  const DibPicture rgb = Picture(24, 2, {S({1, 2, 3, 4, 5, 6})});  // 6 bytes of raster, 8 of row table
  const std::string bmp = EncodeBmp(rgb);
  const std::string icon = Icon({{2, IconBitmap(rgb)}, {2, IconBitmap(rgb)}, {2, IconBitmap(rgb)}});
  const u64 limit = RasterByteLimit();
  SetRasterByteLimit(30);
  const ImageObj bmpChain = Load(LoadBmpImage, bmp + bmp + bmp);
  const ImageObj iconChain = Load(LoadIcoImage, icon);
  SetRasterByteLimit(limit);
  for (const ImageObj* chain : {&bmpChain, &iconChain}) {
    ASSERT_NE(chain->Next, nullptr);
    EXPECT_EQ(chain->Next->Next, nullptr);
  }
}

// 2 bits a pixel, which other programs do not read; its palette is the gray ramp.
TEST(LoadBmpImage, TwoBitCorpusFileIsGray) {
  SKIP_WITHOUT_CORPUS();
  const std::string path = CorpusDir() + "/bmp/pillow-bmpsuite-q_pal2.bmp";
  ScratchDir dir;
  const ImageObj image = LoadImage(path.c_str());
  ASSERT_NE(image.Raster, nullptr);
  ASSERT_EQ(image.Raster->GetSize(), 127u);
  ASSERT_EQ(image.Raster->RowCount(), 64u);
  EXPECT_EQ(image.Palette, nullptr);
  // The file's rows: from offset 70, bottom-up, 32 bytes each, the first pixel in the high bits.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::string bytes(70 + 64 * 32, '\0');
  ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
  u32 differ = 0;
  for (u32 y = 0; y < 64; ++y)
    for (u32 x = 0; x < 127; ++x) {
      const u32 index = (static_cast<u8>(bytes[70 + (63 - y) * 32 + x / 4]) >> (6 - 2 * (x % 4))) & 3;
      if (GetPixelRGB(image, x, y) != index * 85 * 0x010101) ++differ;
    }
  EXPECT_EQ(differ, 0u);
}

}  // namespace
