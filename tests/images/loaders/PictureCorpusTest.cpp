// The pictures of the shared corpus and our own fixtures: each loads silently, equals what
// ImageMagick makes of it (8 bits a channel; PNG composited over white), and survives being cut
// anywhere. The fixtures (tests/images/fixtures, written by ImageMagick) must give the picture of
// the PNG they were made from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "images/ImageFormats.h"
#include "tests/support/RunProgram.h"

#ifndef VARNELLE_CORPUS
#define VARNELLE_CORPUS ""
#endif
#ifndef VARNELLE_FIXTURES
#define VARNELLE_FIXTURES ""
#endif

namespace {

namespace fs = std::filesystem;

struct Folder {
  const char* name;                  // a folder of the corpus
  std::vector<std::string> options;  // ImageMagick's reading of the reference, before "-alpha off"
  std::set<std::string> empty;       // files that give no image (compressions we do not decode)
};

const std::vector<Folder>& Folders() {
  static const std::vector<Folder> folders = {
      {"png", {"-background", "white", "-alpha", "remove"}, {}},
      {"tiff",
       {},
       {"fc-old-style-jpeg-compression.tif", "im-input_mono.tiff", "pillow-copyleft.tiff", "pillow-g4-multi.tiff",
        "pillow-hopper_g4.tif", "pillow-hopper_jpg.tif", "pillow-hopper_lzw.tif", "pillow-tiff_strip_cmyk_jpeg.tif"}},
      {"xpm", {}, {}},
  };
  return folders;
}

// Each fixture and the PNG it was made from.
const std::vector<std::pair<std::string, std::string>>& Fixtures() {
  static const std::vector<std::pair<std::string, std::string>> fixtures = {
      {"hopper-rgb8.fits", "hopper-32.png"},
      {"hopper-gray16.fits", "hopper-gray-32.png"},
      {"hopper-gray-float.fits", "hopper-gray-32.png"},
      {"hopper-rgb.ras", "hopper-32.png"},
      {"hopper-16.ras", "hopper-16-32.png"},
  };
  return fixtures;
}

std::vector<fs::path> Files(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

fs::path Fixture(const std::string& name) { return fs::path(VARNELLE_FIXTURES) / name; }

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

std::string Bytes(const fs::path& path) {
  ScratchDir dir;
  fs::copy_file(path, dir / "f");
  return dir.Read("f");
}

ImageObj LoadSilently(const fs::path& file) {
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  ImageObj image = LoadImage(file.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << file;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << file;
  return image;
}

// The number of pixels that differ by more than 1% between the image and the reference picture.
std::string Difference(const ImageObj& image, const std::string& reference, const ScratchDir& dir) {
  dir.Write("got.ppm", Ppm(image));
  return RunProgram("compare", {"-metric", "AE", "-fuzz", "1%", reference, "got.ppm", "null:"}, dir.Path()).err;
}

class CorpusFolder : public testing::TestWithParam<Folder> {};

TEST_P(CorpusFolder, EveryFileLoadsSilentlyAndAsImageMagickSeesIt) {
  const Folder& folder = GetParam();
  const bool compare = HaveImageMagick();
  if (!compare && OnCi()) FAIL() << "ImageMagick is not installed";
  const auto files = Files(fs::path(VARNELLE_CORPUS) / folder.name);
  ASSERT_FALSE(files.empty()) << "no " << folder.name << " files under " << VARNELLE_CORPUS;
  for (const auto& file : files) {
    const ImageObj image = LoadSilently(file);
    if (folder.empty.count(file.filename().string()) != 0) {
      EXPECT_TRUE(image.IsEmpty()) << file;
      continue;
    }
    ASSERT_FALSE(image.IsEmpty()) << file;
    if (!compare) continue;
    ScratchDir dir;
    std::vector<std::string> args = {file.string() + "[0]"};
    args.insert(args.end(), folder.options.begin(), folder.options.end());
    args.insert(args.end(), {"-alpha", "off", "-depth", "8", "ppm:want.ppm"});
    ProgramResult want = RunProgram("convert", args, dir.Path());
    ASSERT_EQ(want.status, 0) << file << want.err;
    EXPECT_EQ(Difference(image, "want.ppm", dir), "0") << file;
  }
  if (!compare) GTEST_SKIP() << "ImageMagick is not installed: compared with nothing";
}

TEST(PictureCorpus, FixturesGiveThePictureTheyWereMadeFrom) {
  const bool compare = HaveImageMagick();
  if (!compare && OnCi()) FAIL() << "ImageMagick is not installed";
  for (const auto& [fixture, source] : Fixtures()) {
    const ImageObj image = LoadSilently(Fixture(fixture));
    ASSERT_FALSE(image.IsEmpty()) << fixture;
    if (!compare) continue;
    ScratchDir dir;
    EXPECT_EQ(Difference(image, Fixture(source).string(), dir), "0") << fixture;
  }
  if (!compare) GTEST_SKIP() << "ImageMagick is not installed: compared with nothing";
}

// Rows are stored top-first except in FITS, where the raster's last row comes first.
bool BottomUp(const fs::path& file) { return file.extension() == ".fits"; }

// The folder's files that load, or with an empty name the fixtures.
std::vector<fs::path> FilesThatLoad(const Folder& folder) {
  std::vector<fs::path> files;
  if (*folder.name == '\0') {
    for (const auto& [fixture, source] : Fixtures()) files.push_back(Fixture(fixture));
    return files;
  }
  for (const auto& file : Files(fs::path(VARNELLE_CORPUS) / folder.name))
    if (folder.empty.count(file.filename().string()) == 0) files.push_back(file);
  return files;
}

class CutPictures : public testing::TestWithParam<Folder> {};

TEST_P(CutPictures, KeepTheRowsBeforeTheCut) {
  const std::vector<fs::path> files = FilesThatLoad(GetParam());
  for (const auto& file : files) {
    const std::string whole = Bytes(file);
    const ImageObj full = LoadImage(file.c_str());
    ASSERT_FALSE(full.IsEmpty()) << file;
    const bool interlaced = file.extension() == ".png" && whole.size() > 28 && whole[28] != 0;
    const u32 height = full.Raster->RowCount();
    const u64 bytes = full.Raster->ByteCount();
    ScratchDir dir;
    const std::string name = "cut" + file.extension().string();
    for (int i = 0; i < 64; ++i) {
      const std::size_t length = whole.size() * i / 64;
      dir.Write(name, whole.substr(0, length));
      const ImageObj cut = LoadSilently(dir / name);
      if (cut.IsEmpty() || interlaced) continue;
      ASSERT_EQ(cut.Raster->GetSize(), full.Raster->GetSize()) << file;
      ASSERT_EQ(cut.Raster->ByteCount(), bytes) << file;
      // The raster holds the rows there was data for, or all of them: each is the picture's row
      // or was never reached (cleared), but for the one row that the cut went through.
      const u32 rows = cut.Raster->RowCount();
      ASSERT_LE(rows, height) << file;
      const u32 shift = BottomUp(file) ? height - rows : 0;
      int torn = 0;
      for (u32 y = 0; y < rows; ++y) {
        const std::string got(reinterpret_cast<const char*>(cut.Raster->GetRowData(y)), bytes);
        const std::string want(reinterpret_cast<const char*>(full.Raster->GetRowData(y + shift)), bytes);
        if (got != want && got != std::string(bytes, '\0')) ++torn;
      }
      EXPECT_LE(torn, 1) << file << " cut at " << length;
    }
  }
}

std::string FolderName(const testing::TestParamInfo<Folder>& info) {
  return *info.param.name != '\0' ? info.param.name : "fixtures";
}

INSTANTIATE_TEST_SUITE_P(PictureCorpus, CorpusFolder, testing::ValuesIn(Folders()), FolderName);
INSTANTIATE_TEST_SUITE_P(PictureCorpus, CutPictures, testing::ValuesIn([] {
                           std::vector<Folder> all = Folders();
                           all.push_back({"", {}, {}});
                           return all;
                         }()),
                         FolderName);

}  // namespace
