// Boxes, point tests, transforms, clones and list surgery of drawing objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "images/VectorImage.h"
#include "images/vector/CoordTransform.h"
#include "images/vector/PolyLines.h"
#include "images/vector/Shapes.h"
#include "images/vector/VectorRaster.h"
#include "images/vector/VectorText.h"

namespace {

TEST(Geometry, AnglesAndTurnedBoxes) {
  // Both ends of the range can come back: 180 stays 180, while 540 becomes -180. Other angles
  // shift by whole turns, such as 725 - 720 = 5.
  const struct {
    float in, out;
  } angles[] = {{-190, 170}, {190, -170}, {540, -180}, {180, 180}, {-180, -180}, {725, 5}, {10, 10}};
  for (const auto& a : angles) EXPECT_FLOAT_EQ(NormalizeAngle(a.in), a.out) << a.in;

  FloatBBox box;
  // The rectangle turns about its centre (1, 0.5), so its half extents 1 and 0.5 change places: x
  // covers 1 ± 0.5 and y covers 0.5 ± 1.
  ExtendBoxByRect(box, 90, 0, 0, 2, 1);
  EXPECT_NEAR(box.MinX, 0.5, 1e-9);
  EXPECT_NEAR(box.MaxX, 1.5, 1e-9);
  EXPECT_NEAR(box.MinY, -0.5, 1e-9);
  EXPECT_NEAR(box.MaxY, 1.5, 1e-9);
  FloatBBox negative;
  // Negative sizes extend toward smaller coordinates: 10 - 4 = 6 is the left edge and the starting
  // point 10 stays the upper one.
  ExtendBoxByRect(negative, 0, 10, 10, -4, -2);
  EXPECT_EQ(negative.MinX, 6);
  EXPECT_EQ(negative.MaxY, 10);

  // The first index selects the coordinate and the second the point, so the two assignments below
  // give point 1 the position (-3, 7).
  FloatMatrix points(2, 2);
  *points.Element(0, 1) = -3;
  *points.Element(1, 1) = 7;
  FloatBBox fromMatrix;
  ExtendBoxByMatrixPoints(fromMatrix, points);
  EXPECT_EQ(fromMatrix.MinX, -3);
  EXPECT_EQ(fromMatrix.MaxY, 7);

  FloatBBox other{0, 2, 0, 1};
  // The flip maps y to 10 - y, so the lower edge 0 becomes 10 and the upper edge 1 becomes 9. The
  // mapped box has to sort its edges again.
  FlipYTransform flip(10);
  FloatBBox mapped;
  ExtendBoxByTransformedBox(mapped, &flip, other);
  EXPECT_EQ(mapped.MinY, 9);
  EXPECT_EQ(mapped.MaxY, 10);
}

TEST(Geometry, ObjectsGrowBoxesByTheirExtentAndPen) {
  // The rectangle takes bottom, top, left and right. An unset pen counts as width 1 and adds half
  // of it on each side, hence -0.5 and 20.5. The raster is given by its centre and size and has no
  // pen, so 100 ± 10 and 50 ± 5 are its exact edges.
  const struct {
    const char* name;
    std::unique_ptr<VectorObject> object;
    FloatBBox box;
  } cases[] = {
      {"rectangle with the pen unset", std::make_unique<VectorRectangle>(0, 10, 0, 20), {-0.5, 20.5, -0.5, 10.5}},
      {"ellipse", std::make_unique<VectorEllipse>(0, 10, 20, 0), {-0.5, 20.5, -0.5, 10.5}},
      {"placed raster", std::make_unique<VectorRaster>(nullptr, 100, 50, 20, 10, 0), {90, 110, 45, 55}},
  };
  for (const auto& c : cases) {
    FloatBBox box;
    c.object->CalcBBox(box);
    EXPECT_NEAR(box.MinX, c.box.MinX, 1e-4) << c.name;
    EXPECT_NEAR(box.MaxX, c.box.MaxX, 1e-4) << c.name;
    EXPECT_NEAR(box.MinY, c.box.MinY, 1e-4) << c.name;
    EXPECT_NEAR(box.MaxY, c.box.MaxY, 1e-4) << c.name;
  }
  VectorCurve curve(4);
  // Half the pen width is added on each side: the control point at y 9 gives 10, and the points
  // left at zero give -1.
  curve.Line.Width = 2;
  curve.Points[1] = {5, 9};  // a control point: the curve bulges toward it
  curve.Points[3] = {6, 0};
  FloatBBox box;
  curve.CalcBBox(box);
  EXPECT_EQ(box.MaxY, 10);
  EXPECT_EQ(box.MinX, -1);

  TextContainer text;
  PsState state;
  state.FontSize = 10;
  text.AddText("mil", "F", state);
  FloatBBox textBox;
  text.CalcBBox(textBox);
  EXPECT_FALSE(textBox.IsEmpty());
  // The width at size 10 is 13.89, and the box scales it by 2.66, the same factor that makes an
  // exported font of size 10 read 26.60.
  EXPECT_NEAR(textBox.MaxX - textBox.MinX, 13.89 * 2.66, 1e-3);

  // A turned raster reaches with its corners beyond its right and top points.
  VectorRaster turned(nullptr, 0, 0, 20, 10, 0);
  FloatBBox raster;
  // The elements set below form a quarter turn that takes (x, y) to (-y, x). The right point (10,
  // 0) goes to (0, 10) and the top point (0, 5) to (-5, 0), so width and height trade places.
  MatrixTransform rotate;
  *rotate.Matrix.Element(0, 0) = 0;
  *rotate.Matrix.Element(1, 0) = -1;
  *rotate.Matrix.Element(0, 1) = 1;
  *rotate.Matrix.Element(1, 1) = 0;
  turned.Transform(rotate);
  turned.CalcBBox(raster);
  EXPECT_NEAR(raster.MaxY - raster.MinY, 20, 1e-4);
  EXPECT_NEAR(raster.MaxX - raster.MinX, 10, 1e-4);
}

TEST(Geometry, PointTests) {
  VectorRectangle rectangle(0, 10, 20, 0);  // left > right
  // Scaling by 1 moves nothing, but Transform also puts the swapped left and right edges in order,
  // which the tests below rely on.
  ScaleTransform identity(1);
  rectangle.Transform(identity);
  EXPECT_LE(rectangle.Left, rectangle.Right);
  // A point on the border gives 1, one in the filled interior 2 and one outside 0. Without a fill
  // the interior no longer counts as hit.
  EXPECT_EQ(rectangle.IsInside(0, 0), 1);
  EXPECT_EQ(rectangle.IsInside(10, 5), 2);
  EXPECT_EQ(rectangle.IsInside(30, 5), 0);
  rectangle.Fill.FillStyle = 0;
  EXPECT_EQ(rectangle.IsInside(10, 5), 0);

  VectorPolygon square(4);
  const FloatPoint corners[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  std::copy(corners, corners + 4, square.Points);
  EXPECT_EQ(square.IsInside(2, 2), 0);  // not closed
  square.Closed = 1;
  const struct {
    float x, y;
    int inside;
  } points[] = {{2, 2, 2}, {5, 2, 4}, {-1, 2, 0}, {5, 0, 0}};
  for (const auto& p : points) EXPECT_EQ(square.IsInside(p.x, p.y), p.inside) << p.x << "," << p.y;
}

TEST(Geometry, Transforms) {
  float x = 10, y = -4;
  ScaleTransform(0.5f).TransformPoint(x, y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, -2);
  FlipYTransform flip(100);
  x = 3, y = 30;
  flip.TransformPoint(x, y);
  EXPECT_EQ(y, 70);
  // The flip is its own inverse: 100 - 30 = 70 and 100 - 70 = 30.
  flip.TransformPoint(x, y);
  EXPECT_EQ(y, 30);
  AffineTransform move;
  move.E = 5;
  move.F = -2;
  x = 1, y = 1;
  move.TransformPoint(x, y);
  EXPECT_EQ(x, 6);
  EXPECT_EQ(y, -1);
  // The values set here make a quarter turn that takes (1, 0) to (0, 1).
  AffineTransform turn;
  turn.A = turn.B = 0;
  turn.C = -1;
  turn.D = 1;
  x = 1, y = 0;
  turn.TransformPoint(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 1);
  // A new MatrixTransform is the identity. Setting element (3, 0) adds a shift along x alone, so 2
  // + 7 = 9 while y stays 3.
  MatrixTransform matrix;
  x = 2, y = 3;
  matrix.TransformPoint(x, y);
  EXPECT_EQ(x, 2);
  *matrix.Matrix.Element(3, 0) = 7;
  matrix.TransformPoint(x, y);
  EXPECT_EQ(x, 9);
  EXPECT_EQ(y, 3);

  VectorRoundRect round(0, 10, 0, 20, 2, 3);
  ScaleTransform twice(2);
  round.Transform(twice);
  EXPECT_EQ(round.Right, 40);
  EXPECT_FLOAT_EQ(round.RadiusX, 4);
  EXPECT_FLOAT_EQ(round.RadiusY, 6);

  TextContainer text;
  PsState state;
  state.FontSize = 10;
  text.x = 1;
  text.y = 1;
  text.AddText("a", "F", state);
  // Scaling has to reach both the container's position and the size stored in each run; otherwise
  // the text would move without growing.
  text.Transform(twice);
  EXPECT_EQ(text.x, 2);
  EXPECT_NEAR(text.Runs[0]->Size, 20, 1e-3);

  VectorRectangle owned(0, 1, 0, 1);
  // The rectangle owns this transform and deletes it, so it must come from new. CalcBBox applies
  // it to the edge before adding the pen: 1 * 3 + 0.5 = 3.5, with the pen itself not scaled.
  owned.OwnTransform = new ScaleTransform(3);
  FloatBBox box;
  owned.CalcBBox(box);
  EXPECT_EQ(box.MaxX, 3.5);
  ScaleTransform same(1);
  // Transform folds the object's own transform into its coordinates and then drops it, so that it
  // cannot be applied twice. Top becomes 1 * 3 = 3 even though the new transform changes nothing.
  owned.Transform(same);
  EXPECT_EQ(owned.OwnTransform, nullptr);
  EXPECT_EQ(owned.Top, 3);
}

TEST(Geometry, ClonesKeepWhatTheyCopy) {
  VectorRectangle rectangle(1, 2, 3, 4);
  std::unique_ptr<VectorObject> copy(rectangle.Clone());
  EXPECT_EQ(static_cast<VectorRectangle*>(copy.get())->Left, 3);
  EXPECT_EQ(static_cast<VectorRectangle*>(copy.get())->Right, 4);
  VectorPie pie(0, 1, 1, 0);
  pie.StartAngle = 30;
  pie.EndAngle = 60;
  copy.reset(pie.Clone());
  // A pie must be copied as a pie: a clone made by a base class would lose the kind of shape along
  // with its angles.
  ASSERT_NE(dynamic_cast<VectorPie*>(copy.get()), nullptr);
  EXPECT_EQ(static_cast<VectorPie*>(copy.get())->StartAngle, 30);
  EXPECT_EQ(static_cast<VectorPie*>(copy.get())->EndAngle, 60);
  VectorPolyLine line(2);
  line.Closed = 1;
  copy.reset(line.Clone());
  EXPECT_EQ(static_cast<VectorPolyLine*>(copy.get())->Closed, 1);
  // The copy needs a point array of its own, because two lines sharing one would both change with
  // an edit to either.
  EXPECT_NE(static_cast<VectorPolyLine*>(copy.get())->Points, line.Points);
  VectorPath path;
  path.Fill.FillStyle = 5;
  path.AddObject(new VectorPolyLine(2));
  copy.reset(path.Clone());
  auto* pathCopy = dynamic_cast<VectorPath*>(copy.get());
  ASSERT_NE(pathCopy, nullptr);
  EXPECT_EQ(pathCopy->Fill.FillStyle, 5);
  EXPECT_EQ(pathCopy->ObjectCount, 1u);
  // The cloned children must point to the new path as their owner, not to the path they were
  // copied from.
  EXPECT_EQ(pathCopy->First->Owner, pathCopy);
}

// A shape placed by a transform of its own (a WPG object's, a turned ellipse's) draws in its copy
// where the original draws: a use or a second instance of it must not lose the turn.
TEST(Geometry, ClonesKeepTheirOwnTransform) {
  // Each call allocates a new transform, since each shape deletes the one it is given.
  auto turned = [] {
    auto* turn = new AffineTransform;
    turn->A = turn->B = 0;
    turn->C = -1;
    turn->D = 1;
    turn->E = 50;
    return turn;
  };
  VectorRectangle rectangle(0, 10, 0, 20);
  rectangle.OwnTransform = turned();
  VectorRoundRect round(0, 10, 0, 20, 2, 3);
  round.OwnTransform = turned();
  VectorEllipse ellipse(0, 10, 20, 0);
  ellipse.Placement = new PsTransform;
  ellipse.Placement->Angle = 30;
  ellipse.Placement->TranslateX = 7;
  for (const VectorObject* original : std::initializer_list<const VectorObject*>{&rectangle, &round, &ellipse}) {
    std::unique_ptr<VectorObject> copy(original->Clone());
    // Export changes the state it is passed. With a shared state the second export could leave out
    // settings that the first had already written, so each one gets a fresh state.
    PsState first, second;
    EXPECT_STREQ(copy->Export(&second).Text(), original->Export(&first).Text());
    FloatBBox originalBox, copyBox;
    original->CalcBBox(originalBox);
    copy->CalcBBox(copyBox);
    EXPECT_EQ(copyBox.MinX, originalBox.MinX);
    EXPECT_EQ(copyBox.MaxY, originalBox.MaxY);
  }
  std::unique_ptr<VectorObject> copy(rectangle.Clone());
  auto* copied = static_cast<VectorRectangle*>(copy.get());
  ASSERT_NE(copied->OwnTransform, nullptr);
  EXPECT_NE(copied->OwnTransform, rectangle.OwnTransform);  // owned by each
}

TEST(Geometry, ListsMoveAndReplaceObjects) {
  VectorImage image;
  auto* nested = new VectorList;
  auto* inner = new VectorRectangle(0, 1, 0, 1);
  nested->AddObject(inner);
  image.AddObject(nested);
  // Adding null or the list to itself is ignored, which keeps the count at 1 and the chain free of
  // cycles.
  image.AddObject(nullptr);
  image.AddObject(&image);
  EXPECT_EQ(image.ObjectCount, 1u);
  auto* replacement = new VectorEllipse(0, 1, 1, 0);
  // Replace also searches nested lists. The replaced object was the only one in its list, so both
  // First and Last have to move to the new one. The list owns the replacement, while the old
  // object returns to the caller, who deletes it below.
  EXPECT_TRUE(image.Replace(inner, replacement));
  EXPECT_EQ(nested->First, replacement);
  EXPECT_EQ(nested->Last, replacement);
  EXPECT_FALSE(image.Replace(inner, replacement));
  delete inner;

  VectorList other;
  other.AddObject(new VectorRectangle(0, 1, 0, 1));
  other.AddObject(new VectorRectangle(0, 2, 0, 2));
  PsState state;
  state.FontSize = 3;
  // The objects are appended to those already present, 1 + 2 = 3. They are moved rather than
  // copied, so the source ends empty and each Owner changes; the image also takes over the state.
  image.InitFromList(other, state);
  EXPECT_EQ(image.ObjectCount, 3u);
  EXPECT_EQ(other.ObjectCount, 0u);
  EXPECT_EQ(other.First, nullptr);
  EXPECT_EQ(image.State.FontSize, 3);
  for (VectorObject* object = image.First; object != nullptr; object = object->Next) EXPECT_EQ(object->Owner, &image);

  VectorList swapped;
  // Swapping exchanges the chains and must also redirect the Owner of each object, or the objects
  // would still name the list they left.
  swapped.Swap(image);
  EXPECT_EQ(swapped.ObjectCount, 3u);
  EXPECT_EQ(image.ObjectCount, 0u);
  EXPECT_EQ(swapped.Last->Owner, &swapped);
}

TEST(Geometry, PlacedRasterPoints) {
  VectorRaster straight(nullptr, 100, 50, 20, 10, 0);
  EXPECT_FLOAT_EQ(straight.RightX, 110);
  EXPECT_FLOAT_EQ(straight.TopY, 55);
  // Near 45 degrees the raster's shape divides the box: a square raster gets equal halves.
  Raster2DBase* square = MakeRaster2D(4, 4, 8);
  // With the centre at the origin, the distance of the right point from zero is half the raster's
  // side, which the check below measures.
  VectorRaster diagonal(square, 0, 0, 20, 20, static_cast<float>(M_PI / 4));
  EXPECT_EQ(square->UsageCount, 1);
  const float half = std::hypot(diagonal.RightX, diagonal.RightY);
  EXPECT_NEAR(half, 10 * std::sqrt(0.5) / 2, 1e-4);
  std::unique_ptr<VectorObject> copy(diagonal.Clone());
  // The clone shares the pixels by raising the usage count, and the test leaves freeing them to
  // the two holders.
  EXPECT_EQ(square->UsageCount, 2);
  VectorRaster rect(0, 0, 0, 0, 0);
  // The corners are turned into a centre and two edge points: (0 + 20) / 2 = 10 for the centre,
  // with 20 and 10 as the right and top reach.
  rect.InitRect(0, 10, 20, 0);
  EXPECT_EQ(rect.CentreX, 10);
  EXPECT_EQ(rect.RightX, 20);
  EXPECT_EQ(rect.TopY, 10);
  EXPECT_EQ(rect.ImageType(), 0);
}

// A polyline's box comes from its points' extremes; it must be the box that growing by every point
// and the pen's reach gives, NaN and infinite coordinates and odd pen widths included.
TEST(Geometry, PolyLineBoxAsGrownPointByPoint) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    std::vector<FloatPoint> points;
    float width;
  } cases[] = {
      {{{3, 4}, {-2, 9}, {7, -1}}, -1},
      {{{3, 4}, {-2, 9}, {7, -1}}, 2.5f},
      {{{0, 0}, {-0.0f, -0.0f}}, 0},
      {{{-0.0f, 0}, {0, -0.0f}}, -0.0f},
      {{{nan, 4}, {5, nan}, {1, 2}}, 1},
      {{{nan, nan}, {nan, 1}}, 1},
      {{{inf, 1}, {2, -inf}}, 3},
      {{{inf, inf}}, 3},
      {{{1, 2}, {70000, 80000}}, -1},
      {{{1, 2}, {3, 4}}, inf},
      {{{inf, 2}, {-inf, 4}}, inf},
      {{{1, 2}, {3, 4}}, nan},
      {{{1e30f, -1e30f}, {-1e30f, 1e30f}}, 1e38f},
  };
  // The starting box matters too: an empty one must take its first point, and one that already has
  // an extent must only grow. The all-zero box brings out the sign of zero.
  for (const FloatBBox& start : {FloatBBox{}, FloatBBox{0, 0, 0, 0}, FloatBBox{5, 6, 5, 6}}) {
    for (const auto& c : cases) {
      VectorPolyLine line(static_cast<int>(c.points.size()));
      std::copy(c.points.begin(), c.points.end(), line.Points);
      line.Line.Width = c.width;
      FloatBBox fast = start;
      line.CalcBBox(fast);
      FloatBBox slow = start;
      // A negative width stands for an unset pen, which counts as 1.
      const double reach = c.width < 0 ? 1.0 : c.width;
      for (const FloatPoint& p : c.points) ExtendBoxByPoint(slow, p.x, p.y, reach);
      const double fastEdges[] = {fast.MinX, fast.MaxX, fast.MinY, fast.MaxY};
      const double slowEdges[] = {slow.MinX, slow.MaxX, slow.MinY, slow.MaxY};
      for (int i = 0; i < 4; ++i) {
        // Comparing bytes tells 0 from -0, which == treats as equal, and accepts two NaNs of the
        // same pattern, which == would reject.
        EXPECT_EQ(std::memcmp(&fastEdges[i], &slowEdges[i], sizeof(double)), 0)
            << "case " << &c - cases << " edge " << i << ": " << fastEdges[i] << " against " << slowEdges[i];
      }
    }
  }
}

}  // namespace
