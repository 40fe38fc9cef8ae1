/*
 * Hands whole character formats to a reader, each followed by a piece of text, and compares the
 * LaTeX that comes out with exact strings. Apply feeds the steps, Text runs them on a new reader,
 * and the Singles table supplies the expected opening and closing of each attribute, alone and in
 * pairs. The other tests cover what lies beneath the format on the attribute stack, refused
 * packages, size steps, colour, language, nested text and the font's charset. The last one sends a
 * document through both passes and LaTeX.
 */
#include "core/CharFormat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "charsets/CharsetConverter.h"
#include "core/AttributeStack.h"
#include "core/DocumentReader.h"
#include "core/NestedText.h"
#include "core/RunState.h"
#include "core/SecondPass.h"
#include "core/Settings.h"
#include "core/TextHandlers.h"
#include "tests/support/BoundReader.h"
#include "tests/support/FreshRun.h"
#include "tests/support/Latex.h"
#include "tests/support/PackageStates.h"
#include "tests/support/TempFile.h"

namespace {

// A format handed over, and the text that follows it ("": none).
struct Step {
  // The complete state wanted for the text, not a change to the one before: after a bold step, a
  // step with a default format closes the bold group.
  CharFormat format;
  const char* text;
};

// Applies the formats in turn, each followed by its text as a reader writes a character.
void Apply(DocumentReader& reader, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    ApplyCharFormat(reader, step.format);
    CharacterStr(reader, step.text);
  }
}

// The first letter goes into the low byte and the second into the high one: 'D' (0x44) and 'E'
// (0x45) give 0x4544. The casts to u8 keep a negative char from spreading its sign bits over the
// other letter.
constexpr u16 Language(char first, char second) {
  return static_cast<u16>(static_cast<u8>(first) | static_cast<u8>(second) << 8);
}

using CharFormatTest = FreshRunTest;

// One attribute of the format, with the LaTeX that opens and closes it in text and inside a super-
// or subscript. Formats of one field exclude each other.
struct Single {
  const char* name;
  int field;
  void (*set)(CharFormat&);
  const char* on;
  const char* off;
  // Italic shows why a script needs forms of its own. The script opens {\rm inside its braces, so
  // italic closes that group with } to get the italic letters of math mode, and ends by opening
  // {\rm again to give the script's closing braces their partner: $^{{\rm a}b{\rm }}$ has an
  // upright a and an italic b.
  const char* mathOn = nullptr;  // null: as in text
  const char* mathOff = nullptr;

  bool Math() const { return field == 6; }
  std::string On(bool inMath) const { return inMath && mathOn != nullptr ? mathOn : on; }
  std::string Off(bool inMath) const { return inMath && mathOff != nullptr ? mathOff : off; }
};

// The sizes give the steps that SizesTakeTheNearestStep expects for a normal size of 24. The empty
// strings of shadow let the pair test show that it leaves the groups around it alone.
const Single Singles[] = {
    {"bold", 0, [](CharFormat& f) { f.bold = true; }, "{\\bfseries ", "}", "\\mathbf{", "}"},
    {"italic", 1, [](CharFormat& f) { f.italic = true; }, "{\\itshape ", "\\/}", "}", "{\\rm "},
    {"underline", 2, [](CharFormat& f) { f.underline = Underline::Single; }, "\\uline{", "}"},
    {"double underline", 2, [](CharFormat& f) { f.underline = Underline::Double; }, "\\uuline{", "}"},
    {"strikeout", 3, [](CharFormat& f) { f.strikeout = true; }, "\\sout{", "}"},
    {"small caps", 4, [](CharFormat& f) { f.smallCaps = true; }, "{\\scshape ", "}", "\\SmallCapsInMath{", "}"},
    {"outline", 5, [](CharFormat& f) { f.outline = true; }, "{\\fontshape{ol}\\selectfont ", "}"},
    {"superscript", 6, [](CharFormat& f) { f.position = ScriptPosition::Superscript; }, "$^{{\\rm ", "}}$"},
    {"subscript", 6, [](CharFormat& f) { f.position = ScriptPosition::Subscript; }, "$_{{\\rm ", "}}$"},
    {"fine", 7, [](CharFormat& f) { f.size = 18; }, "{\\footnotesize ", "}"},
    {"small", 7, [](CharFormat& f) { f.size = 22; }, "{\\small ", "}"},
    {"large", 7, [](CharFormat& f) { f.size = 28; }, "{\\large ", "}"},
    {"very large", 7, [](CharFormat& f) { f.size = 32; }, "{\\Large ", "}"},
    {"extra large", 7, [](CharFormat& f) { f.size = 48; }, "{\\LARGE ", "}"},
    {"hidden", 8, [](CharFormat& f) { f.hidden = true; }, "\\Hidden{", "}"},
    {"shadow", 9, [](CharFormat& f) { f.shadow = true; }, "", ""},
};

