/*
 * Keeps polylines, polygons and curves as point arrays they own, and writes them as PostScript
 * paths. Export at path level 0 first applies the object's attributes to the state, then writes
 * the pen settings, the path and its painting. At levels 1 and 2 the object is part of a larger
 * path, so only its path piece is written; a null state gives path and painting without settings.
 * Polygons and curves build on the polyline's storage, copying and box.
 */
#include "images/vector/PolyLines.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <new>

#include "images/vector/CoordFormat.h"
#include "images/vector/PsExport.h"

namespace {

// Null for a count below 1 as well as when memory fails, so callers must derive their point count
// from the result.
FloatPoint* NewPoints(int n) { return n >= 1 ? new (std::nothrow) FloatPoint[static_cast<std::size_t>(n)] : nullptr; }

FloatPoint* CopyPoints(const FloatPoint* points, int n) {
  FloatPoint* copy = points != nullptr ? NewPoints(n) : nullptr;
  if (copy != nullptr)
    for (int i = 0; i < n; ++i) copy[i] = points[i];
  return copy;
}

// A line whose width is not set is taken to reach as a pen of width 1.
double PenReach(const LineAttributes& line) { return line.Width < 0.0f ? 1.0 : line.Width; }

bool FreeStanding(const PsState* state) { return state == nullptr || state->PathLevel == 0; }

}  // namespace

VectorPolyLine::VectorPolyLine(int n) : Points(NewPoints(n)) { PointCount = Points != nullptr ? n : 0; }

// Takes over the array, which the destructor frees with delete[]; it must come from new[] and have
// no other owner.
VectorPolyLine::VectorPolyLine(FloatPoint* points, int n)
    : PointCount(points != nullptr && n > 0 ? n : 0), Points(points) {}

VectorPolyLine::VectorPolyLine(const VectorPolyLine& other)
    : VectorObject(), Line(other.Line), Points(CopyPoints(other.Points, other.PointCount)), Closed(other.Closed) {
  // When the copy fails the count drops to 0, so no loop runs over a null array.
  PointCount = Points != nullptr ? other.PointCount : 0;
}

VectorPolyLine::~VectorPolyLine() { delete[] Points; }

void VectorPolyLine::AppendPoints(DynString& out, const PsState* state, FloatBBox* box) const {
  if (box != nullptr) ExtendBoxByExtremes(*box, FindExtremes(Points, PointCount));
  if (PointCount < 1) return;
  // Room for every point's line and what follows them at once: grown a step at a time, the text is
  // copied again and again.
  constexpr i64 BytesPerPoint = 2 + 2 * kFixed2Short + 7;
  // A short line takes at most 2 + 24 + 7 = 33 bytes, so 100 points ask for 3428 more. The sum is
  // made in 64 bits and capped, as a huge count would overflow an int.
  out.EnsureCapacity(static_cast<int>(std::min<i64>(out.Length() + BytesPerPoint * PointCount + 128, 0x7FFFFFFF)));
  // At level 2 the outline goes on from the current point, so neither newpath nor point 0 is
  // written.
  if (state == nullptr || state->PathLevel < 2) AppendFixed2(out, "\nnewpath\n", {Points[0].x, Points[0].y}, " moveto");
  for (int i = 1; i < PointCount;) {
    // The run stops at a point whose numbers may be long; that point is written singly below and
    // the next run starts after it, so each round advances by at least one point.
    i += AppendShortPointLines(out, Points + i, PointCount - i, " lineto");
    if (i == PointCount) break;
    AppendFixed2(out, "\n", {Points[i].x, Points[i].y}, " lineto");
    ++i;
  }
}

DynString VectorPolyLine::Export(PsState* state) const {
  DynString out;
  if (Points == nullptr || PointCount < 2) return out;
  // Within a path the settings are left alone, since the whole path is painted at once.
  if (state != nullptr && state->PathLevel == 0) {
    Line.ApplyTo(state);
    PsWritePenSettings(out, *state);
  }
  AppendPoints(out, state, nullptr);
  if (FreeStanding(state)) {
    if (Closed) out += "\nclosepath";
    // With line style 0 the path is dropped by newpath rather than stroked, so it cannot leak into
    // what is drawn next.
    out += (state == nullptr || state->LineStyle != 0) ? "\nstroke" : "\nnewpath";
  }
  return out;
}

