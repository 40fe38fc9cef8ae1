// Text runs (tspans, entities, blanks, encodings, transforms) and pictures (data URIs, files by
// name, failures).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/RunState.h"
#include "core/Settings.h"
#include "images/vector/VectorRaster.h"
#include "images/vector/VectorText.h"
#include "pictures/PictureChain.h"
#include "readers/ReaderList.h"
#include "tests/pictures/svg/SvgRun.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FreshRun.h"
#include "tests/support/RunProgram.h"

namespace {

// Each test feeds SVG text to an SvgReader in process and checks what is left in its drawing: text
// containers by words, position, size and angle, pictures by kind and extent. Where files matter,
// a scratch directory is both the reader's base directory and the output directory, and both have
// to be set before ReadSvgElements runs. Messages go to a temporary file and are checked as well.
class SvgTextAndImagesTest : public FreshRunTest {
 protected:
  void SetUp() override {
    FreshRunTest::SetUp();
    RegisterAllReaders();
  }
};

// One text container flattened: the texts of all its runs joined, with the position of the
// container itself.
struct Run {
  std::string text;
  float x, y;
};

// Takes the text containers in drawing order, also those inside groups, and passes over other
// objects. The result holds copies, so callers may pass *ReadSvg(...), whose drawing is gone at
// the end of that statement.
std::vector<Run> Runs(const SvgRun& run) {
  std::vector<Run> runs;
  for (VectorObject* object : run.Objects())
    if (auto* text = dynamic_cast<TextContainer*>(object)) {
      std::string all;
      for (int i = 0; i < text->RunCount; ++i) all += text->Runs[i]->Text.Text();
      runs.push_back({all, text->x, text->y});
    }
  return runs;
}

TEST_F(SvgTextAndImagesTest, TextRuns) {
  struct Case {
    const char* body;
    // One text for each container expected, so a tspan in the middle splits its line into three.
    // Characters are single bytes here: the UTF-8 pair C3 A9 has to come out as E9. An empty list
    // means that no container is made at all.
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"<text x='10' y='20'>Hi</text>", {"Hi"}},
      // Blanks and line feeds collapse; leading and trailing ones go.
      {"<text>\n  two\n   words  </text>", {"two words"}},
      {"<text>A &amp; B&#38;&#x41;&apos;&nosuch;</text>", {"A & B&A'"}},
      // UTF-8, unless the declaration names another encoding.
      {"<text>caf\xC3\xA9</text>", {"caf\xE9"}},
      {"<?xml version='1.0' encoding='ISO-8859-1'?><svg><text>caf\xE9</text></svg>", {"caf\xE9"}},
      {"<text>A<tspan fill='red'>B</tspan>C</text>", {"A", "B", "C"}},
      {"<text></text><text/>", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const auto runs = Runs(*ReadSvg(c.body));
    // The sizes must agree before the loop indexes both lists; a mismatch ends the whole test, not
    // just this case.
    ASSERT_EQ(runs.size(), c.texts.size());
    for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].text, c.texts[i]);
  }
}

TEST_F(SvgTextAndImagesTest, TspansGoOnAlongTheLineOrWhereTheyAreTold) {
  const auto runs = Runs(*ReadSvg("<text x='10' y='20' font-size='10'>AB<tspan>C</tspan><tspan x='50' y='60'>D"
                                  "</tspan><tspan dx='5' dy='-10'>E</tspan></text>"));
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_FLOAT_EQ(runs[0].x, 10);
  EXPECT_FLOAT_EQ(runs[0].y, 20);
  // On the same line, after the text before it.
  EXPECT_GT(runs[1].x, 20);
  // AB at size 10 is expected to be between 10 and 20 wide, so C starts between 20 and 30. The
  // range spares the test exact font metrics.
  EXPECT_LT(runs[1].x, 30);
  EXPECT_FLOAT_EQ(runs[1].y, 20);
  EXPECT_FLOAT_EQ(runs[2].x, 50);
  EXPECT_FLOAT_EQ(runs[2].y, 60);
  // dx and dy count from where the text before ended: past 50 + 5 across, since D has a width of
  // its own, and 60 - 10 = 50 down.
  EXPECT_GT(runs[3].x, 55);
  EXPECT_FLOAT_EQ(runs[3].y, 50);
}

