// The elements of an SVG drawing read in process: each shape with its paint and transform, the
// containers, style rules in their order, definitions and uses before and after them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "images/vector/PolyLines.h"
#include "images/vector/Shapes.h"
#include "tests/pictures/svg/SvgRun.h"
#include "tests/support/FreshRun.h"

namespace {

class SvgElementsTest : public FreshRunTest {};

struct Box {
  double minX, minY, maxX, maxY;
};

void ExpectBox(const FloatBBox& box, const Box& expected) {
  EXPECT_NEAR(box.MinX, expected.minX, 0.01);
  EXPECT_NEAR(box.MinY, expected.minY, 0.01);
  EXPECT_NEAR(box.MaxX, expected.maxX, 0.01);
  EXPECT_NEAR(box.MaxY, expected.maxY, 0.01);
}

// The pen is 0 wide in these drawings, so that boxes are the geometry's.
std::string Thin(const std::string& body) { return "<svg stroke-width=\"0\">" + body + "</svg>"; }

enum class Kind { Rectangle, RoundRect, Ellipse, Curve, Polygon, PolyLine };

bool IsKind(const VectorObject* object, Kind kind) {
  switch (kind) {
    case Kind::Rectangle: return dynamic_cast<const VectorRectangle*>(object) != nullptr &&
                                 dynamic_cast<const VectorRoundRect*>(object) == nullptr;
    case Kind::RoundRect: return dynamic_cast<const VectorRoundRect*>(object) != nullptr;
    case Kind::Ellipse: return dynamic_cast<const VectorEllipse*>(object) != nullptr;
    case Kind::Curve: return dynamic_cast<const VectorCurve*>(object) != nullptr;
    case Kind::Polygon: return dynamic_cast<const VectorPolygon*>(object) != nullptr;
    case Kind::PolyLine: return dynamic_cast<const VectorPolyLine*>(object) != nullptr &&
                                dynamic_cast<const VectorPolygon*>(object) == nullptr &&
                                dynamic_cast<const VectorCurve*>(object) == nullptr;
  }
  return false;
}

TEST_F(SvgElementsTest, EachShapeWithItsTransformAndBox) {
  struct Case {
    const char* body;
    Kind kind;
    Box box;
  };
  const Case cases[] = {
      {"<rect width='10' height='5'/>", Kind::Rectangle, {0, 0, 10, 5}},
      {"<rect x='1' y='2' width='10' height='5' rx='2'/>", Kind::RoundRect, {1, 2, 11, 7}},
      {"<rect x='0.1cm' y='0.1cm' width='0.8cm' height='0.8cm'/>", Kind::Rectangle, {3.78, 3.78, 34.02, 34.02}},
      {"<rect width='10' height='5' transform='translate(5,5) scale(2)'/>", Kind::Rectangle, {5, 5, 25, 15}},
      {"<rect width='10' height='10' transform='rotate(45)'/>", Kind::Polygon, {-7.07, 0, 7.07, 14.14}},
      {"<circle cx='10' cy='20' r='5'/>", Kind::Ellipse, {5, 15, 15, 25}},
      {"<circle r='5' transform='translate(100 0)'/>", Kind::Ellipse, {95, -5, 105, 5}},
      {"<ellipse cx='0' cy='0' rx='10' ry='5' transform='rotate(90)'/>", Kind::Curve, {-5, -10, 5, 10}},
      {"<line x1='1' y1='2' x2='11' y2='22' transform='translate(1)'/>", Kind::PolyLine, {2, 2, 12, 22}},
      {"<polyline points='0,0 10,10 20,0' fill='none' transform='scale(2)'/>", Kind::PolyLine, {0, 0, 40, 20}},
      {"<polygon points='0,0 10,10 20,0' transform='translate(0 -5)'/>", Kind::Polygon, {0, -5, 20, 5}},
      // A group or a use that turns circles and rectangles turns their outlines, not their boxes.
      {"<g transform='rotate(90)'><circle cx='10' r='1'/></g>", Kind::Curve, {-1, 9, 1, 11}},
      {"<defs><rect id='r' width='2' height='1'/></defs><use href='#r' transform='rotate(90)'/>", Kind::Polygon,
       {-1, 0, 0, 2}},
      // Coordinates left out are 0, whatever a path before left as its current point.
      {"<path d='M50,60'/><circle r='5'/>", Kind::Ellipse, {-5, -5, 5, 5}},
      {"<path d='M50,60'/><line x2='10' y2='10'/>", Kind::PolyLine, {0, 0, 10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const auto run = ReadSvg(Thin(c.body));
    const auto objects = run->Objects();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_TRUE(IsKind(objects[0], c.kind));
    ExpectBox(BoxOf(*objects[0]), c.box);
  }
}

TEST_F(SvgElementsTest, ShapesMissingTheirGeometryDrawNothing) {
  for (const char* body : {"<circle cx='1'/>", "<ellipse rx='3'/>", "<rect width='3'/>", "<rect width='3' height='-1'/>",
                           "<polyline points='5'/>", "<polygon/>", "<path/>", "<use/>", "<use xlink:href='x'/>"}) {
    SCOPED_TRACE(body);
    EXPECT_TRUE(ReadSvg(body)->Objects().empty());
  }
}

TEST_F(SvgElementsTest, PaintFromAttributesStylesAndClassesInCssOrder) {
  struct Case {
    const char* body;
    u8 fillStyle;
    RgbColour fill;
    u8 lineStyle;
    RgbColour pen;
    float width;
  };
  const Case cases[] = {
      // SVG's defaults: filled black, no outline.
      {"<rect width='1' height='1'/>", 1, {0, 0, 0}, 0, {0, 0, 0}, 1},
      {"<rect width='1' height='1' fill='red' stroke='blue' stroke-width='3px'/>", 1, {255, 0, 0}, 1, {0, 0, 255}, 3},
      {"<rect width='1' height='1' style='fill:none;stroke:#0f0'/>", 0, {0, 0, 0}, 1, {0, 255, 0}, 1},
      // The style attribute wins over the attribute.
      {"<rect width='1' height='1' fill='red' style='fill:blue'/>", 1, {0, 0, 255}, 0, {0, 0, 0}, 1},
      // A class rule wins over the attribute, the style attribute over the rule.
      {"<style>.c{fill:red}</style><rect class='c' width='1' height='1' fill='blue'/>", 1, {255, 0, 0}, 0, {}, 1},
      {"<style>.c{fill:red}</style><rect class='c' width='1' height='1' style='fill:lime'/>", 1, {0, 255, 0}, 0, {}, 1},
      // Keys are trimmed and lists split; a class list finds every class; the later rule wins.
      {"<style> .a , .b { fill : red } .c{stroke:red}</style><rect class='x b' width='1' height='1'/>", 1,
       {255, 0, 0}, 0, {}, 1},
      {"<style>.a{fill:red}.a{fill:blue}</style><rect class='a' width='1' height='1'/>", 1, {0, 0, 255}, 0, {}, 1},
      {"<style><![CDATA[.a{fill:red}]]></style><rect class='a' width='1' height='1'/>", 1, {255, 0, 0}, 0, {}, 1},
      // Of two classes that set a property, the one the list names last wins, a class named twice
      // counting where it was named last; rules of one class gathered from several sheets.
      {"<style>.a{fill:red}.b{fill:blue}</style><rect class='a b a' width='1' height='1'/>", 1, {255, 0, 0}, 0, {},
       1},
      {"<style>.a{fill:red}.b{fill:blue}</style><rect class='b a b' width='1' height='1'/>", 1, {0, 0, 255}, 0, {},
       1},
      {"<style>.a{fill:red;stroke:lime}</style><style>.a{fill:blue}</style><rect class='a' width='1' height='1'/>", 1,
       {0, 0, 255}, 1, {0, 255, 0}, 1},
      // Selectors that name more than a class give no class rule.
      {"<style>rect.a{fill:red} .a:hover{fill:red}</style><rect class='a' width='1' height='1'/>", 1, {0, 0, 0}, 0,
       {}, 1},
      // Inherited from the group and the root; "none" inherits too.
      {"<g fill='none' stroke='red'><rect width='1' height='1'/></g>", 0, {0, 0, 0}, 1, {255, 0, 0}, 1},
      {"<g style='fill:teal'><g><rect width='1' height='1'/></g></g>", 1, {0, 128, 128}, 0, {}, 1},
      {"<g fill='red'/><rect width='1' height='1'/>", 1, {0, 0, 0}, 0, {}, 1},
      {"<svg fill='blue'><rect width='1' height='1'/></svg>", 1, {0, 0, 255}, 0, {}, 1},
      // The stroke width scales with the element's transform.
      {"<rect width='1' height='1' stroke='red' stroke-width='2' transform='scale(3)'/>", 1, {}, 1, {255, 0, 0}, 6},
      // Opacities blend the paint onto the white page; fill-opacity is inherited, a group's opacity
      // multiplies into its content's; a paint that would not show is left out.
      {"<rect width='1' height='1' fill='red' fill-opacity='0.5'/>", 1, {255, 128, 128}, 0, {}, 1},
      {"<g opacity='0.5' fill-opacity='50%'><rect width='1' height='1' opacity='.5' stroke='blue'/></g>", 1,
       {223, 223, 223}, 1, {191, 191, 255}, 1},
      {"<rect width='1' height='1' style='fill-opacity:0;stroke:red;stroke-opacity:0.0'/>", 0, {}, 0, {}, 1},
      {"<rect width='1' height='1' fill='red' opacity='2' fill-opacity='x'/>", 1, {255, 0, 0}, 0, {}, 1},
      // An attribute named twice counts where it is named first, not at all when empty there; of a
      // style's declarations of a property the last wins; each property from its own place.
      {"<rect width='1' height='1' fill='' fill='red'/>", 1, {0, 0, 0}, 0, {}, 1},
      {"<rect width='1' height='1' fill='red' fill='blue'/>", 1, {255, 0, 0}, 0, {}, 1},
      {"<rect width='1' height='1' style='fill:red;fill:blue'/>", 1, {0, 0, 255}, 0, {}, 1},
      {"<rect width='1' height='1' style='fill:red' style='fill:blue'/>", 1, {255, 0, 0}, 0, {}, 1},
      {"<rect width='1' height='1' style='' style='fill:blue' fill='red'/>", 1, {255, 0, 0}, 0, {}, 1},
      {"<style>.c{stroke:red;fill:blue}</style><rect class='c' width='1' height='1' fill='lime' "
       "style='stroke-width:2;fill:teal' stroke-width='5'/>",
       1, {0, 128, 128}, 1, {255, 0, 0}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const auto run = ReadSvg(c.body);
    const auto* rect = run->First<VectorRectangle>();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->Fill.FillStyle, c.fillStyle);
    if (c.fillStyle != 0) {
      EXPECT_EQ(rect->Fill.Foreground, c.fill);
    }
    EXPECT_EQ(rect->Line.LineStyle, c.lineStyle);
    if (c.lineStyle != 0) {
      EXPECT_EQ(rect->Line.PenColour, c.pen);
    }
    EXPECT_FLOAT_EQ(rect->Line.Width, c.width);
  }
}

TEST_F(SvgElementsTest, FillRuleIsInheritedAndKeptByTheFill) {
  const auto run = ReadSvg("<g fill-rule='evenodd'><path d='M0 0h9v9h-9z M3 3h3v3h-3z'/>"
                           "<polygon points='0,0 1,0 1,1' fill-rule='nonzero'/></g><path d='M0 0h1v1z'/>");
  const auto objects = run->Objects();
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(dynamic_cast<VectorPath*>(objects[0])->Fill.EvenOdd, 1);
  EXPECT_EQ(dynamic_cast<VectorPolygon*>(objects[1])->Fill.EvenOdd, 0);
  EXPECT_EQ(dynamic_cast<VectorPath*>(objects[2])->Fill.EvenOdd, 0);
}

// An inner svg element fits its view box into its rectangle as preserveAspectRatio says.
TEST_F(SvgElementsTest, InnerViewportsPlaceTheirContent) {
  struct Case {
    const char* viewport;
    Box box;
  };
  const Case cases[] = {
      {"<svg x='10' y='20' width='100' height='50' viewBox='0 0 10 10'>", {60, 45, 110, 95}},
      {"<svg x='10' y='20' width='100' height='50' viewBox='0 0 10 10' preserveAspectRatio='none'>",
       {60, 45, 160, 95}},
      {"<svg x='10' y='20' width='100' height='50' viewBox='0 0 10 10' preserveAspectRatio='xMinYMax slice'>",
       {60, 20, 160, 120}},
      {"<svg x='10' y='20' width='50' height='100' viewBox='5 5 10 10' preserveAspectRatio='xMaxYMin'>",
       {10, 20, 60, 70}},
      {"<svg x='5' width='100%' viewBox='0 0 20 20' fill='red'>", {10, 5, 20, 15}},
      {"<svg x='5' y='6'>", {10, 11, 20, 21}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.viewport);
    const auto run = ReadSvg(Thin(std::string(c.viewport) + "<rect x='5' y='5' width='10' height='10'/></svg>"
                                  "<circle r='1'/>"));
    const auto objects = run->Objects();
    ASSERT_EQ(objects.size(), 2u);
    ExpectBox(BoxOf(*objects[0]), c.box);
    ExpectBox(BoxOf(*objects[1]), {-1, -1, 1, 1});
  }
}

// What a definition leaves unpainted takes the paint of each use: the use's own, or what it inherits
// where it stands, before or after the definition.
TEST_F(SvgElementsTest, UsesPaintWhatTheirDefinitionLeavesOpen) {
  struct Case {
    const char* body;
    RgbColour fill;
    u8 lineStyle;
    RgbColour pen;
  };
  const Case cases[] = {
      {"<defs><rect id='p' width='1' height='1'/></defs><use href='#p' fill='red'/>", {255, 0, 0}, 0, {}},
      {"<defs><rect id='p' width='1' height='1' fill='blue'/></defs><use href='#p' fill='red'/>", {0, 0, 255}, 0, {}},
      {"<defs><g id='p' fill='lime'><rect width='1' height='1'/></g></defs><use href='#p' fill='red'/>",
       {0, 255, 0}, 0, {}},
      {"<g fill='red' stroke='blue'><use href='#p'/></g><defs><rect id='p' width='1' height='1'/></defs>",
       {255, 0, 0}, 1, {0, 0, 255}},
      {"<symbol id='s'><rect width='1' height='1' fill='lime'/></symbol><use href='#s' stroke='red'/>", {0, 255, 0}, 1,
       {255, 0, 0}},
      {"<g fill='red'><defs><rect id='p' width='1' height='1'/></defs></g><use href='#p'/>", {0, 0, 0}, 0, {}},
      // Through a use inside a definition, from the use of that definition; a paint the inner use
      // sets itself stays.
      {"<defs><rect id='c' width='1' height='1'/><g id='b'><use href='#c'/></g></defs><use href='#b' fill='red'/>",
       {255, 0, 0}, 0, {}},
      {"<defs><rect id='c' width='1' height='1'/><g id='b'><use href='#c' fill='blue'/></g></defs>"
       "<use href='#b' fill='red' stroke='lime'/>",
       {0, 0, 255}, 1, {0, 255, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const auto run = ReadSvg(c.body);
    const auto* rect = run->First<VectorRectangle>();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->Fill.Foreground, c.fill);
    EXPECT_EQ(rect->Line.LineStyle, c.lineStyle);
    if (c.lineStyle != 0) {
      EXPECT_EQ(rect->Line.PenColour, c.pen);
    }
  }
  // Each instance has its own paint.
  const auto two = ReadSvg("<defs><path id='p' d='M0 0h1v1z'/></defs><use href='#p' fill='red'/>"
                           "<use href='#p' style='fill:blue'/>");
  const auto objects = two->Objects();
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(dynamic_cast<VectorPath*>(objects[0])->Fill.Foreground, (RgbColour{255, 0, 0}));
  EXPECT_EQ(dynamic_cast<VectorPath*>(objects[1])->Fill.Foreground, (RgbColour{0, 0, 255}));
}

TEST_F(SvgElementsTest, ContainersMoveTheirChildrenAndGrowTheBox) {
  const auto run = ReadSvg(Thin("<g transform='translate(10,20)'><a><rect width='10' height='5'/></a></g>"
                                "<g transform='scale(2)'><circle cx='5' cy='5' r='5'/></g>"));
  const auto objects = run->Objects();
  ASSERT_EQ(objects.size(), 2u);
  ExpectBox(BoxOf(*objects[0]), {10, 20, 20, 25});
  ExpectBox(BoxOf(*objects[1]), {0, 0, 20, 20});
  ExpectBox(run->reader->DrawingBox, {0, 0, 20, 25});
}

TEST_F(SvgElementsTest, DefinitionsAreDrawnOnlyWhereUsedBeforeOrAfter) {
  struct Case {
    const char* body;
    std::vector<Box> boxes;  // of the objects drawn, in order
  };
  const Case cases[] = {
      {"<defs><g id='a'><rect width='2' height='2'/></g><rect width='9' height='9'/></defs>"
       "<use xlink:href='#a' x='10'/>",
       {{10, 0, 12, 2}}},
      // A use before its definition is instanced where it stands, with its translation and the
      // transforms around it.
      {"<rect width='1' height='1'/><g transform='translate(0,100)'><use href='#a' x='10'/></g>"
       "<rect x='5' width='1' height='1'/><defs><rect id='a' width='2' height='2'/></defs>",
       {{0, 0, 1, 1}, {10, 100, 12, 102}, {5, 0, 6, 1}}},
      {"<defs><circle id='c' r='1'/></defs><use xlink:href='#c' transform='scale(2)' x='5'/>", {{8, -2, 12, 2}}},
      {"<use xlink:href='#nowhere'/><rect width='1' height='1'/>", {{0, 0, 1, 1}}},
      // A symbol is not drawn where it stands.
      {"<symbol id='s'><rect width='3' height='3'/></symbol><use xlink:href='#s' y='1'/>", {{0, 1, 3, 4}}},
      // A stray end of defs changes nothing.
      {"</defs><rect width='1' height='1'/>", {{0, 0, 1, 1}}},
      // An element with an id outside defs is drawn where it stands and used as a definition: on its
      // own axes with its own transform, without the transforms of the containers around it; a
      // use of a group holding uses brings their copies too, and a use inside waiting for its
      // definition fills the group's copy when it comes.
      {"<g transform='translate(100,0)'><rect id='r' width='2' height='1' transform='translate(1,0)'/></g>"
       "<use href='#r' y='10'/>",
       {{101, 0, 103, 1}, {1, 10, 3, 11}}},
      {"<g id='b'><rect id='r' width='2' height='1'/><use href='#r' x='5'/></g><use href='#b' y='10'/>",
       {{0, 0, 2, 1}, {5, 0, 7, 1}, {0, 10, 2, 11}, {5, 10, 7, 11}}},
      {"<g id='b'><use href='#later'/></g><use href='#b' x='10'/><rect id='later' width='1' height='1'/>",
       {{0, 0, 1, 1}, {10, 0, 11, 1}, {0, 0, 1, 1}}},
      // The first definition of an id counts (its outline's box holds the parts' unit pens); the second,
      // with its references still pending, is kept until the end all the same.
      {"<defs><path id='a' d='M0 0 h2 v2z' fill='url(#g)'/><path id='a' d='M0 0 h9 v9z' fill='url(#g)'/></defs>"
       "<use href='#a'/><defs><linearGradient id='g'><stop stop-color='red'/></linearGradient></defs>",
       {{-0.5, -0.5, 2.5, 2.5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const auto run = ReadSvg(Thin(c.body));
    const auto objects = run->Objects();
    ASSERT_EQ(objects.size(), c.boxes.size());
    for (std::size_t i = 0; i < objects.size(); ++i) ExpectBox(BoxOf(*objects[i]), c.boxes[i]);
  }
  // A late instance counts in the picture's box.
  const auto late = ReadSvg(Thin("<use href='#a' x='50'/><defs><rect id='a' width='2' height='2'/></defs>"));
  late->reader->SvgImageExtent();
  EXPECT_NEAR(late->reader->Picture.Width, 2 * 25.4 / 71, 0.01);
}

TEST_F(SvgElementsTest, GradientsFillWithTheirLastStopBeforeOrAfter) {
  for (const char* body :
       {"<defs><linearGradient id='g'><stop stop-color='#f00'/><stop style='stop-color:#0000ff'/></linearGradient>"
        "</defs><path d='M0 0 h1 v1z' fill='url(#g)'/>",
        "<path d='M0 0 h1 v1z' fill='url(#g)'/><defs><radialGradient id='g'><stop stop-color='blue'/>"
        "</radialGradient></defs>",
        "<defs><linearGradient id='s'><stop stop-color='blue'/></linearGradient>"
        "<linearGradient id='g' xlink:href='#s' x1='0'/></defs><path d='M0 0 h1 v1z' fill='url(#g)'/>"}) {
    SCOPED_TRACE(body);
    const auto run = ReadSvg(body);
    const auto* path = run->First<VectorPath>();
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->Fill.FillStyle, 1);
    EXPECT_EQ(path->Fill.Foreground, (RgbColour{0, 0, 255}));
  }
}

TEST_F(SvgElementsTest, StyleSheetsAndNestingAreBounded) {
  const auto run = ReadSvg("<style>." + std::string(2000, 'k') + "{fill:red}</style><rect width='1' height='1'/>");
  EXPECT_NE(run->messages.find("Style key is too big"), std::string::npos);
  EXPECT_EQ(run->Objects().size(), 1u);
  // Thousands of rules of one class, and an element naming it thousands of times: each rule is
  // read once and the class counted once, not every rule again for every mention.
  std::string rules, classes;
  for (int i = 0; i < 5000; ++i) rules += ".a{fill:red}";
  for (int i = 0; i < 20000; ++i) classes += "a ";
  const auto ruled = ReadSvg("<style>" + rules + "</style><rect class='" + classes + "' width='1' height='1'/>");
  const auto* rect = ruled->First<VectorRectangle>();
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->Fill.Foreground, (RgbColour{255, 0, 0}));
  // Groups nested far deeper than any drawing: the depth stays bounded and the reading ends.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<g>";
  deep += "<rect width='1' height='1'/>";
  for (int i = 0; i < 100000; ++i) deep += "</g>";
  deep += "<circle r='1'/>";
  const auto nested = ReadSvg(deep);
  EXPECT_EQ(nested->First<VectorEllipse>() != nullptr, true);
}

TEST_F(SvgElementsTest, UsesOfUsesStopMultiplying) {
  // Definitions that use the one before twice, 2^40 rectangles at the end; and the same with every
  // use pending, each definition holding a use of itself too.
  std::string doubling = "<defs><rect id='d0' width='1' height='1'/>", pending = "<use href='#p40'/>";
  for (int i = 1; i <= 40; ++i) {
    const std::string before = std::to_string(i - 1), id = std::to_string(i);
    doubling += "<g id='d" + id + "'><use href='#d" + before + "'/><use href='#d" + before + "' x='1'/></g>";
    pending += "<defs><g id='p" + id + "'><use href='#p" + id + "'/><use href='#p" + before + "'/><use href='#p" +
               before + "' x='1'/></g></defs>";
  }
  doubling += "</defs><use href='#d40'/><circle r='1'/>";
  pending += "<defs><rect id='p0' width='1' height='1'/></defs><circle r='1'/>";
  for (const std::string& body : {doubling, pending}) {
    const auto run = ReadSvg(body);
    EXPECT_NE(run->messages.find("repeat more than 200000 objects"), std::string::npos) << run->messages;
    // The instance too big for what is left is left out whole; the rest of the drawing stays.
    EXPECT_LE(run->Objects().size(), 200000u);
    EXPECT_NE(run->First<VectorEllipse>(), nullptr);
  }
}

}  // namespace
