#pragma once
// The SVG reader: "SVG" for a drawing that is the whole document, and the ".SVG" image loader for
// the drawings that documents name or carry. The markup is read token by token (text/
// MarkupReaderBase.h); each element becomes vector objects of the picture (MetafileReaderBase.h),
// which is then written as an EPS figure, or handed to the document that embeds it.
//
// What the real files show, and the reader follows:
// - Lengths come with units: the corpus gives every length in "cm", Inkscape writes "px" in its
//   styles. Units are converted as SVG relates them (96 user units an inch); px is one unit.
// - Programs place text and groups by "transform" (Inkscape: each label by matrix(...) at x="0"),
//   so every element honours it.
// - LibreOffice nests tspans (paragraph, position, colour): the innermost value applies, and a
//   tspan without its own x or y goes on where the text before it ended.
// - Styles come as presentation attributes, style properties and class rules; as in CSS the style
//   attribute wins over the class rules, which win over the attributes.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "images/vector/PolyLines.h"
#include "images/vector/VectorObject.h"
#include "pictures/metafile/MetafileReaderBase.h"
#include "pictures/svg/SvgAttributes.h"
#include "text/MarkupReaderBase.h"

class TextContainer;
struct SvgElementRow;
struct SvgTextState;

// The codes of the elements, by which their rows name them.
enum SvgElementCode : u8 {
  SvgRectCode = 130,
  SvgCircleCode,
  SvgEllipseCode,
  SvgLineCode,
  SvgPolylineCode,
  SvgPolygonCode,
  SvgPathCode,
  SvgAnchorCode,
  SvgGroupCode,
  SvgTextCode,
  SvgDefsCode,
  SvgUseCode,
  SvgImageCode,
  SvgStyleCode,
  SvgViewportCode,
};

// The opacities in force. fill-opacity and stroke-opacity are inherited; a container's opacity
// multiplies into that of its content (each shape is then blended on its own, as if it stood alone).
struct SvgOpacity {
  float Fill = 1;
  float Stroke = 1;
  float Group = 1;
};

// An element kept by id: what it drew, and the colour it gives a fill that refers to it (the last
// stop of a gradient, the fill of a clip path).
struct SvgDefsGroup {
  VectorList GroupObjects;
  RgbColour FillColour;
  bool FillColourSet = false;
  // A symbol's view box and preserveAspectRatio, by which a use fits it into the use's rectangle.
  bool HasViewBox = false;
  float ViewBox[4] = {0, 0, 0, 0};
  std::string Fit;
  // Uses inside wait for their definitions: a use of this one waits too, until they are filled.
  bool HoldsPendingUses = false;
};

// The inherited properties an object of a definition draws with, unblended, and those of them it
// takes from each use (SVG inherits through use: the copy's parent is the use, not the definition's).
struct SvgInheritedPaint {
  RgbColour Fill;
  RgbColour Pen;
  u8 FillStyle = 1;
  u8 LineStyle = 0;
  u8 LineCap = 0;
  u8 LineJoin = 0;
  u8 EvenOdd = 0;
  float Width = 1;
  float FillAlpha = 1;
  float StrokeAlpha = 1;
  // The opacity of the element and of its containers inside the definition (for a use outside
  // definitions, all of it).
  float Group = 1;
  u16 FromUse = 0;  // SvgInheritedBits
};

// The inherited properties, a bit each (in the order of the element's paint values).
enum SvgInheritedBits : u16 {
  SvgFillBit = 1,
  SvgStrokeBit = 2,
  SvgFillRuleBit = 4,
  SvgFillOpacityBit = 8,
  SvgStrokeOpacityBit = 0x10,
  SvgStrokeWidthBit = 0x40,
  SvgLineCapBit = 0x80,
  SvgLineJoinBit = 0x100,
  SvgAllInheritedBits = 0x1DF,
};

