// The records of enhanced metafiles. Parameters are 32-bit little-endian values; the handlers read
// them from a view of their own record, so nothing beyond the record can be reached. Points are
// mapped through the world transform; the extent grows by the mapped points.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "charsets/CharsetConverter.h"
#include "core/FeatureHandlers.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "images/loaders/BmpBitmap.h"
#include "images/vector/CoordFormat.h"
#include "images/vector/Shapes.h"
#include "images/vector/VectorRaster.h"
#include "images/vector/VectorText.h"
#include "pictures/FigureBudget.h"
#include "pictures/PictureText.h"
#include "pictures/metafile/EmfReader.h"

namespace {

// Parameters such as coordinates are signed: the stored FFFFFFFEh comes out as -2.
i32 Long(ByteView& record) { return static_cast<i32>(record.LE32()); }

// Gives the same value as Long, but from raw bytes and without moving a view; ReadPoints uses it
// after checking the whole run of points once. The bytes are widened to unsigned before the
// shifts, so a set top bit is not shifted into the sign of an int.
i32 LongAt(const u8* at) {
  return static_cast<i32>(static_cast<u32>(at[0]) | static_cast<u32>(at[1]) << 8 | static_cast<u32>(at[2]) << 16 |
                          static_cast<u32>(at[3]) << 24);
}

// Copies the bits into a float instead of converting the number. An infinity or NaN becomes 0,
// which may leave a transform flat; the callers test the finished transform with Usable for that.
float Float(ByteView& record) {
  const u32 bits = record.LE32();
  float value;
  std::memcpy(&value, &bits, sizeof value);
  // A transform of infinities or NaNs would poison every coordinate after it.
  return std::isfinite(value) ? value : 0.0f;
}

// One figure of a path: Bezier segments from its first point, each starting a fresh subpath inside
// the outline (the plain curve would go on from the previous figure's end).
class PathFigure : public VectorCurve {
 public:
  using VectorCurve::VectorCurve;
  // Writes one moveto, then a curveto for each full group of three points: 7 points give two
  // segments, while 6 give one and leave the last two out. A newpath comes first only when no
  // outline is being built around the figure (PathLevel below 2); inside one it would throw away
  // the figures already written, and the outline could not be filled as a whole.
  DynString Export(PsState* state) const override {
    DynString out;
    if (Points == nullptr || PointCount < 1) return out;
    if (state == nullptr || state->PathLevel < 2) out += "\nnewpath";
    AppendFixed2(out, "\n", {Points[0].x, Points[0].y}, " moveto");
    for (int i = 1; i + 2 < PointCount; i += 3)
      AppendFixed2(out, "\n",
                   {Points[i].x, Points[i].y, Points[i + 1].x, Points[i + 1].y, Points[i + 2].x, Points[i + 2].y},
                   " curveto");
    if (Closed) out += "\nclosepath";
    return out;
  }
  // Makes a PathFigure again, so that the copy still exports with its own moveto and not as a
  // plain curve; null when memory runs out. Closed is set explicitly, so the copy closes its
  // outline as this one does.
  VectorObject* Clone() const override {
    auto* copy = new (std::nothrow) PathFigure(*this);
    if (copy != nullptr) copy->Closed = Closed;
    return copy;
  }
};

}  // namespace

// Applies the world transform only. Callers multiply by the map mode scale themselves, because
// LineTo needs the unscaled values for the drawing's box.
FloatPoint EmfReader::Map(float x, float y) {
  World.TransformPoint(x, y);
  return {x, y};
}

// Takes the points from raw values through the world transform, then grows the box, then applies
// the map mode scale. On success the view stands just behind the points, which PolyDraw and
// PolyPolyDraw depend on. On failure the list is empty, and the box and the view are as before.
bool EmfReader::ReadPoints(ByteView& record, u32 n, bool wide, std::vector<FloatPoint>& points, float margin) {
  points.clear();
  // The count is widened before it is multiplied: 20000000h points of 8 bytes would come to 0 in
  // 32 bits and pass the check.
  if (n == 0 || !record.Has(u64{n} * (wide ? 8 : 4))) return false;
  points.resize(n);
  // The values are all there (checked above) and read in place.
  const u8* at = record.Bytes().data() + record.Position();
  if (wide) {
    for (u32 i = 0; i < n; ++i, at += 8)
      points[i] = {static_cast<float>(LongAt(at)), static_cast<float>(LongAt(at + 4))};
  } else {
    // The 16-bit coordinates are signed too: the bytes FE FF make FFFEh, which the cast turns into
    // -2.
    for (u32 i = 0; i < n; ++i, at += 4)
      points[i] = {static_cast<float>(static_cast<i16>(at[0] | at[1] << 8)),
                   static_cast<float>(static_cast<i16>(at[2] | at[3] << 8))};
  }
  record.Skip(u64{n} * (wide ? 8 : 4));
  World.TransformPoints(points.data(), static_cast<int>(n));
  // The drawing's box grows by the mapped points' extremes once, which is what growing it by each
  // point comes to.
  ExtendBoxByExtremes(DrawingBox, FindExtremes(points.data(), static_cast<int>(n)), margin);
  // Applied only after the box has grown, since the box is kept without this scale.
  const float f = MapModeScale(State.MapMode);
  for (FloatPoint& p : points) p = {p.x * f, p.y * f};
  return true;
}

// A last figure that has no segment yet is replaced, so of two moves in a row only the second
// counts. Each figure holds at least its start point, which LineSegment relies on when it takes
// the last point.
void EmfReader::StartFigure(const FloatPoint& at) {
  if (!figures_.empty() && figures_.back().points.size() <= 1) figures_.pop_back();
  figures_.push_back({{at}, false});
}

// A line from (0,0) to (6,0) is stored as the control points (0,0) and (6,0) and the end (6,0). A
// figure therefore has 1 + 3k points, and PathFigure exports lines and curves alike. Without a
// started figure the call does nothing, so callers start one first.
void EmfReader::LineSegment(const FloatPoint& to) {
  if (figures_.empty()) return;
  // A copy, not a reference: the insertion below may move the vector's storage.
  const FloatPoint from = figures_.back().points.back();
  figures_.back().points.insert(figures_.back().points.end(), {from, to, to});
}

// A figure once closed stays closed; passing false does not open it again.
void EmfReader::EndFigure(bool closed) {
  if (figures_.empty()) return;
  figures_.back().closed = figures_.back().closed || closed;
}

