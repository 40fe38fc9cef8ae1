// The fixtures of the formats that the corpus lacks (tests/images/fixtures, written by ImageMagick
// through make_fixtures.sh and make_fits_sun.sh): each loads to the picture it was written from, or,
// where the format cannot keep that picture whole (1-bit, 6-bit, gray), to what ImageMagick reads
// from the file; and each survives being cut anywhere.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "tests/images/loaders/PictureBytes.h"

#ifndef VARNELLE_FIXTURES
#define VARNELLE_FIXTURES ""
#endif
#ifndef VARNELLE_IMAGE_SEEDS
#define VARNELLE_IMAGE_SEEDS ""
#endif

namespace {

std::string ReadFile(const std::string& path) {
  ScratchDir dir;
  const ProgramResult copy = RunProgram("cp", {path, "f"}, dir.Path());
  return copy.status == 0 ? dir.Read("f") : std::string();
}

// The pixels of a binary PPM of 8-bit samples as packed RGB; empty when it is not one.
std::vector<u32> PpmPixels(const std::string& ppm) {
  std::istringstream in(ppm);
  std::string magic;
  u32 width = 0, height = 0, maximum = 0;
  in >> magic >> width >> height >> maximum;
  in.get();
  std::vector<u32> pixels;
  if (magic != "P6" || maximum != 255) return pixels;
  for (u32 i = 0; i < width * height; ++i) {
    const u32 r = static_cast<u8>(in.get()), g = static_cast<u8>(in.get()), b = static_cast<u8>(in.get());
    pixels.push_back(r | g << 8 | b << 16);
  }
  return in ? pixels : std::vector<u32>();
}

bool Near(u32 a, u32 b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>(a >> shift & 255) - static_cast<int>(b >> shift & 255);
    if (d > 1 || d < -1) return false;
  }
  return true;
}

// The FITS and Sun fixtures and the PNG each was made from.
const std::pair<const char*, const char*> madeFrom[] = {
    {"hopper-rgb8.fits", "hopper-32.png"},
    {"hopper-gray16.fits", "hopper-gray-32.png"},
    {"hopper-gray-float.fits", "hopper-gray-32.png"},
    {"hopper-rgb.ras", "hopper-32.png"},
    {"hopper-16.ras", "hopper-16-32.png"},
};

TEST(FixturePictures, EachLoadsAsItWasWritten) {
  const std::string dir = VARNELLE_FIXTURES;
  const std::vector<u32> source = PpmPixels(ReadFile(dir + "/hopper-32.ppm"));
  ASSERT_EQ(source.size(), 32u * 32u);
  ScratchDir scratch;
  const bool magick = RunProgram("convert", {"-version"}, scratch.Path()).status == 0;
  const auto expectNear = [](const std::string& file, const std::vector<u32>& got, const std::vector<u32>& want) {
    ASSERT_EQ(got.size(), want.size()) << file;
    u32 differing = 0;
    for (std::size_t i = 0; i < got.size(); ++i) differing += Near(got[i], want[i]) ? 0 : 1;
    EXPECT_EQ(differing, 0u) << file;
  };
  for (const char* extension : {"aai", "avs", "txt", "art", "hrz", "pdb", "wbmp"}) {
    const std::string file = dir + "/hopper." + extension;
    const ImageObj image = LoadPictureBytes(std::string(".") + extension, ReadFile(file));
    ASSERT_FALSE(image.IsEmpty()) << file;
    std::vector<u32> want = source;
    const bool whole = std::string("aai avs txt").find(extension) != std::string::npos;
    if (!whole) {
      if (!magick) continue;
      ASSERT_EQ(RunProgram("convert", {file, "-depth", "8", "ppm:want.ppm"}, scratch.Path()).status, 0) << file;
      want = PpmPixels(scratch.Read("want.ppm"));
    }
    expectNear(file, PixelsOf(image), want);
  }
  if (!magick) return;
  for (const auto& [fixture, png] : madeFrom) {
    const std::string file = dir + "/" + fixture;
    const std::string name = fixture;
    const ImageObj image = LoadPictureBytes(name.substr(name.rfind('.')), ReadFile(file));
    ASSERT_FALSE(image.IsEmpty()) << file;
    ASSERT_EQ(RunProgram("convert", {dir + "/" + png, "-strip", "-depth", "8", "ppm:want.ppm"}, scratch.Path()).status,
              0)
        << png;
    expectNear(file, PixelsOf(image), PpmPixels(scratch.Read("want.ppm")));
  }
}

// Cut anywhere, a fixture (or a picture seed of the image fuzzer) loads silently to an empty image or
// to one of its full size; text pictures, whose size is what their lines reach, to a smaller one.
// FITS and Sun rasters may keep fewer rows (FITS stores its last row first), and a Dr. Halo CUT
// keeps the rows its data reaches, noted as damaged; each row is the picture's or cleared, but for
// the one that the cut went through.
TEST(FixturePictures, CutFilesLoadSilently) {
  const std::string fixtures = VARNELLE_FIXTURES, seeds = VARNELLE_IMAGE_SEEDS;
  const std::string files[] = {fixtures + "/hopper.aai",
                               fixtures + "/hopper.art",
                               fixtures + "/hopper.avs",
                               fixtures + "/hopper.hrz",
                               fixtures + "/hopper.pdb",
                               fixtures + "/hopper.wbmp",
                               fixtures + "/hopper.txt",
                               seeds + "/tiles.cut",
                               seeds + "/strips.mac",
                               seeds + "/ramp.oko",
                               seeds + "/table.csv",
                               fixtures + "/hopper-rgb8.fits",
                               fixtures + "/hopper-gray16.fits",
                               fixtures + "/hopper-gray-float.fits",
                               fixtures + "/hopper-rgb.ras",
                               fixtures + "/hopper-16.ras"};
  for (const std::string& file : files) {
    const std::string whole = ReadFile(file);
    ASSERT_FALSE(whole.empty()) << file;
    const std::string extension = file.substr(file.rfind('.'));
    const ImageObj full = LoadPictureBytes(extension, whole);
    ASSERT_FALSE(full.IsEmpty()) << file;
    const bool rows = extension == ".fits" || extension == ".ras" || extension == ".cut";
    const int cuts = rows ? 64 : 16;
    for (int i = 0; i < cuts; ++i) {
      const std::size_t length = whole.size() * i / cuts;
      const ImageObj cut = LoadPictureBytes(extension, whole.substr(0, length));
      if (cut.IsEmpty() || extension == ".txt" || extension == ".csv") continue;
      EXPECT_EQ(cut.Raster->GetSize(), full.Raster->GetSize()) << file << " cut at " << length;
      if (!rows) {
        EXPECT_EQ(cut.Raster->RowCount(), full.Raster->RowCount()) << file << " cut at " << length;
        continue;
      }
      ASSERT_EQ(cut.Raster->ByteCount(), full.Raster->ByteCount()) << file << " cut at " << length;
      ASSERT_LE(cut.Raster->RowCount(), full.Raster->RowCount()) << file << " cut at " << length;
      if (extension == ".cut") {
        EXPECT_EQ(FindRasterDamage(cut).has_value(), cut.Raster->RowCount() < full.Raster->RowCount())
            << file << " cut at " << length;
      }
      EXPECT_LE(TornRows(full, cut, extension == ".fits"), 1) << file << " cut at " << length;
    }
  }
}

}  // namespace
