/*
 * Walks the markup of an SVG drawing token by token and turns its elements into vector objects,
 * either for a document of its own or for a picture that another document names. ReadSvgElements
 * finds the root, takes its paint and frame, and then calls ProcessSvgElement, which picks a
 * handler from the element table. Handlers get their paint by merging the element's properties
 * with the inherited PaintState and Opacity, and hand finished objects to AddToDrawing. References
 * to definitions not met yet wait in lists until the walk has ended; ResolveSvgReferences must run
 * before the extent is measured, because it fills in placed instances.
 */
#include "pictures/svg/SvgReader.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <unordered_set>
#include <utility>

#include "charsets/CharsetConverter.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/ReaderRegistry.h"
#include "core/RunFiles.h"
#include "core/RunState.h"
#include "images/ImageFormats.h"
#include "pictures/PictureChain.h"
#include "pictures/PictureChecks.h"
#include "text/NamedEntities.h"

namespace {

// The input the walk has left this far behind goes back to the system: a drawing keeps its objects,
// not the text they were read from.
constexpr u64 KeptBehindWalk = 256 * 1024;

// Ties an element name to its code and to the member function that reads it. FindSvgElement
// compares names exactly, case included, and ProcessSvgElement calls the handler through the
// pointer.
constexpr SvgElementRow SvgElements[] = {
    {"rect", SvgRectCode, &SvgReader::SvgRect},          {"circle", SvgCircleCode, &SvgReader::SvgCircle},
    {"ellipse", SvgEllipseCode, &SvgReader::SvgEllipse}, {"line", SvgLineCode, &SvgReader::SvgLine},
    {"polyline", SvgPolylineCode, &SvgReader::SvgPolyline}, {"polygon", SvgPolygonCode, &SvgReader::SvgPolygon},
    {"path", SvgPathCode, &SvgReader::SvgPath},          {"a", SvgAnchorCode, &SvgReader::SvgAnchor},
    {"g", SvgGroupCode, &SvgReader::SvgGroup},           {"text", SvgTextCode, &SvgReader::SvgText},
    {"defs", SvgDefsCode, &SvgReader::SvgDefs},          {"use", SvgUseCode, &SvgReader::SvgUse},
    {"image", SvgImageCode, &SvgReader::SvgImage},       {"style", SvgStyleCode, &SvgReader::SvgStyleElement},
    {"svg", SvgViewportCode, &SvgReader::SvgViewport},
};

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// The properties of SvgPaintValues, in its order.
enum PaintProperty : u8 {
  // The numbers serve twice: as places in Values and as bit positions in Found. A new property
  // therefore needs the same place here, in PaintProperties and in the numbers written out in
  // PaintPropertyIndex.
  FillProperty, StrokeProperty, FillRuleProperty, FillOpacityProperty, StrokeOpacityProperty, OpacityProperty,
  StrokeWidthProperty, LineCapProperty, LineJoinProperty, FontSizeProperty, FontWeightProperty, FontStyleProperty,
};
constexpr std::string_view PaintProperties[] = {
    "fill",         "stroke",         "fill-rule",       "fill-opacity", "stroke-opacity", "opacity",
    "stroke-width", "stroke-linecap", "stroke-linejoin", "font-size",    "font-weight",    "font-style",
};

// The place of the property in PaintProperties; -1 for another. Asked a dozen times an element: the
// length leaves at most two names to compare.
int PaintPropertyIndex(std::string_view name) {
  // The length and one letter only pick a candidate; this full comparison decides, so an unrelated
  // name of a fitting length still gives -1. For example "fill-rule" and "font-size" both have 9
  // letters and differ at name[1], while "stroke-opacity" and "stroke-linecap" have 14 and first
  // differ at name[7].
  const auto is = [name](int index) { return name == PaintProperties[index] ? index : -1; };
  switch (name.size()) {
    case 4: return is(0);
    case 6: return is(1);
    case 7: return is(5);
    case 9: return name[1] == 'i' ? is(2) : is(9);
    case 10: return is(11);
    case 11: return is(10);
    case 12: return name[1] == 'i' ? is(3) : is(6);
    case 14: return name[7] == 'o' ? is(4) : is(7);
    case 15: return is(8);
    default: return -1;
  }
}

}  // namespace

// Returns a pointer into the constant table, or null for an element without a handler of its own,
// which ProcessSvgElement then tests against a few further names.
const SvgElementRow* FindSvgElement(std::string_view name) {
  for (const SvgElementRow& row : SvgElements)
    if (name == row.name) return &row;
  return nullptr;
}

