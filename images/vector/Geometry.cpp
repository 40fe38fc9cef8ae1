/*
 * Grows bounding boxes by turned rectangles, point matrices and transformed boxes, checks that a
 * box can lie on a page, and normalizes angles. The growing functions pass their points to
 * IncludeInBox, so a box only ever widens and must start out empty or already valid.
 */
#include "images/vector/Geometry.h"

#include <cmath>
#include <initializer_list>

#include "images/vector/CoordTransform.h"

void InitBBox(FloatBBox& box) { box = FloatBBox(); }

bool WithinPages(const FloatBBox& box) {
  if (box.IsEmpty()) return true;
  // The test is negated so that NaN, which fails every comparison, is refused along with edges
  // that are too far out.
  for (double edge : {box.MinX, box.MaxX, box.MinY, box.MaxY})
    if (!(std::fabs(edge) <= FarthestCoordinate)) return false;
  return true;
}

float NormalizeAngle(float a) {
  // Shifting by 180 lets whole turns be cut off: 270 becomes 450, less 360 is 90, less 180 is -90.
  if (a > 180.0f) return (a + 180.0f) - 360.0f * std::trunc((a + 180.0f) / 360.0f) - 180.0f;
  if (a < -180.0f) return (a - 180.0f) - 360.0f * std::trunc((a - 180.0f) / 360.0f) + 180.0f;
  return a;
}

void ExtendBoxByRect(FloatBBox& box, double angle, double x, double y, double w, double h) {
  if (w < 0.0) {
    x += w;
    w = -w;
  }
  if (h < 0.0) {
    y += h;
    h = -h;
  }
  // Without a turn two opposite corners give all four edges, and no rounding from sine and cosine
  // creeps in.
  if (std::fabs(angle) < 1e-6) {
    IncludeInBox(box, x, y);
    IncludeInBox(box, x + w, y + h);
    return;
  }
  const double turn = angle * M_PI / 180.0;
  const double c = std::cos(turn);
  const double s = std::sin(turn);
  const double cx = x + w / 2.0;
  const double cy = y + h / 2.0;
  const double corners[4][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
  for (const auto& p : corners)
    IncludeInBox(box, cx + (p[0] - cx) * c - (p[1] - cy) * s, cy + (p[0] - cx) * s + (p[1] - cy) * c);
}

void ExtendBoxByMatrixPoints(FloatBBox& box, const FloatMatrix& points) {
  if (points.Cols() < 2) return;
  for (int row = 0; row < points.Rows(); ++row) IncludeInBox(box, *points.Element(0, row), *points.Element(1, row));
}

void ExtendBoxByTransformedBox(FloatBBox& box, CoordTransform* transform, const FloatBBox& other) {
  float corners[4][2] = {{static_cast<float>(other.MinX), static_cast<float>(other.MinY)},
                         {static_cast<float>(other.MaxX), static_cast<float>(other.MaxY)},
                         {static_cast<float>(other.MinX), static_cast<float>(other.MaxY)},
                         {static_cast<float>(other.MaxX), static_cast<float>(other.MinY)}};
  if (transform == nullptr) {
    IncludeInBox(box, other.MinX, other.MinY);
    IncludeInBox(box, other.MaxX, other.MaxY);
    return;
  }
  // A turn or mirror can make any corner the outermost, so all four are mapped.
  for (auto& p : corners) {
    transform->TransformPoint(p[0], p[1]);
    IncludeInBox(box, p[0], p[1]);
  }
}
