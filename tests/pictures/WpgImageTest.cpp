// WordPerfect graphics decoded into image chains: tiny level-1 and level-2 pictures built by the
// writer below, checked as objects and as EPS text, and the real pictures of the corpus checked
// against independent readers (ImageMagick, libwpg) where they are installed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Conversion.h"
#include "core/Floats.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Signals.h"
#include "images/eps/EpsWriter.h"
#include "images/rasters/RasterSize.h"
#include "images/vector/PolyLines.h"
#include "images/vector/Shapes.h"
#include "images/vector/VectorRaster.h"
#include "images/vector/VectorText.h"
#include "pictures/wpg/Wpg2Records.h"
#include "pictures/wpg/WpgImage.h"
#include "readers/ReaderList.h"
#include "tests/support/BoundReader.h"
#include "tests/support/CorpusWords.h"
#include "tests/support/InOrder.h"
#include "tests/support/RunProgram.h"
#include "tests/support/Corpus.h"
#include "tests/pictures/WpgWriter.h"

namespace {

const std::string Corpus = CorpusDir();

struct Decoded {
  ImageObj image;
  std::string messages;
  std::string log;
  EmbeddedDataBlocks blocks;
  BoxDescriptor box;

  VectorImage* Vector() const {
    for (const ImageObj* i = &image; i != nullptr; i = i->Next)
      if (i->VecImage != nullptr) return i->VecImage;
    return nullptr;
  }
  std::vector<VectorObject*> Objects() const {
    std::vector<VectorObject*> all;
    if (VectorImage* v = Vector())
      for (VectorObject* o = v->First; o != nullptr; o = o->Next) all.push_back(o);
    return all;
  }
  std::string Eps() const {
    char name[] = "/tmp/wpgtestXXXXXX";
    const int fd = mkstemp(name);
    close(fd);
    std::string text;
    if (WriteImageEPS(name, image) == 0) text = ReadWholeFile(name);
    std::remove(name);
    return text;
  }
};

Decoded Decode(const std::string& bytes, u8 kind = BoxDataWpg6, u32 start = 0, u32 length = 0) {
  ResetRunState();
  RegisterAllReaders();
  BoundReader bound(bytes);
  TempFile log;
  bound.reader.LogStream = log.get();
  Decoded d;
  d.box.Embedded = kind;
  d.box.DataStart = start;
  d.box.DataLength = length != 0 ? length : static_cast<u32>(bytes.size()) - start;
  d.image = ReadWpgImage(bound.reader, "pic.wpg", d.box, &d.blocks);
  d.messages = bound.Messages();
  d.log = log.Contents();
  return d;
}

std::vector<VectorRaster*> Rasters(const Decoded& d) {
  std::vector<VectorRaster*> all;
  for (VectorObject* o : d.Objects())
    if (auto* r = dynamic_cast<VectorRaster*>(o)) all.push_back(r);
  return all;
}

TEST(WpgLevel2, PolylineIsScaledToPoints) {
  WpgWriter w(2);
  w.Start().Record(21, W(0x8000) + Points({0, 0, 1000, 0, 1000, 500}));
  Decoded d = Decode(w.bytes);
  auto objects = d.Objects();
  ASSERT_EQ(objects.size(), 1u);
  auto* line = dynamic_cast<VectorPolyLine*>(objects[0]);
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->PointCount, 3);
  EXPECT_NEAR(line->Points[1].x, 1000 * 71 / 1193.8, 0.01);
  EXPECT_NEAR(d.image.Width, 1000 / 47.0, 0.01);
  EXPECT_EQ(d.box.DataLength, 0u);
  EXPECT_TRUE(ContainsInOrder(d.Eps(), {"%!PS-Adobe-2.0 EPSF-2.0", "%%BoundingBox:"}));
}

TEST(WpgLevel2, FilledPolygonNeedsBrushAndFlags) {
  WpgWriter w(2);
  w.Start()
      .Record(49, B(0) + B(255) + B(0) + B(0) + B(0))
      .Record(21, W(0x2000) + Points({0, 0, 100, 0, 100, 100}))
      .Record(21, W(0xA000) + Points({0, 0, 100, 0, 100, 100}));
  Decoded d = Decode(w.bytes);
  auto objects = d.Objects();
  ASSERT_EQ(objects.size(), 2u);
  auto* filled = dynamic_cast<VectorPolygon*>(objects[0]);
  ASSERT_NE(filled, nullptr);
  EXPECT_EQ(filled->Line.LineStyle, 0) << "no outline without flag 0x8000";
  EXPECT_EQ(filled->Fill.Foreground, (RgbColour{255, 0, 0}));
  EXPECT_NE(dynamic_cast<VectorPolygon*>(objects[1])->Line.LineStyle, 0);
}

