/*
 * Tests the XPM loaders and the colour lookup they rest on. FindX11Colour is checked first, with
 * the text that follows a pixel code; then XPM3 files, written as C source, and XPM2 files,
 * written as plain lines, are composed by Xpm3() and Xpm2() and loaded from memory. Palettes are
 * compared entry by entry and pixels as the colours they show, with red in the low byte. The last
 * test cuts one file at each possible length and looks at the rows that remain.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "images/loaders/X11Colour.h"
#include "images/loaders/XpmLoader.h"
#include "tests/images/loaders/PictureBytes.h"

namespace {

// An XPM3 file of the values line, colour lines and pixel rows, one string a line.
std::string Xpm3(const std::string& values, const std::vector<std::string>& colours,
                 const std::vector<std::string>& rows, const std::string& declaration = "static char *picture[] = {") {
  // Each string gets a comma after it, the last one too, as C allows in an initializer. The
  // strings are not escaped, so codes and colours must not contain a quote or a backslash.
  std::string text = "/* XPM */\n" + declaration + "\n\"" + values + "\",\n";
  for (const std::string& c : colours) text += "\"" + c + "\",\n";
  for (const std::string& r : rows) text += "\"" + r + "\",\n";
  return text + "};\n";
}

std::string Xpm2(const std::string& values, const std::vector<std::string>& colours,
                 const std::vector<std::string>& rows) {
  std::string text = "! XPM2\n" + values + "\n";
  for (const std::string& c : colours) text += c + "\n";
  for (const std::string& r : rows) text += r + "\n";
  return text;
}

ImageObj Load3(const std::string& text) { return LoadBytes(LoadXpm3Image, text, "p.xpm"); }
ImageObj Load2(const std::string& text) { return LoadBytes(LoadXpm2Image, text, "p.xpm"); }

// Entries as packed values in index order. The result is empty when the image has no palette, so a
// dropped palette shows up as a mismatch, not as a crash.
std::vector<u32> PaletteOf(const ImageObj& image) {
  std::vector<u32> entries;
  if (image.Palette == nullptr) return entries;
  for (u32 i = 0; i < image.Palette->GetSize(); ++i) entries.push_back(image.Palette->GetValue(i));
  return entries;
}

TEST(FindX11Colour, ValuesNamesAndKeys) {
  struct Case {
    const char* text;  // as the loaders pass it: the blank after the code first
    X11ColourResult result;
    u32 r, g, b;
  };
  // Hex digits are split evenly over three channels. One digit is doubled, so 8 becomes 0x88 =
  // 136; of three digits the upper two count, so 888 gives 136 as well; four digits keep 16 bits.
  // Four digits in all cannot be split by three and give no colour.
  const Case cases[] = {
      {" c #FF8000", X11ColourHex8, 255, 128, 0},
      {" c #ff8000", X11ColourHex8, 255, 128, 0},
      {" c #F80", X11ColourHex8, 255, 136, 0},
      {" c #FFF888000", X11ColourHex8, 255, 136, 0},
      {" c #FFFF80800000", X11ColourHex16, 0xFFFF, 0x8080, 0},
      {" c #FF80", X11ColourNone, 0, 0, 0},
      {" c Alice Blue", X11ColourNamed, 0xF0, 0xF8, 0xFF},
      {" c alice  BLUE", X11ColourNamed, 0xF0, 0xF8, 0xFF},
      {" c AliceBlue", X11ColourNamed, 0xF0, 0xF8, 0xFF},  // X11 writes names both ways
      {" c Gainsboro", X11ColourNamed, 0xDC, 0xDC, 0xDC},
      {" c None", X11ColourNamed, 255, 255, 255},  // transparent: white paper
      {" c none", X11ColourNamed, 255, 255, 255},
      {" c Chartreuse4", X11ColourNone, 0, 0, 0},
      {" c #00FF00 m white", X11ColourHex8, 0, 255, 0},  // the colour key wins
      {" m white c #00FF00 s name", X11ColourHex8, 0, 255, 0},
      {" s background m black", X11ColourNamed, 0, 0, 0},  // no colour key: the first display key
      {" s background", X11ColourNone, 0, 0, 0},           // a symbolic name is no colour
      {" #0000FF", X11ColourHex8, 0, 0, 255},              // no key at all
      {" c ", X11ColourNone, 0, 0, 0},
      {"", X11ColourNone, 0, 0, 0},
  };
  for (const Case& c : cases) {
    X11Colour colour;
    EXPECT_EQ(FindX11Colour(c.text, &colour), c.result) << c.text;
    // Without a match only the result is checked, not what colour holds.
    if (c.result == X11ColourNone) continue;
    EXPECT_EQ(colour.R, c.r) << c.text;
    EXPECT_EQ(colour.G, c.g) << c.text;
    EXPECT_EQ(colour.B, c.b) << c.text;
    EXPECT_EQ(colour.A, 0u) << c.text;
  }
}

