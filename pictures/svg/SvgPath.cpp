// Path data: the commands of a path's "d" attribute become one VectorPath of straight runs
// (VectorPolyLine), Bezier runs (VectorCurve) and arcs as polylines, stroked and filled as one
// outline, so that the inner contours of a shape (the hole of an "o") stay holes.
#include <cmath>
#include <new>
#include <vector>

#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "images/vector/CoordFormat.h"
#include "pictures/svg/SvgReader.h"

namespace {

// Where a new sub-path of the outline begins: the pen moves there without drawing, after closing
// the sub-path before it when that one was closed. A single point, so the outline goes on from it.
class SubpathStart : public VectorPolyLine {
 public:
  SubpathStart(FloatPoint point, bool closeBefore) : VectorPolyLine(1), CloseBefore(closeBefore) {
    if (Points != nullptr) Points[0] = point;
  }
  DynString Export(PsState* state) const override {
    DynString out;
    // Only between the parts of an outline; the first part moves there by itself.
    if (state == nullptr || state->PathLevel < 2 || Points == nullptr) return out;
    if (CloseBefore) out += "\nclosepath";
    AppendFixed2(out, "\n", {Points[0].x, Points[0].y}, " moveto");
    return out;
  }
  VectorObject* Clone() const override {
    return Points != nullptr ? new (std::nothrow) SubpathStart(Points[0], CloseBefore) : nullptr;
  }

