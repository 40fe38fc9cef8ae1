/*
 * Checks that a picture stored turned or mirrored is put upright by the orientation entry (tag
 * 274) of its Exif block, and that broken blocks leave it as stored. Each case hangs a hand-built
 * block on a small known picture, applies the orientation and compares the samples row by row. The
 * later tests cover repeated calls, chains of images and the tag search underneath.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "images/ExifOrientation.h"
#include "tests/images/ExifBlock.h"

namespace {

using Rows = std::vector<std::vector<u8>>;

// A gray picture of 3 x 2 whose sample at (x, y) is x + 10 y.
Raster2DBase* Stored() {
  // The sides differ and the six samples are distinct, so each of the eight orientations gives
  // different rows, and a turn that fails to swap width and height shows.
  Raster2DBase* raster = MakeRaster2D(3, 2, 8);
  for (u32 y = 0; y < 2; ++y)
    for (u32 x = 0; x < 3; ++x) raster->SetValue2D(x, y, x + 10 * y);
  return raster;
}

// The size is read from the raster as it is now: after orientation 6 the 3 x 2 picture gives three
// rows of two samples.
Rows RowsOf(Raster2DBase* raster) {
  Rows rows;
  for (u32 y = 0; y < raster->RowCount(); ++y) {
    rows.emplace_back();
    for (u32 x = 0; x < raster->GetSize(); ++x) rows.back().push_back(static_cast<u8>(raster->GetValue2D(x, y)));
  }
  return rows;
}

void AddExif(ImageObj& image, const std::string& block) {
  auto* property = new ImageProperty("Exif", 0);
  property->AppendData(block.data(), static_cast<u32>(block.size()));
  image.AddProperty(property);
}

const Rows StoredRows = {{0, 1, 2}, {10, 11, 12}};

struct Case {
  const char* name;
  std::string block;
  Rows upright;
};

// A block of one entry is 26 bytes: 8 of header, 2 of count, 12 of entry, 4 of next offset. A
// second directory appended without its own header, by substr(8), thus starts at offset 26, which
// the first one names as next.
std::vector<Case> Cases() {
  // The orientation follows another entry, so a search that looks at the first entry alone misses
  // it.
  auto orientation = [](bool bigEndian, u16 value) { return ExifBlock(bigEndian, {{0x100, 7}, {274, value}}); };
  return {
      {"1 upright", orientation(false, 1), StoredRows},
      {"2 mirrored", orientation(false, 2), {{2, 1, 0}, {12, 11, 10}}},
      {"3 turned half", orientation(true, 3), {{12, 11, 10}, {2, 1, 0}}},
      {"4 flipped", orientation(false, 4), {{10, 11, 12}, {0, 1, 2}}},
      {"5 transposed", orientation(true, 5), {{0, 10}, {1, 11}, {2, 12}}},
      {"6 clockwise II", orientation(false, 6), {{10, 0}, {11, 1}, {12, 2}}},
      {"6 clockwise MM", orientation(true, 6), {{10, 0}, {11, 1}, {12, 2}}},
      {"7 transverse", orientation(false, 7), {{12, 2}, {11, 1}, {10, 0}}},
      {"8 counter-clockwise", orientation(false, 8), {{2, 12}, {1, 11}, {0, 10}}},
      {"9 unknown", orientation(false, 9), StoredRows},
      // The tag in the second directory of the chain.
      {"second directory",
       ExifBlock(false, {{0x100, 0}}, 26) + ExifBlock(false, {{274, 3}}).substr(8),
       {{12, 11, 10}, {2, 1, 0}}},
      // A directory whose next offset is itself, and two that point at each other: the walk ends.
      {"looping directory", ExifBlock(false, {{0x100, 0}}, 8), StoredRows},
      {"two looping directories", ExifBlock(false, {{0x100, 0}}, 26) + ExifBlock(false, {{0x101, 0}}, 8).substr(8),
       StoredRows},
      // Offsets near 2^32 would wrap in 32 bits and land inside the block.
      {"next offset at the end of 32 bits", ExifBlock(false, {{0x100, 0}}, 0xFFFFFFF8), StoredRows},
      {"first offset at the end of 32 bits", std::string("II*\0\xF8\xFF\xFF\xFF", 8) + std::string(16, '\0'),
       StoredRows},
      {"entries past the end", ExifBlock(false, {{274, 6}}).substr(0, 21), StoredRows},
      {"no byte order", "XX" + ExifBlock(false, {{274, 6}}).substr(2), StoredRows},
      // A 19-byte block that would hold the tag: too short to be read.
      {"short block", ExifBlock(false, {{274, 6}}).substr(0, 19), StoredRows},
  };
}

TEST(ApplyExifOrientation, TurnsThePictureUpright) {
  for (const Case& c : Cases()) {
    ImageObj image(Stored());
    AddExif(image, c.block);
    EXPECT_TRUE(HasExifProperty(image)) << c.name;
    ApplyExifOrientation(image);
    EXPECT_EQ(RowsOf(image.Raster), c.upright) << c.name;
  }
}

// A half turn done twice restores the rows, so the block still takes effect on the second call. A
// picture already turned is not recognised as such.
TEST(ApplyExifOrientation, TurnsAgainWhenCalledAgain) {
  ImageObj image(Stored());
  AddExif(image, ExifBlock(false, {{274, 3}}));
  ApplyExifOrientation(image);
  ApplyExifOrientation(image);
  EXPECT_EQ(RowsOf(image.Raster), StoredRows);
}

// The two functions treat a chain differently: HasExifProperty finds the block on the second
// image, while ApplyExifOrientation stops at the first image, which has none, and leaves the
// second mirrored.
TEST(ApplyExifOrientation, StopsAtTheFirstImageWithoutExif) {
  ImageObj image(Stored());
  image.Next = new ImageObj(Stored());
  AddExif(*image.Next, ExifBlock(false, {{274, 2}}));
  EXPECT_TRUE(HasExifProperty(image));
  ApplyExifOrientation(image);
  EXPECT_EQ(RowsOf(image.Next->Raster), StoredRows);
  EXPECT_FALSE(HasExifProperty(ImageObj(Stored())));
}

TEST(ExifFindTag, GivesTheWholeEntry) {
  const std::string block = ExifBlock(true, {{0x100, 1}, {274, 6}});
  const ExifReader reader(reinterpret_cast<const u8*>(block.data()), static_cast<u32>(block.size()));
  // The view spans the 12 bytes of the entry: tag, type, count, value field. Each read moves it
  // on, so the order of the checks below matters.
  ByteView entry = ExifFindTag(reader, 274);
  ASSERT_EQ(entry.Size(), 12u);
  EXPECT_EQ(entry.BE16(), 274);
  EXPECT_EQ(entry.BE16(), 3);
  EXPECT_EQ(entry.BE32(), 1u);
  EXPECT_EQ(entry.BE16(), 6);
  // A tag that is absent gives an empty view.
  EXPECT_EQ(ExifFindTag(reader, 275).Size(), 0u);
  // From a directory named by its offset.
  EXPECT_EQ(ExifFindTag(reader, 274, 8).Size(), 12u);
}

}  // namespace