void SvgUseReference::Transform(CoordTransform& transform) {
  // The base call moves the objects already in the list; the rest keeps Placement in step with
  // them, as the definition may still have to be placed through it later.
  VectorList::Transform(transform);
  // The transforms a drawing meets are affine: three points give the map.
  float ox = 0, oy = 0, xx = 1, xy = 0, yx = 0, yy = 1;
  // The images of (0,0), (1,0) and (0,1) hold the whole map. Doubling and then moving by (10,5)
  // gives (10,5), (12,5) and (10,7), so a and d become 2, b and c 0, e 10 and f 5.
  transform.TransformPoint(ox, oy);
  transform.TransformPoint(xx, xy);
  transform.TransformPoint(yx, yy);
  SvgTransform map;
  map.a = xx - ox, map.b = xy - oy, map.c = yx - ox, map.d = yy - oy, map.e = ox, map.f = oy;
  // The new map is combined with the placement held so far rather than replacing it, so that
  // successive transforms add up.
  Placement = map.After(Placement);
}

// Returns null when memory runs out. Each field is copied by hand, so a field added to the class
// needs a line here too. The copy is not entered in pendingUses_ by this method.
VectorObject* SvgUseReference::Clone() const {
  auto* copy = new (std::nothrow) SvgUseReference;
  if (copy == nullptr) return nullptr;
  copy->Id = Id;
  copy->Placement = Placement;
  copy->Paint = Paint;
  copy->Width = Width;
  copy->Height = Height;
  CloneInto(*copy);
  return copy;
}

SvgReader::SvgReader() {
  // SVG paints shapes black and draws no outline unless asked; a pen is one unit wide.
  PaintState.LineStyle = 0;
  PaintState.FillStyle = 1;
  PaintState.FillForeground = {0, 0, 0};
  PaintState.LineWidth = 1.0f;
  // The same divisor as in ApplySvgPaint, so a drawing that names no font size and one that says
  // 16 end up with the same value, about 6.02.
  PaintState.FontSize = 16.0f / 2.66f;
}

SvgReader::~SvgReader() { FreeSvgLists(); }

// The first attribute of that name decides, and an empty value counts as absent. The result points
// into TagAttributes, so it must not be kept beyond the current tag.
const std::string* SvgReader::SvgAttribute(std::string_view name) const {
  for (const MarkupAttribute& attribute : TagAttributes)
    if (attribute.key == name) return attribute.value.empty() ? nullptr : &attribute.value;
  return nullptr;
}

bool SvgReader::SvgProperty(std::string_view name, std::string_view& value) const {
  // Paint properties are answered from the merged values of ElementPaint. Any other name is looked
  // up below in the same precedence: style attribute, class rules, then plain attribute.
  if (const int index = PaintPropertyIndex(name); index >= 0) {
    const SvgPaintValues& paint = ElementPaint();
    if ((paint.Found & (1u << index)) == 0) return false;
    value = paint.Values[index];
    return true;
  }
  if (const std::string* style = SvgAttribute("style"); style != nullptr && SvgStyleProperty(*style, name, value))
    return true;
  const std::vector<const SvgDeclarations*>& rules = ElementClassRules();
  // Walked backwards because a later rule wins: the first hit from the end is the one that counts.
  for (auto rule = rules.rbegin(); rule != rules.rend(); ++rule) {
    if (const auto found = (*rule)->find(std::string(name)); found != (*rule)->end()) {
      value = found->second;
      return true;
    }
  }
  if (const std::string* attribute = SvgAttribute(name)) {
    value = *attribute;
    return true;
  }
  return false;
}

