// GIF pictures built code by code: the LZW decoder's edge cases (a code that repeats its own first
// pixel, a full table, codes beyond the table, oversized code sizes), interlace, frames, palettes,
// placement and comments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/images/loaders/PictureBytes.h"

namespace {

constexpr u32 Clear = 0xFFFF'0000;  // stands for the clear code of the image's code size
constexpr u32 End = 0xFFFF'0001;    // stands for the end code

// The LZW data of one image: the code size byte, then the codes packed at the widths a decoder
// reads them with, in sub-blocks of up to 255 bytes and a terminator.
std::string LzwData(int minimum, const std::vector<u32>& codes, bool terminator = true) {
  const u32 clear = 1u << minimum;
  std::string packed;
  u32 accumulator = 0;
  int bits = 0;
  int width = minimum + 1;
  u32 next = clear + 2;
  bool first = true;
  for (u32 code : codes) {
    const u32 value = code == Clear ? clear : code == End ? clear + 1 : code;
    accumulator |= value << bits;
    bits += width;
    while (bits >= 8) {
      packed += static_cast<char>(accumulator & 255);
      accumulator >>= 8;
      bits -= 8;
    }
    if (code == Clear) {
      width = minimum + 1;
      next = clear + 2;
      first = true;
    } else if (code != End && first) {
      first = false;
    } else if (code != End && next < 4096) {
      ++next;
      if (next == 1u << width && width < 12) ++width;
    }
  }
  if (bits > 0) packed += static_cast<char>(accumulator & 255);
  std::string data(1, static_cast<char>(minimum));
  for (std::size_t at = 0; at < packed.size(); at += 255) {
    const std::string block = packed.substr(at, 255);
    data += static_cast<char>(block.size()) + block;
  }
  if (terminator) data += '\0';
  return data;
}

std::string Palette(const std::vector<u32>& colours) {
  std::string s;
  for (u32 c : colours)
    s += Bytes({static_cast<int>(c & 255), static_cast<int>(c >> 8 & 255), static_cast<int>(c >> 16)});
  return s;
}

// Header and global table of 2 << bits entries.
std::string Header(u32 width, u32 height, int bits, const std::vector<u32>& colours) {
  std::string s = "GIF89a" + Le16(width) + Le16(height) + Bytes({0x80 | bits, 0, 0});
  std::vector<u32> table = colours;
  table.resize(2u << bits);
  return s + Palette(table);
}

std::string Descriptor(u32 left, u32 top, u32 width, u32 height, int flags = 0) {
  return "," + Le16(left) + Le16(top) + Le16(width) + Le16(height) + static_cast<char>(flags);
}

const std::vector<u32> fourColours = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000};

struct Case {
  const char* name;
  u32 width, height;
  std::vector<u32> codes;   // LZW codes of a 2-bit image
  std::vector<u32> pixels;  // palette indices, row after row
};

TEST(GifLoader, LzwCodesDecodeToThePixels) {
  const Case cases[] = {
      {"literals", 4, 1, {Clear, 1, 2, 3, 0, End}, {1, 2, 3, 0}},
      // Code 6 is the next free code: the previous string and its own first pixel.
      {"code of the entry being made", 3, 1, {Clear, 1, 6, End}, {1, 1, 1}},
      {"table entries", 4, 2, {Clear, 1, 2, 6, 7, 3, End}, {1, 2, 1, 2, 2, 1, 3, 0}},
      // A code beyond the next free one ends the image; what came before stays.
      {"code beyond the table", 4, 1, {Clear, 1, 7, 3, End}, {1, 0, 0, 0}},
      {"clear code after the first", 3, 1, {Clear, 1, Clear, 2, 3, End}, {1, 2, 3}},
      // Data ending without an end code keeps what was decoded.
      {"no end code", 3, 1, {Clear, 3, 2}, {3, 2, 0}},
      {"end code first", 2, 1, {Clear, End}, {0, 0}},
  };
  for (const Case& c : cases) {
    const std::string file =
        Header(c.width, c.height, 1, fourColours) + Descriptor(0, 0, c.width, c.height) + LzwData(2, c.codes) + ";";
    const ImageObj image = LoadPictureBytes(".gif", file);
    ASSERT_FALSE(image.IsEmpty()) << c.name;
    EXPECT_EQ(image.Raster->GetPlanes(), 2) << c.name;
    std::vector<u32> want;
    for (u32 index : c.pixels) want.push_back(fourColours[index]);
    EXPECT_EQ(PixelsOf(image), want) << c.name;
  }
}

