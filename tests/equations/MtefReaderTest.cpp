// The MathType reader on equations built by MtefWriter: what each record becomes, the readings of
// the format that the real equations settle, and what hostile data must not do.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "charsets/CharsetConverter.h"
#include "equations/MtefReader.h"
#include "equations/MtefTemplates.h"
#include "readers/ReaderList.h"
#include "tests/equations/FormulaDocument.h"
#include "tests/equations/MtefWriter.h"
#include "tests/support/FreshRun.h"
#include "tests/support/InOrder.h"
#include "tests/support/Latex.h"
#include "tests/support/TempFile.h"

namespace {

// What one conversion wrote, read back from its temporary files. The log stays empty unless the
// caller asks for one.
struct Converted {
  std::string text;
  std::string messages;
  std::string log;
};

// Converts one equation with files and a reader of its own, so text, messages and log hold only
// what this call wrote. It does not start a run: package marks, counters and line numbers carry
// over from earlier calls until the test calls StartRun.
Converted Convert(const std::string& data, bool withLog = false) {
  TempFile input(data), table, text, log, messages;
  MtefReader reader;
  // A null log file means no log. The reader writes into the temporary files, so their contents
  // are read before they go out of scope at the return.
  reader.BindFiles(input.get(), table.get(), text.get(), withLog ? log.get() : nullptr, messages.get());
  reader.ConvertFirstPass();
  return {text.Contents(), messages.Contents(), log.Contents()};
}

// Each test starts from a fresh run with the character tables and readers registered. Tests that
// convert several equations call StartRun themselves wherever counts, marks or numbering must not
// leak from one equation to the next.
class MtefReaderTest : public FreshRunTest {
 protected:
  // The base class sets up first, then the registrations follow. They are made once per test and
  // must outlast the StartRun calls inside it. FontConvertersFollowTheirTables looks at the head
  // of the converter list, so registering another converter here after the code pages would change
  // its result.
  void SetUp() override {
    FreshRunTest::SetUp();
    InitCharsetTables();
    RegisterCodePageTables();
    RegisterAllReaders();
  }
};

// One equation and what its LaTeX must show. The fragments have to appear in the order given, with
// other text allowed between them, so a case can leave out spacing it does not care about.
struct RecordCase {
  const char* name;
  std::string data;
  std::vector<std::string> fragments;
  // Text that must not occur anywhere in the output, for example a slot or fence character that
  // the template swallows. Left empty, nothing is checked.
  std::string absent = {};
};

// Converts the case's equation in a run of its own and checks its fragments.
Converted ExpectCase(const RecordCase& c) {
  // The run starts before the conversion and not after it, so that the caller can still read the
  // counters and package marks of this case once the function returns.
  StartRun();
  Converted out = Convert(c.data);
  EXPECT_TRUE(ContainsInOrder(out.text, c.fragments));
  // The guard is needed because find of an empty string gives 0, not npos, and a case without
  // absent text would then fail.
  if (!c.absent.empty()) {
    EXPECT_EQ(out.text.find(c.absent), std::string::npos) << out.text;
  }
  return out;
}

using W = MtefWriter;

// A line with "x", the template with its slots as lines holding a, b, c and w, and "y".
std::string WithSlots(int version, u8 selector, u8 variation) {
  // The selector decides how many of the four slots are used. Slot 4, "w", stands where large
  // operators keep their sign character, so cases for sums and integrals list "w" as absent. The
  // "x" before shows what a script attaches to, and the "y" after shows that the reader left the
  // template at the right END.
  return W(version)
      .Line()
      .Text("x")
      .Tmpl(selector, variation)
      .LineOf("a")
      .LineOf("b")
      .LineOf("c")
      .LineOf("w")
      .End()
      .Text("y")
      .End()
      .Data();
}

// Absent text catches near misses that the fragments alone may not. For two subscripts in a row
// the wrong result T_{a}_{b} contains "{a}_{b}", while the right one, T_{a}{}_{b}, does not. In
// the matrix case two 0xFF partition bytes draw the rules around and between both rows and both
// columns; the zero bytes used for other matrices draw none.
TEST_F(MtefReaderTest, RecordsBecomeTheirLatex) {
  const std::vector<RecordCase> cases = {
      {"two top-level lines are two lines of one formula, a FULL between them too",
       W(3).LineOf("a").Size(W::Full).LineOf("b").Data(),
       {"\\begin{eqnarray*}", "a \\nonumber \\\\", "b", "\\end{eqnarray*}"}},
      {"another record between top-level lines ends the run of lines",
       W(3).LineOf("a").Size(W::Sub).LineOf("b").Data(),
       {"\\begin{displaymath}", "ab"},
       "nonumber"},
      {"MathType's spaces: a quad, and one that is nothing",
       W(3).Line().Text("a").Char(0xEB05).Text("b").Char(0xEB01).Text("c").End().Data(),
       {"a\\quad", "bc"}},
      {"an embellishment covers the last character only", W(3).Line().Text("ab").Embell(2).End().Data(), {"a\\dot{b}"}},
      {"a prime after a letter", W(3).Line().Text("x").Embell(5).End().Data(), {"x' "}},
      {"a matrix with all partition lines",
       W(3).Line().Matrix(1, 2, 2, "\xFF\xFF").LineOf("a").LineOf("b").LineOf("c").LineOf("d").End().End().Data(),
       {"\\begin{array}{|c|c|}\\hline a & b\\\\", "\\hline c & d\\\\", "\\hline \\end{array}"}},
      {"a matrix of no rows is not converted, its cells are read as records",
       W(3).Line().Matrix(1, 0, 2, std::string(2, '\0')).LineOf("a").End().Data(),
       {"a"},
       "array"},
      {"MTEF 2 characters go through the typeface's page: 0x84 0x61 is alpha",
       W(2).Line().Char(0x61, 0x84).End().Data(),
       {"\\alpha"}},
      {"function letters spell TeX's function",
       W(3).Line().Text("lim", W::Function).Text("x").End().Data(),
       {"\\lim x"}},
      {"function letters TeX has no command for stay upright",
       W(3).Line().Text("erf", W::Function).End().Data(),
       {"{\\rm erf}"}},
      {"a fence around its slot, the fence characters not written",
       W(3).Line().Tmpl(1, 0).LineOf("a").Char('(').Char(')').End().End().Data(),
       {"\\left( a\\right)"},
       "()"},
      {"MTEF 3 scripts take the operand before them", WithSlots(3, 15, 2), {"x_{a}^{b}", "y"}},
      {"MTEF 2 scripts stand on an empty base", WithSlots(2, 15, 0), {"x{}^{a}", "y"}},
      {"MTEF 3 sum with both limits", WithSlots(3, 29, 1), {"x\\sum\\limits_{b}^{c} a", "y"}, "w"},
      {"MTEF 5 numbers fractions 11", WithSlots(5, 11, 0), {"x\\frac{a}{b}", "y"}},
      {"MTEF 5 sums: below and above, under and over the sign",
       WithSlots(5, 16, 0x70),
       {"x\\sum\\limits_{b}^{c} a", "y"},
       "w"},
      {"MTEF 5 integral with its limits beside the sign",
       WithSlots(5, 15, 0x31),
       {"x\\int\\nolimits_{b}^{c} a", "y"},
       "w"},
      {"MTEF 5 fence bits: 3 is both sides", WithSlots(5, 1, 3), {"x\\left( a\\right)  y"}, "w"},
      {"MTEF 5 subscript on the operand before", WithSlots(5, 27, 0), {"x_{a}b", "y"}},
      // TeX refuses a second subscript on one base.
      {"MTEF 3: a subscript after a subscript stands on an empty base",
       W(3).Line().Text("T").Tmpl(15, 1).LineOf("a").EmptyLine().End()
           .Tmpl(15, 1).LineOf("b").EmptyLine().End().End().Data(),
       {"T_{a}{}_{b}"},
       "{a}_{b}"},
      {"MTEF 5: a superscript after a superscript",
       W(5).Line().Text("T").Tmpl(28, 0).EmptyLine().LineOf("a").End()
           .Tmpl(28, 0).EmptyLine().LineOf("b").End().End().Data(),
       {"T^{a}{}^{b}"},
       "{a}^{b}"},
      // A brace character of the document ("\\}") is no group of the formula: the set before the
      // script stays whole and every group closes where it opened.
      {"a set's closing brace before a subscript, in a fence",
       W(3).Line()
           .Tmpl(1, 0)
           .Line()
           .Char('{', 0x86)
           .Text("x")
           .Char('}', 0x86)
           .Tmpl(15, 1)
           .LineOf("k")
           .EmptyLine()
           .End()
           .End()
           .Char('(', 0x86)
           .Char(')', 0x86)
           .End()
           .End()
           .Data(),
       {"\\left( {\\rm \\{}x{\\rm \\}}_{k}", "\\right)"}},
  };
  // The trace puts the case's name into any failure, which the shared check in ExpectCase could
  // not show by itself.
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectCase(c);
  }
}

