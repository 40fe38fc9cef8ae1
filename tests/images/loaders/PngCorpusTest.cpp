// The PNG files of the shared corpus: each loads silently, equals what ImageMagick makes of it
// (composited over white, 8 bits a channel), and survives being cut anywhere.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "images/ImageFormats.h"
#include "tests/support/RunProgram.h"

#ifndef VARNELLE_CORPUS
#define VARNELLE_CORPUS ""
#endif

namespace {

// Lists the regular files directly in the folder. With the error code a missing folder gives an
// empty list instead of an exception, which the first test reports. Sorting gives a fixed order,
// since directory order is unspecified.
std::vector<std::filesystem::path> CorpusPngs() {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path dir = std::filesystem::path(VARNELLE_CORPUS) / "png";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Writes a binary PPM: a text header, then three bytes a pixel. GetPixelRGB keeps red in the low
// byte, so 0x302010 is written as 10 20 30. The image must have a raster.
std::string Ppm(const ImageObj& image) {
  const u32 width = image.Raster->GetSize(), height = image.Raster->RowCount();
  std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  for (u32 y = 0; y < height; ++y)
    for (u32 x = 0; x < width; ++x) {
      const u32 rgb = GetPixelRGB(image, x, y);
      ppm += static_cast<char>(rgb & 255);
      ppm += static_cast<char>((rgb >> 8) & 255);
      ppm += static_cast<char>((rgb >> 16) & 255);
    }
  return ppm;
}

// The program is run once, at the first call; later calls return the stored answer.
bool HaveImageMagick() {
  static const bool have = [] {
    ScratchDir dir;
    // compare comes only with ImageMagick itself.
    return RunProgram("compare", {"-version"}, dir.Path()).status == 0;
  }();
  return have;
}

bool OnCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

// Copies the file into a scratch directory to read it with ScratchDir; copy_file throws if the
// copy fails.
std::string Bytes(const std::filesystem::path& path) {
  ScratchDir dir;
  std::filesystem::copy_file(path, dir / "f");
  return dir.Read("f");
}

TEST(PngCorpus, EveryFileLoadsSilentlyAndAsImageMagickSeesIt) {
  const auto files = CorpusPngs();
  ASSERT_FALSE(files.empty()) << "no PNG files under " << VARNELLE_CORPUS;
  const bool compare = HaveImageMagick();
  // On CI a missing ImageMagick is a failure, so the comparison cannot silently drop out there.
  if (!compare && OnCi()) FAIL() << "ImageMagick is not installed";
  for (const auto& file : files) {
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const ImageObj image = LoadImage(file.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << file;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << file;
    ASSERT_FALSE(image.IsEmpty()) << file;
    if (!compare) continue;
    ScratchDir dir;
    dir.Write("got.ppm", Ppm(image));
    // [0] picks the first image of the file; the alpha is flattened over white because PPM cannot
    // hold it.
    ProgramResult want = RunProgram("convert", {file.string() + "[0]", "-background", "white", "-alpha", "remove", "-alpha",
                                                "off", "-depth", "8", "ppm:want.ppm"},
                                    dir.Path());
    ASSERT_EQ(want.status, 0) << file << want.err;
    // AE counts the pixels that differ by more than the fuzz, and compare prints that count to
    // stderr, hence the check of err. null: discards the difference picture.
    ProgramResult diff = RunProgram("compare", {"-metric", "AE", "-fuzz", "1%", "want.ppm", "got.ppm", "null:"}, dir.Path());
    EXPECT_EQ(diff.err, "0") << file;
  }
  // Skipping only here lets every file go through the loading checks first.
  if (!compare) GTEST_SKIP() << "ImageMagick is not installed: compared with nothing";
}

TEST(PngCorpus, CutFilesKeepTheRowsBeforeTheCut) {
  for (const auto& file : CorpusPngs()) {
    const std::string whole = Bytes(file);
    const ImageObj full = LoadImage(file.c_str());
    ASSERT_FALSE(full.IsEmpty()) << file;
    // Byte 28 is the interlace method in the PNG header chunk. Interlaced passes spread over the
    // whole picture, so a cut leaves rows partly filled and the row check cannot apply.
    const bool interlaced = whole.size() > 28 && whole[28] != 0;
    ScratchDir dir;
    for (int i = 0; i < 64; ++i) {
      // Cuts at 0/64 to 63/64 of the file: 6400 bytes are cut at 0, 100 and so on up to 6300,
      // never left whole.
      const std::size_t length = whole.size() * i / 64;
      dir.Write("cut.png", whole.substr(0, length));
      const ImageObj cut = LoadImage((dir / "cut.png").c_str());
      // A cut may leave no image at all; interlaced files are still loaded at each length, but not
      // compared.
      if (cut.IsEmpty() || interlaced) continue;
      ASSERT_EQ(cut.Raster->GetSize(), full.Raster->GetSize()) << file;
      ASSERT_EQ(cut.Raster->RowCount(), full.Raster->RowCount()) << file;
      // Every row is the picture's row or was never reached (cleared).
      const u64 bytes = full.Raster->ByteCount();
      for (u32 y = 0; y < full.Raster->RowCount(); ++y) {
        const std::string got(reinterpret_cast<const char*>(cut.Raster->GetRowData(y)), bytes);
        const std::string want(reinterpret_cast<const char*>(full.Raster->GetRowData(y)), bytes);
        // A row that is only partly decoded matches neither form and fails.
        if (got != want) {
          ASSERT_EQ(got, std::string(bytes, '\0')) << file << " cut at " << length << " row " << y;
        }
      }
    }
  }
}

}  // namespace