// The paint at a use: what the objects of its definition take where they do not set their own.
struct SvgUsePaint {
  SvgInheritedPaint Values;
  float DrawnGroup = 1;  // the opacity the instance is drawn with where it stands
  // Standing in a definition: the instance's objects keep what they took, to pass it on, and take
  // from the use of that definition what this use left unset (Values.FromUse).
  bool InDefinition = false;
};

// A "use" of an id not defined yet where it stands: an empty group in the drawing that receives
// its instance once the whole drawing is read. It keeps every transform applied to it meanwhile
// (a group's, the final turn of the y axis), so the instance lands where the element would have
// drawn it.
class SvgUseReference : public VectorList {
 public:
  void Transform(CoordTransform& transform) override;
  VectorObject* Clone() const override;

  std::string Id;
  SvgTransform Placement;  // the use's x, y and transform, and what was applied since
  SvgUsePaint Paint;
  float Width = 0, Height = 0;  // the use's size (ViewportSize); 0 where it is unknown
};

// A fill "url(#id)" of an id not defined yet: the fill takes the definition's colour at the end.
struct SvgFillReference {
  std::string Id;
  FillAttributes* Target;  // a fill of an object of the drawing
};

// The properties a class's rules set: name -> value.
using SvgDeclarations = std::unordered_map<std::string, std::string>;

class SvgReader : public MetafileReaderBase, public MarkupReaderBase {
 public:
  SvgReader();
  ~SvgReader() override;

  int ConvertFirstPass() override { return FirstPassSvg(); }
  int FirstPassSvg();
  // Reads the drawing from the bound markup and finishes the picture.
  void ReadSvgDrawing();
  // The first part of it: every element read into Drawing (on SVG's own axes, not yet placed) and
  // the references resolved.
  void ReadSvgElements();

  // Reads a token when the current one was consumed, and hands an element to its handler.
  void ProcessSvgElement();
  // Consumes the current token: the next ProcessSvgElement reads a new one.
  void ConsumeToken() { consumed_ = true; }
  // The tokens of a container up to its end tag ("</g>"), each handed to ProcessSvgElement; true
  // when the end tag came, false at the end of the input.
  bool ReadChildrenUntil(std::string_view endTag);

  // The value of the attribute of exactly that name; null when absent or empty.
  const std::string* SvgAttribute(std::string_view name) const;
  // A property of the element: its style attribute, then the class rules of its classes, then its
  // presentation attribute.
  bool SvgProperty(std::string_view name, std::string_view& value) const;
  // A length attribute; false, the value untouched, when absent or unreadable.
  bool SvgFloatAttribute(std::string_view name, float& value) const;
  // The element's transform, when it has one.
  bool ElementTransform(SvgTransform& transform);

  // The paint, line and font properties of the element into a state and its opacities (the
  // inherited ones of a container, or those a shape starts from): fill, stroke, stroke-width, cap,
  // join, fill-rule, the opacities, font-size. A fill that refers to a definition takes its colour
  // now or when the drawing is finished.
  void ApplySvgPaint(PsState& state, SvgOpacity& opacity);
  // The paint a shape draws with: the properties on the inherited ones, the colours blended by
  // their opacities, a paint that would not show switched off.
  PsState ShapePaint();
  // The same into an object's parts; the fill reference is recorded for the part.
  void ApplySvgPaint(LineAttributes* line, FillAttributes* fill);

