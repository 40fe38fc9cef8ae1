/*
 * Exports, measures, transforms and copies shapes that are held as four bounds. An export applies
 * the line and fill to the shared PsState, writes the changed pen settings, then the path, and
 * leaves filling and stroking to PsStrokeFill. A rectangle can carry its own transform, which
 * places the corners until Transform folds it into the bounds; an ellipse can carry a placement,
 * which is written ahead of its path. Both are owned raw pointers, so a copy has to be made with
 * Clone, which duplicates them.
 */
#include "images/vector/Shapes.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "images/vector/CoordFormat.h"
#include "images/vector/PsExport.h"

namespace {

// Applies the object's line and fill to the state and writes what changed.
void Apply(const LineAttributes& line, const FillAttributes& fill, PsState* state, DynString& out) {
  // Without a state no pen text is written, and PsStrokeFill then only strokes the path.
  if (state == nullptr) return;
  line.ApplyTo(state);
  fill.ApplyTo(state);
  PsWritePenSettings(out, *state);
}

// A pen of unset (negative) width still marks a point.
double PenReach(const LineAttributes& line) { return line.Width < 0.0f ? 1.0 : line.Width; }

// Maps two opposite corners and puts them back in order, since a transform may flip an axis: with
// y mapped to 100 - y, bottom 10 and top 30 become 90 and 70 and are swapped.
void MapOrdered(CoordTransform& transform, float& bottom, float& top, float& left, float& right) {
  transform.TransformPoint(left, bottom);
  transform.TransformPoint(right, top);
  if (bottom > top) std::swap(bottom, top);
  if (left > right) std::swap(left, right);
}

}  // namespace

VectorRectangle::VectorRectangle(float bottom, float top, float left, float right)
    : Bottom(bottom), Top(top), Right(right), Left(left) {}

VectorRectangle::~VectorRectangle() { delete OwnTransform; }

void VectorRectangle::SetAttributesFromState(const PsState& state) {
  Line.SetFromState(state);
  Fill.SetFromState(state);
}

void VectorRectangle::Corner(float x, float y, float& outX, float& outY) const {
  outX = x;
  outY = y;
  if (OwnTransform != nullptr) OwnTransform->TransformPoint(outX, outY);
}

// Kept apart from Export because the rounded rectangle falls back on it. Each corner is mapped by
// itself, so a turning transform gives a turned outline.
DynString VectorRectangle::ExportRectangle(PsState* state) const {
  DynString out;
  Apply(Line, Fill, state, out);
  float x = 0, y = 0;
  Corner(Left, Bottom, x, y);
  AppendFixed2(out, "\nnewpath\n", {x, y}, " moveto");
  Corner(Left, Top, x, y);
  AppendFixed2(out, "\n", {x, y}, " lineto");
  Corner(Right, Top, x, y);
  AppendFixed2(out, "\n", {x, y}, " lineto");
  Corner(Right, Bottom, x, y);
  AppendFixed2(out, "\n", {x, y}, " lineto");
  out += "\nclosepath";
  PsStrokeFill(Left, Right, Bottom, Top, out, state);
  return out;
}

DynString VectorRectangle::Export(PsState* state) const { return ExportRectangle(state); }

void VectorRectangle::CalcBBox(FloatBBox& box) const {
  // All four corners are needed: once turned, any of them can be the outermost.
  const float corners[4][2] = {{Left, Bottom}, {Left, Top}, {Right, Top}, {Right, Bottom}};
  for (const auto& c : corners) {
    float x = 0, y = 0;
    Corner(c[0], c[1], x, y);
    ExtendBoxByPoint(box, x, y, PenReach(Line));
  }
}

void VectorRectangle::Transform(CoordTransform& transform) {
  // The own transform comes first, as in the export, and the new one acts on its result. It must
  // then go, or Corner would apply it a second time to bounds that already contain it.
  if (OwnTransform != nullptr) {
    OwnTransform->TransformPoint(Left, Bottom);
    OwnTransform->TransformPoint(Right, Top);
    delete OwnTransform;
    OwnTransform = nullptr;
  }
  MapOrdered(transform, Bottom, Top, Left, Right);
}

void VectorRectangle::PrologFeatures(u32& features) const { Fill.PrologFeatures(features); }

// Compares with the bounds as stored, which must be in order. With bounds 0 to 10 both ways, (5,
// 5) gives 2, (10, 5) gives 1 and (11, 5) gives 0.
int VectorRectangle::IsInside(float x, float y) const {
  if (Fill.FillStyle == 0 || x < Left || x > Right || y < Bottom || y > Top) return 0;
  return (Left < x && x < Right && Bottom < y && y < Top) ? 2 : 1;
}

VectorObject* VectorRectangle::Clone() const {
  auto* copy = new VectorRectangle(Bottom, Top, Left, Right);
  CopyInto(*copy);
  return copy;
}