// What the sixteen real equations show about the layout.
TEST_F(MtefReaderTest, ReadingsThatTheRealEquationsSettle) {
  // Bytes that include zeros are built as std::string with an explicit length, since a plain
  // literal converted to a string ends at its first zero. In the nudge case the bytes 0x80 0x20
  // move a character up and 0x80 0xE0 down: 2 and 3 join in one superscript, k becomes a subscript
  // on an empty base, and 4, though nudged up as well, is plain because FULL came before it. The
  // result is b^{23}{}_{k}4.
  const std::vector<RecordCase> cases = {
      {"MTEF 5 data: five bytes, a key and an options byte before the records",
       W(5).Line().Text("ab").End().End().Data(),
       {"ab"}},
      {"MTEF 5 records of tag 100 and above carry their length (0xFF and a word when longer)",
       W(5).Raw(std::string("\x64\x03\x00\x00\x00", 5)).Raw("\x65\xFF").Word(3).Raw("LLL").LineOf("a").Data(),
       {"a"},
       "L"},
      {"MTEF 5 COLOR (an index) and COLOR_DEF (options, 3 or 4 words, a name) are not slots",
       W(5).Line()
           .Tmpl(11, 0)
           .Raw(std::string("\x10\x04\x01\x00\x02\x00\x03\x00red", 10) + std::string(1, '\0'))
           .Raw(std::string("\x0F\x00", 2))
           .LineOf("a")
           .Raw(std::string("\x10\x01\x01\x00\x02\x00\x03\x00\x04\x00", 10))
           .Raw(std::string("\x0F\x01", 2))
           .LineOf("b")
           .End()
           .End()
           .Data(),
       {"\\frac{a}{b}"}},
      {"an MTEF 5 character may hold its 8-bit font position after the code",
       W(5).Line().Char('a', W::Variable, 0x04).Raw("a").Char('+', 0x86, 0x04).Raw("+").Text("b").End().Data(),
       {"a+b"}},
      {"an MTEF 5 character may hold an embellishment list, ended by END",
       W(5).Line().Char('Q', W::Variable, 0x01).Embell(2).End().Text("z").End().Data(),
       {"\\dot{Q}", "z"}},
      {"MTEF 3 closes a character's embellishments with a second END",
       W(3).Line()
           .Char('x', W::Variable, 0x02)
           .Embell(8)
           .End()
           .End()
           .Tmpl(15, 1)
           .Size(W::Sub)
           .LineOf("k")
           .EmptyLine()
           .End()
           .Text("q")
           .End()
           .Data(),
       {"\\tilde{x}_{k}", "q"}},
      {"a pile in a slot is one operand, its lines stacked",
       W(3).Line()
           .Tmpl(39, 1)
           .LineOf("m")
           .Size(W::Sub)
           .Pile(2)
           .LineOf("a")
           .LineOf("b")
           .End()
           .EmptyLine()
           .End()
           .Text("z")
           .End()
           .Data(),
       {"\\mathop{m}\\limits_{{\\begin{array}{c}a \\\\", "b\\end{array}}}", "z"}},
      {"a pile at the top holds the equation's lines",
       W(3).Size(W::Full).Pile(1).LineOf("a").LineOf("b").End().End().Data(),
       {"\\begin{eqnarray*}", "a \\nonumber \\\\", "b"}},
      {"MTEF 3 script-size characters nudged up are a superscript, down a subscript; FULL ends them",
       W(3).Line()
           .Text("b")
           .Size(W::Sub)
           .Record(W::CharTag, 8)
           .Raw("\x80\x20\x88")
           .Word('2')
           .Record(W::CharTag, 8)
           .Raw("\x80\x20\x88")
           .Word('3')
           .Record(W::CharTag, 8)
           .Raw("\x80\xE0\x88")
           .Word('k')
           .Size(W::Full)
           .Record(W::CharTag, 8)
           .Raw("\x80\x20\x88")
           .Word('4')
           .End()
           .Data(),
       {"b^{23}{}_{k}4"}},
      {"a stream copied whole starts after its 28-byte header", W(3).LineOf("a").Stream(), {"a"}},
      {"a line may announce its ruler: a count and three bytes a tab stop",
       W(3).Record(W::LineTag, 2).Raw(std::string("\x07\x02\x01\x10\x00\x02\x20\x00", 8)).Text("ab").End().Data(),
       {"ab"}},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    // These layouts are ordinary data, so reading them must not even warn. A wrong field size may
    // still give the right fragments but would tend to show up as a message.
    EXPECT_EQ(ExpectCase(c).messages, "");
  }
}

