// A whole-document conversion streams its drawing: the objects are made again from the records for
// the box and for the PostScript rather than held. Tiny metafiles that exercise what the box and the
// figure depend on must give the same figure, messages and counts as the held drawing, with the
// record trace and without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/RunState.h"
#include "tests/images/BmpWriter.h"
#include "tests/pictures/metafile/MetafileRun.h"
#include "tests/pictures/metafile/MetafileWriter.h"
#include "tests/support/FreshRun.h"

namespace {

// WMF functions.
constexpr u16 SelectObject = 0x012D, DeleteObject = 0x01F0, CreatePen = 0x02FA, CreateFont = 0x02FB,
              CreateBrush = 0x02FC, Polygon = 0x0324, Polyline = 0x0325, Rectangle = 0x041B, TextOut = 0x0521, ExtTextOut = 0x0A32,
              SetWindowOrg = 0x020B, SetWindowExt = 0x020C, DibStretchBlt = 0x0B41, Ellipse = 0x0418;
// EMF types.
constexpr u32 EmrSetWorldTransform = 35, EmrSelectObject = 37, EmrCreatePen = 38, EmrCreateBrush = 39,
              EmrRectangle = 43, EmrLineTo = 54, EmrBeginPath = 59, EmrEndPath = 60, EmrCloseFigure = 61,
              EmrStrokeAndFillPath = 63, EmrMoveToEx = 27, EmrPolyline = 4, EmrPolygon16 = 86, EmrExtTextOutW = 84,
              EmrExtCreateFont = 82, EmrStretchDibits = 81;

// Longs takes only 32-bit integers, so a float travels as its bit pattern: Bits(1) gives
// 0x3F800000, where a plain conversion would store the integer 1. Copying the bytes avoids the
// undefined behaviour of reading a float through an integer pointer.
u32 Bits(float value) {
  u32 bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Widens each char to one 16-bit unit, which is right for ASCII but does not decode UTF-8. No
// terminator is added, so "Hi" becomes exactly 4 bytes. The cast to u8 keeps a char above 0x7F
// from being sign-extended to 0xFFxx.
std::string Utf16(const char* text) {
  std::string out;
  for (const char* at = text; *at != '\0'; ++at) out += Le16(static_cast<u8>(*at));
  return out;
}

// EXTTEXTOUTW at (x, y) without a spacing array; the string lies 76 bytes from the record's start.
std::string EmfText(i32 x, i32 y, const char* text) {
  // Counts characters, not bytes; this equals the number of UTF-16 units because Utf16 writes one
  // unit for each char.
  const u32 n = static_cast<u32>(std::strlen(text));
  // The 17 values take 68 bytes, and the type and size that EmfWriter puts in front add 8, which
  // gives the string offset of 76. Adding or removing a value here means changing that offset too.
  return Longs({0, 0, 0, 0, 1, Bits(1), Bits(1), static_cast<u32>(x), static_cast<u32>(y), n, 76, 0, 0, 0, 0, 0, 0}) +
         Utf16(text);
}

// EXTCREATEFONTINDIRECTW: slot, height, charset and face.
std::string EmfFont(u32 slot, i32 height, const char* face) {
  // The slot is followed by the font description: five 32-bit fields, from height to a weight of
  // 400, then 8 single-byte fields left at zero. A negative height such as -40 passes through the
  // cast as its two's complement, 0xFFFFFFD8.
  std::string out = Longs({slot, static_cast<u32>(height), 0, 0, 0, 400}) + std::string(8, '\0');
  std::string name = Utf16(face);
  // The face name is a fixed field of 32 units, or 64 bytes. "Arial" fills 10 and the rest is
  // zeros; a name of 32 or more characters would be cut and left without a terminator.
  name.resize(64, '\0');
  return out + name;
}

std::string TwoByTwoDib() {
  DibPicture dib;
  dib.width = 2;
  dib.height = 2;
  dib.bits = 24;
  // Each row is 2 pixels of 3 bytes. The explicit length of 6 is needed because the bytes include
  // zeros: without it the first row would end at once and be empty.
  dib.rows = {std::string("\x00\x00\xFF\x00\xFF\x00", 6), std::string("\xFF\x00\x00\x00\x00\x00", 6)};
  return EncodeDib(dib);
}

// STRETCHDIBITS of the 2 x 2 bitmap onto (x, y), 40 wide and 30 high: the header follows the 80 bytes
// of the record's fixed part.
std::string EmfStretchDib(i32 x, i32 y) {
  const std::string dib = TwoByTwoDib();
  // The 18 values take 72 bytes and the record's type and size 8 more, so the bitmap header starts
  // at 80. That header is 40 bytes with no colour table at 24 bits, so the pixels start at 80 + 40
  // = 120 and their length is the bitmap's size less 40.
  return Longs({0, 0, 0, 0, static_cast<u32>(x), static_cast<u32>(y), 0, 0, 2, 2, 80, 40, 120,
                static_cast<u32>(dib.size() - 40), 0, 0x00CC0020, 40, 30}) +
         dib;
}

struct StreamCase {
  const char* what;
  std::string bytes;
  // Picks the runner: true sends the bytes to RunEmf, false to RunWmf.
  bool emf;
};

// Every row must draw something, since the test stops at a held figure that is empty. Bytes(true)
// puts the WMF behind a placeable header with a box of 1000 by 1000, while Bytes() leaves the
// extent to the window records or to the drawing itself. In the rows with a scale of 1e30, a
// coordinate of 10 becomes about 1e31, still a finite float; the scale is then set back to 1 so
// that the records after it land normally.
std::vector<StreamCase> Cases() {
  // WMF parameters run in reverse of the drawing call's, so Ellipse {900, 800, 600, 450} is
  // bottom, right, top, left, but polygon points stay as x, y pairs. A new WMF object takes the
  // lowest free slot: in the first row the pen gets 0 and the brush 1, and once 0 is deleted the
  // next pen gets 0 again. EMF records name their slot themselves. EmrPolygon16 packs a point into
  // one value with x in the low half: 0x00C80064 is (100, 200). In the damaged row, the polygon
  // claims 9 points but carries 3.
  return {
      {"wide pens reach past the points at every edge, the window pointing down",
       WmfWriter()
           .Record(CreatePen, {0, 60, 0, 0x00FF, 0})
           .Record(SelectObject, {0})
           .Record(CreateBrush, {0, 0xFF00, 0x40, 0})
           .Record(SelectObject, {1})
           .Record(Polygon, {3, 0, 0, 500, 20, 250, 400})
           .Record(DeleteObject, {0})
           .Record(CreatePen, {0, 7, 0, 0xFF00, 0})
           .Record(SelectObject, {0})
           .Record(Ellipse, {900, 800, 600, 450})
           .Bytes(true),
       false},
      {"pens of three widths, the widest inside the drawing and reaching past its edges, the y axis turned",
       WmfWriter()
           .Record(CreatePen, {0, 2, 0, 0, 0})
           .Record(SelectObject, {0})
           .Record(Polygon, {3, 0, 0, 400, 10, 200, 600})
           .Record(DeleteObject, {0})
           .Record(CreatePen, {0, 90, 0, 0x00FF, 0})
           .Record(SelectObject, {0})
           .Record(Polygon, {3, 100, 50, 300, 60, 200, 560})
           .Record(DeleteObject, {0})
           .Record(CreatePen, {0, 30, 0, 0, 0})
           .Record(SelectObject, {0})
           .Record(Polyline, {2, 50, 590, 350, 20})
           .Record(Polygon, {3, 10, 20, 30, 40, 20, 50})
           .Bytes(true),
       false},
      {"a window pointing up, smaller than the drawing, cuts it",
       WmfWriter()
           .Record(SetWindowOrg, {0, 0})
           .Record(SetWindowExt, {static_cast<u16>(-300), 300})
           .Record(CreatePen, {0, 20, 0, 0, 0})
           .Record(SelectObject, {0})
           .Record(Rectangle, {400, 400, 10, 10})
           .Record(Polygon, {4, 50, 50, 250, 60, 260, 280, 40, 250})
           .Bytes(),
       false},
      {"text lines in a font, and text in the font before it",
       WmfWriter()
           .Record(TextOut, {2, 0x4241, 100, 10})
           .Record(CreateFont, {0xFF9C, 0, 0, 0, 400, 0, 0, 0, 0x7241, 0x6169, 0x006C})
           .Record(SelectObject, {0})
           .Record(TextOut, {5, 0x0D41, 0x420A, 0x43, 300, 40})
           .Record(ExtTextOut, {500, 80, 2, 0, 0x4443})
           .Bytes(),
       false},
      {"bitmaps before and after the drawing keep their places in the chain",
       WmfWriter()
           .Raw(DibStretchBlt, Longs({0x00CC0020}) + Words({2, 2, 0, 0, 30, 40, 20, 10}) + TwoByTwoDib())
           .Record(Rectangle, {200, 200, 0, 0})
           .Raw(DibStretchBlt, Longs({0x00CC0020}) + Words({2, 2, 0, 0, 30, 40, 220, 210}) + TwoByTwoDib())
           .Bytes(),
       false},
      {"damaged and unknown records among drawn ones are told about and counted once",
       WmfWriter()
           .Record(Polygon, {9, 0, 0, 50, 0, 50, 50})
           .Record(SelectObject, {7})
           .Record(0x0777, {1, 2})
           .Record(CreatePen, {0})
           .Record(Rectangle, {10, 10, 0, 0})
           .Record(0x0419, {0, 0, 0, 0, 0})
           .Bytes(),
       false},
      {"a path stroked and filled under a wide pen",
       EmfWriter()
           .Record(EmrCreatePen, {1, 0, 40, 0, 0x0000FF})
           .Record(EmrSelectObject, {1})
           .Record(EmrCreateBrush, {2, 0, 0x00FF00, 0})
           .Record(EmrSelectObject, {2})
           .Record(EmrBeginPath, {})
           .Record(EmrMoveToEx, {0, 0})
           .Record(EmrLineTo, {600, 30})
           .Record(EmrLineTo, {300, 500})
           .Record(EmrCloseFigure, {})
           .Record(EmrEndPath, {})
           .Record(EmrStrokeAndFillPath, {0, 0, 600, 500})
           .Record(EmrPolygon16, {0, 0, 0, 0, 3, 0x00140014, 0x00C80064, 0x00960028})
           .Bytes(),
       true},
      {"objects the world transform throws past every page are dropped, the others stay",
       EmfWriter()
           .Record(EmrRectangle, {0, 0, 100, 80})
           .Record(EmrSetWorldTransform, {Bits(1e30f), 0, 0, Bits(1e30f), 0, 0})
           .Record(EmrPolyline, {0, 0, 0, 0, 2, 10, 10, 90, 90})
           .Record(EmrSetWorldTransform, {Bits(1), 0, 0, Bits(1), 0, 0})
           .Record(EmrRectangle, {200, 100, 260, 300})
           .Bytes(),
       true},
      {"lines of two pens, a path, and an object thrown past every page among them",
       EmfWriter()
           .Record(EmrCreatePen, {1, 0, 50, 0, 0x0000FF})
           .Record(EmrSelectObject, {1})
           .Record(EmrPolyline, {0, 0, 0, 0, 3, 100, 100, 500, 120, 300, 480})
           .Record(EmrSetWorldTransform, {Bits(1e30f), 0, 0, Bits(1e30f), 0, 0})
           .Record(EmrPolyline, {0, 0, 0, 0, 2, 10, 10, 90, 90})
           .Record(EmrSetWorldTransform, {Bits(1), 0, 0, Bits(1), 0, 0})
           .Record(EmrCreatePen, {2, 0, 4, 0, 0})
           .Record(EmrSelectObject, {2})
           .Record(EmrPolygon16, {0, 0, 0, 0, 3, 0x00000000, 0x01F40014, 0x00640258})
           .Record(EmrBeginPath, {})
           .Record(EmrMoveToEx, {50, 600})
           .Record(EmrLineTo, {550, 610})
           .Record(EmrLineTo, {300, 700})
           .Record(EmrEndPath, {})
           .Record(EmrStrokeAndFillPath, {0, 0, 600, 700})
           .Record(EmrPolyline, {0, 0, 0, 0, 2, 0, 650, 20, 660})
           .Bytes(),
       true},
      {"a raster placed among the shapes",
       EmfWriter()
           .Record(EmrRectangle, {0, 0, 100, 80})
           .Raw(EmrStretchDibits, EmfStretchDib(50, 60))
           .Record(EmrRectangle, {120, 10, 200, 90})
           .Bytes(),
       true},
      {"text in a font",
       EmfWriter()
           .Raw(EmrExtCreateFont, EmfFont(1, -40, "Arial"))
           .Record(EmrSelectObject, {1})
           .Raw(EmrExtTextOutW, EmfText(10, 300, "Hi"))
           .Record(EmrRectangle, {0, 0, 100, 80})
           .Bytes(),
       true},
  };
}

class MetafileStreamTest : public FreshRunTest {};

// The figure after its title, which names a scratch file of its own.
std::string Body(const std::string& eps) { return eps.substr(std::min(eps.find("%%Creator"), eps.size())); }

TEST_F(MetafileStreamTest, AStreamedDrawingIsTheHeldOne) {
  for (const StreamCase& row : Cases()) {
    SCOPED_TRACE(row.what);
    // Without the erase, a note told by the held run could be missing from the streamed one, and
    // their messages would differ for a reason unrelated to streaming.
    auto run = [&row](MetafileRunMode mode) {
      // Each run tells its own notes, as the first reader of a conversion would.
      ThisRun().LastUnimplemented.Erase();
      return row.emf ? RunEmf(row.bytes, mode) : RunWmf(row.bytes, mode);
    };
    // Without the trace the reader gets a null log stream, so both logs are empty and the figure,
    // messages and counts carry the comparison.
    for (const bool traced : {true, false}) {
      SCOPED_TRACE(traced ? "traced" : "not traced");
      const MetafileRun held = run({.streamed = false, .traced = traced});
      // Two empty figures would match and prove nothing. A failure here ends the whole test, while
      // the EXPECT checks below let the remaining rows run.
      ASSERT_FALSE(held.eps.empty());
      const MetafileRun streamed = run({.streamed = true, .traced = traced});
      // Body gives an empty string when the figure has no "%%Creator", so a streamed run that
      // wrote no figure shows up as a difference here and does not throw from substr.
      EXPECT_EQ(Body(streamed.eps), Body(held.eps));
      EXPECT_EQ(streamed.log, held.log);
      EXPECT_EQ(streamed.messages, held.messages);
      EXPECT_EQ(streamed.corrupted, held.corrupted);
      EXPECT_EQ(streamed.ignored, held.ignored);
    }
  }
}

}  // namespace