// The current point, mapped, as the start of the next segment.
void EmfReader::PolyDraw(VectorList& objects, ByteView& record, bool wide, int kind) {
  // kind: 0 Bezier, 1 polygon, 2 polyline, 3 Bezier from the current point, 4 polyline from it.
  static const char* const names[] = {"POLYBEZIER", "POLYGON", "POLYLINE", "POLYBEZIERTO", "POLYLINETO"};
  const char* suffix = wide ? "" : "16";
  record.Skip(16);  // bounds
  const u32 stored = record.LE32();
  // A count larger than the record can hold is cut to the points present: 100 claimed with 40
  // bytes left gives 5 wide points or 10 narrow ones. With no whole point left n is 0, and
  // ReadPoints refuses it.
  const u32 n = std::min<u64>(stored, record.Remaining() / (wide ? 8 : 4));
  std::vector<FloatPoint> points;
  const bool fromCurrent = kind >= 3;
  const float margin = kind == 2 || fromCurrent ? std::max(State.Ps.LineWidth, 0.0f) / 2 : 0.0f;
  if (!ReadPoints(record, n, wide, points, margin)) {
    SetDescription("!%s%s", names[kind], suffix);
    return;
  }
  const float f = MapModeScale(State.MapMode);
  // Must come before the current position is overwritten below, because the records that go on
  // from the current point start at the old one.
  const FloatPoint current = Map(static_cast<float>(CurrentX), static_cast<float>(CurrentY));
  const FloatPoint start{current.x * f, current.y * f};
  // The current position follows the last point, in logical units.
  {
    // ReadPoints left the view behind the last point, so a copy steps back by one point and reads
    // it raw. Taking it from the list would store a value already transformed and scaled, and the
    // next record would transform it once more.
    ByteView again = record;
    again.Seek(again.Position() - (wide ? 8 : 4));
    CurrentX = wide ? Long(again) : static_cast<i16>(again.LE16());
    CurrentY = wide ? Long(again) : static_cast<i16>(again.LE16());
  }
  SetDescription("%s%s", names[kind], suffix);
  const bool bezier = kind == 0 || kind == 3;
  // While a path is open no object is made: the points join the gathered figures, and DrawPath
  // turns them into one later.
  if (inPath_) {
    // A record from the current point continues the figure in progress. The other kinds open a new
    // figure at their first point, and so does one from the current point when there is no figure
    // yet.
    if (!fromCurrent || figures_.empty()) StartFigure(fromCurrent ? start : points.front());
    // For the kinds that bring their own start, the first point is already in the figure and must
    // not be added twice.
    std::size_t i = fromCurrent ? 0 : 1;
    if (bezier) {
      // Curves go in by whole segments. One or two leftover points are dropped, which keeps the
      // figure at 1 + 3k points.
      for (; i + 2 < points.size(); i += 3)
        figures_.back().points.insert(figures_.back().points.end(), {points[i], points[i + 1], points[i + 2]});
    } else {
      for (; i < points.size(); ++i) LineSegment(points[i]);
    }
    if (kind == 1) EndFigure(true);
    return;
  }
  // The record holds no start point of its own: with the current one in front, the 3 points of a
  // Bezier record become the 4 of one full segment.
  if (fromCurrent) points.insert(points.begin(), start);
  // A plain array, because the vector object made from it takes it over; it is freed here only
  // when that object could not be made.
  auto* array = new (std::nothrow) FloatPoint[points.size()];
  if (array == nullptr) return;
  std::copy(points.begin(), points.end(), array);
  const int count = static_cast<int>(points.size());
  if (bezier) {
    auto* curve = new (std::nothrow) VectorCurve(array, count);
    if (curve == nullptr) return delete[] array;
    curve->SetAttributesFromState(State.Ps);
    // SetAttributesFromState has just copied the current brush, but a curve outside a path is
    // drawn as a line only.
    curve->Fill.FillStyle = 0;
    objects.AddObject(curve);
  } else if (kind == 1) {
    auto* polygon = new (std::nothrow) VectorPolygon(array, count);
    if (polygon == nullptr) return delete[] array;
    polygon->SetAttributesFromState(State.Ps);
    polygon->Closed = 1;
    objects.AddObject(polygon);
  } else {
    // Lines are never filled, whatever brush is current.
    auto* line = new (std::nothrow) VectorPolyLine(array, count);
    if (line == nullptr) return delete[] array;
    line->Line.SetFromState(State.Ps);
    objects.AddObject(line);
  }
}

// Draws several point lists from one record, which stores all the counts first and then all the
// points in a row. Each list becomes an object of its own, or a figure of its own inside a path.
// The current position is left alone, unlike in PolyDraw.
void EmfReader::PolyPolyDraw(VectorList& objects, ByteView& record, bool wide, bool closed) {
  const char* name = closed ? (wide ? "POLYPOLYGON" : "POLYPOLYGON16") : (wide ? "POLYPOLYLINE" : "POLYPOLYLINE16");
  record.Skip(16);
  const u32 k = record.LE32();
  record.LE32();  // the total, which the counts give again
  // The table of counts is measured in 64 bits before it is viewed, so a huge k cannot wrap round
  // to a size that fits.
  if (k == 0 || !record.Has(4 * u64{k})) {
    SetDescription("!%s", name);
    return;
  }
  ByteView counts = record.Sub(record.Position(), 4 * u64{k});
  record.Skip(4 * u64{k});
  // Summed in 64 bits and checked as a whole, so a record whose counts do not fit draws nothing at
  // all. Counts of 4 and 3 need 28 bytes of narrow points or 56 of wide ones.
  u64 total = 0;
  for (u32 i = 0; i < k; ++i) total += counts.LE32();
  if (!record.Has(total * (wide ? 8 : 4))) {
    SetDescription("!%s", name);
    return;
  }
  counts.Seek(0);
  const float margin = closed ? std::max(State.Ps.LineWidth, 0.0f) / 2 : 0.0f;
  std::vector<FloatPoint> points;
  for (u32 i = 0; i < k; ++i) {
    const u32 n = counts.LE32();
    // An empty list takes no bytes among the points, so passing over it leaves the view right for
    // the next list.
    if (n == 0 || !ReadPoints(record, n, wide, points, margin)) continue;
    if (inPath_) {
      // Opens a new figure for each list, even when another is in progress, so the lists are not
      // joined by a line.
      StartFigure(points.front());
      for (std::size_t j = 1; j < points.size(); ++j) LineSegment(points[j]);
      EndFigure(closed);
      continue;
    }
    auto* array = new (std::nothrow) FloatPoint[n];
    if (array == nullptr) return;
    std::copy(points.begin(), points.end(), array);
    if (closed) {
      auto* polygon = new (std::nothrow) VectorPolygon(array, static_cast<int>(n));
      if (polygon == nullptr) return delete[] array;
      polygon->SetAttributesFromState(State.Ps);
      polygon->Closed = 1;
      objects.AddObject(polygon);
    } else {
      auto* line = new (std::nothrow) VectorPolyLine(array, static_cast<int>(n));
      if (line == nullptr) return delete[] array;
      // Only the line attributes are taken from the state, so the current brush does not reach an
      // open list.
      line->Line.SetFromState(State.Ps);
      objects.AddObject(line);
    }
  }
  SetDescription("%s", name);
}

void EmfReader::PolyBezier(VectorList& o, ByteView& r) { PolyDraw(o, r, true, 0); }
void EmfReader::Polygon(VectorList& o, ByteView& r) { PolyDraw(o, r, true, 1); }
void EmfReader::Polyline(VectorList& o, ByteView& r) { PolyDraw(o, r, true, 2); }
void EmfReader::PolyBezierTo(VectorList& o, ByteView& r) { PolyDraw(o, r, true, 3); }
void EmfReader::PolylineTo(VectorList& o, ByteView& r) { PolyDraw(o, r, true, 4); }
void EmfReader::PolyPolyline(VectorList& o, ByteView& r) { PolyPolyDraw(o, r, true, false); }
void EmfReader::PolyPolygon(VectorList& o, ByteView& r) { PolyPolyDraw(o, r, true, true); }
void EmfReader::PolyBezier16(VectorList& o, ByteView& r) { PolyDraw(o, r, false, 0); }
void EmfReader::Polygon16(VectorList& o, ByteView& r) { PolyDraw(o, r, false, 1); }
void EmfReader::Polyline16(VectorList& o, ByteView& r) { PolyDraw(o, r, false, 2); }
void EmfReader::PolyBezierTo16(VectorList& o, ByteView& r) { PolyDraw(o, r, false, 3); }
void EmfReader::PolylineTo16(VectorList& o, ByteView& r) { PolyDraw(o, r, false, 4); }
void EmfReader::PolyPolyline16(VectorList& o, ByteView& r) { PolyPolyDraw(o, r, false, false); }
void EmfReader::PolyPolygon16(VectorList& o, ByteView& r) { PolyPolyDraw(o, r, false, true); }

