// Tiny metafiles built record by record, read in process: what each record draws in the EPS figure,
// the state it leaves for the records after it, its name in the trace, and the damage it reports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/RunState.h"
#include "pictures/metafile/EmfReader.h"
#include "pictures/metafile/WmfReader.h"
#include "readers/ReaderList.h"
#include "tests/images/BmpWriter.h"
#include "tests/pictures/metafile/MetafileRun.h"
#include "tests/pictures/metafile/MetafileWriter.h"
#include "tests/support/FreshRun.h"
#include "tests/support/InOrder.h"

namespace {

// WMF functions.
constexpr u16 SaveDC = 0x001E, RestoreDC = 0x0127, SetMapMode = 0x0103, SelectObject = 0x012D, DeleteObject = 0x01F0,
              CreatePen = 0x02FA, CreateFont = 0x02FB, CreateBrush = 0x02FC, Polygon = 0x0324, Rectangle = 0x041B,
              TextOut = 0x0521, ExtTextOut = 0x0A32, LineTo = 0x0213, MoveTo = 0x0214, Chord = 0x0830, PatBlt = 0x061D,
              SetWindowOrg = 0x020B, SetWindowExt = 0x020C, SetTextAlign = 0x012E, Polyline = 0x0325;
// EMF types.
constexpr u32 EmrPolyBezierTo = 5, EmrPolyline = 4, EmrSetWorldTransform = 35, EmrModifyWorldTransform = 36,
              EmrSelectObject = 37, EmrCreatePen = 38, EmrCreateBrush = 39, EmrRectangle = 43, EmrLineTo = 54,
              EmrBeginPath = 59, EmrEndPath = 60, EmrCloseFigure = 61, EmrFillPath = 62, EmrStrokePath = 64,
              EmrMoveToEx = 27, EmrPolyline16 = 87, EmrPolygon16 = 86, EmrPolygon = 3, EmrExtTextOutW = 84,
              EmrExtCreateFont = 82, EmrBitBlt = 76;

u32 Bits(float value) {
  u32 bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The x of every "moveto" of the figure, in order.
std::vector<double> MoveToX(const std::string& eps) {
  std::vector<double> xs;
  std::istringstream lines(eps);
  for (std::string line; std::getline(lines, line);) {
    if (!line.ends_with(" moveto")) continue;
    std::istringstream numbers(line);
    double x = 0;
    if (numbers >> x) xs.push_back(x);
  }
  return xs;
}

std::string Utf16(const char* text) {
  std::string out;
  for (const char* at = text; *at != '\0'; ++at) out += Le16(static_cast<u8>(*at));
  return out;
}

// An EXTTEXTOUTW record's parameters: the text at (x, y), no spacing array.
std::string EmfText(i32 x, i32 y, const char* text) {
  const u32 n = static_cast<u32>(std::strlen(text));
  // bounds, graphics mode, scales, then the text record: reference, count, offset, options, rectangle,
  // spacing offset; the string follows at 76 bytes from the record's start.
  return Longs({0, 0, 0, 0, 1, Bits(1), Bits(1), static_cast<u32>(x), static_cast<u32>(y), n, 76, 0, 0, 0, 0, 0, 0}) +
         Utf16(text);
}

// An EXTCREATEFONTINDIRECTW record: slot, height, charset and face.
std::string EmfFont(u32 slot, i32 height, u8 charset, const char* face) {
  std::string out = Longs({slot, static_cast<u32>(height), 0, 0, 0, 400});
  out += std::string{0, 0, 0, static_cast<char>(charset), 0, 0, 0, 0};
  std::string name = Utf16(face);
  name.resize(64, '\0');
  return out + name;
}

struct WmfCase {
  const char* what;
  WmfWriter file;
  std::vector<std::string> eps;     // in order
  std::vector<std::string> absent;  // nowhere in the figure
  std::vector<std::string> log;     // in order
  std::string message;              // in the messages, when not empty
  int corrupted = 0;
};

class WmfRecordsTest : public FreshRunTest {};

TEST_F(WmfRecordsTest, RecordsDrawAndChangeTheState) {
  const WmfCase cases[] = {
      {"a selected pen and brush draw the rectangle",
       WmfWriter()
           .Record(CreatePen, {0, 2, 0, 0x00FF, 0})
           .Record(SelectObject, {0})
           .Record(CreateBrush, {0, 0, 0x00FF, 0})
           .Record(SelectObject, {1})
           .Record(Rectangle, {100, 200, 0, 0}),
       {"1 0 0 setrgbcolor", "2.00 setlinewidth", "1.00 1.00 moveto", "201.00 101.00 lineto", "0 0 1 setrgbcolor",
        "fill", "stroke"},
       {},
       {"CreatePenIndirect(sty=0,W=2;RGB=FF,00,00)", "SelectObject(0)", "Rectangle"},
       "",
       0},
      {"creating a pen does not select it",
       WmfWriter().Record(CreatePen, {0, 2, 0, 0x00FF, 0}).Record(Rectangle, {100, 200, 0, 0}),
       {"stroke"},
       {"1 0 0 setrgbcolor"},
       {"Rectangle"},
       "",
       0},
      {"a deleted slot is the next object's, the lowest free one",
       WmfWriter()
           .Record(CreatePen, {0, 1, 0, 0x00FF, 0})
           .Record(CreateBrush, {0, 0xFF00, 0, 0})
           .Record(DeleteObject, {0})
           .Record(CreatePen, {0, 1, 0, 0xFF00, 0})
           .Record(SelectObject, {0})
           .Record(SelectObject, {1})
           .Record(Rectangle, {10, 10, 0, 0}),
       {"0 1 0 setrgbcolor", "fill", "stroke"},
       {"1 0 0 setrgbcolor"},
       {"SelectObject(0)", "SelectObject(1)"},
       "",
       0},
      {"a missing slot is not selected, and said so",
       WmfWriter().Record(SelectObject, {7}).Record(Rectangle, {10, 10, 0, 0}),
       {"stroke"},
       {},
       {"!SelectObject"},
       "cannot select WMF object on position 7",
       0},
      {"RestoreDC brings back the saved pen",
       WmfWriter()
           .Record(CreatePen, {0, 1, 0, 0x00FF, 0})
           .Record(CreatePen, {0, 1, 0, 0xFF00, 0})
           .Record(SelectObject, {0})
           .Record(SaveDC, {})
           .Record(SelectObject, {1})
           .Record(RestoreDC, {0xFFFF})
           .Record(Rectangle, {10, 10, 0, 0}),
       {"1 0 0 setrgbcolor", "stroke"},
       {"0 1 0 setrgbcolor"},
       {"SaveDC", "RestoreDC"},
       "",
       0},
      {"a restore with nothing saved keeps the state",
       WmfWriter()
           .Record(CreatePen, {0, 1, 0, 0x00FF, 0})
           .Record(SelectObject, {0})
           .Record(RestoreDC, {0xFFFF})
           .Record(Rectangle, {10, 10, 0, 0}),
       {"1 0 0 setrgbcolor", "stroke"},
       {},
       {"RestoreDC"},
       "DC stack is empty",
       0},
      {"the null pen strokes nothing",
       WmfWriter().Record(CreatePen, {5, 1, 0, 0, 0}).Record(SelectObject, {0}).Record(Rectangle, {10, 10, 0, 0}),
       {"fill"},
       {"stroke"},
       {"CreatePenIndirect(sty=5"},
       "",
       0},
      {"a dashed pen dashes",
       WmfWriter().Record(CreatePen, {1, 1, 0, 0, 0}).Record(SelectObject, {0}).Record(Rectangle, {10, 10, 0, 0}),
       {"setdash", "stroke"},
       {},
       {},
       "",
       0},
      {"a polygon of no points is an empty shape, not damage",
       WmfWriter().Record(Polygon, {0}).Record(Rectangle, {10, 10, 0, 0}),
       {"stroke"},
       {},
       {"Polygon(0)", "Rectangle"},
       "",
       0},
      {"a polygon counting more points than its record holds draws those it holds",
       WmfWriter().Record(Polygon, {9, 0, 0, 50, 0, 50, 50}),
       {"moveto", "lineto", "lineto", "closepath"},
       {},
       {"Polygon"},
       "",
       0},
      {"short records are named with '!' and counted as damaged",
       WmfWriter().Record(Rectangle, {10, 10}).Record(CreatePen, {0}).Record(Rectangle, {10, 10, 0, 0}),
       {"stroke"},
       {},
       {"!Rectangle", "!CreatePenIndirect"},
       "WMF record",
       2},
      {"a short pen still takes its slot, so later indices stay in step",
       WmfWriter()
           .Record(CreatePen, {0})
           .Record(CreatePen, {0, 1, 0, 0x00FF, 0})
           .Record(SelectObject, {1})
           .Record(Rectangle, {10, 10, 0, 0}),
       {"1 0 0 setrgbcolor", "stroke"},
       {},
       {"!CreatePenIndirect", "SelectObject(1)"},
       "",
       1},
      {"a chord is drawn, closed by its chord",
       WmfWriter().Record(Chord, {0, 100, 100, 0, 100, 100, 0, 0}),
       {"moveto", "lineto", "closepath"},
       {},
       {"Chord"},
       "",
       0},
      {"PatBlt fills its rectangle with the selected brush, without an outline",
       WmfWriter()
           .Record(CreateBrush, {0, 0x00FF, 0, 0})
           .Record(SelectObject, {0})
           .Record(PatBlt, {0x0021, 0x00F0, 10, 20, 0, 0}),
       {"1 0 0 setrgbcolor", "fill"},
       {"stroke"},
       {"PatBlt(rop=F00021h)"},
       "",
       0},
      {"WHITENESS and BLACKNESS paint white and black whatever the brush",
       WmfWriter()
           .Record(CreateBrush, {0, 0x00FF, 0, 0})
           .Record(SelectObject, {0})
           .Record(PatBlt, {0x0062, 0x00FF, 10, 20, 0, 0})
           .Record(PatBlt, {0x0042, 0x0000, 10, 20, 0, 30}),
       {"1 1 1 setrgbcolor", "fill", "0 0 0 setrgbcolor", "fill"},
       {"1 0 0 setrgbcolor"},
       {"PatBlt(rop=FF0062h)", "PatBlt(rop=42h)"},
       "",
       0},
      {"an inverting PatBlt cannot be drawn: left out, and the user asked for the file",
       WmfWriter().Record(PatBlt, {0x0049, 0x005A, 10, 20, 0, 0}).Record(Rectangle, {10, 10, 0, 0}),
       {"stroke"},
       {},
       {"!PatBlt(rop=5A0049h)", "Rectangle"},
       "unimplemented feature \"PatBlt\"",
       0},
      {"TextOut shows its string at its point",
       WmfWriter().Record(TextOut, {2, 0x4241, 100, 10}),
       {"(AB)", "show"},
       {},
       {"TextOut"},
       "",
       0},
      {"ExtTextOut with a clipping rectangle finds its string behind the rectangle",
       WmfWriter().Record(ExtTextOut, {100, 10, 2, 4, 0, 0, 50, 50, 0x4443}),
       {"(CD)", "show"},
       {},
       {"ExtTextOut"},
       "",
       0},
      {"ExtTextOut counting more text than its record holds shows what it holds",
       WmfWriter().Record(ExtTextOut, {100, 10, 9, 0, 0x4645}),
       {"(EF)"},
       {},
       {"ExtTextOut"},
       "cannot fit into object",
       0},
      {"a line feed starts a new line, the carriage return is dropped",
       WmfWriter().Record(TextOut, {5, 0x0D41, 0x420A, 0x43, 100, 10}),
       {"(A)", "show", "(BC)", "show"},
       {"\r"},
       {"TextOut"},
       "",
       0},
  };
  for (const WmfCase& c : cases) {
    SCOPED_TRACE(c.what);
    const MetafileRun run = RunWmf(c.file.Bytes());
    EXPECT_TRUE(ContainsInOrder(run.eps, c.eps));
    for (const std::string& absent : c.absent) EXPECT_EQ(run.eps.find(absent), std::string::npos) << absent;
    EXPECT_TRUE(ContainsInOrder(run.log, c.log));
    if (!c.message.empty()) {
      EXPECT_NE(run.messages.find(c.message), std::string::npos) << run.messages;
    }
    EXPECT_EQ(run.corrupted, c.corrupted);
  }
}

TEST_F(WmfRecordsTest, PlaceableAndPlainHeadersReadTheSameRecords) {
  WmfWriter file;
  file.Record(Rectangle, {100, 200, 0, 0});
  // The figures differ only in the work file named in their title.
  auto body = [](const std::string& eps) { return eps.substr(eps.find("%%Creator")); };
  EXPECT_EQ(body(RunWmf(file.Bytes(true)).eps), body(RunWmf(file.Bytes(false)).eps));
}

// A 2 x 2 bitmap through each bitmap record onto (10, 20)-(50, 50), the rectangle drawn there under
// the null pen: the raster covers the rectangle exactly, so both records take their y for the top
// edge, as Windows does.
TEST_F(WmfRecordsTest, BitmapsFillTheirDestinationRectangle) {
  DibPicture dib;
  dib.width = 2;
  dib.height = 2;
  dib.bits = 24;
  dib.rows = {std::string("\x00\x00\xFF\x00\xFF\x00", 6), std::string("\xFF\x00\x00\x00\x00\x00", 6)};
  const std::string bitmap = EncodeDib(dib);
  struct Way {
    const char* name;
    u16 function;
    std::string params;  // before the bitmap
  } ways[] = {
      {"StretchDIBits", 0x0F43, Longs({0x00CC0020}) + Words({0, 2, 2, 0, 0, 30, 40, 20, 10})},
      {"DibStretchBlt", 0x0B41, Longs({0x00CC0020}) + Words({2, 2, 0, 0, 30, 40, 20, 10})},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    WmfWriter file;
    file.Record(CreatePen, {5, 0, 0, 0, 0}).Record(SelectObject, {0}).Record(Rectangle, {50, 50, 20, 10});
    file.Raw(way.function, way.params + bitmap);
    const MetafileRun run = RunWmf(file.Bytes());
    ASSERT_EQ(run.placed.size(), 2u);
    const auto& raster = run.placed[0].raster ? run.placed[0] : run.placed[1];
    const auto& drawing = run.placed[0].raster ? run.placed[1] : run.placed[0];
    ASSERT_TRUE(raster.raster && !drawing.raster);
    EXPECT_NEAR(raster.x, drawing.x, 0.01);
    EXPECT_NEAR(raster.y, drawing.y, 0.01);
    EXPECT_NEAR(raster.width, drawing.width, 0.01);
    EXPECT_NEAR(raster.height, drawing.height, 0.01);
    EXPECT_NE(run.log.find(way.name), std::string::npos);
  }
}

// A bitmap sent in strips, each its own StretchDIBits record below the one before, is one raster
// again: the figure is the one the whole bitmap gives. Strips that do not continue each other stay
// images of their own.
TEST_F(WmfRecordsTest, BandedStripsBecomeOneRaster) {
  const std::vector<std::string> rows = {
      std::string("\x00\x00\xFF\x00\xFF\x00", 6), std::string("\xFF\x00\x00\x00\x00\x00", 6),
      std::string("\x10\x20\x30\x40\x50\x60", 6), std::string("\x70\x80\x90\xA0\xB0\xC0", 6)};
  // StretchDIBits of the rows [first, first + count) onto (0, y) with the given width.
  auto strip = [&](WmfWriter& file, std::size_t first, std::size_t count, u16 y, u16 width) {
    DibPicture dib;
    dib.width = 2;
    dib.height = static_cast<i32>(count);
    dib.bits = 24;
    dib.rows.assign(rows.begin() + static_cast<long>(first), rows.begin() + static_cast<long>(first + count));
    const u16 n = static_cast<u16>(count);
    file.Raw(0x0F43, Longs({0x00CC0020}) + Words({0, n, 2, 0, 0, n, width, y, 0}) + EncodeDib(dib));
  };
  WmfWriter whole;
  strip(whole, 0, 4, 0, 2);
  const std::string expected = RunWmf(whole.Bytes()).eps;
  auto body = [](const std::string& eps) { return eps.substr(eps.find("%%Creator")); };
  struct Case {
    const char* what;
    std::vector<std::vector<u16>> strips;  // first row, rows, y, width
    std::size_t images;
  } cases[] = {
      {"rows one by one", {{0, 1, 0, 2}, {1, 1, 1, 2}, {2, 1, 2, 2}, {3, 1, 3, 2}}, 1},
      {"two rows a strip", {{0, 2, 0, 2}, {2, 2, 2, 2}}, 1},
      {"a gap between the strips", {{0, 2, 0, 2}, {2, 2, 3, 2}}, 2},
      {"another width", {{0, 2, 0, 2}, {2, 2, 2, 3}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WmfWriter file;
    for (const auto& s : c.strips) strip(file, s[0], s[1], s[2], s[3]);
    const MetafileRun run = RunWmf(file.Bytes());
    ASSERT_EQ(run.placed.size(), c.images);
    if (c.images == 1) {
      EXPECT_EQ(body(run.eps), body(expected));
    }
  }
}

// The mapping mode's unit is the figure's, on both axes: a square 1000 units wide is 100 mm in 0.1 mm,
// 1 inch in 0.001 inch (within the 71/72 of the figure's point).
TEST_F(WmfRecordsTest, MapModesGiveTheFigureItsSize) {
  struct Mode {
    u16 mode;
    double points;  // the square's side in PostScript points
  } modes[] = {{2, 283.46}, {3, 28.35}, {4, 720}, {5, 72}, {6, 50}, {1, 1000}, {8, 1000}};
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.mode);
    WmfWriter file;
    file.Record(SetMapMode, {m.mode}).Record(CreatePen, {5, 0, 0, 0, 0}).Record(SelectObject, {0});
    file.Record(Rectangle, {1000, 1000, 0, 0});
    const MetafileRun run = RunWmf(file.Bytes());
    const std::size_t at = run.eps.find("%%BoundingBox:");
    ASSERT_NE(at, std::string::npos);
    std::istringstream box(run.eps.substr(at + 14));
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    box >> x0 >> y0 >> x1 >> y1;
    EXPECT_NEAR(x1 - x0, m.points, 1 + m.points * 0.015);
    EXPECT_NEAR(y1 - y0, m.points, 1 + m.points * 0.015);
  }
}

// A drawing that reaches past its window is cut there, as Windows shows it: the figure's box is the
// window and the ink is clipped to it. A window set twice, or one the drawing lies wholly outside,
// is no frame and cuts nothing. The square is 300 units, drawn under the null pen.
TEST_F(WmfRecordsTest, DrawingsAreCutAtTheirWindow) {
  struct Case {
    const char* what;
    std::vector<std::vector<u16>> window;  // SetWindowOrg or SetWindowExt (function, y, x), in order
    double width;                          // of the figure, in points
    bool clipped;
  } cases[] = {
      {"a window smaller than the drawing", {{SetWindowExt, 100, 100}}, 100, true},
      {"a window with an origin", {{SetWindowOrg, 50, 50}, {SetWindowExt, 100, 100}}, 100, true},
      {"an upward window", {{SetWindowOrg, 100, 0}, {SetWindowExt, 0xFF9C, 100}}, 100, true},
      {"a window holding the drawing", {{SetWindowExt, 1000, 1000}}, 300, false},
      {"a window set twice", {{SetWindowExt, 100, 100}, {SetWindowExt, 100, 100}}, 300, false},
      {"a drawing wholly outside its window", {{SetWindowOrg, 1000, 1000}, {SetWindowExt, 100, 100}}, 300, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WmfWriter file;
    for (const auto& w : c.window) file.Record(w[0], {w[1], w[2]});
    file.Record(CreatePen, {5, 0, 0, 0, 0}).Record(SelectObject, {0}).Record(Rectangle, {300, 300, 0, 0});
    const MetafileRun run = RunWmf(file.Bytes());
    const std::size_t at = run.eps.find("%%HiResBoundingBox:") != std::string::npos
                               ? run.eps.find("%%HiResBoundingBox:") + 19
                               : run.eps.find("%%BoundingBox:") + 14;
    std::istringstream box(run.eps.substr(at));
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    box >> x0 >> y0 >> x1 >> y1;
    EXPECT_NEAR(x1 - x0, c.width, 1 + c.width * 0.015);
    EXPECT_NEAR(y1 - y0, c.width, 1 + c.width * 0.015);
    EXPECT_EQ(run.eps.find("clip newpath") != std::string::npos, c.clipped) << run.eps;
  }
}

// The point of every "moveto" of the figure, in order, with or without "newpath" before it.
std::vector<std::pair<double, double>> MoveToPoints(const std::string& eps) {
  std::vector<std::pair<double, double>> points;
  std::istringstream lines(eps);
  for (std::string line; std::getline(lines, line);) {
    if (!line.ends_with(" moveto")) continue;
    if (line.starts_with("newpath ")) line.erase(0, 8);
    std::istringstream numbers(line);
    double x = 0, y = 0;
    if (numbers >> x >> y) points.emplace_back(x, y);
  }
  return points;
}

// A line drawn along y = 500 and two lines of text placed at (100, 500): where each baseline lies
// against the line in the figure, in lines of text (a 100-unit font makes a line of 100.35 points).
// The alignment names the top, the baseline or the bottom of the text, whichever way the window runs.
TEST_F(WmfRecordsTest, TextBaselinesFollowTheAlignmentAndTheWindow) {
  constexpr double kLine = 100 / 2.66 * 71 / 25.4;
  struct Window {
    const char* what;
    u16 originY, extentY;
  } windows[] = {{"downward window", 0, 1000}, {"upward window", 1000, 0xFC18}};
  struct Case {
    const char* what;
    u16 align;
    double first, second;  // baseline above the line, in lines of text
  } cases[] = {
      {"top", 0x00, -0.9, -1.9},
      {"baseline", 0x18, 0.0, -1.0},
      {"bottom", 0x08, 0.2, -0.8},
  };
  for (const Window& w : windows) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(w.what) + ", " + c.what);
      WmfWriter file;
      file.Record(SetWindowOrg, {w.originY, 0})
          .Record(SetWindowExt, {w.extentY, 1000})
          .Record(CreateFont, {0xFF9C, 0, 0, 0, 400, 0, 0, 0, 0x6954, 0x656D, 0x0073})
          .Record(SelectObject, {0})
          .Record(SetTextAlign, {c.align})
          .Record(Polyline, {2, 0, 500, 1000, 500})
          .Record(TextOut, {3, 0x0A41, 0x42, 500, 100});
      const MetafileRun run = RunWmf(file.Bytes());
      const auto points = MoveToPoints(run.eps);
      ASSERT_EQ(points.size(), 3u) << run.eps;
      EXPECT_NEAR((points[1].second - points[0].second) / kLine, c.first, 0.01) << run.eps;
      EXPECT_NEAR((points[2].second - points[0].second) / kLine, c.second, 0.01) << run.eps;
    }
  }
}