// MTEF 3 records and options beyond what Equation Editor writes, as the published layout gives them:
// each equation reads as its records say, and compiles. Where no real equation has shown a field's
// size, the reading goes on as the one reading known and says so.
TEST_F(MtefReaderTest, Mtef3RecordsAndOptionsReadAsTheirLayoutSays) {
  // Like RecordCase, but with an expected message in place of absent text, because some of these
  // layouts are read on with a warning.
  struct Mtef3Case {
    const char* name;
    std::string data;
    std::vector<std::string> fragments;
    std::string message = {};  // empty: no message
  };
  // Nudged comes right before the record it moves. Small offsets such as 3 and -2 take two bytes,
  // while 300 and -300 need the six-byte form. In the case with a spacing, line options 6 are
  // spacing (4) plus ruler (2), and the bytes are 0x18, then ruler tag 0x07 with no stops. Reading
  // the spacing as a word would swallow the ruler's tag and put the following records out of step.
  const std::vector<Mtef3Case> cases = {
      {"nudges of two bytes on a line, characters, a template and an embellishment",
       W(3).Nudged(3, -2)
           .Line()
           .Text("a")
           .Nudged(-1, 4)
           .Char('b')
           .Nudged(0, 2)
           .Tmpl(14, 1)
           .LineOf("c")
           .LineOf("d")
           .End()
           .Char('x', W::Variable, 2)
           .Nudged(1, 1)
           .Embell(9)
           .End()
           .End()
           .Text("y")
           .End()
           .Data(),
       {"ab\\frac{c}{d}", "\\hat{x}", "y"}},
      {"nudges of six bytes (128, 128 and two words) on a pile in a slot and on a matrix",
       W(3).Line()
           .Tmpl(14, 1)
           .Nudged(300, -300)
           .Pile(1)
           .LineOf("a")
           .LineOf("b")
           .End()
           .LineOf("c")
           .End()
           .Nudged(-200, 0)
           .Matrix(1, 1, 2, std::string(2, '\0'))
           .LineOf("m")
           .LineOf("n")
           .End()
           .End()
           .Data(),
       {"\\frac{{\\begin{array}{l}a \\\\", "b\\end{array}}}{c}", "\\begin{array}{cc}m & n\\end{array}"}},
      {"a FONT record and every SIZE form: 101 and a word, 100 with a size and a word, a size and a delta, "
       "FULL to SUBSYM",
       W(3).Line()
           .Font(3, 2, "Arial Narrow")
           .Char('a', 0x7D)
           .Raw("\x09\x65")
           .Word(320)
           .Text("b")
           .Raw("\x09\x64\x02")
           .Word(0xFFFD)
           .Text("c")
           .Raw("\x09\x01\x7E")
           .Text("d")
           .Size(W::Sub)
           .Size(W::Sub2)
           .Size(W::Sym)
           .Size(W::SubSym)
           .Size(W::Full)
           .Text("e")
           .End()
           .Data(),
       {"abcde"}},
      {"rulers of a pile and of a line: a count, and a type and a word for each stop",
       W(3).Line()
           .Tmpl(14, 1)
           .Pile(1, 2)
           .Raw("\x07\x02\x01")
           .Word(16)
           .Raw("\x02")
           .Word(32)
           .LineOf("a")
           .LineOf("b")
           .End()
           .Record(W::LineTag, 2)
           .Raw("\x07\x01\x01")
           .Word(8)
           .Text("c")
           .End()
           .End()
           .End()
           .Data(),
       {"\\frac{{\\begin{array}{l}a \\\\", "b\\end{array}}}{c}"}},
      {"an empty line moved",
       W(3).Line().Text("x").Tmpl(15, 1).LineOf("k").Nudged(2, 2).EmptyLine().End().Text("y").End().Data(),
       {"x_{k}", "y"}},
      {"a character marked automatic, two embellishments closed by two ENDs, a template's own options",
       W(3).Line()
           .Char('x', W::Variable, 1)
           .Char('z', W::Variable, 2)
           .Embell(9)
           .Embell(5)
           .End()
           .End()
           .Tmpl(1, 0, 0x05)
           .LineOf("a")
           .Char('(', 0x86)
           .Char(')', 0x86)
           .End()
           .Text("y")
           .End()
           .Data(),
       {"x\\hat{z}'", "\\left( a\\right)", "y"}},
      {"the lines of a pile at the top, moved or given a ruler, are the equation's lines",
       W(3).Size(W::Full)
           .Pile(1)
           .LineOf("a")
           .Nudged(0, 4)
           .LineOf("b")
           .Record(W::LineTag, 2)
           .Raw(std::string("\x07\x00", 2))
           .Text("c")
           .End()
           .End()
           .Data(),
       {"\\begin{eqnarray*}", "a \\nonumber \\\\", "b \\nonumber \\\\", "c"}},
      {"a line moved, spaced and given a ruler, in that order: the spacing read as one byte, with a warning",
       W(3).Line()
           .Text("x")
           .Tmpl(14, 1)
           .Nudged(1, 1)
           .Record(W::LineTag, 6)
           .Raw(std::string("\x18\x07\x00", 3))
           .Text("a")
           .End()
           .LineOf("b")
           .End()
           .Text("y")
           .End()
           .Data(),
       {"x\\frac{a}{b}", "y"},
       "Warning: An MTEF 3 line gives its spacing, read as one byte"},
      {"a character's embellishments closed by one END: read on, with a warning",
       W(3).Line().Char('x', W::Variable, 2).Embell(8).End().Text("y").End().Data(),
       {"\\tilde{x}", "y"},
       "Warning: The embellishments of an MTEF 3 character end with one END, not two"},
  };
  // The pieces are gathered over all cases and compiled together after the loop, each under its
  // case name, so LaTeX does not have to start once per case.
  std::vector<NamedLatex> pieces;
  MarkedPackages packages;
  for (const Mtef3Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, packages marked and counts made by the case before would still be in the run's
    // state.
    StartRun();
    const Converted out = Convert(c.data);
    EXPECT_TRUE(ContainsInOrder(out.text, c.fragments)) << out.text;
    // An empty message demands complete silence, so an unexpected warning fails the case. A given
    // message only has to be contained in the output.
    if (c.message.empty()) {
      EXPECT_EQ(out.messages, "");
    } else {
      EXPECT_TRUE(ContainsInOrder(out.messages, {c.message})) << out.messages;
    }
    // The marks belong to the current run, so they are collected before the next case starts
    // another. The preamble then serves all the pieces.
    packages.Add();
    pieces.push_back({c.name, out.text});
  }
  // Standing after the loop, the skip costs only the compilation: the text and message checks
  // above have already run on a machine without LaTeX.
  SKIP_WITHOUT_LATEX();
  EXPECT_EQ(CompilePieces(packages.Preamble(), pieces), "");
}