// Keeps the position as stored, in logical units, so a transform set afterwards still applies when
// a later line starts from it. Inside a path a figure is opened at once as well, at the point as
// mapped by the transform in force now.
void EmfReader::MoveToEx(VectorList&, ByteView& record) {
  CurrentX = Long(record);
  CurrentY = Long(record);
  if (inPath_) {
    const float f = MapModeScale(State.MapMode);
    const FloatPoint p = Map(static_cast<float>(CurrentX), static_cast<float>(CurrentY));
    StartFigure({p.x * f, p.y * f});
  }
  SetDescription("%s(%d;%d)", "MOVETOEX", CurrentX, CurrentY);
}

// Both ends go through the present transform, so the start follows a change made since the
// position was set. The position moves to the end point even when no line object can be made.
void EmfReader::LineTo(VectorList& objects, ByteView& record) {
  const i32 x = Long(record), y = Long(record);
  const float f = MapModeScale(State.MapMode);
  const FloatPoint from = Map(static_cast<float>(CurrentX), static_cast<float>(CurrentY));
  const FloatPoint to = Map(static_cast<float>(x), static_cast<float>(y));
  // The box takes the mapped ends without the map mode scale, as it does in ReadPoints.
  ExtendBoxByRect(DrawingBox, 0, from.x, from.y, to.x - from.x, to.y - from.y);
  CurrentX = x;
  CurrentY = y;
  SetDescription("%s(%d;%d)", "LINETO", x, y);
  if (inPath_) {
    // A path may begin with a line and no move before it; its figure then starts at the current
    // position.
    if (figures_.empty()) StartFigure({from.x * f, from.y * f});
    LineSegment({to.x * f, to.y * f});
    return;
  }
  auto* line = new (std::nothrow) VectorPolyLine(2);
  // An object without its two points must not be written to below; deleting a null pointer does
  // nothing, so one test covers both cases.
  if (line == nullptr || line->PointCount != 2) {
    delete line;
    SetDescription("!LINETO");
    return;
  }
  line->Points[0] = {from.x * f, from.y * f};
  line->Points[1] = {to.x * f, to.y * f};
  line->Line.SetFromState(State.Ps);
  objects.AddObject(line);
}

// Figures that an earlier path left undrawn are dropped, or they would be filled and stroked
// together with this one. From here on the line and curve records add to figures_ and not to the
// drawing.
void EmfReader::BeginPath(VectorList&, ByteView&) {
  inPath_ = true;
  figures_.clear();
  SetDescription("BEGINPATH");
}

// Keeps the figures, as the fill or stroke record that follows still has to draw them. Only the
// gathering stops, so lines after this record are drawn directly again.
void EmfReader::EndPath(VectorList&, ByteView&) {
  inPath_ = false;
  SetDescription("ENDPATH");
}

void EmfReader::CloseFigure(VectorList&, ByteView&) {
  EndFigure(true);
  // The next segment starts a new figure at the closed one's start.
  if (!figures_.empty()) StartFigure(figures_.back().points.front());
  SetDescription("CLOSEFIGURE");
}

// Unlike ENDPATH this also forgets the gathered figures, so a later fill or stroke finds nothing
// to draw.
void EmfReader::AbortPath(VectorList&, ByteView&) {
  inPath_ = false;
  figures_.clear();
  SetDescription("ABORTPATH");
}

// Puts the gathered figures into one outline, so that an inner figure can leave a hole when the
// whole is filled. The two flags switch off the brush or the pen that was copied from the state.
// The figures are used up: a second fill or stroke record without a new path draws nothing.
void EmfReader::DrawPath(VectorList& objects, bool fill, bool stroke) {
  inPath_ = false;
  auto* path = new (std::nothrow) VectorPath;
  if (path == nullptr) return;
  path->SetAttributesFromState(State.Ps);
  if (!fill) path->Fill.FillStyle = 0;
  if (!stroke) path->Line.LineStyle = 0;
  for (Figure& figure : figures_) {
    // A figure of one point has no segment to draw; CLOSEFIGURE leaves such a one behind when no
    // line follows it.
    if (figure.points.size() < 2) continue;
    auto* array = new (std::nothrow) FloatPoint[figure.points.size()];
    if (array == nullptr) continue;
    std::copy(figure.points.begin(), figure.points.end(), array);
    auto* piece = new (std::nothrow) PathFigure(array, static_cast<int>(figure.points.size()));
    if (piece == nullptr) {
      delete[] array;
      continue;
    }
    // A filled outline is closed whether or not the figure says so.
    piece->Closed = figure.closed || fill;
    // Copied after the choice of fill and stroke above, so that each piece agrees with its
    // outline.
    piece->Line = path->Line;
    piece->Fill = path->Fill;
    path->AddObject(piece);
  }
  figures_.clear();
  // An outline without pieces, or with neither fill nor line, would leave no mark. FILLPATH under
  // a null brush is such a case, with both styles at 0.
  if (path->ObjectCount == 0 || (path->Fill.FillStyle == 0 && path->Line.LineStyle == 0)) {
    delete path;
    return;
  }
  objects.AddObject(path);
}

void EmfReader::FillPath(VectorList& objects, ByteView&) {
  DrawPath(objects, true, false);
  SetDescription("FILLPATH");
}

void EmfReader::StrokeAndFillPath(VectorList& objects, ByteView&) {
  DrawPath(objects, true, true);
  SetDescription("STROKEANDFILLPATH");
}

void EmfReader::StrokePath(VectorList& objects, ByteView&) {
  DrawPath(objects, false, true);
  SetDescription("STROKEPATH");
}

void EmfReader::SetPixelV(VectorList& objects, ByteView& record) {
  const i32 x = Long(record), y = Long(record);
  const RgbColour colour{record.U8(), record.U8(), record.U8()};
  const float f = MapModeScale(State.MapMode);
  ExtendBoxByRect(DrawingBox, 0, x - 0.5, y - 0.5, 1, 1);
  auto* pixel = new (std::nothrow) VectorRectangle((y - 0.5f) * f, (y + 0.5f) * f, (x - 0.5f) * f, (x + 0.5f) * f);
  if (pixel == nullptr) return;
  pixel->SetAttributesFromState(State.Ps);
  pixel->Fill.Foreground = colour;
  pixel->Fill.FillStyle = 1;
  pixel->Line.LineStyle = 0;
  pixel->Transform(World);
  objects.AddObject(pixel);
  SetDescription("SETPIXELV");
}

// Mode 2 is opaque, and any other value is taken as transparent. The bit 80h goes only onto fill
// styles above 1: style 2 becomes 82h in mode 2 and returns to 2 in the others, while 0 and 1 stay
// as they are.
void EmfReader::SetBkMode(VectorList&, ByteView& record) {
  const u32 mode = record.LE32();
  State.BkMode = mode == 2 ? 2 : 1;
  if (mode == 2 && State.Ps.FillStyle > 1) State.Ps.FillStyle |= 0x80;
  if (mode != 2) State.Ps.FillStyle &= 0x7F;
  SetDescription("%s(%u)", "SETBKMODE", mode);
}

