// Path data: each command, its repetition and relative forms, arcs, and the data a path must survive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "images/vector/PolyLines.h"
#include "tests/pictures/svg/SvgRun.h"
#include "tests/support/FreshRun.h"

namespace {

class SvgPathTest : public FreshRunTest {};

// The parts of the path element's outline: "L" and the points of a straight run, "C" and those of a
// curve run ("start c1 c2 end ..."), "M" for a sub-path that begins, "Z" ending the text when the
// last sub-path is closed. Points rounded to 0.0001.
std::string Outline(const SvgRun& run) {
  const auto* path = run.First<VectorPath>();
  if (path == nullptr) return "(none)";
  std::string out;
  char number[32];
  for (const VectorObject* object = path->First; object != nullptr; object = object->Next) {
    const auto* line = dynamic_cast<const VectorPolyLine*>(object);
    if (line == nullptr) continue;
    out += line->PointCount == 1 ? "M" : dynamic_cast<const VectorCurve*>(object) != nullptr ? "C" : "L";
    for (int i = 0; i < line->PointCount; ++i) {
      std::snprintf(number, sizeof number, " %g,%g", std::round(line->Points[i].x * 1e4) / 1e4 + 0.0,
                    std::round(line->Points[i].y * 1e4) / 1e4 + 0.0);
      out += number;
    }
    out += ' ';
  }
  if (path->Closed) out += "Z";
  return out;
}

TEST_F(SvgPathTest, Commands) {
  struct Case {
    const char* d;
    const char* outline;
  };
  const Case cases[] = {
      {"M 0 0 L 10 0 L 10 10 Z", "L 0,0 10,0 10,10 0,0 Z"},
      {"M 0 0 L 10 0 L 10 10", "L 0,0 10,0 10,10 "},
      // Repetition: further pairs of a moveto are linetos; a first relative moveto is absolute.
      {"m 5 5 10 0 0 10", "L 5,5 15,5 15,15 "},
      {"M0,0L10,10,20,20", "L 0,0 10,10 20,20 "},
      {"M 0 0 h 10 v 10 H 0 V 5", "L 0,0 10,0 10,10 0,10 0,5 "},
      {"M0 0 C 0 10 10 10 10 0 c 0 -10 10 -10 10 0", "C 0,0 0,10 10,10 10,0 10,-10 20,-10 20,0 "},
      // S reflects the last second control point; after a line it starts from the current point.
      {"M0 0 C 0 10 10 10 10 0 S 20 -10 20 0", "C 0,0 0,10 10,10 10,0 10,-10 20,-10 20,0 "},
      {"M0 0 L 5 0 S 10 10 10 0", "L 0,0 5,0 C 5,0 5,0 10,10 10,0 "},
      // Q becomes a cubic with controls two thirds of the way; T reflects the quadratic control.
      {"M 0 0 Q 10 10 20 0", "C 0,0 6.6667,6.6667 13.3333,6.6667 20,0 "},
      {"M 0 0 Q 10 10 20 0 T 40 0", "C 0,0 6.6667,6.6667 13.3333,6.6667 20,0 26.6667,-6.6667 33.3333,-6.6667 40,0 "},
      {"M 0 0 q 10 10 20 0 t 20 0", "C 0,0 6.6667,6.6667 13.3333,6.6667 20,0 26.6667,-6.6667 33.3333,-6.6667 40,0 "},
      // Two sub-paths in one outline; after a close the next starts where the last began.
      {"M0 0 h10 v10 z M20 0 h5", "L 0,0 10,0 10,10 0,0 M 20,0 L 20,0 25,0 "},
      {"M0 0 h10 z l 0 5", "L 0,0 10,0 0,0 M 0,0 L 0,0 0,5 "},
      // "nan" keeps the current coordinate; an unknown letter and numbers after Z are stepped over.
      {"M 0 0 L nan 5", "L 0,0 0,5 "},
      {"M 0 0 B 1 2 L 3 4", "L 0,0 3,4 "},
      {"M 0 0 L 10 10 Z 5 5", "L 0,0 10,10 0,0 Z"},
      // An incomplete command ends the data; a moveto alone draws nothing.
      {"M 0 0 L 10 10 L 5", "L 0,0 10,10 "},
      {"M 0 0 10 10 M 3 3", "L 0,0 10,10 "},
      {"M 0 0", "(none)"},
      {"1e39 2 L", "(none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    const auto run = ReadSvg(std::string("<path d='") + c.d + "'/>");
    EXPECT_EQ(Outline(*run), c.outline);
  }
}

TEST_F(SvgPathTest, Arcs) {
  struct Case {
    const char* d;
    int points;       // of the arc's straight run, with its start
    float midX, midY;  // the point halfway
  };
  const Case cases[] = {
      {"M 0 0 A 10 10 0 0 1 20 0", 19, 10, -10},
      {"M 0 0 A 10 10 0 0 0 20 0", 19, 10, 10},
      // Radii too small are scaled up until they reach: the same half circle.
      {"M 0 0 A 1 1 0 0 1 20 0", 19, 10, -10},
      // The large-arc flag takes the long way round a circle that is large enough for both.
      {"M 0 0 A 20 20 0 1 1 20 0", 0, 0, 0},
      // Compact flags: "0110" is the two flags and the x of the end point.
      {"M 0 0 a5 5 0 0110 0", 19, 5, -5},
      // No radius: a straight line; an arc to its own start draws nothing.
      {"M 0 0 A 0 10 0 0 1 20 0", 2, 0, 0},
      {"M 5 5 A 10 10 0 0 1 5 5 L 6 6", 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    const auto run = ReadSvg(std::string("<path d='") + c.d + "'/>");
    const auto* path = run->First<VectorPath>();
    ASSERT_NE(path, nullptr);
    const auto* line = dynamic_cast<const VectorPolyLine*>(path->First);
    ASSERT_NE(line, nullptr);
    if (c.points == 0) {
      // The long way round the centre (10, -17.32): up to its top at y = -37.32.
      float highest = 0;
      for (int i = 0; i < line->PointCount; ++i) highest = std::min(highest, line->Points[i].y);
      EXPECT_NEAR(highest, -37.32, 0.5);
      continue;
    }
    ASSERT_EQ(line->PointCount, c.points);
    if (c.points > 2) {
      EXPECT_NEAR(line->Points[c.points / 2].x, c.midX, 0.01);
      EXPECT_NEAR(line->Points[c.points / 2].y, c.midY, 0.01);
    }
  }
}

TEST_F(SvgPathTest, PaintTransformAndTheCurrentPoint) {
  const auto run = ReadSvg("<path d='M0 0 L 10 0' stroke='red' fill='none' stroke-width='2' "
                           "transform='translate(5 5) scale(2)'/><path d='L 0 10'/>");
  const auto objects = run->Objects();
  ASSERT_EQ(objects.size(), 2u);
  const auto* first = dynamic_cast<const VectorPath*>(objects[0]);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Fill.FillStyle, 0);
  EXPECT_EQ(first->Line.LineStyle, 1);
  EXPECT_FLOAT_EQ(first->Line.Width, 4);
  EXPECT_EQ(Outline(*run), "L 5,5 25,5 ");
  // A path that starts without a moveto goes on from where the last one ended (on its own axes).
  const auto* second = dynamic_cast<const VectorPolyLine*>(dynamic_cast<const VectorPath*>(objects[1])->First);
  ASSERT_NE(second, nullptr);
  EXPECT_FLOAT_EQ(second->Points[0].x, 10);
}

TEST_F(SvgPathTest, ALongPathReadsInOnePass) {
  std::string d = "M0 0";
  while (d.size() < 10u << 20) d += " l1 1 c 1 2 3 4 5 6 q 1 1 2 0 a 3 3 0 0 1 4 4";
  const auto run = ReadSvg("<path d='" + d + "' fill='none' stroke='black'/>");
  ASSERT_NE(run->First<VectorPath>(), nullptr);
  EXPECT_GT(run->First<VectorPath>()->ObjectCount, 1u);
}

}  // namespace