const SvgReader::SvgPaintValues& SvgReader::ElementPaint() const {
  // The merged paint is kept for the current element. Both stamps must match: the position tells
  // one tag from another, and the version tells whether the style rules have changed since. Code
  // that changes the rules must therefore change styleVersion_ as well.
  if (paintAt_ == MarkupPosition() && paintVersion_ == styleVersion_) return paint_;
  paintAt_ = MarkupPosition();
  paintVersion_ = styleVersion_;
  paint_ = SvgPaintValues{};
  const auto set = [this](int index, std::string_view value) {
    paint_.Values[index] = value;
    paint_.Found = static_cast<u16>(paint_.Found | 1u << index);
  };
  // An attribute named twice counts where it is named first, and not at all when that one is empty.
  u16 named = 0;
  bool styleNamed = false;
  const std::string* style = nullptr;
  for (const MarkupAttribute& attribute : TagAttributes) {
    if (attribute.key == "style") {
      if (!styleNamed && !attribute.value.empty()) style = &attribute.value;
      styleNamed = true;
      continue;
    }
    const int index = PaintPropertyIndex(attribute.key);
    if (index < 0 || (named & (1u << index)) != 0) continue;
    // The bit is set before the value is looked at, so fill="" followed by fill="red" leaves the
    // attribute unset, which agrees with SvgAttribute.
    named = static_cast<u16>(named | 1u << index);
    if (!attribute.value.empty()) set(index, attribute.value);
  }
  // The class rules win over the attributes, a later rule over an earlier one; the style attribute,
  // its last declaration of a property, over both.
  for (const SvgDeclarations* rule : ElementClassRules())
    for (const auto& [key, value] : *rule)
      if (const int index = PaintPropertyIndex(key); index >= 0) set(index, value);
  // Applied last because set() overwrites. With fill="red", a class rule of blue and a style of
  // green, the slot holds red, then blue, then green.
  if (style != nullptr) {
    std::string_view rest = *style, key, declared;
    while (NextSvgDeclaration(rest, key, declared))
      if (const int index = PaintPropertyIndex(key); index >= 0) set(index, declared);
  }
  return paint_;
}

const std::vector<const SvgDeclarations*>& SvgReader::ElementClassRules() const {
  // Kept per element under the same two stamps as the paint. The returned reference is to a member
  // that the next element refills, and its pointers lead into ClassRules.
  if (classesAt_ == MarkupPosition() && classesVersion_ == styleVersion_) return classRules_;
  classesAt_ = MarkupPosition();
  classesVersion_ = styleVersion_;
  classRules_.clear();
  const std::string* classes = SvgAttribute("class");
  // The stamps are already set here, so an element without classes has its empty answer remembered
  // too.
  if (classes == nullptr || ClassRules.empty()) return classRules_;
  std::string_view list = *classes;
  while (!list.empty()) {
    std::size_t begin = 0;
    while (begin < list.size() && IsBlankChar(list[begin])) ++begin;
    std::size_t end = begin;
    while (end < list.size() && !IsBlankChar(list[end])) ++end;
    const std::string_view one = list.substr(begin, end - begin);
    list.remove_prefix(end);
    // Blanks at the end of the list leave an empty name with nothing after it; skipping it lets
    // the loop end.
    if (one.empty()) continue;
    if (const auto rule = ClassRules.find(std::string(one)); rule != ClassRules.end())
      classRules_.push_back(&rule->second);
  }
  // A class named again counts once, where it was named last: that is the mention whose rules the
  // order of the list lets win.
  std::unordered_set<const SvgDeclarations*> seen;
  std::vector<const SvgDeclarations*> once;
  // For the class list "a b a" the rules stand as a, b, a. Walking back keeps a and then b, and
  // the reversed copy below gives b, a, so that a still wins over b.
  for (auto rule = classRules_.rbegin(); rule != classRules_.rend(); ++rule)
    if (seen.insert(*rule).second) once.push_back(*rule);
  classRules_.assign(once.rbegin(), once.rend());
  return classRules_;
}

// On failure the value is left as the caller set it, so a default can be put in beforehand, as
// RootFrame does with its zeros. Zero and negative lengths are passed on; limits are up to the
// caller.
bool SvgReader::SvgFloatAttribute(std::string_view name, float& value) const {
  const std::string* text = SvgAttribute(name);
  float read = 0;
  if (text == nullptr || !ParseSvgLength(*text, read) || std::isnan(read)) return false;
  value = read;
  return true;
}

bool SvgReader::ElementTransform(SvgTransform& transform) {
  const std::string* text = SvgAttribute("transform");
  if (text == nullptr) return false;
  std::string problem;
  const bool read = ParseSvgTransform(*text, transform, problem);
  // The message and the result are separate: an unknown keyword is reported whatever the parser
  // returns, and the return value alone tells the caller whether to use the transform.
  if (!problem.empty() && ShowMessageOfKind(N_("unrecognised SVG transform")))
    ReportSvg(_("\nError: unrecognised SVG transform keyword: \"%s\"."), problem.c_str());
  return read;
}