// Mode 1 is GDI's ALTERNATE, the even-odd rule; WINDING and any unknown value clear the flag.
void EmfReader::SetPolyFillMode(VectorList&, ByteView& record) {
  const u32 mode = record.LE32();
  State.Ps.ReaderFlag = mode == 1;
  SetDescription("%s(%u)", "SETPOLYFILLMODE", mode);
}

// Only the low byte is kept. ExtTextOutW reads it when text is drawn, so the setting lasts until
// the next record of this type or a restored state.
void EmfReader::SetTextAlign(VectorList&, ByteView& record) {
  const u32 align = record.LE32();
  State.Ps.ReaderBytes[0] = static_cast<u8>(align);
  SetDescription("%s(%Xh)", "SetTextAlign", align);
}

// The colour is stored with red in the lowest byte: 00336699h gives red 99h, green 66h and blue
// 33h. The background, pen and brush records use the same order.
void EmfReader::SetTextColor(VectorList&, ByteView& record) {
  const u32 value = record.LE32();
  State.Ps.TextColour = {static_cast<u8>(value), static_cast<u8>(value >> 8), static_cast<u8>(value >> 16)};
  SetDescription("%s(%6.6Xh)", "SETTEXTCOLOR", value);
}

void EmfReader::SetBkColor(VectorList&, ByteView& record) {
  const u32 value = record.LE32();
  State.Ps.FillBackground = {static_cast<u8>(value), static_cast<u8>(value >> 8), static_cast<u8>(value >> 16)};
  SetDescription("%s(%6.6Xh)", "SETBKCOLOR", value);
}

void EmfReader::SaveDC(VectorList&, ByteView&) {
  SaveDrawingState();
  SetDescription("SAVEDC");
}

void EmfReader::RestoreDC(VectorList&, ByteView&) {
  RestoreDrawingState();
  SetDescription("RESTOREDC");
}

void EmfReader::RefuseWorldTransform() {
  // Asked before the progress display is ended, so that the display is interrupted only when a
  // message really follows.
  if (MessageOut == nullptr || !ShowMessageOfKind(N_("unusable world transform"))) return;
  progress.ProgressEnd();
  PutMessageText(
      MessageOut,
      _("\nWarning: a world transform of the EMF picture is not finite or is flat; the previous one is kept."));
}

// The values go into a separate transform, and World is replaced only once that proves usable; a
// refused record leaves the drawing on the previous one.
void EmfReader::SetWorldTransform(VectorList&, ByteView& record) {
  WorldTransform r;
  // The pointers stand in the order in which the record stores the values, as each call of Float
  // moves the view on by four bytes.
  for (float* value : {&r.eM11, &r.eM12, &r.eM21, &r.eM22, &r.eDx, &r.eDy}) *value = Float(record);
  if (!r.Usable()) {
    RefuseWorldTransform();
    SetDescription("!%s", "SETWORLDTRANSFORM");
    return;
  }
  World = r;
  SetDescription("SETWORLDTRANSFORM");
}

// The order of the two transforms matters for modes 2 and 3. When World shifts by 10 and the
// record scales by 2, mode 2 sends x = 3 to 16 and mode 3 sends it to 26. Then writes its result
// last, so World can be operand and target at once, and it stays as it was when the result is
// refused.
void EmfReader::ModifyWorldTransform(VectorList&, ByteView& record) {
  WorldTransform r;
  for (float* value : {&r.eM11, &r.eM12, &r.eM21, &r.eM22, &r.eDx, &r.eDy}) *value = Float(record);
  const u32 mode = record.LE32();
  bool usable = true;
  switch (mode) {
    // The six values read above are ignored here, so this mode works whatever they hold.
    case 1: World = WorldTransform(); break;                                 // identity
    case 2: usable = r.Usable() && r.Then(World, World); break;              // the record's transform first
    case 3: usable = r.Usable() && World.Then(r, World); break;              // the current transform first
    case 4: usable = r.Usable() && WorldTransform().Then(r, World); break;
    default: SetDescription("!%s(%u)", "MODIFYWORLDTRANSFORM", mode); return;
  }
  if (!usable) {
    RefuseWorldTransform();
    SetDescription("!%s(%u)", "MODIFYWORLDTRANSFORM", mode);
    return;
  }
  SetDescription("%s(%u)", "MODIFYWORLDTRANSFORM", mode);
}

// The number is of one of two kinds: with the top bit set it means a stock object of GDI,
// otherwise an object that the file has created, counted from 1. An unknown number leaves the
// state as it was, and the '!' in the description makes the walk count the record as ignored.
void EmfReader::SelectObject(VectorList&, ByteView& record) {
  const u32 index = record.LE32();
  if (index & 0x80000000) {
    const u32 stock = index & 0x7FFFFFFF;
    // The stock brushes 0 to 4 run from white to black; number 2, for example, sets 127 in all
    // three channels.
    static constexpr u8 grays[] = {255, 191, 127, 63, 0};
    if (stock <= 4) {
      State.Ps.FillForeground = {grays[stock], grays[stock], grays[stock]};
      State.Ps.FillStyle = 1;
    } else if (stock == 5) {
      // The null brush: shapes drawn from now on stay unfilled.
      State.Ps.FillStyle = 0;
    } else if (stock == 6 || stock == 7) {
      const u8 c = stock == 6 ? 255 : 0;
      // Number 6 is the white pen and 7 the black one. Both also set a solid line, which ends the
      // effect of a null pen selected before.
      State.Ps.PenColour = {c, c, c};
      State.Ps.LineStyle = 1;
    } else if (stock == 8) {
      // The null pen: shapes are drawn without an outline.
      State.Ps.LineStyle = 0;
    } else {
      SetDescription("%s(%Xh)", "!SELECTOBJECT", index);
      return;
    }
    SetDescription("%s(%Xh)", "SELECTOBJECT", index);
    return;
  }
  // Index 0 stands for the metafile itself, so the file counts its objects from 1 and the table
  // from 0: index 3 is slot 2.
  const VectorAttribute* object = index > 0 ? Objects.GetGdiObject(index - 1) : nullptr;
  if (object == nullptr) {
    SetDescription("%s(%u)", "!SELECTOBJECT", index);
    return;
  }
  ApplyObject(*object);
  SetDescription("%s(%u)", "SELECTOBJECT", index);
}

void EmfReader::SelectPalette(VectorList&, ByteView& record) {
  const u32 index = record.LE32();
  // GDI's stock default palette. It has no slot in the table, so selecting it detaches the current
  // palette instead.
  if (index == 0x8000000F) {
    State.Ps.AttachPalette(nullptr);
    SetDescription("%s(%Xh)", "SELECTPALETTE", index);
    return;
  }
  const VectorAttribute* object = index > 0 && index < 0x80000000 ? Objects.GetGdiObject(index - 1) : nullptr;
  // A slot may just as well hold a pen, a brush or a font, and applying one of those here would
  // change the wrong part of the state.
  if (object == nullptr || object->TypeId() != 3) {
    SetDescription("%s(%u)", "!SELECTPALETTE", index);
    return;
  }
  ApplyObject(*object);
  SetDescription("%s(%u)", "SELECTPALETTE", index);
}

