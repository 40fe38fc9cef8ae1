// Image chains as EPS files: the fitted page, the bounding box lines, the prolog a picture needs,
// failures; every file written must render within its box.
#include "images/eps/EpsWriter.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <string>

#include "images/ImageFormats.h"
#include "images/VectorImage.h"
#include "images/eps/PsProlog.h"
#include "images/vector/PolyLines.h"
#include "images/vector/Shapes.h"
#include "images/vector/VectorRaster.h"
#include "images/vector/VectorText.h"
#include "tests/images/eps/GsCheck.h"
#include "tests/support/RunProgram.h"

namespace {

// Sets no position or size, so a test that wants a placed figure must fill in x, y, Width and
// Height itself. The sample pattern wraps at 256 and makes neighbouring pixels differ.
ImageObj GrayPicture(u32 width, u32 height) {
  Raster2DBase* raster = MakeRaster2D(width, height, 8);
  for (u32 y = 0; y < height; ++y)
    for (u32 x = 0; x < width; ++x) raster->SetValue2D(x, y, (x * 7 + y * 3) & 0xFF);
  return ImageObj(raster);
}

// Writes the image and checks it with Ghostscript; gives the file's text.
std::string Written(const ImageObj& image, const ScratchDir& dir, const char* name = "fig.eps") {
  // A failed write is recorded but does not end the test, so the checks below still run on
  // whatever was left under that name.
  EXPECT_EQ(WriteImageEPS((dir / name).c_str(), image), 0);
  const std::string text = dir.Read(name);
  EXPECT_TRUE(RendersWithinBox(dir / name, text));
  return text;
}

// Gives the first line from start up to its newline, or "" when start does not occur, so comparing
// with "" asserts that a line is absent. Searching for "%%BoundingBox" does not hit
// "%%HiResBoundingBox", because the percent signs must stand directly before the word.
std::string Line(const std::string& text, const char* start) {
  const std::size_t at = text.find(start);
  return at == std::string::npos ? "" : text.substr(at, text.find('\n', at) - at);
}

// The picture grows until it meets the first edge of a 612 by 792 point page. 300 x 200 is limited
// by width: 612 / 300 = 2.04, and 200 * 2.04 = 408. 7 x 13 is limited by height: 792 / 13 * 7 =
// 426.46, which the integer box rounds up to 427 and the HiRes line keeps exactly.
TEST(EpsWriter, PicturesWithoutPlacementFillThePage) {
  ScratchDir dir;
  const struct {
    u32 width, height;
    const char* box;
    const char* hiRes;
  } cases[] = {
      {300, 200, "%%BoundingBox:  0  0 612 408", ""},
      {100, 400, "%%BoundingBox:  0  0 198 792", ""},
      {100, 75, "%%BoundingBox:  0  0 612 459", ""},
      {7, 13, "%%BoundingBox:  0  0 427 792", "%%HiResBoundingBox: 0.00 0.00 426.46 792.00"},
  };
  for (const auto& c : cases) {
    const std::string text = Written(GrayPicture(c.width, c.height), dir);
    EXPECT_EQ(Line(text, "%%BoundingBox"), c.box) << c.width << "x" << c.height;
    EXPECT_EQ(Line(text, "%%HiRes"), c.hiRes) << c.width << "x" << c.height;
  }
  // Each case overwrote fig.eps, so this is the 7 x 13 picture of the last one.
  const std::string text = dir.Read("fig.eps");
  EXPECT_EQ(text.substr(0, text.find("%%BoundingBox")),
            "%!PS-Adobe-2.0 EPSF-2.0\n%%Title: " + (dir / "fig.eps") + "\n" +
                "%%Creator: Dezorur image library of varnelle, the word-processor to LaTeX converter\n");
  // Gray needs no procedure of ours.
  EXPECT_EQ(text.find("$F2psDict"), std::string::npos);
  EXPECT_EQ(text.find("%finish"), std::string::npos);
  EXPECT_NE(text.find("%%EndComments\n%%EndProlog\n\n%%Page: 1 1\n% remember original state"), std::string::npos);
  // The expected tail is 38 characters long; the file ends right after the trailer word, without a
  // newline.
  EXPECT_EQ(text.substr(text.size() - 38), "origstate restore\n\nshowpage\n\n%%Trailer");
}

TEST(EpsWriter, HiResLineOnlyForEdgesOffWholePoints) {
  // The tolerance lies between 0.004 and 0.006. Negative whole numbers do not count as near,
  // though -0.001 does, which agrees with the figure at -71 points below getting a HiRes line for
  // edges that are whole. Infinity and NaN are not near either.
  const struct {
    double x;
    bool near;
  } cases[] = {{10.004, true}, {10.006, false}, {9.996, true}, {0, true}, {-3, false}, {-0.001, true}, {612.0, true},
               {1e300, true}, {HUGE_VAL, false}, {NAN, false}};
  for (const auto& c : cases) EXPECT_EQ(IsNearInteger(c.x), c.near) << c.x;

  ScratchDir dir;
  ImageObj placed = GrayPicture(4, 4);
  placed.Width = placed.Height = 25.4f;  // 71 points
  EXPECT_EQ(Line(Written(placed, dir), "%%BoundingBox"), "%%BoundingBox:  0  0 71 71");
  EXPECT_EQ(Line(dir.Read("fig.eps"), "%%HiRes"), "");
  // Moves the left edge to -71 points and the right edge to 0.
  placed.x = -25.4f;
  const std::string text = Written(placed, dir);
  EXPECT_EQ(Line(text, "%%BoundingBox"), "%%BoundingBox: -71  0  0 71");
  EXPECT_EQ(Line(text, "%%HiRes"), "%%HiResBoundingBox: -71.00 0.00 0.00 71.00");
  // The square turns about its centre at 35.5, 35.5. Its half extent becomes 35.5 * (cos 30 + sin
  // 30) = 48.49, so the edges lie at -12.99 and 83.99 and the box widens outwards to -13 and 84.
  placed.x = 0;
  placed.Angle = 30;
  const std::string turned = Written(placed, dir);
  EXPECT_EQ(Line(turned, "%%BoundingBox"), "%%BoundingBox: -13 -13 84 84");
  EXPECT_NE(turned.find("\n35.50 35.50 translate\n30 rotate\n"), std::string::npos);
}

// An 8-bit picture with a colour palette needs the run-length colour map procedure, and an RGB
// picture the colorimage fallback. Each file must hold its own procedure and not the other's.
TEST(EpsWriter, PrologHoldsWhatThePicturesUse) {
  ScratchDir dir;
  ImageObj indexed = GrayPicture(40, 20);
  APalette* palette = BuildPalette(256, 8);
  for (u32 i = 0; i < 256; ++i) palette->SetRGB(i, {i, 255 - i, i / 2, 0});
  indexed.AttachPalette(palette);
  const std::string text = Written(indexed, dir);
  EXPECT_NE(text.find("\n/$F2psDict 200 dict def\n$F2psDict begin\n$F2psDict /mtrx matrix put\n\n"), std::string::npos);
  EXPECT_NE(text.find("/rlecmapimage {"), std::string::npos);
  EXPECT_EQ(text.find("/colorimage where"), std::string::npos);
  EXPECT_NE(text.find("\nend  %finish global function dictionary\nshowpage"), std::string::npos);

  ImageObj colour(MakeRgbRaster2D(3, 2, 8));
  const std::string rgb = Written(colour, dir);
  EXPECT_NE(rgb.find("/colorimage where"), std::string::npos);
  EXPECT_EQ(rgb.find("/rlecmapimage"), std::string::npos);
}

// A drawing that uses every procedure of the prolog.
VectorImage* EveryProcedure() {
  // Each shape is allocated here and handed to the image. The shapes are 30 wide and placed 35
  // apart, so neighbours in a row do not overlap.
  auto* image = new VectorImage;
  const u8 patterns[] = {37, 107, 108, 109, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121};
  float x = 10;
  for (u8 fill : patterns) {
    auto* r = new VectorRoundRect(10, 60, x, x + 30, 3, 3);
    r->Fill.FillStyle = fill;
    r->Fill.Foreground = {200, 30, 30};
    image->AddObject(r);
    x += 35;
  }
  const u8 hatches[] = {2, 5, 8, 11, 16, 20, 23, 26, 94, 110, 129};
  x = 10;
  for (u8 fill : hatches) {
    auto* e = new VectorEllipse(70, 100, x + 30, x);
    e->Fill.FillStyle = fill;
    // The remainders differ for all eleven fills (2, 5, 8, 11, 16, 0, 3, 6, 14, 10, 9), so the
    // same loop also covers eleven line styles.
    e->Line.LineStyle = static_cast<u8>(fill % 20);
    image->AddObject(e);
    auto* pie = new VectorPie(110, 140, x + 30, x);
    pie->EndAngle = 270;
    pie->Fill.FillStyle = fill;
    image->AddObject(pie);
    x += 35;
  }
  auto* text = new TextContainer;
  text->x = 20;
  text->y = 160;
  text->Angle = 10;
  PsState state;
  state.FontSize = 6;
  // The doubled backslashes reach AddText as single ones, so accents and the octal code are left
  // for it to interpret; only the newline is a real control character here.
  text->AddText("caf\\'{e} \\v{S}koda (and) \\accent39x\nsecond line \\latin1{\\360}", "Times-Roman", state);
  image->AddObject(text);
  auto* curve = new VectorCurve(7);
  const FloatPoint points[] = {{10, 200}, {30, 240}, {60, 160}, {90, 200}, {120, 240}, {150, 160}, {180, 200}};
  std::copy(points, points + 7, curve->Points);
  curve->Fill.FillStyle = 110;
  image->AddObject(curve);
  Raster2DBase* raster = MakeRgbRaster2D(4, 3, 8);
  image->AddObject(new VectorRaster(raster, 300, 200, 60, 40, 0.3f));
  // The RGB raster above calls for the colorimage procedure, this 8-bit one with a palette for the
  // colour map procedure, so the drawing must keep both.
  auto* indexed = new VectorRaster(MakeRaster2D(5, 5, 8), 400, 100, 50, 50, 0);
  APalette* palette = BuildPalette(3, 8);
  palette->SetRGB(1, {255, 0, 0, 0});
  indexed->AttachPalette(palette);
  image->AddObject(indexed);
  return image;
}

TEST(EpsWriter, DrawingsWithEveryProcedureRender) {
  ScratchDir dir;
  ImageObj image;
  image.AttachVecImg(EveryProcedure());
  image.Width = 200;
  image.Height = 100;
  const std::string text = Written(image, dir);
  // Walks the whole prolog table, so a part added there fails this test until EveryProcedure draws
  // something that needs it.
  for (const PsPrologPart& part : PsPrologTable)
    EXPECT_NE(text.find(part.Text), std::string::npos) << std::hex << part.Flag;
  EXPECT_EQ(text.find("Error"), std::string::npos);
}

// Lengths scale by 71 / 25.4, so the box must span both pictures: the second ends at 20 + 10 = 30,
// which is 83.86 points and rounds up to 84, and the height of 10 is 27.95 points, rounded up to
// 28.
TEST(EpsWriter, ChainsWriteEveryImage) {
  ScratchDir dir;
  ImageObj chain = GrayPicture(2, 2);
  chain.Width = chain.Height = 10;
  chain.Next = new ImageObj(GrayPicture(3, 3));
  chain.Next->x = 20;
  chain.Next->Width = chain.Next->Height = 10;
  const std::string text = Written(chain, dir);
  EXPECT_EQ(Line(text, "%%BoundingBox"), "%%BoundingBox:  0  0 84 28");
  std::size_t images = 0;
  // Each picture saves the graphics state once, so counting these lines counts pictures. Stepping
  // at past the start of a match keeps the search from finding the same one again.
  for (std::size_t at = 0; (at = text.find("/origstate save def", at)) != std::string::npos; ++at) ++images;
  EXPECT_EQ(images, 2u);
}

TEST(EpsWriter, Failures) {
  ScratchDir dir;
  // An image without content has a code of its own, and it is refused before any file is created.
  EXPECT_EQ(WriteImageEPS((dir / "empty.eps").c_str(), ImageObj()), -5);
  EXPECT_FALSE(dir.Exists("empty.eps"));
  EXPECT_EQ(WriteImageEPS((dir / "missing/fig.eps").c_str(), GrayPicture(2, 2)), -1);
  // Opening /dev/full succeeds and writing to it fails for lack of space, so this reaches a
  // failure after the open, unlike the missing directory above.
  EXPECT_EQ(WriteImageEPS("/dev/full", GrayPicture(64, 64)), -1);
  // A disk that fills up halfway: the figure is reported and removed, not left cut short.
  const std::string path = dir / "cut.eps";
  // The size limit cannot be raised again by an ordinary process once its hard value is lowered,
  // so it is set in a child and leaves the test program alone.
  const pid_t child = fork();
  if (child == 0) {
    // Without this the signal for passing the limit would kill the child; ignored, it lets the
    // write fail with an error the writer can report. 200 x 200 samples take 80000 hex digits, far
    // above the 4096 bytes allowed.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    const int result = WriteImageEPS(path.c_str(), GrayPicture(200, 200));
    // _exit skips the exit handlers and the flushing of output buffers copied from the parent, so
    // nothing is printed twice. The verdict travels back as the exit status.
    _exit(result == -1 && access(path.c_str(), F_OK) != 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The registry saves ".eps" and ".ps" with the writer.
  EXPECT_EQ(SaveImage((dir / "fig.PS").c_str(), GrayPicture(2, 2)), 0);
  EXPECT_EQ(dir.Read("fig.PS").substr(0, 23), "%!PS-Adobe-2.0 EPSF-2.0");
}

// Whether the text holds a word PostScript does not know for a number: printf's "nan" and "inf".
bool HoldsNonFinite(const std::string& text) {
  // This is a plain substring search over the whole file, so text drawn by a case must not contain
  // these letters itself.
  for (const char* word : {"nan", "NAN", "inf", "INF"})
    if (text.find(word) != std::string::npos) return true;
  return false;
}

// Ghostscript runs the file to its end without an error; "" when it did or gs is not installed.
std::string GsFaults(const std::string& path) {
  if (!HaveGhostscript()) return "";
  const ProgramResult gs = RunProgram("gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox", path}, "/tmp");
  // Both streams are searched, since an error message counts as a fault even when the exit status
  // is 0.
  const std::string report = gs.out + gs.err;
  return gs.status != 0 || report.find("Error") != std::string::npos ? report : "";
}

// A drawing whose transforms ran away holds infinities and NaN: the file has a number for each, and
// Ghostscript draws it.
TEST(EpsWriter, NumbersThatAreNoFiniteNumbersAreWrittenAsNumbers) {
  const float nan = std::nanf(""), inf = HUGE_VALF;
  const struct {
    const char* name;
    // A plain function pointer takes lambdas only without captures, so the two values are passed
    // in as arguments.
    VectorObject* (*make)(float nan, float inf);
  } cases[] = {
      {"polyline", [](float n, float i) -> VectorObject* {
         auto* line = new VectorPolyLine(3);
         line->Points[0] = {n, n};
         line->Points[1] = {i, -i};
         line->Points[2] = {10, 10};
         return line;
       }},
      {"rectangle", [](float n, float i) -> VectorObject* { return new VectorRectangle(n, i, -i, 20); }},
      {"text", [](float n, float i) -> VectorObject* {
         auto* text = new TextContainer;
         text->x = n;
         text->y = -i;
         text->Angle = n;
         PsState state;
         state.FontSize = i;
         text->AddText("runaway", "Times-Roman", state);
         return text;
       }},
      {"raster", [](float n, float i) -> VectorObject* { return new VectorRaster(MakeRaster2D(2, 2, 8), n, i, i, n, n); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    auto* drawing = new VectorImage;
    // An ordinary rectangle goes in first, so the drawing has finite coordinates beside the
    // runaway ones.
    drawing->AddObject(new VectorRectangle(0, 10, 0, 10));
    drawing->AddObject(c.make(nan, inf));
    ImageObj image;
    image.AttachVecImg(drawing);
    image.Width = 50;
    image.Height = 50;
    // Written is not used here because it would also demand that the ink lie within the declared
    // box; GsFaults only asks for a run without errors.
    ASSERT_EQ(WriteImageEPS((dir / "fig.eps").c_str(), image), 0);
    const std::string text = dir.Read("fig.eps");
    EXPECT_FALSE(HoldsNonFinite(text)) << text;
    EXPECT_EQ(GsFaults(dir / "fig.eps"), "");
  }
}

// A drawing of one vertical or horizontal line has no extent across it, which LaTeX's graphics
// packages divide by: the figure's box is at least a point each way, and holds the line.
TEST(EpsWriter, FiguresOfNoWidthOrHeightGetAnExtent) {
  // The cases are a vertical line, a horizontal one, a vertical one away from the origin, and a
  // line whose two ends coincide, which has no extent either way.
  const struct {
    FloatPoint from, to;
  } cases[] = {{{0, 0}, {0, 100}}, {{0, 0}, {100, 0}}, {{20, 30}, {20, 90}}, {{5, 5}, {5, 5}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.to.x) + " " + std::to_string(c.to.y));
    ScratchDir dir;
    auto* drawing = new VectorImage;
    auto* line = new VectorPolyLine(2);
    line->Points[0] = c.from;
    line->Points[1] = c.to;
    drawing->AddObject(line);
    ImageObj image;
    image.AttachVecImg(drawing);
    // 25.4 / 71 turns points into the image's units, so the figure is placed where the line's own
    // coordinates lie: 20 becomes 7.15 and is written as 20 points again.
    image.x = c.from.x * 25.4f / 71;
    image.y = c.from.y * 25.4f / 71;
    image.Width = (c.to.x - c.from.x) * 25.4f / 71;
    image.Height = (c.to.y - c.from.y) * 25.4f / 71;
    const std::string text = Written(image, dir);
    int box[4];
    // The assertion ends the test when no box can be read, so box is not used unset below.
    ASSERT_TRUE(ReadBox(text, box)) << text;
    EXPECT_GE(box[2] - box[0], 1) << Line(text, "%%BoundingBox");
    EXPECT_GE(box[3] - box[1], 1) << Line(text, "%%BoundingBox");
  }
}

}  // namespace
