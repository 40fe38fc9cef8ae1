/*
 * Builds FITS files in memory, card by card and sample by sample, and checks the rasters loaded
 * from them. Small helpers write the header and pad the data, because a FITS file is made of
 * 2880-byte blocks and the next unit is looked for at a block boundary. Two facts shape nearly all
 * expected values: the file stores its bottom row first, while raster row 0 is the top, and signed
 * integers are shifted so that their lowest value becomes 0. The last test calls the sign-shifting
 * functions directly on raw bytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "images/loaders/FitsLoader.h"
#include "tests/images/loaders/PictureBytes.h"

namespace {

// A header unit of 80-character cards, END added, padded with blanks to 2880 bytes.
std::string Header(const std::vector<std::string>& cards) {
  std::string text;
  for (std::string card : cards) {
    // A card longer than 80 characters would be cut here, so keyword and value together must fit.
    card.resize(80, ' ');
    text += card;
  }
  text += std::string("END").append(77, ' ');
  // Rounds up to whole blocks: five cards and END are 480 bytes and become 2880, while 37 records,
  // 2960 bytes, would take 5760.
  text.resize((text.size() + 2879) / 2880 * 2880, ' ');
  return text;
}

// Data are filled with zero bytes, unlike headers, which take blanks. Four bytes become 2880, and
// an empty string stays empty.
std::string Padded(std::string data) {
  data.resize((data.size() + 2879) / 2880 * 2880, '\0');
  return data;
}

// The keyword fills columns 1 to 8 and "= " the next two, so the value starts in column 11. It is
// not right-aligned, which means the loader has to read values in free format.
std::string Card(const std::string& keyword, const std::string& value) {
  std::string card = keyword;
  card.resize(8, ' ');
  return card + "= " + value;
}

// The mandatory cards come first and in the order the standard demands; the extra ones follow the
// axes. Axes {2, 2, 3} give NAXIS 3 and then NAXIS1 to NAXIS3, counted from 1.
std::vector<std::string> Image(int bitpix, std::vector<u32> axes, std::vector<std::string> more = {}) {
  std::vector<std::string> cards = {Card("SIMPLE", "T"), Card("BITPIX", std::to_string(bitpix)),
                                    Card("NAXIS", std::to_string(axes.size()))};
  for (std::size_t i = 0; i < axes.size(); ++i)
    cards.push_back(Card("NAXIS" + std::to_string(i + 1), std::to_string(axes[i])));
  cards.insert(cards.end(), more.begin(), more.end());
  return cards;
}

ImageObj Load(const std::string& bytes) { return LoadBytes(LoadFitsImage, bytes, "p.fits"); }

// Sample (x, y) of the loaded raster as a double.
double At(const ImageObj& image, u32 x, u32 y) { return image.Raster->GetRowRaster(y)->GetValueD(x); }

TEST(LoadFitsImage, SampleKindsAndTheirValues) {
  struct Case {
    const char* name;
    std::string file;
    int planes;
    std::vector<double> top;  // the raster's first row, which is the file's last
  };
  // The flag selects big-endian output, the byte order of FITS. Only le16 is written the other
  // way, to go with its XENDIAN card.
  FileBytes b8(true), b16(true), b32(true), b64(true), f32(true), f64(true), le16(false), scaled(true), zero(true);
  b8.U8(1).U8(2).U8(250).U8(255);
  b16.U16(0x8000).U16(0xFFFF).U16(0).U16(0x7FFF);  // -32768 -1 0 32767
  b32.U32(0x80000000).U32(0xFFFFFFFF).U32(0).U32(0x7FFFFFFF);
  // The largest sample becomes 2^64 - 1, which a double cannot hold. It rounds to 2^64, as does
  // the literal in the table, so the exact comparison still works.
  b64.U64(u64{1} << 63).U64(~u64{0}).U64(0).U64(~(u64{1} << 63));
  f32.F32(-1.5f).F32(0.0f).F32(0.25f).F32(3.0f);
  f64.F64(-1.5).F64(0.0).F64(0.25).F64(3.0);
  le16.U16(0x8000).U16(0xFFFF).U16(0).U16(0x7FFF);
  // Read as signed samples these are -1, 0, 1 and 100. The top row is the second pair: 10 + 0.5 *
  // 1 = 10.5 and 10 + 0.5 * 100 = 60.
  scaled.U16(0xFFFF).U16(0).U16(1).U16(100);
  zero.U16(0x8000).U16(0xFFFF).U16(0).U16(0x7FFF);
  const std::vector<Case> cases = {
      {"8 bits", Header(Image(8, {2, 2})) + Padded(b8.Str()), 8, {250, 255}},
      // Signed integers are offset: the lowest value is 0, also for 16 bits.
      {"16 bits", Header(Image(16, {2, 2})) + Padded(b16.Str()), 16, {32768, 65535}},
      {"32 bits", Header(Image(32, {2, 2})) + Padded(b32.Str()), 32, {2147483648.0, 4294967295.0}},
      {"64 bits", Header(Image(64, {2, 2})) + Padded(b64.Str()), 64, {9223372036854775808.0, 18446744073709551615.0}},
      {"float", Header(Image(-32, {2, 2})) + Padded(f32.Str()), -32, {0.25, 3.0}},
      {"double", Header(Image(-64, {2, 2})) + Padded(f64.Str()), -64, {0.25, 3.0}},
      {"little-endian",
       Header(Image(16, {2, 2}, {Card("XENDIAN", "'LITTLE'")})) + Padded(le16.Str()),
       16,
       {32768, 65535}},
      // BZERO 32768 describes unsigned 16-bit samples: the offset values are those samples.
      {"unsigned 16 bits",
       Header(Image(16, {2, 2}, {Card("BZERO", "3.276800E+04"), Card("BSCALE", "1.0")})) + Padded(zero.Str()),
       16,
       {32768, 65535}},
      // Any other scaling gives the physical values.
      {"scaled",
       Header(Image(16, {2, 2}, {Card("BZERO", "10"), Card("BSCALE", "0.5 / half")})) + Padded(scaled.Str()),
       -64,
       {10.5, 60.0}},
  };
  for (const Case& c : cases) {
    const ImageObj image = Load(c.file);
    ASSERT_FALSE(image.IsEmpty()) << c.name;
    EXPECT_EQ(image.Raster->GetPlanes(), c.planes) << c.name;
    // Checked with ASSERT because At reads through the row it is given.
    ASSERT_EQ(image.Raster->RowCount(), 2u) << c.name;
    for (u32 x = 0; x < 2; ++x) EXPECT_EQ(At(image, x, 0), c.top[x]) << c.name << " x " << x;
  }
}

TEST(LoadFitsImage, FloatingRastersShowTheirDataRange) {
  FileBytes f(true);
  f.F32(-1.5f).F32(0.0f).F32(0.75f).F32(3.0f);
  const ImageObj image = Load(Header(Image(-32, {2, 2})) + Padded(f.Str()));
  ASSERT_FALSE(image.IsEmpty());
  // Bottom row first in the file: -1.5 (black) and 0 in row 1, 0.75 and 3 (white) in row 0.
  EXPECT_EQ(PixelRow(image, 1)[0], 0u);
  EXPECT_EQ(PixelRow(image, 0)[1], 0xFFFFFFu);
  // The data span 4.5, from -1.5 to 3, and 0.75 lies halfway: 2.25 / 4.5 * 255 = 127.5, cut to
  // 127.
  EXPECT_EQ(PixelRow(image, 0)[0] & 255, 127u);
}

// FITS keeps the colours as three whole planes, one after another, so each pixel is gathered from
// three places. The bottom right pixel takes byte 1 of each plane: red 01, green 00, blue FF,
// packed as 0xFF0001.
TEST(LoadFitsImage, ThreePlanesMakeAnRgbPicture) {
  FileBytes planes(true);
  for (u32 v : {0x00010203u, 0x80000000u, 0x00FF0000u}) planes.U32(v);  // red, green, blue planes of 2 x 2 bytes
  const ImageObj image = Load(Header(Image(8, {2, 2, 3})) + Padded(planes.Str()));
  ASSERT_FALSE(image.IsEmpty());
  EXPECT_EQ(image.Raster->GetPlanes(), 24);
  EXPECT_EQ(PixelRow(image, 0), (std::vector<u32>{0x000002, 0x000003}));
  EXPECT_EQ(PixelRow(image, 1), (std::vector<u32>{0x008000, 0xFF0001}));
  FileBytes deep(true);
  // Only the first red sample, at the bottom left, differs from zero.
  for (u32 i = 0; i < 12; ++i) deep.U16(i == 0 ? 0xABCD : 0);
  const ImageObj rgb16 = Load(Header(Image(16, {2, 2, 3}, {Card("BZERO", "32768")})) + Padded(deep.Str()));
  ASSERT_FALSE(rgb16.IsEmpty());
  EXPECT_EQ(rgb16.Raster->GetPlanes(), 48);
  // 0xABCD is -21555 as a signed sample; adding 32768 gives 0x2BCD, whose high byte 2B is the red
  // shown. The zeros of green and blue become 0x8000 and show as 80.
  EXPECT_EQ(PixelRow(rgb16, 1)[0], 0x80802B);
}

TEST(LoadFitsImage, RowsAreBottomUpAndUnitsFollowAtBlockBoundaries) {
  FileBytes data(true);
  for (u32 y = 0; y < 50; ++y)
    for (u32 x = 0; x < 100; ++x) data.U16(0x8000 + y * 100 + x);  // signed y * 100 + x - 32768
  const ImageObj image = Load(Header(Image(16, {100, 50})) + Padded(data.Str()));
  ASSERT_FALSE(image.IsEmpty());
  EXPECT_EQ(image.Raster->GetSize(), 100u);
  EXPECT_EQ(image.Raster->RowCount(), 50u);
  // Raster row 0 is the file's row 49, so the sample is 49 * 100 + 7.
  EXPECT_EQ(At(image, 7, 0), 4907);
  EXPECT_EQ(At(image, 7, 49), 7);

  // No primary array; an image extension after it, then a table (two axes too) that is no picture.
  FileBytes pixels(true);
  pixels.U8(1).U8(2).U8(3).U8(4);
  // The empty primary unit has no data, so the image header follows its header block directly. The
  // four pixels are padded to a full block to put the table's header on the next boundary.
  const std::string extensions =
      Header({Card("SIMPLE", "T"), Card("BITPIX", "8"), Card("NAXIS", "0"), Card("EXTEND", "T")}) +
      Header({Card("XTENSION", "'IMAGE   '"), Card("BITPIX", "8"), Card("NAXIS", "2"), Card("NAXIS1", "2"),
              Card("NAXIS2", "2")}) +
      Padded(pixels.Str()) +
      Header({Card("XTENSION", "'BINTABLE'"), Card("BITPIX", "8"), Card("NAXIS", "2"), Card("NAXIS1", "3"),
              Card("NAXIS2", "1")}) +
      Padded("xyz");
  const ImageObj extension = Load(extensions);
  ASSERT_FALSE(extension.IsEmpty());
  EXPECT_EQ(extension.Raster->GetSize(), 2u);
  EXPECT_EQ(PixelRow(extension, 0), (std::vector<u32>{0x030303, 0x040404}));
}

TEST(LoadFitsImage, BadFilesGiveNoImageOrTheRowsRead) {
  FileBytes rows(true);
  for (u32 i = 0; i < 8; ++i) rows.U8(i + 1);
  // The rows are left unpadded so that cutting bytes off the end removes pixels and not filler.
  const std::string whole = Header(Image(8, {2, 4})) + rows.Str();
  // In order: no bytes, no SIMPLE card, a header block cut short in its padding, an unknown sample
  // size, a third axis of 2, and no data. The last two are about arithmetic: the four axes
  // multiply to far more than 64 bits hold, and 65536 * 65536 is 2^32, which would wrap to 0 in 32
  // bits.
  const std::vector<std::string> bad = {
      "",
      Header({Card("BITPIX", "8"), Card("NAXIS", "2"), Card("NAXIS1", "2"), Card("NAXIS2", "4")}) + rows.Str(),
      Header(Image(8, {2, 4})).substr(0, 2000),
      Header(Image(12, {2, 4})) + rows.Str(),
      Header(Image(8, {2, 4, 2})) + rows.Str(),
      Header(Image(8, {2, 4})),
      // Axes whose product passes every limit, and a file that claims 4 GB of data.
      Header(Image(64, {4000000000u, 4000000000u, 4000000000u, 4000000000u})) + rows.Str(),
      Header(Image(8, {65536, 65536})) + rows.Str(),
  };
  for (const std::string& file : bad) EXPECT_TRUE(Load(file).IsEmpty()) << file.size();
  // Cut in its data, a file keeps the rows it has: the lowest ones, which come first.
  const ImageObj cut = Load(whole.substr(0, whole.size() - 3));
  ASSERT_FALSE(cut.IsEmpty());
  // Five of the eight bytes remain: two whole rows of two, and a fifth byte that is dropped with
  // its unfinished row.
  EXPECT_EQ(cut.Raster->RowCount(), 2u);
  EXPECT_EQ(PixelRow(cut, 1), (std::vector<u32>{0x010101, 0x020202}));
  EXPECT_EQ(PixelRow(cut, 0), (std::vector<u32>{0x030303, 0x040404}));
}

// Toggling the top bit of a signed number equals adding half its range: -32768 (80 00) becomes 0
// and 32767 (7F FF) becomes 65535. The low bytes must stay as they are.
TEST(FlipSignedBytes, OffsetsTheSignByteOfEachElement) {
  u8 big[] = {0x80, 0x00, 0x7F, 0xFF};
  FlipSignedBytes(big, 2, 2);
  EXPECT_EQ(std::vector<u8>(big, big + 4), (std::vector<u8>{0x00, 0x00, 0xFF, 0xFF}));
  // The same two numbers in little-endian order, where the sign sits in the last byte of each
  // element.
  u8 little[] = {0x00, 0x80, 0xFF, 0x7F};
  FlipSignedBytesHigh(little, 2, 2);
  EXPECT_EQ(std::vector<u8>(little, little + 4), (std::vector<u8>{0x00, 0x00, 0xFF, 0xFF}));
}

}  // namespace