namespace {

// A paint value into a colour and the style that switches it on or off; a reference takes the
// colour of its definition when that is known already.
void ApplyPaint(SvgReader& reader, std::string_view value, RgbColour& colour, u8& style) {
  RgbColour read;
  // Values that cannot be used leave colour and style alone, so the inherited paint stays in
  // force. That includes a reference whose definition is unknown so far or has no colour.
  switch (ParseSvgPaint(read, value)) {
    case SvgPaint::Colour:
      colour = read;
      style = 1;
      break;
    case SvgPaint::None: style = 0; break;
    case SvgPaint::Reference:
      if (const SvgDefsGroup* group = reader.FindSvgDefinition(SvgReferenceId(value));
          group != nullptr && group->FillColourSet) {
        colour = group->FillColour;
        style = 1;
      }
      break;
    case SvgPaint::NotColour: break;
  }
}

}  // namespace

// The state and opacity come in holding the inherited values, and a property the element does not
// give leaves its field unchanged. Callers that must not alter the surrounding paint pass copies.
void SvgReader::ApplySvgPaint(PsState& state, SvgOpacity& opacity) {
  // Every property from one look at the element's paint, rather than a lookup by name each.
  const SvgPaintValues& paint = ElementPaint();
  std::string_view value;
  const auto given = [&paint, &value](PaintProperty property) {
    if ((paint.Found & (1u << property)) == 0) return false;
    value = paint.Values[property];
    return true;
  };
  if (given(FillProperty)) ApplyPaint(*this, value, state.FillForeground, state.FillStyle);
  if (given(StrokeProperty)) ApplyPaint(*this, value, state.PenColour, state.LineStyle);
  if (given(FillRuleProperty)) state.EvenOdd = value.find("evenodd") != std::string_view::npos;
  float alpha = 1;
  if (given(FillOpacityProperty) && ParseSvgOpacity(value, alpha)) opacity.Fill = alpha;
  if (given(StrokeOpacityProperty) && ParseSvgOpacity(value, alpha)) opacity.Stroke = alpha;
  // Group opacity multiplies, while the fill and stroke opacities replace what was inherited. An
  // opacity of 0.5 inside another of 0.5 gives 0.25, but a fill-opacity of 0.5 inside 0.5 stays
  // 0.5.
  if (given(OpacityProperty) && ParseSvgOpacity(value, alpha)) opacity.Group *= alpha;
  float width = 0;
  // A width of zero is accepted; a negative or unreadable one keeps the inherited width.
  if (given(StrokeWidthProperty) && ParseSvgLength(value, width) && width >= 0) state.LineWidth = width;
  if (given(LineCapProperty) && SvgLineCap(value) >= 0) state.LineCap = static_cast<u8>(SvgLineCap(value));
  if (given(LineJoinProperty) && SvgLineJoin(value) >= 0) state.LineJoin = static_cast<u8>(SvgLineJoin(value));
  float size = 0;
  if (given(FontSizeProperty) && ParseSvgLength(value, size) && size > 0) state.FontSize = size / 2.66f;
  if (given(FontWeightProperty)) {
    float weight = 400;
    // There are two weights in the result: 600 and above become 700, so 500 gives 400. A word
    // other than the two bold ones does not read as a number and gives 400 as well.
    const bool bold = value == "bold" || value == "bolder" || (ParseSvgNumber(value, weight) && weight >= 600);
    state.FontWeight = bold ? 700 : 400;
  }
  if (given(FontStyleProperty)) state.Italic = value == "italic" || value == "oblique";
}

namespace {

// A paint of almost no opacity is left out; any other is blended onto the page.
void ApplyOpacity(RgbColour& colour, u8& style, float alpha) {
  if (alpha >= 1) return;
  // The limit is half of one 255th, about 0.002. Switching the style off means such a paint is not
  // drawn at all, rather than drawn in near white over what lies below.
  if (alpha < 0.5f / 255) style = 0;
  else colour = BlendOnWhite(colour, alpha);
}

}  // namespace

// The header's bit constants and the enum above are written separately. This stops the build if
// reordering one of them makes the masks mean different properties.
static_assert(SvgFillBit == 1u << FillProperty && SvgStrokeBit == 1u << StrokeProperty &&
              SvgFillRuleBit == 1u << FillRuleProperty && SvgFillOpacityBit == 1u << FillOpacityProperty &&
              SvgStrokeOpacityBit == 1u << StrokeOpacityProperty && SvgStrokeWidthBit == 1u << StrokeWidthProperty &&
              SvgLineCapBit == 1u << LineCapProperty && SvgLineJoinBit == 1u << LineJoinProperty);