TEST(FindX11Colour, TheTableHoldsTheX11Names) {
  EXPECT_EQ(X11ColourCount, 146);
  EXPECT_STREQ(X11ColourTable[0].Name, "Alice Blue");
  // Table values have red in the high byte, the reverse of the packed pixels and palette entries:
  // Alice Blue is 0xF0F8FF here and 0xFFF8F0 there.
  EXPECT_EQ(X11ColourTable[0].Value, 0xF0F8FFu);
  EXPECT_STREQ(X11ColourTable[X11ColourCount - 1].Name, "None");
}

TEST(LoadXpm3Image, ColoursCodesAndRows) {
  struct Case {
    const char* name;
    std::string text;
    int planes;
    std::vector<u32> palette;  // packed R | G << 8 | B << 16
    std::vector<u32> row0;
  };
  // The depth follows from the number of colours: two need 1 plane, three need 2. A repeated code
  // still takes up a palette entry, which is why three colour lines with only two codes give 2
  // planes. In the case of rows across strings the pixels join to ababbaba, so row 0 is abab
  // although no string holds just that.
  const std::vector<Case> cases = {
      {"None is white",
       Xpm3("3 1 2 1", {"a c #FF0000", "b c None"}, {"aba"}),
       1,
       {0x0000FF, 0xFFFFFF},
       {0x0000FF, 0xFFFFFF, 0x0000FF}},
      {"a blank code",
       Xpm3("3 1 2 1 ", {"  c #110E13", ". c #2A1110"}, {" . "}),
       1,
       {0x130E11, 0x10112A},
       {0x130E11, 0x10112A, 0x130E11}},
      {"const declaration",
       Xpm3("2 1 2 1", {"a c #FF0000", "b c #0000FF"}, {"ab"}, "static const char *hopper[] = {"),
       1,
       {0x0000FF, 0xFF0000},
       {0x0000FF, 0xFF0000}},
      {"blanks in the declaration",
       Xpm3("2 1 2 1", {"a c #FF0000", "b c #0000FF"}, {"ab"}, "static char * x_1 [] = {"),
       1,
       {0x0000FF, 0xFF0000},
       {0x0000FF, 0xFF0000}},
      {"two-character codes",
       Xpm3("3 1 3 2", {"aa c #FF0000", "ab c #00FF00", "ba c #0000FF"}, {"baabaa"}),
       2,
       {0x0000FF, 0x00FF00, 0xFF0000},
       {0xFF0000, 0x00FF00, 0x0000FF}},
      {"an unknown code is index 0",
       Xpm3("2 1 2 1", {"a c #FF0000", "b c #0000FF"}, {"zb"}),
       1,
       {0x0000FF, 0xFF0000},
       {0x0000FF, 0xFF0000}},
      {"the first colour of a code wins",
       Xpm3("2 1 3 1", {"a c #FF0000", "b c #0000FF", "a c #00FF00"}, {"ab"}),
       2,
       {0x0000FF, 0xFF0000, 0x00FF00},
       {0x0000FF, 0xFF0000}},
      {"a 16-bit colour widens the others",
       Xpm3("2 1 2 1", {"a c #FFFF80800000", "b c #FF0000"}, {"ab"}),
       1,
       {0x0080FF, 0x0000FF},
       {0x0080FF, 0x0000FF}},
      {"an unknown name keeps black",
       Xpm3("2 1 2 1", {"a c Nonesuch", "b c Alice Blue"}, {"ab"}),
       1,
       {0, 0xFFF8F0},
       {0, 0xFFF8F0}},
      // Comments between strings, one with a '*' before its end; a '/' inside a string is a code.
      {"comments",
       "/* XPM */\nstatic char *p[] = {\n/* values */\n\"2 1 2 1\",\n/* a * in here */\"/ c #FF0000\",\n"
       "\"b c #0000FF\",\n/* pixels */\n\"b/\"};\n",
       1,
       {0x0000FF, 0xFF0000},
       {0xFF0000, 0x0000FF}},
      // Rows need not keep to their strings: pixel characters are read as one stream.
      {"rows across strings",
       Xpm3("4 2 2 1", {"a c #FF0000", "b c #0000FF"}, {"ab", "abba", "ba"}),
       1,
       {0x0000FF, 0xFF0000},
       {0x0000FF, 0xFF0000, 0x0000FF, 0xFF0000}},
  };
  for (const Case& c : cases) {
    const ImageObj image = Load3(c.text);
    ASSERT_FALSE(image.IsEmpty()) << c.name;
    EXPECT_EQ(image.Raster->GetPlanes(), c.planes) << c.name;
    EXPECT_EQ(PaletteOf(image), c.palette) << c.name;
    EXPECT_EQ(PixelRow(image, 0), c.row0) << c.name;
  }
}