void VectorPolyLine::CalcBBox(FloatBBox& box) const {
  PointExtremes extremes;
  double side = 0;
  if (BoxByExtremes(extremes, side)) {
    ExtendBoxByExtremes(box, extremes, side);
    return;
  }
  // Reached only for a pen width that is not finite; each point is then boxed by itself.
  const double reach = PenReach(Line);
  for (int i = 0; i < PointCount; ++i) ExtendBoxByPoint(box, Points[i].x, Points[i].y, reach);
}

bool VectorPolyLine::BoxByExtremes(PointExtremes& extremes, double& side) const {
  // An infinite or NaN reach makes each point's own box of infinities and NaNs, which the extremes
  // do not give.
  side = PenReach(Line);
  if (!std::isfinite(side)) return false;
  extremes = FindExtremes(Points, PointCount);
  return true;
}

void VectorPolyLine::Transform(CoordTransform& transform) {
  if (Points != nullptr) transform.TransformPoints(Points, PointCount);
}

VectorObject* VectorPolyLine::Clone() const { return new VectorPolyLine(*this); }

VectorPolygon::VectorPolygon(const VectorPolygon& other) : VectorPolyLine(other), Fill(other.Fill) {}

void VectorPolygon::SetAttributesFromState(const PsState& state) {
  Line.SetFromState(state);
  Fill.SetFromState(state);
}

DynString VectorPolygon::Export(PsState* state) const {
  DynString out;
  // With neither pen nor fill there is nothing to paint, so nothing is written.
  if (Points == nullptr || PointCount < 1 || (Line.LineStyle == 0 && Fill.FillStyle == 0)) return out;
  if (state != nullptr && state->PathLevel == 0) {
    Line.ApplyTo(state);
    Fill.ApplyTo(state);
    PsWritePenSettings(out, *state);
  }
  FloatBBox box;
  // The box of the bare points is collected along the way because PsStrokeFill takes the figure's
  // extent.
  AppendPoints(out, state, &box);
  if (FreeStanding(state)) {
    if (Closed) out += "\nclosepath";
    PsStrokeFill(static_cast<float>(box.MinX), static_cast<float>(box.MaxX), static_cast<float>(box.MinY),
                 static_cast<float>(box.MaxY), out, state);
  }
  return out;
}

void VectorPolygon::PrologFeatures(u32& features) const { Fill.PrologFeatures(features); }

// Casts a ray from the point towards smaller x and returns twice the number of edges it crosses: 2
// for a plain crossing, 1 for an end point touched. For the square (0, 0), (10, 0), (10, 10), (0,
// 10), the point (5, 5) gives 2 and (15, 5), to its right, gives 4, so the result is a count, not
// a yes or no.
int VectorPolygon::IsInside(float x, float y) const {
  const int n = PointCount;
  if (Points == nullptr || n < 3 || !Closed || Fill.FillStyle == 0) return 0;
  const float eps = 1e-5f;
  const FloatPoint* p = Points;
  int sum = 0;
  bool pending = false;
  int direction = 0;
  for (int i = 0; i + 1 < n; ++i) {
    const FloatPoint& a = p[i];
    const FloatPoint& b = p[i + 1];
    // Level edges are kept out of this branch, as the division by their height would blow up.
    if (std::fabs(a.y - b.y) >= eps) {
      const float u = (y - a.y) / (b.y - a.y);
      const float xi = a.x + u * (b.x - a.x);
      const int edgeDirection = a.y < b.y ? 1 : -1;
      if (x < xi) {
        pending = false;
      } else if (std::fabs(y - a.y) < eps || std::fabs(y - b.y) < eps) {
        // The ray meets an end point: two edges meeting there count once when they go on in the
        // same direction, and not at all when they turn back.
        if (pending) {
          // With the 1 added by the first edge, the pair makes 2, like a plain crossing, or 0 when
          // the outline turns back.
          sum += edgeDirection == direction ? 1 : -1;
          pending = false;
        } else {
          sum += 1;
          pending = true;
        }
        direction = edgeDirection;
      } else {
        pending = false;
        if (u >= 0 && u <= 1) sum += 2;
      }
    } else if (std::fabs(a.y - y) < eps && a.x <= x && b.x <= x && direction == 0) {
      // A level edge on the ray, before any direction is known, takes it from the edge that leads
      // into the first point, or from the nearest earlier edge that is not level. The next edge
      // can then tell whether the outline goes on or turns back.
      const FloatPoint& last = p[n - 1];
      if (p[0].y > last.y)
        direction = 1;
      else if (p[0].y < last.y)
        direction = -1;
      else
        for (int k = n - 2; k >= 1 && direction == 0; --k)
          if (std::fabs(p[k].y - p[k + 1].y) >= eps) direction = p[k].y < p[k + 1].y ? 1 : -1;
      pending = true;
    }
  }
  // The edge from the last point back to the first is not in the loop. When the last point repeats
  // the first, this edge is level and adds nothing.
  const FloatPoint& a = p[n - 1];
  const FloatPoint& b = p[0];
  if (std::fabs(a.y - b.y) >= eps) {
    const float u = (y - a.y) / (b.y - a.y);
    const float xi = a.x + u * (b.x - a.x);
    if (x > xi) {
      if (std::fabs(y - a.y) < eps || std::fabs(y - b.y) < eps)
        sum += 1;
      else if (u >= 0 && u <= 1)
        sum += 2;
    }
  }
  return sum;
}

