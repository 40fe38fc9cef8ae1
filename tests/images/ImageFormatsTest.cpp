/*
 * Tests how a picture's format is chosen: by the extension of its path, by its first bytes, and by
 * asking the registered loaders in turn. Handlers enter a global list when constructed and leave
 * it when destroyed, so the tests register their own as local objects and the list is as before
 * once they end. The listing test depends on that, since it compares the whole list of formats
 * with a fixed text.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "images/ImageFormats.h"
#include "tests/images/PngWriter.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFile.h"

namespace {

// A dot counts only after the last slash, backslash or colon. A name that starts the path with its
// dot has no extension (.BMP), yet the same name after a directory has one (dir/.BMP).
TEST(ImageFileExtension, TheTextAfterTheLastDotOfTheName) {
  const std::pair<const char*, const char*> cases[] = {
      {"picture.bmp", "bmp"},  {"dir/picture.TAR.PNG", "PNG"}, {"dir.d/picture", ""}, {"dir.d\\picture", ""},
      {"c:picture", ""},       {".BMP", ""},                   {"dir/.BMP", "BMP"},  {"", ""},
      {"a.", ""},
  };
  for (auto [path, extension] : cases) EXPECT_STREQ(ImageFileExtension(path), extension) << path;
  const char* path = "dir.d/x";
  // The path has 7 characters, so path + 7 is its terminating zero. A caller can read the result
  // as an empty string without a null check; only a null path gives null.
  EXPECT_EQ(ImageFileExtension(path), path + 7);  // the end of the path, not null
  EXPECT_EQ(ImageFileExtension(nullptr), nullptr);
}

// A picture's format by its first bytes, whatever a document labels it: the label where it names the
// same format, none where the bytes name no format of the table.
TEST(ImageExtensionOfBytes, TheFormatTheBytesBeginWith) {
  // The 14 bytes of the file header, then an information header that states its size as 40 (0x28).
  // The length 4 is passed because the literal holds zero bytes, at which it would otherwise end.
  const std::string bmp = "BM" + std::string(12, '\0') + std::string("\x28\0\0\0", 4) + std::string(36, '\0');
  // The signature " EMF" stands at offset 40 of the header: 4 bytes of record type and 36 zeros
  // come before it.
  const std::string emf = std::string("\x01\0\0\0", 4) + std::string(36, '\0') + " EMF" + std::string(40, '\0');
  const struct {
    std::string bytes;
    // The label may be null, and it is matched in any case. If it names the format found it comes
    // back as given (.jpeg, .DIB); otherwise the format's own extension does (.jpg, .bmp).
    const char* given;
    const char* expected;
  } cases[] = {
      {"GIF89a" + std::string(20, '\0'), ".png", ".gif"},
      {"GIF87a" + std::string(20, '\0'), nullptr, ".gif"},
      {"\x89PNG\r\n\x1A\n" + std::string(20, '\0'), ".jpg", ".png"},
      {"\xFF\xD8\xFF\xE0" + std::string(20, '\0'), ".jpeg", ".jpeg"},
      {"\xFF\xD8\xFF\xE0" + std::string(20, '\0'), ".png", ".jpg"},
      {std::string("II*\0", 4) + std::string(20, '\0'), ".png", ".tif"},
      {bmp, ".png", ".bmp"},
      {bmp, ".DIB", ".DIB"},
      {"BM" + std::string(40, '\0'), ".png", nullptr},  // no information header of any size
      {std::string("\xD7\xCD\xC6\x9A", 4) + std::string(20, '\0'), ".emf", ".wmf"},
      {std::string("\x01\0\x09\0\0\x03", 6) + std::string(20, '\0'), ".emf", ".wmf"},
      {emf, ".wmf", ".emf"},
      {"GIF8", ".png", nullptr},
      {"", ".png", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 6));
    const char* found = ImageExtensionOfBytes(ByteView(std::string_view(c.bytes)), c.given);
    if (c.expected == nullptr) {
      EXPECT_EQ(found, nullptr);
    } else {
      EXPECT_STREQ(found, c.expected);
    }
  }
}

// Loaders that note their calls; a picture comes out only where `accept` names the loader.
std::vector<std::string> calls;
std::string accept;
// The call is noted before the answer, so refusals show in the order too. A refusal is an image
// around a null raster, which LoadImage takes as empty and moves on from.
ImageObj Answer(const char* name) {
  calls.push_back(name);
  return ImageObj(accept == name ? MakeRaster2D(1, 1, 8) : nullptr);
}
ImageObj LoadA(const char*) { return Answer("A"); }
ImageObj LoadB(const char*) { return Answer("B"); }
ImageObj LoadC(const char*) { return Answer("C"); }
// The unusual result 7 lets a test see that SaveImage passes on what the saver returned.
int SaveZ(const char*, const ImageObj&) { return 7; }

TEST(LoadImage, ExtensionPassThenProbesNewestFirst) {
  // The order of construction is the order of age: c is the newest and is asked first. Only a and
  // c carry the probe flag, so b is reached through its extension alone.
  ImageFormatHandler a(".zzA", LoadA, nullptr, nullptr, ImageFormatProbe);
  ImageFormatHandler b(".ZZB", LoadB, SaveZ, nullptr, 0);
  ImageFormatHandler c(".zzb", LoadC, nullptr, "other", ImageFormatProbe);
  struct Case {
    const char* name;
    const char* accepting;
    std::vector<std::string> order;
    bool loaded;
  };
  const Case cases[] = {
      // C and B share the extension: the newer C first, then the probes other than the extension's.
      {"x.zzb", "B", {"C", "B"}, true},
      {"x.ZZB", "A", {"C", "B", "A"}, true},
      {"dir.zzb/x", "none", {"C", "A"}, false},  // no extension: C and A are probed, then the PNG loader
      {"x.other", "A", {"C", "A"}, true},
  };
  for (const Case& k : cases) {
    // Both are globals shared by the three loaders and must be set anew for each row.
    calls.clear();
    accept = k.accepting;
    ImageObj image = LoadImage(k.name);
    EXPECT_EQ(calls, k.order) << k.name;
    EXPECT_EQ(image.IsEmpty(), !k.loaded) << k.name;
  }
  // The newer handler of this extension has no saver, so the search goes on to the older one that
  // has. Without any saver for the extension the result is -1.
  EXPECT_EQ(SaveImage("x.zzb", ImageObj()), 7);
  EXPECT_EQ(SaveImage("x.bmp", ImageObj()), -1);
  EXPECT_TRUE(LoadImage(nullptr).IsEmpty());
}

TEST(ImageFormatHandler, ANodeLeavesTheListAsItWas) {
  ImageFormatHandler* before = ImageFormatList;
  {
    // Scopes end in reverse order of construction, so the newest node leaves first; the head of
    // the list and the neighbour's link must both be restored.
    ImageFormatHandler older(".Q1", nullptr, nullptr, nullptr, 0);
    {
      ImageFormatHandler newer(".Q2", nullptr, nullptr, nullptr, 0);
      EXPECT_EQ(ImageFormatList, &newer);
      EXPECT_EQ(newer.Older, &older);
    }
    EXPECT_EQ(ImageFormatList, &older);
    EXPECT_EQ(older.Newer, nullptr);
  }
  EXPECT_EQ(ImageFormatList, before);
}

TEST(LoadImage, PngByExtensionInAnyCaseAndByProbing) {
  PngPicture picture;
  picture.width = 2;
  picture.height = 1;
  picture.rows = {{10, 20}};
  const std::string png = EncodePng(picture);
  ScratchDir dir;
  // The PNG data under c.bmp and d is found by probing, as the extension names another format or
  // none.
  for (const char* name : {"a.png", "b.PNG", "c.bmp", "d", "e.d.png"}) {
    dir.Write(name, png);
    ImageObj image = LoadImage((dir / name).c_str());
    ASSERT_FALSE(image.IsEmpty()) << name;
    // Pixel (1, 0) is the gray sample 20, which is 0x14 in each channel.
    EXPECT_EQ(GetPixelRGB(image, 1, 0), 0x141414u) << name;
  }
  dir.Write("f.png", "not a picture");
  EXPECT_TRUE(LoadImage((dir / "f.png").c_str()).IsEmpty());
  EXPECT_TRUE(LoadImage((dir / "missing.png").c_str()).IsEmpty());
}

TEST(ImageFormatListings, VersionLineAndHelpList) {
  TempFile line;
  PrintImageFormatList(line.get(), true);
  // Newest first, only the formats that can be read or written, no separator at the end.
  const std::string readable =
      ".PNG[R]; .WBMP[R]; .JPEG[R]; .JPG[R]; .XPM[R]; .XPM[R]; .TXT[R]; .TXT[R]; .TIFF[R]; .TIF[R]; "
      ".VST[R]; .VDA[R]; .ICB[R]; .TGA[R]; .RAS[R]; .RAS[R]; .PCX[R]; .PPM[R]; .PGM[R]; .PDB[R]; .PBM[R]; "
      ".OKO[R]; .MAT[R]; .MAT[R]; .MAC[R]; .ICO[R]; .HRZ[R]; .GIF[R]; .FTS[R]; .FITS[R]; .PS[RW]; .EPS[RW]; "
      ".DIB[R]; .CUT[R]; .CSV[R]; .RLE[R]; .BMP[R]; .AVS[R]; .ART[R]; .AAI[R]";
  // The whole line is compared, so a format added, removed or registered in another order changes
  // this text.
  EXPECT_EQ(line.Contents(), readable);
  {
    ImageFormatHandler extra(".ZZW", nullptr, SaveZ, nullptr, 0);
    // With neither loader nor saver it must not appear in the line; .ZZW shows as [W].
    ImageFormatHandler unknown(".ZZN", nullptr, nullptr, nullptr, 0);
    TempFile longer;
    PrintImageFormatList(longer.get(), true);
    EXPECT_EQ(longer.Contents(), ".ZZW[W]; " + readable);
  }
  TempFile help;
  PrintImageFormatList(help.get(), false);
  const std::string text = help.Contents();
  // rfind with position 0 tests for a prefix: the help list begins with this entry.
  EXPECT_EQ(text.rfind(".PNG R; +EXIF(duplicated)\n", 0), 0u) << text;
  for (const char* entry :
       {"\n.MAT#r4 R; (duplicated)\n", "\n.JPEG R; +EXIF(duplicated)\n", "\n.BMP R; \n", "\n.EPS RW; \n", "\n.PS RW; \n",
        "\n.QOI ; \n", "\n.GIF R; \n", "\n.XPM#3 R; \n", "\n.AAI R; \n"})
    EXPECT_NE(text.find(entry), std::string::npos) << entry;
  // If .XPM#2 were missing, find would give npos, the largest value, and the check would fail as
  // well.
  EXPECT_LT(text.find(".XPM#2"), text.find(".XPM#3"));
}

}  // namespace