// Meant for a newly built copy: a transform it already owned would be overwritten and leak.
void VectorRectangle::CopyInto(VectorRectangle& copy) const {
  copy.Line = Line;
  copy.Fill = Fill;
  // The corners are where the own transform puts them: a copy without it would stand elsewhere.
  if (OwnTransform != nullptr) copy.OwnTransform = OwnTransform->Clone();
}

VectorRoundRect::VectorRoundRect(float bottom, float top, float left, float right, float radiusX, float radiusY)
    : VectorRectangle(bottom, top, left, right), RadiusX(radiusX), RadiusY(radiusY) {}

DynString VectorRoundRect::Export(PsState* state) const {
  // The arcs below are written straight from the bounds and would miss the own transform, whereas
  // the plain rectangle sends its corners through it.
  if (RadiusX <= 1e-5f || RadiusY <= 1e-5f || OwnTransform != nullptr) return ExportRectangle(state);
  // Radii stop at half the side, so that opposite corners meet at most: a width of 10 turns a
  // radius of 8 into 5.
  const float r = std::min(RadiusX, std::fabs(Right - Left) / 2);
  const float q = std::min(RadiusY, std::fabs(Top - Bottom) / 2);
  // A side of zero length leaves no corner to round, and its ratio would divide by zero.
  if (r <= 1e-5f || q <= 1e-5f) return ExportRectangle(state);
  DynString out;
  // Pen settings go out before any gsave. Written inside it, they would be undone by grestore
  // while the state counted them as still in force.
  Apply(Line, Fill, state, out);
  float y0 = Bottom;
  float y1 = Top;
  const bool scaled = std::fabs(r - q) > 1e-5f;
  // "arc" draws only circles, so unequal radii use circles of radius r in a y axis scaled by q / r
  // with its origin at Bottom. With r = 10, q = 5, bottom 100 and top 160 the scale is 0.5 and y1
  // is 120, which lands on 100 + 60 = 160.
  if (scaled) {
    out.AppendPrintf("\ngsave\n0 %2.2f translate\n1 %2.3f scale", PsFinite(Bottom), PsFinite(q / r));
    y0 = 0;
    y1 = (Top - Bottom) / (q / r);
  }
  out += "\nnewpath";
  AppendFixed2(out, "\n", {Right - r, y0}, " moveto");
  // Goes counterclockwise from the bottom edge. Each arc first draws a straight line from the
  // current point to its own start, which makes the sides; closepath adds the bottom one.
  AppendFixed2(out, "\n", {Right - r, y0 + r, r}, " 270 0 arc");
  AppendFixed2(out, "\n", {Right - r, y1 - r, r}, " 0 90 arc");
  AppendFixed2(out, "\n", {Left + r, y1 - r, r}, " 90 180 arc");
  AppendFixed2(out, "\n", {Left + r, y0 + r, r}, " 180 270 arc");
  out += "\nclosepath";
  // The hatch is drawn inside the scaling too, so it needs the scaled y0 and y1 rather than Bottom
  // and Top.
  PsStrokeFill(Left, Right, y0, y1, out, state);
  if (scaled) out += "\ngrestore";
  return out;
}

void VectorRoundRect::Transform(CoordTransform& transform) {
  // Follows a corner and the points one radius away along each axis; their distances after mapping
  // are the new radii, so shifts cancel out and doubling turns 5 into 10. The points must be taken
  // before the base call, which changes the bounds and deletes the own transform.
  float p0x = Left, p0y = Bottom, p1x = Left + RadiusX, p1y = Bottom, p2x = Left, p2y = Bottom + RadiusY;
  if (OwnTransform != nullptr) {
    OwnTransform->TransformPoint(p0x, p0y);
    OwnTransform->TransformPoint(p1x, p1y);
    OwnTransform->TransformPoint(p2x, p2y);
  }
  VectorRectangle::Transform(transform);
  transform.TransformPoint(p0x, p0y);
  transform.TransformPoint(p1x, p1y);
  transform.TransformPoint(p2x, p2y);
  RadiusX = std::hypot(p1x - p0x, p1y - p0y);
  RadiusY = std::hypot(p2x - p0x, p2y - p0y);
}

VectorObject* VectorRoundRect::Clone() const {
  auto* copy = new VectorRoundRect(Bottom, Top, Left, Right, RadiusX, RadiusY);
  CopyInto(*copy);
  return copy;
}

// Right comes before left, unlike in the rectangle's constructor; with four floats the compiler
// will not notice a mix-up.
VectorEllipse::VectorEllipse(float bottom, float top, float right, float left)
    : Bottom(bottom), Top(top), Right(right), Left(left) {}

VectorEllipse::~VectorEllipse() { delete Placement; }

void VectorEllipse::SetAttributesFromState(const PsState& state) {
  Line.SetFromState(state);
  Fill.SetFromState(state);
}