VectorObject* VectorPolygon::Clone() const { return new VectorPolygon(*this); }

VectorCurve::VectorCurve(const VectorCurve& other) : VectorPolyLine(other), Fill(other.Fill) {}

void VectorCurve::SetAttributesFromState(const PsState& state) {
  Line.SetFromState(state);
  Fill.SetFromState(state);
}

DynString VectorCurve::Export(PsState* state) const {
  const int n = PointCount;
  if (Points == nullptr || n < 2) return DynString();
  // Two layouts are known. With 3k + 1 points the first is the start and each further three are
  // two controls and an end: 7 points make two segments. With a multiple of 3, from 6 up, each
  // three are a control, a curve point and a control, so the curve starts at point 1 and the
  // outermost controls go unused. Other counts, such as 5, are drawn as a polyline.
  const bool standard = (n - 1) % 3 == 0;
  if (!standard && !(n % 3 == 0 && n >= 6)) return VectorPolyLine::Export(state);
  DynString out;
  if (state != nullptr && state->PathLevel == 0) {
    Line.ApplyTo(state);
    if (Fill.FillStyle != 0) Fill.ApplyTo(state);
    PsWritePenSettings(out, *state);
  }
  // Control points are included too; a Bezier segment stays within the hull of its four points, so
  // the box surely holds the curve.
  FloatBBox box;
  const FloatPoint* p = Points;
  const FloatPoint& start = standard ? p[0] : p[1];
  ExtendBoxByPoint(box, start.x, start.y);
  if (state == nullptr || state->PathLevel < 2) AppendFixed2(out, "\nnewpath\n", {start.x, start.y}, " moveto");
  auto segment = [&](const FloatPoint& c1, const FloatPoint& c2, const FloatPoint& end) {
    for (const FloatPoint* q : {&c1, &c2, &end}) ExtendBoxByPoint(box, q->x, q->y);
    AppendFixed2(out, "\n", {c1.x, c1.y, c2.x, c2.y, end.x, end.y}, " curveto");
  };
  if (standard) {
    for (int i = 1; i + 2 < n; i += 3) segment(p[i], p[i + 1], p[i + 2]);
  } else {
    for (int i = 0; i + 5 < n; i += 3) segment(p[i + 2], p[i + 3], p[i + 4]);
  }
  if (FreeStanding(state)) {
    if (Fill.FillStyle == 0) {
      if (Closed) out += "\nclosepath";
      out += (state == nullptr || state->LineStyle != 0) ? "\nstroke" : "\nnewpath";
    } else {
      // A filled curve is closed whatever Closed says, so that its outline follows the filled
      // area.
      out += "\nclosepath";
      PsStrokeFill(static_cast<float>(box.MinX), static_cast<float>(box.MaxX), static_cast<float>(box.MinY),
                   static_cast<float>(box.MaxY), out, state);
    }
  }
  return out;
}

// Uses every stored point, controls included, so the box may be larger than the curve drawn but
// not smaller.
void VectorCurve::CalcBBox(FloatBBox& box) const { VectorPolyLine::CalcBBox(box); }

void VectorCurve::PrologFeatures(u32& features) const { Fill.PrologFeatures(features); }

VectorObject* VectorCurve::Clone() const { return new VectorCurve(*this); }
