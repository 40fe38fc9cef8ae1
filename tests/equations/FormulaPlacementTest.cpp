#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "core/Conversion.h"
#include "core/DocumentReader.h"
#include "core/Floats.h"
#include "tests/equations/FormulaDocument.h"
#include "equations/FormulaPlacement.h"
#include "pictures/ObjectCodeReader.h"
#include "tests/support/Latex.h"
#include "tests/support/PackageStates.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "tests/support/TempFile.h"

namespace {

struct MathCase {
  const char* name;
  const char* text;
  int charset;
  std::string expected;
  PackageState amsmath = Refused;  // the start state of the package
  PackageState amsmathAfter = Refused;
  PackageState cyrillicAfter = WhenNeeded;
};

void PrintTo(const MathCase& c, std::ostream* os) { *os << c.name; }

class TextToMathTest : public testing::TestWithParam<MathCase> {
 protected:
  void TearDown() override { ResetRunState(); }
};

TEST_P(TextToMathTest, GivesTheMathForm) {
  const MathCase& c = GetParam();
  ResetRunState();
  ThisRun().PackageFlags[PackageAmsMath] = c.amsmath;
  DynString text(c.text);
  EXPECT_EQ(TextToMath(text, c.charset).Text(), c.expected);
  EXPECT_EQ(ThisRun().PackageFlags[PackageAmsMath], c.amsmathAfter);
  EXPECT_EQ(ThisRun().PackageFlags[PackageCyrillic], c.cyrillicAfter);
}

const MathCase MathCases[] = {
    {"MathSequence", "$\\alpha$", 0, "\\alpha "},
    {"SizedDelimiterInBraces", "$\\bigl($", 0, "{\\bigl(}"},
    {"LargerSizedDelimiterInBraces", "$\\Biggr)$", 0, "{\\Biggr)}"},
    {"Letter", "a", 0, "{\\rm a}"},
    {"Cyrillic", "d", CyrillicCharset, "{\\cyr d}", Refused, Refused, Used},
    {"AcuteAccent", "\\'{e}", 0, "{\002acute {e}}"},
    {"CaronAccent", "\\v{c}", 0, "{\002check {c}}"},
    {"RingAccent", "\\r{a}", 0, "{\002mathring {a}}"},
    {"LaTeX209RingAccent", "\\accent23u", 0, "{\\rm \002mathring u}"},
    {"BreveAccent", "\\u{g}", 0, "{\\rm \002breve {g}}"},
    {"Umlaut", "\\\"{o}", 0, "{\\rm \\ddot{o}}"},
    {"OtherAccents", "\\={a}\\.{b}\\`{c}\\^{d}\\~{e}", 0,
     "{\\rm \002bar {a}\002dot {b}\002grave {c}\002hat {d}\002tilde {e}}"},
    {"DotlessI", "\\i", 0, "{\\rm \\imath }"},
    {"DotlessJUnderAccent", "\\'{\\j}", 0, "{\002acute {\\jmath }}"},
    {"CommandBeginningWithI", "\\ij{}", 0, "{\\rm \\ij{}}"},
    {"EmDashWithAmsMath", "---{}", 0, "\\text{---}", WhenNeeded, Used},
    {"EmDashWithoutAmsMath", "---{}", 0, "\\mbox{---}"},
    {"EnDashWithAmsMath", "--{}", 0, "\\text{--}", WhenNeeded, Used},
    {"EnDashWithoutAmsMath", "--{}", 0, "\\mbox{--}"},
    {"SharpSWithAmsMath", "\\ss{}", 0, "{\\text{\\ss}}", WhenNeeded, Used},
    {"SharpSWithoutAmsMath", "\\ss{}", 0, "{\\mbox{\\ss}}"},
    {"CyrillicDashWithAmsMath", "---{}", CyrillicCharset, "{\\cyr \\text{---}}", WhenNeeded, Used, Used},
    {"PlainTextMarksNothing", "a", 0, "{\\rm a}", WhenNeeded, WhenNeeded},
};

INSTANTIATE_TEST_SUITE_P(Characters, TextToMathTest, testing::ValuesIn(MathCases),
                         [](const testing::TestParamInfo<MathCase>& param) { return std::string(param.param.name); });

// A reader whose label and caption services leave a trace in the text: the label, and the
// caption with its length and the input position at which it is read.
class CaptionReader : public ObjectCodeReader {
 public:
  int ConvertFirstPass() override { return 0; }
  bool WriteCaptionLabel(const BoxDescriptor& box) override {
    std::fprintf(TextStream, "\\label{box%u}", box.CaptionLength);
    return true;
  }
  bool WriteCaption(u16 length) override {
    std::fprintf(TextStream, "\\caption{%u at %lu}", length, static_cast<unsigned long>(Input.Position()));
    return true;
  }
};

struct PlacedReader {
  PlacedReader() : input("caption data") {
    reader.BindFiles(input.get(), table.get(), text.get(), nullptr, messages.get());
    bindingEnd = static_cast<std::size_t>(std::ftell(table.get()));
  }
  std::string Text() const { return text.Contents(); }
  // Line records end with 0xFF; nothing else after the binding writes that byte.
  long LineRecords() const {
    std::string records = table.Contents().substr(bindingEnd);
    return std::count(records.begin(), records.end(), '\xFF');
  }