// Every converted record cut to each length below its full one ends without reading past itself
// (the sanitizer build watches) and is named, with "!" when it could not be read.
TEST_F(WmfRecordsTest, EveryRecordCutShortIsNamed) {
  std::size_t count = 0;
  const WmfReader::Record* table = WmfRecordTable(count);
  for (std::size_t i = 0; i < count; ++i) {
    const WmfReader::Record& row = table[i];
    for (u16 words = 0; words < 12; ++words) {
      SCOPED_TRACE(std::string(row.name) + " with " + std::to_string(words) + " words");
      const MetafileRun run = RunWmf(WmfWriter().Raw(row.function, std::string(2 * words, '\x01')).Bytes());
      const std::string bare = row.name[0] == '!' ? row.name + 1 : row.name;
      EXPECT_NE(run.log.find(bare), std::string::npos) << run.log;
    }
  }
}

// The Symbol and Wingdings code pages come with the MathType reader, as in the program.
class EmfRecordsTest : public FreshRunTest {
 protected:
  void SetUp() override {
    FreshRunTest::SetUp();
    RegisterAllReaders();
  }
};

struct EmfCase {
  const char* what;
  EmfWriter file;
  std::vector<std::string> eps;
  std::vector<std::string> absent;
  std::vector<std::string> log;
};