TEST(LoadXpm3Image, SixteenBitColoursKeepTheirPrecision) {
  // The low byte of 8001 would be lost in an 8-bit palette, so a single 16-bit colour must make
  // the whole palette 48 planes.
  const ImageObj image = Load3(Xpm3("2 1 2 1", {"a c #FFFF80010000", "b c #FF0000"}, {"ab"}));
  ASSERT_NE(image.Palette, nullptr);
  EXPECT_EQ(image.Palette->GetPlanes(), 48);
  RgbRecord c;
  image.Palette->GetRGB(0, &c);
  EXPECT_EQ(c.G, 0x8001u);
  image.Palette->GetRGB(1, &c);
  // The 8-bit colour is stretched to the full range: FF becomes 0xFFFF, not 0xFF00.
  EXPECT_EQ(c.R, 0xFFFFu);
}

TEST(LoadXpm3Image, AGrayRampPaletteIsDropped) {
  // Black at index 0 and white at 1 are what a 1-bit raster shows without a palette, so the pixels
  // stay right once it is gone.
  const ImageObj image = Load3(Xpm3("2 1 2 1", {"a c #000000", "b c white"}, {"ba"}));
  ASSERT_FALSE(image.IsEmpty());
  EXPECT_EQ(image.Palette, nullptr);
  EXPECT_EQ(PixelRow(image, 0), (std::vector<u32>{0xFFFFFF, 0}));
}

TEST(LoadXpmImage, ManyColours) {
  std::vector<std::string> colours;
  for (u32 i = 0; i < 300; ++i) {
    char line[32];
    // The code counts in base 26, a capital and then a small letter, so the 300 codes all differ.
    // Entry 299 is 11 * 26 + 13, or "Ln", and entry 1 is "Ab".
    std::snprintf(line, sizeof line, "%c%c c #%02X0000", 'A' + i / 26, 'a' + i % 26, i % 256);
    colours.push_back(line);
  }
  // 300 colours: 16 bits a pixel in XPM3; more than XPM2 reads.
  const ImageObj image = Load3(Xpm3("2 1 300 2", colours, {"LnAb"}));
  ASSERT_FALSE(image.IsEmpty());
  EXPECT_EQ(image.Raster->GetPlanes(), 16);
  // The index itself is read here, because colours repeat after 256: entry 299 has the red 299 -
  // 256 = 43, the same as entry 43.
  EXPECT_EQ(image.Raster->GetValue2D(0, 0), 299u);
  EXPECT_EQ(PixelRow(image, 0), (std::vector<u32>{299 % 256, 1}));
  EXPECT_TRUE(Load2(Xpm2("2 1 300 2", colours, {"LnAb"})).IsEmpty());
}