  // Definitions by id; the first definition of an id is kept, as SVG does.
  SvgDefsGroup* FindSvgDefinition(std::string_view id);
  // Takes over the group under its id; a second one of an id already kept is not found by it.
  void AddSvgDefinition(std::string_view id, std::unique_ptr<SvgDefsGroup> group);
  void AddPendingReference(SvgUseReference* use) { pendingUses_.push_back(use); }
  void AddPendingReference(std::string_view id, FillAttributes* target);
  // Instances every pending use and fill, then drops the definitions.
  void ResolveSvgReferences();
  void FreeSvgLists();
  // Gives the objects of an instance whose paint comes from their use the paint of the use.
  void PaintInstance(const VectorList& definition, VectorList& instance, const SvgUsePaint& paint);
  // Appends to the use the definition's instance, painted, fitted and placed as the use says; none
  // when that would take the objects the drawing's instances copy past MaxInstancedObjects.
  void PlaceInstance(const SvgDefsGroup& group, SvgUseReference& use);
  // Ellipses and rectangles hold only bounds along the axes: before a transform that turns or slants
  // them, those of the list (and of its groups) become a Bezier outline and a polygon of corners.
  void MakeTurnable(VectorList& list);
  // Counts a copy of the objects against MaxInstancedObjects; false, with one warning a drawing,
  // when it would pass it (the copy is then left out).
  bool TakeCopyBudget(const VectorList& objects);
  // The width and height of a viewport or a use: left out 100%, a percentage of the drawing's frame;
  // 0 where that is unknown.
  void ViewportSize(float& width, float& height) const;
  // Turns the drawing into the picture, its y axis upwards, placed in millimetres.
  void SvgImageExtent();

