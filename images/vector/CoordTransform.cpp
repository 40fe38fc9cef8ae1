/*
 * Maps the points of drawings in place, singly or as a list. The base list method calls the
 * virtual single-point method for each point; the scale and the mirror replace it with direct
 * loops, which must give the same results as their single-point forms.
 */
#include "images/vector/CoordTransform.h"

void CoordTransform::TransformPoints(FloatPoint* points, int n) {
  for (int i = 0; i < n; ++i) TransformPoint(points[i].x, points[i].y);
}

void ScaleTransform::TransformPoint(float& x, float& y) {
  x *= Factor;
  y *= Factor;
}

void ScaleTransform::TransformPoints(FloatPoint* points, int n) {
  for (int i = 0; i < n; ++i) {
    points[i].x *= Factor;
    points[i].y *= Factor;
  }
}

void FlipYTransform::TransformPoint(float&, float& y) { y = H - y; }

void FlipYTransform::TransformPoints(FloatPoint* points, int n) {
  for (int i = 0; i < n; ++i) points[i].y = H - points[i].y;
}

void AffineTransform::TransformPoint(float& x, float& y) {
  // Both inputs are saved first, because y is computed from the old x after x is overwritten.
  const long double x0 = x;
  const long double y0 = y;
  x = static_cast<float>(A * x0 + C * y0 + E);
  y = static_cast<float>(D * x0 + B * y0 + F);
}

MatrixTransform::MatrixTransform() : Matrix(4, 4, 0.0f) {
  for (int i = 0; i < 4; ++i) *Matrix.Element(i, i) = 1.0f;
}

void MatrixTransform::TransformPoint(float& x, float& y) {
  const float x0 = x;
  const float y0 = y;
  // Element takes column, then row, so the translation stands in column 3.
  x = *Matrix.Element(0, 0) * x0 + *Matrix.Element(1, 0) * y0 + *Matrix.Element(3, 0);
  y = *Matrix.Element(0, 1) * x0 + *Matrix.Element(1, 1) * y0 + *Matrix.Element(3, 1);
}