TEST_F(EmfRecordsTest, RecordsDrawAndChangeTheState) {
  const EmfCase cases[] = {
      {"a path is gathered into one outline and filled by FILLPATH",
       EmfWriter()
           .Record(EmrBeginPath, {})
           .Record(EmrMoveToEx, {0, 0})
           .Record(EmrLineTo, {100, 0})
           .Record(EmrLineTo, {100, 100})
           .Record(EmrCloseFigure, {})
           .Record(EmrEndPath, {})
           .Record(EmrFillPath, {0, 0, 100, 100}),
       {"newpath", "moveto", "curveto", "curveto", "closepath", "fill"},
       {"stroke"},
       {"BEGINPATH", "MOVETOEX(0;0)", "LINETO(100;0)", "CLOSEFIGURE", "ENDPATH", "FILLPATH"}},
      {"32-bit Beziers of a path are curves, stroked by STROKEPATH",
       EmfWriter()
           .Record(EmrBeginPath, {})
           .Record(EmrMoveToEx, {0, 0})
           .Record(EmrPolyBezierTo, {0, 0, 0, 0, 3, 0, 100, 100, 100, 100, 0})
           .Record(EmrEndPath, {})
           .Record(EmrStrokePath, {0, 0, 100, 100}),
       {"newpath", "moveto", "curveto", "stroke"},
       {"fill"},
       {"POLYBEZIERTO", "STROKEPATH"}},
      {"a last point at the ends of the 32-bit range becomes the current position as it is",
       EmfWriter()
           .Record(EmrPolyBezierTo, {0, 0, 0, 0, 3, 0, 0, 0, 0, 0x7FFFFFFF, 0x80000000})
           .Record(EmrLineTo, {0, 0}),
       {"curveto"},
       {},
       {"POLYBEZIERTO", "LINETO(0;0)"}},
      {"objects go to the slot their record names",
       EmfWriter()
           .Record(EmrCreatePen, {5, 0, 1, 0, 0x0000FF})
           .Record(EmrSelectObject, {5})
           .Record(EmrRectangle, {0, 0, 10, 10}),
       {"1 0 0 setrgbcolor", "stroke"},
       {},
       {"CREATEPEN", "SELECTOBJECT(5)"}},
      {"stock objects: the null pen and the black brush",
       EmfWriter()
           .Record(EmrSelectObject, {0x80000008})
           .Record(EmrSelectObject, {0x80000004})
           .Record(EmrRectangle, {0, 0, 10, 10}),
       {"0 0 0 setrgbcolor", "fill"},
       {"stroke"},
       {"SELECTOBJECT(80000008h)", "SELECTOBJECT(80000004h)"}},
      {"16-bit polylines are drawn open, polygons closed",
       EmfWriter()
           .Record(EmrPolyline16, {0, 0, 0, 0, 3, 0, 0x00000064, 0x00640064})
           .Record(EmrPolygon16, {0, 0, 0, 0, 3, 0, 0x00000064, 0x00640064}),
       {"moveto", "lineto", "lineto", "stroke", "moveto", "lineto", "lineto", "closepath"},
       {},
       {"POLYLINE16", "POLYGON16"}},
      {"BITBLT without a source bitmap paints its rectangle with the brush",
       EmfWriter()
           .Record(EmrSelectObject, {0x80000008})
           .Record(EmrSelectObject, {0x80000004})
           .Record(EmrBitBlt,
                   {0, 0, 0, 0, 0, 0, 10, 10, 0x00F00021, 0, 0, Bits(1), 0, 0, Bits(1), 0, 0, 0, 0, 0, 0, 0, 0}),
       {"0 0 0 setrgbcolor", "fill"},
       {"stroke"},
       {"BITBLT(rop=F00021h)"}},
      {"text in a Symbol face takes the font's own codes",
       EmfWriter()
           .Raw(EmrExtCreateFont, EmfFont(1, -40, 0, "Symbol"))
           .Record(EmrSelectObject, {1})
           .Raw(EmrExtTextOutW, EmfText(0, 0, "a")),
       {"show"},
       {"(a)"},
       {"EXTTEXTOUTW"}},
      {"text in a letter face shows its letters",
       EmfWriter()
           .Raw(EmrExtCreateFont, EmfFont(1, -40, 0, "Arial"))
           .Record(EmrSelectObject, {1})
           .Raw(EmrExtTextOutW, EmfText(0, 0, "Hi")),
       {"(Hi)", "show"},
       {},
       {"EXTTEXTOUTW"}},
  };
  for (const EmfCase& c : cases) {
    SCOPED_TRACE(c.what);
    const MetafileRun run = RunEmf(c.file.Bytes());
    EXPECT_TRUE(ContainsInOrder(run.eps, c.eps));
    for (const std::string& absent : c.absent) EXPECT_EQ(run.eps.find(absent), std::string::npos) << absent;
    EXPECT_TRUE(ContainsInOrder(run.log, c.log));
    EXPECT_EQ(run.corrupted, 0);
  }
}

