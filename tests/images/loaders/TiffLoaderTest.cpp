/*
 * Composes small TIFF files byte by byte and checks the pixels, palettes, alpha and image chains
 * that LoadTiffImage returns, as well as the files it turns down. TiffFile places data blocks and
 * directories and keeps the links between them; Tags() supplies the entries of a plain one-strip
 * picture, which a test changes through its last argument. Data has to be added before the
 * directory that names its offset, unless the offset is worked out by hand. Expected pixels hold
 * red in the low byte and blue in the third.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "images/loaders/TiffLoader.h"
#include "images/rasters/RasterSize.h"
#include "tests/images/loaders/PictureBytes.h"

namespace {

// One directory entry. The values are plain numbers whatever the type; Directory() decides whether
// they fit into the entry or need a list of their own.
struct Tag {
  u16 tag;
  u16 type;  // 3 SHORT, 4 LONG
  std::vector<u32> values;
};

// A TIFF file: the header, then data blocks and directories in the order they are added; each
// directory is linked from the one before (or from the header).
class TiffFile {
 public:
  // The header takes 8 bytes, so the first Data() block lands at offset 8; several tests pass 8 as
  // the strip offset for that reason. link_ is the place of the 4 bytes that the next Directory()
  // call fills in.
  explicit TiffFile(bool big) : f_(big) {
    f_.Text(big ? "MM" : "II").U16(42);
    link_ = f_.Size();
    f_.U32(0);
  }
  // Returns where the bytes start. A zero is added after an odd length, so that the next block or
  // directory starts at an even offset, as TIFF requires for directories and value lists.
  u32 Data(const std::string& bytes) {
    const u32 at = static_cast<u32>(f_.Size());
    f_.Text(bytes);
    if (f_.Size() % 2 != 0) f_.U8(0);
    return at;
  }
  // Returns the directory's offset; next = the offset its link should hold, or 0 for the next one added.
  u32 Directory(const std::vector<Tag>& tags) {
    // 0 marks values held in the entry itself. No list can have that offset, because the header
    // lies there.
    std::vector<u32> lists(tags.size(), 0);
    for (std::size_t i = 0; i < tags.size(); ++i) {
      const Tag& t = tags[i];
      // The value field has 4 bytes: two SHORTs or one LONG fit, while three SHORTs, 6 bytes, go
      // to a list. The lists are written in this first pass because the entries of a directory
      // must follow each other without a gap.
      if (t.values.size() * Size(t.type) <= 4) continue;
      FileBytes list(f_.BigEndian());
      for (u32 v : t.values) t.type == 3 ? list.U16(v) : list.U32(v);
      lists[i] = Data(list.Str());
    }
    // Taken after the lists, since each of them moves the directory further back.
    const u32 at = static_cast<u32>(f_.Size());
    f_.Put32At(link_, at);
    f_.U16(static_cast<u32>(tags.size()));
    for (std::size_t i = 0; i < tags.size(); ++i) {
      const Tag& t = tags[i];
      f_.U16(t.tag).U16(t.type).U32(static_cast<u32>(t.values.size()));
      if (lists[i] != 0) {
        f_.U32(lists[i]);
      } else if (t.type == 3) {
        // SHORTs fill the field from its start. In a big-endian file a single value is therefore
        // the upper half of the 32 bits, with 0 in the lower half.
        for (std::size_t k = 0; k < 2; ++k) f_.U16(k < t.values.size() ? t.values[k] : 0);
      } else {
        f_.U32(t.values.empty() ? 0 : t.values[0]);
      }
    }
    // The new link stays 0, which ends the chain, until another Directory() or LinkLastTo()
    // overwrites it.
    link_ = f_.Size();
    f_.U32(0);
    return at;
  }
  void LinkLastTo(u32 offset) { f_.Put32At(link_, offset); }
  std::string Bytes() const { return f_.Str(); }
  bool Big() const { return f_.BigEndian(); }

 private:
  static std::size_t Size(u16 type) { return type == 3 ? 2 : 4; }
  FileBytes f_;
  std::size_t link_;
};

// The tags of a width x height picture in one strip at offset.
std::vector<Tag> Tags(u32 width, u32 height, std::vector<u32> bits, u32 photometric, u32 strip,
                      std::vector<Tag> more = {}) {
  // In order: width, height, bits per sample, compression (1 is none), photometric interpretation,
  // strip offsets, samples per pixel and rows per strip. Samples per pixel is the length of bits,
  // so a test that replaces 258 with another number of values has to replace 277 too.
  std::vector<Tag> tags = {{256, 3, {width}},
                           {257, 3, {height}},
                           {258, 3, bits},
                           {259, 3, {1}},
                           {262, 3, {photometric}},
                           {273, 4, {strip}},
                           {277, 3, {static_cast<u32>(bits.size())}},
                           {278, 3, {height}}};
  // An entry with a number already present takes that entry's place; others, such as 274, 284 and
  // 320, go to the end.
  for (const Tag& t : more) {
    bool replaced = false;
    for (Tag& have : tags)
      if (have.tag == t.tag) {
        have = t;
        replaced = true;
      }
    if (!replaced) tags.push_back(t);
  }
  return tags;
}

// A 4 x 2 8-bit gray picture: rows {0, 64, 128, 255} and {1, 2, 3, 4}.
const std::string Gray8 = std::string("\x00\x40\x80\xFF\x01\x02\x03\x04", 8);

std::string GrayFile(bool big, std::vector<Tag> more = {}) {
  TiffFile file(big);
  const u32 strip = file.Data(Gray8);
  file.Directory(Tags(4, 2, {8}, 1, strip, more));
  return file.Bytes();
}

ImageObj Load(const std::string& bytes) { return LoadBytes(LoadTiffImage, bytes, "p.tif"); }

const std::vector<u32> Row0 = {0, 0x404040, 0x808080, 0xFFFFFF};
const std::vector<u32> Row1 = {0x010101, 0x020202, 0x030303, 0x040404};

TEST(LoadTiffImage, BothByteOrdersAndTheLayoutsOfADirectory) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<u32> row0, row1;
  };
  std::vector<Case> cases;
  for (bool big : {false, true}) {
    cases.push_back({big ? "big-endian" : "little-endian", GrayFile(big), Row0, Row1});
    cases.push_back({"WhiteIsZero inverts",
                     GrayFile(big, {{262, 3, {0}}}),
                     {0xFFFFFF, 0xBFBFBF, 0x7F7F7F, 0},
                     {0xFEFEFE, 0xFDFDFD, 0xFCFCFC, 0xFBFBFB}});
    cases.push_back({"orientation 3 turns half",
                     GrayFile(big, {{274, 3, {3}}}),
                     {0x040404, 0x030303, 0x020202, 0x010101},
                     {0xFFFFFF, 0x808080, 0x404040, 0}});
    cases.push_back({"orientation 4 is upside down", GrayFile(big, {{274, 3, {4}}}), Row1, Row0});
    cases.push_back({"orientation 2 mirrors",
                     GrayFile(big, {{274, 3, {2}}}),
                     {0xFFFFFF, 0x808080, 0x404040, 0},
                     {0x040404, 0x030303, 0x020202, 0x010101}});
    // Width and height as LONG values.
    cases.push_back({"LONG sizes", GrayFile(big, {{256, 4, {4}}, {257, 4, {2}}}), Row0, Row1});
    // Two strips of one row each, the list of offsets 16-bit.
    TiffFile strips(big);
    // Row 1 is stored first, at offset 8, and row 0 at 12. The rows come out right only if the
    // strips are taken in the order of the offset list, not of the file. Two SHORT offsets still
    // fit into the entry.
    const u32 second = strips.Data(Gray8.substr(4));
    const u32 first = strips.Data(Gray8.substr(0, 4));
    strips.Directory(Tags(4, 2, {8}, 1, 0, {{273, 3, {first, second}}, {278, 3, {1}}}));
    cases.push_back({"16-bit strip offsets", strips.Bytes(), Row0, Row1});
    TiffFile three(big);
    // Three SHORT offsets take 6 bytes, so here the entry points to a list. The third strip
    // repeats row 0 and is not compared.
    const u32 a = three.Data(Gray8.substr(0, 4)), b = three.Data(Gray8.substr(4)), c = three.Data(Gray8.substr(0, 4));
    three.Directory(Tags(4, 3, {8}, 1, 0, {{273, 3, {a, b, c}}, {278, 4, {1}}}));
    cases.push_back({"16-bit strip offset list", three.Bytes(), Row0, Row1});
  }
  // 16-bit samples: big-endian ones are swapped into the rows' order; the high byte shows.
  for (bool big : {false, true}) {
    TiffFile deep(big);
    FileBytes samples(big);
    // The high bytes are those of Gray8, so the same rows are expected; a low byte such as the FF
    // of 0x40FF must not show.
    for (u32 v : {0x0000u, 0x40FFu, 0x8001u, 0xFFFFu, 0x0100u, 0x0200u, 0x0300u, 0x04AAu}) samples.U16(v);
    deep.Data(samples.Str());
    deep.Directory(Tags(4, 2, {16}, 1, 8));
    cases.push_back({big ? "16-bit big-endian" : "16-bit little-endian", deep.Bytes(), Row0, Row1});
  }
  // RGB and RGBA, 8 bits a channel; alpha does not change the colour shown.
  TiffFile rgb(true);
  // Row 0 is twelve different bytes, so swapped channels or pixels would be seen; row 1 is white.
  rgb.Data(std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C", 12) + std::string(12, '\xFF'));
  rgb.Directory(Tags(4, 2, {8, 8, 8}, 2, 8));
  cases.push_back(
      {"rgb", rgb.Bytes(), {0x030201, 0x060504, 0x090807, 0x0C0B0A}, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}});
  TiffFile rgba(false);
  rgba.Data(std::string("\x01\x02\x03\x80\x04\x05\x06\xFF", 8) + std::string(24, '\0'));
  rgba.Directory(Tags(4, 2, {8, 8, 8, 8}, 2, 8));
  cases.push_back({"rgba", rgba.Bytes(), {0x030201, 0x060504, 0, 0}, {0, 0, 0, 0}});

  for (const Case& c : cases) {
    const ImageObj image = Load(c.bytes);
    ASSERT_FALSE(image.IsEmpty()) << c.name;
    EXPECT_EQ(PixelRow(image, 0), c.row0) << c.name;
    EXPECT_EQ(PixelRow(image, 1), c.row1) << c.name;
  }
}

TEST(LoadTiffImage, AlphaIsKeptAsItsComplement) {
  TiffFile rgba(false);
  rgba.Data(std::string("\x01\x02\x03\x80\x04\x05\x06\xFF", 8));
  rgba.Directory(Tags(2, 1, {8, 8, 8, 8}, 2, 8));
  const ImageObj image = Load(rgba.Bytes());
  ASSERT_FALSE(image.IsEmpty());
  auto* raster = dynamic_cast<RgbaRaster2DBase*>(image.Raster);
  ASSERT_NE(raster, nullptr);
  // 255 - 0x80 = 0x7F, and a file alpha of 0xFF becomes 0.
  EXPECT_EQ(raster->GetA2D(0, 0), 0x7Fu);
  EXPECT_EQ(raster->GetA2D(1, 0), 0u);
}

TEST(LoadTiffImage, ColourMapsOf16BitsShowTheirHighByte) {
  for (bool big : {false, true}) {
    TiffFile file(big);
    const u32 strip = file.Data(std::string("\x01\x23", 2));  // 4 pixels of 4 bits: 0 1 2 3
    std::vector<u32> map(48, 0);
    for (u32 i = 0; i < 16; ++i) {
      // The map holds 16 reds, 16 greens, then 16 blues. For i = 1 they are 0x1001, 0xFF00 and 14
      // * 0x1100 = 0xEE00; the high bytes 10, FF and EE make the pixel 0xEEFF10.
      map[i] = i * 0x1001;              // red
      map[16 + i] = 0xFF00;             // green
      map[32 + i] = (15 - i) * 0x1100;  // blue
    }
    file.Directory(Tags(4, 1, {4}, 3, strip, {{320, 3, map}}));
    const ImageObj image = Load(file.Bytes());
    ASSERT_FALSE(image.IsEmpty());
    ASSERT_NE(image.Palette, nullptr);
    EXPECT_EQ(image.Palette->GetSize(), 16u);
    EXPECT_EQ(image.Palette->GetPlanes(), 48);
    EXPECT_EQ(PixelRow(image, 0), (std::vector<u32>{0xFFFF00, 0xEEFF10, 0xDDFF20, 0xCCFF30}));
  }
}

TEST(LoadTiffImage, ABigEndianListOffsetAbove0xFFFFIsAnOffset) {
  // The colour map lies beyond 64 KiB: its SHORT entry's value is an offset, not a value to shift.
  TiffFile file(true);
  const u32 strip = file.Data(std::string("\x01", 1));
  // The strip byte and its pad end at 10, so the map's list starts at 10 + 70000 = 70010, or
  // 0x1117A. Shifted down by 16 bits, as a lone big-endian SHORT would be, this would turn into 1.
  file.Data(std::string(70000, '\0'));
  std::vector<u32> map(6, 0);
  map[1] = 0xFF00;  // entry 1 red, entry 0 black
  file.Directory(Tags(2, 1, {1}, 3, strip, {{320, 3, map}}));
  const ImageObj image = Load(file.Bytes());
  ASSERT_FALSE(image.IsEmpty());
  // The first two bits of 0x01 are 0, so both pixels show the black entry; the red one is read
  // from the palette instead.
  EXPECT_EQ(PixelRow(image, 0), (std::vector<u32>{0, 0}));
  EXPECT_EQ(image.Palette->GetValue(1), 0x0000FFu);
}

TEST(LoadTiffImage, DirectoriesMakeAChainThatEndsAtADirectorySeenBefore) {
  TiffFile file(false);
  const u32 strip = file.Data(Gray8);
  const u32 first = file.Directory(Tags(4, 2, {8}, 1, strip));
  // The second inherits compression 1 and the bits; it links back to the first.
  file.Directory({{256, 3, {4}}, {257, 3, {1}}, {262, 3, {1}}, {273, 4, {strip + 4}}, {278, 3, {1}}});
  // Following this link without noting the offsets already visited would never end. Each directory
  // counts once, which makes two images.
  file.LinkLastTo(first);
  const ImageObj image = Load(file.Bytes());
  ASSERT_EQ(ChainLength(image), 2u);
  EXPECT_EQ(PixelRow(image, 1), Row1);
  // The second directory's strip starts 4 bytes into Gray8, at its second row, and is one row
  // high.
  EXPECT_EQ(PixelRow(*image.Next, 0), Row1);
}

TEST(LoadTiffImage, WhatItDoesNotReadGivesNoImage) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  TiffFile planar(false);
  planar.Data(std::string(24, '\x10'));
  planar.Directory(Tags(4, 2, {8, 8, 8}, 2, 8, {{284, 3, {2}}}));
  // The GrayFile cases are the readable picture with one or two entries changed, so the change
  // must be what turns them away. With one row a strip, two rows need two offsets and the entry
  // has one.
  const Case cases[] = {
      {"LZW", GrayFile(false, {{259, 3, {5}}})},
      {"separate planes", planar.Bytes()},
      {"strip count not the rows' one", GrayFile(false, {{278, 3, {1}}})},
      {"rows per strip 0", GrayFile(false, {{278, 3, {0}}})},
      {"no strips", GrayFile(false, {{273, 4, {}}})},
      {"two samples", GrayFile(false, {{258, 3, {4, 4}}, {277, 3, {2}}})},
      {"12-bit gray", GrayFile(false, {{258, 3, {12}}})},
      {"strip beyond the end", GrayFile(false, {{273, 4, {5000}}})},
      {"wrong magic", std::string("II\x2B\0\x08\0\0\0", 8)},
      {"no byte order", std::string("XX\0\x2A\0\0\0\x08", 8)},
      {"directory beyond the end", std::string("II\x2A\0\xFF\0\0\0", 8)},
      {"empty", ""},
  };
  for (const Case& c : cases) EXPECT_TRUE(Load(c.bytes).IsEmpty()) << c.name;
}

TEST(LoadTiffImage, PlaneSeparationOfOneSampleIsNoSeparation) {
  // A single sample has only one plane, so the value 2 in entry 284 leaves the layout of the data
  // as it was.
  EXPECT_EQ(PixelRow(Load(GrayFile(true, {{284, 3, {2}}})), 0), Row0);
}

TEST(LoadTiffImage, AStripCutShortKeepsTheRowsThatAreThere) {
  // The directory (8 entries) first, the strip after it at the end of the file.
  TiffFile file(false);
  // The strip offset is worked out beforehand: 8 for the header, 2 for the count, 96 for the
  // entries and 4 for the link give 110, exactly where head ends. This holds while all values fit
  // into their entries; a list would push the directory back and make the sum wrong.
  file.Directory(Tags(4, 2, {8}, 1, 8 + 2 + 8 * 12 + 4));
  const std::string head = file.Bytes();
  const ImageObj whole = Load(head + Gray8);
  ASSERT_FALSE(whole.IsEmpty());
  EXPECT_EQ(PixelRow(whole, 1), Row1);
  // Six bytes are row 0 and half of row 1. The half row is dropped, not filled up, so one row is
  // left.
  const ImageObj cut = Load(head + Gray8.substr(0, 6));
  ASSERT_FALSE(cut.IsEmpty());
  EXPECT_EQ(cut.Raster->RowCount(), 1u);
  EXPECT_EQ(PixelRow(cut, 0), Row0);
}

TEST(LoadTiffImage, APictureAboveTheRasterLimitIsRefused) {
  // The limit is not tied to one image, so the old value has to be put back for whatever runs
  // next.
  const u64 limit = RasterByteLimit();
  SetRasterByteLimit(1000);
  TiffFile file(false);
  const u32 strip = file.Data(std::string(2000, '\x11'));
  file.Directory(Tags(1000, 2, {8}, 1, strip));
  // 1000 x 2 pixels of 8 bits take 2000 bytes, twice the limit. EXPECT lets the test go on after a
  // failure, so the limit is restored either way; ASSERT here would skip that.
  EXPECT_TRUE(Load(file.Bytes()).IsEmpty());
  SetRasterByteLimit(limit);
  // The same bytes load under the old limit, so it was the size that had them refused.
  EXPECT_FALSE(Load(file.Bytes()).IsEmpty());
}

}  // namespace