namespace {

// Arc angles as written: a turn of more than 360 degrees, or angles far outside one turn, would
// make PostScript draw the arc round and round (a limitcheck for large values); such angles are
// brought into one turn, with the same start and sweep.
void ArcAngles(int start, int end, int& s, int& e) {
  s = start;
  e = end;
  if (start >= -360 && start <= 720 && end >= -360 && end <= 720 && end - start <= 360) return;
  // Computed in long long because the difference of two ints can overflow. From 725 to 770 the
  // sweep is 45, giving 5 to 50; from 30 to 750 it is 720, giving one full turn, 30 to 390. Adding
  // 360 before the second remainder keeps negative angles in range: -400 becomes 320.
  const long long sweep = static_cast<long long>(end) - start;
  s = static_cast<int>(((start % 360) + 360) % 360);
  e = sweep >= 360 ? s + 360 : s + static_cast<int>(((sweep % 360) + 360) % 360);
}

}  // namespace

DynString VectorEllipse::ExportShape(PsState* state, bool pie) const {
  DynString out;
  int startAngle = 0, endAngle = 0;
  ArcAngles(StartAngle, EndAngle, startAngle, endAngle);
  Apply(Line, Fill, state, out);
  // A true result means a graphics state was saved, which the grestore after the stroke must
  // match.
  const bool saved = Placement != nullptr && Placement->Write(out);
  const float cx = (Left + Right) / 2;
  const float cy = (Bottom + Top) / 2;
  const float rx = std::fabs(Right - Left) / 2;
  const float ry = std::fabs(Top - Bottom) / 2;
  if (pie) {
    // The pie starts its path at the centre, so closepath leads back there.
    AppendFixed2(out, "\nnewpath\n", {cx, cy}, " moveto");
    AppendFixed2(out, "\n", {cx, cy, rx, ry}, "");
    out.AppendPrintf(" %d %d DrawEllipse\nclosepath", startAngle, endAngle);
  } else {
    AppendFixed2(out, "\nnewpath\n", {cx, cy, rx, ry}, "");
    out.AppendPrintf(" %d %d DrawEllipse", startAngle, endAngle);
  }
  PsStrokeFill(Left, Right, Bottom, Top, out, state);
  if (saved) out += "\ngrestore";
  return out;
}

DynString VectorEllipse::Export(PsState* state) const { return ExportShape(state, false); }

void VectorEllipse::CalcBBox(FloatBBox& box) const {
  // The bounds, with the pen's reach, turned by the placement when it turns the shape.
  const double reach = PenReach(Line) / 2;
  const double angle = Placement != nullptr ? Placement->Angle : 0.0;
  if (Placement == nullptr || std::fabs(angle) <= 1e-10) {
    ExtendBoxByRect(box, 0, std::min(Left, Right) - reach, std::min(Bottom, Top) - reach,
                    std::fabs(Right - Left) + 2 * reach, std::fabs(Top - Bottom) + 2 * reach);
    return;
  }
  const double turn = angle * M_PI / 180.0;
  const double c = std::cos(turn), s = std::sin(turn);
  const double corners[4][2] = {{Left, Bottom}, {Left, Top}, {Right, Top}, {Right, Bottom}};
  for (const auto& p : corners) {
    // Turns each corner of the bounds about the placement's centre. The turned bounds enclose the
    // turned ellipse, so the box may be roomy but cuts nothing off.
    const double dx = p[0] - Placement->CentreX, dy = p[1] - Placement->CentreY;
    ExtendBoxByPoint(box, Placement->CentreX + dx * c - dy * s, Placement->CentreY + dx * s + dy * c, 2 * reach);
  }
}

void VectorEllipse::Transform(CoordTransform& transform) {
  MapOrdered(transform, Bottom, Top, Left, Right);
  // The centre of the turn must move with the bounds, or the ellipse would swing around its old
  // place.
  if (Placement != nullptr) transform.TransformPoint(Placement->CentreX, Placement->CentreY);
}

void VectorEllipse::PrologFeatures(u32& features) const {
  features |= PrologDrawEllipse;
  Fill.PrologFeatures(features);
}

// The bounds come from the constructor call in Clone. The copy needs a placement of its own, since
// each destructor deletes the one it holds.
void VectorEllipse::CopyInto(VectorEllipse& copy) const {
  copy.StartAngle = StartAngle;
  copy.EndAngle = EndAngle;
  copy.Line = Line;
  copy.Fill = Fill;
  // A turned ellipse stays turned in its copy.
  if (Placement != nullptr) copy.Placement = new PsTransform(*Placement);
}

VectorObject* VectorEllipse::Clone() const {
  auto* copy = new VectorEllipse(Bottom, Top, Right, Left);
  CopyInto(*copy);
  return copy;
}

DynString VectorPie::Export(PsState* state) const { return ExportShape(state, true); }

// Needed beside the ellipse's Clone, which would return a plain ellipse without the lines to the
// centre.
VectorObject* VectorPie::Clone() const {
  auto* copy = new VectorPie(Bottom, Top, Right, Left);
  CopyInto(*copy);
  return copy;
}