CharFormat Of(std::initializer_list<const Single*> singles) {
  CharFormat format;
  for (const Single* single : singles) single->set(format);
  return format;
}

// Groups still open after the last step stay open in the result, which is why many expected
// strings end without a closing brace. Each call has its own reader, but package flags belong to
// the run and outlive it.
std::string Text(const std::vector<Step>& steps) {
  BoundReader bound;
  Apply(bound.reader, steps);
  return bound.Text();
}

TEST_F(CharFormatTest, OneAttributeChangesOnlyItself) {
  for (const Single& x : Singles) {
    SCOPED_TRACE(x.name);
    EXPECT_EQ(Text({{{}, "a"}, {Of({&x}), "b"}, {{}, "c"}}), "a" + x.On(false) + "b" + x.Off(false) + "c");
    // Both orders of a pair occur, so each row is the attribute that stays as well as the one that
    // comes. With x bold and y superscript, the first check below expects $^{{\rm a\mathbf{b}c and
    // the second {\bfseries a$^{{\rm b}}$}$^{{\rm c.
    for (const Single& y : Singles) {
      if (&x == &y) continue;
      SCOPED_TRACE(y.name);
      if (x.field == y.field) {
        EXPECT_EQ(Text({{Of({&x}), "a"}, {Of({&y}), "b"}}), x.On(false) + "a" + x.Off(false) + y.On(false) + "b");
        continue;
      }
      // x comes and goes above y, which stays open.
      EXPECT_EQ(Text({{Of({&y}), "a"}, {Of({&y, &x}), "b"}, {Of({&y}), "c"}}),
                y.On(false) + "a" + x.On(y.Math()) + "b" + x.Off(y.Math()) + "c");
      // x goes beneath y, which closes with it and opens again.
      EXPECT_EQ(Text({{Of({&x}), "a"}, {Of({&x, &y}), "b"}, {Of({&y}), "c"}}),
                x.On(false) + "a" + y.On(x.Math()) + "b" + y.Off(x.Math()) + x.Off(false) + y.On(false) + "c");
    }
  }
}

// Each case may put something on the stack before its steps run. In the first one, dropping bold
// closes italic as well, because bold was opened outside it, and italic opens anew; the brace of
// \section beneath them is left alone.
TEST_F(CharFormatTest, SeveralAttributesAndWhatLiesBeneath) {
  const CharFormat bold{.bold = true};
  const CharFormat italic{.italic = true};
  const CharFormat boldItalic{.bold = true, .italic = true};
  struct Case {
    const char* name;
    void (*prepare)(DocumentReader&);
    std::vector<Step> steps;
    const char* text;
  } cases[] = {
      {"a heading beneath stays open", [](DocumentReader& r) { AttrPush(r.Attributes, AttrSectionTitle); },
       {{boldItalic, "a"}, {italic, "b"}, {{}, "c"}}, "\\section{{\\bfseries {\\itshape a\\/}}{\\itshape b\\/}c"},
      {"Cyrillic beneath stays, and follows bold",
       [](DocumentReader& r) {
         ThisRun().PackageFlags[PackageCyrillic] = Used;
         AttrPush(r.Attributes, AttrCyrillic);
       },
       {{bold, "a"}, {{}, "b"}}, "\\cyr {\\bfseries \\cyr a}b"},
      {"line numbering beneath; three attributes, then two",
       [](DocumentReader& r) { AttrPush(r.Attributes, AttrLineNumbering); },
       {{{.bold = true, .underline = Underline::Single, .size = 28}, "a"},
        {{.italic = true, .underline = Underline::Single}, "b"},
        {{}, "c"}},
       "\\begin{linenumbers}{\\large {\\bfseries \\uline{a}}}\\uline{{\\itshape b\\/}}c"},
      {"a superscript opens inside the attributes that come with it", nullptr,
       {{{.bold = true, .italic = true, .position = ScriptPosition::Superscript}, "a"}, {bold, "b"}},
       "{\\bfseries {\\itshape $^{{\\rm a}}$\\/}b"},
      {"a format changed back before any text leaves no trace", nullptr,
       {{bold, ""}, {{}, "a"}, {italic, ""}, {{}, "b"}}, "ab"},
      {"word underline continues a single one", nullptr,
       {{{.underline = Underline::Single}, "a"}, {{.underline = Underline::Word}, "b"}}, "\\uline{ab"},
      {"LaTeX 2.09 has no outline",
       [](DocumentReader&) {
         // The version has to be set before the table is selected, since the table decides the
         // commands: italic becomes {\it and outline writes nothing.
         EditSettings().LatexVersion = Latex209;
         SelectAttributeTable();
       },
       {{{.italic = true, .outline = true}, "a"}, {{}, "b"}}, "{\\it a\\/}b"},
  };
  for (const Case& c : cases) {
    // The fixture's SetUp has run once before the test. It runs again here because a case may mark
    // a package or choose LaTeX 2.09, which the next one must not inherit.
    SetUp();
    BoundReader bound;
    if (c.prepare != nullptr) c.prepare(bound.reader);
    Apply(bound.reader, c.steps);
    EXPECT_EQ(bound.Text(), c.text) << c.name;
  }
}