TEST_F(SvgTextAndImagesTest, TextFollowsItsTransformAndSize) {
  const auto run = ReadSvg("<text x='0' y='0' font-size='10' transform='matrix(2 0 0 2 100 50)'>A</text>"
                           "<text transform='rotate(-90)' font-size='26.6'>B</text>");
  const auto objects = run->Objects();
  ASSERT_EQ(objects.size(), 2u);
  const auto* first = dynamic_cast<TextContainer*>(objects[0]);
  ASSERT_NE(first, nullptr);
  // The matrix moves the origin to (100, 50) and doubles lengths; the doubling shows in the size
  // below.
  EXPECT_FLOAT_EQ(first->x, 100);
  EXPECT_FLOAT_EQ(first->y, 50);
  // One unit of Size is 2.66 SVG units. Font size 10 doubled is 20, so Size is about 7.52; in the
  // second text 26.6 gives 10.
  EXPECT_NEAR(first->Runs[0]->Size * 2.66f, 20, 0.01);
  const auto* second = dynamic_cast<TextContainer*>(objects[1]);
  // SVG's y axis points down, so rotate(-90) turns the text counterclockwise, which Angle counts
  // as positive.
  EXPECT_NEAR(second->Angle, 90, 0.01);
  EXPECT_NEAR(second->Runs[0]->Size, 10, 0.01);
}