  TempFile input, table, text, messages;
  CaptionReader reader;
  std::size_t bindingEnd = 0;
};

struct PlacementCase {
  const char* name;
  const char* formula;
  u8 placement;
  std::string expected;
  u8 boxKind = BoxOther;
  u16 captionLength = 0;
  char envelope = ' ';
  LineStatus lineState = LineStatus::Empty;
  char lineEnd = 's';
  bool inMathAttributes = false;
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

constexpr u8 Floating = 0;
constexpr const char* Repaired = "% Formula error fixed by Varnelle!\n\\left (a\\right . ";
constexpr const char* TwoLines = "a  \\nonumber  \\\\  b";

std::string Place(PlacedReader& placed, const PlacementCase& c) {
  BoxDescriptor box;
  box.Placement = c.placement;
  box.BoxKind = c.boxKind;
  box.CaptionLength = c.captionLength;
  box.CaptionPosition = 3;
  placed.reader.LineEnvelope = static_cast<Envelope>(c.envelope);
  placed.reader.LineState = c.lineState;
  placed.reader.LineEndCode = c.lineEnd;
  placed.reader.Attributes.mathStart = c.inMathAttributes ? 1 : 0;
  PutFormula(placed.reader, c.formula, box);
  return placed.Text();
}

class PutFormulaTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(PutFormulaTest, WritesTheFormulaAndItsLineRecords) {
  const PlacementCase& c = GetParam();
  PlacedReader placed;
  std::string text = Place(placed, c);
  EXPECT_EQ(text, c.expected);
  EXPECT_EQ(placed.LineRecords(), std::count(text.begin(), text.end(), '\n')) << "one record for every line";
  EXPECT_EQ(placed.LineRecords(), placed.reader.LineCount);
}

const PlacementCase PlacementCases[] = {
    {"InlineBox", "x", BoxInline, " $x$ "},
    {"InTableRow", "x", Floating, " $x$ ", BoxOther, 0, 'B'},
    {"InlineMultiLine", TwoLines, BoxInline, " $\\begin{array}{c}a  \\nonumber  \\\\  b\\end{array}$ "},
    // Columns of the formula's lines take those of an eqnarray; columns of an inner array do not.
    {"InlineMultiLineAligned", "a & b \\nonumber \\\\ c", BoxInline,
     " $\\begin{array}{rcl}a & b \\nonumber \\\\ c\\end{array}$ "},
    {"InlineMultiLineWithInnerColumns", "\\left ( \\begin{array}{cc}a & b\\end{array} \\right ) \\nonumber \\\\ c",
     BoxInline,
     " $\\begin{array}{c}\\left ( \\begin{array}{cc}a & b\\end{array} \\right ) \\nonumber \\\\ c\\end{array}$ "},
    {"InsideMathAttributes", "x", BoxInline, "}{x}{\\rm ", BoxOther, 0, ' ', LineStatus::Empty, 's', true},
    {"InlineRepaired", Repaired, BoxInline, " $% Formula error fixed by Varnelle!\n\\left (a\\right . $ "},
    {"InlineEmpty", "", BoxInline, " ${}$ "},
    {"Displayed", "x", Floating, "\\begin{displaymath}\nx\n\\label{box0}\\end{displaymath}\n"},
    {"DisplayedAfterText", "x", Floating, "\n\\begin{displaymath}\nx\n\\label{box0}\\end{displaymath}\n", BoxOther, 0,
     ' ', LineStatus::HasText},
    {"DisplayedAfterHardReturn", "x", Floating, "\n\\begin{displaymath}\nx\n\\label{box0}\\end{displaymath}\n",
     BoxOther, 0, ' ', LineStatus::Empty, 'h'},
    {"DisplayedMultiLine", TwoLines, Floating,
     "\\begin{eqnarray*}\na  \\nonumber  \\\\\nb\n\\label{box0}\\end{eqnarray*}\n"},
    {"DisplayedRepaired", Repaired, Floating,
     "\\begin{displaymath}\n% Formula error fixed by Varnelle!\n\\left (a\\right . "
     "\n\\label{box0}\\end{displaymath}\n"},
    // An empty last line would end the paragraph inside the environment.
    {"DisplayedEndingWithLineBreak", "a \\nonumber \\\\ ", Floating,
     "\\begin{eqnarray*}\na \\nonumber \\\\\n\\label{box0}\\end{eqnarray*}\n"},
    {"BlanksAfterLineBreakSkipped", "a \\\\ \n b", Floating,
     "\\begin{displaymath}\na \\\\\nb\n\\label{box0}\\end{displaymath}\n"},
    {"Captioned", "x", Floating, "\\begin{equation}\nx\n\\label{box5}\\end{equation}\n", BoxOther, 5},
    {"CaptionedMultiLine", TwoLines, Floating,
     "\\begin{eqnarray}\na  \\nonumber  \\\\\nb\n\\label{box5}\\end{eqnarray}\n", BoxOther, 5},
    {"TableBox", "x", Floating,
     "\\begin{table}[htbp]\n\\begin{displaymath}\nx\n\\label{box5}\\end{displaymath}\n\\caption{5 at 3}\\end{table}\n",
     BoxTable, 5},
    {"TableBoxWithoutCaption", "x", Floating,
     "\\begin{table}[htbp]\n\\begin{displaymath}\nx\n\\label{box0}\\end{displaymath}\n\\end{table}\n", BoxTable},
    {"TableBoxInline", "x", BoxInline, " $x$ ", BoxTable, 5},
    // A caret pair is TeX's notation of another character ("^^5c" a backslash): each caret is a
    // script of its own. Bytes TeX reads as no character go, a carriage return is a blank.
    {"InlineCaretPairs", "x^^5cinput{a}^^^M", BoxInline, " $x^{}{}^5cinput{a}^{}{}^{}{}^M$ "},
    {"DisplayedCaretPairs", "^^5c\x7f\x0c\x01" "a\rb", Floating,
     "\\begin{displaymath}\n^{}{}^5ca b\n\\label{box0}\\end{displaymath}\n"},
};

INSTANTIATE_TEST_SUITE_P(Boxes, PutFormulaTest, testing::ValuesIn(PlacementCases),
                         [](const testing::TestParamInfo<PlacementCase>& param) {
                           return std::string(param.param.name);
                         });

// A displayed formula written in parts, cut anywhere (between the backslashes of a line break, in
// the blanks after one, in a last line of blanks), is written as the whole formula is, with the
// same line records.
TEST(PutFormulaTest, PartsOfADisplayAreWrittenAsTheWhole) {
  const char* const formulas[] = {
      "a \\nonumber \\\\ b \\nonumber \\\\ c",
      "a\\\\\\b",           // three backslashes: the line breaks at the first two
      "\\\\ a \\\\\n  \n b",  // a line break first, blanks and line feeds after one
      "a \\\\   ",          // a last line of blanks is no line
      "  a\\",              // a backslash at the end
      "\n x \n\\\\",          // a line feed in a line
      "a^^5c^^^",           // caret pairs, cut between their carets too
      "",
  };
  for (const char* formula : formulas) {
    SCOPED_TRACE(formula);
    BoxDescriptor box;
    box.Placement = Floating;
    PlacedReader whole;
    PutFormula(whole.reader, formula, box);
    const std::string text(formula);
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
      for (std::size_t second = cut; second <= text.size(); ++second) {
        SCOPED_TRACE(testing::Message() << cut << ", " << second);
        PlacedReader parts;
        DisplayedFormula display(parts.reader, box, true);
        display.Put(std::string_view(text).substr(0, cut));
        display.Put(std::string_view(text).substr(cut, second - cut));
        display.Put(std::string_view(text).substr(second));
        display.Finish();
        std::string expected = whole.Text();
        if (expected.starts_with("\\begin{displaymath}")) expected.replace(7, 11, "eqnarray*");
        if (expected.find("\\end{displaymath}") != std::string::npos)
          expected.replace(expected.find("\\end{displaymath}") + 5, 11, "eqnarray*");
        EXPECT_EQ(parts.Text(), expected);
        EXPECT_EQ(parts.LineRecords(), whole.LineRecords());
      }
    }
  }
}

// A displayed formula leaves a centred line and ends the line it follows with a soft return.
TEST(PutFormulaTest, DisplayResetsTheLineLayout) {
  PlacedReader placed;
  PlacementCase c{"", "x", Floating, ""};
  c.envelope = 'C';
  c.lineEnd = 'h';
  Place(placed, c);
  EXPECT_EQ(static_cast<char>(placed.reader.LineEnvelope), ' ');
  EXPECT_EQ(placed.reader.LineEndCode, 's');
}

// Every placement, with the packages the formulas need, compiles.
TEST(PutFormulaTest, PlacementsCompile) {
  SKIP_WITHOUT_LATEX();
  std::vector<NamedLatex> pieces;
  for (const PlacementCase& c : PlacementCases) {
    if (c.inMathAttributes) continue;  // it closes and reopens a group of its surroundings
    PlacedReader placed;
    pieces.push_back({c.name, "Text " + Place(placed, c) + "\ntext."});
  }
  EXPECT_EQ(CompilePieces(MarkedPackages().Preamble(), pieces), "");
}

}  // namespace
