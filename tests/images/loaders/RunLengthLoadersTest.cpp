// The run-length formats (CUT, MacPaint, PCX, PDB, TGA): depths and palettes, row orders, the
// decoders' runs across rows, and files that end inside their data or claim what they do not hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/images/loaders/PictureBytes.h"

namespace {

// ---- CUT ----

// A CUT row: its length, the packets, the ending 0.
std::string CutRow(const std::string& packets) { return Le16(static_cast<u32>(packets.size()) + 1) + packets + '\0'; }

std::string CutPalette(u32 entries, u32 firstRed) {
  std::string pal = "AH";
  pal.resize(12);
  pal += Le16(entries);
  pal.resize(40);
  for (u32 i = 0; i < entries; ++i) {
    // Entries do not cross the 512-byte blocks.
    if (512 - pal.size() % 512 < 6) pal.resize((pal.size() / 512 + 1) * 512);
    pal += Le16(firstRed + i) + Le16(0) + Le16(i & 0xFF);
  }
  return pal;
}

ImageObj LoadCut(const std::string& cut, const std::string& pal) {
  ScratchDir dir;
  dir.Write("p.cut", cut);
  if (!pal.empty()) dir.Write("p.PAL", pal);
  return LoadImage((dir / "p.cut").c_str());
}

TEST(CutLoader, TheFirstRowTellsTheDepth) {
  struct Case {
    const char* name;
    u32 width;
    std::string row;
    int planes;  // 0: no image
  };
  const Case cases[] = {
      {"8 bits", 4, CutRow(Bytes({0x84, 7})), 8},
      {"4 bits", 8, CutRow(Bytes({0x84, 0x12})), 4},
      {"1 bit", 32, CutRow(Bytes({0x02, 0xF0, 0x0F, 0x82, 0xAA})), 1},
      {"neither", 6, CutRow(Bytes({0x84, 7})), 0},
      {"row length wrong", 4, Le16(9) + Bytes({0x84, 7, 0}), 0},
  };
  for (const Case& c : cases) {
    const std::string file = Le16(c.width) + Le16(2) + Le16(0) + c.row + c.row;
    const ImageObj image = LoadCut(file, "");
    if (c.planes == 0) {
      EXPECT_TRUE(image.IsEmpty()) << c.name;
      continue;
    }
    ASSERT_FALSE(image.IsEmpty()) << c.name;
    EXPECT_EQ(image.Raster->GetPlanes(), c.planes) << c.name;
    EXPECT_EQ(image.Raster->RowCount(), 2u) << c.name;
  }
  // Runs and literals; a file cut inside the second row keeps what was decoded.
  const std::string rows = CutRow(Bytes({0x83, 9, 0x01, 5})) + Le16(3) + Bytes({0x02, 1});
  const ImageObj cut = LoadCut(Le16(4) + Le16(2) + Le16(0) + rows, "");
  ASSERT_FALSE(cut.IsEmpty());
  EXPECT_EQ(PixelsOf(cut), (std::vector<u32>{Gray(9), Gray(9), Gray(9), Gray(5), Gray(1), 0, 0, 0}));
}

TEST(CutLoader, TheSidePaletteFillsAtMostTheDepthsEntries) {
  const std::string file = Le16(2) + Le16(1) + Le16(0) + CutRow(Bytes({0x02, 0, 254}));
  // 255 entries: 0 to 254 are filled, 255 stays black.
  const ImageObj image = LoadCut(file, CutPalette(255, 1));
  ASSERT_NE(image.Palette, nullptr);
  EXPECT_EQ(image.Palette->GetValue(0), 1u);
  EXPECT_EQ(image.Palette->GetValue(254), 255u | 254u << 16);
  EXPECT_EQ(image.Palette->GetValue(255), 0u);
  // More entries than the depth holds: the palette keeps its 2^depth entries and nothing beyond.
  const std::string fourBits = Le16(4) + Le16(1) + Le16(0) + CutRow(Bytes({0x82, 0x01}));
  const ImageObj small = LoadCut(fourBits, CutPalette(300, 0));
  ASSERT_NE(small.Palette, nullptr);
  EXPECT_EQ(small.Palette->GetSize(), 16u);
  EXPECT_EQ(small.Palette->GetValue(15), 15u | 15u << 16);
}

// ---- MacPaint ----

TEST(MacPaintLoader, PackBitsRowsFlowIntoA576By720Picture) {
  std::string file(512, '\0');
  // Row 0: 72 bytes 0xFF (black) as a run of 72; row 1: a literal 0x80, then 71 white bytes.
  file += Bytes({257 - 72, 0xFF, 0, 0x80, 257 - 71, 0x00});
  const ImageObj image = LoadPictureBytes(".mac", file);
  ASSERT_FALSE(image.IsEmpty());
  EXPECT_EQ(image.Raster->GetSize(), 576u);
  EXPECT_EQ(image.Raster->RowCount(), 720u);
  EXPECT_EQ(GetPixelRGB(image, 575, 0), Black);
  EXPECT_EQ(GetPixelRGB(image, 0, 1), Black);
  EXPECT_EQ(GetPixelRGB(image, 1, 1), White);
  // Rows the cut file did not reach stay as the raster was made.
  EXPECT_EQ(GetPixelRGB(image, 0, 2), Black);
  // With a MacBinary header the data start at 640.
  std::string macBinary(640, '\0');
  macBinary[1] = 5;
  macBinary += Bytes({257 - 72, 0xFF});
  const ImageObj shifted = LoadPictureBytes(".mac", macBinary);
  ASSERT_FALSE(shifted.IsEmpty());
  EXPECT_EQ(GetPixelRGB(shifted, 0, 0), Black);
  EXPECT_EQ(GetPixelRGB(shifted, 0, 1), Black);
  EXPECT_TRUE(LoadPictureBytes(".mac", "\x01" + file.substr(1)).IsEmpty());
}

// ---- PCX ----

std::string PcxHeader(int encoding, int bits, u32 xmin, u32 xmax, u32 height, int planes, u32 lineBytes,
                      const std::string& colours = "") {
  std::string h = Bytes({10, 5, encoding, bits}) + Le16(xmin) + Le16(0) + Le16(xmax) + Le16(height - 1) + Le32(0);
  std::string table = colours;
  table.resize(48);
  h += table + '\0' + static_cast<char>(planes) + Le16(lineBytes);
  h.resize(128);
  return h;
}

TEST(PcxLoader, PlanesDepthsAndPalettes) {
  struct Case {
    const char* name;
    std::string file;
    int planes;  // 0: no image
    std::vector<u32> pixels;
  };
  const std::string sixteen = Bytes({0, 0, 0, 255, 0, 0, 0, 255, 0, 255, 255, 0, 0, 0, 255});
  std::string palette256 = "\x0C";
  for (u32 i = 0; i < 256; ++i) palette256 += Bytes({static_cast<int>(i), 0, 0});
  const Case cases[] = {
      {"8 bits with palette", PcxHeader(1, 8, 0, 1, 1, 1, 2) + Bytes({0xC2, 7}) + palette256, 8, {7, 7}},
      {"8 bits without the byte 12", PcxHeader(1, 8, 0, 1, 1, 1, 2) + Bytes({0xC2, 7}), 8, {Gray(7), Gray(7)}},
      {"RGB planes", PcxHeader(1, 8, 0, 1, 1, 3, 2) + Bytes({1, 2, 3, 4, 5, 6}), 24, {0x050301, 0x060402}},
      {"uncompressed 1 bit",
       PcxHeader(0, 1, 0, 9, 1, 1, 2) + Bytes({0x80, 0x40}),
       1,
       {White, Black, Black, Black, Black, Black, Black, Black, Black, White}},
      // A run continues into the next row.
      {"run across rows",
       PcxHeader(1, 8, 0, 1, 2, 1, 2) + Bytes({0xC3, 9, 4}),
       8,
       {Gray(9), Gray(9), Gray(9), Gray(4)}},
      {"cut data", PcxHeader(1, 8, 0, 1, 2, 1, 2) + Bytes({0xC3, 9}), 8, {Gray(9), Gray(9), Gray(9), Black}},
      {"right edge left of the left", PcxHeader(1, 8, 5, 4, 1, 1, 2) + Bytes({0xC2, 7}), 0, {}},
      {"encoding 2", PcxHeader(2, 8, 0, 1, 1, 1, 2) + Bytes({0xC2, 7}), 0, {}},
  };
  for (const Case& c : cases) {
    const ImageObj image = LoadPictureBytes(".pcx", c.file);
    if (c.planes == 0) {
      EXPECT_TRUE(image.IsEmpty()) << c.name;
      continue;
    }
    ASSERT_FALSE(image.IsEmpty()) << c.name;
    EXPECT_EQ(image.Raster->GetPlanes(), c.planes) << c.name;
    EXPECT_EQ(PixelsOf(image), c.pixels) << c.name;
  }
  // A depth that no raster has is read into the next one, within the line the file gives.
  EXPECT_FALSE(LoadPictureBytes(".pcx", PcxHeader(1, 3, 0, 7, 1, 1, 3) + Bytes({1, 2, 3})).IsEmpty());
  // 1 bit in 4 planes: plane p is bit p of the index, the header's 16 colours the palette. Pixel 0
  // has planes 0 and 2 set (index 5), pixel 1 plane 1 (index 2).
  const ImageObj sixteenColours = LoadPictureBytes(
      ".pcx", PcxHeader(1, 1, 0, 1, 1, 4, 1, sixteen + std::string(33, '\x10')) + Bytes({0x80, 0x40, 0x80, 0x00}));
  ASSERT_FALSE(sixteenColours.IsEmpty());
  ASSERT_NE(sixteenColours.Palette, nullptr);
  EXPECT_EQ(sixteenColours.Raster->GetValue2D(0, 0), 5u);
  EXPECT_EQ(sixteenColours.Raster->GetValue2D(1, 0), 2u);
  EXPECT_EQ(GetPixelRGB(sixteenColours, 1, 0), 0x00FF00u);  // entry 2: green
}

// ---- PDB ----

std::string Pdb(int version, int type, u32 width, u32 height, const std::string& data, const std::string& comment) {
  std::string file(60, '\0');
  file += "vIMGView" + std::string(8, '\0') + Be16(comment.empty() ? 1 : 2);
  const u32 image = 78 + (comment.empty() ? 8 : 16);
  file += Be32(image) + Bytes({0x40, 0x6F, 0x80, 0});
  if (!comment.empty()) file += Be32(image + 58 + static_cast<u32>(data.size())) + Bytes({0x40, 0x6F, 0x80, 1});
  std::string header(32, '\0');
  header += Bytes({version, type}) + std::string(20, '\0') + Be16(width) + Be16(height);
  return file + header + data + comment;
}

TEST(PdbLoader, CompressedAndPlainGiveTheSameRaster) {
  // Type 0: four grays, 2 bits; 0 is white in the file.
  const ImageObj plain = LoadPictureBytes(".pdb", Pdb(0, 0, 8, 2, Bytes({0x1B, 0x00, 0xFF, 0xFF}), "note"));
  const ImageObj packed = LoadPictureBytes(".pdb", Pdb(1, 0, 8, 2, Bytes({1, 0x1B, 0x00, 129, 0xFF}), ""));
  ASSERT_FALSE(plain.IsEmpty());
  EXPECT_EQ(plain.Raster->GetPlanes(), 2);
  EXPECT_EQ(PixelsOf(plain), PixelsOf(packed));
  EXPECT_EQ(GetPixelRGB(plain, 0, 0), White);
  EXPECT_EQ(GetPixelRGB(plain, 3, 0), Black);
  u32 at = 0;
  const ImageProperty* comment = plain.Properties.FindNext("comment", at);
  ASSERT_NE(comment, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(comment->Data), comment->Size), "note");
  EXPECT_EQ(LoadPictureBytes(".pdb", Pdb(0, 2, 2, 1, Bytes({0xF0}), "")).Raster->GetPlanes(), 4);
  EXPECT_TRUE(LoadPictureBytes(".pdb", Pdb(2, 0, 8, 1, Bytes({0, 0}), "")).IsEmpty());
}