TEST(WpgLevel2, PolycurveTakesTheObjectTransform) {
  // Translation by (100, 0): fraction word, then the integer part.
  WpgWriter w(2);
  w.Start().Record(23, W(0x8002) + W(0) + D(100) + W(0) + D(0) + W(1) + W(0) + W(0) + W(10) + W(0) + W(20) + W(0));
  Decoded d = Decode(w.bytes);
  auto objects = d.Objects();
  ASSERT_EQ(objects.size(), 1u);
  auto* curve = dynamic_cast<VectorCurve*>(objects[0]);
  ASSERT_NE(curve, nullptr);
  EXPECT_NEAR(curve->Points[0].x, 100 * 71 / 1193.8, 0.01);
}

TEST(WpgLevel2, GroupBoxStartsEmpty) {
  // A group whose only child lies at x 500..600: the picture starts at 500, not at -1 or 0.
  WpgWriter w(2);
  w.Start().Record(32, W(0), 1).Record(21, W(0x8000) + Points({500, 500, 600, 600}));
  Decoded d = Decode(w.bytes);
  EXPECT_EQ(d.Objects().size(), 1u);
  EXPECT_NEAR(d.image.x, 500 / 47.0, 0.01);
  EXPECT_NEAR(d.image.Width, 100 / 47.0, 0.01);
}

TEST(WpgLevel2, EmptyGroupAddsNothing) {
  WpgWriter w(2);
  w.Start().Record(32, W(0), 1).Record(37, B(1) + B(2) + B(3)).Record(21, W(0x8000) + Points({0, 0, 10, 10}));
  EXPECT_EQ(Decode(w.bytes).Objects().size(), 1u);
}

TEST(WpgLevel2, NestingIsBounded) {
  WpgWriter w(2);
  w.Start();
  for (int i = 0; i < 5000; ++i) w.Record(32, W(0), 1);
  w.Record(21, W(0x8000) + Points({0, 0, 10, 10}));
  Decoded d = Decode(w.bytes);  // must neither overflow the stack nor take long
  EXPECT_LE(d.Objects().size(), 1u);
}

TEST(WpgLevel2, PointCountBoundedByRecord) {
  WpgWriter w(2);
  w.Start().Record(21, W(0x8000) + W(0x7FFF) + W(1) + W(2) + W(3) + W(4));
  Decoded d = Decode(w.bytes);
  auto objects = d.Objects();
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(dynamic_cast<VectorPolyLine*>(objects[0])->PointCount, 2);
  EXPECT_NE(d.messages.find("is not enough to fit 32767 elements"), std::string::npos);
}

TEST(WpgLevel2, ObjectImageWithoutStreamIsABlock) {
  WpgWriter w(2);
  const std::string payload(40, 'x');
  w.Start().Record(18, W(4) + "abcd" + payload);
  Decoded d = Decode(w.bytes);
  ASSERT_EQ(d.blocks.size(), 1u);
  EXPECT_EQ(d.blocks[0].Length, payload.size());
  EXPECT_EQ(w.bytes.substr(d.blocks[0].Offset, payload.size()), payload);
}

TEST(WpgLevel2, NestedObjectImagesAreBounded) {
  // Each Object Image holds a stream whose only record is the next Object Image.
  std::string inner = B(4) + B(21) + Length(0) + Length(10) + W(0x8000) + Points({0, 0, 5, 5});
  for (int i = 0; i < 200; ++i) {
    std::string data = W(0) + B(4) + B(1) + Length(0) + Length(21) + std::string(21, '\0') + inner;
    inner = B(4) + B(18) + Length(0) + Length(static_cast<unsigned>(data.size())) + data;
  }
  WpgWriter w(2);
  w.Start();
  w.bytes += inner;
  Decoded d = Decode(w.bytes);
  EXPECT_LE(d.Objects().size(), 1u);
}

TEST(WpgLevel2, RecordsLogAndCountIgnored) {
  WpgWriter w(2);
  w.Start().Record(10, "note").Record(45, B(1) + B(2)).Record(41, B(7)).Record(2, "");
  Decoded d = Decode(w.bytes);
  EXPECT_TRUE(
      ContainsInOrder(d.log, {"{GRtyp#1;", "Start WPG2", "{GRtyp#A;", "{GRtyp#2D;", "{GRtyp#29;len:1h;Pen Style 7}"}));
  EXPECT_EQ(ThisRun().IgnoredObjectCount, 2);
}

