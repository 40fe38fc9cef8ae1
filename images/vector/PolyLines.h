#pragma once
// Objects made of a list of points: open or closed lines, filled polygons and Bezier curves.
#include "images/vector/VectorObject.h"

class VectorPolyLine : public VectorObject {
 public:
  // n points, contents unset (0, 0); none when n < 1 or storage cannot be had.
  explicit VectorPolyLine(int n);
  // Takes over an array of n points allocated with new[].
  VectorPolyLine(FloatPoint* points, int n);
  VectorPolyLine(const VectorPolyLine& other);
  ~VectorPolyLine() override;

  DynString Export(PsState* state) const override;
  void CalcBBox(FloatBBox& box) const override;
  bool BoxByExtremes(PointExtremes& extremes, double& side) const override;
  void Transform(CoordTransform& transform) override;
  VectorObject* Clone() const override;

  LineAttributes Line;
  int PointCount = 0;
  FloatPoint* Points = nullptr;
  u8 Closed = 0;

 protected:
  // The points as moveto and lineto lines (the first left out inside a path), growing the box.
  void AppendPoints(DynString& out, const PsState* state, FloatBBox* box) const;
};

class VectorPolygon : public VectorPolyLine {
 public:
  using VectorPolyLine::VectorPolyLine;
  VectorPolygon(const VectorPolygon& other);
  DynString Export(PsState* state) const override;
  void PrologFeatures(u32& features) const override;
  // Crossings of the ray toward smaller x, counted in halves: 2 a crossing, 1 through a vertex.
  int IsInside(float x, float y) const override;
  VectorObject* Clone() const override;
  void SetAttributesFromState(const PsState& state);

  FillAttributes Fill{1};
};

// A start point followed by groups (control, control, end), or groups (incoming control, anchor,
// outgoing control); other counts are drawn as a polyline.
class VectorCurve : public VectorPolyLine {
 public:
  using VectorPolyLine::VectorPolyLine;
  VectorCurve(const VectorCurve& other);
  DynString Export(PsState* state) const override;
  // Every point: the curve stays within its control points.
  void CalcBBox(FloatBBox& box) const override;
  void PrologFeatures(u32& features) const override;
  VectorObject* Clone() const override;
  void SetAttributesFromState(const PsState& state);

  FillAttributes Fill{0};
};
