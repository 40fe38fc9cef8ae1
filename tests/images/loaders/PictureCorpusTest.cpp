// The pictures of the shared corpus, folder by folder: each loads silently, equals what ImageMagick
// makes of it (turned upright, composited over white, 8 bits a channel), and survives being cut
// anywhere. The comparison goes through bench/picture_convert, the path the benchmarks measure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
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

// What a cut picture must still be.
enum class Cut {
  RowsExact,  // the whole picture's size, every row the picture's row or cleared
  SameSize,   // the whole picture's size (JPEG fills what the data never reached with gray)
  Anything,   // any picture or none (BMP keeps only the raw rows that are there)
};

// How a folder's pictures are checked.
struct Folder {
  const char* name;  // under the corpus, or under our fixtures when fixture is set
  // ImageMagick's options between the picture and the PPM it writes.
  std::vector<std::string> reference;
  Cut cut;
  // Files ImageMagick cannot read or reads otherwise; their own tests check them.
  std::vector<std::string> unreferenced = {};
  bool fixture = false;
};

const std::vector<Folder>& Folders() {
  static const std::vector<Folder> folders = {
      {"png", {"-background", "white", "-alpha", "remove", "-alpha", "off", "-depth", "8"}, Cut::RowsExact},
      {"jpeg",
       {"-auto-orient", "-colorspace", "sRGB", "-background", "white", "-alpha", "remove", "-alpha", "off", "-depth",
        "8"},
       Cut::SameSize},
      // q_pal2 has 2 bits a pixel, which ImageMagick does not read; in b_badrle's runs past the row
      // end ImageMagick shows 4 pixels otherwise than Pillow and we do.
      {"bmp",
       {"-alpha", "off", "-depth", "8"},
       Cut::Anything,
       {"pillow-bmpsuite-q_pal2.bmp", "pillow-bmpsuite-b_badrle.bmp"}},
      // Written by ImageMagick (tests/images/fixtures/make_fixtures.sh).
      {"ico", {"-alpha", "off", "-depth", "8"}, Cut::Anything, {}, true},
  };
  return folders;
}

std::vector<std::filesystem::path> CorpusFiles(const Folder& folder) {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path dir =
      std::filesystem::path(folder.fixture ? VARNELLE_FIXTURES : VARNELLE_CORPUS) / folder.name;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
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

std::string Bytes(const std::filesystem::path& path) {
  ScratchDir dir;
  std::filesystem::copy_file(path, dir / "f");
  return dir.Read("f");
}

// One picture of a folder: one test each, so that every test stays short.
struct CorpusFile {
  const Folder* folder;
  std::filesystem::path path;
};

std::vector<CorpusFile> AllFiles() {
  std::vector<CorpusFile> files;
  for (const Folder& folder : Folders())
    for (const auto& path : CorpusFiles(folder)) files.push_back({&folder, path});
  return files;
}

TEST(PictureCorpusFolders, EveryFolderHasPictures) {
  for (const Folder& folder : Folders()) EXPECT_FALSE(CorpusFiles(folder).empty()) << "no pictures in " << folder.name;
}

class PictureCorpus : public testing::TestWithParam<CorpusFile> {};

TEST_P(PictureCorpus, LoadsSilentlyAndAsImageMagickSeesIt) {
  const Folder& folder = *GetParam().folder;
  const std::filesystem::path& file = GetParam().path;
  const bool compare = HaveImageMagick();
  if (!compare && OnCi()) FAIL() << "ImageMagick is not installed";
  ScratchDir dir;
  const ProgramResult got = RunProgram(PICTURE_CONVERT, {file.string(), "got.ppm"}, dir.Path());
  ASSERT_EQ(got.status, 0) << file;
  EXPECT_EQ(got.out, "") << file;
  EXPECT_EQ(got.err, "") << file;
  if (std::count(folder.unreferenced.begin(), folder.unreferenced.end(), file.filename().string()) != 0) return;
  if (!compare) GTEST_SKIP() << "ImageMagick is not installed: compared with nothing";
  std::vector<std::string> args = {file.string() + "[0]"};
  args.insert(args.end(), folder.reference.begin(), folder.reference.end());
  args.push_back("ppm:want.ppm");
  const ProgramResult want = RunProgram("convert", args, dir.Path());
  ASSERT_EQ(want.status, 0) << file << want.err;
  const ProgramResult diff =
      RunProgram("compare", {"-metric", "AE", "-fuzz", "1%", "want.ppm", "got.ppm", "null:"}, dir.Path());
  EXPECT_EQ(diff.err, "0") << file;
}

TEST_P(PictureCorpus, CutFileKeepsWhatWasRead) {
  const Folder& folder = *GetParam().folder;
  const std::filesystem::path& file = GetParam().path;
  const std::string whole = Bytes(file);
  const ImageObj full = LoadImage(file.c_str());
  ASSERT_FALSE(full.IsEmpty()) << file;
  const bool interlaced = folder.name == std::string("png") && whole.size() > 28 && whole[28] != 0;
  ScratchDir dir;
  const std::string name = "cut" + file.extension().string();
  for (int i = 0; i < 64; ++i) {
    const std::size_t length = whole.size() * i / 64;
    dir.Write(name, whole.substr(0, length));
    testing::internal::CaptureStderr();
    const ImageObj cut = LoadImage((dir / name).c_str());
    ASSERT_EQ(testing::internal::GetCapturedStderr(), "") << file << " cut at " << length;
    if (cut.IsEmpty() || cut.Raster == nullptr || folder.cut == Cut::Anything) continue;
    ASSERT_EQ(cut.Raster->GetSize(), full.Raster->GetSize()) << file;
    ASSERT_EQ(cut.Raster->RowCount(), full.Raster->RowCount()) << file;
    if (folder.cut != Cut::RowsExact || interlaced) continue;
    // Every row is the picture's row or was never reached (cleared).
    const u64 bytes = full.Raster->ByteCount();
    for (u32 y = 0; y < full.Raster->RowCount(); ++y) {
      const std::string gotRow(reinterpret_cast<const char*>(cut.Raster->GetRowData(y)), bytes);
      const std::string wantRow(reinterpret_cast<const char*>(full.Raster->GetRowData(y)), bytes);
      if (gotRow != wantRow) {
        ASSERT_EQ(gotRow, std::string(bytes, '\0')) << file << " cut at " << length << " row " << y;
      }
    }
  }
}

// Test names: the folder and the file name with everything but letters and digits as "_".
std::string TestName(const testing::TestParamInfo<CorpusFile>& param) {
  std::string name = std::string(param.param.folder->name) + "_" + param.param.path.filename().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Files, PictureCorpus, testing::ValuesIn(AllFiles()), TestName);

}  // namespace