// A few bytes that claim a large bitmap give the rows they hold, in their place at the top of the
// frame, not a figure of blank rows (a damaged 154-byte picture wrote 1 GB of EPS).
TEST(WpgLevel2, BitmapKeepsOnlyTheRowsItsDataReaches) {
  const struct {
    const char* name;
    std::string bitmap;  // 2000 x 4000 at 8 bits
    u32 rows;
  } cases[] = {
      {"uncompressed, two rows", W(2000) + W(4000) + B(4) + B(0) + std::string(4000, '\x05') + "\x07", 2},
      // Runs of 8-byte units: twice 1000 bytes fill the first row, 24 begin the second.
      {"compressed, a row and a part",
       W(2000) + W(4000) + B(4) + B(1) + B(0x7D) + B(8) + B(0xFC) + std::string(8, '\x05') + B(0xFC) +
           std::string(8, '\x05') + B(0x82) + std::string(8, '\x05'),
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WpgWriter w(2);
    w.Start().Record(27, W(0) + W(0) + W(0) + W(100) + W(4000) + W(0) + W(0)).Record(14, c.bitmap);
    Decoded d = Decode(w.bytes);
    auto objects = d.Objects();
    ASSERT_EQ(objects.size(), 1u);
    auto* raster = dynamic_cast<VectorRaster*>(objects[0]);
    ASSERT_NE(raster, nullptr);
    ASSERT_NE(raster->Raster, nullptr);
    EXPECT_EQ(raster->Raster->RowCount(), c.rows);
    EXPECT_EQ(raster->Raster->GetRowData(0)[0], 5);
    // The frame is 4000 units high; the rows keep the height they have in it, at its top.
    const double unit = 71 / 1193.8;
    EXPECT_NEAR(raster->TopY - raster->CentreY, c.rows / 2.0 * unit, 0.01);
    EXPECT_NEAR(raster->TopY, 4000 * unit, 0.01);
    EXPECT_LT(d.Eps().size(), 100000u);
  }
}

// A bitmap is allocated for the rows its data reaches, not for those it claims: under a raster limit
// of 1 MiB, 2000 x 30000 bytes (60 MB) whose data fills a row and begins the next give those two
// rows at the top of their frame, at either level (a damaged 154-byte picture claiming 65535 columns
// took seconds to allocate).
TEST(WpgBothLevels, BitmapAllocatesOnlyTheRowsItsDataReaches) {
  std::string level1Runs;  // 16 runs of 127 bytes: a row of 2000 and 32 bytes of the next
  for (int i = 0; i < 16; ++i) level1Runs += B(0xFF) + B(5);
  const std::string level1 = W(2000) + W(30000) + W(8) + W(75) + W(75) + level1Runs;
  const std::string level2 = W(2000) + W(30000) + B(4) + B(1) + B(0x7D) + B(8) + B(0xFC) + std::string(8, '\x05') +
                             B(0xFC) + std::string(8, '\x05') + B(0x82) + std::string(8, '\x05');
  const struct {
    const char* name;
    WpgWriter picture;
    bool framed;
  } cases[] = {
      {"level 1, bitmap of its own", WpgWriter(1).Level1(11, level1), false},
      {"level 1, in a frame", WpgWriter(1).Level1(20, W(0) + W(0) + W(0) + W(100) + W(30000) + level1), true},
      {"level 2, in a frame",
       WpgWriter(2).Start().Record(27, W(0) + W(0) + W(0) + W(100) + W(30000) + W(0) + W(0)).Record(14, level2), true},
  };
  const u64 limit = RasterByteLimit();
  SetRasterByteLimit(1 << 20);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d = Decode(c.picture.bytes);
    Raster2DBase* raster = d.image.Raster;
    const std::vector<VectorRaster*> placed = Rasters(d);
    if (c.framed) {
      ASSERT_EQ(placed.size(), 1u);
      raster = placed[0]->Raster;
      // The frame is 30000 units high; the two rows keep the height they have in it, at its top.
      const double unit = 71 / 1193.8;
      EXPECT_NEAR(placed[0]->TopY - placed[0]->CentreY, 2 / 2.0 * unit, 0.01);
      EXPECT_NEAR(placed[0]->TopY, 30000 * unit, 0.01);
    }
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->RowCount(), 2u);
    EXPECT_EQ(raster->GetRowData(1)[23], 5);
  }
  SetRasterByteLimit(limit);
}

TEST(WpgLevel2, BitmapPlacedByPosition) {
  WpgWriter w(2);
  w.Start()
      .Record(27, W(0) + W(0) + W(0) + W(100) + W(50) + W(0) + W(0))
      .Record(14, W(2) + W(2) + B(4) + B(0) + B(1) + B(2) + B(3) + B(4));
  Decoded d = Decode(w.bytes);
  auto objects = d.Objects();
  ASSERT_EQ(objects.size(), 1u);
  auto* raster = dynamic_cast<VectorRaster*>(objects[0]);
  ASSERT_NE(raster, nullptr);
  ASSERT_NE(raster->Raster, nullptr);
  EXPECT_EQ(raster->Raster->GetRowData(0)[0], 1);
  EXPECT_NEAR(raster->RightX - raster->CentreX, 50 * 71 / 1193.8, 0.01);
}

