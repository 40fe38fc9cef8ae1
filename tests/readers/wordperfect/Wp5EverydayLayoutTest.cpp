// Everyday layouts of small 5.x documents - tabs and centring in notes and headings, rules and index
// marks at a paragraph start, bullets typed with "*", aligned tabs, italic before a centred line -
// converted under the switches people use, and compiled: each must compile and keep its text.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/CaseName.h"
#include "tests/support/Latex.h"
#include "tests/support/PackageStates.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "tests/readers/wordperfect/Wp5Conversion.h"
#include "tests/readers/wordperfect/Wp5FixtureWriter.h"

namespace {

// Crosses small everyday layouts with sets of converter switches, and checks that each pair keeps
// its text and compiles with LaTeX. The helpers return bare code sequences: each builds a whole
// document with Doc() and cuts off its header, so that the pieces can be joined with + into a case
// body. The test puts a single header back in front of the body, converts it under one switch set,
// looks for the fragments and then compiles the result. The string constants must stay above the
// Cases array, because objects in one source file are initialised in the order of their
// definition.
Wp5Fixture Doc() { return {}; }
std::string Zeros(std::size_t n) { return std::string(n, '\0'); }

// Attribute numbers, written as the single data byte of the codes 0xC3 and 0xC4.
constexpr int Italic = 8;
constexpr int Bold = 12;
constexpr int Underline = 14;

// A tab code of the given kind (0 left, 0x48 right, 0xC8 centred, 0xE0 centring, 0x60 flush right)
// to a position in WordPerfect units.
std::string Tab(int kind, int position = 2400) {
  Wp5Fixture code;
  // The position is stored low byte first: 2400 is 0x0960 and becomes 60 09. Two bytes hold it, so
  // it must stay below 65536.
  code.Fixed(0xC1, {kind, 0, 0, position & 0xFF, position >> 8, 0, 0});
  // A fixture without prefix blocks has a header of exactly 16 bytes, so this leaves only the
  // code. The helpers below rely on the same number.
  return code.Bytes().substr(16);
}
// Ends the text aligned by a right or centred tab (0x48, 0xC8). The cases with a left tab or a
// centring code do without it.
const std::string EndAlign = "\x83";
const std::string HardReturn = "\x0A";

// On(Bold) gives the three bytes C3 0C C3. The matching Off() may come several lines later, as in
// the cases where italic runs across hard returns.
std::string On(int attribute) { return Doc().Fixed(0xC3, {attribute}).Bytes().substr(16); }
std::string Off(int attribute) { return Doc().Fixed(0xC4, {attribute}).Bytes().substr(16); }
std::string Group(int code, int subcode, const std::string& data) {
  return Doc().Group(code, subcode, data).Bytes().substr(16);
}
// The note text follows 15 bytes of zeros and may itself hold codes. Group() measures it all:
// "note" gives 15 + 4 + 4 = 23 as the stored length.
std::string Footnote(const std::string& text) { return Group(0xD6, 0, Zeros(15) + text); }
// The level is stored as a raw byte, not as a digit character. TocEnd() takes the same level to
// close the heading.
std::string TocStart(int level) { return Group(0xD7, 0, std::string(1, static_cast<char>(level))); }
std::string TocEnd(int level) { return Group(0xD7, 1, std::string(1, static_cast<char>(level))); }
// The terminating zero is added as a one-character string, since a literal "\0" would be appended
// as an empty string.
std::string IndexEntry(const std::string& text) { return Group(0xD7, 3, text + std::string(1, '\0')); }
std::string IndexPlace() { return Group(0xD7, 2, std::string(1, '\x10')); }
// A full-width rule.
std::string Rule() { return Group(0xDA, 5, Zeros(2) + "\x03" + Zeros(27)); }

struct Case {
  const char* name;
  std::string body;
  // Searched for independently, so the order of the fragments is not checked.
  std::vector<std::string> kept = {};     // text that must reach the document, each fragment as it stands
  std::vector<std::string> notThere = {};  // what must not be written
};

// Strings with zero bytes inside are given an explicit length, or they would end at the first
// zero. Some expected numbers are derived: the spacing bytes 80 01 are 0x0180, and 384 / 256 is
// 1.50; a new footnote number 7 sets the counter to 6, because LaTeX steps it before printing. In
// label names each TeX special becomes an underscore and three letters, # giving _hsh, and the
// reference must be changed in the same way to match.
const Case Cases[] = {
    {"footnote that starts with a tab", "Text" + Footnote(Tab(0) + "noted") + " more." + HardReturn + "End",
     {"noted", "more."}},
    {"right tab inside a footnote", "Text" + Footnote(Tab(0x48) + "1.5" + EndAlign) + HardReturn, {"1.5"}, {"\\'"}},
    {"centred line in a footnote",
     "Main" + Footnote(Tab(0xE0) + "centred" + HardReturn + "rest") + " text" + HardReturn + "End",
     {"centred", "rest", "text"}},
    {"tab inside a subsection",
     TocStart(1) + "Intro" + TocEnd(1) + HardReturn + TocStart(2) + "1.1" + Tab(0) + "Heading" + TocEnd(2) + HardReturn +
         "Body",
     {"1.1", "Heading", "Body"}},
    {"bullets typed with a star", "Items" + HardReturn + "* one" + HardReturn + "* two" + HardReturn,
     {"* one", "* two"}, {"\\\\*"}},
    {"rule at the start of the document", Rule() + HardReturn + "Text after the rule" + HardReturn,
     {"Text after the rule"}},
    {"rule between paragraphs", "First" + HardReturn + Rule() + HardReturn + "Second" + HardReturn,
     {"First", "Second"}},
    {"index mark at a paragraph start",
     "Intro" + HardReturn + IndexEntry("apple") + "Apples grow." + HardReturn + IndexPlace(), {"Apples grow."}},
    {"index mark on a line of its own",
     "Intro" + HardReturn + IndexEntry("pear") + HardReturn + "Pears too." + HardReturn, {"Intro", "Pears too."}},
    {"soft hyphen before a tab", "hyph" + std::string("\xAC") + "en" + Tab(0) + "x" + HardReturn, {"hyph", "en"}},
    {"one and a half spacing",
     Group(0xD0, 2, std::string("\x00\x01\x80\x01", 4)) + "Spaced text" + HardReturn + "More" + HardReturn,
     {"\\LineSpacing{1.50}Spaced text"}},
    {"label and reference with TeX specials",
     "See" + Group(0xD7, 7, "\x01" "a#b&c^d~e") + "." + HardReturn + "Here" + Group(0xD7, 8, "a#b&c^d~e") + HardReturn,
     {"\\ref{a_hshb_ampc_hatd_tlde}", "\\label{a_hshb_ampc_hatd_tlde}"}},
    {"automatic paragraph numbers",
     Group(0xD8, 1, Zeros(1)) + "First" + HardReturn + Tab(0, 1800) + Group(0xD8, 1, Zeros(1)) + "Second" + HardReturn,
     {"\\ParNum{1}First", "Second"}},
    {"new footnote number",
     Group(0xD3, 2, std::string("\x01\x00\x07\x00", 4)) + "Text" + Footnote("note") + HardReturn,
     {"\\setcounter{footnote}{6}", "note"}},
    {"languages known and unknown",
     Group(0xD3, 0x11, Zeros(2) + "UK") + "english " + Group(0xD3, 0x11, Zeros(2) + "XY") + "other" + HardReturn,
     {"english", "other"}, {"\\language=\\XY", "{XY}"}},
    {"line numbers", Group(0xD3, 5, Zeros(5) + "\x80") + "numbered" + HardReturn, {"\\begin{linenumbers}numbered"}},
    {"heading of two lines", TocStart(1) + "line one" + HardReturn + "line two" + TocEnd(1) + HardReturn + "Body",
     {"line one", "line two", "Body"}},
    {"right tab at a line start", Tab(0x48) + "1.5" + EndAlign + HardReturn + "Next" + HardReturn, {"1.5", "Next"},
     {"\\'"}},
    {"centred tab at a line start", Tab(0xC8) + "mid" + EndAlign + HardReturn + "Next" + HardReturn, {"mid", "Next"}},
    {"italic running into a centred line",
     "Plain " + On(Italic) + "slanted" + HardReturn + Tab(0xE0) + "Centred" + HardReturn + "tail" + Off(Italic) +
         HardReturn,
     {"slanted", "Centred", "tail"}},
    {"italic running into a tab line",
     On(Italic) + "slanted" + HardReturn + "a" + Tab(0) + "b" + HardReturn + "c" + Off(Italic) + HardReturn,
     {"slanted", "c"}},
    {"right tab before a bold word",
     On(Bold) + "Price" + Tab(0x48) + "12.50" + EndAlign + " EUR" + Off(Bold) + HardReturn + "Next" + HardReturn,
     {"12.50", "EUR"}, {"\\a'{"}},
    {"macron letter before the first tab",
     Doc().ExtChar(1, 93).Bytes().substr(16) + "ra" + Tab(0) + "column" + HardReturn, {"ra", "column"}, {"\\={a}"}},
    {"underlined words", "Some " + On(Underline) + "underlined" + Off(Underline) + " words." + HardReturn,
     {"underlined", "words."}},
    {"document that starts with an empty line", HardReturn + "Text" + HardReturn, {"Text"}, {"\\bigskip"}},
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure reports
// instead of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The switch sets the layouts are compiled under.
struct Switches {
  const char* name;
  // A plain function pointer, so the lambdas assigned to it cannot capture anything.
  void (*apply)();
};

// Each set after the first changes one setting, which ties a failure under that set alone to that
// setting.
const Switches SwitchSets[] = {
    {"no switches", [] {}},
    {"fancyhdr", [] { ThisRun().PackageFlags[PackageFancyhdr] = WhenNeeded; }},
    {"NFSS", [] { EditSettings().UseNfss = 1; }},
    {"no ulem", [] { ThisRun().PackageFlags[PackageUlem] = Refused; }},
    {"no optimize section", [] { EditSettings().OptimizeSections = 0; }},
};

void PrintTo(const Switches& s, std::ostream* os) { *os << s.name; }

// The first error line of a failed compilation, and the lines after it that show where.
std::string FirstError(const std::string& transcript) {
  // TeX begins an error line with an exclamation mark. Requiring the line break before it passes
  // over marks in the middle of a line.
  std::size_t error = transcript.find("\n!");
  // A transcript without such a line still counts as a failure and its beginning is returned; only
  // an empty transcript gives an empty result.
  if (error == std::string::npos) return transcript.empty() ? "" : transcript.substr(0, 400);
  // The added 1 skips the line break that was part of the match.
  return transcript.substr(error + 1, 300);
}

class Wp5EverydayLayoutTest : public ::testing::TestWithParam<std::tuple<Case, Switches>> {};

TEST_P(Wp5EverydayLayoutTest, CompilesAndKeepsTheText) {
  // Comes first, so the fragment checks are skipped as well when LaTeX is not available.
  SKIP_WITHOUT_LATEX();
  const auto& [c, switches] = GetParam();
  Wp5Options options;
  // Handed over as setup rather than called here, because the conversion resets the settings first
  // and would undo an earlier change.
  options.setup = switches.apply;
  ReaderConverted out = ConvertWp5(Doc().Raw(c.body).Bytes(), options);
  for (const std::string& fragment : c.kept) EXPECT_NE(out.latex.find(fragment), std::string::npos) << fragment << "\n" << out.latex;
  for (const std::string& fragment : c.notThere) EXPECT_EQ(out.latex.find(fragment), std::string::npos) << fragment << "\n" << out.latex;
  std::string failure = CompileLatex(out.latex);
  EXPECT_EQ(FirstError(failure), "") << out.latex;
}

std::string TestName(const ::testing::TestParamInfo<std::tuple<Case, Switches>>& info) {
  // The switch set is part of the name, as every layout appears once for each set and test names
  // must be unique.
  std::string name = std::string(std::get<0>(info.param).name) + " " + std::get<1>(info.param).name;
  // GoogleTest accepts only letters, digits and underscores here: "line numbers" under "no ulem"
  // becomes line_numbers_no_ulem. Names that differ only in punctuation would therefore clash. The
  // cast matters because isalnum is undefined for negative char values.
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Layouts, Wp5EverydayLayoutTest,
                         ::testing::Combine(::testing::ValuesIn(Cases), ::testing::ValuesIn(SwitchSets)), TestName);

}  // namespace