  // Grows the picture's box by the object's extent and appends it to the target list, as count
  // objects of the drawing (a picture shown brings all its own); past MaxDrawnObjects the object is
  // left out (deleted), with one warning a drawing. The objects that uses copy are counted apart.
  void AddToDrawing(VectorObject* object, u64 count = 1);
  // The objects a list adds to the drawing, itself and all in it (a picture shown brings all its
  // objects, which may show pictures in turn), counted up to just past what the drawing has left.
  u64 DrawnCount(const VectorList& objects) const;
  // Whether the drawing has room for that many more objects; false, with one warning a drawing,
  // when it has not.
  bool FitsDrawing(u64 count);
  // Reports a problem of the drawing on the message stream, when there is one.
  void ReportSvg(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // The element handlers (SvgElements.cpp, SvgPath.cpp, SvgTextAndImages.cpp).
  void SvgRect();
  void SvgCircle();
  void SvgEllipse();
  void SvgLine();
  void SvgPolyline();
  void SvgPolygon();
  void SvgPath();
  void SvgAnchor();
  void SvgGroup();
  void SvgText();
  void SvgDefs();
  void SvgUse();
  void SvgImage();
  void SvgStyleElement();
  void SvgViewport();

  VectorList Drawing;
  // Where the element handlers append: Drawing, or the list of the container or definition being
  // read (lists are not swapped: that re-owns every object, and containers would cost the square of
  // the drawing).
  VectorList* Target = &Drawing;
  // Class name -> what its rules declare, read once as the style sheets come: a later rule's
  // declaration of a property replaces an earlier one.
  std::unordered_map<std::string, SvgDeclarations> ClassRules;
  // The pen, fill and font in force: what the containers around the element set.
  PsState& PaintState = State.Ps;
  SvgOpacity Opacity;
  // The current point of path data, which a path that begins without a moveto goes on from.
  float CurrentX = 0.0f;
  float CurrentY = 0.0f;
  // Containers and texts open around the element; deeper ones are stepped over (MaxSvgNesting).
  int Depth = 0;
  // Inside defs: elements are kept by id, not drawn.
  bool InDefs = false;
  // The directory of the drawing's file, where the pictures it names by file are looked for first.
  std::string BaseDirectory;

 private:
  // The frame of the root element: its view box, or its width and height.
  void RootFrame();
  // The view box of the element (x, y, width, height); false without one of positive size.
  bool ViewBox(float box[4]) const;
  // A container: paint and transform of the element, its children in a list of their own; a
  // placement (a viewport's) acts before the element's transform.
  void ReadContainer(std::string_view endTag, const char* description, const SvgTransform* placement = nullptr);
  // A shape's object with the paint of the state and the element, its transform applied; null
  // when it cannot be made.
  void FinishShape(VectorObject* object, LineAttributes* line, FillAttributes* fill);
  // An element inside defs: kept by id when it has one.
  void DefinitionElement();
  // An element with an id outside defs: drawn where it stands, and a copy of what it drew kept by
  // its id for the uses of it.
  void DrawnDefinition(const SvgElementRow& row);
  void ReadGradient(const std::string& name, SvgDefsGroup& group);
  void AddEllipse(float cx, float cy, float rx, float ry);
  void PointShape(bool closed);
  // False when the element has no content, or lies too deep to read it (it is then stepped over);
  // the description is set either way.
  bool HasContentToRead(std::string_view name, const char* description);
  // Notes, for an object made inside a definition, the paint it drew with and which of it comes
  // from each use.
  void MarkUsePaint(const VectorObject* object);
  // The properties of the element on the inherited ones, unblended, with the opacity of the element
  // and its containers inside the definition, and those it leaves to a use.
  SvgInheritedPaint ElementInheritedPaint();
  // The properties the element sets itself (a bit a property of the paint values).
  u16 OwnPaintProperties() const;
  // The element's opacity property; 1 without one.
  float ElementOpacity() const;
  // Gives the objects of a copy the notes of the objects of the list copied; keep false drops those.
  void CopyPaintNotes(const VectorList& from, VectorList& to, bool keep);
  // Enters a definition: every inherited property comes from its uses; the returned state is given
  // back to LeaveDefinition.
  struct SvgDefinitionScope {
    u16 FromUse;
    bool InDefinition;
    float Group;
  };
  SvgDefinitionScope EnterDefinition();
  void LeaveDefinition(const SvgDefinitionScope& scope);
  // Steps over the content of an element of the name, to its matching end tag.
  void SkipElementContent(std::string_view name);
  // Says once on the console that content nested too deep was left out.
  void ReportDeepContent();
  // Text: the run placed where the pen stands, which moves on by its width.
  void FlushSvgTextRun(SvgTextState& text);
  // withoutForm: a character of no internal code, which gets the placeholder and is counted.
  void AddSvgCharacter(SvgTextState& text, u16 code, bool blank, bool withoutForm = false);
  // A character of the document's text as the markup reads it.
  void AddMarkupCharacter(SvgTextState& text, i32 c);
  // The text of an entity that the document declares, within MaxDeclaredEntityOutput for the
  // drawing; false for another name.
  bool AddDeclaredText(SvgTextState& text, std::string_view name);
  // One character into the run: those the text font has wait in the state's plain characters.
  void PutSvgCharacter(SvgTextState& text, u16 code);
  // Adds the waiting plain characters to the run.
  void FlushSvgPlainText(SvgTextState& text);
  // The position (x, y, dx, dy) and the anchor of a text or tspan; a move ends the run.
  void SvgTextPosition(SvgTextState& text);
  // The font and colour of a text or tspan into the paint state.
  void SvgTextPaint();
  // The internal code of a named or numeric entity; 0 for an unknown one.
  u16 SvgEntityCode(std::string_view name);
  // Places a loaded picture in the rectangle, moved by the element's transform; false when it holds
  // nothing to place. One past the drawing's room is left out (true: it is not missing).
  bool PlaceSvgImage(const ImageObj& image, float x, float y, float width, float height);

 public:
  // The class rules of a style sheet: ".a {...}" and ".a, .b {...}"; other selectors are left out.
  void ReadStyleSheet(std::string_view sheet);

 private:

  // The rules of the element's classes, each class once, in the order of its last mention (the
  // last rule that sets a property wins); made once an element, for the tag that ends at
  // classesAt_ with the style sheets as classesVersion_ found them.
  const std::vector<const SvgDeclarations*>& ElementClassRules() const;
  mutable std::vector<const SvgDeclarations*> classRules_;
  mutable u64 classesAt_ = ~u64{0};
  mutable u64 classesVersion_ = 0;
  u64 styleVersion_ = 1;
  // The properties the paint of nearly every element asks for (fill, stroke, their opacities, the
  // pen and the font), as SvgProperty finds them, from one walk of the element's attributes, class
  // rules and style rather than one a property; made once an element like its class rules.
  static constexpr int PaintPropertyCount = 12;
  struct SvgPaintValues {
    std::string_view Values[PaintPropertyCount];
    u16 Found = 0;  // a bit a property, in the order of the values
  };
  const SvgPaintValues& ElementPaint() const;
  mutable SvgPaintValues paint_;
  mutable u64 paintAt_ = ~u64{0};
  mutable u64 paintVersion_ = 0;

  bool consumed_ = true;
  // Every group read, kept until the end: pending references may point into a second definition of
  // an id too, which SVG ignores.
  std::vector<std::unique_ptr<SvgDefsGroup>> groups_;
  std::unordered_map<std::string, SvgDefsGroup*> definitions_;
  std::vector<SvgUseReference*> pendingUses_;  // owned by the drawing
  std::vector<SvgFillReference> pendingFills_;
  // The objects the instances of uses have copied: uses of definitions that use others multiply,
  // and a drawing of a few nested definitions could otherwise ask for billions.
  u64 instancedObjects_ = 0;
  bool instancesLeftOut_ = false;
  // The objects added to the drawing (a picture shown with all of its own), against MaxDrawnObjects.
  u64 drawnObjects_ = 0;
  bool drawnLeftOut_ = false;
  std::size_t declaredOutput_ = 0;
  // Content nested deeper than MaxSvgNesting was left out (warned once a drawing).
  bool deepContentLeftOut_ = false;
  // Inside a definition: the inherited properties no element on the way to here set, which the
  // definition's objects then take from each use, and the opacity of its containers.
  u16 fromUse_ = 0;
  bool inDefinition_ = false;
  float definitionGroup_ = 1;
  // The paint of each object of a definition (those made inside, and the instances of uses there).
  std::unordered_map<const VectorObject*, SvgInheritedPaint> usePainted_;
};

// An element the reader draws, and its handler.
struct SvgElementRow {
  const char* name;
  SvgElementCode code;
  void (SvgReader::*handler)();
};
// The row of exactly that name; null for one not drawn.
const SvgElementRow* FindSvgElement(std::string_view name);

// A closed ellipse of four cubic segments, for the shapes a transform turns.
VectorCurve* EllipseCurve(float cx, float cy, float rx, float ry);
// The closed polygon of the rectangle's corners, from (x0, y0) round to (x1, y1); null without memory.
VectorPolygon* CornerPolygon(float x0, float y0, float x1, float y1);
// Scales the pen widths of the objects (and of nested groups) by the factor of a transform.
void ScaleLineWidths(VectorList& list, double factor);
// The map that fits a view box (x, y, width, height) into a rectangle as preserveAspectRatio says:
// by default scaled evenly and centred.
SvgTransform FitViewBox(const float box[4], float x, float y, float width, float height, std::string_view fit);

// The most objects the instances of a drawing's uses copy, many times what real drawings place.
constexpr u64 MaxInstancedObjects = 200000;

// The most objects a drawing holds from its elements and the pictures it shows (the uses' copies
// counted apart): many times what real drawings hold. A drawing that shows the next one ten times,
// eight files deep, would otherwise hold ten million.
constexpr u64 MaxDrawnObjects = 200000;
// The objects of the list, those of its groups included, counting up to just past limit.
u64 CountObjects(const VectorList& list, u64 limit);

// Containers nest at most this deep; the content of deeper ones is stepped over.
constexpr int MaxSvgNesting = 256;

// The ".SVG" image loader: the picture of a drawing file; empty when the file cannot be read.
ImageObj LoadSvgImage(const char* fileName);

// Registers "SVG" and ".SVG", once.
void RegisterSvgReader();
