#pragma once
// Bounding boxes of drawings and the angle helper. Boxes are kept in double precision: the EPS
// writer turns them into whole points, and single precision makes a page edge of 792 points read
// as 792.00006, which rounds up to 793.
#include <initializer_list>
#include <limits>

#include "utils/FloatMatrix.h"

class CoordTransform;

struct FloatPoint {
  float x = 0.0f;
  float y = 0.0f;
};

struct FloatBBox {
  double MinX = 65537.0;
  double MaxX = -32767.0;
  double MinY = 65537.0;
  double MaxY = -32767.0;

  bool IsEmpty() const { return MinX > MaxX || MinY > MaxY; }
};

// The empty box: the first point added sets all four edges.
void InitBBox(FloatBBox& box);

// Coordinates beyond this cannot be placed on any page, whatever the scale: they come from numbers
// out of range ("1e39") or transforms multiplied beyond them, and would make a figure's box infinite.
constexpr double FarthestCoordinate = 1e12;
// An empty box, or one whose edges all lie where a page can hold them (none infinite or NaN).
bool WithinPages(const FloatBBox& box);
// A mapped coordinate as a float: one past every page, NaN too, becomes one just past them, which
// WithinPages refuses, rather than an infinity or NaN that no box holds.
inline float BoundedCoordinate(double v) {
  constexpr double past = 2 * FarthestCoordinate;
  if (!(v <= past && v >= -past)) return static_cast<float>(v < 0 ? -past : past);
  return static_cast<float>(v);
}
// The angle in degrees brought into -180 .. 180 (both ends kept as they are).
float NormalizeAngle(float degrees);
// Grows the box by the rectangle at (x, y) of that size turned by angle degrees about its centre;
// negative sizes extend to the left or below.
void ExtendBoxByRect(FloatBBox& box, double angle, double x, double y, double width, double height);
// Grows the box by one point.
inline void IncludeInBox(FloatBBox& box, double x, double y) {
  if (x < box.MinX) box.MinX = x;
  if (x > box.MaxX) box.MaxX = x;
  if (y < box.MinY) box.MinY = y;
  if (y > box.MaxY) box.MaxY = y;
}
// Grows the box by a point and by the square of that side centred on it (a pen's reach). Inline: every
// point of every drawing passes here, for the drawing's extent and again for each object's box.
inline void ExtendBoxByPoint(FloatBBox& box, double x, double y, double side = 0.0) {
  const double half = side / 2.0;
  IncludeInBox(box, x - half, y - half);
  IncludeInBox(box, x + half, y + half);
}
// The smallest and largest x and y of a list of points, each axis apart; a coordinate that is no
// number is passed over, as the box passes it over. An axis with no number at all stays empty
// (Min above Max).
struct PointExtremes {
  float MinX = std::numeric_limits<float>::infinity();
  float MaxX = -std::numeric_limits<float>::infinity();
  float MinY = std::numeric_limits<float>::infinity();
  float MaxY = -std::numeric_limits<float>::infinity();
};
inline PointExtremes FindExtremes(const FloatPoint* points, int n) {
  PointExtremes e;
  for (int i = 0; i < n; ++i) {
    const FloatPoint& p = points[i];
    if (p.x < e.MinX) e.MinX = p.x;
    if (p.x > e.MaxX) e.MaxX = p.x;
    if (p.y < e.MinY) e.MinY = p.y;
    if (p.y > e.MaxY) e.MaxY = p.y;
  }
  return e;
}
// Grows the box as ExtendBoxByPoint with that side grows it by each of the points the extremes are
// of: rounding keeps the order, so the points' smallest x less half the side is the smallest of
// their x less half the side.
inline void ExtendBoxByExtremes(FloatBBox& box, const PointExtremes& e, double side = 0.0) {
  const double half = side / 2.0;
  if (e.MinX <= e.MaxX)
    for (double x : {e.MinX - half, e.MinX + half, e.MaxX - half, e.MaxX + half}) {
      if (x < box.MinX) box.MinX = x;
      if (x > box.MaxX) box.MaxX = x;
    }
  if (e.MinY <= e.MaxY)
    for (double y : {e.MinY - half, e.MinY + half, e.MaxY - half, e.MaxY + half}) {
      if (y < box.MinY) box.MinY = y;
      if (y > box.MaxY) box.MaxY = y;
    }
}
// Grows the box by every point of the matrix: x in column 0, y in column 1, one point a row.
void ExtendBoxByMatrixPoints(FloatBBox& box, const FloatMatrix& points);
// Grows the box by the other box's corners, mapped through the transform when there is one.
void ExtendBoxByTransformedBox(FloatBBox& box, CoordTransform* transform, const FloatBBox& other);
