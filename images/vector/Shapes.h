#pragma once
// Rectangles, rounded rectangles, ellipses and pies: shapes given by their bounds.
#include "images/vector/VectorObject.h"

class VectorRectangle : public VectorObject {
 public:
  VectorRectangle(float bottom, float top, float left, float right);
  ~VectorRectangle() override;

  DynString Export(PsState* state) const override;
  // The corners, each with the reach of the pen.
  void CalcBBox(FloatBBox& box) const override;
  void Transform(CoordTransform& transform) override;
  void PrologFeatures(u32& features) const override;
  // 2 inside, 1 on the border, 0 outside or without fill.
  int IsInside(float x, float y) const override;
  VectorObject* Clone() const override;
  void SetAttributesFromState(const PsState& state);

  LineAttributes Line;
  FillAttributes Fill{1};
  CoordTransform* OwnTransform = nullptr;  // owned
  float Bottom;
  float Top;
  float Right;
  float Left;

 protected:
  // The corner through the own transform when there is one.
  void Corner(float x, float y, float& outX, float& outY) const;
  // The pen, fill and own transform into a copy of the shape.
  void CopyInto(VectorRectangle& copy) const;
  DynString ExportRectangle(PsState* state) const;
};

class VectorRoundRect : public VectorRectangle {
 public:
  VectorRoundRect(float bottom, float top, float left, float right, float radiusX, float radiusY);
  DynString Export(PsState* state) const override;
  void Transform(CoordTransform& transform) override;
  VectorObject* Clone() const override;

  float RadiusX;
  float RadiusY;
};

class VectorEllipse : public VectorObject {
 public:
  VectorEllipse(float bottom, float top, float right, float left);
  ~VectorEllipse() override;

  DynString Export(PsState* state) const override;
  void CalcBBox(FloatBBox& box) const override;
  void Transform(CoordTransform& transform) override;
  void PrologFeatures(u32& features) const override;
  VectorObject* Clone() const override;
  void SetAttributesFromState(const PsState& state);

  LineAttributes Line;
  FillAttributes Fill{1};
  PsTransform* Placement = nullptr;  // owned
  int StartAngle = 0;
  int EndAngle = 360;
  float Bottom;
  float Top;
  float Right;
  float Left;

 protected:
  // The export around the path text of the shape.
  DynString ExportShape(PsState* state, bool pie) const;
  // The arc, pen, fill and placement into a copy of the shape.
  void CopyInto(VectorEllipse& copy) const;
};

class VectorPie : public VectorEllipse {
 public:
  using VectorEllipse::VectorEllipse;
  DynString Export(PsState* state) const override;
  VectorObject* Clone() const override;
};