// MTEF 4, as MathType 3.5 and 3.6 write it: one byte a character in its typeface's encoding, rulers
// without a tag, embellishments closed by one END, and the typefaces of fences, marks and spaces.
// Each equation reads to its end without a message, and compiles.
TEST_F(MtefReaderTest, MathType35RecordsReadAsItsEquationsShow) {
  // Typeface bytes as they stand in a character record, passed as the second argument of Char. The
  // typeface picks the table for the code after it: 0x61 is alpha under Greek but \mapsto under
  // MtExtra. User has no table and is used below for a character that cannot be converted.
  constexpr u8 Text = 0x81, Greek = 0x84, Symbol = 0x86, Vector = 0x87, MtExtra = 0x8B, User = 0x8A;
  // Typefaces whose characters are not letters. A fence glyph is left to its template, a mark
  // prints nothing, and a space's code selects a width.
  constexpr u8 FenceGlyph = 0x96, Mark = 0x97, Space = 0x98;
  // The first ruler is seven bytes: the count 2, then two stops of a type byte and a word each.
  // With no tag in front of it, only the line's option 2 tells the reader that it is there. If
  // that were missed, the stops would be read as records.
  const std::vector<RecordCase> cases = {
      {"a line's ruler follows its options without a tag: a count, then a type and a word for each stop",
       W(4).Record(W::LineTag, 2).Raw(std::string("\x02\x00\x90\x01\x00\x00\x03", 7)).Text("ab").End().Data(),
       {"ab"}},
      {"a pile's ruler in a slot, likewise",
       W(4).Line()
           .Tmpl(14, 1)
           .Pile(1, 2)
           .Raw(std::string("\x01\x00", 2))
           .Word(16)
           .LineOf("a")
           .LineOf("b")
           .End()
           .LineOf("c")
           .End()
           .Text("z")
           .End()
           .Data(),
       {"\\frac{{\\begin{array}{l}a \\\\", "b\\end{array}}}{c}", "z"}},
      {"a character's embellishments end with one END",
       W(4).Line()
           .Char('x', W::Variable, 2)
           .Embell(5)
           .End()
           .Char('=', Symbol, 2)
           .Embell(9)
           .End()
           .Text("y")
           .End()
           .Data(),
       {"x' ", "\\hat{=}", "y"}},
      {"function and vector letters, and the signs of the text typefaces",
       W(4).Line().Text("Node", W::Function).Char(':', W::Function).Text("emp", Vector).Char('_', Text).End().Data(),
       {"{\\rm Node}", ":", "emp", "\\_"}},
      {"a text typeface's byte is a character of the Macintosh's font where the equation was written there",
       W(4).Platform(0).Line().Char(0x8E, Text).End().Data(),
       {"\\acute{e}"}},
      {"and of Windows' where it was written there",
       W(4).Platform(1).Line().Char(0xE9, Text).End().Data(),
       {"\\acute{e}"}},
      {"Greek and symbols take the Symbol font's codes, MT Extra its own",
       W(4).Line().Char('l', Greek).Char(0xE0, Symbol).Char(0x61, MtExtra).Char('x').End().Data(),
       {"\\lambda", "\\Diamond", "\\mapsto", "x"}},
      {"a fence's glyph is drawn by its template; outside one it prints nothing either",
       W(4).Line()
           .Tmpl(3, 0)
           .LineOf("v")
           .Char('[', FenceGlyph)
           .Char(']', FenceGlyph)
           .End()
           .Char(')', FenceGlyph)
           .Text("w")
           .End()
           .Data(),
       {"\\left[ v\\right]", "w"},
       ")"},
      {"an alignment mark prints nothing; spaces 1, 2, 4 and 8 are nothing, thin, thick and a point",
       W(4).Line()
           .Text("a")
           .Char(1, Mark)
           .Char(9, Mark)
           .Char(1, Space)
           .Text("b")
           .Char(2, Space)
           .Text("c")
           .Char(4, Space)
           .Text("d")
           .Char(8, Space)
           .Text("e")
           .End()
           .Data(),
       {"ab\\,", "c\\;", "d\\kern 1pt", "e"}},
      {"options 1 and 4 of a character hold nothing",
       W(4).Line().Char('p', W::Variable, 1).Char('q', W::Variable, 4).End().Data(),
       {"pq"}},
  };
  std::vector<NamedLatex> pieces;
  MarkedPackages packages;
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Converted out = ExpectCase(c);
    EXPECT_EQ(out.messages, "");
    // A character that is not converted leaves a placeholder without failing the fragment check,
    // so the count is tested as well. ExpectCase started a run for this case, hence the comparison
    // with 0.
    EXPECT_EQ(ThisRun().UnconvertedCharCount, 0);
    packages.Add();
    pieces.push_back({c.name, out.text});
  }

  // What no table knows, a user typeface or a space code, is one counted placeholder each, and the
  // records after it read as before.
  StartRun();
  // Both unknown characters stand before "z", so finding "z" after two placeholders shows that
  // neither one upset the reading of the next record.
  const Converted unknown = Convert(W(4).Line().Char('A', User).Char(0x20, Space).Text("z").End().Data());
  EXPECT_TRUE(ContainsInOrder(unknown.text, {"-?-", "-?-", "z"})) << unknown.text;
  EXPECT_EQ(ThisRun().UnconvertedCharCount, 2);
  // The placeholder goes into the compiled document too, since it has to be valid inside a
  // formula.
  pieces.push_back({"unknown characters", unknown.text});

  SKIP_WITHOUT_LATEX();
  EXPECT_EQ(CompilePieces(packages.Preamble(), pieces), "");
}