TEST(WpgLevel1, EveryRecordTypeDecodes) {
  WpgWriter w(1);
  w.Level1(15, W(0) + W(0))
      .Level1(14, W(0) + W(2) + B(0) + B(0) + B(0) + B(255) + B(0) + B(0))
      .Level1(1, B(1) + B(1))
      .Level1(2, B(1) + B(1) + W(20))
      .Level1(5, W(0) + W(0) + W(100) + W(100))
      .Level1(6, W(3) + W(0) + W(0) + W(50) + W(50) + W(100) + W(0))
      .Level1(7, W(10) + W(10) + W(30) + W(20))
      .Level1(8, W(3) + W(0) + W(0) + W(50) + W(50) + W(100) + W(0))
      .Level1(9, W(50) + W(50) + W(20) + W(10) + W(0) + W(0) + W(360) + B(0))
      .Level1(19, D(0) + W(4) + W(0) + W(0) + W(10) + W(10) + W(20) + W(10) + W(30) + W(0))
      .Level1(13, W(200) + std::string(17, '\0') + B(1))
      .Level1(12, W(2) + W(10) + W(10) + "Hi")
      .Level1(11, W(2) + W(2) + W(8) + W(75) + W(75) + B(0x82) + B(9) + B(0) + B(1))
      .Level1(21, D(0) + W(0) + W(0) + W(0) + W(100) + W(100))
      .Level1(20, W(0) + W(0) + W(0) + W(10) + W(10) + W(1) + W(1) + W(1) + W(75) + W(75) + B(0x81) + B(0x80))
      .Level1(17, std::string(20, 'p'))
      .Level1(27, std::string(70, 'q'))
      .Level1(3, "")
      .Level1(22, "")
      .Level1(40, "")
      .Level1(16, "");
  Decoded d = Decode(w.bytes);
  ASSERT_NE(d.image.Raster, nullptr) << "the type-11 bitmap is an image of its own";
  EXPECT_EQ(d.image.Raster->GetRowData(1)[1], 9);
  int lines = 0, polygons = 0, rects = 0, ellipses = 0, curves = 0, texts = 0, rasters = 0;
  for (VectorObject* o : d.Objects()) {
    if (dynamic_cast<VectorCurve*>(o))
      ++curves;
    else if (dynamic_cast<VectorPolygon*>(o))
      ++polygons;
    else if (dynamic_cast<VectorPolyLine*>(o))
      ++lines;
    else if (dynamic_cast<VectorRectangle*>(o))
      ++rects;
    else if (dynamic_cast<VectorEllipse*>(o))
      ++ellipses;
    else if (dynamic_cast<TextContainer*>(o))
      ++texts;
    else if (dynamic_cast<VectorRaster*>(o))
      ++rasters;
  }
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(polygons, 1);
  EXPECT_EQ(rects, 1);
  EXPECT_EQ(ellipses, 1);
  EXPECT_EQ(curves, 1);
  EXPECT_EQ(texts, 1);
  EXPECT_EQ(rasters, 1);
  ASSERT_EQ(d.blocks.size(), 2u);
  EXPECT_EQ(d.blocks[0].Length, 12u);
  EXPECT_EQ(d.blocks[1].Length, 10u);
  EXPECT_TRUE(ContainsInOrder(d.log, {"{GRtyp#Fh;", "{GRtyp#Eh;len:Ah;Color Map}", "{GRtyp#28h;len:0h;?40?}"}));
  EXPECT_TRUE(ContainsInOrder(d.Eps(), {"%%BoundingBox:", "(Hi)"}));
}

TEST(WpgLevel1, BareRecordsAndHeaderedFileAgree) {
  WpgWriter w(1);
  w.Level1(5, W(0) + W(0) + W(100) + W(100));
  Decoded headered = Decode(w.bytes);
  Decoded bare = Decode(w.bytes, BoxDataWpg5, 16);
  EXPECT_EQ(headered.box.DataStart, 16u);
  ASSERT_EQ(headered.Objects().size(), 1u);
  EXPECT_EQ(bare.Objects().size(), 1u);
}

TEST(WpgLevel1, RecordLengthPastTheDataEndsThePicture) {
  WpgWriter w(1);
  w.Level1(5, W(0) + W(0) + W(100) + W(100));
  w.bytes += B(5) + B(0xFF) + W(0x8000 | 0x7FFF) + W(0xFFFF) + W(1);
  Decoded d = Decode(w.bytes);
  EXPECT_GE(d.Objects().size(), 1u);
}