// Packs three bytes at a time into 24 bits and writes them as four digits of six bits. A short
// last group is filled with zero bits and padded with '=': "Hi" gives "SGk=".
std::string Base64(const std::string& bytes) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    u32 group = 0;
    // Without the cast to u8, a byte above 0x7F could be sign-extended where char is signed and
    // overwrite the bytes already in the group.
    for (std::size_t k = 0; k < 3; ++k) group = group << 8 | (k < n ? static_cast<u8>(bytes[i + k]) : 0u);
    // n bytes need n + 1 digits; the places after them are padding.
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? digits[(group >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

TEST_F(SvgTextAndImagesTest, PicturesByDataUriOrFileName) {
  const std::string png = ReadWholeFile(std::string(VARNELLE_SOURCE) + "/tests/images/fixtures/hopper-gray-32.png");
  ASSERT_FALSE(png.empty());
  ScratchDir dir;
  dir.Write("pic.png", png);
  dir.Write("inner.svg", "<svg><rect width='4' height='2' fill='red'/></svg>");
  EditSettings().OutputDir = (dir.Path() + "/").c_str();
  EditSettings().FigureDir = ".";
  struct Case {
    std::string body;
    bool raster;      // a raster is placed
    bool drawing;     // a drawing is placed
    bool message;     // "Cannot load image file"
    // The default fits an image of 30 by 20 without x, y or transform. With translate(100 5)
    // scale(2) the far corner is 100 + 2 * 30 = 160 and 5 + 2 * 20 = 45.
    float box[4] = {0, 0, 30, 20};  // of the raster
  };
  const Case cases[] = {
      {"<image x='1' y='2' width='30' height='20' xlink:href='data:image/png;base64," + Base64(png) + "'/>", true,
       false, false, {1, 2, 31, 22}},
      {"<image width='30' height='20' href='data:image/png;base64," + Base64(png) + "'/>", true, false, false},
      {"<image width='30' height='20' xlink:href='pic.png'/>", true, false, false},
      {"<image width='30' height='20' SRC='pic.png' transform='translate(100 5) scale(2)'/>", true, false, false,
       {100, 5, 160, 45}},
      {"<image width='30' height='20' xlink:href='inner.svg'/>", false, true, false},
      {"<image width='30' height='20' xlink:href='data:image/svg+xml;base64," +
           Base64("<svg><circle r='3'/></svg>") + "'/>",
       false, true, false},
      {"<image width='30' height='20' xlink:href='missing.png'/>", false, false, true},
      {"<image width='30' height='20' xlink:href='data:image/png;base64,AAAA'/>", false, false, true},
  };
  for (const Case& c : cases) {
    // The bodies with a data URI are long, so only their start goes into the trace.
    SCOPED_TRACE(c.body.substr(0, 80));
    // Built by hand rather than by ReadSvg, which leaves no chance to set BaseDirectory before the
    // reading starts.
    SvgRun run;
    run.text = "<svg>" + c.body + "</svg>";
    run.reader->BaseDirectory = dir.Path();
    TempFile messages;
    // Input is a view of run.text, so the text must be complete by now and stay unchanged while it
    // is read.
    run.reader->Input = ByteView(std::string_view(run.text));
    run.reader->MessageOut = messages.get();
    run.reader->ReadSvgElements();
    // messages is declared after run and destroyed before it, so the reader must not keep its
    // file.
    run.reader->MessageOut = nullptr;
    auto* raster = run.First<VectorRaster>();
    EXPECT_EQ(raster != nullptr, c.raster);
    // First and Objects look into lists, so a placed SVG shows up as its own shapes: objects, but
    // no raster among them.
    EXPECT_EQ(run.First<VectorRaster>() == nullptr && !run.Objects().empty(), c.drawing);
    EXPECT_EQ(messages.Contents().find("Cannot load image file") != std::string::npos, c.message);
    if (raster != nullptr) {
      const FloatBBox box = BoxOf(*raster);
      EXPECT_NEAR(box.MinX, c.box[0], 0.01);
      EXPECT_NEAR(box.MinY, c.box[1], 0.01);
      EXPECT_NEAR(box.MaxX, c.box[2], 0.01);
      EXPECT_NEAR(box.MaxY, c.box[3], 0.01);
    }
  }
  // The decoded data went with the conversion: only the two files of the test are left.
  EXPECT_EQ(dir.Names().size(), 2u);
}

// A data URI's picture is read from memory, whatever stands under the name that a file of it would
// take; with -extract-images its bytes are kept as a file, under the next name that is free.
TEST_F(SvgTextAndImagesTest, DataUriPicturesAreReadFromMemoryOrKept) {
  const std::string png = ReadWholeFile(std::string(VARNELLE_SOURCE) + "/tests/images/fixtures/hopper-gray-32.png");
  ASSERT_FALSE(png.empty());
  const struct {
    i8 extract;
    std::vector<std::string> files;
  } cases[] = {
      {-1, {"10_img.png"}},
      {1, {"10_img.png", "20_img.png"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.extract));
    // Each case gets a run of its own, so that settings and generated names do not carry over from
    // the case before.
    StartRun();
    ThisRun().AttributeTablePtr = AttributeTable2e.data();
    ScratchDir dir;
    // Someone else's file under the first generated name.
    dir.Write("10_img.png", "not ours");
    EditSettings().OutputDir = (dir.Path() + "/").c_str();
    EditSettings().FigureDir = ".";
    EditSettings().ExtractImages = c.extract;
    SvgRun run;
    run.text = "<svg><image width='30' height='20' xlink:href='data:image/png;base64," + Base64(png) + "'/></svg>";
    run.reader->BaseDirectory = dir.Path();
    run.reader->Input = ByteView(std::string_view(run.text));
    TempFile messages;
    run.reader->MessageOut = messages.get();
    run.reader->ReadSvgElements();
    run.reader->MessageOut = nullptr;
    // The file under the first generated name holds plain words and no PNG, so a raster can only
    // come from the bytes of the URI.
    EXPECT_NE(run.First<VectorRaster>(), nullptr);
    EXPECT_EQ(messages.Contents(), "");
    std::vector<std::string> names = dir.Names();
    // A directory lists its files in no fixed order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.files);
    EXPECT_EQ(dir.Read("10_img.png"), "not ours");
    if (c.extract > 0) {
      EXPECT_EQ(dir.Read("20_img.png"), png);
    }
  }
}

// Text that PostScript must show as it is meant: a character without a form gets PostScript's
// placeholder and is counted, whatever its form in LaTeX (or none at all); an entity the document
// declares stands for its text.
TEST_F(SvgTextAndImagesTest, TextWithoutAFormOrWithDeclaredEntities) {
  const std::string declared = "<!DOCTYPE svg [<!ENTITY name \"Widget\">]>";
  // The first text is split before its last C because a hex escape takes in every hex digit that
  // follows: \xADC would be read as one number.
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> texts;
    // Counted per character, not per byte: the two characters of the first case take three bytes
    // each in UTF-8 and count as 2.
    int unconverted;
  } cases[] = {
      {"characters without a form", "<svg><text>A \xE2\x98\xBA B\xE4\xB8\xAD" "C</text></svg>", {"A -?- B-?-C"}, 2},
      {"declared entity", declared + "<svg><text>Label &name; here</text></svg>", {"Label Widget here"}, 0},
      {"declared entity alone", declared + "<svg><text>&name;</text></svg>", {"Widget"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The count runs on through all the cases, so each one is measured by its difference.
    const i32 before = ThisRun().UnconvertedCharCount;
    const auto runs = Runs(*ReadSvg(c.text));
    ASSERT_EQ(runs.size(), c.texts.size());
    for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].text, c.texts[i]);
    EXPECT_EQ(ThisRun().UnconvertedCharCount - before, c.unconverted);
  }
}

// Drawings that show the next one ten times, four files deep: each file is read once while the
// drawing is read (the last one's unreadable transform is reported once), and the drawing holds no
// more than its room, the pictures past it left out with one warning.
TEST_F(SvgTextAndImagesTest, PicturesThatShowPicturesAreReadOnceWithinTheDrawingsRoom) {
  ScratchDir dir;
  const auto showing = [](const std::string& file) {
    std::string body;
    for (int i = 0; i < 10; ++i) body += "<image x='" + std::to_string(i) + "' width='1' height='1' href='" + file + "'/>";
    return body;
  };
  // SVG knows skewX and skewY but no plain skew, so each reading of this file would report the
  // transform again.
  std::string leaf = "<rect width='3' height='3' transform='skew(3)'/>";
  // With the first one that makes 21 rectangles a leaf. Four levels of ten pictures show the leaf
  // 10 * 10 * 10 * 10 = 10000 times, which is 210000 rectangles, just over the room of 200000.
  for (int i = 0; i < 20; ++i) leaf += "<rect x='" + std::to_string(i) + "' width='1' height='1'/>";
  dir.Write("d4.svg", "<svg>" + leaf + "</svg>");
  // Each file shows the one a level deeper: d3 shows d4, d2 shows d3, d1 shows d2, and the text
  // read below shows d1.
  for (int level = 3; level >= 1; --level)
    dir.Write("d" + std::to_string(level) + ".svg", "<svg>" + showing("d" + std::to_string(level + 1) + ".svg") + "</svg>");
  EditSettings().OutputDir = (dir.Path() + "/").c_str();
  EditSettings().FigureDir = ".";
  SvgRun run;
  run.text = "<svg>" + showing("d1.svg") + "</svg>";
  run.reader->BaseDirectory = dir.Path();
  TempFile messages;
  run.reader->Input = ByteView(std::string_view(run.text));
  run.reader->MessageOut = messages.get();
  {
    // Has to live through the whole reading; the block ends it before the messages are looked at.
    const PictureReading drawing(nullptr);
    run.reader->ReadSvgElements();
  }
  run.reader->MessageOut = nullptr;
  const std::string shown = messages.Contents();
  const std::string transform = "unrecognised SVG transform";
  // The first and the last find agree when the text does not stand there twice.
  EXPECT_EQ(shown.find(transform), shown.rfind(transform)) << shown.substr(0, 2000);
  EXPECT_EQ(shown.find("more messages"), std::string::npos) << shown.substr(0, 2000);
  const std::string room = "The drawing holds more than 200000 objects; the others are left out.";
  EXPECT_NE(shown.find(room), std::string::npos) << shown.substr(0, 2000);
  EXPECT_EQ(shown.find(room), shown.rfind(room));
  EXPECT_LE(run.Objects().size(), MaxDrawnObjects);
  // The lower bound makes sure that the drawing is filled before pictures are left out, not
  // dropped as a whole.
  EXPECT_GT(run.Objects().size(), MaxDrawnObjects / 2);
}

}  // namespace