// A mark at the origin drawn first, then a second one at x = 10 through the transform: their distance
// in the figure shows what the transform made of 10.
TEST_F(EmfRecordsTest, WorldTransformsByMode) {
  const u32 translate[] = {Bits(1), 0, 0, Bits(1), Bits(100), 0};
  const u32 scale[] = {Bits(2), 0, 0, Bits(2), 0, 0};
  struct Mode {
    u32 mode;
    double distance;
  } modes[] = {{1, 10}, {2, 120}, {3, 220}, {4, 20}};
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.mode);
    EmfWriter file;
    file.Record(EmrPolyline, {0, 0, 0, 0, 2, 0, 0, 0, 1});
    file.Record(EmrSetWorldTransform,
                {translate[0], translate[1], translate[2], translate[3], translate[4], translate[5]});
    file.Record(EmrModifyWorldTransform, {scale[0], scale[1], scale[2], scale[3], scale[4], scale[5], m.mode});
    file.Record(EmrPolyline, {0, 0, 0, 0, 2, 10, 0, 10, 1});
    const MetafileRun run = RunEmf(file.Bytes());
    const std::vector<double> xs = MoveToX(run.eps);
    ASSERT_EQ(xs.size(), 2u) << run.eps;
    EXPECT_NEAR(xs[1] - xs[0], m.distance, 0.01);
    EXPECT_NE(run.log.find("MODIFYWORLDTRANSFORM(" + std::to_string(m.mode) + ")"), std::string::npos);
  }
}