TEST_F(CharFormatTest, UnderliningMarksUlemUnlessRefused) {
  struct Case {
    PackageState ulem;
    CharFormat format;
    PackageState after;
    const char* text;
  } cases[] = {
      {WhenNeeded, {.underline = Underline::Single}, Used, "\\uline{a"},
      {WhenNeeded, {.underline = Underline::Word}, Used, "\\uline{a"},
      {WhenNeeded, {.underline = Underline::Double}, Used, "\\uuline{a"},
      {WhenNeeded, {.strikeout = true}, Used, "\\sout{a"},
      {WhenNeeded, {.bold = true}, WhenNeeded, "{\\bfseries a"},
      {Refused, {.underline = Underline::Single}, Refused, "\\underline{a"},
      {Refused, {.underline = Underline::Double}, Refused, "\\underline{\\underline{a"},
      {Refused, {.strikeout = true}, Refused, "\\StrikeOut{a"},
  };
  for (const Case& c : cases) {
    ThisRun().PackageFlags[PackageUlem] = c.ulem;
    SelectAttributeTable();
    EXPECT_EQ(Text({{c.format, "a"}}), c.text);
    EXPECT_EQ(ThisRun().PackageFlags[PackageUlem], c.after) << c.text;
  }
}

TEST_F(CharFormatTest, SizesTakeTheNearestStep) {
  struct Case {
    // The step depends on the normal size: 20 is \footnotesize beside 24 but plain beside 20, and
    // 24 is plain beside 24 but \large beside 20. The sizes sit on either side of each boundary,
    // such as 20 and 21 or 34 and 35, and 0xFFFF, the largest a u16 holds, still lands on the last
    // step.
    u16 normal;
    u16 size;
    const char* text;
  } cases[] = {
      {24, 0, "a"},   {24, 16, "{\\footnotesize a"}, {24, 20, "{\\footnotesize a"}, {24, 21, "{\\small a"},
      {24, 22, "{\\small a"}, {24, 23, "a"}, {24, 24, "a"}, {24, 25, "a"}, {24, 26, "{\\large a"},
      {24, 28, "{\\large a"}, {24, 29, "{\\Large a"}, {24, 34, "{\\Large a"}, {24, 35, "{\\LARGE a"},
      {24, 0xFFFF, "{\\LARGE a"}, {20, 18, "{\\small a"}, {20, 20, "a"}, {20, 24, "{\\large a"},
      {0, 30, "a"},  // no normal size: nothing to compare with
  };
  for (const Case& c : cases) {
    BoundReader bound;
    bound.reader.FormatContext.normalSize = c.normal;
    Apply(bound.reader, {{{.size = c.size}, "a"}});
    EXPECT_EQ(bound.Text(), c.text) << c.size << " of " << c.normal;
  }
}