// What decides between the rows of the template tables: the MTEF version, the variation's bits in
// MTEF 5, and whether a package may be used.
TEST_F(MtefReaderTest, TemplateLookupFollowsVersionVariationAndPackages) {
  // One lookup made directly, without an equation around it, so that the raw template text can be
  // compared.
  struct LookupCase {
    int selector, variation, version;
    PackageState wasy;
    const char* expected;  // null: no template
  };
  // WhenNeeded means that the package may be used but has not been yet. Its use turns the state
  // into Used, which is checked after each lookup.
  constexpr PackageState Refused = PackageState::Refused, Allowed = PackageState::WhenNeeded;
  // In a template, digits 1 to 4 stand for the slots, 0 for the operand before, and a slot after
  // "!" is read but not written. For selector 29, variation 1 in MTEF 3, the slots a, b, c, w give
  // \sum\limits_{b}^{c} a, without w. In MTEF 5 variations of sums and integrals, 0x10 adds the
  // lower limit, 0x20 the upper, and 0x40 sets them under and over the sign: 0x71 has both with
  // \limits, 0x16 only a lower one with \nolimits.
  const std::vector<LookupCase> cases = {
      {15, 0, 2, Refused, "{}^{1} "},
      {15, 0, 3, Refused, "0^{2}1 "},
      {15, 2, 2, Refused, "0_{1}^{2} "},
      {20, 2, 3, Refused, nullptr},
      {6, 1, 3, Refused, nullptr},
      {48, 0, 3, Refused, nullptr},
      {22, 2, 3, Allowed, "\\oiint 1 !2"},
      {22, 2, 3, Refused, "\\int\\int 1 !2"},
      {15, 0x71, 5, Refused, "\\int\\limits_{2}^{3} 1 !4"},
      {15, 0x16, 5, Refused, "\\oint\\int\\nolimits_{2} 1 !4"},
      {16, 0x40, 5, Refused, "\\sum 1 !4"},
      {9, 0x32, 5, Refused, "\\left[ 1\\right] !2"},
      {29, 1, 5, Refused, "{}_{1}^{2} "},
      {29, 1, 3, Refused, "\\sum\\limits_{2}^{3} 1 !4"},
      {38, 0, 5, Refused, nullptr},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.selector) + "," + std::to_string(c.variation) + " MTEF " + std::to_string(c.version));
    StartRun();
    // The package state is part of the run, so it is set after StartRun.
    ThisRun().PackageFlags[PackageWasy] = c.wasy;
    std::string text;
    // The assertion ends the test on a mismatch, because the text is meaningless when the lookup's
    // success is not what the case expects.
    ASSERT_EQ(MtefTemplate(c.selector, c.variation, c.version, text), c.expected != nullptr);
    // A null expectation must not reach the comparison, which would build a string from a null
    // pointer.
    if (c.expected != nullptr) {
      EXPECT_EQ(text, c.expected);
    }
    // The lookup itself marks the package, and only when it hands out the form that needs it. An
    // allowed package becomes Used for \oiint; with any other template, or when refused, the state
    // stays as the case set it.
    EXPECT_EQ(ThisRun().PackageFlags[PackageWasy],
              c.wasy == Allowed && text.find("oiint") != std::string::npos ? PackageState::Used : c.wasy);
  }
  // The 0 in an embellishment's template is the character it sits on, so number 2 on the b of "ab"
  // gives a\dot{b}. Numbers run up to 20, which makes 21 the first unknown one.
  EXPECT_STREQ(MtefEmbellTemplate(2), "\\dot{0}");
  EXPECT_EQ(MtefEmbellTemplate(21), nullptr);
}