  bool CloseBefore;
};

bool IsNumberStart(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+'; }

// The number of arguments a command takes at each repetition.
int ArgumentCount(char command) {
  switch (command | 0x20) {
    case 'm':
    case 'l':
    case 't': return 2;
    case 'h':
    case 'v': return 1;
    case 'c': return 6;
    case 's':
    case 'q': return 4;
    case 'a': return 7;
    default: return 0;
  }
}

void SkipSeparators(std::string_view& data) {
  while (!data.empty() && (data.front() == ',' || data.front() == ' ' || data.front() == '\t' || data.front() == '\r' ||
                           data.front() == '\n' || data.front() == '\f'))
    data.remove_prefix(1);
}

// Reads the arguments of one repetition of a command; the number read. The flags of an arc are one
// digit each, so that "a1 1 0 0110 10" reads as flags 0 and 1 and the point (10, 10).
int ReadArguments(std::string_view& data, char command, float* v) {
  const int count = ArgumentCount(command);
  int read = 0;
  while (read < count) {
    if ((command | 0x20) == 'a' && (read == 3 || read == 4)) {
      SkipSeparators(data);
      if (data.empty() || (data.front() != '0' && data.front() != '1')) break;
      v[read++] = data.front() == '1' ? 1.0f : 0.0f;
      data.remove_prefix(1);
    } else if (ParseSvgNumber(data, v[read])) {
      ++read;
    } else {
      break;
    }
    SkipSeparators(data);
  }
  return read;
}

constexpr double Pi = 3.14159265358979323846;

// Builds the outline of one path element.
class PathBuilder {
 public:
  PathBuilder(SvgReader& reader, VectorPath& path, SvgTransform* transform)
      : reader_(reader), path_(path), transform_(transform), x_(reader.CurrentX), y_(reader.CurrentY) {}

  // Reads the whole data; false when memory ran out.
  bool Read(std::string_view data);

 private:
  void Execute(char command, const float* v);
  void StraightTo(float x, float y);
  void CurveTo(FloatPoint c1, FloatPoint c2, FloatPoint end);
  void ArcTo(float rx, float ry, float rotation, bool large, bool sweep, float x, float y);
  void StartRun(bool curve);
  void Flush();
  void Close();

  SvgReader& reader_;
  VectorPath& path_;
  SvgTransform* transform_;
  float& x_;
  float& y_;
  float startX_ = 0, startY_ = 0;  // where the sub-path began: a close returns there
  std::vector<FloatPoint> run_;
  bool curve_ = false;
  bool newSubpath_ = true;  // a moveto or close since the last run of the outline
  bool closeBefore_ = false;
  bool closedLast_ = false;
  bool failed_ = false;
  // The second control point of the last cubic and the control point of the last quadratic segment,
  // for the smooth commands that reflect them; valid only right after such a segment.
  FloatPoint cubicControl_, quadControl_;
  bool cubicValid_ = false, quadValid_ = false;
};

void PathBuilder::StartRun(bool curve) {
  if (curve != curve_ && run_.size() > 1) Flush();
  curve_ = curve;
  if (run_.empty()) run_.push_back({x_, y_});
}

void PathBuilder::Flush() {
  if (run_.size() < 2) {
    run_.clear();
    return;
  }
  if (transform_ != nullptr)
    for (FloatPoint& p : run_) transform_->TransformPoint(p.x, p.y);
  const int n = static_cast<int>(run_.size());
  auto* points = new (std::nothrow) FloatPoint[run_.size()];
  VectorPolyLine* line = nullptr;
  if (points != nullptr) {
    std::copy(run_.begin(), run_.end(), points);
    line = curve_ ? new (std::nothrow) VectorCurve(points, n) : new (std::nothrow) VectorPolyLine(points, n);
    if (line == nullptr) delete[] points;
  }
  if (line == nullptr) {
    failed_ = true;
    run_.clear();
    return;
  }
  if (path_.First != nullptr && newSubpath_) path_.AddObject(new (std::nothrow) SubpathStart(run_.front(), closeBefore_));
  newSubpath_ = closeBefore_ = closedLast_ = false;
  path_.AddObject(line);
  run_.clear();
}

void PathBuilder::Close() {
  if (!run_.empty() && (run_.back().x != startX_ || run_.back().y != startY_)) {
    StartRun(false);
    run_.push_back({startX_, startY_});
  }
  Flush();
  x_ = startX_;
  y_ = startY_;
  if (path_.First != nullptr) closeBefore_ = closedLast_ = true;
  newSubpath_ = true;
}

void PathBuilder::StraightTo(float x, float y) {
  StartRun(false);
  run_.push_back({x, y});
  x_ = x;
  y_ = y;
}

void PathBuilder::CurveTo(FloatPoint c1, FloatPoint c2, FloatPoint end) {
  StartRun(true);
  run_.push_back(c1);
  run_.push_back(c2);
  run_.push_back(end);
  x_ = end.x;
  y_ = end.y;
}

void PathBuilder::ArcTo(float rx, float ry, float rotation, bool large, bool sweep, float x, float y) {
  const double x1 = x_, y1 = y_;
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  // An arc to its own start draws nothing; one without radius is a straight line.
  if (x1 == x && y1 == y) return;
  if (rx < 1e-6f || ry < 1e-6f || !std::isfinite(rx) || !std::isfinite(ry)) {
    StraightTo(x, y);
    return;
  }
  // The centre form of the arc: its centre and angles from its two ends, radii and flags.
  const double phi = rotation * Pi / 180.0, cosPhi = std::cos(phi), sinPhi = std::sin(phi);
  const double dx = (x1 - x) / 2, dy = (y1 - y) / 2;
  const double x1p = cosPhi * dx + sinPhi * dy, y1p = -sinPhi * dx + cosPhi * dy;
  double rxs = double{rx} * rx, rys = double{ry} * ry;
  // Radii too small to reach the end point grow until they just do.
  const double lambda = x1p * x1p / rxs + y1p * y1p / rys;
  double rxd = rx, ryd = ry;
  if (lambda > 1) {
    rxd *= std::sqrt(lambda);
    ryd *= std::sqrt(lambda);
    rxs = rxd * rxd;
    rys = ryd * ryd;
  }
  const double num = rxs * rys - rxs * y1p * y1p - rys * x1p * x1p;
  const double den = rxs * y1p * y1p + rys * x1p * x1p;
  double k = den > 0 && num > 0 ? std::sqrt(num / den) : 0.0;
  if (large == sweep) k = -k;
  const double cxp = k * rxd * y1p / ryd, cyp = -k * ryd * x1p / rxd;
  const double cx = cosPhi * cxp - sinPhi * cyp + (x1 + x) / 2, cy = sinPhi * cxp + cosPhi * cyp + (y1 + y) / 2;
  const double theta1 = std::atan2((y1p - cyp) / ryd, (x1p - cxp) / rxd);
  double delta = std::atan2((-y1p - cyp) / ryd, (-x1p - cxp) / rxd) - theta1;
  if (sweep && delta < 0) delta += 2 * Pi;
  if (!sweep && delta > 0) delta -= 2 * Pi;
  // Steps of at most 10 degrees.
  const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (Pi / 18))));
  StartRun(false);
  for (int i = 1; i < steps; ++i) {
    const double a = theta1 + delta * i / steps;
    const double px = cx + rxd * std::cos(a) * cosPhi - ryd * std::sin(a) * sinPhi;
    const double py = cy + rxd * std::cos(a) * sinPhi + ryd * std::sin(a) * cosPhi;
    run_.push_back({static_cast<float>(px), static_cast<float>(py)});
  }
  StraightTo(x, y);
}

