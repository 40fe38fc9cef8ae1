// The basic shapes, the containers a and g, the style element with its class rules, defs with the
// definitions kept by id, and use.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <new>
#include <typeinfo>
#include <utility>

#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "images/vector/PolyLines.h"
#include "images/vector/Shapes.h"
#include "pictures/svg/SvgReader.h"

namespace {

// A class rule's name and declarations may not grow past these (a style sheet of one endless
// rule is no drawing's).
constexpr std::size_t MaxStyleKey = 1024;
constexpr std::size_t MaxStyleText = 65536;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

VectorCurve* EllipseCurve(float cx, float cy, float rx, float ry) {
  auto* curve = new (std::nothrow) VectorCurve(13);
  if (curve == nullptr || curve->Points == nullptr) {
    delete curve;
    return nullptr;
  }
  // Four quarter arcs, each a cubic segment whose controls stand k of the radius from its ends.
  constexpr float k = 0.5522847f;
  const FloatPoint points[13] = {
      {cx + rx, cy},          {cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry},          {cx - k * rx, cy + ry},
      {cx - rx, cy + k * ry}, {cx - rx, cy},          {cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry},
      {cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy},
  };
  std::copy(points, points + 13, curve->Points);
  curve->Closed = 1;
  return curve;
}

VectorPolygon* CornerPolygon(float x0, float y0, float x1, float y1) {
  auto* shape = new (std::nothrow) VectorPolygon(4);
  if (shape == nullptr || shape->Points == nullptr) {
    delete shape;
    return nullptr;
  }
  shape->Points[0] = {x0, y0};
  shape->Points[1] = {x1, y0};
  shape->Points[2] = {x1, y1};
  shape->Points[3] = {x0, y1};
  shape->Closed = 1;
  return shape;
}

namespace {

// The pen and fill an object draws with; null for a part it does not have.
void PaintParts(VectorObject* object, LineAttributes*& line, FillAttributes*& fill) {
  line = nullptr;
  fill = nullptr;
  if (auto* path = dynamic_cast<VectorPath*>(object)) {
    line = &path->Line;
    fill = &path->Fill;
  } else if (auto* polygon = dynamic_cast<VectorPolygon*>(object)) {
    line = &polygon->Line;
    fill = &polygon->Fill;
  } else if (auto* curve = dynamic_cast<VectorCurve*>(object)) {
    line = &curve->Line;
    fill = &curve->Fill;
  } else if (auto* poly = dynamic_cast<VectorPolyLine*>(object)) {
    line = &poly->Line;
  } else if (auto* rect = dynamic_cast<VectorRectangle*>(object)) {
    line = &rect->Line;
    fill = &rect->Fill;
  } else if (auto* ellipse = dynamic_cast<VectorEllipse*>(object)) {
    line = &ellipse->Line;
    fill = &ellipse->Fill;
  }
}

bool IsGroup(const VectorObject* object) {
  return dynamic_cast<const VectorList*>(object) != nullptr && dynamic_cast<const VectorPath*>(object) == nullptr;
}

// The uses of the list and of the lists in it that have not received their instance.
void CollectPendingUses(VectorList& list, std::vector<SvgUseReference*>& pending) {
  for (VectorObject* object = list.First; object != nullptr; object = object->Next) {
    if (!IsGroup(object)) continue;
    auto* use = dynamic_cast<SvgUseReference*>(object);
    if (use != nullptr && use->First == nullptr) pending.push_back(use);
    else CollectPendingUses(*static_cast<VectorList*>(object), pending);
  }
}

}  // namespace

u64 CountObjects(const VectorList& list, u64 limit) {
  u64 count = 0;
  for (const VectorObject* object = list.First; object != nullptr && count <= limit; object = object->Next)
    count += 1 + (IsGroup(object) ? CountObjects(*static_cast<const VectorList*>(object), limit - count) : 0);
  return count;
}

SvgReader::SvgDefinitionScope SvgReader::EnterDefinition() {
  const SvgDefinitionScope outer{fromUse_, inDefinition_, definitionGroup_};
  fromUse_ = SvgAllInheritedBits;
  inDefinition_ = true;
  definitionGroup_ = 1;
  return outer;
}

void SvgReader::LeaveDefinition(const SvgDefinitionScope& scope) {
  fromUse_ = scope.FromUse;
  inDefinition_ = scope.InDefinition;
  definitionGroup_ = scope.Group;
}

void SvgReader::MarkUsePaint(const VectorObject* object) {
  if (inDefinition_) usePainted_[object] = ElementInheritedPaint();
}

void SvgReader::CopyPaintNotes(const VectorList& from, VectorList& to, bool keep) {
  if (usePainted_.empty() || from.ObjectCount != to.ObjectCount) return;
  VectorObject* copy = to.First;
  for (const VectorObject* object = from.First; object != nullptr && copy != nullptr;
       object = object->Next, copy = copy->Next) {
    if (IsGroup(object) && IsGroup(copy))
      CopyPaintNotes(*static_cast<const VectorList*>(object), *static_cast<VectorList*>(copy), keep);
    if (const auto found = usePainted_.find(object); found != usePainted_.end()) {
      const SvgInheritedPaint paint = found->second;
      if (!keep) usePainted_.erase(found);
      usePainted_[copy] = paint;
    }
  }
}

namespace {

// The object's paint where it takes what it leaves unset from the use.
SvgInheritedPaint TakeFromUse(const SvgInheritedPaint& own, const SvgUsePaint& use) {
  SvgInheritedPaint paint = own;
  const SvgInheritedPaint& from = use.Values;
  const u16 taken = own.FromUse;
  if (taken & SvgFillBit) paint.Fill = from.Fill, paint.FillStyle = from.FillStyle;
  if (taken & SvgStrokeBit) paint.Pen = from.Pen, paint.LineStyle = from.LineStyle;
  if (taken & SvgFillRuleBit) paint.EvenOdd = from.EvenOdd;
  if (taken & SvgFillOpacityBit) paint.FillAlpha = from.FillAlpha;
  if (taken & SvgStrokeOpacityBit) paint.StrokeAlpha = from.StrokeAlpha;
  if (taken & SvgStrokeWidthBit) paint.Width = from.Width;
  if (taken & SvgLineCapBit) paint.LineCap = from.LineCap;
  if (taken & SvgLineJoinBit) paint.LineJoin = from.LineJoin;
  // What the use left unset itself comes from the use of its own definition in turn.
  paint.FromUse = use.InDefinition ? static_cast<u16>(taken & from.FromUse) : 0;
  paint.Group = own.Group * from.Group;
  return paint;
}

// A colour of the given opacity on the white page; a paint of almost none is left out.
void PaintOnWhite(RgbColour colour, u8 style, float alpha, RgbColour& target, u8& targetStyle) {
  if (!(alpha >= 0.5f / 255)) style = 0;
  else if (alpha < 1) colour = BlendOnWhite(colour, alpha);
  target = colour;
  targetStyle = style;
}

}  // namespace

void SvgReader::PaintInstance(const VectorList& definition, VectorList& instance, const SvgUsePaint& use) {
  if (usePainted_.empty() || definition.ObjectCount != instance.ObjectCount) return;
  VectorObject* copy = instance.First;
  for (const VectorObject* object = definition.First; object != nullptr && copy != nullptr;
       object = object->Next, copy = copy->Next) {
    if (IsGroup(object) && IsGroup(copy)) {
      PaintInstance(*static_cast<const VectorList*>(object), *static_cast<VectorList*>(copy), use);
      continue;
    }
    const auto found = usePainted_.find(object);
    if (found == usePainted_.end()) continue;
    const SvgInheritedPaint paint = TakeFromUse(found->second, use);
    LineAttributes* line = nullptr;
    FillAttributes* fill = nullptr;
    PaintParts(copy, line, fill);
    const float group = found->second.Group * use.DrawnGroup;
    if (fill != nullptr) {
      PaintOnWhite(paint.Fill, paint.FillStyle, paint.FillAlpha * group, fill->Foreground, fill->FillStyle);
      fill->EvenOdd = paint.EvenOdd;
    }
    if (line != nullptr) {
      // The pen keeps the scale the transforms inside the definition gave it.
      const float own = found->second.Width;
      const double scale = own > 0 && line->Width > 0 ? line->Width / own : 1.0;
      PaintOnWhite(paint.Pen, paint.LineStyle, paint.StrokeAlpha * group, line->PenColour, line->LineStyle);
      line->Width = static_cast<float>(paint.Width * scale);
      line->LineCap = paint.LineCap;
      line->LineJoin = paint.LineJoin;
    }
    // A use inside a definition: the instance is part of that definition, painted anew by its uses.
    if (use.InDefinition) usePainted_[copy] = paint;
  }
}

void SvgReader::MakeTurnable(VectorList& list) {
  for (VectorObject* object = list.First; object != nullptr;) {
    VectorObject* const next = object->Next;
    VectorObject* turnable = nullptr;
    LineAttributes* line = nullptr;
    FillAttributes* fill = nullptr;
    if (IsGroup(object)) {
      MakeTurnable(*static_cast<VectorList*>(object));
    } else if (auto* ellipse = dynamic_cast<VectorEllipse*>(object);
               ellipse != nullptr && typeid(*ellipse) == typeid(VectorEllipse) && ellipse->Placement == nullptr &&
               ellipse->StartAngle == 0 && ellipse->EndAngle == 360) {
      if (VectorCurve* curve =
              EllipseCurve((ellipse->Left + ellipse->Right) / 2, (ellipse->Bottom + ellipse->Top) / 2,
                           std::fabs(ellipse->Right - ellipse->Left) / 2, std::fabs(ellipse->Top - ellipse->Bottom) / 2)) {
        turnable = curve, line = &curve->Line, fill = &curve->Fill;
      }
    } else if (auto* rect = dynamic_cast<VectorRectangle*>(object); rect != nullptr && rect->OwnTransform == nullptr) {
      // A rounded rectangle keeps its corners, as one turned where it stands does.
      if (VectorPolygon* polygon = CornerPolygon(rect->Left, rect->Bottom, rect->Right, rect->Top))
        turnable = polygon, line = &polygon->Line, fill = &polygon->Fill;
    }
    if (turnable != nullptr) {
      LineAttributes* oldLine = nullptr;
      FillAttributes* oldFill = nullptr;
      PaintParts(object, oldLine, oldFill);
      *line = *oldLine;
      *fill = *oldFill;
      list.Replace(object, turnable);
      // The paint a use gives the shape goes to its new form.
      if (const auto mark = usePainted_.find(object); mark != usePainted_.end()) {
        const SvgInheritedPaint paint = mark->second;
        usePainted_.erase(mark);
        usePainted_[turnable] = paint;
      }
      delete object;
    }
    object = next;
  }
}

bool SvgReader::TakeCopyBudget(const VectorList& objects) {
  const u64 budget = MaxInstancedObjects - instancedObjects_;
  const u64 count = CountObjects(objects, budget);
  if (count > budget) {
    ContentLeftOut = true;
    if (!std::exchange(instancesLeftOut_, true) && ShowMessageOfKind(N_("SVG uses repeat too much")))
      ReportSvg(_("\nWarning: The uses of the drawing repeat more than %llu objects; the others are left out."),
                static_cast<unsigned long long>(MaxInstancedObjects));
    return false;
  }
  instancedObjects_ += count;
  return true;
}

void SvgReader::PlaceInstance(const SvgDefsGroup& group, SvgUseReference& use) {
  // Counted at each use: a definition grows while the uses pending in it receive their instances.
  if (!TakeCopyBudget(group.GroupObjects)) return;
  VectorObject* clone = group.GroupObjects.Clone();
  if (auto* instance = dynamic_cast<VectorList*>(clone)) {
    PaintInstance(group.GroupObjects, *instance, use.Paint);
    // A symbol's view box fills the use's rectangle, which stands at the use's x and y.
    SvgTransform placement = use.Placement;
    if (group.HasViewBox) placement = placement.After(FitViewBox(group.ViewBox, 0, 0, use.Width, use.Height, group.Fit));
    if (!placement.KeepsAxes()) MakeTurnable(*instance);
    instance->Transform(placement);
    ScaleLineWidths(*instance, placement.LengthScale());
    use.AppendList(*instance);
  }
  delete clone;
}

void ScaleLineWidths(VectorList& list, double factor) {
  if (factor == 1.0 || !std::isfinite(factor)) return;
  for (VectorObject* object = list.First; object != nullptr; object = object->Next) {
    LineAttributes* line = nullptr;
    FillAttributes* fill = nullptr;
    PaintParts(object, line, fill);
    if (line != nullptr && line->Width > 0) line->Width = static_cast<float>(line->Width * factor);
    // The objects of a path draw with the path's pen; nested groups (uses) have their own.
    if (IsGroup(object)) ScaleLineWidths(*static_cast<VectorList*>(object), factor);
  }
}

void SvgReader::FinishShape(VectorObject* object, LineAttributes* line, FillAttributes* fill) {
  if (object == nullptr) return;
  if (line != nullptr) line->SetFromState(PaintState);
  if (fill != nullptr) fill->SetFromState(PaintState);
  ApplySvgPaint(line, fill);
  MarkUsePaint(object);
  SvgTransform transform;
  if (ElementTransform(transform)) {
    object->Transform(transform);
    if (line != nullptr && line->Width > 0) line->Width = static_cast<float>(line->Width * transform.LengthScale());
  }
  AddToDrawing(object);
}

void SvgReader::SvgRect() {
  float x = 0, y = 0, width = 0, height = 0, rx = 0, ry = 0;
  SvgFloatAttribute("x", x);
  SvgFloatAttribute("y", y);
  if (!SvgFloatAttribute("width", width) || !SvgFloatAttribute("height", height) || width <= 0 || height <= 0) {
    Describe("!Rectangle");
    return;
  }
  // A radius given alone stands for both, as SVG rounds corners.
  const bool hasRx = SvgFloatAttribute("rx", rx), hasRy = SvgFloatAttribute("ry", ry);
  if (hasRx && !hasRy) ry = rx;
  if (hasRy && !hasRx) rx = ry;
  rx = std::min(std::max(rx, 0.0f), width / 2);
  ry = std::min(std::max(ry, 0.0f), height / 2);
  SvgTransform transform;
  const bool turned = ElementTransform(transform) && !transform.KeepsAxes();
  if (turned) {
    // A turned or slanted rectangle is a polygon of its corners.
    if (VectorPolygon* shape = CornerPolygon(x, y, x + width, y + height)) FinishShape(shape, &shape->Line, &shape->Fill);
  } else if (rx > 0 && ry > 0) {
    auto* shape = new (std::nothrow) VectorRoundRect(y, y + height, x, x + width, rx, ry);
    if (shape != nullptr) FinishShape(shape, &shape->Line, &shape->Fill);
  } else {
    auto* shape = new (std::nothrow) VectorRectangle(y, y + height, x, x + width);
    if (shape != nullptr) FinishShape(shape, &shape->Line, &shape->Fill);
  }
  Describe("Rectangle");
}

void SvgReader::SvgCircle() {
  float cx = 0, cy = 0, r = 0;
  SvgFloatAttribute("cx", cx);
  SvgFloatAttribute("cy", cy);
  if (SvgFloatAttribute("r", r) && r > 0) AddEllipse(cx, cy, r, r);
  Describe("Circle");
}

void SvgReader::SvgEllipse() {
  float cx = 0, cy = 0, rx = 0, ry = 0;
  SvgFloatAttribute("cx", cx);
  SvgFloatAttribute("cy", cy);
  if (SvgFloatAttribute("rx", rx) && SvgFloatAttribute("ry", ry) && rx > 0 && ry > 0) AddEllipse(cx, cy, rx, ry);
  Describe("Ellipse");
}

void SvgReader::AddEllipse(float cx, float cy, float rx, float ry) {
  SvgTransform transform;
  if (ElementTransform(transform) && !transform.KeepsAxes()) {
    VectorCurve* curve = EllipseCurve(cx, cy, rx, ry);
    if (curve != nullptr) FinishShape(curve, &curve->Line, &curve->Fill);
    return;
  }
  auto* shape = new (std::nothrow) VectorEllipse(cy - ry, cy + ry, cx + rx, cx - rx);
  if (shape != nullptr) FinishShape(shape, &shape->Line, &shape->Fill);
}

void SvgReader::SvgLine() {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  SvgFloatAttribute("x1", x1);
  SvgFloatAttribute("y1", y1);
  // Absent coordinates are 0, as SVG has them.
  SvgFloatAttribute("x2", x2);
  SvgFloatAttribute("y2", y2);
  auto* shape = new (std::nothrow) VectorPolyLine(2);
  if (shape != nullptr && shape->Points != nullptr) {
    shape->Points[0] = {x1, y1};
    shape->Points[1] = {x2, y2};
    FinishShape(shape, &shape->Line, nullptr);
  } else {
    delete shape;
  }
  Describe("Line");
}

void SvgReader::SvgPolyline() { PointShape(false); }
void SvgReader::SvgPolygon() { PointShape(true); }

void SvgReader::PointShape(bool closed) {
  const std::string* text = SvgAttribute("points");
  std::vector<FloatPoint> points = text != nullptr ? ParseSvgPoints(*text) : std::vector<FloatPoint>();
  const char* name = closed ? "Polygon" : "PolyLine";
  if (points.empty() || points.size() > 0x7FFFFFFF) {
    Describe("!%s", name);
    return;
  }
  const int n = static_cast<int>(points.size());
  // A filled polyline is filled as SVG fills it, as if closed, and stroked open.
  const PsState paint = ShapePaint();
  VectorPolyLine* shape = nullptr;
  if (closed || (paint.FillStyle != 0 && n > 2)) {
    auto* polygon = new (std::nothrow) VectorPolygon(n);
    shape = polygon;
    if (polygon != nullptr && polygon->Points != nullptr) {
      std::copy(points.begin(), points.end(), polygon->Points);
      polygon->Closed = closed ? 1 : 0;
      FinishShape(polygon, &polygon->Line, &polygon->Fill);
    }
  } else {
    shape = new (std::nothrow) VectorPolyLine(n);
    if (shape != nullptr && shape->Points != nullptr) {
      std::copy(points.begin(), points.end(), shape->Points);
      FinishShape(shape, &shape->Line, nullptr);
    }
  }
  if (shape != nullptr && shape->Points == nullptr) delete shape;
  Describe("%s", name);
}

void SvgReader::SvgAnchor() { ReadContainer("a", "A"); }
void SvgReader::SvgGroup() { ReadContainer("g", "Group"); }

SvgTransform FitViewBox(const float box[4], float x, float y, float width, float height, std::string_view fit) {
  // A size not known is the view box's own.
  if (!(width > 0 && height > 0)) width = box[2], height = box[3];
  double sx = width / box[2], sy = height / box[3];
  double alignX = 0.5, alignY = 0.5;
  if (fit.find("none") == std::string_view::npos) {
    sx = sy = fit.find("slice") != std::string_view::npos ? std::max(sx, sy) : std::min(sx, sy);
    alignX = fit.find("xMin") != std::string_view::npos ? 0 : fit.find("xMax") != std::string_view::npos ? 1 : 0.5;
    alignY = fit.find("YMin") != std::string_view::npos ? 0 : fit.find("YMax") != std::string_view::npos ? 1 : 0.5;
  }
  SvgTransform placement;
  placement.a = sx;
  placement.d = sy;
  placement.e = x + alignX * (width - box[2] * sx) - box[0] * sx;
  placement.f = y + alignY * (height - box[3] * sy) - box[1] * sy;
  return placement;
}

void SvgReader::ViewportSize(float& width, float& height) const {
  const auto length = [this](std::string_view name, double whole) {
    const std::string* text = SvgAttribute(name);
    float value = 100;
    if (text != nullptr && !SvgFloatAttribute(name, value)) return 0.0f;
    if (text != nullptr && text->find('%') == std::string::npos) return value;
    return Frame.IsEmpty() ? 0.0f : static_cast<float>(whole * value / 100);
  };
  width = length("width", Frame.MaxX - Frame.MinX);
  height = length("height", Frame.MaxY - Frame.MinY);
}

void SvgReader::SvgViewport() {
  // An inner svg element is a viewport: its view box is fitted into the rectangle of x, y, width and
  // height. What falls outside it is drawn all the same.
  SvgTransform placement;
  float x = 0, y = 0;
  SvgFloatAttribute("x", x);
  SvgFloatAttribute("y", y);
  placement.e = x;
  placement.f = y;
  float box[4];
  if (ViewBox(box)) {
    float width, height;
    ViewportSize(width, height);
    const std::string* aspect = SvgAttribute("preserveAspectRatio");
    placement = FitViewBox(box, x, y, width, height, aspect != nullptr ? std::string_view(*aspect) : "");
  }
  ReadContainer("svg", "Viewport", &placement);
}

void SvgReader::ReadContainer(std::string_view name, const char* description, const SvgTransform* placement) {
  if (!HasContentToRead(name, description)) return;
  const PsState saved = PaintState;
  const SvgOpacity savedOpacity = Opacity;
  const u16 savedFromUse = fromUse_;
  const float savedGroup = definitionGroup_;
  ApplySvgPaint(PaintState, Opacity);
  fromUse_ &= static_cast<u16>(~OwnPaintProperties());
  definitionGroup_ *= ElementOpacity();
  SvgTransform transform;
  bool transformed = ElementTransform(transform);
  if (placement != nullptr) {
    transform = transformed ? transform.After(*placement) : *placement;
    transformed = true;
  }
  const FloatBBox savedBox = DrawingBox;
  InitBBox(DrawingBox);
  VectorList children;
  VectorList* const outer = Target;
  Target = &children;
  ++Depth;
  if (NestingDepth < 255) ++NestingDepth;
  ReadChildrenUntil(name);
  --Depth;
  if (NestingDepth > 0) --NestingDepth;
  Target = outer;
  if (transformed) {
    if (!transform.KeepsAxes()) MakeTurnable(children);
    children.Transform(transform);
    ScaleLineWidths(children, transform.LengthScale());
  }
  const FloatBBox inner = DrawingBox;
  DrawingBox = savedBox;
  if (!inner.IsEmpty()) ExtendBoxByTransformedBox(DrawingBox, transformed ? &transform : nullptr, inner);
  Target->AppendList(children);
  PaintState = saved;
  Opacity = savedOpacity;
  fromUse_ = savedFromUse;
  definitionGroup_ = savedGroup;
  Describe("%s", description);
}

bool SvgReader::HasContentToRead(std::string_view name, const char* description) {
  if (TokenKind == MarkupTokenKind::EmptyElement) {
    Describe("%s", description);
    return false;
  }
  if (Depth < MaxSvgNesting) return true;
  // Too deep to follow: the content is stepped over, its nesting counted without recursion.
  SkipElementContent(name);
  ReportDeepContent();
  Describe("!%s", description);
  return false;
}

void SvgReader::ReportDeepContent() {
  if (!std::exchange(deepContentLeftOut_, true) && ShowMessageOfKind(N_("SVG nesting too deep")))
    ReportSvg(_("\nWarning: Elements of the drawing nest more than %d deep; what lies deeper is left out."),
              MaxSvgNesting);
}

void SvgReader::SkipElementContent(std::string_view name) {
  u64 open = 1;
  while (open > 0) {
    const MarkupTokenKind kind = ReadMarkupToken(false);
    if (kind == MarkupTokenKind::End) return;
    if (TagName() != name) continue;
    if (kind == MarkupTokenKind::StartTag) ++open;
    if (kind == MarkupTokenKind::EndTag) --open;
  }
}

void SvgReader::SvgStyleElement() {
  if (TokenKind == MarkupTokenKind::EmptyElement) return;
  // The sheet is raw text up to its end tag; CSS wrapped in a CDATA section counts as well.
  std::string sheet;
  bool tooBig = false;
  for (;;) {
    ReadMarkupToken(false);
    if (TokenKind == MarkupTokenKind::End || (TokenKind == MarkupTokenKind::EndTag && TagName() == "style")) break;
    std::string_view text = TokenText;
    if (TokenKind == MarkupTokenKind::CData) text = CDataText();
    else if (TokenKind == MarkupTokenKind::Comment) continue;
    if (sheet.size() + text.size() > MaxStyleText * 16) {
      tooBig = true;
      continue;
    }
    sheet += text;
  }
  if (tooBig && ShowMessageOfKind(N_("SVG style is too big")))
    ReportSvg(_("\nError: Style contents is too big: \"%s\"."), sheet.substr(0, 40).c_str());
  ReadStyleSheet(sheet);
  Describe("Style");
}

void SvgReader::ReadStyleSheet(std::string_view sheet) {
  while (!sheet.empty()) {
    const std::size_t open = sheet.find('{');
    if (open == std::string_view::npos) return;
    const std::size_t close = sheet.find('}', open);
    const std::string_view selectors = sheet.substr(0, open);
    const std::string_view body =
        Trim(sheet.substr(open + 1, (close == std::string_view::npos ? sheet.size() : close) - open - 1));
    sheet.remove_prefix(close == std::string_view::npos ? sheet.size() : close + 1);
    if (selectors.size() > MaxStyleKey) {
      if (ShowMessageOfKind(N_("SVG style key is too big")))
        ReportSvg(_("\nError: Style key is too big: \"%s\"."), std::string(Trim(selectors.substr(0, 40))).c_str());
      continue;
    }
    if (body.size() > MaxStyleText) {
      if (ShowMessageOfKind(N_("SVG style is too big")))
        ReportSvg(_("\nError: Style contents is too big: \"%s\"."), std::string(body.substr(0, 40)).c_str());
      continue;
    }
    // ".a, .b {...}": each selector of the list that names a class by itself gets the rule.
    std::string_view list = selectors;
    while (!list.empty()) {
      const std::size_t comma = std::min(list.find(','), list.size());
      std::string_view selector = Trim(list.substr(0, comma));
      list.remove_prefix(std::min(comma + 1, list.size()));
      if (selector.size() < 2 || selector.front() != '.') continue;
      selector.remove_prefix(1);
      bool plain = true;
      for (char c : selector) plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_');
      if (!plain) continue;
      SvgDeclarations& rule = ClassRules[std::string(selector)];
      std::string_view declarations = body, name, value;
      while (NextSvgDeclaration(declarations, name, value)) rule[std::string(name)] = value;
      ++styleVersion_;
    }
  }
}

void SvgReader::SvgDefs() {
  if (!HasContentToRead("defs", "Defs")) return;
  const bool outer = InDefs;
  InDefs = true;
  ++Depth;
  ReadChildrenUntil("defs");
  --Depth;
  InDefs = outer;
  Describe("Defs");
}

void SvgReader::DefinitionElement() {
  const std::string id = *SvgAttribute("id");
  const std::string name(TagName());
  auto group = std::make_unique<SvgDefsGroup>();
  if (name == "linearGradient" || name == "radialGradient") {
    ReadGradient(name, *group);
  } else {
    // The element draws into the group; what it draws is what a use of the id places.
    if (name == "clipPath" || name == "symbol") {
      RgbColour colour;
      std::string_view value;
      if (SvgProperty("fill", value) && ParseSvgColour(colour, value) == SvgPaint::Colour) {
        group->FillColour = colour;
        group->FillColourSet = true;
      }
    }
    if (name == "symbol" && ViewBox(group->ViewBox)) {
      group->HasViewBox = true;
      if (const std::string* aspect = SvgAttribute("preserveAspectRatio")) group->Fit = *aspect;
    }
    const FloatBBox savedBox = DrawingBox;
    const std::size_t pendingBefore = pendingUses_.size();
    VectorList* const outer = Target;
    Target = &group->GroupObjects;
    InDefs = false;
    // Paint the element does not set itself comes from each use of it.
    const SvgDefinitionScope scope = EnterDefinition();
    if (name == "clipPath" || name == "symbol") {
      if (TokenKind == MarkupTokenKind::StartTag && Depth < MaxSvgNesting) {
        ++Depth;
        ReadChildrenUntil(name);
        --Depth;
      } else if (TokenKind == MarkupTokenKind::StartTag) {
        SkipElementContent(name);
        ReportDeepContent();
      }
    } else if (const SvgElementRow* row = FindSvgElement(name)) {
      (this->*row->handler)();
    }
    LeaveDefinition(scope);
    InDefs = true;
    Target = outer;
    group->HoldsPendingUses = pendingUses_.size() > pendingBefore;
    // Definitions do not count in the picture's extent: only their instances do.
    DrawingBox = savedBox;
  }
  AddSvgDefinition(id, std::move(group));
  Describe("Definition");
}

void SvgReader::DrawnDefinition(const SvgElementRow& row) {
  const std::string id = *SvgAttribute("id");
  VectorList drawn;
  VectorList* const outer = Target;
  Target = &drawn;
  // Drawn here with what it inherits here; its copy takes what it does not set from each use.
  const SvgDefinitionScope scope = EnterDefinition();
  (this->*row.handler)();
  LeaveDefinition(scope);
  Target = outer;
  // What the element drew stands on its parent's axes with its own transform applied, as a use
  // places it; the transforms of the containers around it come later, to the drawn objects only.
  if (FindSvgDefinition(id) == nullptr && drawn.First != nullptr && TakeCopyBudget(drawn)) {
    auto group = std::make_unique<SvgDefsGroup>();
    if (auto* copy = dynamic_cast<VectorList*>(drawn.VectorList::Clone())) {
      // A use inside that waits for its definition fills the copy too when it comes.
      const std::size_t pendingBefore = pendingUses_.size();
      CollectPendingUses(*copy, pendingUses_);
      group->HoldsPendingUses = pendingUses_.size() > pendingBefore;
      // The objects drawn here keep their notes only inside a definition drawn in turn.
      CopyPaintNotes(drawn, *copy, scope.InDefinition);
      group->GroupObjects.AppendList(*copy);
      delete copy;
    }
    AddSvgDefinition(id, std::move(group));
  }
  outer->AppendList(drawn);
}

void SvgReader::ReadGradient(const std::string& name, SvgDefsGroup& group) {
  // A gradient that takes its stops from another one ("xlink:href") starts with its colour.
  const std::string* link = SvgAttribute("xlink:href");
  if (link == nullptr) link = SvgAttribute("href");
  if (link != nullptr && link->starts_with("#"))
    if (const SvgDefsGroup* base = FindSvgDefinition(std::string_view(*link).substr(1)); base != nullptr) {
      group.FillColour = base->FillColour;
      group.FillColourSet = base->FillColourSet;
    }
  if (TokenKind != MarkupTokenKind::StartTag) return;
  for (;;) {
    ReadMarkupToken(false);
    if (TokenKind == MarkupTokenKind::End || (TokenKind == MarkupTokenKind::EndTag && TagName() == name)) return;
    if ((TokenKind == MarkupTokenKind::StartTag || TokenKind == MarkupTokenKind::EmptyElement) && TagName() == "stop") {
      // A gradient is drawn as one colour: its last stop's.
      std::string_view value;
      RgbColour colour;
      if (SvgProperty("stop-color", value) && ParseSvgColour(colour, value) == SvgPaint::Colour) {
        group.FillColour = colour;
        group.FillColourSet = true;
      }
    }
  }
}

void SvgReader::SvgUse() {
  const std::string* link = SvgAttribute("xlink:href");
  if (link == nullptr) link = SvgAttribute("href");
  if (link == nullptr || link->size() < 2 || link->front() != '#') {
    Describe("!Use");
    return;
  }
  SvgTransform placement;
  ElementTransform(placement);
  float x = 0, y = 0;
  SvgFloatAttribute("x", x);
  SvgFloatAttribute("y", y);
  SvgTransform shift;
  shift.e = x;
  shift.f = y;
  placement = placement.After(shift);
  auto* use = new (std::nothrow) SvgUseReference;
  if (use == nullptr) return;
  use->Id = link->substr(1);
  use->Placement = placement;
  ViewportSize(use->Width, use->Height);
  use->Paint.Values = ElementInheritedPaint();
  use->Paint.DrawnGroup = Opacity.Group * ElementOpacity();
  use->Paint.InDefinition = inDefinition_;
  if (const SvgDefsGroup* group = FindSvgDefinition(use->Id); group != nullptr && !group->HoldsPendingUses) {
    PlaceInstance(*group, *use);
    AddToDrawing(use);
    Describe("Use");
    return;
  }
  // Defined later, or holding uses of what is: the instance comes when the drawing is read, where
  // the use stands.
  AddPendingReference(use);
  Target->AddObject(use);
  Describe("!Use");
}