TEST(LoadXpm2Image, ColoursCodesAndRows) {
  // The 16-bit colour, the X11 name and None show the same values as in XPM3.
  const ImageObj image = Load2(Xpm2("3 2 3 1", {"a c #FFFF80800000", "b c Red", ". c None"}, {"ab.", "..a"}));
  ASSERT_FALSE(image.IsEmpty());
  EXPECT_EQ(image.Raster->GetPlanes(), 2);
  EXPECT_EQ(PaletteOf(image), (std::vector<u32>{0x0080FF, 0x0000FF, 0xFFFFFF}));
  EXPECT_EQ(PixelRow(image, 0), (std::vector<u32>{0x0080FF, 0x0000FF, 0xFFFFFF}));
  EXPECT_EQ(PixelRow(image, 1), (std::vector<u32>{0xFFFFFF, 0xFFFFFF, 0x0080FF}));
  // Line ends between pixels count for nothing; two-character codes; no "! XPM2" line.
  const ImageObj two = Load2("2 2 2 2\naa c #FF0000\nbb c #0000FF\naab\nbbbaa\n");
  ASSERT_FALSE(two.IsEmpty());
  EXPECT_EQ(PixelRow(two, 0), (std::vector<u32>{0x0000FF, 0xFF0000}));
  EXPECT_EQ(PixelRow(two, 1), (std::vector<u32>{0xFF0000, 0x0000FF}));
}

TEST(LoadXpmImage, HeadersThatAreNotXpmGiveNoImage) {
  // After the empty and the unfinished file, each text has one flaw: the wrong type, no static, no
  // variable name, width 0, five characters a code, a missing value, and a value that is no
  // number.
  const std::vector<std::string> bad3 = {
      "",
      "/* XPM */\n",
      "/* XPM */\nstatic int *p[] = {\n\"1 1 1 1\",\n\"a c red\",\n\"a\"};\n",
      Xpm3("1 1 1 1", {"a c red"}, {"a"}, "char *p[] = {"),
      Xpm3("1 1 1 1", {"a c red"}, {"a"}, "static char *[] = {"),
      Xpm3("0 1 1 1", {"a c red"}, {"a"}),
      Xpm3("1 1 1 5", {"aaaaa c red"}, {"aaaaa"}),
      Xpm3("1 1 1", {"a c red"}, {"a"}),
      Xpm3("1 1 1 x", {"a c red"}, {"a"}),
  };
  for (const std::string& text : bad3) EXPECT_TRUE(Load3(text).IsEmpty()) << text;
  // XPM2 turns down three-character codes. Since its first line may be left out, a PBM text must
  // be recognised as foreign by its values line alone.
  const std::vector<std::string> bad2 = {"", "! XPM2\n", "! XPM2\n1 1 1 3\nabc c red\nabc\n", "! XPM2\n1 0 1 1\n",
                                         "P1\n1 1\n1\n"};
  for (const std::string& text : bad2) EXPECT_TRUE(Load2(text).IsEmpty()) << text;
}

TEST(LoadXpmImage, ACutFileKeepsTheRowsRead) {
  // Both kinds of row contain b, index 1, so no row of the whole picture is all zeros and an
  // unread row cannot pass for a finished one.
  std::vector<std::string> rows(8, "abababab");
  rows[7] = "bbbbbbbb";
  const std::string whole = Xpm3("8 8 2 1", {"a c #FF0000", "b c #0000FF"}, rows);
  const ImageObj full = Load3(whole);
  ASSERT_FALSE(full.IsEmpty());
  // Compares raster indices, not colours, so the rows are judged without the palette.
  const auto values = [](const ImageObj& image, u32 y) {
    std::vector<u32> row;
    for (u32 x = 0; x < 8; ++x) row.push_back(image.Raster->GetValue2D(x, y));
    return row;
  };
  bool sawPartial = false;
  // Stops one short of the whole file. Cuts near the end lose only punctuation and can still have
  // all eight rows.
  for (std::size_t length = 0; length < whole.size(); ++length) {
    const ImageObj cut = Load3(whole.substr(0, length));
    // A cut too early to give an image is allowed.
    if (cut.IsEmpty()) continue;
    // Each row is the picture's or was never reached, but for the one the cut went through.
    u32 same = 0, torn = 0;
    // A row counts as finished, untouched (all zeros) or torn. A cut after "aba" leaves 0 1 0 0 0
    // 0 0 0, which is torn; one after the first "a" still looks untouched.
    for (u32 y = 0; y < cut.Raster->RowCount(); ++y) {
      if (values(cut, y) == values(full, y))
        ++same;
      else if (values(cut, y) != std::vector<u32>(8, 0))
        ++torn;
    }
    // Pixels are read in order, so a cut can go through one row at the most.
    EXPECT_LE(torn, 1u) << length;
    if (same > 0 && same < 8) sawPartial = true;
  }
  // Without this the test would also pass if each cut file gave no image, or if no row were ever
  // kept.
  EXPECT_TRUE(sawPartial);
}

}  // namespace
