#pragma once
// The values of SVG attributes and styles: numbers and lengths, colours and paint, line cap and
// join, the style text of a style attribute or a class rule, point lists and transform lists. The
// parsers work on texts, so that they read the same from an attribute, a style property or a rule;
// what reads the current tag lives with the reader (SvgReader.h).
#include <string>
#include <string_view>
#include <vector>

#include "images/vector/CoordTransform.h"
#include "images/vector/DrawingState.h"
#include "images/vector/PolyLines.h"

// A colour keyword and its value, red in the high byte.
struct SvgColourName {
  const char* name;
  u32 value;
};
constexpr int SvgColourCount = 147;
// In alphabetical order (SvgColourTable.cpp, generated from data/svg-colours.txt).
extern const SvgColourName SvgColourNames[SvgColourCount];

// What a paint value is.
enum class SvgPaint : i8 {
  NotColour = -1,  // the target is unchanged
  None = 0,        // "none": no paint
  Colour = 1,      // a colour was stored
  Reference = 2,   // "url(#id)": the target is unchanged; the caller follows the reference
};

// An affine map x' = a x + c y + e, y' = b x + d y + f: the transform of an element, and the
// CoordTransform that moves its objects.
class SvgTransform : public CoordTransform {
 public:
  void TransformPoint(float& x, float& y) override;
  CoordTransform* Clone() const override { return new (std::nothrow) SvgTransform(*this); }
  // This map after the other: the point goes through the other first (SVG's "a b" applies b first).
  SvgTransform After(const SvgTransform& first) const;
  // Only scales and moves: rectangles and ellipses stay axis-parallel under it.
  bool KeepsAxes() const { return b == 0 && c == 0; }
  // How much it scales a length, whatever the direction (the root of the determinant).
  double LengthScale() const;

  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// Reads a number at the cursor and moves past it and the blanks after it: optional sign, digits,
// fraction, exponent in either case; "nan" gives a NaN. A "+" sign is read too. False, the cursor
// unmoved and 0 stored, when no number stands there.
bool ParseSvgNumber(std::string_view& cursor, float& value);
// A length: the leading number and its unit, in user units (px 1; in 96, cm, mm, pt, pc as SVG
// relates them to the inch; "%" and any other unit are taken as they stand). False for a text that
// does not start with a number.
bool ParseSvgLength(std::string_view text, float& value);

// An opacity: a number or a percentage, clamped to 0-1. False for a text that is neither.
bool ParseSvgOpacity(std::string_view text, float& value);
// The colour a paint of that opacity shows on a white page: EPS has no transparency, and a figure
// stands on white paper.
RgbColour BlendOnWhite(RgbColour colour, float alpha);

// A colour: "#rgb", "#rrggbb", "rgb(r, g, b)" with numbers (clamped to 0-255) or percentages, a
// keyword of SvgColourNames, or "none". Leading and trailing blanks are allowed.
SvgPaint ParseSvgColour(RgbColour& colour, std::string_view text);
// A paint value: ParseSvgColour, or a reference for a value that begins with "url(#".
SvgPaint ParseSvgPaint(RgbColour& colour, std::string_view text);
// The id of a "url(#id)" value, empty when it is none.
std::string_view SvgReferenceId(std::string_view text);

// "butt" 0, "round" 1, "square" 2; -1 for another text.
int SvgLineCap(std::string_view text);
// "miter" or "miter-clip" 0, "round" 1, "bevel" 2; -1 for another text.
int SvgLineJoin(std::string_view text);

// The value of a property of a CSS declaration list ("fill:red; stroke-width:2px"), blanks
// trimmed; the last declaration of the name wins. False when the text does not set it.
bool SvgStyleProperty(std::string_view style, std::string_view name, std::string_view& value);
// The next declaration of such a list: its name and value, blanks trimmed; the list moves past it.
// False when no declaration is left.
bool NextSvgDeclaration(std::string_view& style, std::string_view& name, std::string_view& value);

// The numbers of a points attribute, as points; an odd last number is dropped.
std::vector<FloatPoint> ParseSvgPoints(std::string_view text);

// A transform list ("translate(10) scale(2)", "matrix(...)", "rotate(a cx cy)", "skewX(a)"), the
// transform written first applying last. Unknown keywords and broken items are left out; problem
// then holds the text from the first of them on (empty when every item was read). False for a text
// without any item (only blanks).
bool ParseSvgTransform(std::string_view text, SvgTransform& transform, std::string& problem);