// -extract-images: the copy is a private file of the figure directory until complete, then takes the
// picture's name (a level-2 copy the name of the format it holds) and the mode of the user's files
// (copies made by mkstemp stayed 0600); an existing file stays under the no-overwrite switch, and a
// copy that cannot take its name leaves nothing behind.
TEST(WpgExtraction, CopyTakesItsNameOnlyWhenComplete) {
  WpgWriter level1(1);
  level1.Level1(5, W(0) + W(0) + W(100) + W(100));
  WpgWriter level2(2);
  level2.Start().Record(21, W(0) + Points({0, 0, 100, 100}));
  const struct {
    const char* name;
    const std::string& picture;
    const char* pictureName;
    bool noClobber;
    bool targetIsDirectory;
    std::vector<std::string> files;  // the figure directory after the run
    const char* message;             // in the messages
  } cases[] = {
      {"level 1", level1.bytes, "pic.wpg", false, false, {"pic.wpg"}, ""},
      {"level 2 named as what it holds", level2.bytes, "pic.img", false, false, {"pic.WPG"}, "wrong extension"},
      {"no overwrite", level1.bytes, "pic.wpg", true, false, {"pic.wpg"}, "protected against"},
      {"cannot take its name", level1.bytes, "pic.wpg", false, true, {"pic.wpg"}, "Cannot extract image"},
  };
  const mode_t mask = umask(0);
  umask(mask);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    ResetRunState();
    EditSettings().OutputDir = (dir / "").c_str();
    EditSettings().ExtractImages = 1;
    EditSettings().NoClobber = c.noClobber;
    if (c.noClobber) dir.Write("pic.wpg", "mine");
    if (c.targetIsDirectory) {
      ASSERT_EQ(mkdir((dir / "pic.wpg").c_str(), 0700), 0);
    }
    RegisterAllReaders();
    BoundReader bound(c.picture);
    BoxDescriptor box;
    box.Embedded = BoxDataWpg6;
    box.DataLength = static_cast<u32>(c.picture.size());
    ImageObj image = ReadWpgImage(bound.reader, c.pictureName, box, nullptr);
    EXPECT_EQ(dir.Names(), c.files);
    EXPECT_EQ(NotedRunFile(RunFilePicture), nullptr);
    EXPECT_NE(bound.Messages().find(c.message), std::string::npos) << bound.Messages();
    if (!c.targetIsDirectory) {
      EXPECT_EQ(dir.Read(c.files[0]), c.noClobber ? "mine" : c.picture);
      // A user's file, not a private one: the mode the umask leaves.
      struct stat info {};
      ASSERT_EQ(stat((dir / c.files[0]).c_str(), &info), 0);
      if (!c.noClobber) {
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
      }
    }
  }
  ResetRunState();
}

// --- the corpus, against independent readers ---

bool Have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string ScratchPath() {
  char dir[] = "/tmp/wpgcorpusXXXXXX";
  return mkdtemp(dir) != nullptr ? dir : "/tmp";
}

// The samples of a P6 file after its header.
std::string PpmSamples(const std::string& ppm) {
  std::size_t at = 0;
  for (int fields = 0; fields < 4 && at < ppm.size(); ++fields) {
    while (at < ppm.size() && std::isspace(static_cast<unsigned char>(ppm[at]))) ++at;
    while (at < ppm.size() && !std::isspace(static_cast<unsigned char>(ppm[at]))) ++at;
  }
  return ppm.substr(at + 1);
}