// Returns a mask with the bit positions of PaintProperty. ElementInheritedPaint uses it to strike
// out what an element decides for itself.
u16 SvgReader::OwnPaintProperties() const {
  const SvgPaintValues& paint = ElementPaint();
  u16 own = 0;
  // "inherit" sets nothing: the value still comes from the parent.
  for (int property = 0; property < PaintPropertyCount; ++property)
    if ((paint.Found & (1u << property)) != 0 && paint.Values[property] != "inherit") own |= static_cast<u16>(1u << property);
  return own;
}

// The element's own factor, without that of its ancestors; 1, which changes nothing in a product,
// when it is not given or cannot be read.
float SvgReader::ElementOpacity() const {
  const SvgPaintValues& paint = ElementPaint();
  float alpha = 1;
  if ((paint.Found & (1u << OpacityProperty)) == 0 || !ParseSvgOpacity(paint.Values[OpacityProperty], alpha)) return 1;
  return alpha;
}

SvgInheritedPaint SvgReader::ElementInheritedPaint() {
  // Works on copies, so PaintState and Opacity stay as they are for the next sibling. The alphas
  // are handed on unblended, unlike in ShapePaint.
  PsState state = PaintState;
  SvgOpacity opacity = Opacity;
  ApplySvgPaint(state, opacity);
  SvgInheritedPaint paint;
  paint.Fill = state.FillForeground;
  paint.Pen = state.PenColour;
  paint.FillStyle = state.FillStyle;
  paint.LineStyle = state.LineStyle;
  paint.LineCap = state.LineCap;
  paint.LineJoin = state.LineJoin;
  paint.EvenOdd = state.EvenOdd;
  paint.Width = state.LineWidth;
  paint.FillAlpha = opacity.Fill;
  paint.StrokeAlpha = opacity.Stroke;
  // The group factor is built anew instead of taken from the local opacity, because inside a
  // definition it starts from definitionGroup_ and not from the group opacity of the surrounding
  // drawing.
  paint.Group = (inDefinition_ ? definitionGroup_ : Opacity.Group) * ElementOpacity();
  // What is left are the properties still open to the element that uses the definition. If
  // fromUse_ holds fill and stroke and this element sets its own fill, stroke alone remains;
  // fill="inherit" would keep both.
  paint.FromUse = inDefinition_ ? static_cast<u16>(fromUse_ & ~OwnPaintProperties()) : 0;
  return paint;
}

PsState SvgReader::ShapePaint() {
  PsState state = PaintState;
  SvgOpacity opacity = Opacity;
  ApplySvgPaint(state, opacity);
  // Blending comes after all properties are merged, since it replaces the colour itself. A
  // fill-opacity of 0.5 with a group opacity of 0.5 blends at 0.25. The result is for drawing and
  // must not be inherited, or children would be blended twice.
  ApplyOpacity(state.FillForeground, state.FillStyle, opacity.Fill * opacity.Group);
  ApplyOpacity(state.PenColour, state.LineStyle, opacity.Stroke * opacity.Group);
  return state;
}

// Either pointer may be null, for shapes that have no outline or no fill to set.
void SvgReader::ApplySvgPaint(LineAttributes* line, FillAttributes* fill) {
  PsState state = ShapePaint();
  if (line != nullptr) line->SetFromState(state);
  if (fill != nullptr) {
    fill->SetFromState(state);
    // A fill whose definition comes later takes its colour when the drawing is finished.
    std::string_view value;
    if (SvgProperty("fill", value))
      if (const std::string_view id = SvgReferenceId(value); !id.empty() && FindSvgDefinition(id) == nullptr)
        AddPendingReference(id, fill);
  }
}

// The group stays owned by groups_, so the pointer is good until FreeSvgLists runs.
SvgDefsGroup* SvgReader::FindSvgDefinition(std::string_view id) {
  if (id.empty()) return nullptr;
  const auto found = definitions_.find(std::string(id));
  return found == definitions_.end() ? nullptr : found->second;
}

void SvgReader::AddSvgDefinition(std::string_view id, std::unique_ptr<SvgDefsGroup> group) {
  if (id.empty() || group == nullptr) return;
  // The first definition of an id wins. A later one with the same id is still stored in groups_,
  // so it lives as long as the others but is not found by name.
  definitions_.try_emplace(std::string(id), group.get());
  groups_.push_back(std::move(group));
}

