// The values of SVG attributes: numbers and lengths, colours and paint, points, transforms, style
// declarations; each table one kind of value.
#include "pictures/svg/SvgAttributes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// ParseSvgNumber moves the cursor past the number and the blanks after it, but a comma stays: "1E2
// x" leaves "x", " -3.5e2,4" leaves ",4".
TEST(SvgAttributesTest, NumbersAndLengths) {
  struct Case {
    const char* text;
    bool read;
    float value;
    const char* rest;  // after the number, for ParseSvgNumber
  };
  // The number ends where the text stops making sense as one: "10-5" gives 10 and leaves "-5",
  // ".5.5" stops at the second point, and the "e" of "1em" has no digits after it, so it belongs
  // to the unit. "1e39" is past a float and comes back as the limit 3.0e38.
  const Case cases[] = {
      {"12", true, 12, ""},          {" -3.5e2,4", true, -350, ",4"}, {".5.5", true, 0.5f, ".5"},
      {"10-5", true, 10, "-5"},      {"1em", true, 1, "em"},           {"+2", true, 2, ""},
      {"1E2 x", true, 100, "x"},     {"1e39", true, 3.0e38f, ""},      {"-0", true, 0, ""},
      {"x1", false, 0, "x1"},        {"-", false, 0, "-"},             {"", false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string_view cursor = c.text;
    // Starts at -1, so the failing cases, which expect 0, prove that a failed read still writes
    // the value while the cursor stays put.
    float value = -1;
    EXPECT_EQ(ParseSvgNumber(cursor, value), c.read);
    EXPECT_FLOAT_EQ(value, c.value);
    EXPECT_EQ(cursor, c.rest);
  }
  // Kept out of the table because NaN never compares equal, not even to itself. The word counts as
  // a number, so callers have to deal with it.
  std::string_view nan = "nan 4";
  float value = 0;
  EXPECT_TRUE(ParseSvgNumber(nan, value));
  EXPECT_TRUE(std::isnan(value));
  EXPECT_EQ(nan, "4");

  // Absolute units come out at 96 to the inch: 72pt and 2.54cm are each one inch, and 1pc is a
  // sixth of it, 16. A percentage gives its bare number, with nothing to relate it to here.
  const std::pair<const char*, float> lengths[] = {
      {"10", 10}, {"10px", 10}, {"1in", 96}, {"2.54cm", 96}, {"25.4mm", 96}, {"72pt", 96}, {"1pc", 16}, {"50%", 50},
  };
  for (const auto& [text, expected] : lengths) {
    float length = 0;
    EXPECT_TRUE(ParseSvgLength(text, length)) << text;
    EXPECT_NEAR(length, expected, 1e-3) << text;
  }
  float untouched = 7;
  EXPECT_FALSE(ParseSvgLength("auto", untouched));
}

// Numbers are read as strtod reads their first 63 characters in the "C" locale, to the last bit of
// the float: past a double, under it, rounding halfway between floats, the longest texts.
TEST(SvgAttributesTest, NumbersAsStrtod) {
  const std::string longDigits(80, '7');
  const std::string longFraction = "0." + std::string(70, '3') + "9";
  const std::string cutExponent = std::string(61, '1') + "e5";  // the exponent lies past the cut
  // Several texts change value at the cut: "1", 70 zeros and "e-60" loses its exponent and hits
  // the limit, and a final 1 counts as the 63rd character but not as the 64th.
  // "1.00000005960464477539062500001" lies just over halfway between two floats, yet becomes 1
  // because the double in between lands exactly on the halfway point.
  const std::string texts[] = {
      "0.1",  "-0.0", "5.",   ".5",  "+.5e1", "0.30000000000000004", "1e400",  "-1e400", "1e-400", "-1e-400",
      "1e-310", "4.9e-324", "2.2250738585072011e-308", "3.4028235e38", "3.4028236e38", "1.0000000596046448",
      "1.00000005960464477539062500001", "16777217", "9007199254740993", longDigits, longFraction, cutExponent,
      "-" + longDigits, "1" + std::string(70, '0') + "e-60",
      // Plain decimals: at the edges of the integers a double holds, of the exact powers of ten, of
      // the cut, and halfway between floats through a double.
      "9007199254740992", "9007199254740993.0", "900719925474099.25", "1234567890123456789", "0.1234567890123456789",
      "0.0000000000000000000001", "0.00000000000000000000001", "-0.000", "123.4560000000000000000",
      "0" + std::string(61, '0') + "1", "0" + std::string(62, '0') + "1", "1.00000005960464477", "0.3000000119209290",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const std::string cut = text.substr(0, 63);
    // strtod follows the process's locale, so these expected values need one whose decimal point
    // is a dot.
    const double strtodValue = std::strtod(cut.c_str(), nullptr);
    // Clamped while still a double: 1e400 arrives as infinity, and the limit is below the largest
    // float, so the cast stays in range.
    const float expected = static_cast<float>(std::clamp(strtodValue, -3.0e38, 3.0e38));
    std::string_view cursor = text;
    float value = 7;
    ASSERT_TRUE(ParseSvgNumber(cursor, value));
    // Bits are compared because 0.0 == -0.0 would hide a lost sign in "-0.0" or "-1e-400".
    EXPECT_EQ(std::bit_cast<u32>(value), std::bit_cast<u32>(expected)) << value << " " << expected;
  }
}

TEST(SvgAttributesTest, Colours) {
  struct Case {
    const char* text;
    SvgPaint result;
    RgbColour colour;  // when a colour
  };
  // Components are clamped and rounded: 300 gives 255, -5 gives 0, 12.6 gives 13, and 50% is
  // 127.5, so 128. Hex digits may be of either case, but keywords must be lower case, and four hex
  // digits are refused.
  const Case cases[] = {
      {"#f00", SvgPaint::Colour, {255, 0, 0}},
      {"#FF0000", SvgPaint::Colour, {255, 0, 0}},
      {" #12ab9C ", SvgPaint::Colour, {0x12, 0xAB, 0x9C}},
      {"#abcd", SvgPaint::NotColour, {}},
      {"#", SvgPaint::NotColour, {}},
      {"rgb(255, 128, 0)", SvgPaint::Colour, {255, 128, 0}},
      {"rgb(300,-5,12.6)", SvgPaint::Colour, {255, 0, 13}},
      {"rgb(100%, 50%, 0%)", SvgPaint::Colour, {255, 128, 0}},
      {"rgb(255,128)", SvgPaint::NotColour, {}},
      {"rgb 1,2,3", SvgPaint::NotColour, {}},
      {"red", SvgPaint::Colour, {255, 0, 0}},
      {"gray", SvgPaint::Colour, {128, 128, 128}},
      {"green", SvgPaint::Colour, {0, 128, 0}},
      {"cornflowerblue", SvgPaint::Colour, {100, 149, 237}},
      {"yellowgreen", SvgPaint::Colour, {154, 205, 50}},
      {"aliceblue", SvgPaint::Colour, {240, 248, 255}},
      {"Red", SvgPaint::NotColour, {}},
      {"nosuchcolour", SvgPaint::NotColour, {}},
      {"none", SvgPaint::None, {}},
      {"", SvgPaint::NotColour, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A recognisable start value, to show that a result other than Colour leaves the caller's
    // colour as it was.
    RgbColour colour{1, 2, 3};
    EXPECT_EQ(ParseSvgColour(colour, c.text), c.result);
    EXPECT_EQ(colour, (c.result == SvgPaint::Colour ? c.colour : RgbColour{1, 2, 3}));
  }
  RgbColour colour;
  EXPECT_EQ(ParseSvgPaint(colour, " url(#g1) "), SvgPaint::Reference);
  // The id is given only for the complete form; without the closing bracket or the url( it is
  // empty.
  EXPECT_EQ(SvgReferenceId("url(#g1)"), "g1");
  EXPECT_EQ(SvgReferenceId("url(#g1"), "");
  EXPECT_EQ(SvgReferenceId("#g1"), "");
}

TEST(SvgAttributesTest, ColourKeywordsAreSortedForTheSearchAndAllFound) {
  for (int i = 0; i < SvgColourCount; ++i) {
    if (i > 0) {
      // Strictly less, so a duplicate name fails as well as one out of order. The std::string
      // makes this a comparison of characters.
      EXPECT_LT(std::string(SvgColourNames[i - 1].name), SvgColourNames[i].name);
    }
    RgbColour colour;
    EXPECT_EQ(ParseSvgColour(colour, SvgColourNames[i].name), SvgPaint::Colour) << SvgColourNames[i].name;
  }
}

// Keywords map to small codes, with -1 for an unknown one. Blanks around them are ignored, but
// case counts.
TEST(SvgAttributesTest, CapJoinAndStyleDeclarations) {
  EXPECT_EQ(SvgLineCap("round"), 1);
  EXPECT_EQ(SvgLineCap(" square "), 2);
  EXPECT_EQ(SvgLineCap("Round"), -1);
  EXPECT_EQ(SvgLineJoin("miter-clip"), 0);
  EXPECT_EQ(SvgLineJoin("bevel"), 2);
  struct Case {
    const char* style;
    const char* name;
    const char* value;  // null: not set
  };
  // A property must match by its whole name, so "width" is not found within "stroke-width". The
  // last declaration wins, "!important" is dropped from the value, and a name without a colon sets
  // nothing.
  const Case cases[] = {
      {"fill:none;stroke:red;stroke-width:2", "stroke", "red"},
      {"fill:none;stroke:red;stroke-width:2", "stroke-width", "2"},
      {"stroke-width:2", "width", nullptr},
      {" fill : #fff ; fill:blue", "fill", "blue"},
      {"fill:red !important", "fill", "red"},
      {"font-size:12px;", "font-size", "12px"},
      {"fill", "fill", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.style) + " / " + c.name);
    std::string_view value;
    ASSERT_EQ(SvgStyleProperty(c.style, c.name, value), c.value != nullptr);
    // A null expected value must not reach the comparison, which would build a string_view from
    // it.
    if (c.value != nullptr) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST(SvgAttributesTest, Points) {
  const auto points = ParseSvgPoints("10,-20 30 40");
  // Stops the test here on a wrong count, before the points are indexed.
  ASSERT_EQ(points.size(), 2u);
  EXPECT_FLOAT_EQ(points[1].x, 30);
  EXPECT_FLOAT_EQ(points[0].y, -20);
  EXPECT_EQ(ParseSvgPoints("5").size(), 0u);
  // Coordinates are taken in pairs, and an odd one at the end is dropped.
  EXPECT_EQ(ParseSvgPoints("1 2 3").size(), 1u);
  // A sign starts a new number and the stray "x" is stepped over, giving (1,-2) and (30,4).
  EXPECT_EQ(ParseSvgPoints("1-2x3e1,4").size(), 2u);
}

TEST(SvgAttributesTest, Transforms) {
  struct Case {
    const char* text;
    float x, y;              // the point mapped
    float expectX, expectY;  // where it lands
    bool problem;
  };
  // The rightmost transform reaches the point first: "translate(10) scale(2)" takes (1,1) to
  // (2,2), then to (12,2), while the reverse order gives (22,2). A single scale factor serves both
  // axes, and a single translate argument leaves y alone. With "rotate(90 10 10)", (20,10) is
  // (10,0) from the centre, turns to (0,10) and lands on (10,20).
  const Case cases[] = {
      {"translate(10) scale(2)", 1, 1, 12, 2, false},
      {"translate(10,20)", 0, 0, 10, 20, false},
      {"scale(2) translate(10)", 1, 1, 22, 2, false},
      {"scale(2,3)", 1, 1, 2, 3, false},
      {"rotate(90)", 1, 0, 0, 1, false},
      {"rotate(90 10 10)", 20, 10, 10, 20, false},
      {"matrix(1 0 0 1 5 6)", 0, 0, 5, 6, false},
      {"matrix(1,0,0,1,5,6)", 0, 0, 5, 6, false},
      {"translate(1,2),scale(2)", 1, 1, 3, 4, false},
      {"skewX(45)", 0, 1, 1, 1, false},
      {"skewY(45)", 1, 0, 1, 1, false},
      {"translateX(3) translateY(4) scaleX(2) scaleY(5)", 1, 1, 5, 9, false},
      {"frobnicate(3) translate(1)", 0, 0, 1, 0, true},
      {"translate(1", 0, 0, 0, 0, true},
      {"matrix(1 0 0 1 5)", 0, 0, 0, 0, true},
      {"scale(nan)", 1, 1, 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SvgTransform transform;
    std::string problem;
    // True even for the faulty texts: trouble is reported through the problem string, and what can
    // be read still applies. After the unknown "frobnicate(3)", translate(1) moves the point,
    // while an unclosed or short list or a NaN leaves it in place.
    EXPECT_TRUE(ParseSvgTransform(c.text, transform, problem));
    EXPECT_EQ(!problem.empty(), c.problem) << problem;
    // Copies, because TransformPoint changes its arguments in place.
    float x = c.x, y = c.y;
    transform.TransformPoint(x, y);
    // A tolerance, since the sines and cosines of the rotations are not exact in floating point.
    EXPECT_NEAR(x, c.expectX, 1e-4);
    EXPECT_NEAR(y, c.expectY, 1e-4);
  }
  SvgTransform transform;
  std::string problem;
  // Blank text holds no transform at all, which is what false stands for here.
  EXPECT_FALSE(ParseSvgTransform("   ", transform, problem));
}

}  // namespace
