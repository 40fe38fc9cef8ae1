#pragma once
// Pictures compared with what an independent decoder makes of the same file: the reference is
// written by ImageMagick (or Pillow, where ImageMagick reads a file otherwise than its format says),
// and an EPS figure of ours is rendered by Ghostscript onto the picture's own pixel grid, whatever
// size the figure was given, so that the two can be compared pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/CorpusWords.h"
#include "tests/support/RunProgram.h"

inline bool HaveTool(const std::string& program, const std::vector<std::string>& args) {
  ScratchDir dir;
  return RunProgram(program, args, dir.Path()).status == 0;
}

// compare comes only with ImageMagick itself.
inline bool HaveImageMagick() {
  static const bool have = HaveTool("compare", {"-version"});
  return have;
}

inline bool HavePillow() {
  static const bool have = HaveTool("/usr/bin/python3", {"-c", "import PIL"});
  return have;
}

inline bool OnCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

// Writes the reference picture want.ppm of the file's first image into dir, read by Pillow or by
// ImageMagick with its reading options; false when the tool is missing (a failure on CI).
inline bool MakeReferencePpm(const std::string& file, bool pillow, const std::vector<std::string>& options,
                             const std::string& dir) {
  if (pillow) {
    if (!HavePillow()) {
      if (OnCi()) ADD_FAILURE() << "Pillow (python3-pil) is not installed";
      return false;
    }
    const ProgramResult want = RunProgram(
        "/usr/bin/python3",
        {"-c", "import sys; from PIL import Image; Image.open(sys.argv[1]).convert('RGB').save('want.ppm')", file},
        dir);
    EXPECT_EQ(want.status, 0) << file << want.err;
    return true;
  }
  if (!HaveImageMagick()) {
    if (OnCi()) ADD_FAILURE() << "ImageMagick is not installed";
    return false;
  }
  std::vector<std::string> args = {file + "[0]"};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), {"-alpha", "off", "-depth", "8", "ppm:want.ppm"});
  const ProgramResult want = RunProgram("convert", args, dir);
  EXPECT_EQ(want.status, 0) << file << want.err;
  return true;
}

// Renders the EPS file eps of dir into eps.png at width x height pixels, one pixel a pixel of the
// picture it shows. A figure is as large as the program made it (a picture document fills the text
// width), so the resolution is taken from its box rather than fitting the box onto the page, which
// rounds its integer corners into a row or column too many or too few. Tiny pictures on a large box
// would ask Ghostscript for less than a dot an inch, which it refuses: they are rendered a whole
// number of times larger and sampled back.
inline ::testing::AssertionResult RenderAtPictureSize(const std::string& dir, const std::string& eps, unsigned width,
                                                      unsigned height) {
  const std::string text = ReadWholeFile(dir + "/" + eps);
  double box[4] = {0, 0, 0, 0};
  std::size_t at = text.find("%%HiResBoundingBox:");
  if (at == std::string::npos) at = text.find("%%BoundingBox:");
  if (at == std::string::npos ||
      std::sscanf(text.c_str() + text.find(':', at) + 1, "%lf %lf %lf %lf", &box[0], &box[1], &box[2], &box[3]) != 4 ||
      box[2] <= box[0] || box[3] <= box[1] || width == 0 || height == 0)
    return ::testing::AssertionFailure() << eps << ": no box to render";
  const double xres = 72.0 * width / (box[2] - box[0]), yres = 72.0 * height / (box[3] - box[1]);
  const unsigned times = static_cast<unsigned>(std::ceil(72.0 / std::min(xres, yres)));
  const unsigned k = times > 1 ? times : 1;
  char resolution[64], size[64], origin[96];
  std::snprintf(resolution, sizeof resolution, "-r%.6fx%.6f", xres * k, yres * k);
  std::snprintf(size, sizeof size, "-g%ux%u", width * k, height * k);
  std::snprintf(origin, sizeof origin, "%.4f %.4f translate", -box[0], -box[1]);
  const ProgramResult gs = RunProgram("gs",
                                      {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", resolution, size,
                                       "-sOutputFile=eps.png", "-c", origin, "-f", eps},
                                      dir);
  if (gs.status != 0) return ::testing::AssertionFailure() << eps << ": gs " << gs.out << gs.err;
  if (k == 1) return ::testing::AssertionSuccess();
  const ProgramResult sample = RunProgram(
      "convert", {"eps.png", "-sample", std::to_string(width) + "x" + std::to_string(height) + "!", "eps.png"}, dir);
  if (sample.status != 0) return ::testing::AssertionFailure() << eps << ": convert " << sample.err;
  return ::testing::AssertionSuccess();
}

// The number of pixels of eps.png that stray from want.ppm by more than fuzz ("1%"), as compare
// reports it: "0" when they agree.
inline std::string PixelsApart(const std::string& dir, const std::string& fuzz) {
  return RunProgram("compare", {"-metric", "AE", "-fuzz", fuzz, "want.ppm", "eps.png", "null:"}, dir).err;
}