void SvgReader::AddPendingReference(std::string_view id, FillAttributes* target) {
  // The target is kept as a plain pointer and written to in ResolveSvgReferences, so the object
  // holding it must neither move nor be deleted before then.
  pendingFills_.push_back({std::string(id), target});
}

// Runs once the walk is over, when a definition standing after its use is known too. An id still
// not found leaves its object unchanged.
void SvgReader::ResolveSvgReferences() {
  for (SvgUseReference* use : pendingUses_) {
    if (const SvgDefsGroup* group = FindSvgDefinition(use->Id)) PlaceInstance(*group, *use);
  }
  for (const SvgFillReference& fill : pendingFills_) {
    const SvgDefsGroup* group = FindSvgDefinition(fill.Id);
    if (group == nullptr || !group->FillColourSet) continue;
    fill.Target->Foreground = group->FillColour;
    // ApplyPaint left the style alone when the colour was unknown, so a fill that was off by
    // inheritance has to be switched on here; a style already set is kept.
    if (fill.Target->FillStyle == 0) fill.Target->FillStyle = 1;
  }
  FreeSvgLists();
}

// Every list is left empty, so the destructor may call this again after ResolveSvgReferences has
// done so.
void SvgReader::FreeSvgLists() {
  definitions_.clear();
  groups_.clear();
  pendingUses_.clear();
  pendingFills_.clear();
  usePainted_.clear();
}

u64 SvgReader::DrawnCount(const VectorList& objects) const {
  // The 1 stands for the list itself. The room left is passed as the bound of the count; the
  // subtraction cannot wrap because AddToDrawing checks the room before it adds.
  return 1 + CountObjects(objects, MaxDrawnObjects - drawnObjects_);
}

bool SvgReader::FitsDrawing(u64 count) {
  // Compared with the room left instead of adding first, so a huge count cannot overflow the sum.
  if (count <= MaxDrawnObjects - drawnObjects_) return true;
  ContentLeftOut = true;
  // The flag is raised at the first refusal, so later ones in the same drawing stay silent.
  if (!std::exchange(drawnLeftOut_, true) && ShowMessageOfKind(N_("SVG drawing too large")))
    ReportSvg(_("\nWarning: The drawing holds more than %llu objects; the others are left out."),
              static_cast<unsigned long long>(MaxDrawnObjects));
  return false;
}

// Takes over the object, which is deleted when it does not fit, so the caller must not touch it
// afterwards. The count has to cover everything inside the object, as DrawnCount gives it.
void SvgReader::AddToDrawing(VectorObject* object, u64 count) {
  if (object == nullptr) return;
  if (!FitsDrawing(count)) {
    delete object;
    return;
  }
  drawnObjects_ += count;
  FloatBBox box;
  object->CalcBBox(box);
  // An object with an empty box is still added and counted, but must not stretch the drawing's
  // extent.
  if (!box.IsEmpty()) {
    ExtendBoxByPoint(DrawingBox, box.MinX, box.MinY);
    ExtendBoxByPoint(DrawingBox, box.MaxX, box.MaxY);
  }
  Target->AddObject(object);
}

void SvgReader::ReportSvg(const char* format, ...) {
  if (MessageOut == nullptr) return;
  // The progress display is ended first, so that the message does not land in the middle of it.
  progress.ProgressEnd();
  va_list args;
  va_start(args, format);
  PutMessageV(MessageOut, format, args);
  va_end(args);
}