namespace {

// The slot an object record names; index 0 names none.
bool PutNamed(GdiObjectTable& objects, u32 index, VectorAttribute* object) {
  // The object is handed over in either case, so a refused one is released here and callers have
  // nothing to free. Numbers with the top bit set belong to stock objects, which a file cannot
  // replace.
  if (index == 0 || index >= 0x80000000) {
    ReleaseShared(object);
    return false;
  }
  return objects.PutGdiObjectAt(index - 1, object);
}

}  // namespace

// The pen starts as a copy of the current state, in which style, width and colour are then
// replaced. State itself does not change until a SELECTOBJECT names the slot.
void EmfReader::CreatePen(VectorList&, ByteView& record) {
  const u32 index = record.LE32();
  const u32 style = record.LE32();
  const u32 width = record.LE32();
  record.LE32();  // width y, not used
  const u32 colour = record.LE32();
  PsState pen = State.Ps;
  ApplyPenStyle(pen, style);
  // Stored in drawing units already, by the map mode in force when the pen is made.
  pen.LineWidth = width * MapModeScale(State.MapMode);
  pen.PenColour = {static_cast<u8>(colour), static_cast<u8>(colour >> 8), static_cast<u8>(colour >> 16)};
  if (!PutNamed(Objects, index, new (std::nothrow) LineAttributes(pen))) return SetDescription("!CREATEPEN");
  SetDescription("CREATEPEN");
}

// Makes the same kind of object as CREATEPEN from a longer record: four bitmap fields come before
// the style, and a brush style stands between width and colour. Both are passed over, so the pen
// is drawn in its plain colour.
void EmfReader::ExtCreatePen(VectorList&, ByteView& record) {
  const u32 index = record.LE32();
  record.Skip(16);  // the brush bitmap's offsets and sizes
  const u32 style = record.LE32();
  const u32 width = record.LE32();
  record.LE32();  // brush style
  const u32 colour = record.LE32();
  PsState pen = State.Ps;
  ApplyPenStyle(pen, style);
  pen.LineWidth = width * MapModeScale(State.MapMode);
  pen.PenColour = {static_cast<u8>(colour), static_cast<u8>(colour >> 8), static_cast<u8>(colour >> 16)};
  if (!PutNamed(Objects, index, new (std::nothrow) LineAttributes(pen))) return SetDescription("!EXTCREATEPEN");
  SetDescription("%s(W=%u)", "EXTCREATEPEN", width);
}

void EmfReader::CreateBrushIndirect(VectorList&, ByteView& record) {
  const u32 index = record.LE32();
  const u32 style = record.LE32();
  const u32 colour = record.LE32();
  auto* brush = new (std::nothrow) FillAttributes(State.Ps);
  if (brush == nullptr) return;
  brush->Foreground = {static_cast<u8>(colour), static_cast<u8>(colour >> 8), static_cast<u8>(colour >> 16)};
  // GDI's style 0, solid, becomes fill 1, and style 2, hatched, stays 2. The others, among them
  // the null brush and the pattern brushes, give no fill. The kind of hatch, which follows the
  // colour in the record, is not read.
  brush->FillStyle = style == 0 ? 1 : style == 2 ? 2 : 0;
  if (!PutNamed(Objects, index, brush)) return SetDescription("!CREATEBRUSHINDIRECT");
  SetDescription("CREATEBRUSHINDIRECT");
}

void EmfReader::DeleteObject(VectorList&, ByteView& record) {
  const u32 index = record.LE32();
  // Index 0 and the stock numbers name no slot; without this test index 0 would wrap to the
  // largest slot number.
  if (index == 0 || index >= 0x80000000) return SetDescription("%s(%u)", "!DELETEOBJECT", index);
  Objects.DeleteGdiObject(index - 1);
  SetDescription("%s(%u)", "DELETEOBJECT", index);
}

void EmfReader::CreatePalette(VectorList&, ByteView& record) {
  const u32 index = record.LE32();
  const u16 start = record.LE16();
  const u16 n = record.LE16();
  // 300h is the version that a Windows logical palette carries. The entries must be there in full
  // before a palette is built: 256 of them need 1024 bytes.
  if (start != 0x300 || !record.Has(4 * u64{n})) return SetDescription("!CREATEPALETTE");
  APalette* palette = BuildPalette(n, 8);
  State.Ps.AttachPalette(nullptr);
  if (palette == nullptr) return SetDescription("!CREATEPALETTE");
  for (u32 i = 0; i < n; ++i) {
    RgbRecord rgb;
    rgb.R = record.U8();
    rgb.G = record.U8();
    rgb.B = record.U8();
    // The fourth byte holds the entry's flags; it is read only to reach the next entry.
    record.U8();
    palette->SetRGB(i, rgb);
  }
  State.Ps.AttachPalette(palette);
  PutNamed(Objects, index, new (std::nothrow) PaletteAttribute(palette));
  SetDescription("%s(%u)", "CREATEPALETTE", n);
}

void EmfReader::Ellipse(VectorList& objects, ByteView& record) {
  const i32 left = Long(record), top = Long(record), right = Long(record), bottom = Long(record);
  const float f = MapModeScale(State.MapMode);
  // Widened before the subtraction, as the difference may not fit 32 bits: 2000000000 less
  // -2000000000 is 4000000000.
  ExtendBoxByRect(DrawingBox, 0, left, bottom, static_cast<double>(right) - left, static_cast<double>(top) - bottom);
  auto* ellipse = new (std::nothrow) VectorEllipse(bottom * f, top * f, right * f, left * f);
  if (ellipse == nullptr) return;
  ellipse->SetAttributesFromState(State.Ps);
  // The upright ellipse is built first and transformed as a whole, so a rotation tilts it. Mapping
  // only the corners of its box would give another upright ellipse.
  ellipse->Transform(World);
  objects.AddObject(ellipse);
  SetDescription("ELLIPSE");
}

void EmfReader::Rectangle(VectorList& objects, ByteView& record) {
  const i32 left = Long(record), top = Long(record), right = Long(record), bottom = Long(record);
  const float f = MapModeScale(State.MapMode);
  ExtendBoxByRect(DrawingBox, 0, left, bottom, static_cast<double>(right) - left, static_cast<double>(top) - bottom);
  auto* rectangle = new (std::nothrow) VectorRectangle(bottom * f, top * f, left * f, right * f);
  if (rectangle == nullptr) return;
  rectangle->SetAttributesFromState(State.Ps);
  // As with the ellipse, the finished shape is transformed, so a rotation or shear shows.
  rectangle->Transform(World);
  objects.AddObject(rectangle);
  SetDescription("RECTANGLE");
}

