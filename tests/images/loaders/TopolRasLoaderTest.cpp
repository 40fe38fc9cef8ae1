/*
 * Checks LoadTopolRasImage on rasters made in memory: file types, tiled data, palette and
 * value-table files beside the picture, bad headers and cut rows. A Topol object holds the header
 * fields a test wants to vary, and Header() turns them into the fixed block that the pixel data,
 * or a tile table and tiles, follow. Load() can also supply side files by name and content.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "images/loaders/TopolRasLoader.h"
#include "tests/images/loaders/PictureBytes.h"

namespace {

// The defaults describe an untiled, uncompressed 8-bit picture without a size. Tests set fields by
// designated initializers, which must keep the order of declaration here.
struct Topol {
  std::string name = "TOPOL test raster   ";
  i16 width = 0, height = 0;
  u16 fileType = 1, compression = 0, zero = 0;
  u16 tileWidth = 0, tileHeight = 0;
  u32 tileTable = 0;
  u8 tileFlag = 0;

  // Little-endian, with height before width, 512 bytes in all: 89 bytes of fields and 423 zeros.
  // The name must have at least 20 characters, since a shorter one is not padded and would shift
  // all the fields after it.
  std::string Header() const {
    FileBytes f(false);
    f.Text(name.substr(0, 20)).U16(static_cast<u16>(height)).U16(static_cast<u16>(width)).U16(fileType).U32(0);
    f.U16(compression).U16(zero).U16(0);
    for (int i = 0; i < 5; ++i) f.F64(0.0);
    f.U16(tileWidth).U16(tileHeight).U32(tileTable).U32(0).U8(tileFlag).Zeros(423);
    return f.Str();
  }
};

ImageObj Load(const std::string& bytes, const std::vector<std::pair<std::string, std::string>>& side = {}) {
  return LoadBytes(LoadTopolRasImage, bytes, "p.ras", side);
}

TEST(LoadTopolRasImage, RowsOfEveryFileType) {
  struct Case {
    const char* name;
    u16 fileType;
    std::string data;  // rows of a 2 x 2 picture
    int planes;
    std::vector<u32> row1;
  };
  // Strings with a zero byte need their length given, or they would end there. In the 16-bit row
  // the bytes 00 03 are 0x0300, whose high byte 3 shows as 0x030303; in the 32-bit row 00 00 00 05
  // shows its top byte 5.
  const std::vector<Case> cases = {
      {"1 bit", 0, std::string("\x40\x80", 2), 1, {0xFFFFFF, 0}},
      {"8 bits", 1, "\x01\x02\x03\x04", 8, {0x030303, 0x040404}},
      {"4 bits", 3, std::string("\x12\x34", 2), 4, {0x333333, 0x444444}},
      {"24 bits", 5, "abcdefghijkl", 24, {0x696867, 0x6C6B6A}},
      {"16 bits", 6, std::string("\0\x01\0\x02\0\x03\0\x04", 8), 16, {0x030303, 0x040404}},
      {"32 bits", 7, std::string(12, '\0') + std::string("\x00\x00\x00\x05", 4), 32, {0, 0x050505}},
  };
  for (const Case& c : cases) {
    Topol t{.width = 2, .height = 2, .fileType = c.fileType};
    const ImageObj image = Load(t.Header() + c.data);
    ASSERT_FALSE(image.IsEmpty()) << c.name;
    EXPECT_EQ(image.Raster->GetPlanes(), c.planes) << c.name;
    EXPECT_EQ(PixelRow(image, 1), c.row1) << c.name;
  }
}

TEST(LoadTopolRasImage, TilesAcrossAndDown) {
  // A 3 x 3 picture of 8 bits in tiles of 2 x 2: four tiles, those at the edges cut.
  Topol t{.width = 3, .height = 3, .fileType = 1, .compression = 2, .tileWidth = 2, .tileHeight = 2, .tileTable = 512};
  // The table follows the header at 512. Its four 4-byte offsets end at 528, where the first
  // 4-byte tile starts.
  FileBytes table(false);
  const u32 data = 512 + 16;
  for (u32 i = 0; i < 4; ++i) table.U32(data + 4 * i);
  // Edge tiles are stored whole, with 0 for the pixels outside the picture: the second one, 3 0 6
  // 0, gives column 2 of rows 0 and 1.
  const std::string tiles(
      "\x01\x02\x04\x05"
      "\x03\x00\x06\x00"
      "\x07\x08\x00\x00"
      "\x09\x00\x00\x00",
      16);
  const ImageObj image = Load(t.Header() + table.Str() + tiles);
  ASSERT_FALSE(image.IsEmpty());
  EXPECT_EQ(image.Raster->RowCount(), 3u);
  for (u32 y = 0; y < 3; ++y)
    for (u32 x = 0; x < 3; ++x) EXPECT_EQ(image.Raster->GetValue2D(x, y), 3 * y + x + 1) << x << "," << y;
  // The tile flag set: no image. A tile table beyond the file: none either.
  Topol flagged = t;
  flagged.tileFlag = 1;
  EXPECT_TRUE(Load(flagged.Header() + table.Str() + tiles).IsEmpty());
  EXPECT_TRUE(Load(t.Header()).IsEmpty());
  // Tiles whose data the file lacks leave their part of the picture out.
  const ImageObj cut = Load(t.Header() + table.Str() + tiles.substr(0, 8));
  ASSERT_FALSE(cut.IsEmpty());
  // The first 8 bytes are the two upper tiles, which cover rows 0 and 1. Row 2 has no data at all
  // and is left out.
  EXPECT_EQ(cut.Raster->RowCount(), 2u);
  EXPECT_EQ(cut.Raster->GetValue2D(2, 1), 6u);
}

TEST(LoadTopolRasImage, SideFilesGiveThePaletteAndTheValueTable) {
  Topol t{.width = 2, .height = 1, .fileType = 4};
  // One byte holds both 4-bit pixels, with the indices 1 and 2.
  const std::string picture = t.Header() + std::string("\x12", 1);
  // Records: count - 1, then index, red, green, blue; an index beyond 16 entries is left out.
  const std::string palette = std::string("\x02\x01\xFF\x00\x00\x02\x00\x00\xFF\x20\x01\x01\x01", 13);
  for (const char* name : {"p.PAL", "p.pal", "p"}) {
    const ImageObj image = Load(picture, {{name, palette}});
    ASSERT_NE(image.Palette, nullptr) << name;
    EXPECT_EQ(PixelRow(image, 0), (std::vector<u32>{0x0000FF, 0xFF0000})) << name;
  }
  // Type 1 maps its values through the table; values beyond the table stay.
  Topol mapped{.width = 3, .height = 1, .fileType = 1};
  // Values 0 and 1 become the table's 9 and 8; 5 lies beyond its two entries.
  const ImageObj image =
      Load(mapped.Header() + std::string("\x00\x01\x05", 3), {{"p.mez", std::string("\x09\x08", 2)}});
  ASSERT_FALSE(image.IsEmpty());
  EXPECT_EQ(PixelRow(image, 0), (std::vector<u32>{0x090909, 0x080808, 0x050505}));
}

TEST(LoadTopolRasImage, BadHeadersGiveNoImageAndCutRowsKeepWhatIsThere) {
  Topol good{.width = 2, .height = 3, .fileType = 1};
  // Each copy differs from good in one field and gets all six bytes of its rows, so only that
  // field can be the cause of a refusal.
  Topol badName = good, notZero = good, negative = good, compression = good, type = good;
  badName.name[3] = '\x01';
  notZero.zero = 1;
  negative.height = -3;
  compression.compression = 3;
  type.fileType = 8;
  const std::string rows = "\x01\x02\x03\x04\x05\x06";
  for (const Topol& t : {badName, notZero, negative, compression, type}) EXPECT_TRUE(Load(t.Header() + rows).IsEmpty());
  EXPECT_TRUE(Load(good.Header().substr(0, 500)).IsEmpty());
  EXPECT_TRUE(Load(good.Header()).IsEmpty());
  // Three bytes fill row 0 and half of row 1. The missing pixel is 0, and the third row, without
  // any data, is not kept.
  const ImageObj cut = Load(good.Header() + rows.substr(0, 3));
  ASSERT_FALSE(cut.IsEmpty());
  EXPECT_EQ(cut.Raster->RowCount(), 2u);
  EXPECT_EQ(PixelRow(cut, 1), (std::vector<u32>{0x030303, 0}));
}

}  // namespace