// How many bytes differ; strings of other lengths differ everywhere.
std::size_t Differences(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return std::max(a.size(), b.size());
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

// The pixels as RGB bytes, rows from the top as the picture shows them.
std::string RgbBytes(const VectorRaster& placed) {
  ImageObj image(placed.Raster);
  image.AttachPalette(placed.Palette);
  std::string out;
  const u32 h = placed.Raster->RowCount();
  for (u32 y = 0; y < h; ++y)
    for (u32 x = 0; x < placed.Raster->GetSize(); ++x) {
      const u32 rgb = GetPixelRGB(image, x, y);
      out += static_cast<char>(rgb & 0xFF);
      out += static_cast<char>(rgb >> 8 & 0xFF);
      out += static_cast<char>(rgb >> 16 & 0xFF);
    }
  image.AttachRaster(nullptr);
  image.AttachPalette(nullptr);
  return out;
}

// Level-1 pictures, of which no public file is at hand, against the independent readers: libwpg
// (wpg2svg, drawn by rsvg-convert) for the vector records, ImageMagick for the bitmaps, whose frames
// libwpg leaves unscaled. picture_distance.sh compares trimmed 64x64 gray thumbnails.
TEST(WpgOracles, LevelOnePicturesDrawAsTheOtherReadersDrawThem) {
  for (const char* tool : {"wpg2svg", "rsvg-convert", "convert", "gs"})
    if (!Have(tool)) GTEST_SKIP() << "no " << tool;
  auto start = [] { return WpgWriter(1).Level1(15, W(1) + W(4000) + W(3000)); };
  auto line = [](int style, int colour, int width) { return B(style) + B(colour) + W(width); };
  auto fill = [](int style, int colour) { return B(style) + B(colour); };
  std::string bars;  // 16 x 12, four colours in bands
  for (int y = 0; y < 12; ++y) {
    bars += B(16);
    for (int x = 0; x < 16; ++x) bars += B((x / 4 + y / 6) % 4);
  }
  const std::string stripes = B(2) + B(0xF0) + B(0x0F) + B(0) + B(5) + B(2) + B(0x0F) + B(0xF0) + B(0) + B(5);
  const struct {
    const char* name;
    WpgWriter picture;
    const char* reference;  // the command that draws ref.png from x.wpg
  } cases[] = {
      {"every shape with its attributes",
       start()
           .Level1(2, line(1, 1, 40))
           .Level1(1, fill(1, 4))
           .Level1(7, W(200) + W(200) + W(1200) + W(800))
           .Level1(2, line(1, 2, 80))
           .Level1(1, fill(1, 14))
           .Level1(9, W(2500) + W(1500) + W(800) + W(500) + W(0) + W(0) + W(0) + B(0))
           .Level1(1, fill(1, 9))
           .Level1(8, Points({300, 1500, 1500, 2800, 1800, 1200}))
           .Level1(1, fill(0, 0))
           .Level1(2, line(1, 0, 120))
           .Level1(5, W(2000) + W(200) + W(3800) + W(1000))
           .Level1(6, Points({2000, 2800, 2600, 2200, 3200, 2800, 3800, 2200}))
           .Level1(16, ""),
       "wpg2svg x.wpg > x.svg && rsvg-convert -b white -z 2 x.svg -o ref.png"},
      {"shapes before any attribute record",
       start()
           .Level1(7, W(200) + W(200) + W(1200) + W(800))
           .Level1(8, Points({300, 1500, 1500, 2800, 1800, 1200}))
           .Level1(16, ""),
       "wpg2svg x.wpg > x.svg && rsvg-convert -b white -z 2 x.svg -o ref.png"},
      {"framed 8-bit bitmap with a Color Map",
       start()
           .Level1(14, W(0) + W(4) + B(255) + B(0) + B(0) + B(0) + B(128) + B(0) + B(0) + B(0) + B(255) + B(255) +
                           B(255) + B(0))
           .Level1(20, W(0) + W(500) + W(500) + W(3500) + W(2750) + W(16) + W(12) + W(8) + W(75) + W(75) + bars)
           .Level1(16, ""),
       "convert x.wpg png:ref.png"},
      // ImageMagick takes the colours of a 1-bit bitmap from entries 0 and 1 of the palette (black
      // and blue by default); black and white are what a 1-bit bitmap shows, so the Color Map says so.
      {"1-bit bitmap of repeated rows",
       start()
           .Level1(14, W(0) + W(2) + B(0) + B(0) + B(0) + B(255) + B(255) + B(255))
           .Level1(11, W(16) + W(12) + W(1) + W(75) + W(75) + stripes)
           .Level1(16, ""),
       "convert x.wpg png:ref.png"},
  };
  ScratchDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d = Decode(c.picture.bytes);
    ASSERT_EQ(WriteImageEPS((dir / "x.eps").c_str(), d.image), 0);
    dir.Write("x.wpg", c.picture.bytes);
    const ProgramResult reference = RunProgram("sh", {"-c", c.reference}, dir.Path());
    ASSERT_EQ(reference.status, 0) << reference.err;
    const ProgramResult distance = RunProgram(
        "bash", {std::string(VARNELLE_SOURCE) + "/tests/support/picture_distance.sh", "x.eps", "ref.png"}, dir.Path());
    double rmse = 9, aspect = 9;
    ASSERT_EQ(std::sscanf(distance.out.c_str(), "%lf %lf", &rmse, &aspect), 2) << distance.err;
    EXPECT_LE(rmse, 0.12);
    EXPECT_LE(aspect, 0.03);
  }
}