// ---- TGA ----

std::string TgaHeader(int mapType, int type, u32 mapFirst, u32 mapLength, int mapBits, u32 width, u32 height, int depth,
                      int descriptor, const std::string& id = "") {
  return static_cast<char>(id.size()) + Bytes({mapType, type}) + Le16(mapFirst) + Le16(mapLength) +
         static_cast<char>(mapBits) + Le32(0) + Le16(width) + Le16(height) + Bytes({depth, descriptor}) + id;
}

TEST(TgaLoader, RowOrdersAndInterleaves) {
  // Gray rows 0, 1, 2 ... of the file: where each ends in the raster.
  struct Case {
    const char* name;
    u32 height;
    int descriptor;
    std::vector<u32> rowOfFileRow;
  };
  const Case cases[] = {
      {"bottom up", 3, 0, {2, 1, 0}},
      {"top down", 3, 0x20, {0, 1, 2}},
      {"two-way", 4, 0x40, {3, 1, 2, 0}},
      {"four-way", 6, 0x80, {5, 1, 4, 0, 3, 2}},
  };
  for (const Case& c : cases) {
    std::string file = TgaHeader(0, 3, 0, 0, 0, 1, c.height, 8, c.descriptor, "id");
    for (u32 i = 0; i < c.height; ++i) file += static_cast<char>(10 * (i + 1));
    const ImageObj image = LoadPictureBytes(".tga", file);
    ASSERT_FALSE(image.IsEmpty()) << c.name;
    for (u32 i = 0; i < c.height; ++i)
      EXPECT_EQ(GetPixelRGB(image, 0, c.rowOfFileRow[i]), Gray(10 * (i + 1))) << c.name;
  }
  // Descriptor bit 4: right to left.
  const ImageObj mirrored = LoadPictureBytes(".tga", TgaHeader(0, 3, 0, 0, 0, 2, 1, 8, 0x10) + Bytes({1, 2}));
  EXPECT_EQ(PixelsOf(mirrored), (std::vector<u32>{Gray(2), Gray(1)}));
}

