#pragma once
// Point transforms applied to whole drawings: a picture scaled down, a WPG object's affine transform,
// an SVG transform matrix, a y axis mirrored within the drawing's box. A transform maps points in
// place; it never allocates and never fails.
#include <new>

#include "images/vector/Geometry.h"
#include "utils/FloatMatrix.h"
#include "utils/typedfs.h"

class CoordTransform {
 public:
  virtual ~CoordTransform() = default;
  virtual void TransformPoint(float& x, float& y) = 0;
  // Maps n points, each as TransformPoint does: a drawing's objects are moved a whole point list at
  // a time, with one call rather than one a point.
  virtual void TransformPoints(FloatPoint* points, int n);
  // A copy for an object that keeps its own transform and is copied (a rectangle a use repeats);
  // null when memory fails.
  virtual CoordTransform* Clone() const = 0;
};

class ScaleTransform : public CoordTransform {
 public:
  explicit ScaleTransform(float factor = 1.0f) : Factor(factor) {}
  void TransformPoint(float& x, float& y) override;
  void TransformPoints(FloatPoint* points, int n) override;
  CoordTransform* Clone() const override { return new (std::nothrow) ScaleTransform(*this); }
  float Factor;
};

// Mirrors y within 0 .. h: h is the sum of the drawing's lowest and highest y.
class FlipYTransform : public CoordTransform {
 public:
  explicit FlipYTransform(float h = 0.0f) : H(h) {}
  void TransformPoint(float& x, float& y) override;
  void TransformPoints(FloatPoint* points, int n) override;
  CoordTransform* Clone() const override { return new (std::nothrow) FlipYTransform(*this); }
  float H;
};

// The transform part of a WPG level-2 object header; only a, b, c, d, e and f map points, the
// angle, flags and anchor are read by the record code.
class AffineTransform : public CoordTransform {
 public:
  AffineTransform() = default;
  AffineTransform(u16 flags, u8 longIdentifiers) : Flags(flags), LongIdentifiers(longIdentifiers) {}
  void TransformPoint(float& x, float& y) override;
  CoordTransform* Clone() const override { return new (std::nothrow) AffineTransform(*this); }

  u16 Flags = 0;
  u8 LongIdentifiers = 0;
  float RotationAngle = 0.0f;
  float A = 1.0f;  // x scale
  float B = 1.0f;  // y scale
  float C = 0.0f;  // x from y
  float D = 0.0f;  // y from x
  double E = 0.0;  // x translation
  double F = 0.0;  // y translation
  float AnchorX = 0.0f;
  float AnchorY = 0.0f;
};

// A 4 x 4 matrix, the identity when made; element (column, row).
class MatrixTransform : public CoordTransform {
 public:
  MatrixTransform();
  void TransformPoint(float& x, float& y) override;
  CoordTransform* Clone() const override { return new (std::nothrow) MatrixTransform(*this); }
  FloatMatrix Matrix;
};
