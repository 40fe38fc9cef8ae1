/*
 * Runs the picture converter on good, broken and missing input and checks its exit status: 0 for a
 * written picture, 1 for input it cannot read, 2 for output it cannot write.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/images/PngWriter.h"
#include "tests/support/RunProgram.h"

namespace {

TEST(PictureConvert, ExitStatusSaysWhatHappened) {
  ScratchDir dir;
  PngPicture picture;
  picture.width = 2;
  picture.height = 1;
  picture.colourType = PNG_COLOR_TYPE_RGB;
  picture.rows = {{1, 2, 3, 4, 5, 6}};
  dir.Write("in.png", EncodePng(picture));
  dir.Write("bad.png", "no picture");
  struct Case {
    const char* in;
    const char* out;
    int status;
  };
  const Case cases[] = {
      {"in.png", "out.ppm", 0}, {"bad.png", "out2.ppm", 1}, {"missing.png", "out3.ppm", 1},
      {"in.png", "nodir/out.ppm", 2}, {"in.png", "/dev/full", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(RunProgram(PICTURE_CONVERT, {c.in, c.out}, dir.Path()).status, c.status) << c.in << " " << c.out;
  EXPECT_EQ(dir.Read("out.ppm"), std::string("P6\n2 1\n255\n\x01\x02\x03\x04\x05\x06"));
  // Input that cannot be decoded must not leave an output file behind.
  EXPECT_FALSE(dir.Exists("out2.ppm"));
}

}  // namespace