TEST(TgaLoader, PixelKindsAndRunLength) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<u32> pixels;
  };
  const Case cases[] = {
      {"24 bits", TgaHeader(0, 2, 0, 0, 0, 2, 1, 24, 0x20) + Bytes({1, 2, 3, 4, 5, 6}), {0x010203, 0x040506}},
      {"32 bits", TgaHeader(0, 2, 0, 0, 0, 2, 1, 32, 0x20) + Bytes({1, 2, 3, 255, 4, 5, 6, 0}), {0x010203, 0x040506}},
      {"32 bits run-length",
       TgaHeader(0, 10, 0, 0, 0, 2, 1, 32, 0x20) + Bytes({0x81, 1, 2, 3, 255}),
       {0x010203, 0x010203}},
      // 16-bit true colour: 5-5-5 red, green, blue.
      {"16 bits", TgaHeader(0, 2, 0, 0, 0, 2, 1, 16, 0x20) + Le16(0x7C00) + Le16(0x001F), {0x0000FF, 0xFF0000}},
      // Gray with alpha: the gray byte is the picture.
      {"gray and alpha", TgaHeader(0, 3, 0, 0, 0, 2, 1, 16, 0x20) + Bytes({40, 255, 80, 0}), {Gray(40), Gray(80)}},
      // Packets run across rows; the file ends inside the second row.
      {"run-length cut",
       TgaHeader(0, 11, 0, 0, 0, 2, 2, 8, 0x20) + Bytes({0x82, 9, 0x00}),
       {Gray(9), Gray(9), Gray(9), 0}},
      {"colour map",
       TgaHeader(1, 1, 1, 2, 24, 2, 1, 8, 0x20) + Bytes({1, 2, 3, 4, 5, 6}) + Bytes({1, 2}),
       {0x010203, 0x040506}},
      {"15-bit colour map",
       TgaHeader(1, 9, 0, 1, 15, 2, 1, 8, 0x20) + Le16(0x03E0) + Bytes({0x81, 0}),
       {0x00FF00, 0x00FF00}},
  };
  for (const Case& c : cases) {
    const ImageObj image = LoadPictureBytes(".tga", c.file);
    ASSERT_FALSE(image.IsEmpty()) << c.name;
    EXPECT_EQ(PixelsOf(image), c.pixels) << c.name;
  }
  const ImageObj rgba = LoadPictureBytes(".tga", TgaHeader(0, 10, 0, 0, 0, 1, 1, 32, 0) + Bytes({0x80, 1, 2, 3, 255}));
  ASSERT_NE(dynamic_cast<RgbaRaster2DBase*>(rgba.Raster), nullptr);
  EXPECT_EQ(dynamic_cast<RgbaRaster2DBase*>(rgba.Raster)->GetA2D(0, 0), 0u);
}

