// Text containers and PostScript blocks: runs, fonts, alignment, turns and accent compositions.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "images/vector/PsExport.h"
#include "images/vector/VectorText.h"

namespace {

// Only the size differs from a default state, so weight, slant and colour stay plain unless a test
// sets them.
PsState TextState(float size) {
  PsState state;
  state.FontSize = size;
  return state;
}

TEST(TextExport, AddTextEscapesAndJoinsRunsOfOneFont) {
  TextContainer text;
  PsState state = TextState(10);
  text.AddText("f(x)", "Times-Roman", state);
  // Text in the same font and colour joins the previous run, while a new colour or face opens
  // another. The four calls therefore leave three runs. Parentheses are escaped on the way in
  // because they delimit PostScript strings.
  text.AddText(" = 1", "Times-Roman", state);
  state.TextColour = {255, 0, 0};
  text.AddText("!", "Times-Roman", state);
  state.FontWeight = 700;
  state.Italic = 1;
  // AddTimesText picks the face from the state's weight and slant; 700 and italic give
  // Times-BoldItalic.
  text.AddTimesText("b", state);
  // The run count is asserted before Runs is indexed, so a wrong count ends the test here.
  ASSERT_EQ(text.RunCount, 3);
  EXPECT_STREQ(text.Runs[0]->Text.Text(), "f\\(x\\) = 1");
  EXPECT_STREQ(text.Runs[2]->FontName.Text(), "Times-BoldItalic");
  EXPECT_FALSE(text.IsEmpty());
  EXPECT_TRUE(TextContainer().IsEmpty());
}

TEST(TextExport, RunsWithFontsColoursAndLines) {
  TextContainer text;
  text.x = 10;
  text.y = 20;
  PsState state = TextState(10);
  // The line feed splits the run into two strings. The second starts again at x 10 and lies 26.87
  // lower, 20 - 26.87 = -6.87. The later red run keeps the font, so only its colour is written,
  // and it continues where the text stopped.
  text.AddText("ab\ncd", "Times-Roman", state);
  state.TextColour = {255, 0, 0};
  text.AddText("e", "Times-Roman", state);
  PsState out = TextState(0);
  const DynString ps = text.Export(&out);
  EXPECT_EQ(std::string(ps.Text()),
            "\n/Times-Roman findfont 26.60 scalefont setfont\nnewpath 10.00 20.00 moveto\n(ab)\nshow newpath 10.00 "
            "-6.87 moveto\n(cd)\nshow\n1 0 0 setrgbcolor\n(e)\nshow");
  // The state records the run's own size 10, not the scaled 26.60 that was written.
  EXPECT_EQ(out.FontSize, 10.0f);
  EXPECT_STREQ(out.FontName.Text(), "Times-Roman");
  // The state now holds the font: a second export selects nothing.
  text.Runs[1]->Colour = {};
  out.PenColour = {};
  EXPECT_EQ(std::string(text.Export(&out).Text()).find("findfont"), std::string::npos);
}

TEST(TextExport, AlignmentTurnAndBackground) {
  // Alignment moves the start by the string's width: times -1 for right, divided by -2 for
  // centred. A string with accents is split into several pieces, so its width is measured on a
  // copy of the bare letters, (aeb). The background is painted inside gsave with the string
  // duplicated, which leaves both string and current point for the show that follows. A turn goes
  // around the text's position and is closed by grestore.
  const struct {
    const char* name;
    u8 alignment;
    float angle;
    u8 background;
    const char* text;
    const char* expected;
  } cases[] = {
      {"right-aligned", 2, 0, 0, "ab",
       "\n/F findfont 26.60 scalefont setfont\nnewpath 0.00 0.00 moveto\n(ab)\ndup stringwidth pop -1 mul 0 "
       "rmoveto\nshow"},
      {"centred", 6, 0, 0, "ab",
       "\n/F findfont 26.60 scalefont setfont\nnewpath 0.00 0.00 moveto\n(ab)\ndup stringwidth pop -2 div 0 "
       "rmoveto\nshow"},
      {"right-aligned with an accent", 2, 0, 0, "a\\'{e}b",
       "\n/F findfont 26.60 scalefont setfont\nnewpath 0.00 0.00 moveto\n(aeb)\nstringwidth pop -1 mul 0 "
       "rmoveto\n(a) show (\\302)(e) accentshow (b)\nshow"},
      {"turned", 0, 30, 0, "ab",
       "\ngsave\n0.00 0.00 translate\n30 rotate\n-0.00 -0.00 translate\n/F findfont 26.60 scalefont "
       "setfont\nnewpath 0.00 0.00 moveto\n(ab)\nshow\ngrestore"},
      {"opaque background", 0, 0, 2, "ab",
       "\n/F findfont 26.60 scalefont setfont\nnewpath 0.00 0.00 moveto\n(ab)\ngsave dup\ntrue charpath "
       "pathbbox\n3 index 3 index\nmoveto\n1 index 3 index\nlineto\n1 index 1 index\nlineto\n3 index 1 "
       "index\nlineto\npop pop pop pop\nclosepath\n1 1 1 setrgbcolor\nfill grestore\nshow"},
  };
  for (const auto& c : cases) {
    TextContainer text;
    text.Alignment = c.alignment;
    text.Angle = c.angle;
    text.BackgroundMode = c.background;
    PsState state = TextState(10);
    text.AddText(c.text, "F", state);
    // A fresh state for each case makes every export write its font selection.
    PsState out;
    EXPECT_EQ(std::string(text.Export(&out).Text()), c.expected) << c.name;
  }
}

TEST(TextExport, AccentConversions) {
  // The converted text goes between the parentheses that Export writes around a run, which is why
  // its own ones look unbalanced. "caf\'{e}" becomes (caf) show (\302)(e) accentshow () once
  // wrapped. An accent at the start uses the outer opening parenthesis itself. Capitals take
  // ACCENTSHOW instead of accentshow, and the decimal code in accent39 is written in octal as \47.
  const struct {
    const char* run;
    const char* converted;
  } cases[] = {
      {"caf\\'{e}", "caf) show (\\302)(e) accentshow ("},
      {"\\'{e}", "\\302)(e) accentshow ("},
      {"\\v{S}x", "\\317)(S) ACCENTSHOW (x"},
      {"\\r{a}\\`{e}", "\\312)(a) accentshow (\\301)(e) accentshow ("},
      {"\\\"{o}", "\\310)(o) accentshow ("},
      {"l\\accent39x", "l) show ( \\47)(x) accentshow ("},
      {"\\'{open", "\\302)(open) accentshow ("},
      {"plain", "plain"},
      // Nested and neighbouring commands, a "(" before one, commands left open at the end.
      {"\\'{\\'{a}}", "\\302)(\\302)(a) accentshow () accentshow ("},
      {"(\\'{e}", "\\302)(e) accentshow ("},
      {"x(\\'{e}", "x(\\302)(e) accentshow ("},
      {"\\'{a}\\'{b}", "\\302)(a) accentshow (\\302)(b) accentshow ("},
      {"\\'{}", "\\302)() accentshow ("},
      {"\\'{", "\\302)() accentshow ("},
      {"a\\'{b}c\\v{d}e\\accent39f\\accent39", "a) show (\\302)(b) accentshow (c) show (\\317)(d) accentshow (e) show ( \\47)(f) accentshow ( \\47)() accentshow ("},
      {"\\accent39\\'{q}", " \\47)()) accentshow ( show (\\302)(q) accentshow ("},
      {"\\'{\\v{c}}z", "\\302)(\\317)(c) accentshow () accentshow (z"},
      {"((\\'{a}", "((\\302)(a) accentshow ("},
      {"\\'{A}\\'{b}", "\\302)(A) ACCENTSHOW (\\302)(b) accentshow ("},
      {"\\accent39", " \\47)() accentshow ("},
      {"\\accent39(", " \\47)(() accentshow ("},
      {"\\'{\\'{\\'{x", "\\302)(\\302)(\\302)(x) accentshow () accentshow () accentshow ("},
      {"a}\\'{b}}", "a}) show (\\302)(b) accentshow (}"},
      {"\\v{\\accent39x}", "\\317)( \\47)(x) accentshow () accentshow ("},
      // Every accent of the standard encoding, each kind composed in a pass of its own; those below
      // their letter are never raised.
      {"\\~{n}\\^{o}\\={a}\\u{g}\\.{z}\\H{o}", "\\304)(n) accentshow () show (\\303)(o) accentshow (\\305)(a) accentshow (\\306)(g) accentshow (\\307)(z) accentshow (\\315)(o) accentshow ("},
      {"\\c{C}\\k{A}\\~{N}", "\\313)(C) accentshow (\\316)(A) accentshow () show (\\304)(N) ACCENTSHOW ("},
      // Letters of ISO Latin-1 that the standard encoding lacks, after text, after an accent, and
      // after a parenthesis of the text.
      {"\\latin1{\\360}x", "\\360) latin1show (x"},
      {"a\\latin1{\\376}", "a) show (\\376) latin1show ("},
      {"\\'{e}\\latin1{\\320}", "\\302)(e) accentshow (\\320) latin1show ("},
      {"\\(\\latin1{\\336}", "\\() show (\\336) latin1show ("},
      // A backslash of the text is escaped: what follows it is text, however it reads.
      {"a\\\\'{b}", "a\\\\'{b}"},
      {"\\\\latin1{z}\\\\accent39x", "\\\\latin1{z}\\\\accent39x"},
      {"\\\\\\'{e}", "\\\\) show (\\302)(e) accentshow ("},
  };
  for (const auto& c : cases) EXPECT_STREQ(ConvertAccents(c.run).Text(), c.converted) << c.run;
  // A run of many accented letters is composed in time proportional to its length.
  std::string many;
  for (int i = 0; i < 100000; ++i) many += "\\'{e}\\v{s}\\accent39a";
  const DynString composed = ConvertAccents(DynString(many.c_str()));
  // Each round yields three accent pieces of 21 characters and one ") show (" of 8, 3 * 21 + 8 =
  // 71. One such separator is missing over the whole text, hence the 8 taken off.
  EXPECT_EQ(composed.Length(), 100000 * 71 - 8);
  // For measuring, the accents and operators are removed and the letters joined. A latin1show code
  // stays, because it is a letter itself and has a width.
  EXPECT_STREQ(StripShowSeparators("(a) show (\\302)(e) accentshow (b) ACCENTSHOW (c)").Text(), "(aebc)");
  EXPECT_STREQ(StripShowSeparators("(a) show (\\304)(n) accentshow (\\360) latin1show (c)").Text(), "(an\\360c)");
}

TEST(TextExport, TextEndingInAnAccentShowsNothingMore) {
  TextContainer text;
  PsState state = TextState(10);
  text.AddText("caf\\'{e}", "F", state);
  const DynString ps = text.Export(nullptr);
  // The empty string left after the last accent is dropped together with its show, so the text
  // ends with accentshow.
  EXPECT_EQ(std::string(ps.Text()),
            "\n/F findfont 26.60 scalefont setfont\nnewpath 0.00 0.00 moveto\n(caf) show (\\302)(e) accentshow");
  // PrologFeatures adds bits to the value it is given, so the caller must start from 0. A small
  // letter asks only for the lower-case accent procedure.
  u32 features = 0;
  text.PrologFeatures(features);
  EXPECT_EQ(features, u32{PrologAccentShow});
}

TEST(TextExport, CloneExportsTheSameText) {
  TextContainer text;
  PsState state = TextState(10);
  text.AddText("one", "A", state);
  // The runs differ in font, size and colour, and the last one holds an accent, so anything the
  // clone fails to copy shows up in the text.
  state.FontSize = 12;
  text.AddText("two", "B", state);
  state.TextColour = {0, 0, 255};
  text.AddText("\\'{E}", "B", state);
  const std::unique_ptr<VectorObject> copy(text.Clone());
  EXPECT_STREQ(copy->Export(nullptr).Text(), text.Export(nullptr).Text());
}

TEST(TextExport, TextBlocksNameTheirProcedures) {
  const char source[] = "1 2 3 4 0 360 DrawEllipse (a)(b) ACCENTSHOW";
  // The block takes over this array, so it must be allocated with new[] and is not deleted here.
  // The size of source includes the terminating zero.
  char* text = new char[sizeof source];
  std::copy(source, source + sizeof source, text);
  PsTextBlock block(text);
  u32 features = 0;
  block.PrologFeatures(features);
  // The needed procedures are found by their names in the text. Case matters: ACCENTSHOW asks for
  // the upper-case procedure without also asking for the lower-case one.
  EXPECT_EQ(features, u32{PrologDrawEllipse | PrologAccentShowUpper});
  const std::unique_ptr<VectorObject> copy(block.Clone());
  EXPECT_STREQ(copy->Export(nullptr).Text(), source);
}

TEST(TextExport, ExtentAndLines) {
  // Widths are the widest Times face's glyphs (m 0.833, i and l 0.278 em), so that no face's ink
  // leaves the estimated box.
  TextContainer text;
  PsState state = TextState(10);
  text.AddText("mil", "F", state);
  float width = 0, height = 0;
  EstimateTextExtent(text, width, height);
  // At size 10 the glyphs add up to 8.33 + 2.78 + 2.78 = 13.89. The estimate is in the run's own
  // units, without the 2.66 used in the export.
  EXPECT_FLOAT_EQ(width, 13.89f);
  EXPECT_FLOAT_EQ(height, 10.0f);
  TextContainer commands;
  // Command names and braces take no width. The widest line sets the width and the number of lines
  // sets the height, so the shorter second line adds only 10 to the height.
  commands.AddText("\\textbf{AB}\\hfil x\nyy", "F", state);
  EstimateTextExtent(commands, width, height);
  EXPECT_FLOAT_EQ(width, 18.89f);  // "AB" and " x" minus the dropped space: 7.22 + 6.67 + 5
  EXPECT_FLOAT_EQ(height, 20.0f);
  // Escaped parentheses and octal codes show one glyph each and end no command; Symbol runs are
  // measured with the Symbol font's glyphs.
  struct Case {
    const char* text;
    const char* font;
    float width;
  } cases[] = {
      {"(a)", "F", 11.66f},          // "\(a\)": 3.33 + 5 + 3.33
      {"\\241a", "F", 8.89f},        // exclamdown 3.89 + 5
      {"\\241a", "Symbol", 12.51f},  // 6.20 + 6.31
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextContainer one;
    one.AddText(c.text, c.font, state);
    EstimateTextExtent(one, width, height);
    EXPECT_NEAR(width, c.width, 1e-4);
  }
  // The count is the line feeds plus one, so a trailing feed opens another, empty line and an
  // empty text still has one.
  EXPECT_EQ(CountLines("a\nb\n"), 3);
  EXPECT_EQ(CountLines(""), 1);
}

}  // namespace