void PathBuilder::Execute(char command, const float* v) {
  const bool relative = command >= 'a' && command <= 'z';
  const float ox = relative ? x_ : 0.0f, oy = relative ? y_ : 0.0f;
  // A coordinate that reads as "nan" keeps the current one.
  auto X = [&](float value) { return std::isnan(value) ? x_ : ox + value; };
  auto Y = [&](float value) { return std::isnan(value) ? y_ : oy + value; };
  const bool wasCubic = cubicValid_, wasQuad = quadValid_;
  cubicValid_ = quadValid_ = false;
  switch (command | 0x20) {
    case 'm':
      Flush();
      x_ = X(v[0]);
      y_ = Y(v[1]);
      startX_ = x_;
      startY_ = y_;
      newSubpath_ = true;
      break;
    case 'l': StraightTo(X(v[0]), Y(v[1])); break;
    case 'h': StraightTo(X(v[0]), y_); break;
    case 'v': StraightTo(x_, Y(v[0])); break;
    case 'c':
      CurveTo({X(v[0]), Y(v[1])}, {X(v[2]), Y(v[3])}, {X(v[4]), Y(v[5])});
      cubicControl_ = {X(v[2]), Y(v[3])};
      cubicValid_ = true;
      break;
    case 's': {
      const FloatPoint c1 = wasCubic ? FloatPoint{2 * x_ - cubicControl_.x, 2 * y_ - cubicControl_.y} : FloatPoint{x_, y_};
      const FloatPoint c2{X(v[0]), Y(v[1])};
      CurveTo(c1, c2, {X(v[2]), Y(v[3])});
      cubicControl_ = c2;
      cubicValid_ = true;
      break;
    }
    case 'q':
    case 't': {
      const bool smooth = (command | 0x20) == 't';
      const FloatPoint q = smooth ? (wasQuad ? FloatPoint{2 * x_ - quadControl_.x, 2 * y_ - quadControl_.y}
                                             : FloatPoint{x_, y_})
                                  : FloatPoint{X(v[0]), Y(v[1])};
      const FloatPoint end = smooth ? FloatPoint{X(v[0]), Y(v[1])} : FloatPoint{X(v[2]), Y(v[3])};
      // The cubic of a quadratic segment: its controls two thirds of the way to the quadratic one.
      const float sx = x_, sy = y_;
      CurveTo({sx + 2.0f / 3.0f * (q.x - sx), sy + 2.0f / 3.0f * (q.y - sy)},
              {end.x + 2.0f / 3.0f * (q.x - end.x), end.y + 2.0f / 3.0f * (q.y - end.y)}, end);
      quadControl_ = q;
      quadValid_ = true;
      break;
    }
    case 'a':
      if (std::isnan(v[0]) || std::isnan(v[1]) || std::isnan(v[2]))
        StraightTo(X(v[5]), Y(v[6]));
      else
        ArcTo(v[0], v[1], v[2], v[3] != 0, v[4] != 0, X(v[5]), Y(v[6]));
      break;
    default: break;
  }
}

bool PathBuilder::Read(std::string_view data) {
  char command = 0;
  bool reported[128] = {};
  bool firstMove = true;
  while (!data.empty() && !failed_) {
    const char c = data.front();
    if (c == ' ' || c == ',' || c == '\t' || c == '\r' || c == '\n' || c == '\f') {
      data.remove_prefix(1);
      continue;
    }
    if (!IsNumberStart(c) && !data.starts_with("nan")) {
      data.remove_prefix(1);
      command = c;
      if ((c | 0x20) == 'z') {
        Close();
        cubicValid_ = quadValid_ = false;
        continue;
      }
      if (ArgumentCount(c) == 0) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 128 && !reported[u] && ShowMessageOfKind(N_("unsupported SVG path command"))) {
          reported[u] = true;
          reader_.ReportSvg(_("\nError: Unsupported path command '%c' in SVG path!"), c);
        }
      }
      continue;
    }
    const int count = ArgumentCount(command);
    if (count == 0) {
      // Numbers without a command that takes them (before the first letter, after an unknown one or
      // a close) are stepped over.
      data.remove_prefix(1);
      continue;
    }
    float v[7];
    if (ReadArguments(data, command, v) < count) {
      // An incomplete command ends the data, as SVG renders a path up to its first error.
      break;
    }
    // A relative moveto at the start is absolute; further pairs of a moveto are linetos.
    char effective = command;
    if (command == 'm' && firstMove) effective = 'M';
    Execute(effective, v);
    if ((command | 0x20) == 'm') {
      firstMove = false;
      command = command == 'm' ? 'l' : 'L';
    }
  }
  Flush();
  if (closedLast_) path_.Closed = 1;
  return !failed_;
}

}  // namespace

void SvgReader::SvgPath() {
  const std::string* data = SvgAttribute("d");
  if (data == nullptr) {
    Describe("!Path");
    return;
  }
  auto* path = new (std::nothrow) VectorPath;
  if (path == nullptr) return;
  SvgTransform transform;
  const bool transformed = ElementTransform(transform);
  PathBuilder builder(*this, *path, transformed ? &transform : nullptr);
  if (!builder.Read(*data) || path->First == nullptr) {
    delete path;
    Describe("!Path");
    return;
  }
  path->SetAttributesFromState(PaintState);
  ApplySvgPaint(&path->Line, &path->Fill);
  MarkUsePaint(path);
  if (transformed && path->Line.Width > 0) path->Line.Width = static_cast<float>(path->Line.Width * transform.LengthScale());
  AddToDrawing(path);
  Describe("Path");
}