void SvgReader::ProcessSvgElement() {
  const u64 at = DocumentStart + MarkupPosition();
  // The test keeps the unsigned difference from wrapping near the start of the input.
  if (at > KeptBehindWalk) InputBytes.Forget(at - KeptBehindWalk);
  ObjectDescription[0] = '\0';
  // While consumed_ is true the current token has been dealt with and the next must be read.
  // ReadChildrenUntil clears it because it has already read the token it passes on; without that,
  // a token would be skipped.
  if (consumed_) ReadMarkupToken(false);
  consumed_ = true;
  switch (TokenKind) {
    case MarkupTokenKind::StartTag:
    case MarkupTokenKind::EmptyElement:
      if (const SvgElementRow* row = FindSvgElement(TagName())) {
        // Inside definitions an element with an id is stored. Outside them one with an id goes
        // through DrawnDefinition, except defs and style. Without an id, containers and style
        // still run inside definitions, so that named elements within them are reached, while a
        // bare rect there is passed over.
        if (InDefs && SvgAttribute("id") != nullptr)
          DefinitionElement();
        else if (!InDefs && SvgAttribute("id") != nullptr && row->code != SvgDefsCode && row->code != SvgStyleCode)
          DrawnDefinition(*row);
        else if (!InDefs || row->code == SvgGroupCode || row->code == SvgAnchorCode || row->code == SvgViewportCode ||
                 row->code == SvgDefsCode || row->code == SvgStyleCode)
          (this->*row->handler)();
      } else if (TagName() == "symbol" || TagName() == "clipPath" || TagName() == "linearGradient" ||
                 TagName() == "radialGradient") {
        // Not drawn where they stand: kept by id as definitions are.
        const bool outer = InDefs;
        // InDefs is raised for the time of the call, so that what stands inside is treated as
        // definition content, and then put back, as the element may itself lie within defs.
        InDefs = true;
        if (SvgAttribute("id") != nullptr) DefinitionElement();
        InDefs = outer;
      } else if (TagName() == "?xml") {
        if (const std::string* encoding = SvgAttribute("encoding")) SelectCharset(*encoding);
      }
      break;
    case MarkupTokenKind::Comment:
    case MarkupTokenKind::CData:
      Describe("Comment");
      break;
    default: break;
  }
  if (LogStream == nullptr) return;
  if (TokenKind == MarkupTokenKind::Character)
    std::fputc(TokenChar == '\n' || TokenChar == '\r' ? ' ' : TokenChar, LogStream);
  else
    std::fprintf(LogStream, "\n%*s[%s %s]", 2 * std::min(Depth, 40), "", TokenText.substr(0, 80).c_str(),
                 ObjectDescription);
}

// Returns false when the input ends before the closing tag. Nested elements of the same name work
// because the inner handler is expected to read up to its own end tag; otherwise the inner tag
// would end the outer element. Other end tags pass through without effect.
bool SvgReader::ReadChildrenUntil(std::string_view endTag) {
  for (;;) {
    ReadMarkupToken(false);
    if (TokenKind == MarkupTokenKind::End) return false;
    if (TokenKind == MarkupTokenKind::EndTag && TagName() == endTag) return true;
    consumed_ = false;
    ProcessSvgElement();
  }
}

void SvgReader::ReadSvgDrawing() {
  ReadSvgElements();
  SvgImageExtent();
}

void SvgReader::ReadSvgElements() {
  BindMarkup(Input.Rest());
  EntityCharset = HtmlEntityCharset();
  // SVG is XML: UTF-8 unless its declaration names another encoding.
  SelectCharset("UTF-8");
  CurrentX = CurrentY = 0;
  // The drawing starts at the root element, whose paint is the default of the whole drawing, for a
  // document and a picture that a document names alike.
  while (ReadMarkupToken(false) != MarkupTokenKind::End) {
    if (TokenKind == MarkupTokenKind::StartTag && TagName() == "?xml")
      if (const std::string* encoding = SvgAttribute("encoding")) SelectCharset(*encoding);
    if ((TokenKind == MarkupTokenKind::StartTag || TokenKind == MarkupTokenKind::EmptyElement) &&
        (TagName() == "svg" || TagName() == "SVG")) {
      // Written straight into the shared state, unlike the copies used for shapes, so each later
      // element starts from the root's paint.
      ApplySvgPaint(PaintState, Opacity);
      RootFrame();
      break;
    }
  }
  while (!MarkupAtEnd()) {
    if (Setting().Verbosity > 0) progress.ProgressUpdate(static_cast<int>(MarkupPosition()));
    // The token in hand, first of all the root tag, has been dealt with, so the walk goes on with
    // the one after it.
    consumed_ = true;
    ProcessSvgElement();
  }
  ResolveSvgReferences();
}

bool SvgReader::ViewBox(float box[4]) const {
  const std::string* view = SvgAttribute("viewBox");
  if (view == nullptr) return false;
  std::string_view numbers = *view;
  int read = 0;
  // Stops at the first number that cannot be read, so "0,0,100,50" is accepted and "0 0 100" is
  // not. The box may be partly written when the result is false.
  while (read < 4 && ParseSvgNumber(numbers, box[read])) {
    ++read;
    if (!numbers.empty() && numbers.front() == ',') numbers.remove_prefix(1);
  }
  // One infinite or NaN member makes the sum non-finite, so a single test covers all four.
  return read == 4 && box[2] > 0 && box[3] > 0 && std::isfinite(box[0] + box[1] + box[2] + box[3]);
}