// Places the bitmap of a record in its destination rectangle, for the four record types that bring
// one. Header and bits are found by offsets from the start of the record. When they do not lie
// inside it, or the bitmap yields no raster, nothing is added to the drawing.
void EmfReader::AddRaster(VectorList& objects, ByteView& record, i32 x, i32 y, i32 width, i32 height, u32 headerOffset,
                          u32 headerSize, u32 bitsOffset, u32 bitsSize) {
  // 40 bytes is the size of the usual Windows bitmap header, so the older 12-byte one is not
  // taken. The sums are made in 64 bits, or an offset close to the 32-bit limit would wrap and
  // seem to lie inside the record.
  if (headerSize < 40 || u64{headerOffset} + headerSize > record.Size() || u64{bitsOffset} + bitsSize > record.Size())
    return;
  ByteView bitmap = record.Sub(headerOffset, record.Size() - headerOffset);
  // The bitmap states its header size once more in its own first field, and that must reach the
  // minimum too. The view then goes back to the start, as the loader reads the header itself.
  if (bitmap.LE32() < 40) return;
  bitmap.Seek(0);
  ImageObj image;
  ReadBmpBitmap(image, bitmap, bitsSize > 0 ? bitsOffset - headerOffset : 0);
  const std::optional<RasterDamage> damage = FindRasterDamage(image);
  if (damage) ReportDamagedRaster(*this, RecordType == 81 ? "STRETCHDIBITS" : RecordType == 76 ? "BITBLT" : "STRETCHBLT",
                                  *damage);
  if (image.Raster == nullptr) return;
  const float f = MapModeScale(State.MapMode);
  // The destination's y is its top edge in the metafile's downward axis; a bitmap whose data ended
  // early shows the rows it holds where the whole one would have.
  double top = y, bottom = static_cast<double>(y) + height;
  // When 50 rows are claimed but only 20 are held from row 10 on, a height of 100 puts the raster
  // between y + 20 and y + 60. Stretching those rows over the full height would distort the
  // picture.
  if (damage && damage->Claimed != 0) {
    top = y + static_cast<double>(height) * damage->First / damage->Claimed;
    bottom = top + static_cast<double>(height) * damage->Held / damage->Claimed;
  }
  auto* raster = new (std::nothrow) VectorRaster(0, 0, 0, 0, 0);
  if (raster == nullptr) return;
  // After the final flip the raster's top edge must be at the top.
  raster->InitRect(static_cast<float>(bottom) * f, static_cast<float>(top) * f, static_cast<float>(x + width) * f,
                   static_cast<float>(x) * f);
  raster->AttachRaster(image.Raster);
  // A bitmap that brings no colours of its own is shown with the palette selected in the state.
  raster->AttachPalette(image.Palette != nullptr ? image.Palette : State.Ps.Palette);
  raster->Transform(World);
  // The extent grows by the four corners, in logical units.
  const float cx = raster->CentreX, cy = raster->CentreY;
  // The two differences are half the width and half the height as vectors. Adding and subtracting
  // both from the centre gives the four corners even after a rotation; dividing by f takes the map
  // mode scale off again for the box.
  const float ax = raster->RightX - cx, ay = raster->RightY - cy, bx = raster->TopX - cx, by = raster->TopY - cy;
  for (const float sa : {-1.0f, 1.0f})
    for (const float sb : {-1.0f, 1.0f})
      ExtendBoxByPoint(DrawingBox, (cx + sa * ax + sb * bx) / f, (cy + sa * ay + sb * by) / f);
  PlacedRaster = true;
  objects.AddObject(raster);
}

void EmfReader::StretchDibits(VectorList& objects, ByteView& record) {
  record.Skip(16);  // bounds
  const i32 x = Long(record), y = Long(record);
  record.Skip(16);  // source x, y, width, height
  const u32 headerOffset = record.LE32(), headerSize = record.LE32();
  const u32 bitsOffset = record.LE32(), bitsSize = record.LE32();
  record.Skip(8);  // usage, raster operation
  // The destination's size stands at the end of the fixed fields, far from its position, so the
  // whole record is read before the raster is placed.
  const i32 width = Long(record), height = Long(record);
  AddRaster(objects, record, x, y, width, height, headerOffset, headerSize, bitsOffset, bitsSize);
  SetDescription("STRETCHDIBITS");
}

void EmfReader::StretchBlt(VectorList& objects, ByteView& record) {
  // STRETCHBLT and ALPHABLEND: the destination, then the source bitmap behind its transform.
  record.Skip(16);
  const i32 x = Long(record), y = Long(record), width = Long(record), height = Long(record);
  // These 44 bytes lead from the destination to the four bitmap fields, which start at byte 84 of
  // the record.
  record.Skip(4 + 8 + 24 + 4 + 4);  // operation or blend, source x, y, transform, colour, usage
  const u32 headerOffset = record.LE32(), headerSize = record.LE32();
  const u32 bitsOffset = record.LE32(), bitsSize = record.LE32();
  AddRaster(objects, record, x, y, width, height, headerOffset, headerSize, bitsOffset, bitsSize);
  // Two rows of the record table share this handler, and only the record type tells them apart.
  SetDescription(RecordType == 114 ? "ALPHABLEND" : "STRETCHBLT");
}

void EmfReader::BitBlt(VectorList& objects, ByteView& record) {
  record.Skip(16);
  const i32 x = Long(record), y = Long(record), width = Long(record), height = Long(record);
  const u32 rop = record.LE32();
  record.Skip(8 + 24 + 4 + 4);  // source x, y, transform, colour, usage
  const u32 headerOffset = record.LE32(), headerSize = record.LE32();
  const u32 bitsOffset = record.LE32(), bitsSize = record.LE32();
  // A header size of 0 means that the record brings no bitmap and only paints an area.
  if (headerSize > 0) {
    AddRaster(objects, record, x, y, width, height, headerOffset, headerSize, bitsOffset, bitsSize);
    SetDescription("BITBLT");
    return;
  }
  // Without a source bitmap the record paints the destination with the brush, as PatBlt does.
  if (MixesWithDestination(rop)) {
    // A result that depends on what is already drawn cannot be given by a plain filled rectangle,
    // so the record is noted and left out.
    SetDescription("!BITBLT(rop=%Xh)", rop);
    UnimplementedNote(*this, "BITBLT", "EMF");
    return;
  }
  const float f = MapModeScale(State.MapMode);
  // Added in double, since the sum of two 32-bit values may not fit 32 bits.
  const double right = static_cast<double>(x) + width, bottom = static_cast<double>(y) + height;
  ExtendBoxByRect(DrawingBox, 0, x, y, width, height);
  VectorRectangle* area = PatternRectangle(State.Ps, rop, static_cast<float>(bottom) * f, static_cast<float>(y) * f,
                                           static_cast<float>(x) * f, static_cast<float>(right) * f);
  if (area == nullptr) return;
  area->Transform(World);
  objects.AddObject(area);
  SetDescription("BITBLT(rop=%Xh)", rop);
}

// Builds a drawing state that holds the new font and stores it in the named slot; text does not
// change until SELECTOBJECT applies it. Height, width, angle, weight and character set come from
// the record, and the rest is copied from the current state.
void EmfReader::ExtCreateFontIndirectW(VectorList&, ByteView& record) {
  const u32 index = record.LE32();
  const i32 height = Long(record), width = Long(record), escapement = Long(record), orientation = Long(record);
  const u32 weight = record.LE32();
  const u8 italic = record.U8();
  record.Skip(2);
  const u8 charset = record.U8();
  record.Skip(4);
  char face[33] = {};
  // The name has at most 32 characters and may end early, at a zero or at the end of the record.
  // The 33rd byte of the array is never written, so the name is always terminated.
  for (int i = 0; i < 32 && record.Has(2); ++i) {
    const u16 c = record.LE16();
    if (c == 0) break;
    face[i] = c < 0x80 ? static_cast<char>(c) : '?';
  }
  DrawingState font = State;
  // In tenths of a degree: a turn more or less is the same angle, and keeps the sign change in range.
  int rotation = (orientation != 0 ? orientation : escapement) % 3600;
  // Limited before the cast, which would otherwise turn a weight of 10000h into 0.
  font.Ps.FontWeight = static_cast<u16>(std::min<u32>(weight, 0xFFFF));
  font.Ps.Italic = italic;
  bool unknownSet = false;
  font.FontConverter = FontCharsetConverter(charset, face, unknownSet);
  font.OwnGlyphs = OwnGlyphFont(charset, face);
  if (unknownSet && MessageOut != nullptr && ShowMessageOfKind(N_("Unsupported charset"))) {
    progress.ProgressEnd();
    PutMessage(MessageOut, _("\nUnsupported charset: %X."), charset);
  }
  SetDescription("%s(H=%d,set=%u,rot=%d)", "EXTCREATEFONTINDIRECTW", height, charset, rotation / 10);
  if (height > 0) rotation = -rotation;
  // Kept in tenths of a degree; ExtTextOutW divides by 10, so 900 is drawn at 90 degrees.
  font.Ps.FontNumber = rotation;
  const float f = MapModeScale(State.MapMode);
  // GDI uses the sign of the height to tell cell height from character height, and only the amount
  // counts for the size. A height of 0 leaves the size of the current state.
  if (height != 0) font.Ps.FontSize = std::fabs(static_cast<float>(height)) * f / 2.66f;
  // A width of 0 asks for the font's natural proportions, so the size stands in for it. The size
  // must therefore be set first.
  font.Ps.FontExtra = width != 0 ? std::fabs(static_cast<float>(width)) * f / 2.66f : font.Ps.FontSize;
  if (!PutNamed(Objects, index, new (std::nothrow) MetafileFont(font))) SetDescription("!%s", "EXTCREATEFONTINDIRECTW");
}

