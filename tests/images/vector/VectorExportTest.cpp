// Drawing objects to PostScript: each class, every fill family, dashes, path levels and curve
// layouts, with the exact number formats.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "images/VectorImage.h"
#include "images/vector/PolyLines.h"
#include "images/vector/PsExport.h"
#include "images/vector/Shapes.h"

namespace {

// This is the outline of the rectangle built by the helper below, 20 wide and 10 high. The
// expected texts reuse it and spell out only what comes before and after.
const char kSquare[] =
    "\nnewpath\n0.00 0.00 moveto\n0.00 10.00 lineto\n20.00 10.00 lineto\n20.00 0.00 lineto\nclosepath";

// The coordinates are bottom, top, left and right. The pen is on by default, so cases without a
// line pass 0 explicitly.
std::unique_ptr<VectorRectangle> Rectangle(u8 fill, u8 line = 1) {
  auto r = std::make_unique<VectorRectangle>(0, 10, 0, 20);
  r->Fill.FillStyle = fill;
  r->Line.LineStyle = line;
  return r;
}

template <class Curve>
std::unique_ptr<Curve> PointsOf(int n) {
  auto c = std::make_unique<Curve>(n);
  // The points zigzag as (0, 0), (1, 1), (2, 0), (3, 1). Each x equals the point's index, so the
  // expected text shows which points were used and in what order.
  for (int i = 0; i < n; ++i) c->Points[i] = {static_cast<float>(i), static_cast<float>(i % 2)};
  return c;
}

struct Case {
  const char* name;
  // The object is built only when its case runs, and the function type lets each lambda return its
  // own class of object.
  std::function<std::unique_ptr<VectorObject>()> make;
  // Without a state, Export writes the outline and a stroke but no fill, colour or pen settings.
  bool withState;
  std::string expected;
};

TEST(VectorExport, ObjectsToPostScript) {
  const std::string line1 = "\n1.00 setlinewidth";
  // With a line, the fill is wrapped in gsave and grestore, because fill consumes the path that
  // stroke still needs. Without one, a solid fill uses up the path itself, while a hatch works in
  // its saved state and has to drop the remaining path with newpath. Slanted hatches start or end
  // beyond the box by its height so that they reach the corners: rising right runs from 0 - 10 =
  // -10 to 20, rising left from 0 to 20 + 10 = 30.
  const Case cases[] = {
      {"rectangle without state", [] { return Rectangle(1); }, false, std::string(kSquare) + "\nstroke"},
      {"rectangle, no fill", [] { return Rectangle(0); }, true, std::string(kSquare) + "\nstroke"},
      {"no fill, no line: the path is dropped", [] { return Rectangle(0, 0); }, true,
       "\n[]0 setdash" + std::string(kSquare) + "\nnewpath"},
      {"solid with line", [] { return Rectangle(1); }, true,
       std::string(kSquare) + "\ngsave\n0 0 0 setrgbcolor\nfill grestore\nstroke"},
      {"solid without line", [] { return Rectangle(1, 0); }, true,
       "\n[]0 setdash" + std::string(kSquare) + "\n0 0 0 setrgbcolor\nfill"},
      {"solid with background",
       [] {
         // 129 is style 1 plus the bit 0x80, which paints the background first and the foreground
         // over it. Each of the two fills has its own saved state, so the path lasts until the
         // stroke.
         auto r = Rectangle(129);
         r->Fill.Background = {128, 128, 128};
         return r;
       },
       true,
       std::string(kSquare) +
           "\ngsave\n0.5 0.5 0.5 setrgbcolor\nfill grestore\ngsave\n0 0 0 setrgbcolor\nfill grestore\nstroke"},
      {"rising right, line", [] { return Rectangle(2); }, true,
       std::string(kSquare) +
           "\ngsave clip newpath 0 setlinewidth\n\n0 0 0 setrgbcolor\n-10.00 2.8 20.00 {0.00 moveto 10.00 10.00 "
           "rlineto}for\nstroke grestore\nstroke"},
      {"hatch without line stays in its saved state", [] { return Rectangle(8, 0); }, true,
       "\n[]0 setdash" + std::string(kSquare) +
           "\ngsave clip newpath 0 setlinewidth\n\n0 0 0 setrgbcolor\n0.00 2.0 20.00 {0.00 moveto 0 10.00 "
           "rlineto}for\nstroke grestore\nnewpath"},
      {"rising left", [] { return Rectangle(28); }, true,
       std::string(kSquare) +
           "\ngsave clip newpath 0 setlinewidth\n\n0 0 0 setrgbcolor\n0.00 11.4 30.00 {0.00 moveto -10.00 10.00 "
           "rlineto}for\nstroke grestore\nstroke"},
      {"crossed", [] { return Rectangle(5); }, true,
       std::string(kSquare) +
           "\ngsave clip newpath 0 setlinewidth\n\n0 0 0 setrgbcolor\n-10.00 2.8 20.00 {0.00 moveto 10.00 10.00 "
           "rlineto}for\n0.00 2.8 30.00 {0.00 moveto -10.00 10.00 rlineto}for\nstroke grestore\nstroke"},
      {"horizontal", [] { return Rectangle(22); }, true,
       std::string(kSquare) +
           "\ngsave clip newpath 0 setlinewidth\n\n0 0 0 setrgbcolor\n0.00 8.0 10.00 {0.00 exch moveto 20.00 0 "
           "rlineto}for\nstroke grestore\nstroke"},
      {"grid", [] { return Rectangle(23); }, true,
       std::string(kSquare) +
           "\ngsave clip newpath 0 setlinewidth\n\n0 0 0 setrgbcolor\n0.00 2.0 10.00 {0.00 exch moveto 20.00 0 "
           "rlineto}for\n0.00 2.0 20.00 {0.00 moveto 0 10.00 rlineto}for\nstroke grestore\nstroke"},
      {"dots", [] { return Rectangle(12); }, true,
       std::string(kSquare) +
           "\ngsave clip newpath 0 setlinewidth\n\n0 0 0 setrgbcolor\n[0.5 7.5] 0 setdash\n 0.00 8.0 20.00 {0.00 "
           "moveto 0 10.00 rlineto 4.00 -14.00 rmoveto 0 14.00 rlineto}for\nstroke grestore\nstroke"},
      {"plaid", [] { return Rectangle(110); }, true,
       std::string(kSquare) +
           "\ngsave clip newpath 0 setlinewidth\n\n0 0 0 setrgbcolor\n0.00 10.0 10.00 {0.00 exch moveto 20.00 0 "
           "rlineto 0 1.67 rmoveto -20.00 0 rlineto 0 1.67 rmoveto 20.00 0 rlineto}for\n0.00 10.0 20.00 {0.00 moveto 0 "
           "10.00 rlineto 1.67 0 rmoveto 0 -10.00 rlineto 1.67 0 rmoveto 0 10.00 rlineto}for\nstroke grestore\nstroke"},
      {"state's hatch spacing", [] { return Rectangle(98); }, true,
       std::string(kSquare) +
           "\ngsave clip newpath 0 setlinewidth\n\n0 0 0 setrgbcolor\n0.00 1.0 20.00 {0.00 moveto 0 10.00 "
           "rlineto}for\nstroke grestore\nstroke"},
      {"named pattern", [] { return Rectangle(113); }, true,
       std::string(kSquare) +
           "\ngsave clip\n[/Pattern /DeviceRGB] setcolorspace\n0 0 0 BrickFill setpattern\nfill\ngrestore\nstroke"},
      {"named pattern without line", [] { return Rectangle(37, 0); }, true,
       "\n[]0 setdash" + std::string(kSquare) +
           "\ngsave clip\n[/Pattern /DeviceRGB] setcolorspace\n0 0 0 BoxFill1 setpattern\nfill\ngrestore\nnewpath"},
      {"unknown fill code", [] { return Rectangle(50); }, true, std::string(kSquare) + "\nstroke"},
      {"dashed",
       [] {
         // Style and width both differ from the state, so both are written, the dash before the
         // width.
         auto r = Rectangle(0, 4);
         r->Line.Width = 1;
         return r;
       },
       true, "\n[8 3 2 3]0 setdash" + line1 + kSquare + "\nstroke"},
      {"rounded, equal radii", [] { return std::make_unique<VectorRoundRect>(0, 10, 0, 20, 2, 2); }, false,
       "\nnewpath\n18.00 0.00 moveto\n18.00 2.00 2.00 270 0 arc\n18.00 8.00 2.00 0 90 arc\n2.00 8.00 2.00 90 180 "
       "arc\n2.00 2.00 2.00 180 270 arc\nclosepath\nstroke"},
      {"rounded, radius y twice x", [] { return std::make_unique<VectorRoundRect>(0, 10, 0, 20, 2, 4); }, false,
       "\ngsave\n0 0.00 translate\n1 2.000 scale\nnewpath\n18.00 0.00 moveto\n18.00 2.00 2.00 270 0 arc\n18.00 3.00 "
       "2.00 0 90 arc\n2.00 3.00 2.00 90 180 arc\n2.00 2.00 2.00 180 270 arc\nclosepath\nstroke\ngrestore"},
      {"rounded, zero width is a rectangle", [] { return std::make_unique<VectorRoundRect>(0, 10, 5, 5, 2, 4); }, false,
       "\nnewpath\n5.00 0.00 moveto\n5.00 10.00 lineto\n5.00 10.00 lineto\n5.00 0.00 lineto\nclosepath\nstroke"},
      {"ellipse", [] { return std::make_unique<VectorEllipse>(0, 10, 20, 0); }, false,
       "\nnewpath\n10.00 5.00 10.00 5.00 0 360 DrawEllipse\nstroke"},
      {"pie",
       [] {
         auto p = std::make_unique<VectorPie>(0, 10, 20, 0);
         // The start angle stays 0. The path starts at the centre (10, 5), so that closepath joins
         // the end of the arc back to it and forms the wedge.
         p->EndAngle = 90;
         return p;
       },
       false, "\nnewpath\n10.00 5.00 moveto\n10.00 5.00 10.00 5.00 0 90 DrawEllipse\nclosepath\nstroke"},
      {"placed ellipse",
       [] {
         auto e = std::make_unique<VectorEllipse>(0, 10, 20, 0);
         // The turn goes around the ellipse's own centre: move there, rotate by 30, move back. The
         // ellipse owns this placement, and the saved state is closed after the stroke.
         e->Placement = new PsTransform{10, 5, 30, 0, 0, 1, 1};
         return e;
       },
       false,
       "\ngsave\n10.00 5.00 translate\n30.00 rotate\n-10.00 -5.00 translate\nnewpath\n10.00 5.00 10.00 5.00 0 360 "
       "DrawEllipse\nstroke\ngrestore"},
      {"closed polyline",
       [] {
         auto p = PointsOf<VectorPolyLine>(3);
         p->Closed = 1;
         return p;
       },
       false, "\nnewpath\n0.00 0.00 moveto\n1.00 1.00 lineto\n2.00 0.00 lineto\nclosepath\nstroke"},
      {"polyline of one point", [] { return PointsOf<VectorPolyLine>(1); }, false, ""},
      {"polygon without line and fill",
       [] {
         // A polygon with nothing to draw writes no text at all, unlike the rectangle, which
         // writes its outline and then drops it.
         auto p = PointsOf<VectorPolygon>(3);
         p->Line.LineStyle = 0;
         p->Fill.FillStyle = 0;
         return p;
       },
       true, ""},
      {"closed polygon with hatch over its points' box",
       [] {
         // The hatch covers the box of the points alone, x 0 to 2 and a height of 1, without room
         // for the pen.
         auto p = PointsOf<VectorPolygon>(3);
         p->Closed = 1;
         p->Fill.FillStyle = 9;
         return p;
       },
       true,
       "\nnewpath\n0.00 0.00 moveto\n1.00 1.00 lineto\n2.00 0.00 lineto\nclosepath\ngsave clip newpath 0 "
       "setlinewidth\n\n0 0 0 setrgbcolor\n0.00 4.0 2.00 {0.00 moveto 0 1.00 rlineto}for\nstroke grestore\nstroke"},
      {"curve of 4 points", [] { return PointsOf<VectorCurve>(4); }, false,
       "\nnewpath\n0.00 0.00 moveto\n1.00 1.00 2.00 0.00 3.00 1.00 curveto\nstroke"},
      {"curve of 7 points", [] { return PointsOf<VectorCurve>(7); }, false,
       "\nnewpath\n0.00 0.00 moveto\n1.00 1.00 2.00 0.00 3.00 1.00 curveto\n4.00 0.00 5.00 1.00 6.00 0.00 "
       "curveto\nstroke"},
      {"curve of 6 points: anchors in the middle of their groups", [] { return PointsOf<VectorCurve>(6); }, false,
       "\nnewpath\n1.00 1.00 moveto\n2.00 0.00 3.00 1.00 4.00 0.00 curveto\nstroke"},
      {"curve of 9 points", [] { return PointsOf<VectorCurve>(9); }, false,
       "\nnewpath\n1.00 1.00 moveto\n2.00 0.00 3.00 1.00 4.00 0.00 curveto\n5.00 1.00 6.00 0.00 7.00 1.00 "
       "curveto\nstroke"},
      {"curve of 5 points is a polyline", [] { return PointsOf<VectorCurve>(5); }, false,
       "\nnewpath\n0.00 0.00 moveto\n1.00 1.00 lineto\n2.00 0.00 lineto\n3.00 1.00 lineto\n4.00 0.00 lineto\nstroke"},
      {"filled curve closes",
       [] {
         // The number of points chooses the layout. Counts such as 4 and 7 start at point 0 and
         // take three more per segment. Counts divisible by three, such as 6, form groups with the
         // anchor in the middle, so the curve runs from point 1 to point 4. Five points fit
         // neither and are drawn as straight lines. A filled curve is closed even though Closed is
         // not set.
         auto c = PointsOf<VectorCurve>(4);
         c->Fill.FillStyle = 1;
         return c;
       },
       true,
       "\nnewpath\n0.00 0.00 moveto\n1.00 1.00 2.00 0.00 3.00 1.00 curveto\nclosepath\ngsave\n0 0 0 "
       "setrgbcolor\nfill grestore\nstroke"},
  };
  for (const Case& c : cases) {
    PsState state;
    // This matches the line style of most cases, so they write no dash. Objects with style 0
    // differ from it and begin with []0 setdash.
    state.LineStyle = 1;
    const std::unique_ptr<VectorObject> object = c.make();
    const DynString out = object->Export(c.withState ? &state : nullptr);
    EXPECT_EQ(std::string(out.Text()), c.expected) << c.name;
  }
}

TEST(VectorExport, SolidFillWithoutLineWritesThePenAgainForTheNextStroke) {
  PsState state;
  state.LineStyle = 1;
  VectorImage image;
  // The image takes ownership of the released objects and draws them in order with one shared
  // state.
  image.AddObject(Rectangle(1, 0).release());
  image.AddObject(Rectangle(0, 1).release());
  const DynString out = image.Export(&state);
  // The fill sets PostScript's current colour, so the pen colour must be written again before the
  // next stroke although both are black. The dash is repeated too, because the style goes from 0
  // back to 1, even though both draw a solid line.
  EXPECT_EQ(std::string(out.Text()), "\n[]0 setdash" + std::string(kSquare) +
                                         "\n0 0 0 setrgbcolor\nfill\n0 0 0 setrgbcolor\n[]0 setdash" + kSquare +
                                         "\nstroke");
}

TEST(VectorExport, PathJoinsItsObjectsIntoOneOutlineAndFillsTheirBox) {
  auto path = std::make_unique<VectorPath>();
  path->Fill.FillStyle = 8;
  path->Closed = 1;
  auto first = PointsOf<VectorPolyLine>(2);
  auto second = PointsOf<VectorPolyLine>(3);
  // The second line starts at (0, 0), but that point is left out of the joined outline: drawing
  // goes on from the end of the first line straight to its point 1.
  second->Points[2] = {4, 6};
  path->AddObject(first.release());
  path->AddObject(second.release());
  PsState state;
  state.LineStyle = 1;
  const DynString out = path->Export(&state);
  // The points span x 0 to 4 and y 0 to 6. Half a pen width on each side gives the hatch from
  // -0.50 to 4.50 and the height 7.00.
  EXPECT_EQ(std::string(out.Text()),
            "\nnewpath\n0.00 0.00 moveto\n1.00 1.00 lineto\n1.00 1.00 lineto\n4.00 6.00 lineto\nclosepath\ngsave clip "
            "newpath 0 setlinewidth\n\n0 0 0 setrgbcolor\n-0.50 2.0 4.50 {-0.50 moveto 0 7.00 rlineto}for\nstroke "
            "grestore\nstroke");
  // The nesting level must return to 0, or later objects would be treated as parts of a path.
  EXPECT_EQ(state.PathLevel, 0);
  // Written to a file, the path streams the same text.
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* file = open_memstream(&buffer, &size);
  // The state used above already holds these settings, so only a fresh one can produce the same
  // text again.
  PsState fresh;
  fresh.LineStyle = 1;
  path->WriteToFile(file, &fresh);
  // The buffer and its size are final only after the stream is closed, and the caller then frees
  // the buffer.
  std::fclose(file);
  EXPECT_EQ(std::string(buffer, size), out.Text());
  std::free(buffer);
}

// An outline filled by the even-odd rule keeps the holes of its overlapping contours, in a plain fill
// and in the clip of a hatch.
TEST(VectorExport, EvenOddFillsAndClipsByThatRule) {
  for (const u8 style : {u8{1}, u8{8}}) {
    VectorPath path;
    path.Fill.FillStyle = style;
    path.Fill.EvenOdd = 1;
    path.AddObject(PointsOf<VectorPolyLine>(3).release());
    PsState state;
    const std::string out = path.Export(&state).Text();
    EXPECT_NE(out.find(style == 1 ? "\neofill" : "gsave eoclip newpath"), std::string::npos) << out;
    // Neither search matches the even-odd operators: in " eoclip" the space comes before "eo", and
    // in "\neofill" the line feed does.
    EXPECT_EQ(out.find(" clip"), std::string::npos) << out;
    EXPECT_EQ(out.find("\nfill"), std::string::npos) << out;
  }
}

TEST(VectorExport, ShapesInsideAPathLeaveTheNextObjectItsOwnStart) {
  // An ellipse draws itself and leaves no current point: the line after it starts with a moveto
  // (a bare lineto is a nocurrentpoint error in PostScript).
  VectorPath path;
  path.Fill.FillStyle = 0;
  // The pointer is kept so that the fill can be switched off before the path takes ownership of
  // the ellipse.
  auto* ellipse = new VectorEllipse(0, 2, 2, 0);
  ellipse->Fill.FillStyle = 0;
  path.AddObject(ellipse);
  path.AddObject(PointsOf<VectorPolyLine>(2).release());
  // The second line joins the first, so its starting point is skipped and there is just one moveto
  // after the ellipse.
  path.AddObject(PointsOf<VectorPolyLine>(2).release());
  PsState state;
  state.LineStyle = 1;
  const std::string out = path.Export(&state).Text();
  EXPECT_NE(out.find("DrawEllipse\nstroke\nnewpath\n0.00 0.00 moveto\n1.00 1.00 lineto\n1.00 1.00 lineto\nstroke"),
            std::string::npos)
      << out;
}

TEST(VectorExport, ArcAnglesStayWithinOneTurn) {
  // Only a sweep of more than 360 degrees is changed. From 30 to 700 is 670 degrees, so the end
  // becomes 30 + 360 = 390. For -18617 the start is first brought into one turn, -18617 + 52 * 360
  // = 103, and the end becomes 463. An exact turn from -90 to 270 and an end below the start stay
  // as given.
  const struct {
    int start, end;
    const char* angles;
  } cases[] = {{0, 360, " 0 360 "},
               {-90, 270, " -90 270 "},
               {30, 700, " 30 390 "},
               {-18617, 16711, " 103 463 "},
               {400, 10, " 400 10 "}};
  for (const auto& c : cases) {
    VectorEllipse ellipse(0, 2, 2, 0);
    ellipse.StartAngle = c.start;
    ellipse.EndAngle = c.end;
    EXPECT_NE(std::string(ellipse.Export(nullptr).Text()).find(std::string(c.angles) + "DrawEllipse"),
              std::string::npos)
        << c.start << " " << c.end;
  }
}

TEST(VectorExport, PatternFillsReportTheirPrologPart) {
  u32 features = 0;
  Rectangle(37)->PrologFeatures(features);
  EXPECT_EQ(features, 0x20u);
  auto path = std::make_unique<VectorPath>();
  path->Fill.FillStyle = 121;
  path->AddObject(new VectorEllipse(0, 1, 1, 0));
  // The bits are only ever added, so the value is cleared before each object is asked.
  features = 0;
  path->PrologFeatures(features);
  // A path reports its own fill pattern together with what its objects need, here the ellipse
  // procedure.
  EXPECT_EQ(features, 0x80000u | PrologDrawEllipse);
  auto curve = PointsOf<VectorCurve>(4);
  // The background bit 0x80 is ignored when the pattern is looked up, so the result is the flag of
  // code 108.
  curve->Fill.FillStyle = 108 | 0x80;
  features = 0;
  curve->PrologFeatures(features);
  EXPECT_EQ(features, 0x80u);
  // Each named pattern has a bit of its own, doubling from one listed code to the next. Code 110
  // lies between them but gives 0, since that plaid is drawn with plain lines and needs no
  // procedure; solid fill and 122 give 0 as well.
  const struct {
    u8 code;
    u32 flag;
  } flags[] = {{37, 0x20},     {107, 0x40},    {108, 0x80},    {109, 0x100},  {111, 0x200},  {112, 0x400},
               {113, 0x800},   {114, 0x1000},  {115, 0x2000},  {116, 0x4000}, {117, 0x8000}, {118, 0x10000},
               {119, 0x20000}, {120, 0x40000}, {121, 0x80000}, {1, 0},        {110, 0},      {122, 0}};
  for (const auto& f : flags) EXPECT_EQ(FillStylePrologFlag(f.code), f.flag) << int{f.code};
}

TEST(VectorExport, InvertOnEqualInvertsTheForegroundOnce) {
  PsState state;
  state.LineStyle = 1;
  // With foreground and background both white the shape could not be seen, so the foreground is
  // inverted, 255 to 0, and drawn black. The flag is cleared by this use, so the next object keeps
  // its colours.
  state.InvertOnEqual = 1;
  auto r = Rectangle(1);
  r->Fill.Foreground = {255, 255, 255};
  r->Fill.Background = {255, 255, 255};
  const DynString out = r->Export(&state);
  EXPECT_NE(std::string(out.Text()).find("\n0 0 0 setrgbcolor\nfill"), std::string::npos) << out.Text();
  EXPECT_EQ(state.InvertOnEqual, 0);
}

TEST(VectorExport, PsAppendRgbHasNoLineFeed) {
  DynString out;
  // The caller supplies any separator before the colour. Components are scaled to 0 to 1 and
  // shortened, so 128 / 255 = 0.502 is written as 0.5.
  PsAppendRgb(out, {255, 128, 0});
  EXPECT_STREQ(out.Text(), "1 0.5 0 setrgbcolor");
}

}  // namespace