TEST_F(CharFormatTest, ColorAndLanguageAreWrittenOncePerChange) {
  const u32 red = 0xFF0000;
  const u32 blue = 0x0000FF;
  const u16 german = Language('D', 'E');
  // A colour set inside a group would end with it, so from c to d the bold group closes,
  // \color{blue} is written and bold opens again; from d to e nothing changes and nothing is
  // written. A format without a colour goes back to black, but one without a language leaves
  // german in force.
  struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* text;
  } cases[] = {
      {"colour, outside the groups",
       {{{.color = red}, "a"},
        {{.color = red}, "b"},
        {{.bold = true, .color = red}, "c"},
        {{.bold = true, .color = blue}, "d"},
        {{.bold = true, .color = blue}, "e"},
        {{}, "f"}},
       "\\color{red}ab{\\bfseries c}\\color{blue}{\\bfseries de}\\color{black}f"},
      {"language, outside the groups; none given keeps it; an unknown one closes nothing",
       {{{.language = german}, "a"},
        {{.language = german}, "b"},
        {{}, "c"},
        {{.italic = true, .language = german}, "d"},
        {{.italic = true, .language = Language('U', 'S')}, "e"},
        {{.italic = true, .language = Language('X', 'X')}, "f"}},
       "\\selectlanguage{german}abc{\\itshape d\\/}\\selectlanguage{USenglish}{\\itshape ef"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.steps), c.text) << c.name;
}

TEST_F(CharFormatTest, NestedTextEndsItsColor) {
  BoundReader bound;
  DocumentReader& reader = bound.reader;
  Apply(reader, {{{.color = 0xFF0000}, "a"}});
  {
    NestedText note(reader, NestedText::EmptyAttributes);
    Apply(reader, {{{.color = 0x0000FF}, "b"}});
  }
  // The note has ended and the reader is back at red, its colour before the note. So c needs no
  // command, and d gets \color{blue} although blue was the last one written; had the reader kept
  // the note's blue, an extra \color{red} would stand before c.
  Apply(reader, {{{.color = 0xFF0000}, "c"}, {{.color = 0x0000FF}, "d"}});
  EXPECT_EQ(bound.Text(), "\\color{red}a\\color{blue}bc\\color{blue}d");
}

TEST_F(CharFormatTest, TheFontSetsTheCodePageOfItsCharacters) {
  BoundReader bound;
  CharsetConverter* cyrillic = GetCharsetConverter("cp1251TOinternal");
  ApplyCharFormat(bound.reader, {.fontCharset = cyrillic});
  EXPECT_EQ(bound.reader.FontCharset, cyrillic);
  ApplyCharFormat(bound.reader, {});
  EXPECT_EQ(bound.reader.FontCharset, nullptr) << "a font without a code page of its own reads the input's";
}

// A document written through the call alone, with formats nested, crossing and changing together,
// compiles: every group it opens is closed.
TEST_F(CharFormatTest, DocumentCompiles) {
  SKIP_WITHOUT_LATEX();
  EditSettings().Verbosity = 0;
  const CharFormat bold{.bold = true};
  const CharFormat boldItalic{.bold = true, .italic = true};
  const CharFormat italic{.italic = true};
  BoundReader bound;
  DocumentReader& reader = bound.reader;
  Apply(reader, {{{}, "Plain "},
                 {bold, "bold "},
                 {boldItalic, "bold-italic "},
                 {italic, "italic "},
                 {{.underline = Underline::Single, .position = ScriptPosition::Superscript}, "up"},
                 {{.underline = Underline::Single}, " under "},
                 {{.underline = Underline::Double, .strikeout = true, .size = 40}, "struck "},
                 {{.smallCaps = true, .size = 18, .color = 0x008000}, "Small Caps "},
                 {{.italic = true, .position = ScriptPosition::Subscript}, "down"},
                 {{.bold = true, .hidden = true}, "hidden "},
                 {{.outline = true, .shadow = true, .color = 0x102030}, "outline "},
                 {{.position = ScriptPosition::Superscript}, "up"},
                 {{.bold = true, .underline = Underline::Single, .position = ScriptPosition::Superscript}, "in"},
                 {{.underline = Underline::Single, .size = 30}, " out"}});
  HardReturn(reader);
  Apply(reader, {{bold, "next paragraph "}, {{.italic = true, .position = ScriptPosition::Superscript}, "up"}});
  HardReturn(reader);
  Apply(reader, {{{}, "end"}});
  reader.FinishFirstPass();
  // SecondPass reads both files from their beginning. The first pass has just written them, and C
  // asks for a flush or a move of the position between writing a stream and reading it.
  std::fflush(bound.text.get());
  std::fflush(bound.table.get());
  std::rewind(bound.text.get());
  std::rewind(bound.table.get());
  TempFile output;
  SecondPass(bound.text.get(), bound.table.get(), output.get(), nullptr, bound.messages.get());
  const std::string latex = output.Contents();
  EXPECT_EQ(CompileLatex(latex), "") << latex;
}

}  // namespace