// Turns the UTF-16 string of the record into one text object per line. The lambda start opens a
// container at the place of the current line; finish transforms it and hands it to the drawing.
// Size, angle and converter come from the font last selected, the alignment from SETTEXTALIGN.
void EmfReader::ExtTextOutW(VectorList& objects, ByteView& record) {
  record.Skip(16 + 12);  // bounds, graphics mode, scales
  const i32 x = Long(record), y = Long(record);
  const u32 n = record.LE32();
  const u32 offset = record.LE32();
  // The string must lie inside the record.
  if (n == 0 || UnicodeTable == nullptr || u64{offset} + 2 * u64{n} > record.Size()) {
    SetDescription("!EXTTEXTOUTW");
    return;
  }
  ByteView string = record.Sub(offset, 2 * u64{n});
  const float f = MapModeScale(State.MapMode);
  const float lineHeight = State.Ps.FontSize * 71.0f / 25.4f;
  const float charWidth = State.Ps.FontExtra * 71.0f / 25.4f;
  int longest = 0, line = 0, lines = 0;
  TextContainer* text = nullptr;
  auto start = [&]() {
    text = new (std::nothrow) TextContainer;
    if (text == nullptr) return;
    text->x = x * f;
    text->y = y * f + TextBaselineShift(lineHeight, lines);
    text->Angle = State.Ps.FontNumber / 10.0f;
    // The mask keeps the horizontal alignment, which is 0 for left, 2 for right and 6 for centred,
    // and drops the other bits.
    text->Alignment = State.Ps.ReaderBytes[0] & 0x06;
    text->BackgroundMode = State.BkMode;
  };
  auto finish = [&]() {
    // Two line feeds in a row leave a container without text, which is deleted. The line has been
    // counted all the same, so the text after it keeps its distance.
    if (text->IsEmpty()) {
      delete text;
      text = nullptr;
      return;
    }
    text->Transform(World);
    ExtendBoxByRect(DrawingBox, 0, text->x, text->y, charWidth * std::max(line, 1), -1.1 * lineHeight);
    objects.AddObject(text);
    // The drawing owns the object now; start sets the pointer again when another line follows.
    text = nullptr;
  };
  if (LogStream != nullptr) std::fputc('\n', LogStream);
  start();
  // Also ends the loop when start found no memory for the next line.
  while (text != nullptr && string.Has(2)) {
    const u16 c = string.LE16();
    if (LogStream != nullptr) std::fprintf(LogStream, c < 256 ? "%c" : "(%4.4X)", c);
    if (c == 0x000A) {
      finish();
      ++lines;
      line = 0;
      start();
      continue;
    }
    // Only the line feed begins a new line, so a pair of carriage return and line feed counts
    // once.
    if (c == 0x000D) continue;
    u16 code = 0;
    // A symbol font's glyphs come by their own codes (rtfjs-image-2.emf writes its "not equal" as
    // U+00B9 in Symbol), not by the Unicode characters of those numbers.
    const bool ownGlyph = c >= 0xF000 || (State.OwnGlyphs && c < 0x100);
    if (ownGlyph) {
      if (State.FontConverter == nullptr) continue;
      // Only the low byte is the font's own code: F0B9h, and 00B9h in a Symbol font, both look up
      // B9h.
      code = State.FontConverter->ConvertCode(c & 0xFF);
    } else {
      code = UnicodeTable->ConvertCode(c);
    }
    // A character no font here has (a CJK one) is counted; a glyph of the font's own is left out.
    if (code == 0 && c != 0 && !ownGlyph) UnconvertedPsChar(*text, State.Ps);
    else CharToPsText(*text, code, PsCodeTable, SymbolCodeTable, *this, State.Ps);
    longest = std::max(longest, ++line);
  }
  // The last line has no line feed behind it to finish it.
  if (text != nullptr) finish();
  SetDescription("EXTTEXTOUTW");
}

