/*
 * Checks the readers of level-5 and level-4 MAT files against matrices assembled in memory. Mat5
 * and Mat4 turn the description of one matrix into file bytes, Samples encodes integer data for
 * them, and Load5 and Load4 pass the result through a scratch file to the loader, where any
 * printing fails the test. The tests then read pixels and samples back, or expect an empty image
 * for input the loader does not take. The two levels are laid out differently: level 5 maps matrix
 * columns to x, level 4 maps them to raster rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "images/loaders/MatlabLoader.h"
#include "tests/images/loaders/PictureBytes.h"

namespace {

// A level-5 MAT file of one matrix: m rows, n columns (and 3 planes when asked), the array name,
// and the real part as an element of the given type holding data.
struct Mat5 {
  // Governs the numbers and the byte order mark written by Bytes; data is copied as it is, so it
  // must already be in the same order.
  bool big = false;
  // The low byte is the array class; 0x200 marks a logical array and 0x800 a complex one, so 0x209
  // is logical uint8.
  u32 flags = 9;  // class uint8
  u32 m = 0, n = 0, planes = 1;
  std::string name = "A";
  u32 type = 2;  // miUINT8
  std::string data = {};
  u32 matrixType = 14;

  // Builds the body before the header, because the matrix tag in front of the body holds its size.
  // Each element inside is a type, a byte count and data padded to 8 bytes.
  std::string Bytes() const {
    FileBytes body(big);
    body.U32(6).U32(8).U32(flags).U32(0);
    body.U32(5).U32(planes == 3 ? 12 : 8).U32(m).U32(n);
    // Three dimensions take 12 bytes, so a zero word follows to bring the next element back to an
    // 8-byte boundary; the count of 12 leaves it out.
    if (planes == 3) body.U32(3).U32(0);
    if (name.size() <= 4) {
      // The small form packs count and type into one word, count in the upper half, and the text
      // into the next 4 bytes: "A" gives 0x00010001.
      body.U32(static_cast<u32>(name.size()) << 16 | 1).Text(name).Zeros(4 - name.size());
    } else {
      body.U32(1).U32(static_cast<u32>(name.size())).Text(name).Zeros((8 - name.size() % 8) % 8);
    }
    // The tag counts the data without padding: 6 bytes are recorded as 6 and followed by 2 zeros.
    // The outer % 8 keeps a size that is already a multiple of 8 from gaining 8 more.
    body.U32(type).U32(static_cast<u32>(data.size())).Text(data).Zeros((8 - data.size() % 8) % 8);
    FileBytes file(big);
    std::string header = "MATLAB 5.0 MAT-file";
    // 124 bytes of text, 2 of version and 2 of byte order mark make up the 128-byte header.
    header.resize(124, ' ');
    file.Text(header).U16(0x0100).Text(big ? "MI" : "IM");
    file.U32(matrixType).U32(static_cast<u32>(body.Size()));
    return file.Str() + body.Str();
  }
};

// Column-major samples of width bytes each, in the file's byte order.
std::string Samples(bool big, int width, const std::vector<u32>& values) {
  FileBytes f(big);
  for (u32 v : values) width == 1 ? f.U8(v) : width == 2 ? f.U16(v) : f.U32(v);
  return f.Str();
}

ImageObj Load5(const std::string& bytes) { return LoadBytes(LoadMatlab5Image, bytes, "p.mat"); }
ImageObj Load4(const std::string& bytes) { return LoadBytes(LoadMatlab4Image, bytes, "p.mat"); }

TEST(LoadMatlab5Image, MatricesBecomePictures) {
  for (bool big : {false, true}) {
    // uint8, 3 rows x 4 columns: a raster 4 wide and 3 high; element (row y, column x) at (x, y).
    Mat5 mat{.big = big, .m = 3, .n = 4};
    mat.data = Samples(big, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    // "A" takes the small name form and "image" a full tag with 3 bytes of padding, so the data is
    // found after either.
    for (const std::string name : {"A", "image"}) {
      mat.name = name;
      const ImageObj image = Load5(mat.Bytes());
      ASSERT_FALSE(image.IsEmpty()) << name;
      EXPECT_EQ(image.Raster->GetSize(), 4u);
      EXPECT_EQ(image.Raster->RowCount(), 3u);
      // A column holds 3 samples, so the top row is samples 1, 4, 7 and 10, each shown as a gray.
      EXPECT_EQ(PixelRow(image, 0), (std::vector<u32>{0x010101, 0x040404, 0x070707, 0x0A0A0A}));
    }
    Mat5 deep{.big = big, .flags = 11, .m = 1, .n = 2, .type = 4};
    deep.data = Samples(big, 2, {0x1234, 0xFF00});
    const ImageObj sixteen = Load5(deep.Bytes());
    ASSERT_FALSE(sixteen.IsEmpty());
    EXPECT_EQ(sixteen.Raster->GetPlanes(), 16);
    EXPECT_EQ(sixteen.Raster->GetValue2D(0, 0), 0x1234u);
    EXPECT_EQ(sixteen.Raster->GetValue2D(1, 0), 0xFF00u);
    // Doubles keep their values and show their range.
    Mat5 doubles{.big = big, .flags = 6, .m = 1, .n = 3, .type = 9};
    FileBytes d(big);
    d.F64(-2.0).F64(0.5).F64(8.0);
    doubles.data = d.Str();
    const ImageObj floating = Load5(doubles.Bytes());
    ASSERT_FALSE(floating.IsEmpty());
    // A negative plane count stands for floating-point samples, here 64 bits wide.
    EXPECT_EQ(floating.Raster->GetPlanes(), -64);
    EXPECT_EQ(floating.Raster->GetRowRaster(0)->GetValueD(1), 0.5);
    // The smallest value, -2, shows as black and the largest, 8, as white.
    EXPECT_EQ(PixelRow(floating, 0)[0], 0u);
    EXPECT_EQ(PixelRow(floating, 0)[2], 0xFFFFFFu);
    // Three planes: red, green and blue, 16-bit samples shown by their high byte.
    Mat5 rgb{.big = big, .flags = 11, .m = 1, .n = 2, .planes = 3, .type = 4};
    // The planes follow one another, two samples each: pixel 0 takes FF00, 0000 and 8000, which
    // packs to 0x8000FF with red in the low byte.
    rgb.data = Samples(big, 2, {0xFF00, 0x1000, 0x0000, 0x2000, 0x8000, 0x3000});
    const ImageObj colour = Load5(rgb.Bytes());
    ASSERT_FALSE(colour.IsEmpty());
    EXPECT_EQ(PixelRow(colour, 0), (std::vector<u32>{0x8000FF, 0x302010}));
    // A logical array is 1 bit.
    Mat5 logical{.big = big, .flags = 0x209, .m = 2, .n = 1};
    logical.data = Samples(big, 1, {0, 1});
    const ImageObj bits = Load5(logical.Bytes());
    ASSERT_FALSE(bits.IsEmpty());
    EXPECT_EQ(bits.Raster->GetPlanes(), 1);
    EXPECT_EQ(PixelRow(bits, 1), (std::vector<u32>{0xFFFFFF}));
  }
}

TEST(LoadMatlab5Image, WhatItDoesNotReadGivesNoImage) {
  Mat5 good{.m = 2, .n = 2};
  good.data = "abcd";
  // Copied once data is set, so each variant starts as a loadable 2 x 2 matrix and departs from it
  // only in the fields changed below.
  Mat5 complex = good, compressed = good, int8 = good, noRows = good, badClass = good, bigName = good, floatRgb = good;
  complex.flags = 0x809;
  compressed.matrixType = 15;
  int8.type = 1;
  noRows.m = 0;
  badClass.flags = 10;
  bigName.name = "ab";
  floatRgb.type = 9;
  floatRgb.flags = 6;
  floatRgb.planes = 3;
  // 2 x 2 x 3 doubles need exactly 96 bytes, so missing data cannot be the reason for the refusal.
  floatRgb.data = std::string(96, '\0');
  std::string byteOrder = good.Bytes();
  byteOrder[126] = 'X';
  std::string smallName = bigName.Bytes();
  // Skips the header, the matrix tag, the flags element and the dimensions element; 2 bytes
  // further is the upper half of the little-endian name word, its count.
  smallName[128 + 8 + 16 + 16 + 2] = 5;  // a small element of 5 bytes cannot be
  const std::vector<std::pair<const char*, std::string>> bad = {
      {"complex", complex.Bytes()},
      {"compressed", compressed.Bytes()},
      {"int8 data", int8.Bytes()},
      {"no rows", noRows.Bytes()},
      {"int16 class", badClass.Bytes()},
      {"float planes", floatRgb.Bytes()},
      {"byte order", byteOrder},
      {"small name of 5 bytes", smallName},
      {"not MATLAB", "MATRIX" + good.Bytes().substr(6)},
      {"header only", good.Bytes().substr(0, 128)},
      {"empty", ""},
  };
  // Without this check the refusals below could all come from a fault in the common matrix.
  EXPECT_FALSE(Load5(good.Bytes()).IsEmpty());
  for (const auto& [name, bytes] : bad) EXPECT_TRUE(Load5(bytes).IsEmpty()) << name;
}

TEST(LoadMatlab5Image, ACutFileKeepsItsWholeColumns) {
  Mat5 mat{.m = 2, .n = 3};
  mat.data = "abcdef";
  const std::string whole = mat.Bytes();
  // The 4 bytes removed are 2 of padding and "ef", which leaves two whole columns of 2.
  const ImageObj cut = Load5(whole.substr(0, whole.size() - 4));  // "abcd" of "abcdef"
  ASSERT_FALSE(cut.IsEmpty());
  EXPECT_EQ(cut.Raster->GetSize(), 2u);
  EXPECT_EQ(cut.Raster->GetValue2D(1, 1), u32{'d'});
  // A real part that claims more than the file: the columns there are.
  std::string claims = whole;
  // The last 8 bytes are the padded data and the 4 before them its count, whose low byte comes
  // first; 6 becomes 100.
  claims[whole.size() - 8 - 4] = 100;
  const ImageObj longer = Load5(claims);
  ASSERT_FALSE(longer.IsEmpty());
  EXPECT_EQ(longer.Raster->GetSize(), 3u);
}

// Five words, the name and the data, with no padding. The name's count of 2 includes its closing
// NUL, which needs the explicit length to survive in the string.
std::string Mat4(bool big, u32 type, u32 rows, u32 columns, const std::string& data, u32 imaginary = 0) {
  FileBytes f(big);
  f.U32(type).U32(rows).U32(columns).U32(imaginary).U32(2).Text(std::string("A\0", 2)).Text(data);
  return f.Str();
}

TEST(LoadMatlab4Image, EveryNumberTypeAndByteOrder) {
  struct Case {
    const char* name;
    u32 type;  // M * 1000 + O * 100 + P * 10 + T
    bool big;
    std::string data;  // 2 rows x 2 columns, column-major
    int planes;
    u32 first;  // the first sample of the second column
  };
  FileBytes dl(false), db(true), fl(false);
  for (double v : {0.0, 1.0, 2.0, 3.0}) dl.F64(v), db.F64(v);
  for (float v : {0.0f, 1.0f, 2.0f, 3.0f}) fl.F32(v);
  const std::vector<Case> cases = {
      {"double", 0, false, dl.Str(), -64, 0},
      {"double big-endian", 1000, true, db.Str(), -64, 0},
      {"single", 10, false, fl.Str(), -32, 0},
      {"int32", 20, false, Samples(false, 4, {1, 2, 70000, 4}), 32, 70000},
      {"int16", 30, false, Samples(false, 2, {1, 2, 300, 4}), 16, 300},
      {"uint16 big-endian", 1040, true, Samples(true, 2, {1, 2, 0xABCD, 4}), 16, 0xABCD},
      {"uint8", 50, false, "\x01\x02\x03\x04", 8, 3},
  };
  for (const Case& c : cases) {
    // Sample 2 (from 0) begins the second column and must land at x 0, y 1.
    const ImageObj image = Load4(Mat4(c.big, c.type, 2, 2, c.data));
    ASSERT_FALSE(image.IsEmpty()) << c.name;
    EXPECT_EQ(image.Raster->GetPlanes(), c.planes) << c.name;
    // The columns are the raster's rows.
    if (c.planes > 0)
      EXPECT_EQ(image.Raster->GetValue2D(0, 1), c.first) << c.name;
    else
      EXPECT_EQ(image.Raster->GetRowRaster(1)->GetValueD(0), 2.0) << c.name;
  }
}

// Unlike level 5, a cut matrix gives nothing even though its first column is whole. The huge
// dimensions multiply to 1 in 32 bits, so a wrapped product would pass for a tiny matrix.
TEST(LoadMatlab4Image, WhatItDoesNotReadGivesNoImage) {
  const std::string four = "\x01\x02\x03\x04";
  const std::vector<std::pair<const char*, std::string>> bad = {
      {"number type 6", Mat4(false, 60, 2, 2, four)},
      {"text matrix", Mat4(false, 51, 2, 2, four)},
      {"sparse", Mat4(false, 52, 2, 2, four)},
      {"O not 0", Mat4(false, 150, 2, 2, four)},
      {"VAX order", Mat4(false, 2050, 2, 2, four)},
      {"imaginary 2", Mat4(false, 50, 2, 2, four, 2)},
      {"a cut matrix", Mat4(false, 50, 2, 2, four.substr(0, 3))},
      {"no rows", Mat4(false, 50, 0, 2, four)},
      {"huge", Mat4(false, 0, 0xFFFFFFFF, 0xFFFFFFFF, four)},
      {"empty", ""},
  };
  for (const auto& [name, bytes] : bad) EXPECT_TRUE(Load4(bytes).IsEmpty()) << name;
}

}  // namespace
