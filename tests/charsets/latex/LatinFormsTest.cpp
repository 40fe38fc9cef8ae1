/*
 * Checks the LaTeX text that LatinCharForm returns for a character code, together with the package
 * and picture-style marks it leaves behind. The table tests hand rows of Case to Check, which sets
 * up the run, converts one code and compares text and marks. The sweep tests instead pass a
 * callback to ForEveryForm, which converts the codes 1 to 0x316 under each entry of Sweeps, so
 * that a general rule can be tested on all of them. Both paths work through the shared state
 * behind ThisRun() and EditSettings(), so conditions have to be reset before they are set, and are
 * reset again at the end for whatever test runs next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "charsets/latex/CharForms.h"
#include "core/DocumentReader.h"
#include "core/Languages.h"
#include "tests/support/PackageStates.h"
#include "core/RunState.h"
#include "core/Settings.h"

namespace {

// Stub reader that gives LatinCharForm an object to ask about the current line. The tests touch
// nothing on it but LineEnvelope, which decides between ordinary and tabbing forms.
class TestReader : public DocumentReader {
 public:
  int ConvertFirstPass() override { return 0; }
};

// State given to one package before the conversion. Refused rules the package out, WhenNeeded lets
// a form claim it, which turns the state to Used, and Used means it is already loaded and costs
// nothing more.
struct Flag {
  Package package;
  PackageState value;
};

// One conversion: the conditions it runs in, what it must give (null: unconverted) and the
// packages it must mark; every other package byte and the picture style must stay as they were.
struct Case {
  // The rows use designated initializers, which must follow declaration order, so moving a field
  // here stops rows that name it from compiling.
  u16 code;
  bool latex209 = false;
  // Sets the reader's line to Envelope::TabLine. Inside LaTeX's tabbing environment \', \` and \=
  // are tab commands, so accents there have to be written \a', \a` and \a=.
  bool tabbing = false;
  bool texChars = false;
  // 0 leaves single-byte output off, so a row without this field expects the LaTeX command.
  u16 codePage = 0;
  bool graphicsStyle = false;  // -graphics rather than the default graphicx
  // Sets entry 0 of LanguagesUsed, which brings in the short quote commands \flq and \frq.
  bool german = false;
  std::vector<Flag> flags = {};  // package bytes before; all others are 0 (use when needed)
  const char* text = nullptr;
  // Packages that must read Used afterwards. One that was already Used through flags needs no
  // entry, because the expected state starts from the flags.
  std::vector<Package> marked = {};
  // Expected value of the low bit of ImageStyle after the call, the bit that records that a form
  // needed the graphics commands.
  bool graphicsMarked = false;
};

// Puts back the defaults that a Case row assumes when it leaves a field out. Of the languages only
// entry 0 is cleared, as it is the only one these tests set. A new condition added to Case needs
// its reset here too, or it leaks into the rows that follow.
void ResetConditions() {
  ThisRun().PackageFlags.fill(WhenNeeded);
  EditSettings().LatexVersion = Latex2e;
  ThisRun().ImageStyle = ImageStyleGraphicx;
  ThisRun().OutputCodePage = 0;
  EditSettings().TexCharsMode = 0;
  ThisRun().LanguagesUsed.reset(0);
}

// Makes a null result comparable and printable. Building a std::string from null is undefined, and
// comparing two const char* would compare addresses rather than characters.
std::string Shown(const char* text) { return text == nullptr ? "(unconverted)" : std::string(text); }

// Names the conditions that differ from the defaults, so a failure identifies its row. Code 0x86
// with latex209 gives "0x86 latex2.09", while a plain row gives just the code.
std::string Describe(const Case& c) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%X", c.code);
  std::string d = code;
  if (c.latex209) d += " latex2.09";
  if (c.tabbing) d += " tabbing";
  if (c.texChars) d += " texchars";
  if (c.codePage != 0) d += " cp" + std::to_string(c.codePage);
  if (c.graphicsStyle) d += " graphics";
  if (c.german) d += " german";
  for (const Flag& f : c.flags)
    d += " package" + std::to_string(f.package) + "=" + std::to_string(static_cast<int>(f.value));
  return d;
}

// Runs each row from a fresh start: reset, apply the conditions, work out the expected flags,
// convert, compare. The expectations are non-fatal, so one bad row does not hide the ones after
// it.
void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c));
    // A conversion can turn a package from WhenNeeded to Used, and a package in use can change
    // which form is chosen. Without a reset per row the result would depend on the order of the
    // table.
    ResetConditions();
    if (c.latex209) EditSettings().LatexVersion = Latex209;
    if (c.texChars) EditSettings().TexCharsMode = 1;
    ThisRun().OutputCodePage = c.codePage;
    if (c.graphicsStyle) ThisRun().ImageStyle = ImageStyleGraphics;
    if (c.german) ThisRun().LanguagesUsed.set(0);
    // Has to come after the reset, which fills the whole array with WhenNeeded.
    for (const Flag& f : c.flags) ThisRun().PackageFlags[f.package] = f.value;
    // Taken after the row's flags are set and before the conversion, so it holds the untouched
    // state. Adding the marked packages then gives the complete state expected afterwards.
    PackageStates expectedFlags = ThisRun().PackageFlags;
    for (Package p : c.marked) expectedFlags[p] = Used;
    TestReader reader;
    reader.LineEnvelope = c.tabbing ? Envelope::TabLine : Envelope::Plain;

    const char* text = LatinCharForm(c.code, reader);

    EXPECT_EQ(Shown(text), Shown(c.text));
    // Compares every package and not just the marked ones, so a form that claims a package it does
    // not need fails as well.
    for (int p = 0; p < PackageCount; ++p) EXPECT_EQ(ThisRun().PackageFlags[p], expectedFlags[p]) << "package " << p;
    // Only the low bit is looked at, which works for both styles as long as neither
    // ImageStyleGraphics nor ImageStyleGraphicx has that bit set to begin with.
    EXPECT_EQ((ThisRun().ImageStyle & 1) != 0, c.graphicsMarked);
  }
  ResetConditions();
}

// A code the page serves becomes one raw byte and marks no package: 0x1C7 on page 1 is "\xA2",
// although without a page it gives \cent and marks PackageWasy. A code the page does not serve
// falls back to its usual form with the usual marks, as 0xCB on page 2 gives \k{A} and marks
// PackageFontencT1. The same code can differ between pages: 0x8A is a byte on 852 but a command on
// page 1.
TEST(LatinFormsTest, OutputCodePageBytesComeFirstForTheCodesEachPageServes) {
  Check({
      {.code = 0x8A, .codePage = 852, .text = "\xB5"},
      {.code = 0x8A, .codePage = 895, .text = "\\'{A}"},  // LaTeX has no input encoding for Kamenicky
      {.code = 0x8F, .codePage = 852, .text = "\\\"{a}"},  // ä has no cp852 byte rule
      {.code = 0x8F, .codePage = 1, .text = "\xE4"},
      {.code = 0x8A, .codePage = 1, .text = "\\'{A}"},  // ISO 8859-1 leaves the acute letters alone
      {.code = 0xC3, .codePage = 1, .text = "\\'{Y}"},
      {.code = 0xCD, .codePage = 2, .text = "\xC8"},
      {.code = 0xCD, .codePage = 1250, .text = "\xC8"},
      {.code = 0xCD, .codePage = 852, .text = "\xAC"},
      {.code = 0xDB, .codePage = 2, .text = "\xA5"},
      {.code = 0xDB, .codePage = 1250, .text = "\\v{L}"},  // 1250 serves only ľ of the pair
      {.code = 0xCB, .codePage = 2, .text = "\\k{A}", .marked = {PackageFontencT1}},
      {.code = 0x1C7, .codePage = 1, .text = "\xA2"},  // no package marked
      {.code = 0x1C8, .codePage = 1, .text = "\xAE"},
      {.code = 0x1BC, .codePage = 1, .text = "\xA7"},
      {.code = 0x83, .codePage = 1, .text = "\xA8"},
      {.code = 0xBD, .codePage = 1, .text = "\xD0"},  // Đ đ take the bytes of Ð ð
      {.code = 0xBE, .codePage = 1, .text = "\xF0"},
      {.code = 0xC5, .codePage = 1, .text = "\\Dh ", .marked = {PackageWasy}},
      // latin1 reads the not sign's byte as the math command \lnot, which stops LaTeX in text.
      {.code = 0x1F2, .codePage = 1, .text = "\\raisebox{-.5ex}{$\\leftarrow$}\\kern-.2ex\\rule{.15ex}{.9ex}"},
      {.code = 0x1F2, .text = "\\raisebox{-.5ex}{$\\leftarrow$}\\kern-.2ex\\rule{.15ex}{.9ex}"},
      {.code = 0x8A, .codePage = OutputUtf8, .text = "\\'{A}"},
      {.code = 0x8A, .codePage = 866, .text = "\\'{A}"},
  });
}

// Pins how many codes each page turns into a byte, so a byte rule added or lost by accident shows
// up even for codes that have no row in the table above. A deliberate change to the byte rules has
// to change the count here.
TEST(LatinFormsTest, EachOutputCodePageServesItsNumberOfCodes) {
  struct Page {
    u16 page;
    int count;
  } pages[] = {{1, 63}, {2, 19}, {852, 24}, {895, 0}, {1250, 18}, {866, 0}, {OutputUtf8, 0}};
  TestReader reader;
  for (const Page& page : pages) {
    SCOPED_TRACE(page.page);
    // One reset per page is enough. Marks pile up while the codes run, but they only steer the
    // choice between commands, and the count looks at nothing but single bytes.
    ResetConditions();
    ThisRun().OutputCodePage = page.page;
    int count = 0;
    // 0x316 is the last Latin form. Code 0 is left out because it has no form, and 0x317 is
    // already Hebrew.
    for (u16 code = 1; code <= 0x316; ++code) {
      const char* text = LatinCharForm(code, reader);
      // Plain ASCII such as "A" is also one byte long, so the value must be 0x80 or more as well.
      // The cast matters where char is signed: "\xE4" would read as -28 there and fail the
      // comparison.
      if (text != nullptr && std::strlen(text) == 1 && static_cast<u8>(text[0]) >= 0x80) ++count;
    }
    EXPECT_EQ(count, page.count);
  }
  ResetConditions();
}

// A control code prints as a caret and the character 0x40 above it: 0x01 gives A (0x41) and 0x1B
// gives [ (0x5B). That character is escaped in its turn, so 0x1C keeps the math backslash even
// with texChars on. For the hyphen, the {} in "-{}" stops two in a row from joining into a dash.
// On a tabbing line the backtick stays \a`{} whatever texChars says, while the apostrophe needs no
// change.
TEST(LatinFormsTest, ControlCodesAndAscii) {
  Check({
      {.code = 0x01, .text = "\\^{}A"},
      {.code = 0x04, .text = "\\^{}D"},
      {.code = 0x05, .text = "\\^{}E"},
      {.code = 0x1B, .text = "\\^{}["},
      {.code = 0x1C, .text = "\\^{}$\\tt\\backslash$"},
      {.code = 0x1C, .texChars = true, .text = "\\^{}$\\tt\\backslash$"},
      {.code = 0x1D, .text = "\\^{}]"},
      {.code = 0x1E, .text = "\\^{}\\^{}"},
      {.code = 0x1F, .text = "\\^{}\\_"},
      {.code = 'A', .text = "A"},
      {.code = ' ', .text = " "},
      {.code = '\'', .tabbing = true, .text = "'"},
      {.code = '#', .text = "\\#"},
      {.code = '#', .texChars = true, .text = "#"},
      {.code = '-', .text = "-{}"},
      {.code = '-', .texChars = true, .text = "-"},
      {.code = '\\', .text = "$\\tt\\backslash$"},
      {.code = '\\', .texChars = true, .text = "\\"},
      {.code = '^', .text = "\\^{}"},
      {.code = '|', .text = "$|$"},
      {.code = '~', .text = "\\~{}"},
      {.code = '~', .texChars = true, .text = "~"},
      {.code = '`', .text = "`"},
      {.code = '`', .tabbing = true, .text = "\\a`{}"},
      {.code = '`', .tabbing = true, .texChars = true, .text = "\\a`{}"},
      {.code = 0, .text = nullptr},
  });
}

// Runs the 95 printable codes 0x20 to 0x7E twice. With TexCharsMode at 1 each must come back as
// itself, and with 0 exactly fifteen must differ. 0x7F is not included, since it stands for a
// grave accent here and not for ASCII.
TEST(LatinFormsTest, TexCharsPassTheFourteenSpecialCharactersUnchanged) {
  TestReader reader;
  ResetConditions();
  EditSettings().TexCharsMode = 1;
  int changed = 0;
  for (u16 code = 0x20; code < 0x7F; ++code) {
    const char* text = LatinCharForm(code, reader);
    // Fatal on purpose, because the next line builds a std::string from the pointer, which must
    // not be null.
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), std::string(1, static_cast<char>(code)));
  }
  EditSettings().TexCharsMode = 0;
  for (u16 code = 0x20; code < 0x7F; ++code)
    if (std::string(LatinCharForm(code, reader)) != std::string(1, static_cast<char>(code))) ++changed;
  EXPECT_EQ(changed, 15) << "the fourteen and the double quote, which languages make a shorthand";
  ResetConditions();
}

// Most accents need no package, but \k, \DJ and \NG claim PackageFontencT1, and with T1 refused
// the rows for \k and for 0xF0 expect no form at all. LaTeX 2.09 gets \accent23 in place of \r. An
// accent over i goes on \i, the dotless letter, so that dot and accent do not collide. The space
// or {} after names such as \AA and \ss ends the command before the next letter.
TEST(LatinFormsTest, AccentsAndLetters) {
  Check({
      {.code = 0x7F, .text = "\\`{}"},
      {.code = 0x80, .text = "$\\cdot$"},
      {.code = 0x83, .text = "\\\"{}"},
      {.code = 0x85, .text = "'"},
      {.code = 0x86, .text = "\\r{}"},
      {.code = 0x86, .latex209 = true, .text = "\\accent23{}"},
      {.code = 0x87, .text = "\\'{}\\kern-0.2em\\'{}"},
      {.code = 0x88, .text = "\\k{}", .marked = {PackageFontencT1}},
      {.code = 0x88, .flags = {{PackageFontencT1, Refused}}, .text = nullptr},
      {.code = 0x89, .text = "\\ss{}"},
      {.code = 0x8B, .text = "\\'{a}"},
      {.code = 0x8C, .text = "\\^{A}"},
      {.code = 0x8E, .text = "\\\"{A}"},
      {.code = 0x92, .text = "\\AA "},
      {.code = 0x95, .text = "\\ae "},
      {.code = 0x96, .text = "\\c{C}"},
      {.code = 0xA1, .text = "\\'{\\i}"},
      {.code = 0xA3, .text = "\\^{\\i}"},
      {.code = 0xA8, .text = "\\~{N}"},
      {.code = 0xBA, .text = "\\\"{y}"},
      {.code = 0xBD, .text = "\\DJ ", .marked = {PackageFontencT1}},
      {.code = 0xBF, .text = "\\O{}"},
      {.code = 0xC0, .text = "\\o{}"},
      {.code = 0xC9, .text = "\\={A}"},
      {.code = 0xCB, .text = "\\k{A}", .marked = {PackageFontencT1}},
      {.code = 0xCB, .flags = {{PackageFontencT1, Refused}}, .text = nullptr},
      {.code = 0xCB, .flags = {{PackageFontencT1, Used}}, .text = "\\k{A}"},
      {.code = 0xD0, .text = "\\v{d}"},
      {.code = 0xD8, .text = "\\={\\i}"},
      {.code = 0xDA, .text = "\\k{i}", .marked = {PackageFontencT1}},  // į keeps its dot
      {.code = 0xEB, .text = "\\r{U}"},
      {.code = 0xEC, .latex209 = true, .text = "\\accent23u"},
      {.code = 0xEF, .text = "\\NG{}", .marked = {PackageFontencT1}},
      {.code = 0xF0, .flags = {{PackageFontencT1, Refused}}, .text = nullptr},
      {.code = 0xF2, .text = "\\={d}"},
      {.code = 0xF7, .text = "\\`{R}"},
      {.code = 0xFE, .text = "\\`{y}"},
  });
}

// Only the acute, grave and macron change, as those are the three that clash with tab commands:
// 0x302 turns from \={x} into \a={x}, while the circumflex in 0x8C stays as it is. A form with two
// accents, such as 0x87, needs both replaced. Some forms brace the letter and some do not (\a'{A}
// but \a'E), and the rows compare the exact text.
TEST(LatinFormsTest, TabbingLinesUseTheTabbingAccents) {
  Check({
      {.code = 0x7F, .tabbing = true, .text = "\\a`{}"},
      {.code = 0x82, .tabbing = true, .text = "\\a'{}"},
      {.code = 0x84, .tabbing = true, .text = "\\a={}"},
      {.code = 0x87, .tabbing = true, .text = "\\a'{}\\kern-0.2em\\a'{}"},
      {.code = 0x8A, .tabbing = true, .text = "\\a'{A}"},
      {.code = 0x8B, .tabbing = true, .text = "\\a'{a}"},
      {.code = 0x91, .tabbing = true, .text = "\\a`{a}"},
      {.code = 0x98, .tabbing = true, .text = "\\a'E"},
      {.code = 0x99, .tabbing = true, .text = "\\a'e"},
      {.code = 0xA1, .tabbing = true, .text = "\\a'\\i{}"},
      {.code = 0xA7, .tabbing = true, .text = "\\a`\\i{}"},
      {.code = 0xB1, .tabbing = true, .text = "\\a`o"},
      {.code = 0xC4, .tabbing = true, .text = "\\a'y"},
      {.code = 0xD3, .tabbing = true, .text = "\\a={E}"},
      {.code = 0xD8, .tabbing = true, .text = "\\a={\\i}"},
      {.code = 0xF7, .tabbing = true, .text = "\\a`R"},
      {.code = 0xF1, .tabbing = true, .text = "\\a={D}"},
      {.code = 0x8C, .tabbing = true, .text = "\\^{A}"},  // other accents are no tab commands
      {.code = 0xCD, .tabbing = true, .text = "\\v{C}"},
      {.code = 0x302, .tabbing = true, .text = "\\a={x}"},
      {.code = 0x302, .text = "\\={x}"},
      {.code = 0x308, .tabbing = true, .text = "\\a`{}"},
      {.code = 0x308, .text = "\\`{}"},
      {.code = 0x316, .tabbing = true, .text = "\\a'{o}"},
      {.code = 0x316, .text = "\\'{o}"},
  });
}

// PackageWasy is the first choice when nothing is loaded, so 0xC5 gives \Dh and marks it. If T1 is
// already in use and PackageWasy merely allowed, T1 supplies \DH, which saves loading another
// package. With PackageWasy refused T1 is claimed instead, and with both refused there is no form.
TEST(LatinFormsTest, EthAndThornPreferThePackageInUse) {
  Check({
      {.code = 0xC5, .text = "\\Dh ", .marked = {PackageWasy}},
      {.code = 0xC5, .flags = {{PackageWasy, Refused}}, .text = "\\DH ", .marked = {PackageFontencT1}},
      {.code = 0xC5, .flags = {{PackageFontencT1, Used}}, .text = "\\DH "},
      {.code = 0xC6, .flags = {{PackageFontencT1, Used}, {PackageWasy, Used}}, .text = "\\dh "},
      {.code = 0xC7, .flags = {{PackageWasy, Used}, {PackageFontencT1, Used}}, .text = "\\Thorn "},
      {.code = 0xC8, .flags = {{PackageWasy, Refused}}, .text = "\\th ", .marked = {PackageFontencT1}},
      {.code = 0xC8, .flags = {{PackageWasy, Refused}, {PackageFontencT1, Refused}}, .text = nullptr},
  });
}

// The tipa command comes first, and refusing tipa shows whether a substitute exists: 0x11F falls
// back to $\epsilon$ and 0x124 to a plain g, but 0x102 has nothing. The fallback of 0x103 needs
// \reflectbox, so it appears only with the graphics style and then sets the graphics mark. When
// tipa serves that code the mark stays clear, even though the style is graphics.
TEST(LatinFormsTest, PhoneticDiacriticsAndSymbols) {
  const std::vector<Flag> noTipa = {{PackageTipa, Refused}};
  Check({
      {.code = 0xFF, .text = "\\textsubumlaut{~}", .marked = {PackageTipa}},
      {.code = 0xFF, .flags = noTipa, .text = "\\d{~}\\kern-0.12em\\d{~}"},
      {.code = 0x100, .flags = noTipa, .text = "\\raisebox{-1.2ex}{\\r{}}"},
      {.code = 0x100, .latex209 = true, .flags = noTipa, .text = "\\raisebox{-1.2ex}{\\accent23{}}"},
      {.code = 0x101, .flags = noTipa, .text = "\\raisebox{-1.2ex}{\\^{~}}"},
      {.code = 0x102, .text = "\\textsc{k}", .marked = {PackageTipa}},
      {.code = 0x102, .flags = noTipa, .text = nullptr},
      {.code = 0x103,
       .graphicsStyle = true,
       .text = "\\raisebox{-1.4ex}{\\textrevapostrophe}",
       .marked = {PackageTipa}},
      {.code = 0x103, .graphicsStyle = true, .flags = noTipa, .text = "\\reflectbox{,}", .graphicsMarked = true},
      {.code = 0x103, .flags = noTipa, .text = nullptr},
      {.code = 0x104, .text = "\\k{~}", .marked = {PackageFontencT1}},
      {.code = 0x104, .flags = {{PackageFontencT1, Refused}}, .text = nullptr},
      {.code = 0x105, .text = "\\textpalhook{}", .marked = {PackageTipa}},
      {.code = 0x10B, .flags = noTipa, .text = "\\r{}"},
      {.code = 0x10B, .latex209 = true, .text = "\\accent23{}"},
      {.code = 0x110, .flags = noTipa, .text = nullptr},
      {.code = 0x111, .text = "\\textinvscr{}", .marked = {PackageTipa}},
      {.code = 0x112, .text = "\\textturna{}", .marked = {PackageTipa}},
      {.code = 0x112, .flags = noTipa, .text = nullptr},
      {.code = 0x115, .text = "\\textipa{\\!b}", .marked = {PackageTipa}},
      {.code = 0x11F, .text = "\\textepsilon{}", .marked = {PackageTipa}},
      {.code = 0x11F, .flags = noTipa, .text = "$\\epsilon$"},
      {.code = 0x124, .flags = noTipa, .text = "g"},
      {.code = 0x130, .flags = noTipa, .text = "$\\iota$"},
      {.code = 0x14B, .text = "\\textesh{}", .marked = {PackageTipa}},
      {.code = 0x150, .flags = noTipa, .text = "$\\Theta$"},
      {.code = 0x152, .flags = noTipa, .text = "Y"},
      {.code = 0x156, .flags = noTipa, .text = "X"},
      {.code = 0x167, .text = "\\texttctclig{}", .marked = {PackageTipa}},
  });
}

// None of these forms claims a package. The shade number is the code less 0x167, so 0x168 gives 1
// and 0x16A gives 3. Codes 0x191 and 0x192 are drawn with two boxes, where \llap backs up to print
// the second over the first. The rows on either side of them, and those at the ends of the run,
// would show a table that has slipped by one.
TEST(LatinFormsTest, BoxDrawing) {
  Check({
      {.code = 0x168, .text = "\\ShadeBox{1}"},
      {.code = 0x16A, .text = "\\ShadeBox{3}"},
      {.code = 0x16B, .text = "\\GrBox(1010)"},
      {.code = 0x17C, .text = "\\GrBox(2202)"},
      {.code = 0x190, .text = "\\GrBox(2120)"},
      {.code = 0x191, .text = "\\GrBox(1212)\\llap{\\GrBox(1010)}"},
      {.code = 0x192, .text = "\\GrBox(2121)\\llap{\\GrBox(0101)}"},
      {.code = 0x193, .text = "\\GrBox(0010)"},
      {.code = 0x1BA, .text = "\\GrBox(2221)"},
  });
}

// Where several packages can supply a symbol, one in use beats one that is only allowed. For
// 0x1DF, T1 in use gives \textperthousand with no new mark. With nothing in use PackageWasy is
// claimed, then PackageTextComp if that is refused, then T1, and with all three refused there is
// no form. German goes ahead of the packages for 0x1CE and 0x1CF, so \frq leaves T1 unmarked.
// LaTeX 2.09 has \Box built in, so 0x1D8 works there even with PackageLatexsym refused.
TEST(LatinFormsTest, TypographicSymbols) {
  Check({
      {.code = 0x1BB, .text = "\\Bullet{0.75ex}"},
      {.code = 0x1BD, .text = "!`"},
      {.code = 0x1BF, .text = "\\guillemotleft ", .marked = {PackageFontencT1}},
      {.code = 0x1BF, .flags = {{PackageFontencT1, Refused}}, .text = "$\\ll$"},
      {.code = 0x1C2, .text = "\\textyen{}", .marked = {PackageTextComp}},
      {.code = 0x1C2, .flags = {{PackageTextComp, Refused}}, .text = nullptr},
      {.code = 0x1C3, .flags = {{PackageTextComp, Refused}}, .text = "\\astrike "},
      {.code = 0x1C5, .text = "\\textonehalf ", .marked = {PackageTextComp}},
      {.code = 0x1C7, .flags = {{PackageWasy, Refused}, {PackageTextComp, Refused}}, .text = "{c}\\llap{/}"},
      {.code = 0x1C7, .flags = {{PackageTextComp, Used}}, .text = "\\textcentoldstyle{}"},
      {.code = 0x1C7, .text = "\\cent ", .marked = {PackageWasy}},
      {.code = 0x1C7, .flags = {{PackageWasy, Refused}}, .text = "\\textcentoldstyle{}", .marked = {PackageTextComp}},
      {.code = 0x1CA, .flags = {{PackageTextComp, Used}}, .text = "\\textcurrency{}"},
      {.code = 0x1CA, .flags = {{PackageWasy, Refused}, {PackageTextComp, Refused}}, .text = nullptr},
      {.code = 0x1CE, .german = true, .flags = {{PackageFontencT1, Refused}}, .text = "\\flq "},
      {.code = 0x1CF, .german = true, .text = "\\frq "},
      {.code = 0x1CE, .text = "\\guilsinglleft ", .marked = {PackageFontencT1}},
      {.code = 0x1CF, .flags = {{PackageFontencT1, Refused}}, .text = "$>$"},
      {.code = 0x1D1, .flags = {{PackageAmsSymb, Refused}}, .text = nullptr},
      {.code = 0x1D7, .flags = {{PackageAmsSymb, Refused}}, .text = "\\rule{1.5ex}{1.5ex}"},
      {.code = 0x1D8, .text = "$\\square$", .marked = {PackageAmsSymb}},
      {.code = 0x1D8, .flags = {{PackageAmsSymb, Refused}}, .text = "$\\Box$", .marked = {PackageLatexsym}},
      {.code = 0x1D8, .flags = {{PackageAmsSymb, Refused}, {PackageLatexsym, Refused}}, .text = nullptr},
      {.code = 0x1D8,
       .latex209 = true,
       .flags = {{PackageAmsSymb, Refused}, {PackageLatexsym, Refused}},
       .text = "$\\Box$"},
      {.code = 0x1DA, .text = "\\textsf{\\texteuro}", .marked = {PackageTextComp}},
      {.code = 0x1DA, .flags = {{PackageTextComp, Refused}}, .text = "Euro "},
      {.code = 0x1DF, .text = "\\permil ", .marked = {PackageWasy}},
      {.code = 0x1DF, .flags = {{PackageFontencT1, Used}}, .text = "\\textperthousand{}"},
      {.code = 0x1DF, .flags = {{PackageWasy, Used}, {PackageTextComp, Used}}, .text = "\\textperthousand{}"},
      {.code = 0x1DF, .flags = {{PackageWasy, Refused}}, .text = "\\textperthousand{}", .marked = {PackageTextComp}},
      {.code = 0x1DF,
       .flags = {{PackageWasy, Refused}, {PackageTextComp, Refused}},
       .text = "\\textperthousand{}",
       .marked = {PackageFontencT1}},
      {.code = 0x1DF,
       .flags = {{PackageWasy, Refused}, {PackageTextComp, Refused}, {PackageFontencT1, Refused}},
       .text = nullptr},
      {.code = 0x1E0, .flags = {{PackageTextComp, Refused}}, .text = "N$\\frac{o}{~}$"},
      {.code = 0x1E1, .text = "\\twottchars(HT)"},
      {.code = 0x1E6, .text = "\\twottchars(VT)"},
  });
}

// Forms that mirror or rotate depend on the graphics style and are missing under the default
// graphicx: 0x1F4 is \reflectbox around the \ding{43} of 0x1F3. The graphics mark is expected as
// soon as such a form is tried, so 0x1F4 with PackagePifont refused sets it and still returns
// null. 0x1FA rotates a math symbol and therefore does not depend on PackagePifont.
TEST(LatinFormsTest, IconicSymbolsAndTheGraphicsStyle) {
  Check({
      {.code = 0x1E7, .text = "\\male ", .marked = {PackageWasy}},
      {.code = 0x1EE, .flags = {{PackageWasy, Refused}}, .text = nullptr},
      {.code = 0x1EF, .text = "$\\llcorner$", .marked = {PackageAmsSymb}},
      {.code = 0x1F0,
       .text = "{\\ooalign{\\rule[-0.1ex]{0.9em}{.9em}\\crcr\\hfil\\raise.3ex\\hbox{\\color{white}$\\bullet$}\\hfil}}",
       .marked = {PackageColor}},
      {.code = 0x1F1, .flags = {{PackageColor, Refused}}, .text = nullptr},
      {.code = 0x1F3, .text = "\\ding{43}", .marked = {PackagePifont}},
      {.code = 0x1F3, .flags = {{PackagePifont, Refused}}, .text = nullptr},
      {.code = 0x1F4, .text = nullptr},  // graphicx is not the graphics style
      {.code = 0x1F4,
       .graphicsStyle = true,
       .text = "\\reflectbox{\\ding{43}}",
       .marked = {PackagePifont},
       .graphicsMarked = true},
      {.code = 0x1F4,
       .graphicsStyle = true,
       .flags = {{PackagePifont, Refused}},
       .text = nullptr,
       .graphicsMarked = true},
      {.code = 0x1F9, .text = "\\clock ", .marked = {PackageWasy}},
      {.code = 0x1FA,
       .graphicsStyle = true,
       .flags = {{PackagePifont, Refused}},
       .text = "\\rotatebox{90}{$\\bowtie$}",
       .graphicsMarked = true},
      {.code = 0x1FA, .text = nullptr},
      {.code = 0x25C,
       .graphicsStyle = true,
       .text = "\\reflectbox{\\ding{220}}",
       .marked = {PackagePifont},
       .graphicsMarked = true},
      {.code = 0x261,
       .graphicsStyle = true,
       .text = "\\reflectbox{\\ding{119}}",
       .marked = {PackagePifont},
       .graphicsMarked = true},
      {.code = 0x259, .text = nullptr},
  });
}

// The \ding number follows from the code by a fixed offset within each run. From 0x1FB it is the
// code less 474 (507 gives 33, 600 gives 126), from 0x262 less 449 (610 gives 161, 688 gives 239),
// and from 0x2B1 less 448 (689 gives 241). The offset changes because the font has no glyphs at
// 127 to 160 or at 240, so the rows sit on both sides of each gap.
TEST(LatinFormsTest, DingbatNumbers) {
  Check({
      {.code = 0x1FB, .text = "\\ding{33}", .marked = {PackagePifont}},
      {.code = 0x258, .text = "\\ding{126}", .marked = {PackagePifont}},
      {.code = 0x262, .text = "\\ding{161}", .marked = {PackagePifont}},
      {.code = 0x273, .text = "\\ding{178}", .marked = {PackagePifont}},
      {.code = 0x276, .text = "\\ding{181}", .marked = {PackagePifont}},
      {.code = 0x2A5, .text = "\\ding{228}", .marked = {PackagePifont}},
      {.code = 0x2A7, .text = "\\ding{230}", .marked = {PackagePifont}},
      {.code = 0x2B0, .text = "\\ding{239}", .marked = {PackagePifont}},
      {.code = 0x2B1, .text = "\\ding{241}", .marked = {PackagePifont}},
      {.code = 0x2BE, .text = "\\ding{254}", .marked = {PackagePifont}},
  });
}

// With pifont refused, circled numbers are drawn by \circchar. 0x26D to 0x276 count from 1 to 10,
// and 0x277 to 0x280 do the same in bold. 0x281 starts at 1 again and 0x294, nineteen codes later,
// is 10, so the count restarts once in between. 0x295 is past the end and has no form. Elsewhere
// the fallback may claim another package, as 0x21A does with PackageWasy.
TEST(LatinFormsTest, DingbatsWithoutPifont) {
  const std::vector<Flag> noPifont = {{PackagePifont, Refused}};
  Check({
      {.code = 0x21A, .flags = noPifont, .text = "\\kreuz ", .marked = {PackageWasy}},
      {.code = 0x21A, .flags = {{PackagePifont, Refused}, {PackageWasy, Refused}}, .text = nullptr},
      {.code = 0x246, .flags = noPifont, .text = "\\Bullet{1.5ex}"},
      {.code = 0x248, .flags = noPifont, .text = "\\rule{1.5ex}{1.5ex}"},
      {.code = 0x247, .flags = noPifont, .text = nullptr},
      {.code = 0x269, .flags = noPifont, .text = "$\\clubsuit$"},
      {.code = 0x26C, .flags = noPifont, .text = "$\\spadesuit$"},
      {.code = 0x26D, .flags = noPifont, .text = "\\circchar{1}"},
      {.code = 0x276, .flags = noPifont, .text = "\\circchar{10}"},
      {.code = 0x277, .flags = noPifont, .text = "\\circchar{\\bf 1}"},
      {.code = 0x280, .flags = noPifont, .text = "\\circchar{\\bf 10}"},
      {.code = 0x281, .flags = noPifont, .text = "\\circchar{1}"},
      {.code = 0x294, .flags = noPifont, .text = "\\circchar{10}"},
      {.code = 0x295, .flags = noPifont, .text = nullptr},
      {.code = 0x29F, .flags = noPifont, .text = "\\pointer ", .marked = {PackageWasy}},
  });
}

// The order of preference differs from symbol to symbol. 0x2DB tries PackageAmsSymb before
// PackageLatexsym, while 0x2EE tries them the other way round. 0x2CB uses PackageAmsSymb only if
// it is already in use and otherwise draws a rule. 0x2FC takes \mathbb when PackageAmsSymb is in
// use, whereas 0x2FB, with nothing in use, claims PackageBbm. LaTeX 2.09 has the PackageLatexsym
// symbols built in, so there they come without a mark and even when that package is refused.
TEST(LatinFormsTest, MathematicalSymbols) {
  const std::vector<Flag> noAms = {{PackageAmsSymb, Refused}};
  // Substitute for a stacked pair of arrows. The first is raised by 0.6ex, then \llap steps back
  // over its width and sets the second 0.3ex below the line.
  const char* rightOverLeft = "\\raisebox{0.6ex}{$\\rightarrow$}\\llap{\\raisebox{-0.3ex}{$\\leftarrow$}}";
  const char* leftOverRight = "\\raisebox{0.6ex}{$\\leftarrow$}\\llap{\\raisebox{-0.3ex}{$\\rightarrow$}}";
  // Shared by 0x2E2 and 0x305, which both expect two arrows pointing the same way.
  const char* leftOverLeft = "\\raisebox{0.6ex}{$\\leftarrow$}\\llap{\\raisebox{-0.3ex}{$\\leftarrow$}}";
  Check({
      {.code = 0x2BF, .text = "$\\diagup$", .marked = {PackageAmsSymb}},
      {.code = 0x2BF, .flags = noAms, .text = "/"},
      {.code = 0x2C1, .text = "\\RIGHTarrow ", .marked = {PackageWasy}},
      {.code = 0x2C5, .flags = {{PackageTextComp, Refused}}, .text = "$\\mathsmaller{\\cdot}$"},
      {.code = 0x2C6, .text = "\\textdegree{}", .marked = {PackageTextComp}},
      {.code = 0x2C7, .text = "{\\ELFont e}"},
      {.code = 0x2C7, .latex209 = true, .text = "$\\cal e$"},
      {.code = 0x2C8, .latex209 = true, .text = "$\\ell$"},
      {.code = 0x2C9, .flags = noAms, .text = rightOverLeft},
      {.code = 0x2CA, .flags = noAms, .text = leftOverRight},
      {.code = 0x2CB, .text = "\\rule{1.5ex}{1.5ex}"},  // amssymb allowed but not in use: nothing marked
      {.code = 0x2CB, .flags = {{PackageAmsSymb, Used}}, .text = "$\\blacksquare$"},
      {.code = 0x2CE, .flags = noAms, .text = "\\because "},
      {.code = 0x2D1, .text = "$\\mathscr{L}$", .marked = {PackageRsfs}},
      {.code = 0x2D2, .flags = noAms, .text = nullptr},
      {.code = 0x2D4, .text = "$\\Diamond$", .marked = {PackageLatexsym}},
      {.code = 0x2D4, .flags = {{PackageLatexsym, Refused}}, .text = nullptr},
      {.code = 0x2D4, .latex209 = true, .flags = {{PackageLatexsym, Refused}}, .text = "$\\Diamond$"},
      {.code = 0x2D9, .text = "$\\sqsubset$", .marked = {PackageLatexsym}},
      {.code = 0x2DA, .latex209 = true, .text = "$\\sqsupset$"},
      {.code = 0x2EA, .text = "$\\mho$", .marked = {PackageLatexsym}},
      {.code = 0x2D5, .flags = noAms, .text = "$<\\!\\!<\\!\\!<$"},
      {.code = 0x2DB, .text = "$\\rightsquigarrow$", .marked = {PackageAmsSymb}},
      {.code = 0x2DB, .flags = noAms, .text = "$\\leadsto$", .marked = {PackageLatexsym}},
      {.code = 0x2DB, .latex209 = true, .flags = noAms, .text = "$\\leadsto$"},
      {.code = 0x2DB, .flags = {{PackageAmsSymb, Refused}, {PackageLatexsym, Refused}}, .text = nullptr},
      {.code = 0x2DC, .graphicsStyle = true, .text = "$\\leftrightharpoons$", .marked = {PackageAmsSymb}},
      {.code = 0x2DC,
       .graphicsStyle = true,
       .flags = noAms,
       .text = "\\reflectbox{$\\rightleftharpoons$}",
       .graphicsMarked = true},
      {.code = 0x2DC, .flags = noAms, .text = nullptr},
      {.code = 0x2DF, .flags = noAms, .text = "$\\downarrow$"},
      {.code = 0x2E2, .flags = noAms, .text = leftOverLeft},
      {.code = 0x304, .text = "$\\rightrightarrows$", .marked = {PackageAmsSymb}},
      {.code = 0x305, .flags = noAms, .text = leftOverLeft},
      {.code = 0x2E8, .flags = noAms, .text = "\\circchar{*}"},
      {.code = 0x2EC, .flags = noAms, .text = "$\\angle$"},
      {.code = 0x2ED, .latex209 = true, .flags = {{PackageLatexsym, Refused}}, .text = "$\\lhd$"},
      {.code = 0x2ED, .text = "$\\lhd$", .marked = {PackageLatexsym}},
      {.code = 0x2EE,
       .flags = {{PackageLatexsym, Refused}},
       .text = "$\\vartriangleright$",
       .marked = {PackageAmsSymb}},
      {.code = 0x2EE, .flags = {{PackageLatexsym, Refused}, {PackageAmsSymb, Refused}}, .text = nullptr},
      {.code = 0x2F0, .flags = noAms, .text = "\\image "},
      {.code = 0x2F3, .flags = noAms, .text = "$\\stackrel{\\triangle}{=}$"},
      {.code = 0x2F4, .flags = noAms, .text = "\\between "},
      {.code = 0x2F8, .text = "$\\not\\Bumpeq$", .marked = {PackageAmsSymb}},
      {.code = 0x2F9, .flags = {{PackageRsfs, Refused}}, .text = "{\\rm E}"},
      {.code = 0x2FB, .text = "$\\mathbbm{C}$", .marked = {PackageBbm}},
      {.code = 0x2FC, .flags = {{PackageAmsSymb, Used}}, .text = "$\\mathbb{I}$"},
      {.code = 0x2FD, .flags = {{PackageBbm, Refused}}, .text = "$\\mathbb{N}$", .marked = {PackageAmsSymb}},
      {.code = 0x2FE, .flags = {{PackageBbm, Refused}, {PackageAmsSymb, Refused}}, .text = "{\\rm R}"},
      {.code = 0x2FF, .text = "$\\overleftrightarrow{\\strut}$", .marked = {PackageAmsMath}},
      {.code = 0x2FF, .flags = {{PackageAmsMath, Refused}}, .text = nullptr},
      {.code = 0x303, .text = "$\\bigominus$"},
      {.code = 0x306, .text = "\\bigsqcap "},
      {.code = 0x30A, .text = "\\k{$\\eta$}", .marked = {PackageFontencT1}},
      {.code = 0x30D, .text = "$\\Koppa$", .marked = {PackageArevMath}},
      {.code = 0x30E, .flags = {{PackageArevMath, Refused}}, .text = nullptr},
      {.code = 0x30F, .text = "\\primechar{A}"},
      {.code = 0x315, .text = "\\primechar{$\\Omega$}"},
      {.code = 0x317, .text = nullptr},  // Hebrew is not a Latin form
  });
}

// The conditions that the sweeps below run every code in.
struct Sweep {
  const char* name;
  // Filled into every package alike, so a sweep cannot mix refused and allowed packages. Mixed
  // cases belong in the tables above.
  PackageState flags;
  bool latex209;
  bool tabbing;
  // When false the style is graphicx, under which the mirrored and rotated forms do not exist.
  bool graphicsStyle;
};
// The tests pick their sweeps by these values. The two "all allowed" entries alone join WhenNeeded
// with the graphics style, which is how the completeness test finds them. The two "all refused"
// entries keep graphicx because the refusal test compares against that value. An added sweep also
// runs in the tests that do not filter.
constexpr Sweep Sweeps[] = {
    {"all allowed", WhenNeeded, false, false, true}, {"all allowed, tabbing", WhenNeeded, false, true, true},
    {"all refused", Refused, false, false, false},   {"all refused, tabbing", Refused, false, true, false},
    {"all in use", Used, false, false, false},       {"LaTeX 2.09", WhenNeeded, true, false, false},
};

// Converts 790 codes under each of the six sweeps and calls test right after each conversion, 4740
// times in all. The callback can therefore still read in ThisRun() the marks left by that one
// code, which the refusal and LaTeX 2.09 tests rely on.
template <typename Test>
void ForEveryForm(Test test) {
  for (const Sweep& sweep : Sweeps) {
    for (u16 code = 1; code <= 0x316; ++code) {
      // Needed for each code and not just for each sweep. Once one code had marked
      // PackageFontencT1, for example, 0xC5 would give \DH instead of \Dh, and later results would
      // depend on earlier codes.
      ResetConditions();
      ThisRun().PackageFlags.fill(sweep.flags);
      if (sweep.latex209) EditSettings().LatexVersion = Latex209;
      if (sweep.graphicsStyle) ThisRun().ImageStyle = ImageStyleGraphics;
      TestReader reader;
      reader.LineEnvelope = sweep.tabbing ? Envelope::TabLine : Envelope::Plain;
      const char* text = LatinCharForm(code, reader);
      test(sweep, code, text);
    }
  }
  ResetConditions();
}

// Labels a failure with sweep and code, such as "LaTeX 2.09, 0x86". The longest current name has
// 20 characters, so the text stays well inside the buffer, and snprintf would cut a longer one.
std::string Where(const Sweep& sweep, u16 code) {
  char where[64];
  std::snprintf(where, sizeof where, "%s, 0x%X", sweep.name, code);
  return where;
}

TEST(LatinFormsTest, WithEveryPackageAllowedEveryCodeHasAForm) {
  ForEveryForm([](const Sweep& sweep, u16 code, const char* text) {
    // Keeps the two "all allowed" sweeps. Allowing the packages is not enough by itself, since
    // codes such as 0x1F4 have no form without the graphics style. That also rules out the LaTeX
    // 2.09 sweep, which allows packages but runs with graphicx.
    if (sweep.flags != WhenNeeded || !sweep.graphicsStyle) return;
    EXPECT_NE(text, nullptr) << Where(sweep, code);
  });
}

// Guards the rule that a refusal is final: a code whose package is refused must use a substitute
// or return null, but must not switch the package on. The result text is ignored, as null is a
// valid outcome here.
TEST(LatinFormsTest, RefusedPackagesAreNeverMarked) {
  ForEveryForm([](const Sweep& sweep, u16 code, const char*) {
    if (sweep.flags != Refused) return;
    for (int p = 0; p < PackageCount; ++p)
      EXPECT_EQ(ThisRun().PackageFlags[p], Refused) << Where(sweep, code) << " package " << p;
    // Compares the whole style value, so a graphics mark set under graphicx fails too.
    EXPECT_EQ(ThisRun().ImageStyle, ImageStyleGraphicx) << Where(sweep, code);
  });
}

// Extends the tabbing table to all codes in both directions: no plain accent on a tabbing line,
// and no \a accent on an ordinary one, where that spelling has no business.
TEST(LatinFormsTest, TabbingLinesNeverGetTheAccentsThatSetTabs) {
  ForEveryForm([](const Sweep& sweep, u16 code, const char* text) {
    if (text == nullptr) return;
    std::string form = text;
    // Outside tabbing the plain accents, inside it the tabbing ones.
    const std::array<const char*, 3> plain = {"\\'", "\\`", "\\="};
    // The two lists cannot be confused with each other. In \a' the backslash is followed by the
    // letter a, so a search for \' does not find it.
    const std::array<const char*, 3> tabbing = {"\\a'", "\\a`", "\\a="};
    for (const char* accent : sweep.tabbing ? plain : tabbing)
      EXPECT_EQ(form.find(accent), std::string::npos) << Where(sweep, code) << ": " << form;
  });
}

// A form that ends in a command name would run into a letter written after it ("\textturnab").
TEST(LatinFormsTest, NoFormEndsInACommandName) {
  // The forms are pasted in front of whatever text comes next, so a command name has to be closed
  // by a space, {}, $ or another non-letter. \textturna{} passes, while a bare \textturna would
  // fail.
  ForEveryForm([](const Sweep& sweep, u16 code, const char* text) {
    if (text == nullptr) return;
    std::string form = text;
    std::size_t backslash = form.rfind('\\');
    // A form without a backslash holds no command. One that ends in a backslash would leave an
    // empty range, for which all_of returns true, and would be reported wrongly.
    if (backslash == std::string::npos || backslash + 1 == form.size()) return;
    // Looks at what follows the last backslash, since only the last command can touch the text
    // after the form. For "\\AA " that is "AA ", and the space makes the test pass.
    bool letters = std::all_of(form.begin() + static_cast<long>(backslash) + 1, form.end(),
                               [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
    EXPECT_FALSE(letters) << Where(sweep, code) << ": " << form;
  });
}

// Covers for all codes what the tables show for a few: 0x86 uses \accent23 in place of \r, and
// 0x2C7 uses $\cal e$ in place of \ELFont.
TEST(LatinFormsTest, Latex209FormsAvoidTheCommandsItLacks) {
  ForEveryForm([](const Sweep& sweep, u16 code, const char* text) {
    if (!sweep.latex209 || text == nullptr) return;
    std::string form = text;
    // The brace belongs to the search text. Without it \rule, \raisebox and \rm would match as
    // well.
    EXPECT_EQ(form.find("\\r{"), std::string::npos) << Where(sweep, code) << ": " << form;
    EXPECT_EQ(form.find("\\ELFont"), std::string::npos) << Where(sweep, code) << ": " << form;
    // The sweep starts with this package at WhenNeeded, so Used could only come from the
    // conversion just made. LaTeX 2.09 has these symbols itself and needs no package for them.
    EXPECT_NE(ThisRun().PackageFlags[PackageLatexsym], Used) << Where(sweep, code);
  });
}

}  // namespace
