// Pictures of a few bytes that claim to be huge, and pictures used again and again: the output
// stays in proportion to what the document holds. A raster keeps the rows its data holds, the
// rasters of one figure stay within the figure cap together, a picture used again is written once,
// and the figures of a document stay within its budget.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/images/PngWriter.h"
#include "tests/support/IncludedFigures.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TinyBmp.h"

namespace {

std::string Le(u32 value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
  return out;
}

// A bitmap without file header: 8-bit indices over a gray palette, run-length coded as rle says.
std::string RleDib(u32 width, u32 height, const std::string& rle) {
  std::string dib = Le(40, 4) + Le(width, 4) + Le(height, 4) + Le(1, 2) + Le(8, 2) + Le(1, 4) +
                    Le(static_cast<u32>(rle.size()), 4) + Le(2835, 4) + Le(2835, 4) + Le(256, 4) + Le(0, 4);
  for (int i = 0; i < 256; ++i) dib += std::string(3, static_cast<char>(i)) + '\0';
  return dib + rle;
}

std::string RleBmp(u32 width, u32 height, const std::string& rle) {
  const std::string dib = RleDib(width, height, rle);
  return "BM" + Le(static_cast<u32>(14 + dib.size()), 4) + Le(0, 4) + Le(14 + 40 + 1024, 4) + dib;
}

// Rows of 16 pixels of index 5, each ended by an end-of-line code; the data then simply stops.
std::string ShortRows(int rows) {
  std::string rle;
  for (int i = 0; i < rows; ++i) rle += std::string("\x10\x05\x00\x00", 4);
  return rle;
}

// A plain metafile of StretchDIB records, each placing the bitmap at 100 x 100 units.
std::string MetafileOfBitmaps(int count, const std::string& dib) {
  std::string records;
  for (int i = 0; i < count; ++i) {
    std::string body = Le(0x00CC0020, 4) + Le(0, 2) + Le(5900, 2) + Le(5900, 2) + Le(0, 2) + Le(0, 2) + Le(100, 2) +
                       Le(100, 2) + Le(static_cast<u32>(i * 100), 2) + Le(0, 2) + dib;
    if (body.size() % 2 != 0) body += '\0';
    records += Le(static_cast<u32>(3 + body.size() / 2), 4) + Le(0x0F43, 2) + body;
  }
  records += Le(3, 4) + Le(0, 2);
  return Le(1, 2) + Le(9, 2) + Le(0x300, 2) + Le(static_cast<u32>((18 + records.size()) / 2), 4) + Le(0, 2) +
         Le(1, 4) + Le(0, 2) + records;
}

// One row of a Dr. Halo CUT picture: runs of zeros, bytes bytes of them, with its length and end.
std::string CutRow(u32 bytes) {
  std::string runs;
  for (; bytes > 0; bytes -= std::min<u32>(bytes, 127))
    runs += {static_cast<char>(0x80 | std::min<u32>(bytes, 127)), '\0'};
  return Le(static_cast<u32>(runs.size() + 1), 2) + runs + '\0';
}

std::string Base64(const std::string& bytes) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    u32 v = static_cast<u8>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<u8>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<u8>(bytes[i + 2]);
    out += digits[v >> 18 & 63];
    out += digits[v >> 12 & 63];
    out += i + 1 < bytes.size() ? digits[v >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? digits[v & 63] : '=';
  }
  return out;
}

std::string Img(const std::string& source) { return "<p>Picture <img src=\"" + source + "\"> here.</p>"; }
std::string Html(const std::string& body) { return "<html><body>" + body + "<p>The end.</p></body></html>"; }


u64 FileSize(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<u64>(info.st_size) : 0;
}

// The bytes of every EPS file in the directory.
u64 EpsBytes(const ScratchDir& dir, int* count = nullptr) {
  u64 bytes = 0;
  for (const std::string& name : dir.Names())
    if (name.ends_with(".eps")) {
      bytes += FileSize(dir / name);
      if (count != nullptr) ++*count;
    }
  return bytes;
}

