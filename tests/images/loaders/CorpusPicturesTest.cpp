// The picture files of the shared corpus: each loads silently, equals what an independent decoder
// makes of it at 8 bits a channel (ImageMagick, or Pillow where ImageMagick reads the file wrongly),
// and survives being cut anywhere.
#include <gtest/gtest.h>

#include <algorithm>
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

// The folders of the corpus that the loaders read, and how their references are made.
struct Folder {
  const char* name;
  bool whiteBackground;  // ImageMagick composites alpha over white, as the loader does
};
const Folder folders[] = {{"png", true}, {"gif", false}, {"pcx", false}, {"tga", false}, {"pnm", false}};

// Files that ImageMagick 6.9 reads otherwise than the format says: TGAs (rows of bottom-left files
// flipped), a 1-bit PCX whose 1 is white, and text maps without a final line end.
bool PillowIsTheReference(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  return file.parent_path().filename() == "tga" || name == "pillow-pil184.pcx" || name == "tika-testPGM.pgm" ||
         name == "tika-testPPM.ppm";
}

// The 5-bit colour map of pillow-p_16.tga leaves a step between the two decoders' 8-bit values.
const char* Fuzz(const std::filesystem::path& file) { return file.filename() == "pillow-p_16.tga" ? "3%" : "1%"; }