// Expected values are the program's internal codes, with 0 for a code that has no counterpart. The
// mtef2TOinternal codes carry the typeface in the high byte and the character in the low one:
// 0x8461 is 0x61 under typeface 0x84 and gives 0x64D, the same as 0x61 in symbolTOinternal.
TEST_F(MtefReaderTest, FontConvertersFollowTheirTables) {
  struct ConverterCase {
    const char* converter;
    u16 code;
    u16 expected;
  };
  const std::vector<ConverterCase> cases = {
      {"symbolTOinternal", 0x22, 0x576},    {"symbolTOinternal", 0x41, 0x64C},    {"symbolTOinternal", 0x61, 0x64D},
      {"symbolTOinternal", 0xA5, 0x522},    {"symbolTOinternal", 0xF2, 0x532},    {"symbolTOinternal", 0xA0, 0},
      {"symbolTOinternal", 0xFE, 0x5D9},    {"symbolTOinternal", 0xFF, 0},        {"WingdingsTOinternal", 0x81, 0x26D},
      {"WingdingsTOinternal", 0x8A, 0x276}, {"WingdingsTOinternal", 0x95, 0x294}, {"WingdingsTOinternal", 0x21, 0},
      {"WingdingsTOinternal", 0xFD, 0x1F6}, {"WingdingsTOinternal", 0xFE, 0},     {"mtef2TOinternal", 0x8341, 0x41},
      {"mtef2TOinternal", 0x8461, 0x64D},   {"mtef2TOinternal", 0x8541, 0x64C},   {"mtef2TOinternal", 0x854A, 0},
      {"mtef2TOinternal", 0x86B9, 0x523},   {"mtef2TOinternal", 0x86E5, 0x670},   {"mtef2TOinternal", 0x8B70, 0x571},
      {"mtef2TOinternal", 0x8C41, 0},       {"mtef2TOinternal", 0x0041, 0},
  };
  for (const ConverterCase& c : cases) {
    SCOPED_TRACE(std::string(c.converter) + " " + std::to_string(c.code));
    CharsetConverter* converter = GetCharsetConverter(c.converter);
    // A converter without codes stops the test here, before every lookup in it is reported as a
    // separate failure.
    ASSERT_NE(converter->CodeCount(), 0);
    EXPECT_EQ(converter->ConvertCode(c.code), c.expected);
  }
  // The table has 256 codes for each typeface byte from 0 to 139 (0x8B). Its end is 140 * 256 =
  // 0x8C00, so the case 0x8C41 above lies past the end and must give 0 instead of reading beyond
  // the table.
  EXPECT_EQ(GetCharsetConverter("mtef2TOinternal")->CodeCount(), 140 * 256);
  // The newest converters, in the order of the code-page listing.
  EXPECT_STREQ(CharsetConverterList->Name(), "mtef2TOinternal");
  // The list leads from the newest converter to the older ones, so the one registered last is at
  // its head.
  EXPECT_STREQ(CharsetConverterList->Older()->Name(), "WingdingsTOinternal");
  EXPECT_STREQ(CharsetConverterList->Older()->Older()->Name(), "symbolTOinternal");
}

// What the tables do not know costs only the decoration: the text is kept and a warning names the
// number. Selector 48 lies just past the last known template, and 21 just past the last
// embellishment.
TEST_F(MtefReaderTest, UnknownTemplatesAndEmbellishmentsKeepTheirText) {
  Converted out = Convert(W(3).Line().Text("a").Tmpl(48, 0).LineOf("x").LineOf("y").End().Text("b").End().Data());
  // The slots stay, in order, inside the line that holds the template.
  EXPECT_TRUE(ContainsInOrder(out.text, {"axyb"}));
  EXPECT_TRUE(ContainsInOrder(out.messages, {"Warning: Unknown MTEF template Selector=48 Variation=0!"}));

  // This is still the same run, but Convert opened new files, so the messages can only come from
  // this equation.
  out = Convert(W(3).Line().Text("a").Embell(21).Text("b").End().Data());
  EXPECT_TRUE(ContainsInOrder(out.text, {"ab"}));
  EXPECT_TRUE(ContainsInOrder(out.messages, {"Warning: Unknown embellishment=21!"}));
}