TEST(PictureBudget, ARasterWhoseDataEndsEarlyKeepsOnlyTheRowsItHolds) {
  struct Case {
    const char* name;
    const char* file;
    std::string bytes;
    std::string warning;  // on standard error
  } cases[] = {
      {"text gray map", "cut.pgm", "P2 30000 30000 255\n0 0", "holds 1 of the 30000 rows it claims"},
      {"text bitmap", "cut.pbm", "P1 30000 30000\n0101", "holds 1 of the 30000 rows it claims"},
      {"binary pixel map", "cut.ppm", "P6 3000 30000 255\n" + std::string(2 * 9000, 'x'),
       "holds 2 of the 30000 rows it claims"},
      {"run-length PCX",
       "cut.pcx",
       std::string("\x0a\x05\x01\x08", 4) + Le(0, 2) + Le(0, 2) + Le(29999, 2) + Le(29999, 2) + Le(72, 2) + Le(72, 2) +
           std::string(48, '\0') + '\0' + '\x01' + Le(30000, 2) + std::string(60, '\0') + "\xff\x20",
       "holds 1 of the 30000 rows it claims"},
      {"run-length TGA",
       "cut.tga",
       std::string("\x00\x00\x0b", 3) + std::string(9, '\0') + Le(30000, 2) + Le(30000, 2) + '\x08' + '\0' +
           "\xff\x80",
       "holds 1 of the 30000 rows it claims"},
      {"Dr. Halo CUT", "cut.cut", Le(32000, 2) + Le(60000, 2) + Le(0, 2) + CutRow(4000),
       "holds 1 of the 60000 rows it claims"},
      {"run-length BMP", "cut.bmp", RleBmp(5900, 5900, ShortRows(3)), "holds 3 of the 5900 rows it claims"},
      {"run-length BMP without a row", "cut.bmp", RleBmp(5900, 5900, std::string("\x00\x01", 2)),
       "cut.eps holds a placeholder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.Write(c.file, c.bytes);
    dir.Write("doc.html", Html(Img(c.file)));
    const ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.html", "doc.tex", "-S"}, dir.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err;
    EXPECT_NE(dir.Read("doc.tex").find("The end."), std::string::npos);
    ASSERT_TRUE(dir.Exists("cut.eps"));
    // The rows held, not the rows claimed: tens of kilobytes, where blank rows made tens of megabytes.
    EXPECT_LT(FileSize(dir / "cut.eps"), 200'000u);
  }
}

// A metafile of a few kilobytes with many bitmaps that claim 5900 x 5900 pixels and hold three rows
// or none: the figure holds what the records hold.
TEST(PictureBudget, AMetafileOfManyCutBitmapsWritesTheRowsTheyHold) {
  struct Case {
    const char* name;
    std::string rle;
    const char* warning;
  } cases[] = {
      {"three rows each", ShortRows(3), "Bitmap StretchDIBits is damaged: its data holds 3 of the 5900 rows it claims."},
      {"no row at all", std::string("\x00\x01", 2), "Bitmap StretchDIBits is damaged: its data holds 0 of the 5900"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string metafile = MetafileOfBitmaps(32, RleDib(5900, 5900, c.rle));
    dir.Write("many.wmf", metafile);
    const ProgramResult run = RunProgram(VARNELLE_BINARY, {"many.wmf", "many.tex", "-S"}, dir.Path());
    EXPECT_LT(run.status, 128) << run.err;
    EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err;
    // 32 bitmaps of 5900 x 3 pixels at most, not of 5900 x 5900.
    EXPECT_LT(EpsBytes(dir), 4'000'000u);
  }
}

// The same picture used again is converted once: every use shows the figure of the first.
TEST(PictureBudget, APictureUsedAgainIsWrittenOnce) {
  const std::string red = TinyBmp(4, 3, 255, 0, 0);
  const std::string blue = TinyBmp(4, 3, 0, 0, 255);
  const std::string redUri = "data:image/bmp;base64," + Base64(red);
  ScratchDir dir;
  dir.Write("red.bmp", red);
  dir.Write("blue.bmp", blue);
  dir.Write("doc.html", Html(Img(redUri) + Img(redUri) + Img("blue.bmp") + Img(redUri) + Img("blue.bmp") +
                             Img("red.bmp")));
  const ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.html", "doc.tex", "-S"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> figures = IncludedFigures(dir.Read("doc.tex"));
  ASSERT_EQ(figures.size(), 6u) << dir.Read("doc.tex");
  EXPECT_EQ(figures[1], figures[0]);
  EXPECT_EQ(figures[3], figures[0]);
  EXPECT_EQ(figures[4], figures[2]);
  EXPECT_NE(figures[2], figures[0]);
  // The file named red.bmp holds the bytes of the data URI: one figure for both.
  EXPECT_EQ(figures[5], figures[0]);
  int written = 0;
  EpsBytes(dir, &written);
  EXPECT_EQ(written, 2);
  for (const std::string& figure : figures) EXPECT_TRUE(dir.Exists(figure)) << figure;
}

// A picture named again and again that no file answers: one placeholder and one warning for the
// name, as for a file that is there, not a placeholder file and a warning for every use.
TEST(PictureBudget, AMissingPictureNamedAgainHasOnePlaceholder) {
  std::string body;
  for (int i = 0; i < 30; ++i) body += Img("x.png") + Img("y.png");
  ScratchDir dir;
  dir.Write("doc.html", Html(body));
  const ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.html", "doc.tex", "-S"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> figures = IncludedFigures(dir.Read("doc.tex"));
  ASSERT_EQ(figures.size(), 60u);
  for (std::size_t i = 2; i < figures.size(); ++i) EXPECT_EQ(figures[i], figures[i % 2]) << i;
  EXPECT_NE(figures[0], figures[1]);
  int written = 0;
  EpsBytes(dir, &written);
  EXPECT_EQ(written, 2);
  std::size_t warnings = 0;
  for (std::size_t at = run.err.find("cannot be converted"); at != std::string::npos;
       at = run.err.find("cannot be converted", at + 1))
    ++warnings;
  EXPECT_EQ(warnings, 2u) << run.err;
}

// Eight uses of one data URI of a bitmap that claims 5900 x 5900 pixels: one conversion, one file.
TEST(PictureBudget, ADataUriUsedEightTimesIsConvertedOnce) {
  const std::string uri = "data:image/bmp;base64," + Base64(RleBmp(5900, 5900, ShortRows(2)));
  std::string body;
  for (int i = 0; i < 8; ++i) body += Img(uri);
  ScratchDir dir;
  dir.Write("doc.html", Html(body));
  const ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.html", "doc.tex", "-S"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(IncludedFigures(dir.Read("doc.tex")).size(), 8u);
  int written = 0;
  EXPECT_LT(EpsBytes(dir, &written), 200'000u);
  EXPECT_EQ(written, 1);
  // The damage is told once, for the one conversion.
  const std::string warning = "is damaged: its data holds 2 of the 5900 rows it claims.";
  const std::size_t first = run.err.find(warning);
  ASSERT_NE(first, std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(warning, first + 1), std::string::npos) << run.err;
}

// Five pictures of 35 million pixels each (black, one bit a pixel, a few kilobytes of PNG): the
// first four fill the document's budget, the fifth gets the placeholder, and the text goes on.
TEST(PictureBudget, AFigurePastTheDocumentsBudgetGetsThePlaceholder) {
  const u32 sizes[][2] = {{5000, 7000}, {5001, 6998}, {4999, 7001}, {5002, 6997}, {4998, 7002}};
  ScratchDir dir;
  std::string body;
  for (int i = 0; i < 5; ++i) {
    const std::string name = "p" + std::to_string(i) + ".png";
    dir.Write(name, ZeroGrayPng(sizes[i][0], sizes[i][1], 1));
    body += Img(name);
  }
  dir.Write("doc.html", Html(body));
  const ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.html", "doc.tex", "-S"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("The document's figures would hold more than 140 million pixels; picture p4 gets a placeholder."),
            std::string::npos)
      << run.err;
  const std::string latex = dir.Read("doc.tex");
  EXPECT_EQ(IncludedFigures(latex).size(), 5u);
  EXPECT_NE(latex.find("The end."), std::string::npos);
  for (int i = 0; i < 4; ++i) EXPECT_GT(FileSize(dir / ("p" + std::to_string(i) + ".eps")), 1'000'000u) << i;
  EXPECT_LT(FileSize(dir / "p4.eps"), 10'000u);
  EXPECT_NE(dir.Read("p4.eps").find("manually!"), std::string::npos);
}

}  // namespace