std::vector<std::filesystem::path> CorpusPictures(const char* folder) {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path dir = std::filesystem::path(VARNELLE_CORPUS) / folder;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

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

bool Have(const std::string& program, const std::vector<std::string>& args) {
  ScratchDir dir;
  return RunProgram(program, args, dir.Path()).status == 0;
}

// compare comes only with ImageMagick itself.
bool HaveImageMagick() {
  static const bool have = Have("compare", {"-version"});
  return have;
}

bool HavePillow() {
  static const bool have = Have("/usr/bin/python3", {"-c", "import PIL"});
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

u32 ChainLength(const ImageObj& image) {
  u32 n = 0;
  for (const ImageObj* at = &image; at != nullptr; at = at->Next) ++n;
  return n;
}

// Writes the reference picture want.ppm into the directory; false when the tool is missing.
bool MakeReference(const std::filesystem::path& file, const Folder& folder, const ScratchDir& dir) {
  if (PillowIsTheReference(file)) {
    if (!HavePillow()) return false;
    const ProgramResult want =
        RunProgram("/usr/bin/python3",
                   {"-c", "import sys; from PIL import Image; Image.open(sys.argv[1]).convert('RGB').save('want.ppm')",
                    file.string()},
                   dir.Path());
    EXPECT_EQ(want.status, 0) << file << want.err;
    return true;
  }
  std::vector<std::string> args = {file.string() + "[0]"};
  if (folder.whiteBackground) args.insert(args.end(), {"-background", "white", "-alpha", "remove"});
  args.insert(args.end(), {"-alpha", "off", "-depth", "8", "ppm:want.ppm"});
  const ProgramResult want = RunProgram("convert", args, dir.Path());
  EXPECT_EQ(want.status, 0) << file << want.err;
  return true;
}

// One test per folder, so that each stays within a few seconds.
class CorpusFolder : public testing::TestWithParam<Folder> {};

TEST_P(CorpusFolder, EveryFileLoadsSilentlyAndAsAnotherDecoderSeesIt) {
  const Folder& folder = GetParam();
  const bool compare = HaveImageMagick();
  if (!compare && OnCi()) FAIL() << "ImageMagick is not installed";
  const auto files = CorpusPictures(folder.name);
  ASSERT_FALSE(files.empty()) << "no files under " << VARNELLE_CORPUS << "/" << folder.name;
  u32 compared = 0;
  for (const auto& file : files) {
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const ImageObj image = LoadImage(file.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << file;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << file;
    ASSERT_FALSE(image.IsEmpty()) << file;
    if (!compare) continue;
    ScratchDir dir;
    if (!MakeReference(file, folder, dir)) continue;
    dir.Write("got.ppm", Ppm(image));
    const ProgramResult diff =
        RunProgram("compare", {"-metric", "AE", "-fuzz", Fuzz(file), "want.ppm", "got.ppm", "null:"}, dir.Path());
    EXPECT_EQ(diff.err, "0") << file;
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "ImageMagick is not installed: compared with nothing";
}

// A cut file gives an empty image or one of the full picture's size; PNG rows that the cut did
// not reach stay cleared.
TEST_P(CorpusFolder, CutFilesKeepWhatWasReadBeforeTheCut) {
  const Folder& folder = GetParam();
  {
    for (const auto& file : CorpusPictures(folder.name)) {
      const std::string whole = Bytes(file);
      const ImageObj full = LoadImage(file.c_str());
      ASSERT_FALSE(full.IsEmpty()) << file;
      const bool png = folder.name == std::string("png");
      const bool interlaced = png && whole.size() > 28 && whole[28] != 0;
      ScratchDir dir;
      const std::string name = "cut" + file.extension().string();
      // PNG rows are compared one by one at 64 cuts; the other folders' larger files (a GIF of 31
      // frames) are cut at 24 points, so that each folder stays within a few seconds.
      const int cuts = png ? 64 : 24;
      for (int i = 0; i < cuts; ++i) {
        const std::size_t length = whole.size() * i / cuts;
        dir.Write(name, whole.substr(0, length));
        testing::internal::CaptureStderr();
        const ImageObj cut = LoadImage((dir / name).c_str());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << file;
        if (cut.IsEmpty()) continue;
        ASSERT_EQ(cut.Raster->GetSize(), full.Raster->GetSize()) << file << " cut at " << length;
        ASSERT_EQ(cut.Raster->RowCount(), full.Raster->RowCount()) << file << " cut at " << length;
        if (!png || interlaced) continue;
        // Every row is the picture's row or was never reached (cleared).
        const u64 bytes = full.Raster->ByteCount();
        for (u32 y = 0; y < full.Raster->RowCount(); ++y) {
          const std::string got(reinterpret_cast<const char*>(cut.Raster->GetRowData(y)), bytes);
          const std::string want(reinterpret_cast<const char*>(full.Raster->GetRowData(y)), bytes);
          if (got != want) {
            ASSERT_EQ(got, std::string(bytes, '\0')) << file << " cut at " << length << " row " << y;
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, CorpusFolder, testing::ValuesIn(folders),
                         [](const testing::TestParamInfo<Folder>& folder) { return std::string(folder.param.name); });

// One image per frame of a GIF, as many as ImageMagick counts; one image for every other picture
// (a TGA 2.0 footer is no second image).
TEST(CorpusPictures, ChainsHoldAnImagePerFrame) {
  const bool count = Have("identify", {"-version"});
  for (const Folder& folder : folders) {
    for (const auto& file : CorpusPictures(folder.name)) {
      const ImageObj image = LoadImage(file.c_str());
      u32 want = 1;
      if (folder.name == std::string("gif")) {
        if (!count) continue;
        ScratchDir dir;
        const ProgramResult frames = RunProgram("identify", {file.string()}, dir.Path());
        want = static_cast<u32>(std::count(frames.out.begin(), frames.out.end(), '\n'));
      }
      EXPECT_EQ(ChainLength(image), want) << file;
    }
  }
}

// Frames are placed where ImageMagick's coalesced frames show them: x from the left, y from the
// bottom of the screen, in millimetres at 5 pixels each.
TEST(CorpusPictures, GifFramesKeepTheirPlaceOnTheScreen) {
  const std::string file = std::string(VARNELLE_CORPUS) + "/gif/pillow-dispose_bgnd.gif";
  const ImageObj image = LoadImage(file.c_str());
  ASSERT_NE(image.Next, nullptr);
  const ImageObj& second = *image.Next;  // 32 x 32 at (5, 10) on a 100 x 100 screen
  EXPECT_FLOAT_EQ(second.x, 1.0f);
  EXPECT_FLOAT_EQ(second.y, (100 - 10 - 32) / 5.0f);
  EXPECT_FLOAT_EQ(second.Width, 6.4f);
  EXPECT_FLOAT_EQ(second.Height, 6.4f);
}

}  // namespace