TEST(WpgCorpus, ImInputDecodesAsTheRecordsSay) {
  const std::string file = ReadWholeFile(Corpus + "/wpg/im-input.wpg");
  if (file.empty()) GTEST_SKIP() << "no corpus";
  Decoded d = Decode(file);
  auto rasters = Rasters(d);
  ASSERT_EQ(rasters.size(), 2u);
  EXPECT_EQ(rasters[0]->Raster->GetPlanes(), 1);
  EXPECT_EQ(rasters[1]->Raster->GetPlanes(), 24);
  EXPECT_EQ(d.messages, "");
  const std::string eps = d.Eps();
  EXPECT_NE(eps.find("City.gif"), std::string::npos);
  const char* keep = std::getenv("VARNELLE_KEEP_PICTURES");
  const std::string dir = keep != nullptr ? std::string(keep) : ScratchPath();
  if (Have("convert")) {
    for (int i = 0; i < 2; ++i) {
      const std::string ppm = dir + "/f" + std::to_string(i) + ".ppm";
      ASSERT_EQ(std::system(("cd " + dir + " && convert '" + Corpus + "/wpg/im-input.wpg[" + std::to_string(i) +
                             "]' -depth 8 ppm:" + ppm + " 2>/dev/null")
                                .c_str()),
                0);
      const std::string theirs = PpmSamples(ReadWholeFile(ppm));
      const std::string ours = RgbBytes(*rasters[static_cast<std::size_t>(i)]);
      ASSERT_EQ(ours.size(), theirs.size());
      if (i == 0) {
        EXPECT_EQ(Differences(ours, theirs), 0u) << "the 1-bit raster, all 32 rows";
      } else {
        // ImageMagick reads the 24-bit rows from the 7D 01 that precedes them; we skip it, so its
        // samples are ours moved on by two bytes.
        EXPECT_EQ(Differences(ours.substr(0, ours.size() - 2), theirs.substr(2)), 0u);
      }
    }
  }
  if (Have("gs")) {
    const std::string fig = dir + "/fig.eps";
    FILE* f = std::fopen(fig.c_str(), "wb");
    std::fwrite(eps.data(), 1, eps.size(), f);
    std::fclose(f);
    EXPECT_EQ(std::system(("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox " + fig + " 2>" + dir + "/bbox.txt").c_str()),
              0);
    int ix0, iy0, ix1, iy1, bx0, by0, bx1, by1;
    const std::string ink = ReadWholeFile(dir + "/bbox.txt");
    ASSERT_EQ(std::sscanf(ink.c_str(), "%%%%BoundingBox: %d %d %d %d", &ix0, &iy0, &ix1, &iy1), 4) << ink;
    const std::size_t at = eps.find("%%BoundingBox:");
    ASSERT_EQ(std::sscanf(eps.c_str() + at, "%%%%BoundingBox: %d %d %d %d", &bx0, &by0, &bx1, &by1), 4);
    EXPECT_GE(ix0, bx0 - 1);
    EXPECT_GE(iy0, by0 - 1);
    EXPECT_LE(ix1, bx1 + 1);
    EXPECT_LE(iy1, by1 + 1);
  }
  if (keep == nullptr) std::system(("rm -rf " + dir).c_str());
}

TEST(WpgCorpus, TopoPictureInsideWp6Document) {
  const std::string doc = ReadWholeFile(Corpus + "/wp6/fc-TOPOPREC.WPD");
  if (doc.empty()) GTEST_SKIP() << "no corpus";
  Decoded d = Decode(doc, BoxDataWpg6, 10706, 10760);
  EXPECT_GT(d.Objects().size(), 10u);
  const std::string eps = d.Eps();
  EXPECT_NE(eps.find("Hoogte"), std::string::npos);
  EXPECT_NE(eps.find("zeeniveau"), std::string::npos);
  const std::string script = std::string(VARNELLE_SOURCE) + "/tests/support/picture_distance.sh";
  if (!Have("wpg2svg") || !Have("rsvg-convert") || !Have("gs") || !Have("convert")) GTEST_SKIP() << "no reference";
  // VARNELLE_KEEP_PICTURES=dir keeps the pictures compared there, to look at them.
  const char* keep = std::getenv("VARNELLE_KEEP_PICTURES");
  const std::string dir = keep != nullptr ? std::string(keep) : ScratchPath();
  FILE* f = std::fopen((dir + "/ours.eps").c_str(), "wb");
  std::fwrite(eps.data(), 1, eps.size(), f);
  std::fclose(f);
  f = std::fopen((dir + "/t.wpg").c_str(), "wb");
  std::fwrite(doc.data() + 10706, 1, 10760, f);
  std::fclose(f);
  ASSERT_EQ(
      std::system(("cd " + dir + " && wpg2svg t.wpg > t.svg 2>/dev/null && rsvg-convert -b white -z 2 t.svg -o ref.png")
                      .c_str()),
      0);
  ASSERT_EQ(std::system(("bash " + script + " " + dir + "/ours.eps " + dir + "/ref.png > " + dir + "/d.txt").c_str()),
            0);
  double rmse = 9, aspect = 9;
  ASSERT_EQ(std::sscanf(ReadWholeFile(dir + "/d.txt").c_str(), "%lf %lf", &rmse, &aspect), 2);
  EXPECT_LE(rmse, 0.12);
  EXPECT_LE(aspect, 0.03);
  if (keep == nullptr) std::system(("rm -rf " + dir).c_str());
}

}  // namespace

