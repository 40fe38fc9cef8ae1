// The picture files of the shared corpus: each loads silently, equals what an independent decoder
// makes of it at 8 bits a channel (ImageMagick, or Pillow where ImageMagick reads the file wrongly),
// or gives no image where its compression is one we do not decode, and survives being cut anywhere.
// Written as the program writes figures, it renders in Ghostscript as that decoder sees it and
// LaTeX includes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "images/ExifOrientation.h"
#include "images/ImageFormats.h"
#include "images/eps/EpsWriter.h"
#include "tests/images/eps/GsCheck.h"
#include "tests/images/loaders/PictureBytes.h"
#include "tests/support/Latex.h"
#include "tests/support/PictureReference.h"
#include "tests/support/RunProgram.h"
#include "tests/support/Corpus.h"

#ifndef VARNELLE_FIXTURES
#define VARNELLE_FIXTURES ""
#endif

namespace {

namespace fs = std::filesystem;

enum class Reference { ImageMagick, Pillow };

// What a cut file must keep: its full size (Size), and each row the picture's or cleared (Rows),
// where a cut may also leave fewer rows and tear the one row it went through (RowsTorn), those
// rows then noted as damaged with where they stand in the picture (RowsHeld); or only load
// silently (Any: BMP keeps just the raw rows that are there).
enum class CutCheck { Any, Size, Rows, RowsTorn, RowsHeld };

// A folder of pictures that the loaders read, and how its files are checked.
struct Folder {
  const char* name;
  bool fixture = false;                            // under our fixtures rather than the corpus
  Reference reference = Reference::ImageMagick;    // the decoder that makes the reference pictures
  std::vector<std::string> options = {};           // ImageMagick's reading, before "-alpha off"
  const char* fuzz = "1%";                         // how far a channel may stray from the reference
  std::map<std::string, std::string> fuzzOf = {};  // files that need another fuzz
  std::set<std::string> empty = {};                // files that give no image (compressions we do not decode)
  std::set<std::string> pillow = {};               // files that ImageMagick 6.9 reads otherwise than the format says
  std::set<std::string> unreferenced = {};         // files no decoder at hand reads as the format says
  int cuts = 24;                                   // how many cuts the truncation sweep makes
  CutCheck cut = CutCheck::Size;
  bool eps = true;  // checked here as an EPS figure (false: by tools/check-eps-figures, a test a file)
};

const std::vector<Folder>& Folders() {
  static const std::vector<Folder> folders = {
      {.name = "png",
       .options = {"-background", "white", "-alpha", "remove"},
       .cuts = 64,
       .cut = CutCheck::Rows,
       .eps = false},
      {.name = "gif"},
      // A 1-bit PCX whose 1 is white, which ImageMagick inverts.
      {.name = "pcx", .pillow = {"pillow-pil184.pcx"}, .cut = CutCheck::RowsHeld},
      // ImageMagick flips the rows of bottom-left TGAs; the 5-bit colour map of pillow-p_16.tga
      // leaves a step between the two decoders' 8-bit values.
      {.name = "tga", .reference = Reference::Pillow, .fuzzOf = {{"pillow-p_16.tga", "3%"}}, .cut = CutCheck::RowsHeld},
      // Text maps without a final line end, which ImageMagick refuses.
      {.name = "pnm", .pillow = {"tika-testPGM.pgm", "tika-testPPM.ppm"}, .cut = CutCheck::RowsHeld},
      {.name = "tiff",
       .empty = {"fc-old-style-jpeg-compression.tif", "im-input_mono.tiff", "pillow-copyleft.tiff",
                 "pillow-g4-multi.tiff", "pillow-hopper_g4.tif", "pillow-hopper_jpg.tif", "pillow-hopper_lzw.tif",
                 "pillow-tiff_strip_cmyk_jpeg.tif"},
       .cuts = 64,
       .cut = CutCheck::RowsTorn},
      {.name = "xpm", .cuts = 64, .cut = CutCheck::RowsTorn},
      // JPEG fills what the data never reached with gray: a cut keeps the size only.
      {.name = "jpeg",
       .options = {"-auto-orient", "-colorspace", "sRGB", "-background", "white", "-alpha", "remove"},
       .cuts = 64,
       .eps = false},
      // q_pal2 has 2 bits a pixel, which ImageMagick does not read; in b_badrle's runs past the row
      // end ImageMagick shows 4 pixels otherwise than Pillow and we do.
      {.name = "bmp",
       .unreferenced = {"pillow-bmpsuite-q_pal2.bmp", "pillow-bmpsuite-b_badrle.bmp"},
       .cuts = 64,
       .cut = CutCheck::Any},
      // Written by ImageMagick (tests/images/fixtures/make_fixtures.sh).
      {.name = "ico", .fixture = true, .cuts = 64, .cut = CutCheck::Any},
  };
  return folders;
}

std::vector<fs::path> CorpusPictures(const Folder& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  const fs::path dir = fs::path(folder.fixture ? std::string(VARNELLE_FIXTURES) : CorpusDir()) / folder.name;
  for (const auto& entry : fs::directory_iterator(dir, error))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

bool Empty(const Folder& folder, const fs::path& file) { return folder.empty.count(file.filename().string()) != 0; }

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

std::string FileBytesOf(const fs::path& path) {
  ScratchDir dir;
  fs::copy_file(path, dir / "f");
  return dir.Read("f");
}

// Writes the reference picture want.ppm into the directory; false when the tool is missing.
bool MakeReference(const fs::path& file, const Folder& folder, const ScratchDir& dir) {
  const bool pillow = folder.reference == Reference::Pillow || folder.pillow.count(file.filename().string()) != 0;
  return MakeReferencePpm(file.string(), pillow, folder.options, dir.Path());
}

// The first picture of the chain as a figure (palette reduced, written as EPS) must render within
// its box and, at the picture's own size, as the reference does; gives the figure's path, or "".
std::string ExpectFigureMatches(ImageObj& image, const ScratchDir& dir, const std::string& allowed,
                                const fs::path& file) {
  if (!HaveGhostscript()) return "";
  ReducePalette(&image, 256);
  ImageObj* rest = image.Next;
  image.Next = nullptr;
  const int written = WriteImageEPS((dir / "fig.eps").c_str(), image);
  image.Next = rest;
  EXPECT_EQ(written, 0) << file;
  if (written != 0) return "";
  EXPECT_TRUE(RendersWithinBox(dir / "fig.eps", dir.Read("fig.eps"))) << file;
  EXPECT_TRUE(RenderAtPictureSize(dir.Path(), "fig.eps", image.Raster->GetSize(), image.Raster->RowCount())) << file;
  EXPECT_EQ(PixelsApart(dir.Path(), allowed), "0") << file << " as EPS";
  return dir / "fig.eps";
}

// One test per folder, so that each stays within a few seconds.
class CorpusFolder : public testing::TestWithParam<Folder> {};

TEST_P(CorpusFolder, EveryFileLoadsSilentlyAndAsAnotherDecoderSeesIt) {
  const Folder& folder = GetParam();
  if (!folder.fixture) SKIP_WITHOUT_CORPUS();
  const bool compare = HaveImageMagick();
  if (!compare && OnCi()) FAIL() << "ImageMagick is not installed";
  const auto files = CorpusPictures(folder);
  ASSERT_FALSE(files.empty()) << "no files under " << CorpusDir() << "/" << folder.name;
  u32 compared = 0;
  ScratchDir figures;
  std::string includes;
  for (const auto& file : files) {
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    ImageObj image = LoadImage(file.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << file;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << file;
    if (Empty(folder, file)) {
      EXPECT_TRUE(image.IsEmpty()) << file;
      continue;
    }
    ASSERT_FALSE(image.IsEmpty()) << file;
    if (!compare || folder.unreferenced.count(file.filename().string()) != 0) continue;
    // Pictures are compared upright, as they are written.
    ApplyExifOrientation(image);
    ScratchDir dir;
    if (!MakeReference(file, folder, dir)) continue;
    dir.Write("got.ppm", Ppm(image));
    const auto fuzz = folder.fuzzOf.find(file.filename().string());
    const std::string allowed = fuzz != folder.fuzzOf.end() ? fuzz->second : folder.fuzz;
    const ProgramResult diff =
        RunProgram("compare", {"-metric", "AE", "-fuzz", allowed, "want.ppm", "got.ppm", "null:"}, dir.Path());
    EXPECT_EQ(diff.err, "0") << file;
    ++compared;
    if (!folder.eps) continue;
    const std::string figure = ExpectFigureMatches(image, dir, allowed, file);
    if (figure.empty()) continue;
    const std::string name = "fig" + std::to_string(compared) + ".eps";
    fs::copy_file(figure, figures / name);
    includes += "\\includegraphics[width=2cm]{" + (figures / name) + "}\n";
  }
  // One document includes every figure of the folder: latex starts once.
  if (!includes.empty() && HaveLatex()) {
    EXPECT_EQ(CompileLatex("\\documentclass{article}\\usepackage{graphicx}\n\\begin{document}\n" + includes +
                           "\\end{document}\n"),
              "");
  }
  if (compared == 0) GTEST_SKIP() << "ImageMagick is not installed: compared with nothing";
}

// A cut file loads silently to an empty image or, but for CutCheck::Any, one of the full
// picture's width; what else it keeps is the folder's CutCheck.
TEST_P(CorpusFolder, CutFilesKeepWhatWasReadBeforeTheCut) {
  const Folder& folder = GetParam();
  for (const auto& file : CorpusPictures(folder)) {
    if (Empty(folder, file)) continue;
    const std::string whole = FileBytesOf(file);
    const ImageObj full = LoadImage(file.c_str());
    ASSERT_FALSE(full.IsEmpty()) << file;
    const bool interlaced = file.extension() == ".png" && whole.size() > 28 && whole[28] != 0;
    const u32 height = full.Raster->RowCount();
    ScratchDir dir;
    const std::string name = "cut" + file.extension().string();
    for (int i = 0; i < folder.cuts; ++i) {
      const std::size_t length = whole.size() * i / folder.cuts;
      dir.Write(name, whole.substr(0, length));
      testing::internal::CaptureStderr();
      const ImageObj cut = LoadImage((dir / name).c_str());
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << file;
      if (cut.IsEmpty()) continue;
      if (folder.cut == CutCheck::Any) continue;
      ASSERT_EQ(cut.Raster->GetSize(), full.Raster->GetSize()) << file << " cut at " << length;
      bool bottomUp = false;
      if (folder.cut == CutCheck::RowsTorn || folder.cut == CutCheck::RowsHeld) {
        ASSERT_LE(cut.Raster->RowCount(), height) << file << " cut at " << length;
      } else {
        ASSERT_EQ(cut.Raster->RowCount(), height) << file << " cut at " << length;
      }
      if (folder.cut == CutCheck::RowsHeld) {
        const std::optional<RasterDamage> damage = FindRasterDamage(cut);
        ASSERT_EQ(damage.has_value(), cut.Raster->RowCount() < height) << file << " cut at " << length;
        if (damage) {
          EXPECT_EQ(damage->Claimed, height) << file << " cut at " << length;
          EXPECT_EQ(damage->Held, cut.Raster->RowCount()) << file << " cut at " << length;
          // The rows held are the top or the bottom ones, as the file stores them.
          ASSERT_TRUE(damage->First == 0 || damage->First == height - damage->Held) << file << " cut at " << length;
          bottomUp = damage->First > 0;
        }
      }
      if (folder.cut == CutCheck::Size || interlaced) continue;
      EXPECT_LE(TornRows(full, cut, bottomUp), folder.cut == CutCheck::Rows ? 0 : 1) << file << " cut at " << length;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, CorpusFolder, testing::ValuesIn(Folders()),
                         [](const testing::TestParamInfo<Folder>& folder) { return std::string(folder.param.name); });

// One image per frame of a GIF and per entry of an icon, as many as ImageMagick counts; one image
// for every other picture (a TGA 2.0 footer is no second image).
TEST(CorpusPictures, ChainsHoldAnImagePerFrame) {
  const bool count = HaveTool("identify", {"-version"});
  for (const Folder& folder : Folders()) {
    for (const auto& file : CorpusPictures(folder)) {
      const ImageObj image = LoadImage(file.c_str());
      u32 want = Empty(folder, file) ? 0 : 1;
      if (folder.name == std::string("gif") || folder.name == std::string("ico")) {
        if (!count) continue;
        ScratchDir dir;
        const ProgramResult frames = RunProgram("identify", {file.string()}, dir.Path());
        want = static_cast<u32>(std::count(frames.out.begin(), frames.out.end(), '\n'));
      }
      if (folder.name == std::string("tiff")) continue;  // a TIFF holds an image per directory
      EXPECT_EQ(ChainLength(image), want) << file;
    }
  }
}

// Frames are placed where ImageMagick's coalesced frames show them: x from the left, y from the
// bottom of the screen, in millimetres at 5 pixels each.
TEST(CorpusPictures, GifFramesKeepTheirPlaceOnTheScreen) {
  SKIP_WITHOUT_CORPUS();
  const std::string file = CorpusDir() + "/gif/pillow-dispose_bgnd.gif";
  const ImageObj image = LoadImage(file.c_str());
  ASSERT_NE(image.Next, nullptr);
  const ImageObj& second = *image.Next;  // 32 x 32 at (5, 10) on a 100 x 100 screen
  EXPECT_FLOAT_EQ(second.x, 1.0f);
  EXPECT_FLOAT_EQ(second.y, (100 - 10 - 32) / 5.0f);
  EXPECT_FLOAT_EQ(second.Width, 6.4f);
  EXPECT_FLOAT_EQ(second.Height, 6.4f);
}

}  // namespace