// Each call of Convert builds a new MtefReader, so numbering that goes on from #0 to #1 shows that
// the line count is kept with the run and not in the reader. Moving it into the reader would break
// the second check.
TEST_F(MtefReaderTest, LogNamesEveryRecordAndNumbersLinesOverTheRun) {
  const std::string data = W(3).LineOf("a").Data();
  Converted first = Convert(data, true);
  EXPECT_TRUE(ContainsInOrder(first.log, {"[LINE #0]", "EQ Object #0x2 [CHAR 131:0x61 a]", "EQ Object #0x0 [END]",
                                          "EQ Object #0x1 [~LINE #0]"}));
  // The count goes on in the next equation of the run, and starts again with the next run.
  EXPECT_TRUE(ContainsInOrder(Convert(data, true).log, {"[LINE #1]"}));
  StartRun();
  EXPECT_TRUE(ContainsInOrder(Convert(data, true).log, {"[LINE #0]"}));
}

// Records nested far deeper than any equation: the reader neither recurses without bound nor
// loses what comes after the nest.
TEST_F(MtefReaderTest, NestingBeyondTheLimitIsSkippedAndTheRestConverted) {
  // Far above the limit of 40, and each step nests two records, a template and the line in its
  // slot, so a reader that recursed for every level would go some 10000 calls deep.
  constexpr int Depth = 5000;
  MtefWriter deep(3);
  deep.Line().Text("a");
  for (int i = 0; i < Depth; ++i) deep.Tmpl(13, 0).Line().Text("r");
  // Each step closes from the inside out: END for the line with "r", an empty line as the root's
  // second slot, END for the template. The skipping has to count these exactly, or the "z" after
  // them would be lost or land in the wrong place.
  for (int i = 0; i < Depth; ++i) deep.End().EmptyLine().End();
  deep.Text("z").End();
  Converted out = Convert(deep.Data());
  EXPECT_TRUE(ContainsInOrder(out.text, {"a\\sqrt{r\\sqrt{r", "z"}));
  EXPECT_TRUE(ContainsInOrder(out.messages, {"Warning: MTEF records nested deeper than 40 levels are skipped."}));
  // Thousands of records are skipped, but the equation counts as one corrupted object.
  EXPECT_EQ(ThisRun().CorruptedObjectCount, 1);

  // A character's embellishments skipped in the nest close as they do where they are converted: a
  // list closed by one END takes no END of the lists around it, and the next line stays a line.
  // MTEF 4 closes them with one END, and its rulers, which have no tag, are skipped as rulers.
  for (const auto& [version, secondEnd] : {std::pair{3, false}, {3, true}, {4, false}}) {
    // The three runs are MTEF 3 with one END, MTEF 3 with two, and MTEF 4 with one.
    SCOPED_TRACE("MTEF " + std::to_string(version) + (secondEnd ? ", closed by two ENDs" : ", closed by one END"));
    StartRun();
    MtefWriter embellished(version);
    embellished.Line().Text("a");
    // Five templates more than the limit are enough to put the embellished character, and the
    // ruler after it, among the skipped records.
    for (int i = 0; i < MtefNestingLimit + 5; ++i) embellished.Tmpl(13, 0).Line().Text("r");
    embellished.Char('x', W::Variable, 2).Embell(8).End();
    if (secondEnd) embellished.End();
    // The ruler is a count of 1, a type of 0 and the word 0x0101. Taken for records, its bytes
    // would be LINE tags and an END, which would open and close levels that do not exist and shift
    // every END after them.
    if (version == 4) embellished.Record(W::LineTag, 2).Raw(std::string("\x01\x00", 2)).Word(0x0101).End();
    embellished.Text("q");
    for (int i = 0; i < MtefNestingLimit + 5; ++i) embellished.End().EmptyLine().End();
    // The "w" is a second top-level line, and the line break before it is written only if the
    // reader is back at the top level by then. One END too many or too few in the nest would lose
    // it.
    embellished.Text("z").End().LineOf("w");
    EXPECT_TRUE(ContainsInOrder(Convert(embellished.Data()).text, {"z \\nonumber \\\\", "w"}));
  }

  // Lines that each announce a ruler and hold the next line instead of one nest like any lines.
  MtefWriter rulers(3);
  // Option 2 promises a ruler, but the next record is another line. Looking for the ruler must
  // therefore not become a way of nesting that escapes the limit. None of the lines is closed.
  for (int i = 0; i < 100000; ++i) rulers.Record(W::LineTag, 2);
  EXPECT_TRUE(ContainsInOrder(Convert(rulers.Data()).messages, {"nested deeper than 40 levels"}));

  SKIP_WITHOUT_LATEX();
  // "out" still holds the first, deeply nested equation. Its output must have balanced groups even
  // though the middle was skipped, and it needs no package.
  EXPECT_EQ(CompileLatex("\\documentclass{article}\\begin{document}" + out.text + "\\end{document}"), "");
}