void SvgReader::RootFrame() {
  // What the drawing shows is its view box, or the canvas of its width and height: ink beyond them
  // is cut off, as every SVG viewer does.
  float box[4] = {0, 0, 0, 0};
  if (SvgAttribute("viewBox") != nullptr) {
    // A view box that is present but unusable leaves the drawing without a frame from here; width
    // and height are not tried in its place.
    if (!ViewBox(box)) return;
  } else {
    const std::string* width = SvgAttribute("width");
    const std::string* height = SvgAttribute("height");
    // A size relative to the page frames nothing.
    if (width != nullptr && height != nullptr && width->find('%') == std::string::npos &&
        height->find('%') == std::string::npos) {
      // An unreadable size leaves the zero from above, which the test below turns away.
      SvgFloatAttribute("width", box[2]);
      SvgFloatAttribute("height", box[3]);
    }
  }
  if (!(box[2] > 0 && box[3] > 0 && std::isfinite(box[0] + box[1] + box[2] + box[3]))) return;
  Frame.MinX = box[0];
  // Added in double, since a float sum can lose a small size at a large offset: 16777216 + 1 stays
  // 16777216 in float.
  Frame.MaxX = double{box[0]} + box[2];
  Frame.MinY = box[1];
  Frame.MaxY = double{box[1]} + box[3];
}

void SvgReader::SvgImageExtent() {
  // Objects are dropped before anything is measured, so they can neither widen the extent nor keep
  // an otherwise empty drawing going.
  DropUnplaceable(Drawing);
  if (Drawing.ObjectCount == 0) return;
  // The extent is what the objects reach: what the handlers counted may hold what was dropped.
  InitBBox(DrawingBox);
  FloatBBox reach;
  Drawing.CalcBBox(reach);
  if (!reach.IsEmpty()) {
    ExtendBoxByPoint(DrawingBox, reach.MinX, reach.MinY);
    ExtendBoxByPoint(DrawingBox, reach.MaxX, reach.MaxY);
  }
  FinishVectorPicture(Drawing, 1.0f, 25.4f / 71.0f, true);
}

int SvgReader::FirstPassSvg() {
  if (Setting().Verbosity > 0) std::fputs(_("Opening SVG drawing:"), ThisRun().ConsoleStream);
  DocumentStart = static_cast<u32>(Input.Position());
  progress.ProgressStart(static_cast<int>(Input.Position()), static_cast<int>(Input.Size()), _("First pass SVG:"));
  if (!Setting().InputName.IsEmpty()) {
    // With an error code the call does not throw; a path that cannot be made absolute gives an
    // empty directory.
    std::error_code error;
    BaseDirectory = std::filesystem::absolute(Setting().InputName.Text(), error).parent_path().string();
  }
  // A drawing that names itself as its picture is read once. A nested drawing's bytes are no file.
  const char* file = ReadsStandardInput() ? "/dev/stdin" : Setting().InputName.Text();
  // The guard has to stay in scope until the drawing is read, as its lifetime marks the file as
  // being read.
  const PictureReading reading(NestingDepth == 0 ? file : nullptr);
  ReadSvgDrawing();
  return WritePictureFigure();
}

// Returns an empty image when the name is null or the file cannot be opened. Input is a view of
// the reader's own bytes, so the reader must live until the picture has been handed to the result.
ImageObj LoadSvgImage(const char* fileName) {
  ImageObj result;
  if (fileName == nullptr) return result;
  auto reader = std::make_unique<SvgReader>();
  if (!reader->InputBytes.OpenRegular(fileName)) return result;
  reader->Input = reader->InputBytes.View();
  std::error_code error;
  reader->BaseDirectory = std::filesystem::absolute(fileName, error).parent_path().string();
  const PictureReading reading(fileName);
  reader->ReadSvgDrawing();
  result.InitCopy(reader->Picture, true);
  return result;
}

namespace {

std::unique_ptr<DocumentReader> CreateSvgReader(const FormatInfo&) { return std::make_unique<SvgReader>(); }

}  // namespace

void RegisterSvgReader() {
  // Function-level statics are built on the first call, so calling this again registers nothing
  // twice. The first entry serves SVG as a document, the second as a picture file named by another
  // document.
  static ReaderRegistration svg({"SVG", CheckSvg, CreateSvgReader, SvgOrder});
  static ImageFormatHandler svgImages(".SVG", LoadSvgImage, nullptr, nullptr, 0);
}