// With 12-bit codes and every entry made, the table stays as it is until a clear code: entries
// are not made again from the start.
TEST(GifLoader, AFullTableIsKeptUntilAClearCode) {
  std::vector<u32> codes = {Clear};
  std::vector<u32> pixels;
  // 3839 literals fill entries 258 to 4095 (8-bit codes).
  for (u32 i = 0; i < 3839; ++i) {
    codes.push_back(i % 7);
    pixels.push_back(i % 7);
  }
  // Entry 258 is (0, 1); a literal after the full table adds nothing, so 258 still reads (0, 1).
  codes.insert(codes.end(), {5, 258, 4095, Clear, 6, End});
  pixels.insert(pixels.end(), {5, 0, 1});
  // Entry 4095: the 3837th literal's string followed by the next one's first pixel.
  pixels.insert(pixels.end(), {3837 % 7, 3838 % 7});
  pixels.push_back(6);
  const u32 width = static_cast<u32>(pixels.size());
  std::vector<u32> colours(256);
  for (u32 i = 0; i < 256; ++i) colours[i] = i * 0x010101;
  colours[1] = 0x0000FF;  // not a gray ramp
  const std::string file = Header(width, 1, 7, colours) + Descriptor(0, 0, width, 1) + LzwData(8, codes) + ";";
  const ImageObj image = LoadPictureBytes(".gif", file);
  ASSERT_FALSE(image.IsEmpty());
  std::vector<u32> want;
  for (u32 index : pixels) want.push_back(colours[index]);
  EXPECT_EQ(PixelsOf(image), want);
}

TEST(GifLoader, InterlacedRowsArriveInTheirPassOrder) {
  // One pixel a row; pixel k decoded is k. A clear code before each keeps the codes literal.
  std::vector<u32> codes;
  for (u32 k = 0; k < 10; ++k) codes.insert(codes.end(), {Clear, k});
  codes.push_back(End);
  std::vector<u32> colours(16);
  for (u32 i = 0; i < 16; ++i) colours[i] = 0x10 * i + 1;
  const ImageObj image =
      LoadPictureBytes(".gif", Header(1, 10, 3, colours) + Descriptor(0, 0, 1, 10, 0x40) + LzwData(4, codes) + ";");
  const u32 order[10] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
  std::vector<u32> want(10);
  for (u32 k = 0; k < 10; ++k) want[order[k]] = colours[k];
  EXPECT_EQ(PixelsOf(image), want);
}