// The equation is cut at every length. Each cut must return normally, and complete characters
// before it must survive.
TEST_F(MtefReaderTest, DataThatEndsInsideARecordKeepsWhatCameBefore) {
  const std::string data = W(3).Line().Text("ab").Tmpl(14, 1).LineOf("c").Data();
  // Six bytes are the five of the MTEF 3 header and the line's tag. Each character then takes four
  // (tag, typeface and a two-byte code), so "a" ends at 10 and "b" at 14, the length from which
  // "ab" is expected. Below that only a normal return is asked for.
  for (std::size_t length = 6; length <= data.size(); ++length) {
    SCOPED_TRACE(length);
    StartRun();
    Converted out = Convert(data.substr(0, length));
    if (length >= 14) {
      EXPECT_TRUE(ContainsInOrder(out.text, {"ab"}));
    }
  }
  // The template and the line around it have no END here, so the data stops with records open and
  // the reader has to say so.
  Converted cut = Convert(data.substr(0, data.size() - 2));
  EXPECT_TRUE(ContainsInOrder(cut.messages, {"Warning: The MTEF equation ends inside a record"}));
}

// Templates whose LaTeX needs a package: the package's form when it may be used (and the package
// is marked), a form that compiles without it otherwise.
TEST_F(MtefReaderTest, TemplatesNeedingPackagesUseThemOnlyWhenAllowed) {
  // The fragment depends on "allowed": the same selector and variation appear once with the
  // package and once without where both forms are checked.
  struct PackageCase {
    const char* name;
    u8 selector, variation;
    Package package;
    bool allowed;
    std::string fragment;
  };
  const std::vector<PackageCase> cases = {
      {"arrow under, amsmath refused", 46, 0, PackageAmsMath, false, "\\mathop{a}\\limits_{\\leftarrow}"},
      {"arrow under, amsmath allowed", 46, 0, PackageAmsMath, true, "\\underleftarrow{a}"},
      {"double arrow over, amsmath refused", 47, 2, PackageAmsMath, false, "\\mathop{a}\\limits^{\\leftrightarrow}"},
      {"double integral, wasysym allowed", 22, 0, PackageWasy, true, "\\iint a"},
      {"double integral, wasysym refused", 22, 0, PackageWasy, false, "\\int\\int a"},
      {"triple contour integral, wasysym allowed", 23, 2, PackageWasy, true, "\\oiiint a"},
  };
  for (const PackageCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartRun();
    ThisRun().PackageFlags[c.package] = c.allowed ? PackageState::WhenNeeded : PackageState::Refused;
    Converted out = Convert(WithSlots(3, c.selector, c.variation));
    EXPECT_TRUE(ContainsInOrder(out.text, {c.fragment}));
    // Every template listed has a form that needs its package, so the mark must appear exactly
    // when the package is allowed. A refused one must stay refused.
    EXPECT_EQ(ThisRun().PackageFlags[c.package] == PackageState::Used, c.allowed);
  }
}

// Every template of both tables and every embellishment, with slots of several characters and
// math in them, in one document that latex must compile.
TEST_F(MtefReaderTest, EveryTemplateAndEmbellishmentCompiles) {
  // The skip comes first here, unlike in the tests above, because compiling is all that this test
  // checks.
  SKIP_WITHOUT_LATEX();
  std::vector<NamedLatex> pieces;
  // Outputs already queued. Many selector, variation and version combinations give the same LaTeX,
  // and compiling it once is enough.
  std::set<std::string> seen;
  MarkedPackages packages;
  // Converts in the run the caller has just prepared and collects its package marks before the
  // next StartRun, also when the output turns out to be a duplicate.
  auto add = [&](const std::string& name, const std::string& data) {
    Converted out = Convert(data);
    packages.Add();
    if (seen.insert(out.text).second) pieces.push_back({name, out.text});
  };
  // A slot of several characters with an operator and a math symbol.
  auto slot = [](MtefWriter& w, char letter) { w.Line().Text(std::string(1, letter) + "+k").Char(0x03B1).End(); };
  // This makes 4 versions * 48 selectors * 9 variations * 2 package states = 3456 conversions.
  // Combinations that have no template are included: their slots are kept as plain text, and that
  // has to compile too.
  for (int version : {2, 3, 4, 5}) {
    for (int selector = 0; selector < 48; ++selector) {
      // The small numbers are the plain variations of the older versions. The hexadecimal ones
      // combine bits that MTEF 5 reads separately, such as 0x70 for both limits under and over the
      // sign.
      for (int variation : {0, 1, 2, 3, 4, 0x12, 0x33, 0x70, 0x1E}) {
        for (bool packagesAllowed : {false, true}) {
          StartRun();
          ThisRun().PackageFlags[PackageWasy] = packagesAllowed ? PackageState::WhenNeeded : PackageState::Refused;
          // Both packages share one state, so each template is tried with its package forms and
          // with its plain ones.
          ThisRun().PackageFlags[PackageAmsMath] = ThisRun().PackageFlags[PackageWasy];
          MtefWriter w(version);
          w.Line().Text("x").Tmpl(static_cast<u8>(selector), static_cast<u8>(variation));
          // Five slots are one more than the highest slot number in the templates checked above,
          // so a surplus slot must not break the formula either.
          for (char letter : {'a', 'b', 'c', 'd', 'e'}) slot(w, letter);
          w.End().Text("y").End();
          add("MTEF " + std::to_string(version) + " template " + std::to_string(selector) + "," +
                  std::to_string(variation) + (packagesAllowed ? " with packages" : ""),
              w.Data());
        }
      }
    }
  }
  // All known embellishments, 0 to 20, on the "b" of "ab". Two letters show that an embellishment
  // compiles with other text in front of it.
  for (int number = 0; number <= 20; ++number) {
    StartRun();
    add("embellishment " + std::to_string(number), W(3).Line().Text("ab").Embell(static_cast<u8>(number)).End().Data());
  }
  EXPECT_EQ(CompilePieces(packages.Preamble(), pieces), "");
}

}  // namespace