// A transform that is no finite map, or a flat one, is refused with a warning and the one before it
// stays: a mark at the origin, the transforms, then a mark at x = 10 through what stays.
TEST_F(EmfRecordsTest, TransformsThatAreNoFiniteMapAreRefused) {
  const float inf = HUGE_VALF, nan = std::nanf("");
  struct Case {
    const char* name;
    std::vector<std::vector<u32>> transforms;  // 6 values, and the mode of a MODIFYWORLDTRANSFORM
    std::size_t marks;                         // the second is dropped when thrown past every page
    bool warned;
  } cases[] = {
      {"a scale of 1e10 applied after the current sixty times",
       std::vector<std::vector<u32>>(60, {Bits(1e10f), 0, 0, Bits(1e10f), 0, 0, 3}), 1, true},
      {"a scale of 1e10 applied before the current sixty times",
       std::vector<std::vector<u32>>(60, {Bits(1e10f), 0, 0, Bits(1e10f), 0, 0, 2}), 1, true},
      {"a scale of 1e10 and a turn of 0.6 rad, set sixty times",
       std::vector<std::vector<u32>>(60, {Bits(0.8e10f), Bits(0.6e10f), Bits(-0.6e10f), Bits(0.8e10f), 0, 0, 3}), 1,
       true},
      {"an infinite scale set", {{Bits(inf), 0, 0, Bits(inf), 0, 0}}, 2, true},
      {"a NaN move set (read as 0)", {{Bits(1), 0, 0, Bits(1), Bits(nan), 0}}, 2, false},
      {"a flat map set", {{Bits(1), Bits(2), Bits(2), Bits(4), 0, 0}}, 2, true},
      {"an infinite scale put in place", {{Bits(inf), 0, 0, Bits(1), 0, 0, 4}}, 2, true},
      {"a scale of 1e30 taken, its marks past every page", {{Bits(1e30f), 0, 0, Bits(1e30f), 0, 0}}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartRun();  // each case's warning is its run's first of its kind
    EmfWriter file;
    file.Record(EmrPolyline, {0, 0, 0, 0, 2, 0, 0, 0, 1});
    for (const std::vector<u32>& t : c.transforms) {
      std::string params;
      for (u32 v : t) params += Le32(v);
      file.Raw(t.size() == 7 ? EmrModifyWorldTransform : EmrSetWorldTransform, params);
    }
    file.Record(EmrPolyline, {0, 0, 0, 0, 2, 10, 0, 10, 1});
    const MetafileRun run = RunEmf(file.Bytes());
    const std::vector<double> xs = MoveToX(run.eps);
    ASSERT_EQ(xs.size(), c.marks) << run.eps;
    if (c.marks == 2) {
      EXPECT_NEAR(xs[1] - xs[0], 10, 0.01);
    }
    for (const char* word : {"nan", "inf"}) EXPECT_EQ(run.eps.find(word), std::string::npos) << run.eps;
    const std::string warning = "a world transform of the EMF picture is not finite or is flat";
    EXPECT_EQ(run.messages.find(warning) != std::string::npos, c.warned) << run.messages;
  }
}

TEST_F(EmfRecordsTest, EveryRecordCutShortIsNamed) {
  std::size_t count = 0;
  const EmfReader::Record* table = EmfRecordTable(count);
  for (std::size_t i = 0; i < count; ++i) {
    const EmfReader::Record& row = table[i];
    if (row.type == 1 || row.type == 14) continue;  // the header and the end
    for (u32 bytes = 0; bytes <= std::max<u32>(row.minimum, 8) + 8; bytes += 4) {
      SCOPED_TRACE(std::string(row.name) + " of " + std::to_string(bytes + 8) + " bytes");
      const MetafileRun run = RunEmf(EmfWriter().Raw(row.type, std::string(bytes, '\x01')).Bytes());
      const std::string bare = row.name[0] == '!' ? row.name + 1 : row.name;
      EXPECT_NE(run.log.find(bare), std::string::npos) << run.log;
    }
  }
}

TEST(GdiObjectTableTest, SlotsAreTheLowestFreeOrTheNamedOne) {
  GdiObjectTable table;
  auto object = [] { return new PlaceholderObject; };
  EXPECT_EQ(table.PutGdiObject(object()), 0);
  EXPECT_EQ(table.PutGdiObject(object()), 1);
  table.DeleteGdiObject(0);
  EXPECT_EQ(table.GetGdiObject(0), nullptr);
  EXPECT_EQ(table.PutGdiObject(object()), 0);
  EXPECT_EQ(table.PutGdiObject(object()), 2);
  EXPECT_EQ(table.PutGdiObject(nullptr), -1);
  // A named slot far beyond the table grows it; one beyond any sensible table is refused.
  EXPECT_TRUE(table.PutGdiObjectAt(40, object()));
  EXPECT_NE(table.GetGdiObject(40), nullptr);
  EXPECT_EQ(table.GetGdiObject(39), nullptr);
  EXPECT_FALSE(table.PutGdiObjectAt(MaxGdiSlots, object()));
  EXPECT_EQ(table.GetGdiObject(0xFFFFFFFF), nullptr);
  table.DeleteGdiObject(0xFFFFFFFF);
}

}  // namespace