TEST(TgaLoader, ColourMapsStayInsideThePalette) {
  // 4-bit indices, a map of 20 entries from entry 10: entries 10 to 15 are stored, the rest skipped.
  std::string map;
  for (u32 i = 0; i < 20; ++i) map += Bytes({static_cast<int>(i), 0, 0});
  const ImageObj image = LoadPictureBytes(".tga", TgaHeader(1, 1, 10, 20, 24, 2, 1, 4, 0x20) + map + Bytes({0xAF}));
  ASSERT_NE(image.Palette, nullptr);
  EXPECT_EQ(image.Palette->GetSize(), 16u);
  EXPECT_EQ(PixelsOf(image), (std::vector<u32>{0 << 16, 5u << 16}));
  // 16-bit indices have no palette, and the map is skipped.
  const ImageObj deep =
      LoadPictureBytes(".tga", TgaHeader(1, 1, 0, 2, 24, 1, 1, 16, 0x20) + map.substr(0, 6) + Le16(1));
  ASSERT_FALSE(deep.IsEmpty());
  EXPECT_EQ(deep.Palette, nullptr);
  EXPECT_EQ(deep.Raster->GetValue2D(0, 0), 1u);
}

TEST(TgaLoader, ImagesFollowOneAnotherUntilAFooter) {
  const std::string one = TgaHeader(0, 3, 0, 0, 0, 1, 1, 8, 0) + Bytes({7});
  std::string footer = Le32(0) + Le32(0) + "TRUEVISION-XFILE.";
  footer += '\0';
  EXPECT_EQ(ChainLength(LoadPictureBytes(".tga", one + one)), 2u);
  // 15-bit pixels take two bytes each: the second image starts after 8 x 2 bytes, not 15.
  const std::string fifteen = TgaHeader(0, 2, 0, 0, 0, 8, 1, 15, 0) + std::string(16, '\x1F');
  EXPECT_EQ(ChainLength(LoadPictureBytes(".tga", fifteen + fifteen)), 2u);
  // The footer's bytes would make a header: it is no image.
  EXPECT_EQ(ChainLength(LoadPictureBytes(".tga", one + footer)), 1u);
  EXPECT_EQ(ChainLength(LoadPictureBytes(".tga", one + TgaHeader(0, 4, 0, 0, 0, 1, 1, 8, 0) + "x")), 1u);
  EXPECT_TRUE(LoadPictureBytes(".tga", TgaHeader(2, 3, 0, 0, 0, 1, 1, 8, 0) + "x").IsEmpty());
  EXPECT_TRUE(LoadPictureBytes(".tga", TgaHeader(0, 11, 0, 0, 0, 1, 1, 4, 0) + "x").IsEmpty());
  // The other names reach the loader, also by probing.
  EXPECT_FALSE(LoadPictureBytes(".vst", one).IsEmpty());
  EXPECT_FALSE(LoadPictureBytes(".icb", one).IsEmpty());
}

}  // namespace
