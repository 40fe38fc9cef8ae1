// Figures whose numbers run away, whose pictures have no width or height or are tall, and widths a
// document gives past any page: each converts, its EPS files hold only numbers and Ghostscript draws
// them, and the document compiles with every figure within the page.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/images/PngWriter.h"
#include "tests/images/eps/GsCheck.h"
#include "tests/pictures/metafile/MetafileWriter.h"
#include "tests/support/InOrder.h"
#include "tests/support/Latex.h"
#include "tests/support/RunProgram.h"

namespace {

// WMF functions and EMF record types.
constexpr u16 MoveTo = 0x0214, LineTo = 0x0213, SetWindowExt = 0x020C;
constexpr u32 EmrPolygon16 = 86, EmrPolyline16 = 87, EmrSetWorldTransform = 35, EmrModifyWorldTransform = 36,
              EmrExtCreateFont = 82, EmrSelectObject = 37, EmrExtTextOutW = 84;

// A record is built from 32-bit words, so a float goes in by its bit pattern, not its value:
// Bits(1) gives 0x3F800000. The memcpy reads the pattern without breaking the aliasing rules.
u32 Bits(float value) {
  u32 bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// One 16-bit unit per byte, which is right for ASCII text only. The cast to u8 keeps a byte above
// 0x7F from being sign-extended where char is signed. No terminator is added, so the caller gives
// the length or pads.
std::string Utf16(const char* text) {
  std::string out;
  for (const char* at = text; *at != '\0'; ++at) out += Le16(static_cast<u8>(*at));
  return out;
}

// EXTTEXTOUTW at (x, y) without a spacing array; the string lies 76 bytes from the record's start.
std::string EmfText(i32 x, i32 y, const char* text) {
  const u32 n = static_cast<u32>(std::strlen(text));
  // The offset 76 is the 8 bytes of the record's type and size plus the 17 longs here (68 bytes).
  // Adding or dropping a long moves the string, and the 76 must change with it.
  return Longs({0, 0, 0, 0, 1, Bits(1), Bits(1), static_cast<u32>(x), static_cast<u32>(y), n, 76, 0, 0, 0, 0, 0, 0}) +
         Utf16(text);
}

// EXTCREATEFONTINDIRECTW in slot 1, 40 units high, Arial.
std::string EmfFont() {
  std::string name = Utf16("Arial");
  // The face name is a fixed field of 32 UTF-16 units. "Arial" takes 10 of the 64 bytes, and the
  // zeros after it also end the name.
  name.resize(64, '\0');
  return Longs({1, 40, 0, 0, 0, 400}) + std::string(8, '\0') + name;
}

// Four longs of bounds, the number of points, then the points, each packed with x in the low half
// and y in the high half: 0x00C80064 is (100, 200). The three corners are (20, 20), (100, 200) and
// (40, 150).
const u32 Triangle[] = {0, 0, 0, 0, 3, 0x00140014, 0x00C80064, 0x00960028};

// A triangle and a text, then a transform that scales by 1e10 applied sixty times (or set once
// when given a mode of 0), then both again.
std::string RunawayEmf(u32 mode, float scale, int times) {
  EmfWriter file;
  file.Raw(EmrExtCreateFont, EmfFont()).Record(EmrSelectObject, {1});
  file.Record(EmrPolygon16, {Triangle[0], Triangle[1], Triangle[2], Triangle[3], Triangle[4], Triangle[5],
                             Triangle[6], Triangle[7]});
  // Scales of 1e10 multiply up: the fourth passes the range of a float (1e40) and the thirty-first
  // that of a double (1e310), so sixty overflow either. The text is drawn after each step and so
  // meets the finite scales as well as the overflowed ones.
  for (int i = 0; i < times; ++i) {
    if (mode == 0)
      file.Record(EmrSetWorldTransform, {Bits(scale), 0, 0, Bits(scale), 0, 0});
    else
      file.Record(EmrModifyWorldTransform, {Bits(scale), 0, 0, Bits(scale), 0, 0, mode});
    file.Raw(EmrExtTextOutW, EmfText(50, 300, "Hi"));
  }
  file.Record(EmrPolygon16, {Triangle[0], Triangle[1], Triangle[2], Triangle[3], Triangle[4], Triangle[5],
                             Triangle[6], Triangle[7]});
  return file.Bytes();
}

// The first rectangle stands outside the groups and keeps its ordinary size. The second one and
// the text lie inside all of them, so the transform applies to them depth times over.
std::string NestedSvg(const char* transform, int depth) {
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
                    "<rect x=\"10\" y=\"10\" width=\"50\" height=\"30\"/>";
  for (int i = 0; i < depth; ++i) svg += std::string("<g transform=\"") + transform + "\">";
  svg += "<rect x=\"1\" y=\"1\" width=\"5\" height=\"5\"/><text x=\"2\" y=\"2\">Hi</text>";
  for (int i = 0; i < depth; ++i) svg += "</g>";
  return svg + "</svg>";
}

std::string Html(const std::string& image) { return "<html><body><p>Before</p>" + image + "<p>After</p></body></html>"; }

struct Case {
  const char* name;
  const char* document;  // the file converted
  std::string bytes;
  std::vector<std::string> options;
  std::vector<std::string> code;    // fragments of the LaTeX, in order
  std::vector<std::string> absent;  // nowhere in the LaTeX
};

// Whether the text holds printf's words for numbers that are none.
bool HoldsNonFinite(const std::string& text) {
  // This is a plain substring search, so a word such as "info" counts as a hit too. Check passes
  // only the text from %%BoundingBox on, which keeps the lines above it out of the search.
  for (const char* word : {"nan", "inf", "NAN", "INF"})
    if (text.find(word) != std::string::npos) return true;
  return false;
}

// A failed ASSERT returns from this function only, so the calling test still goes on to its next
// case.
void Check(const Case& c) {
  SCOPED_TRACE(c.name);
  ScratchDir dir;
  dir.Write(c.document, c.bytes);
  // Written for every case, because the HTML documents name it. Where tall.png is itself the
  // document, this writes the same bytes again.
  dir.Write("tall.png", ZeroGrayPng(20, 1000));
  std::vector<std::string> args = {c.document, "doc.tex", "-S"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const ProgramResult run = RunProgram(VARNELLE_BINARY, args, dir.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string latex = dir.Read("doc.tex");
  EXPECT_TRUE(ContainsInOrder(latex, c.code)) << latex;
  for (const std::string& absent : c.absent) EXPECT_EQ(latex.find(absent), std::string::npos) << absent << "\n" << latex;
  // Every figure holds only numbers PostScript knows, and Ghostscript draws it within its box.
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    if (entry.path().extension() != ".eps") continue;
    const std::string eps = dir.Read(entry.path().filename().string());
    EXPECT_FALSE(HoldsNonFinite(eps.substr(eps.find("%%BoundingBox")))) << eps.substr(0, 3000);
    int box[4];
    ASSERT_TRUE(ReadBox(eps, box));
    // The comparison is strict: a lone vertical line has no width of its own, yet its box must
    // have some.
    EXPECT_GT(box[2], box[0]) << entry.path();
    EXPECT_GT(box[3], box[1]) << entry.path();
    if (HaveGhostscript()) {
      const ProgramResult gs = RunProgram("gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox",
                                                 entry.path().string()}, "/tmp");
      EXPECT_EQ(gs.status, 0) << gs.out << gs.err;
      // The bbox device reports its result on standard error, so output there is no failure in
      // itself; only the word "Error" is.
      EXPECT_EQ((gs.out + gs.err).find("Error"), std::string::npos) << gs.out << gs.err;
    }
  }
  if (!HaveLatex()) return;
  const TypesetPage page = Typeset(dir.Path(), "doc.tex");
  EXPECT_EQ(page.error, "");
  EXPECT_EQ(page.widestOverfull, 0);
  // A figure taller than the page is a float too large or a page overfull.
  const std::string log = dir.Read("doc.log");
  EXPECT_EQ(log.find("Float too large"), std::string::npos) << log;
  EXPECT_EQ(log.find("Overfull \\vbox"), std::string::npos) << log;
}

TEST(FigureExtent, TransformsThatRunAwayLeaveNumbers) {
  // The nested SVG scales overflow at different depths: 1e300 passes the range of a double at the
  // second group, while eight of 1e30 reach 1e240, past a float but still within a double.
  const Case cases[] = {
      {"a scale of 1e10 modified into the transform sixty times", "runaway.emf", RunawayEmf(3, 1e10f, 60), {}, {}, {}},
      {"a scale of 1e10 modified in front of it sixty times", "runaway.emf", RunawayEmf(2, 1e10f, 60), {}, {}, {}},
      {"an infinite transform set", "runaway.emf", RunawayEmf(0, HUGE_VALF, 1), {}, {}, {}},
      {"a flat transform set", "runaway.emf", RunawayEmf(0, 0.0f, 1), {}, {}, {}},
      {"scales of 1e300 nested", "runaway.svg", NestedSvg("scale(1e300)", 8), {}, {}, {}},
      {"scales of 1e30 nested", "runaway.svg", NestedSvg("scale(1e30)", 8), {}, {}, {}},
      {"two scales of 1e30 in one list", "runaway.svg", NestedSvg("scale(1e30) scale(1e30) rotate(30)", 2), {}, {},
       {}},
  };
  for (const Case& c : cases) Check(c);
}

TEST(FigureExtent, PicturesOfNoWidthOrHeightAndTallOnes) {
  // WMF parameters run backwards, y before x: MoveTo {0, 100} and LineTo {800, 100} draw from
  // (100, 0) down to (100, 800), and SetWindowExt {0, 500} is a window 500 wide and 0 high. The
  // EMF points are packed as in Triangle, from (100, 0) to (100, 1000).
  const Case cases[] = {
      {"a WMF of one vertical line", "line.wmf",
       WmfWriter().Record(MoveTo, {0, 100}).Record(LineTo, {800, 100}).Bytes(), {}, {}, {}},
      {"a WMF of one horizontal line in a window of no height", "line.wmf",
       WmfWriter().Record(SetWindowExt, {0, 500}).Record(MoveTo, {40, 0}).Record(LineTo, {40, 500}).Bytes(), {}, {}, {}},
      {"an EMF of one vertical line", "line.emf", EmfWriter().Record(EmrPolyline16, {0, 0, 0, 0, 2, 0x00000064, 0x03E80064}).Bytes(),
       {}, {}, {}},
      {"an SVG of one vertical line", "line.svg",
       "<svg xmlns=\"http://www.w3.org/2000/svg\"><line x1=\"10\" y1=\"0\" x2=\"10\" y2=\"800\" stroke=\"black\"/></svg>",
       {}, {}, {}},
      {"a PNG of 20 x 1000 pixels", "tall.png", ZeroGrayPng(20, 1000), {}, {"\\includegraphics[width=\\linewidth]"}, {}},
      {"the same in the epsfig style", "tall.png", ZeroGrayPng(20, 1000), {"-epsfig"}, {"\\epsfig{"}, {}},
      {"the same in the graphics style", "tall.png", ZeroGrayPng(20, 1000), {"-graphics"},
       {"\\FitPicture{\\linewidth}{\\includegraphics{\\FigDir/tall.eps}}"}, {"\\resizebox"}},
      {"the same in the InputPS style", "tall.png", ZeroGrayPng(20, 1000), {"-input-PS"}, {"\\InputPS{"}, {}},
      {"a tall picture in a page", "doc.html", Html("<img src=\"tall.png\" width=\"200\">"), {},
       {"\\includegraphics[width=\\FitWidth{"}, {}},
  };
  for (const Case& c : cases) Check(c);
}

TEST(FigureExtent, WidthsPastAnyPageAreClampedAndNonNumbersIgnored) {
  // 1e308 is still a finite double, but doubling it already gives infinity, so "inf" would show up
  // if it were scaled unchecked. At the other end, 0.0001 pixels would round to 0.00cm at two
  // decimals; the expected width is 0.01cm, which is not zero.
  const Case cases[] = {
      {"30000 pixels", "doc.html", Html("<img src=\"tall.png\" width=\"30000\">"), {}, {"\\FitWidth{118.90cm}"}, {}},
      {"1e308", "doc.html", Html("<img src=\"tall.png\" width=\"1e308\">"), {}, {"\\includegraphics["}, {"inf", "nan"}},
      {"1e308 in the graphics style", "doc.html", Html("<img src=\"tall.png\" width=\"1e308\">"), {"-graphics"},
       {"\\FitPicture{"}, {"inf", "nan"}},
      {"a tiny width", "doc.html", Html("<img src=\"tall.png\" width=\"0.0001\">"), {}, {"\\FitWidth{0.01cm}"}, {}},
      {"a share of 1e308 percent", "doc.html", Html("<img src=\"tall.png\" width=\"1e308%\">"), {},
       {"[width=\\linewidth]"}, {"inf", "nan"}},
  };
  for (const Case& c : cases) Check(c);
}

}  // namespace
