/*
 * Builds Sun raster files in memory and checks what LoadSunRasImage makes of them: depths, types
 * and colour maps, data that ends early, and headers it must refuse. Sun() composes a file from
 * header fields and two byte blocks, and Load() hands it to the loader under a .ras name. The
 * tests then compare PixelRow() values, which hold red in the low byte, green above it and blue
 * above that.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "images/loaders/SunRasLoader.h"
#include "tests/images/loaders/PictureBytes.h"

namespace {

// Writes eight big-endian header words, 32 bytes, then the map and the data. The data length, map
// type and map length are taken from the strings, so short data still agrees with its length
// field. To make a file shorter than its header says, cut the returned string.
std::string Sun(u32 width, u32 height, u32 depth, u32 type, const std::string& map, const std::string& data) {
  FileBytes f(true);
  f.U32(0x59A66A95).U32(width).U32(height).U32(depth).U32(static_cast<u32>(data.size())).U32(type);
  f.U32(map.empty() ? 0 : 1).U32(static_cast<u32>(map.size()));
  return f.Str() + map + data;
}

ImageObj Load(const std::string& bytes) { return LoadBytes(LoadSunRasImage, bytes, "p.ras"); }

TEST(LoadSunRasImage, DepthsTypesAndMaps) {
  struct Case {
    const char* name;
    std::string file;
    int planes;
    std::vector<u32> row0, row1;
  };
  // Rows of 3 bytes take a pad byte each.
  const std::string gray = Bytes({1, 2, 3, 0, 4, 5, 6, 0});
  // Stored by plane: three reds, three greens, three blues. Entry 0 takes bytes 0, 3 and 6, which
  // are 255, 0 and 0, and shows as 0x0000FF.
  const std::string map = Bytes({255, 0, 0, 0, 255, 0, 0, 0, 255});  // red, green, blue of 3 entries
  const std::vector<Case> cases = {
      {"8-bit gray, odd width",
       Sun(3, 2, 8, 1, "", gray),
       8,
       {0x010101, 0x020202, 0x030303},
       {0x040404, 0x050505, 0x060606}},
      {"8-bit with a map",
       Sun(3, 2, 8, 1, map, Bytes({0, 1, 2, 0, 2, 2, 0, 0})),
       8,
       {0x0000FF, 0x00FF00, 0xFF0000},
       {0xFF0000, 0xFF0000, 0x0000FF}},
      {"24-bit blue-green-red", Sun(2, 1, 24, 1, "", Bytes({1, 2, 3, 4, 5, 6})), 24, {0x010203, 0x040506}, {}},
      {"24-bit odd width pads", Sun(1, 2, 24, 1, "", Bytes({1, 2, 3, 0, 4, 5, 6})), 24, {0x010203}, {0x040506}},
      {"24-bit red-green-blue type", Sun(2, 1, 24, 3, "", Bytes({1, 2, 3, 4, 5, 6})), 24, {0x030201, 0x060504}, {}},
      {"32-bit", Sun(2, 1, 32, 1, "", Bytes({0, 1, 2, 3, 0, 4, 5, 6})), 24, {0x010203, 0x040506}, {}},
      // Without a map a set bit is black.
      {"1-bit", Sun(4, 1, 1, 1, "", Bytes({0xA0, 0})), 1, {0, 0xFFFFFF, 0, 0xFFFFFF}, {}},
      // Run-length: 0x80 n v repeats v n + 1 times, 0x80 0 is 0x80 itself; the pad byte is encoded too.
      {"run-length",
       Sun(3, 2, 8, 2, "", Bytes({0x80, 2, 7, 0, 0x80, 0, 9, 9, 0})),
       8,
       {0x070707, 0x070707, 0x070707},
       {0x808080, 0x090909, 0x090909}},
      {"a run across rows", Sun(2, 2, 8, 2, "", Bytes({0x80, 3, 5})), 8, {0x050505, 0x050505}, {0x050505, 0x050505}},
  };
  for (const Case& c : cases) {
    const ImageObj image = Load(c.file);
    ASSERT_FALSE(image.IsEmpty()) << c.name;
    EXPECT_EQ(image.Raster->GetPlanes(), c.planes) << c.name;
    EXPECT_EQ(PixelRow(image, 0), c.row0) << c.name;
    // Cases of a single row leave row1 empty, and the picture then has no row 1 to read.
    if (!c.row1.empty()) {
      EXPECT_EQ(PixelRow(image, 1), c.row1) << c.name;
    }
  }
}

TEST(LoadSunRasImage, AGrayMapIsDropped) {
  // Reds 0 and 255, then the same greens and blues: entry 0 is black and entry 1 white, so the
  // index alone already gives the gray.
  const ImageObj image = Load(Sun(2, 1, 1, 1, Bytes({0, 255, 0, 255, 0, 255}), Bytes({0x40, 0})));
  ASSERT_FALSE(image.IsEmpty());
  EXPECT_EQ(image.Palette, nullptr);
}

TEST(LoadSunRasImage, CutDataKeepsWhatWasDecoded) {
  // Four rows of 3 bytes and a pad would take 16 bytes and only 6 are there. Row 1 gets 4 and 5,
  // and its last pixel stays 0.
  const ImageObj stored = Load(Sun(3, 4, 8, 1, "", Bytes({1, 2, 3, 0, 4, 5})));
  ASSERT_FALSE(stored.IsEmpty());
  EXPECT_EQ(PixelRow(stored, 0), (std::vector<u32>{0x010101, 0x020202, 0x030303}));
  EXPECT_EQ(PixelRow(stored, 1), (std::vector<u32>{0x040404, 0x050505, 0}));
  const ImageObj runs = Load(Sun(3, 4, 8, 2, "", Bytes({0x80, 4, 7, 0x80})));
  ASSERT_FALSE(runs.IsEmpty());
  // Five sevens: a row of three, the pad byte, one more; then the data ends inside a run.
  EXPECT_EQ(PixelRow(runs, 1), (std::vector<u32>{0x070707, 0, 0}));
}

TEST(LoadSunRasImage, BadHeadersGiveNoImage) {
  // The cut at 20 ends inside the 32-byte header; the cut at 100 leaves 68 of the 5000 map bytes
  // announced.
  const std::vector<std::string> bad = {
      "",
      Sun(2, 1, 8, 1, "", "ab").substr(0, 20),
      "RIFF" + Sun(2, 1, 8, 1, "", "ab").substr(4),
      Sun(0, 1, 8, 1, "", "ab"),
      Sun(2, 1, 7, 1, "", "ab"),
      Sun(2, 1, 8, 4, "", "ab"),
      Sun(2, 1, 8, 1, std::string(5000, 'x'), "").substr(0, 100),
      // A header that claims far more than the raster limit.
      Sun(0x7FFFFFFF, 0x7FFFFFFF, 24, 1, "", "ab"),
  };
  for (const std::string& file : bad) EXPECT_TRUE(Load(file).IsEmpty()) << file.size();
}

}  // namespace