namespace {

// --- damage: every seed cut short, and its lengths and counts set to extremes ---

std::string LevelOneSeed() {
  WpgWriter w(1);
  w.Level1(14, W(0) + W(2) + std::string(6, '\x40'))
      .Level1(7, W(10) + W(10) + W(30) + W(20))
      .Level1(8, W(3) + W(0) + W(0) + W(50) + W(50) + W(100) + W(0))
      .Level1(11, W(2) + W(2) + W(8) + W(75) + W(75) + B(0x82) + B(9) + B(0) + B(1))
      .Level1(21, D(0) + W(0) + W(0) + W(0) + W(100) + W(100))
      .Level1(20, W(0x8000 | 90) + W(0) + W(0) + W(10) + W(10) + W(1) + W(1) + W(1) + W(75) + W(75) + B(0x81) + B(0x80))
      .Level1(12, W(2) + W(10) + W(10) + "Hi")
      .Level1(24, std::string(21, '\0') + "ab\x0A" + "cd");
  return w.bytes;
}

std::string NestedObjectImageSeed() {
  std::string inner = B(4) + B(21) + Length(0) + Length(10) + W(0x8000) + Points({0, 0, 5, 5});
  for (int i = 0; i < 3; ++i) {
    std::string data = W(0) + B(4) + B(1) + Length(0) + Length(21) + std::string(21, '\0') + inner;
    inner = B(4) + B(18) + Length(0) + Length(static_cast<unsigned>(data.size())) + data;
  }
  WpgWriter w(2);
  w.Start().Record(32, W(0), 2).Record(14, W(4) + W(2) + B(1) + B(1) + B(0x7D) + B(1) + B(0xFE) + B(3));
  w.bytes += inner;
  return w.bytes;
}

std::vector<std::pair<std::string, std::string>> DamageSeeds() {
  std::vector<std::pair<std::string, std::string>> seeds = {{"level-1", LevelOneSeed()},
                                                            {"nested", NestedObjectImageSeed()}};
  const std::string im = ReadWholeFile(Corpus + "/wpg/im-input.wpg");
  if (!im.empty()) seeds.emplace_back("im-input", im);
  const std::string doc = ReadWholeFile(Corpus + "/wp6/fc-TOPOPREC.WPD");
  if (doc.size() >= 10706 + 10760) seeds.emplace_back("TEMPTOPO", doc.substr(10706, 10760));
  return seeds;
}

// Decodes and writes the EPS: must end, and under the sanitizers without a report. One scratch
// stream and one figure file serve every run, so that a sweep of thousands stays quick.
void Survives(const std::string& bytes) {
  static FILE* scratch = std::tmpfile();
  // The figure's directory goes when the tests end.
  static const struct FigureDir {
    std::string path = ScratchPath();
    ~FigureDir() { std::system(("rm -rf " + path).c_str()); }
  } dir;
  const std::string figure = dir.path + "/figure.eps";
  RegisterAllReaders();
  TestReader reader;
  reader.BindFiles(MappedInput(), 0, scratch, scratch, nullptr, nullptr);
  reader.Input = ByteView(bytes);
  BoxDescriptor box;
  box.Embedded = BoxDataWpg6;
  box.DataLength = static_cast<u32>(bytes.size());
  EmbeddedDataBlocks blocks;
  ImageObj image = ReadWpgImage(reader, "pic.wpg", box, &blocks);
  WriteImageEPS(figure.c_str(), image);
  std::rewind(scratch);
}

TEST(WpgDamage, EveryCutDecodes) {
  for (const auto& [name, bytes] : DamageSeeds()) {
    SCOPED_TRACE(name);
    for (std::size_t i = 1; i <= 64; ++i) Survives(bytes.substr(0, bytes.size() * i / 64));
  }
}

TEST(WpgDamage, ExtremeLengthsAndCountsDecode) {
  for (const auto& [name, bytes] : DamageSeeds()) {
    SCOPED_TRACE(name);
    for (std::size_t i = 0; i < 32; ++i) {
      // Past the WordPerfect header, where record lengths and counts stand.
      const std::size_t at = 16 + (bytes.size() - 20) * i / 32;
      for (long value : {0L, 1L, 0x7FFFL, 0x7FFFFFFFL}) {
        std::string damaged = bytes;
        damaged.replace(at, 2, W(static_cast<int>(value & 0xFFFF)));
        Survives(damaged);
        damaged = bytes;
        damaged.replace(at, 4, D(value));
        Survives(damaged);
        damaged = bytes;
        damaged.replace(at, 3, B(0xFF) + W(static_cast<int>(value > 0x7FFF ? 0xFFFF : value)));
        Survives(damaged);
      }
    }
  }
}

}  // namespace