namespace {

using R = EmfReader;

// The rows must stay in rising order of type, because FindEmfRecord searches by halving; gaps such
// as 69, 107 and 117 do no harm. The minimum lets a handler read its fixed fields without a check
// of its own: 12 bytes are the 8 of type and size and one 32-bit value. A row without a handler
// only gives the log a name.
constexpr EmfReader::Record EmfRecords[] = {
    {1, "!HEADER", 0, nullptr, false},
    {2, "POLYBEZIER", 28, &R::PolyBezier, false},
    {3, "POLYGON", 28, &R::Polygon, false},
    {4, "POLYLINE", 28, &R::Polyline, false},
    {5, "POLYBEZIERTO", 28, &R::PolyBezierTo, false},
    {6, "POLYLINETO", 28, &R::PolylineTo, false},
    {7, "POLYPOLYLINE", 32, &R::PolyPolyline, false},
    {8, "POLYPOLYGON", 32, &R::PolyPolygon, false},
    {9, "!SETWINDOWEXTEX", 0, nullptr, false},
    {10, "!SETWINDOWORGEX", 0, nullptr, false},
    {11, "!SETVIEWPORTEXTEX", 0, nullptr, false},
    {12, "!SETVIEWPORTORGEX", 0, nullptr, false},
    {13, "!SETBRUSHORGEX", 0, nullptr, false},
    {14, "EOF", 0, nullptr, false},
    {15, "SETPIXELV", 20, &R::SetPixelV, false},
    {16, "!SETMAPPERFLAGS", 0, nullptr, false},
    {17, "!SETMAPMODE", 0, nullptr, false},
    {18, "SETBKMODE", 12, &R::SetBkMode, false},
    {19, "SETPOLYFILLMODE", 12, &R::SetPolyFillMode, false},
    {20, "!SETROP2", 0, nullptr, false},
    {21, "!SETSTRETCHBLTMODE", 0, nullptr, false},
    {22, "SetTextAlign", 12, &R::SetTextAlign, false},
    {23, "!SETCOLORADJUSTMENT", 0, nullptr, false},
    {24, "SETTEXTCOLOR", 12, &R::SetTextColor, false},
    {25, "SETBKCOLOR", 12, &R::SetBkColor, false},
    {26, "!OFFSETCLIPRGN", 0, nullptr, false},
    {27, "MOVETOEX", 16, &R::MoveToEx, false},
    {28, "!SETMETARGN", 0, nullptr, false},
    {29, "!EXCLUDECLIPRECT", 0, nullptr, false},
    {30, "!INTERSECTCLIPRECT", 0, nullptr, false},
    {31, "!SCALEVIEWPORTEXTEX", 0, nullptr, false},
    {32, "!SCALEWINDOWEXTEX", 0, nullptr, false},
    {33, "SAVEDC", 8, &R::SaveDC, false},
    {34, "RESTOREDC", 8, &R::RestoreDC, false},
    {35, "SETWORLDTRANSFORM", 32, &R::SetWorldTransform, false},
    {36, "MODIFYWORLDTRANSFORM", 36, &R::ModifyWorldTransform, false},
    {37, "SELECTOBJECT", 12, &R::SelectObject, false},
    {38, "CREATEPEN", 28, &R::CreatePen, false},
    {39, "CREATEBRUSHINDIRECT", 24, &R::CreateBrushIndirect, false},
    {40, "DELETEOBJECT", 12, &R::DeleteObject, false},
    {41, "!ANGLEARC", 0, nullptr, true},
    {42, "ELLIPSE", 24, &R::Ellipse, false},
    {43, "RECTANGLE", 24, &R::Rectangle, false},
    {44, "!ROUNDRECT", 0, nullptr, true},
    {45, "!ARC", 0, nullptr, true},
    {46, "!CHORD", 0, nullptr, true},
    {47, "!PIE", 0, nullptr, true},
    {48, "SELECTPALETTE", 12, &R::SelectPalette, false},
    {49, "CREATEPALETTE", 16, &R::CreatePalette, false},
    {50, "!SETPALETTEENTRIES", 0, nullptr, false},
    {51, "!RESIZEPALETTE", 0, nullptr, false},
    {52, "!REALIZEPALETTE", 0, nullptr, false},
    {53, "!EXTFLOODFILL", 0, nullptr, false},
    {54, "LINETO", 16, &R::LineTo, false},
    {55, "!ARCTO", 0, nullptr, true},
    {56, "!POLYDRAW", 0, nullptr, true},
    {57, "!SETARCDIRECTION", 0, nullptr, false},
    {58, "!SETMITERLIMIT", 0, nullptr, false},
    {59, "BEGINPATH", 8, &R::BeginPath, false},
    {60, "ENDPATH", 8, &R::EndPath, false},
    {61, "CLOSEFIGURE", 8, &R::CloseFigure, false},
    {62, "FILLPATH", 8, &R::FillPath, false},
    {63, "STROKEANDFILLPATH", 8, &R::StrokeAndFillPath, false},
    {64, "STROKEPATH", 8, &R::StrokePath, false},
    {65, "!FLATTENPATH", 0, nullptr, false},
    {66, "!WIDENPATH", 0, nullptr, false},
    {67, "!SELECTCLIPPATH", 0, nullptr, false},
    {68, "ABORTPATH", 8, &R::AbortPath, false},
    {70, "!COMMENT", 0, nullptr, false},
    {71, "!FILLRGN", 0, nullptr, false},
    {72, "!FRAMERGN", 0, nullptr, false},
    {73, "!INVERTRGN", 0, nullptr, false},
    {74, "!PAINTRGN", 0, nullptr, false},
    {75, "!EXTSELECTCLIPRGN", 0, nullptr, false},
    {76, "BITBLT", 100, &R::BitBlt, false},
    {77, "STRETCHBLT", 108, &R::StretchBlt, false},
    {78, "!MASKBLT", 0, nullptr, false},
    {79, "!PLGBLT", 0, nullptr, false},
    {80, "!SETDIBITSTODEVICE", 0, nullptr, false},
    {81, "STRETCHDIBITS", 80, &R::StretchDibits, false},
    {82, "EXTCREATEFONTINDIRECTW", 40, &R::ExtCreateFontIndirectW, false},
    {83, "!EXTTEXTOUTA", 0, nullptr, true},
    {84, "EXTTEXTOUTW", 76, &R::ExtTextOutW, false},
    {85, "POLYBEZIER16", 28, &R::PolyBezier16, false},
    {86, "POLYGON16", 28, &R::Polygon16, false},
    {87, "POLYLINE16", 28, &R::Polyline16, false},
    {88, "POLYBEZIERTO16", 28, &R::PolyBezierTo16, false},
    {89, "POLYLINETO16", 28, &R::PolylineTo16, false},
    {90, "POLYPOLYLINE16", 32, &R::PolyPolyline16, false},
    {91, "POLYPOLYGON16", 32, &R::PolyPolygon16, false},
    {92, "!POLYDRAW16", 0, nullptr, false},
    {93, "!CREATEMONOBRUSH", 0, nullptr, false},
    {94, "!CREATEDIBPATTERNBRUSHPT", 0, nullptr, false},
    {95, "EXTCREATEPEN", 48, &R::ExtCreatePen, false},
    {96, "!POLYTEXTOUTA", 0, nullptr, true},
    {97, "!POLYTEXTOUTW", 0, nullptr, true},
    {98, "!SETICMMODE", 0, nullptr, false},
    {99, "!CREATECOLORSPACE", 0, nullptr, false},
    {100, "!SETCOLORSPACE", 0, nullptr, false},
    {101, "!DELETECOLORSPACE", 0, nullptr, false},
    {102, "!GLSRECORD", 0, nullptr, false},
    {103, "!GLSBOUNDEDRECORD", 0, nullptr, false},
    {104, "!PIXELFORMAT", 0, nullptr, false},
    {105, "!DRAWESCAPE", 0, nullptr, false},
    {106, "!EXTESCAPE", 0, nullptr, false},
    {108, "!SMALLTEXTOUT", 0, nullptr, false},
    {109, "!FORCEUFIMAPPING", 0, nullptr, false},
    {110, "!NAMEDESCAPE", 0, nullptr, false},
    {111, "!COLORCORRECTPALETTE", 0, nullptr, false},
    {112, "!SETICMPROFILEA", 0, nullptr, false},
    {113, "!SETICMPROFILEW", 0, nullptr, false},
    {114, "ALPHABLEND", 108, &R::StretchBlt, false},
    {115, "!SETLAYOUT", 0, nullptr, false},
    {116, "!TRANSPARENTBLT", 0, nullptr, false},
    {118, "!GRADIENTFILL", 0, nullptr, false},
    {119, "!SETLINKEDUFIS", 0, nullptr, false},
    {120, "!SETTEXTJUSTIFICATION", 0, nullptr, false},
    {121, "!COLORMATCHTOTARGETW", 0, nullptr, false},
    {122, "!CREATECOLORSPACEW", 0, nullptr, false},
};

}  // namespace

// The search finds the first row whose type is not below the wanted one. For 69 that is the row of
// 70, hence the test for equality; for a type above 122 it is the end of the table, which must not
// be read.
const EmfReader::Record* FindEmfRecord(u32 type) {
  const auto* end = std::end(EmfRecords);
  const auto* row = std::lower_bound(std::begin(EmfRecords), end, type,
                                     [](const EmfReader::Record& r, u32 value) { return r.type < value; });
  return row != end && row->type == type ? row : nullptr;
}

// The table itself is local to this file, so this is how other code can go through all the rows.
// They are constants, and the caller must not free them.
const EmfReader::Record* EmfRecordTable(std::size_t& count) {
  count = std::size(EmfRecords);
  return EmfRecords;
}