TEST(GifLoader, FramesChainWithTheirPalettesPlacesAndComments) {
  const std::string frame = LzwData(2, {Clear, 1, 2, End});
  const std::vector<u32> local = {0x111111, 0x222222, 0x333333, 0x444444};
  std::string file = Header(100, 50, 1, fourColours);
  file += "!" + Bytes({0xFE, 3}) + "abc" + Bytes({2}) + "de" + Bytes({0});  // comment before any image
  file += Descriptor(10, 20, 2, 1) + frame;
  file += "!" + Bytes({0xF9, 4, 0, 0, 0, 0, 0});                  // graphic control, skipped
  file += Descriptor(0, 0, 2, 1, 0x81) + Palette(local) + frame;  // local table of 4
  file += "!" + Bytes({0xFE, 2}) + "hi" + Bytes({0});
  // The third frame's block terminator is missing: the next byte is read as a block.
  file += Descriptor(0, 0, 2, 1) + LzwData(2, {Clear, 3, 0, End}, false) + ";";
  const ImageObj image = LoadPictureBytes(".gif", file);
  ASSERT_EQ(ChainLength(image), 3u);
  const ImageObj& second = *image.Next;
  const ImageObj& third = *second.Next;
  EXPECT_EQ(PixelsOf(image), (std::vector<u32>{fourColours[1], fourColours[2]}));
  EXPECT_EQ(PixelsOf(second), (std::vector<u32>{0x222222, 0x333333}));
  EXPECT_EQ(PixelsOf(third), (std::vector<u32>{fourColours[3], fourColours[0]}));
  EXPECT_EQ(image.Palette, third.Palette);  // the global palette is shared
  // At 5 pixels a millimetre, y counted from the bottom of the 50-pixel screen.
  EXPECT_FLOAT_EQ(image.x, 2.0f);
  EXPECT_FLOAT_EQ(image.y, (50 - 20 - 1) / 5.0f);
  EXPECT_FLOAT_EQ(image.Width, 0.4f);
  EXPECT_FLOAT_EQ(image.Height, 0.2f);
  u32 at = 0;
  const ImageProperty* first = image.Properties.FindNext("comment", at);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(first->Data), first->Size), "abcde");
  at = 0;
  const ImageProperty* later = second.Properties.FindNext("comment", at);
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(later->Data), later->Size), "hi");
}

// A frame above 16 M pixels is kept only as deep as its data can reach: a few bytes declaring
// 65535 x 65535 pixels give a strip, not gigabytes of blank rows. A smaller one cut short keeps its
// size.
TEST(GifLoader, AHugeFrameIsKeptAsDeepAsItsDataReaches) {
  const std::string data = LzwData(2, {Clear, 1, 2, 3, End}) + ";";
  const ImageObj strip = LoadPictureBytes(".gif", Header(65535, 65535, 1, fourColours) + Descriptor(0, 0, 65535, 65535) + data);
  ASSERT_FALSE(strip.IsEmpty());
  EXPECT_EQ(strip.Raster->RowCount(), 1u);
  EXPECT_EQ(strip.Raster->GetSize(), 65535u);
  EXPECT_EQ(PixelsOf(strip).front(), fourColours[1]);

  const ImageObj whole = LoadPictureBytes(".gif", Header(4096, 4096, 1, fourColours) + Descriptor(0, 0, 4096, 4096) + data);
  ASSERT_FALSE(whole.IsEmpty());
  EXPECT_EQ(whole.Raster->RowCount(), 4096u);
}

TEST(GifLoader, BadFilesGiveWhatWasReadBeforeTheFault) {
  const std::string good = Descriptor(0, 0, 2, 1) + LzwData(2, {Clear, 1, 2, End});
  struct Bad {
    const char* name;
    std::string file;
    u32 images;
  };
  const Bad cases[] = {
      {"not a GIF", "GIX89a" + Le16(2) + Le16(1) + Bytes({0, 0, 0}) + good, 0},
      {"zero screen", "GIF89a" + Le16(0) + Le16(1) + Bytes({0, 0, 0}) + good, 0},
      {"short colour table", "GIF89a" + Le16(2) + Le16(1) + Bytes({0x81, 0, 0, 1, 2, 3}), 0},
      // A code size above 11 leaves its image blank; the next image is read.
      {"code size 12", Header(2, 1, 1, fourColours) + Descriptor(0, 0, 2, 1) + Bytes({12, 2, 0xFF, 0xFF, 0}) + good, 2},
      {"cut descriptor", Header(2, 1, 1, fourColours) + good + ",\x01", 1},
      {"cut data", Header(2, 1, 1, fourColours) + good + Descriptor(0, 0, 9, 9) + Bytes({2, 200, 1}), 2},
      {"unknown block", Header(2, 1, 1, fourColours) + good + "x" + good, 1},
  };
  for (const Bad& c : cases) EXPECT_EQ(ChainLength(LoadPictureBytes(".gif", c.file)), c.images) << c.name;
}

}  // namespace
