/*
 * Checks the text handlers by running them on a reader bound to in-memory streams and comparing
 * what comes out: the LaTeX text, the line records, the description of the handled code, and the
 * reader's state. Most tests are tables of cases, with a fresh Bound built for a case, its state
 * set by hand, one handler called and the results compared. State passes from call to call through
 * the attribute stack, the line envelope, the line state, the scripts and the last tab index, so
 * the order of the setup steps matters. The run tests instead drive two readers, one by the bulk
 * writers and one character by character, and demand equal results.
 */
#include "core/Conversion.h"
#include "core/TextHandlers.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/AttributeHandlers.h"
#include "core/AttributeStack.h"
#include "tests/support/BoundReader.h"
#include "core/DocumentReader.h"
#include "tests/support/PackageStates.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "utils/ByteRuns.h"

using namespace std::string_literals;

namespace {

// A bound reader with the default settings and the LaTeX 2.09 attribute texts.
struct Bound : BoundReader {
  // ThisRun() takes no reader, so Bounds living at the same time share one run state, and building
  // another one resets it. A test that compares two readers therefore builds both before either
  // writes, or lets the first finish writing before the second is built. The attribute table is
  // chosen after the reset, so that nothing the reset does can replace it.
  explicit Bound(std::string_view inputBytes = {}) : BoundReader(inputBytes) {
    ResetRunState();
    ThisRun().AttributeTablePtr = AttributeTable209.data();
  }

  // Copies the first count entries of the stack, from the lowest up. These are the pushed
  // attributes, whether or not their groups are open; how many are open is told by
  // Attributes.opened alone, which tests compare separately.
  std::vector<int> Codes() const {
    return {reader.Attributes.codes, reader.Attributes.codes + reader.Attributes.count};
  }
  // Pushes the attribute and writes its opening text, as text after it would.
  void Open(int code) {
    // AttrPush only records the attribute, and its opening is written by AttrEmitOpens. Going
    // round CharacterStr keeps the line without text, so a test can have an open group and still
    // choose LineState itself.
    AttrPush(reader.Attributes, code);
    AttrEmitOpens(reader.Attributes, reader.TextStream);
  }
  // Text in the current script (a Cyrillic one with its group open) that wants the other.
  void InScript(int current, int wanted) {
    // Sets the current script directly instead of writing text in it, so the output starts empty
    // but for the Cyrillic group's opening. Only Cyrillic gets its attribute here; with Hebrew,
    // say, as the current script the stack would lack the entry that CharacterStr pushes for it.
    reader.CurrentScript = static_cast<u8>(current);
    if (current == ScriptCyrillic) Open(AttrCyrillic);
    reader.WantedScript = static_cast<u8>(wanted);
  }
};

// The record of a line with the given envelope bytes and line end, followed by the attribute
// record of the next line with nothing open.
std::string Line(const std::string& envelopeAndEnd) { return envelopeAndEnd + "\xFF\xF0\x00"s; }

TEST(CharacterStrTest, WritesTextAndOpensPendingAttributes) {
  Bound b;
  AttrPush(b.reader.Attributes, AttrBold);
  // Null and empty text must both return before anything is opened, or the pending bold would
  // leave an empty group and the line would count as having text. The two later calls show that
  // the group opens once: "ab" brings "{\bf " with it and "c" follows inside the same group.
  CharacterStr(b.reader, nullptr);
  CharacterStr(b.reader, "");
  EXPECT_EQ(b.Text(), "") << "no text opens nothing";
  EXPECT_EQ(b.reader.LineState, LineStatus::Empty);
  CharacterStr(b.reader, "ab");
  CharacterStr(b.reader, "c");
  EXPECT_EQ(b.Text(), "{\\bf abc");
  EXPECT_EQ(b.reader.LineState, LineStatus::HasText);
}

TEST(CharacterStrTest, SwitchesScripts) {
  // In the rows the number 2 goes with AttrCyrillic, 3 with AttrHebrew, 4 with AttrGeorgian and 5
  // with AttrRightToLeft, while 1 has no attribute. The last two rows hold the edges: a wanted
  // script of 0 keeps the current one, and 9, which names no script of the table, sets the current
  // script to 1 but writes no switch and leaves the Cyrillic entry on the stack.
  struct Case {
    int from;
    int to;
    // Set after the first text, so it affects only the switch under test. On a centred line ('c')
    // the Hebrew environment is preceded by "\strut ", while the Georgian switch, a plain command,
    // is not.
    char envelope;
    const char* text;
    const char* written;  // by the second call
    int scriptAfter;
    std::vector<int> codesAfter;
  } cases[] = {
      {1, 2, ' ', "x", "\\cyr x", 2, {AttrCyrillic}},
      // Digits and punctuation stay in the Cyrillic group.
      {2, 1, ' ', ".", ".", 2, {AttrCyrillic}},
      {2, 1, ' ', "!", "!", 2, {AttrCyrillic}},
      {2, 1, ' ', ":", ":", 2, {AttrCyrillic}},
      {2, 1, ' ', "?", "?", 2, {AttrCyrillic}},
      {2, 1, ' ', ";", "\\rm ;", 1, {}},
      {2, 1, ' ', " ", "\\rm {} ", 1, {}},
      {2, 1, ' ', "..", "\\rm ..", 1, {}},
      {2, 1, ' ', "a", "\\rm a", 1, {}},
      {3, 1, ' ', ".", "\\end{cjhebrew}\\rm .", 1, {}},
      {4, 1, ' ', "a", "\\rm a", 1, {}},
      {5, 1, ' ', "a", "\\end{RLtext}\\rm a", 1, {}},
      {1, 3, ' ', "a", "\\begin{cjhebrew}a", 3, {AttrHebrew}},
      {1, 3, 'c', "a", "\\strut \\begin{cjhebrew}a", 3, {AttrHebrew}},
      {1, 4, 'c', "a", "\\mxedc a", 4, {AttrGeorgian}},
      {1, 5, ' ', "a", "\\begin{RLtext}a", 5, {AttrRightToLeft}},
      // Leaving one script for another keeps the first group open.
      {2, 4, ' ', "a", "\\mxedc a", 4, {AttrCyrillic, AttrGeorgian}},
      {2, 0, ' ', "a", "a", 2, {AttrCyrillic}},
      {2, 9, ' ', "a", "a", 1, {AttrCyrillic}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to) + " with \"" + c.text + "\"");
    Bound b;
    // The first script is entered by writing text in it, not by setting CurrentScript, so the
    // stack holds just what CharacterStr itself pushed for it. The mark taken after this text cuts
    // it and its switch off the comparison.
    b.reader.WantedScript = static_cast<u8>(c.from);
    CharacterStr(b.reader, "x");
    std::size_t mark = b.Text().size();
    b.reader.LineEnvelope = static_cast<Envelope>(c.envelope);
    b.reader.WantedScript = static_cast<u8>(c.to);
    CharacterStr(b.reader, c.text);
    EXPECT_EQ(b.Text().substr(mark), c.written);
    EXPECT_EQ(b.reader.CurrentScript, c.scriptAfter);
    EXPECT_EQ(b.Codes(), c.codesAfter);
  }
}

// Bold and italic reset the font encoding, so inside Cyrillic text they carry its switch; Latin text
// never gets one from them, however the scripts and attributes interleave.
TEST(CharacterStrTest, TheCyrillicSwitchStaysWithCyrillicText) {
  // A negative attribute means removal, so a step can carry only one change, made before its text.
  // A push shows nothing until the next text opens it, whereas AttrRemoveAndWrite writes the
  // closing at once, in front of that text.
  struct Step {
    int script;     // the text's script
    int attribute;  // pushed (> 0) or removed (< 0) before the text; 0: none
    const char* text;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    // In the second case bold is pushed inside Cyrillic and opens as "{\bf \cyr ". The Latin "x"
    // then closes that group, writes "\rm " outside it and opens bold again without the switch,
    // giving "}\rm {\bf x". Had the switch stayed on the stack with bold, the reopened group would
    // have put "x" in Cyrillic.
    const char* written;
  } cases[] = {
      {"bold Latin after Cyrillic",
       {{ScriptCyrillic, 0, "Ya"}, {ScriptLatin, 0, "a"}, {ScriptLatin, AttrBold, "b"}, {ScriptLatin, -AttrBold, "c"}},
       "\\cyr Ya\\rm a{\\bf b}c"},
      {"Cyrillic inside bold, then Latin",
       {{ScriptCyrillic, 0, "Ya"},
        {ScriptCyrillic, AttrBold, "Zh"},
        {ScriptLatin, 0, "x"},
        {ScriptLatin, -AttrBold, "y"}},
       "\\cyr Ya{\\bf \\cyr Zh}\\rm {\\bf x}y"},
      {"italic inside Cyrillic ends and the text stays Cyrillic",
       {{ScriptCyrillic, 0, "Ya"}, {ScriptCyrillic, AttrItalic, "Zh"}, {ScriptCyrillic, -AttrItalic, "Ch"}},
       "\\cyr Ya{\\it \\cyr Zh\\/}Ch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bound b;
    for (const Step& step : c.steps) {
      if (step.attribute > 0) AttrPush(b.reader.Attributes, step.attribute);
      if (step.attribute < 0) AttrRemoveAndWrite(b.reader, -step.attribute);
      b.reader.WantedScript = static_cast<u8>(step.script);
      CharacterStr(b.reader, step.text);
    }
    EXPECT_EQ(b.Text(), c.written);
  }
}

TEST(CharacterStrTest, BoldInCyrillicTextLeavesNoSwitchesBehind) {
  Bound b;
  b.reader.WantedScript = ScriptCyrillic;
  CharacterStr(b.reader, "Ya");
  // Each round pushes bold, which brings a second Cyrillic entry above it, and removes bold again.
  // If the removal left that extra entry, one would stay behind per round and the stack would be
  // full before the loop ends, since it makes twice as many rounds as the stack has places.
  for (int i = 0; i < 2 * AttributeStackSize; ++i) {
    AttrPush(b.reader.Attributes, AttrBold);
    CharacterStr(b.reader, "Zh");
    AttrRemoveAndWrite(b.reader, AttrBold);
  }
  EXPECT_EQ(b.Codes(), std::vector<int>{AttrCyrillic});
  AttrPush(b.reader.Attributes, AttrItalic);
  // Pushing italic adds two entries, the attribute and the Cyrillic switch above it. A stack
  // filled by the loop could not take them, so the list of three proves there is room as well as
  // the right order.
  EXPECT_EQ(b.Codes(), (std::vector<int>{AttrCyrillic, AttrItalic, AttrCyrillic})) << "the stack still has room";
}

TEST(CharacterStrTest, ScriptAttributesMarkTheirPackages) {
  Bound b;
  // The package is marked by writing text in the script, not by wanting the script: WantedScript
  // alone changes nothing until CharacterStr makes the switch.
  b.reader.WantedScript = ScriptHebrew;
  CharacterStr(b.reader, "a");
  EXPECT_EQ(ThisRun().PackageFlags[PackageCjHebrew], Used);
}

// A character's form and what CharacterStr writes of it in a superscript, after the superscript's
// opening.
struct RaisedCase {
  const char* text;
  const char* written;
};

// The superscript is only pending, so its opening is written by the text under test and stands in
// front of every expected form. The text of a case must not be empty, because empty text opens
// nothing and the comparison would fail on the missing opening.
void ExpectRaised(const std::vector<RaisedCase>& cases) {
  for (const RaisedCase& c : cases) {
    SCOPED_TRACE(c.text);
    Bound b;
    AttrPush(b.reader.Attributes, AttrSuperscript);
    CharacterStr(b.reader, c.text);
    EXPECT_EQ(b.Text(), "$^{{\\rm "s + c.written);
  }
}

TEST(CharacterStrTest, CopiesTextInMathModeWithMathAccents) {
  // Dollars inside math cannot stay, so they turn into braces by turns: "$\alpha$ and $x$" becomes
  // "{\alpha} and {x}". An odd dollar gets its closing brace at the end of the call, which is why
  // "\'$" gives "\acute{}" and "\{$" gives "\{{}".
  ExpectRaised({
      // A letter after the accent's name is its argument, not more of the name.
      {"\\'e", "\\acute e"},
      {"\\'e\\rm x", "\\acute e\\rm x"},
      {"\\=a\\.a\\`a", "\\bar a\\dot a\\grave a"},
      {"\\^a\\~a", "\\hat a\\tilde a"},
      {"\\$\\\\", "\\$\\\\"},
      {"\\u{a}", "\\breve{a}"},
      {"\\r{a}", "\\mathring{a}"},
      {"\\u", "\\breve"},
      {"\\r1", "\\mathring1"},
      {"\\", "\\"},
      // The character after an unknown backslash is treated on its own.
      {"\\\\'", "\\\\'"},
      {"\\{$", "\\{{}"},
      {"$\\alpha$ and $x$", "{\\alpha} and {x}"},
      {"\\'$", "\\acute{}"},
      {"plain", "plain"},
  });
}

// A form that math cannot set (a text symbol, a letter of its own command, an accent math lacks,
// signs the text fonts join, an apostrophe, a byte of the output code page) goes whole into the
// style's \TextInMath; a form math can set keeps its math form, and one whose braces do not pair up
// is copied as it stands.
TEST(CharacterStrTest, FormsOfTextAloneAreSetAsTextInMath) {
  // The argument decides as much as the accent: "\'{e}" becomes "\acute{e}", but "\'{\i}" goes
  // whole into \TextInMath because of its letter command. The two bytes of "\xC2\xAE" must stay in
  // one \TextInMath. The unclosed "\textbf{" is copied, since wrapping it would leave the braces
  // of \TextInMath unpaired too.
  ExpectRaised({
      {"\\textregistered ", "\\TextInMath{\\textregistered }"},
      {"\\textdegree{}", "\\TextInMath{\\textdegree{}}"},
      {"\\ss{}", "\\TextInMath{\\ss{}}"},
      {"\\\"{a}", "\\TextInMath{\\\"{a}}"},
      {"\\'{\\i}", "\\TextInMath{\\'{\\i}}"},
      {"\\c{c}", "\\TextInMath{\\c{c}}"},
      {"\\k{$\\alpha$}", "\\TextInMath{\\k{$\\alpha$}}"},
      {"\\uline", "\\TextInMath{\\uline}"},
      {"--{}", "\\TextInMath{--{}}"},
      {"?`", "\\TextInMath{?`}"},
      {"'", "\\TextInMath{'}"},
      {"\xC2\xAE", "\\TextInMath{\xC2\xAE}"},
      {"N$\\frac{o}{~}$", "N{\\frac{o}{~}}"},
      {"\\'{e}", "\\acute{e}"},
      {"{\\rm E}", "{\\rm E}"},
      {"\\%\\&\\#\\_\\{\\}", "\\%\\&\\#\\_\\{\\}"},
      {"$\\tt\\backslash$", "{\\tt\\backslash}"},
      {"\\textbf{", "\\textbf{"},
  });
  Bound b;
  // A run is written in bulk, so it has to stop at the apostrophe and give it the form that
  // CharacterStr would. The letters on both sides stay in the one subscript group.
  AttrPush(b.reader.Attributes, AttrSubscript);
  CharacterRun(b.reader, "don't");
  EXPECT_EQ(b.Text(), "$_{{\\rm don\\TextInMath{'}t") << "an apostrophe of a run";
}

TEST(CharacterStrTest, DollarsAreCountedPerCall) {
  Bound b;
  AttrPush(b.reader.Attributes, AttrSubscript);
  // The count of dollars starts anew with each call. Each lone "$" is therefore an opening brace
  // closed at the end of its own call, "{}" twice; a count carried over would make the second one
  // a lone "}" and unbalance the formula.
  CharacterStr(b.reader, "$");
  CharacterStr(b.reader, "$");
  EXPECT_EQ(b.Text(), "$_{{\\rm {}{}");
}

// Nothing written takes a character of what follows it: a blank after a command word or a command
// that skips blanks stays a blank, and a "`" after "?" or "!" stays apart from it, whichever writer
// put the two side by side.
TEST(CharacterStrTest, NoTextTakesTheCharacterAfterIt) {
  // The kinds are the different writers whose output may meet. BlankSkipper is a PutCommand told
  // by its third argument that the command skips blanks, which its text does not show:
  // "\color{black}" ends in a brace, not in a command word. SoftEnd ignores the step's text.
  enum Kind { Char, Run, Command, BlankSkipper, SoftEnd };
  struct Step {
    Kind kind;
    const char* text;
  };
  struct Case {
    std::vector<Step> steps;
    // TeX drops blanks after a command word, so "\cprime " followed by " " needs "{}" between
    // them, while "\cprime " followed by "x" needs nothing. A line end counts as a blank, hence
    // "\cprime {}" before the newline. The last row shows that a character between "?" and "`"
    // removes the danger, so no "{}" is written.
    const char* written;
  } cases[] = {
      {{{Char, "\\cprime "}, {Char, " "}, {Char, "x"}}, "\\cprime {} x"},
      {{{Char, "\\cprime "}, {Run, " zayavku"}}, "\\cprime {} zayavku"},
      {{{Char, "\\L"}, {Char, " x"}}, "\\L{} x"},
      {{{Char, "\\cprime "}, {Char, "x"}}, "\\cprime x"},
      {{{Char, "\\'{a}"}, {Char, " "}}, "\\'{a} "},
      {{{Char, "a\\\\"}, {Char, " "}}, "a\\\\ "},  // a line break, no command word
      {{{Command, "\\thepage "}, {Run, " of"}}, "\\thepage {} of"},
      {{{BlankSkipper, "\\color{black}"}, {Char, " "}}, "\\color{black}{} "},
      {{{BlankSkipper, "\\color{black}"}, {Char, "x"}}, "\\color{black}x"},
      {{{Char, "\\cprime "}, {SoftEnd, ""}, {Char, "x"}}, "\\cprime {}\nx"},
      {{{Run, "Really?"}, {Char, "`"}}, "Really?{}`"},
      {{{Char, "!"}, {Char, "``"}}, "!{}``"},
      {{{Char, "?"}, {Char, "x"}, {Char, "`"}}, "?x`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    Bound b;
    for (const Step& step : c.steps) {
      switch (step.kind) {
        case Char: CharacterStr(b.reader, step.text); break;
        case Run: CharacterRun(b.reader, step.text); break;
        case Command: PutCommand(b.reader, step.text); break;
        case BlankSkipper: PutCommand(b.reader, step.text, true); break;
        case SoftEnd: EndParagraph(b.reader, 's'); break;
      }
    }
    EXPECT_EQ(b.Text(), c.written);
  }
  // An attribute's opening that ends in a command word, before a blank.
  Bound b;
  // Here the command word comes from the attribute stack, not from an earlier call. The opening
  // "{\bf " would swallow the blank that begins the run, so the guard must be decided after the
  // pending groups are opened.
  AttrPush(b.reader.Attributes, AttrBold);
  CharacterRun(b.reader, " x");
  EXPECT_EQ(b.Text(), "{\\bf {} x");
}

// A run without blanks may end a line after each of its signs, as the character forms write them,
// the break after the last of signs side by side; a run without signs every few characters once it
// is longer than any word. Words with a sign, numbers, math, TeX's own text (-texchars), keys and
// the runs that blanks, line ends and commands end take none.
TEST(CharacterStrTest, RunsWithoutBlanksBreakAfterTheirSigns) {
  // A break is owed after a sign and is written only when more text of the same run follows. That
  // is why the rows ending in a blank, a line end or a command get none, and why signs side by
  // side get a single break after the last: "-{}" and "$>$" are followed by one \FillBreak{}.
  enum Kind { Char, Run, Command, LineEnd };
  struct Step {
    Kind kind;
    std::string text;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    // Length counts as well as signs. In "Image::ExifTool::BuildTagLookup" no break follows
    // "Image::", with 7 characters so far, but one follows "Image::ExifTool::", with 17. Once a
    // run has been broken, short pieces are enough: after "results\_" the piece "o\_" gets its own
    // break.
    std::string written;
    int attribute = 0;  // pushed before the steps; 0: none
    bool texChars = false;
    Nesting nesting = Nesting::Main;
  };
  // The length is chosen to show the whole pattern of a run without signs: the first break after
  // 40 characters, then one after every 10 more, at 50 and 60, with 5 characters left over that
  // take none.
  const std::string unbroken(65, 'q');
  const Case cases[] = {
      {"a line of code",
       {{Run, "exception"}, {Char, "-{}"}, {Char, "$>$"}, {Run, "severity,exception"}, {Char, "-{}"}, {Char, "$>$"},
        {Run, "reason);"}},
       "exception-{}$>$\\FillBreak{}severity,\\FillBreak{}exception-{}$>$\\FillBreak{}reason);"},
      {"RTF quoted",
       {{Char, "\\{"}, {Char, "$\\tt\\backslash$"}, {Run, "snext0Normal;"}, {Char, "\\}"}, {Char, "\\}"},
        {Char, "\\{"}, {Char, "$\\tt\\backslash$"}, {Run, "info"}},
       "\\{$\\tt\\backslash$snext0Normal;\\}\\}\\{$\\tt\\backslash$\\FillBreak{}info"},
      {"signs as formulas", {{Char, "$<$"}, {Run, "fontnum"}, {Char, "$>$"}, {Char, "$<$"}, {Run, "fcharset"}},
       "$<$fontnum$>$$<$\\FillBreak{}fcharset"},
      {"escaped signs", {{Run, "results"}, {Char, "\\_"}, {Run, "o"}, {Char, "\\_"}, {Run, "type=SEARCH"}},
       "results\\_\\FillBreak{}o\\_\\FillBreak{}type=\\FillBreak{}SEARCH"},
      {"dotted names", {{Run, "Image::ExifTool::BuildTagLookup"}}, "Image::ExifTool::\\FillBreak{}BuildTagLookup"},
      {"in italic", {{Run, "org.example.application"}}, "{\\it org.example.\\FillBreak{}application", AttrItalic},
      {"words with their signs", {{Run, "e.g. "}, {Run, "well"}, {Char, "-{}"}, {Run, "known (see"}},
       "e.g. well-{}known (see"},
      {"numbers", {{Run, "1,234,567.89 and 3.14159265358979"}}, "1,234,567.89 and 3.14159265358979"},
      {"a sign before a blank", {{Run, "information);"}, {Char, " "}, {Run, "next"}}, "information); next"},
      {"a sign before a line end", {{Run, "information);"}, {LineEnd, ""}, {Run, "next"}}, "information);\nnext"},
      {"a sign before a command", {{Run, "information);"}, {Command, "\\TAB{}"}, {Run, "next"}},
       "information);\\TAB{}next"},
      {"a run without signs", {{Run, unbroken}},
       unbroken.substr(0, 40) + "\\FillBreak{}" + unbroken.substr(40, 10) + "\\FillBreak{}" + unbroken.substr(50, 10) +
           "\\FillBreak{}" + unbroken.substr(60)},
      {"a run of one sign", {{Run, std::string(60, '=')}}, std::string(60, '=')},
      {"a superscript", {{Run, "exception;severity"}}, "$^{{\\rm exception;severity", AttrSuperscript},
      {"TeX's own text", {{Run, "exception"}, {Char, "\\"}, {Run, "severity"}}, "exception\\severity", 0, true},
      {"a key", {{Run, "exception;severity"}}, "exception;severity", 0, false, Nesting::Keys},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bound b;
    // Written for every case, also to switch the mode off, because the setting belongs to no
    // single Bound and would otherwise carry over from the case of TeX's own text to the one after
    // it.
    EditSettings().TexCharsMode = c.texChars ? 1 : 0;
    b.reader.NestingMode = c.nesting;
    if (c.attribute != 0) AttrPush(b.reader.Attributes, c.attribute);
    for (const Step& step : c.steps) {
      switch (step.kind) {
        case Char: CharacterStr(b.reader, step.text.c_str()); break;
        case Run: CharacterRun(b.reader, step.text); break;
        case Command: PutCommand(b.reader, step.text.c_str()); break;
        case LineEnd: EndParagraph(b.reader, 's'); break;
      }
    }
    EXPECT_EQ(b.Text(), c.written);
  }
  // The last case already leaves the mode at 0. This keeps it so for the tests that follow if a
  // case with texChars is ever put at the end.
  EditSettings().TexCharsMode = 0;
}

// A super- or subscript is closed before each blank of its text, where a line may then end, and
// opened again before the next word.
TEST(CharacterStrTest, RaisedTextIsSetWordByWord) {
  Bound b;
  AttrPush(b.reader.Attributes, AttrSuperscript);
  // The group is closed before the blanks and reopened only by the next visible character, so the
  // two blanks before "3" stand together with no empty superscript between them. The attribute
  // stays on the stack throughout, and that is what makes each word open it again.
  CharacterRun(b.reader, "see note  3");
  EXPECT_EQ(b.Text(), "$^{{\\rm see}}$ $^{{\\rm note}}$  $^{{\\rm 3");
  EXPECT_EQ(b.Codes(), std::vector<int>{AttrSuperscript});
}

TEST(CharacterStrTest, TextOutsideMathIsCopiedUnchanged) {
  Bound b;
  b.Open(AttrItalic);
  CharacterStr(b.reader, "\\'e$x$\\u");
  EXPECT_EQ(b.Text(), "{\\it \\'e$x$\\u");
}

// A run writes what its characters would one by one, and leaves the reader as they would: the
// script switched by its first character, Cyrillic letters kept apart where the font joins them,
// digits that stay in a Cyrillic group, math, pending attributes, a run long enough for one copy.
TEST(CharacterRunTest, WritesWhatItsCharactersWouldOneByOne) {
  // Each case sets the script state, then at most one pending attribute, and hands the same run to
  // both writers. No expected text is spelled out, as the character-by-character output is the
  // standard.
  struct Case {
    const char* name;
    int current;
    int wanted;
    int attribute;  // pushed before the run; 0: none
    std::string run;
  } cases[] = {
      {"plain text", ScriptLatin, ScriptLatin, 0, "Plain text, (with) signs: 1+2=3?"},
      {"pending bold", ScriptLatin, ScriptLatin, AttrBold, "ab c"},
      {"in a superscript", ScriptLatin, ScriptLatin, AttrSuperscript, "x2 y"},
      {"into Cyrillic", ScriptLatin, ScriptCyrillic, 0, "shsh tsA"},
      {"Cyrillic on", ScriptCyrillic, ScriptCyrillic, 0, "Yash"},
      {"digits before leaving Cyrillic", ScriptCyrillic, ScriptLatin, 0, "12.ab"},
      {"into Hebrew", ScriptLatin, ScriptHebrew, 0, "ab. c"},
      {"a long run", ScriptLatin, ScriptLatin, AttrItalic, std::string(40, 'a') + " " + std::string(40, 'b')},
      {"a run of code", ScriptLatin, ScriptLatin, 0, "Image::ExifTool::BuildTagLookup(x.y) " + std::string(70, 'c')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bound byRun;
    Bound byCharacter;
    // Both readers exist before either is set up, since building a Bound resets the run state they
    // share. The script is set before the attribute is pushed, so the attribute lies above an open
    // Cyrillic group and is still unopened when the run starts.
    for (Bound* b : {&byRun, &byCharacter}) {
      b->InScript(c.current, c.wanted);
      if (c.attribute != 0) AttrPush(b->reader.Attributes, c.attribute);
    }
    CharacterRun(byRun.reader, c.run);
    for (const char ch : c.run) CharacterStr(byCharacter.reader, std::string(1, ch).c_str());
    EXPECT_EQ(byRun.Text(), byCharacter.Text());
    EXPECT_EQ(byRun.reader.CurrentScript, byCharacter.reader.CurrentScript);
    EXPECT_EQ(byRun.reader.WantedScript, byCharacter.reader.WantedScript);
    // The last Cyrillic letter is compared as well as the text, because it decides whether the
    // next letter must be kept apart. A run that wrote the right text but left another value here
    // would go wrong only at the following call.
    EXPECT_EQ(byRun.reader.CyrillicGlyph, byCharacter.reader.CyrillicGlyph);
    EXPECT_EQ(byRun.Codes(), byCharacter.Codes());
    EXPECT_EQ(byRun.reader.Attributes.opened, byCharacter.reader.Attributes.opened);
    EXPECT_EQ(byRun.reader.LineState, LineStatus::HasText);
  }
}

// A run cut into pieces anywhere breaks where its characters one by one would: a piece goes on with
// the run the one before left (its length, a break it owes, its stretch since the last break), short
// pieces, words that end in a piece and words that reach the length of a path alike.
TEST(CharacterRunTest, PiecesBreakWhereTheCharactersWould) {
  // The texts put a piece's end at the awkward places: inside numbers and abbreviations that take
  // no break, after a sign that owes one, and in words beyond the 40 characters at which a run
  // without signs is broken, such as the 45 letters "q".
  const std::string texts[] = {
      "Image::ExifTool::BuildTagLookup(x.y) and org.example.application;next",
      std::string(45, 'q') + " " + std::string(12, 'r') + "/" + std::string(50, 's'),
      "see 3.14159265358979 and 1,234,567.89, well-known e.g. results_o_type=SEARCH",
      "word " + std::string(38, 'w') + ";" + std::string(9, 'x') + " tail",
  };
  for (const std::string& text : texts) {
    Bound byCharacter;
    for (const char ch : text) CharacterStr(byCharacter.reader, std::string(1, ch).c_str());
    // With 20 characters at most, the word of 45 letters is spread over at least three pieces at
    // every size, so the break after its fortieth letter is found only if the reader carries the
    // run's length from call to call. Size 1 makes CharacterRun itself work character by
    // character.
    for (std::size_t piece = 1; piece <= 20; ++piece) {
      SCOPED_TRACE(text + " in pieces of " + std::to_string(piece));
      // Building this reader resets the shared run state, which does no harm here because
      // byCharacter has already written its whole text and is only read from now on.
      Bound byPiece;
      for (std::size_t at = 0; at < text.size(); at += piece) CharacterRun(byPiece.reader, text.substr(at, piece));
      EXPECT_EQ(byPiece.Text(), byCharacter.Text());
    }
  }
}

// Runs are taken many characters at a time: every byte, at each of the 16 places of such a stretch,
// in words long enough to owe a break, breaks the run where it would alone.
TEST(CharacterRunTest, EveryByteBreaksWhereItWouldAlone) {
  // Starts at 1 because CharacterStr takes a zero-terminated string: a zero byte would reach it as
  // empty text and write nothing, so there would be no standard to compare with.
  for (int byte = 1; byte < 256; ++byte) {
    SCOPED_TRACE("byte " + std::to_string(byte));
    // The byte is the tenth character of a word or later, and comes to each place in turn.
    std::string text;
    // The words grow by one letter each, so the byte moves against blocks of 16 counted from the
    // start of the text. It stands at 9, 26 and 44 in the first three words, which are places 9,
    // 10 and 12 of a block, and the sixteen words together reach all sixteen places. Words of
    // equal length 16 would put it at the same place every time.
    for (std::size_t at = 0; at < 16; ++at) text += std::string(9 + at, 'y') + static_cast<char>(byte) + "yyyyy ";
    Bound byCharacter;
    for (const char ch : text) CharacterStr(byCharacter.reader, std::string(1, ch).c_str());
    Bound byRun;
    CharacterRun(byRun.reader, text);
    // Stops at the first byte that differs, instead of printing up to 255 pairs of long texts that
    // probably differ for the same reason.
    ASSERT_EQ(byRun.Text(), byCharacter.Text());
  }
}

// A run of letters, digits and blanks that a reader measured writes what it would unmeasured: words
// long enough for a break anywhere in it, and a run that goes on from the one before.
TEST(CharacterRunTest, MeasuredRunsWriteWhatOthersWould) {
  std::array<bool, 256> in{};
  // The loop ends at 0x7F, which keeps the argument of isalnum in its valid range and leaves the
  // higher bytes false from the array's initializer. The set may hold no sign and no byte with a
  // form of its own, because a measured run is taken to be plain text.
  for (int c = 0; c < 0x80; ++c) in[static_cast<std::size_t>(c)] = std::isalnum(c) != 0 || c == ' ';
  PlainByteSet set;
  set.Assign(in);
  const std::string texts[] = {
      "plain words in a run 42 and more",
      std::string(35, 'a') + " b " + std::string(33, 'c') + " " + std::string(50, 'd') + " e",
      "x" + std::string(45, 'y'),
      std::string(20, 'f') + " g " + std::string(29, 'h') + " " + std::string(12, 'i'),
  };
  for (const std::string& text : texts) {
    // The text before changes the state in which the measured run begins. After 38 letters "w"
    // only two more letters are needed to reach 40, so "plain" is broken inside, although it is
    // far too short to be broken alone. The run "a.b.c.d.e." ends with a sign instead, with the
    // next character deciding about a break.
    for (const std::string& before : {std::string(), std::string(38, 'w'), std::string("a.b.c.d.e.")}) {
      SCOPED_TRACE(before + text);
      Bound unmeasured;
      Bound measured;
      CharacterRun(unmeasured.reader, before);
      CharacterRun(unmeasured.reader, text);
      CharacterRun(measured.reader, before);
      const PlainRun run = set.Measure({reinterpret_cast<const u8*>(text.data()), text.size()});
      // The measure must cover the whole text before it may be handed on with it. A character
      // outside the set in one of the texts would shorten the measured run, and the call below
      // would be tested with a measure that does not fit its text.
      ASSERT_EQ(run.bytes.size(), text.size());
      CharacterRun(measured.reader, text, run);
      EXPECT_EQ(measured.Text(), unmeasured.Text());
    }
  }
}

// A converted character and the run after it write what CharacterStr and CharacterRun would in
// turn, and leave the reader as they would: opened and pending attributes, math, scripts, no text.
TEST(CharacterAndRunTest, WritesWhatCharacterThenRunWould) {
  // The cases pair the state in which a character arrives with forms that need care in it. In "no
  // text" the pending italic must wait for the run to open it, and in "no run" the character alone
  // must leave the reader as CharacterStr does.
  struct Case {
    const char* name;
    int current;
    int wanted;
    int opened;   // pushed and opened before; 0: none
    int pending;  // pushed, still to open; 0: none
    const char* text;
    std::string run;
  } cases[] = {
      {"plain text", ScriptLatin, ScriptLatin, 0, 0, "\\v{c}", "ab, c"},
      {"in open bold", ScriptLatin, ScriptLatin, AttrBold, 0, "\\'e", "x"},
      {"pending bold", ScriptLatin, ScriptLatin, 0, AttrBold, "\\'e", "x y"},
      {"in an open superscript", ScriptLatin, ScriptLatin, AttrSuperscript, 0, "\\'e", "2 b"},
      {"pending subscript", ScriptLatin, ScriptLatin, 0, AttrSubscript, "\\v{s}", "1"},
      {"into Cyrillic", ScriptLatin, ScriptCyrillic, 0, 0, "\\cyrsh{}", "sh"},
      {"leaving Cyrillic", ScriptCyrillic, ScriptLatin, 0, 0, "\\'a", "12.ab"},
      {"into Hebrew", ScriptLatin, ScriptHebrew, 0, 0, "\\'a", "b. c"},
      {"no text", ScriptLatin, ScriptLatin, 0, AttrItalic, "", "ab"},
      {"no run", ScriptLatin, ScriptLatin, AttrItalic, 0, "\\^o", ""},
      {"a long run", ScriptLatin, ScriptLatin, 0, 0, "\\r{u}", std::string(40, 'a') + " " + std::string(40, 'b')},
      {"a run of code", ScriptLatin, ScriptLatin, 0, 0, "$>$", "ExifTool::BuildTagLookup(x.y)" + std::string(70, 'c')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bound together;
    Bound inTurn;
    for (Bound* b : {&together, &inTurn}) {
      // The order matters: Open writes the openings of whatever is pending on the stack, so the
      // attribute that is to stay pending is pushed last. Pushed earlier, it would be opened along
      // with the other and its case would no longer test anything of its own.
      b->InScript(c.current, c.wanted);
      if (c.opened != 0) b->Open(c.opened);
      if (c.pending != 0) AttrPush(b->reader.Attributes, c.pending);
    }
    CharacterAndRun(together.reader, c.text, c.run);
    CharacterStr(inTurn.reader, c.text);
    CharacterRun(inTurn.reader, c.run);
    EXPECT_EQ(together.Text(), inTurn.Text());
    EXPECT_EQ(together.reader.CurrentScript, inTurn.reader.CurrentScript);
    EXPECT_EQ(together.reader.WantedScript, inTurn.reader.WantedScript);
    EXPECT_EQ(together.reader.CyrillicGlyph, inTurn.reader.CyrillicGlyph);
    EXPECT_EQ(together.Codes(), inTurn.Codes());
    EXPECT_EQ(together.reader.Attributes.opened, inTurn.reader.Attributes.opened);
    // Compared between the readers instead of with HasText, as the run tests do, since here the
    // character or the run may be empty.
    EXPECT_EQ(together.reader.LineState, inTurn.reader.LineState);
  }
}

// A stretch of own characters and letters writes what its characters would one by one, each letter
// after LeaveScriptFor made the text Latin: a letter's command word before a blank, a letter that is
// a sign to a run, breaks in a long run of code with letters in it, pending attributes (after which
// a letter's command word still keeps the blank after it), raised text, leaving Cyrillic, and text
// after a command word.
TEST(CharacterUnitsTest, WritesWhatItsCharactersWouldOneByOne) {
  // Units from 0x80 on stand for these forms, in order.
  const char* const letters[] = {"\\'e", "\\AA ", "\\~{}", "\\v{z}"};
  // The table is indexed by the unit itself, so it needs 0x80 unused entries before the first
  // letter. With four letters it has 0x84 entries and the highest unit a case may use is 0x83; a
  // new unit needs its form added to the letters first.
  std::vector<TextUnitForm> forms(0x80 + std::size(letters));
  for (std::size_t i = 0; i < std::size(letters); ++i) forms[0x80 + i] = UnitFormOf(letters[i]);
  struct Case {
    const char* name;
    int current;
    int attribute;  // pushed before the stretch; 0: none
    bool afterCommand;
    // A hexadecimal escape takes every hex digit that follows it, so a letter unit before a
    // character from "a" to "f" or a digit must end its literal. That is why the Cyrillic case is
    // written as two adjacent literals: joined, "\x83ab" would be one other unit.
    std::u16string units;
  } cases[] = {
      {"plain text", ScriptLatin, 0, false, u"caf\x80 \x81 x\x81\x81 y?"},
      {"after a command word", ScriptLatin, 0, true, u" a\x83"},
      {"pending bold", ScriptLatin, AttrBold, false, u"\x80x y"},
      {"a letter's command word before a blank, bold pending", ScriptLatin, AttrBold, false, u"\x81 \x81 x"},
      {"in a superscript", ScriptLatin, AttrSuperscript, false, u"\x80x y'"},
      {"leaving Cyrillic", ScriptCyrillic, 0, false, u"\x83" u"ab 12"},
      {"a run of code", ScriptLatin, 0, false,
       u"Image::Exif\x80Tool::Build\x82Tag(x.y)\x83" + std::u16string(50, u'c') + u"\x80" + std::u16string(30, u'd')},
      {"a long word", ScriptLatin, AttrItalic, false, std::u16string(45, u'\x83') + u" " + std::u16string(12, u'r')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bound together;
    Bound byCharacter;
    for (Bound* b : {&together, &byCharacter}) {
      // The wanted script is the current one, so nothing but a letter asks for Latin. In the
      // Cyrillic case the first unit, 0x83, must itself bring about the switch, and the "ab 12"
      // after it is then already Latin.
      b->InScript(c.current, c.current);
      if (c.attribute != 0) AttrPush(b->reader.Attributes, c.attribute);
      // Leaves the output ending in a command word. The stretch of this case begins with a blank,
      // so its first unit needs the "{}" that keeps the blank from being swallowed.
      if (c.afterCommand) PutCommand(b->reader, "\\relax ");
    }
    const std::vector<u16> units(c.units.begin(), c.units.end());
    CharacterUnits(together.reader, units, forms);
    // The standard of comparison: a unit below 0x80 is its own character and is written in
    // whatever script is wanted, while a letter first asks for Latin. That request stays in force
    // for the units after the letter, so both readers must end with the same WantedScript.
    for (const u16 unit : units) {
      if (unit < 0x80) {
        CharacterStr(byCharacter.reader, std::string(1, static_cast<char>(unit)).c_str());
        continue;
      }
      byCharacter.reader.WantedScript = ScriptLatin;
      CharacterStr(byCharacter.reader, letters[unit - 0x80]);
    }
    EXPECT_EQ(together.Text(), byCharacter.Text());
    EXPECT_EQ(together.reader.CurrentScript, byCharacter.reader.CurrentScript);
    EXPECT_EQ(together.reader.WantedScript, byCharacter.reader.WantedScript);
    EXPECT_EQ(together.Codes(), byCharacter.Codes());
    EXPECT_EQ(together.reader.Attributes.opened, byCharacter.reader.Attributes.opened);
    // The end of the last text is compared because the next call relies on it, for instance to see
    // that a command word precedes a blank. The two texts can be equal while this differs.
    EXPECT_EQ(together.reader.LastTextTail, byCharacter.reader.LastTextTail);
    // The run goes on in the text after the stretch alike.
    CharacterRun(together.reader, "/next/path/part");
    CharacterRun(byCharacter.reader, "/next/path/part");
    EXPECT_EQ(together.Text(), byCharacter.Text());
  }
}

TEST(EndParagraphTest, LineEndsByEnvelope) {
  // The one-line envelopes show their nature here: 'c' is recorded as 'C' but the next line is
  // plain again, and so it is after 'T', '!' and '^', whereas 'C', 'L', 'R' and 'B' last. For the
  // indents 's' and 'p' are soft ends that keep the envelope, 'h' and 'P' hard ones that drop it.
  struct Case {
    char envelope;
    LineStatus lineState;
    char lineEnd;
    // An indented line carries its indent between the envelope letter and the line end: two bytes,
    // the low one first, then the nesting. The 600 set below is 0x0258, so the record reads 58 02,
    // followed by 01 for one level.
    std::string record;
    char envelopeAfter;
    LineStatus lineStateAfter;
    bool indentEnded;
  } cases[] = {
      {' ', LineStatus::HasText, 's', Line("s"), ' ', LineStatus::Empty, false},
      {' ', LineStatus::HasText, 'h', Line("h"), ' ', LineStatus::Empty, false},
      {'B', LineStatus::HasText, 'h', Line("Bh"), 'B', LineStatus::Empty, false},
      {'C', LineStatus::HasText, 'P', Line("CP"), 'C', LineStatus::Empty, false},
      {'L', LineStatus::HasText, 'h', Line("Lh"), 'L', LineStatus::Empty, false},
      {'R', LineStatus::HasText, 'p', Line("Rp"), 'R', LineStatus::Empty, false},
      {'c', LineStatus::HasText, 'h', Line("Ch"), ' ', LineStatus::AfterCentring, false},
      {'c', LineStatus::Empty, 'h', Line("Ch"), ' ', LineStatus::Empty, false},
      {'c', LineStatus::AfterCentring, 'h', Line("Ch"), ' ', LineStatus::Empty, false},
      {'T', LineStatus::HasText, 's', Line("Ts"), ' ', LineStatus::AfterCentring, false},
      {'!', LineStatus::HasText, 's', Line("!s"), ' ', LineStatus::Empty, false},
      {'^', LineStatus::HasText, 's', Line("^s"), ' ', LineStatus::Empty, false},
      // A soft line end keeps the indent; a hard one ends the indented paragraph.
      {'I', LineStatus::HasText, 's', Line("I\x58\x02\x01s"), 'I', LineStatus::Empty, false},
      {'I', LineStatus::HasText, 'h', Line("I\x58\x02\x01h"), ' ', LineStatus::Empty, true},
      {'i', LineStatus::HasText, 'P', Line("i\x58\x02\x01P"), ' ', LineStatus::Empty, true},
      {'i', LineStatus::HasText, 'p', Line("i\x58\x02\x01p"), 'i', LineStatus::Empty, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("envelope '"s + c.envelope + "' ended by '" + c.lineEnd + "'");
    Bound b;
    DocumentReader& r = b.reader;
    r.LineEnvelope = static_cast<Envelope>(c.envelope);
    r.LineState = c.lineState;
    // The indent and the tab state are given values other than zero in every case, also where the
    // envelope has no indent. Thus the checks below can tell a value that was reset from one that
    // was never set, and show that only a hard end of an indented line clears the indent.
    r.Indent = 600;
    r.IndentNesting = 1;
    r.FlushRightInTabs = 1;
    r.LastTabIndex = 4;
    EndParagraph(r, c.lineEnd);
    EXPECT_EQ(b.Text(), "\n");
    EXPECT_EQ(b.Records(), c.record);
    EXPECT_EQ(r.LineEndCode, c.lineEnd);
    EXPECT_EQ(static_cast<char>(r.LineEnvelope), c.envelopeAfter);
    EXPECT_EQ(r.LineState, c.lineStateAfter);
    EXPECT_EQ(r.Indent, c.indentEnded ? 0 : 600);
    EXPECT_EQ(r.IndentNesting, c.indentEnded ? 0 : 1);
    EXPECT_EQ(r.EndIndentPending, 0);
    EXPECT_EQ(r.LineCount, 1);
    EXPECT_EQ(r.FlushRightInTabs, 0);
    EXPECT_EQ(r.LastTabIndex, 0);
  }
}

TEST(EndParagraphTest, PendingIndentEndEndsTheIndentedBlock) {
  Bound b;
  IndentTo(b.reader, 2400);
  CharacterStr(b.reader, "x");
  SoftReturn(b.reader);
  CharacterStr(b.reader, "y");
  // Only marks the end of the indent. The line already holds "y" and needs its indented record, so
  // the envelope, the indent and the nesting are cleared when the next line end has written that
  // record.
  EndIndent(b.reader);
  EXPECT_EQ(b.Description(), "End Indent");
  EXPECT_EQ(static_cast<char>(b.reader.LineEnvelope), 'I') << "the indent lasts to the end of the line";
  SoftReturn(b.reader);
  EXPECT_EQ(b.Text(), "\nx\ny\n");
  // Indenting to 2400 gives an indent of 1200, which is 0x04B0 and so B0 04 in the records. The
  // first record, plain and of an empty line, comes from IndentTo itself, which ends the line
  // before the indented block starts.
  EXPECT_EQ(b.Records(), Line("s") + Line("I\xB0\x04\x01s") + Line("I\xB0\x04\x01s"));
  EXPECT_EQ(static_cast<char>(b.reader.LineEnvelope), ' ');
  EXPECT_EQ(b.reader.Indent, 0);
  EXPECT_EQ(b.reader.IndentNesting, 0);
  EXPECT_EQ(b.reader.EndIndentPending, 0);
}

TEST(EndParagraphTest, PendingVfilGoesBeforePageEnds) {
  struct Case {
    char lineEnd;
    const char* written;
  } cases[] = {{'p', "\\vfil \n"}, {'P', "\\vfil \n"}, {'h', "\n"}, {'s', "\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lineEnd);
    Bound b;
    b.reader.PendingVfil = 1;
    EndParagraph(b.reader, c.lineEnd);
    EXPECT_EQ(b.Text(), c.written);
    // The fill is used up only by a page end. A hard or soft line end passes it on, so that it is
    // still pending when the page does end. The expected value is read from the first character of
    // the expected text: a backslash means that "\vfil" was written.
    EXPECT_EQ(b.reader.PendingVfil, c.written[0] == '\\' ? 0 : 1);
  }
}

TEST(EndParagraphTest, HardEndsCloseScriptsFromTheLowest) {
  // Closing goes down to the lowest script on the stack and takes everything above it along. In
  // the first case the superscript is second from the bottom, so it and the italic close and one
  // group, bold, stays open. Without a script, as in the third case, nothing closes and both
  // groups reach into the next line.
  struct Case {
    char lineEnd;
    std::vector<int> pushed;
    const char* closing;
    int openAfter;
  } cases[] = {
      {'h', {AttrBold, AttrSuperscript, AttrItalic}, "{\\rm }}$", 1},
      {'P', {AttrSubscript, AttrSuperscript}, "}}}}$", 0},
      {'h', {AttrBold, AttrItalic}, "", 2},
      // a line end inside a script would be no blank in math: soft ones close it too
      {'s', {AttrSuperscript}, "}}$", 0},
      {'p', {AttrSuperscript}, "}}$", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.closing);
    Bound b;
    for (int code : c.pushed) AttrPush(b.reader.Attributes, code);
    CharacterStr(b.reader, "x");
    std::size_t mark = b.Text().size();
    EndParagraph(b.reader, c.lineEnd);
    EXPECT_EQ(b.Text().substr(mark), c.closing + "\n"s);
    EXPECT_EQ(b.reader.Attributes.opened, c.openAfter);
    EXPECT_EQ(b.Codes(), c.pushed) << "closed groups stay pushed";
    // The attribute record is F0, the number of open groups and one byte for each of them.
    // Counting back two bytes plus the open groups therefore lands on F0, and a count that did not
    // match the codes after it would shift the comparison.
    EXPECT_EQ(b.Records().substr(b.Records().size() - 2 - c.openAfter, 2), "\xF0"s + static_cast<char>(c.openAfter));
  }
}

TEST(EndParagraphTest, ClosedScriptReopensBeforeTheNextText) {
  Bound b;
  b.Open(AttrBold);
  b.Open(AttrSuperscript);
  // Only the superscript is closed at the line end, while the bold group stays open across it. So
  // "y" opens the superscript alone; a second "{\bf " would mean that the count of opened groups
  // had fallen too far.
  HardReturn(b.reader);
  CharacterStr(b.reader, "y");
  EXPECT_EQ(b.Text(), "{\\bf $^{{\\rm }}$\n$^{{\\rm y");
}

TEST(LineEndHandlersTest, ReturnsAndPageBreaks) {
  struct Case {
    const char* name;
    void (*handler)(DocumentReader&);
    char envelope;
    int nestingMode;
    const char* written;  // after "{\\bf x"
    // Where a line ends, the record names one open group, the bold that stays open over the line
    // end. Empty records mean that the code was turned into a blank and the line goes on, as in a
    // table cell, an index entry or while scanning; the line count must then stay at 0.
    std::string records;
    const char* description;
  } cases[] = {
      {"hard return", HardReturn, ' ', 0, "\n", "h\xFF\xF0\x01\x0C"s, "HRt"},
      {"hard return in a cell of letter columns", HardReturn, 'B', 0, "} ", "", "!HRt"},
      {"soft return", SoftReturn, ' ', 0, "\n", "s\xFF\xF0\x01\x0C"s, "SRt"},
      {"soft return in a cell: the word processor's own wrap", SoftReturn, 'B', 0, " ", "", "SRt"},
      {"hard page", HardPage, ' ', 0, "\n", "P\xFF\xF0\x01\x0C"s, "HPg"},
      {"hard page in a note", HardPage, ' ', 1, "\n", "h\xFF\xF0\x01\x0C"s, "!HPg"},
      {"hard page in an index entry", HardPage, ' ', 2, " ", "", "!HPg"},
      {"hard page while scanning", HardPage, ' ', 3, " ", "", "!HPg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bound b;
    b.reader.NestingMode = static_cast<Nesting>(c.nestingMode);
    b.reader.LineEnvelope = static_cast<Envelope>(c.envelope);
    AttrPush(b.reader.Attributes, AttrBold);
    CharacterStr(b.reader, "x");
    c.handler(b.reader);
    EXPECT_EQ(b.Text(), "{\\bf x"s + c.written);
    EXPECT_EQ(b.Records(), c.records);
    EXPECT_EQ(b.Description(), c.description);
    EXPECT_EQ(b.reader.LineCount, c.records.empty() ? 0 : 1);
  }
}

TEST(LineEndHandlersTest, InvisibleSoftReturnOnlyAfterText) {
  struct Case {
    // The penalty offers a break between words, so it is wanted only behind text. The other states
    // stand for a line where no text of its own has been written yet or that is inside a table
    // row, and there nothing is written, though the code is still described.
    LineStatus lineState;
    const char* written;
  } cases[] = {{LineStatus::HasText, "{\\penalty0}"},
               {LineStatus::Empty, ""},
               {LineStatus::AfterCentring, ""},
               {LineStatus::AfterNested, ""},
               {LineStatus::InTableRow, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.lineState));
    Bound b;
    b.reader.LineState = c.lineState;
    InvisibleSoftReturn(b.reader);
    EXPECT_EQ(b.Text(), c.written);
    EXPECT_EQ(b.Description(), "ISRt");
  }
}

TEST(LineEndHandlersTest, CenteredPageFillsBeforeTheBreak) {
  Bound b;
  // Centring a page takes two fills. The first is written at once at the top of the page and the
  // second is left in PendingVfil, for the page end to write before its newline and clear. Without
  // the clearing, every later page would be filled from below as well.
  CenterPage(b.reader);
  EXPECT_EQ(b.Description(), "CenterPg");
  CharacterStr(b.reader, "x");
  HardPage(b.reader);
  EXPECT_EQ(b.Text(), "\\strut\\vadjust{\\vfil}x\\vfil \n");
  EXPECT_EQ(b.reader.PendingVfil, 0);
}

TEST(CenterLineTest, CentresPlainLines) {
  // Only a plain line can take the one-line envelope 'c'. A line already in a lasting envelope
  // such as 'C' or 'R' keeps it, and with text in a plain line the envelope must stay plain too,
  // as it would also centre the text before the code.
  struct Case {
    LineStatus lineState;
    char envelope;
    const char* written;
    std::string records;
    char envelopeAfter;
    LineStatus lineStateAfter;
  } cases[] = {
      {LineStatus::Empty, ' ', "", "", 'c', LineStatus::AfterCentring},
      // Text before the code stays on the left: the centred part follows a fill.
      {LineStatus::HasText, ' ', "\\hfill ", "", ' ', LineStatus::HasText},
      {LineStatus::AfterCentring, ' ', "", "", 'c', LineStatus::AfterCentring},
      // After a nested text the line goes on, ended by a comment.
      {LineStatus::AfterNested, ' ', "%\n", Line("s"), 'c', LineStatus::AfterCentring},
      {LineStatus::AfterNested, 'C', "%\n", Line("Cs"), 'C', LineStatus::Empty},
      {LineStatus::Empty, 'C', "", "", 'C', LineStatus::Empty},
      {LineStatus::HasText, 'R', "", "", 'R', LineStatus::HasText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'"s + c.envelope + "' " + std::to_string(static_cast<int>(c.lineState)));
    Bound b;
    b.reader.LineState = c.lineState;
    b.reader.LineEnvelope = static_cast<Envelope>(c.envelope);
    CenterLine(b.reader);
    EXPECT_EQ(b.Text(), c.written);
    EXPECT_EQ(b.Records(), c.records);
    EXPECT_EQ(static_cast<char>(b.reader.LineEnvelope), c.envelopeAfter);
    EXPECT_EQ(b.reader.LineState, c.lineStateAfter);
    EXPECT_EQ(b.reader.LineCount, c.records.empty() ? 0 : 1);
    EXPECT_EQ(b.Description(), "Center");
  }
}

// The envelope is the main text's: a note centring one of its lines would put the whole main line,
// with the note inside, into a centring environment.
TEST(CenterLineTest, LeavesTheMainLineAloneInANote) {
  Bound b;
  b.reader.NestingMode = Nesting::Text;
  // In the main text the same state, a plain line with text, would get "\hfill ". Here the nesting
  // mode has to be looked at first, and the "!" in the description shows that the code was left
  // out.
  b.reader.LineState = LineStatus::HasText;
  CenterLine(b.reader);
  EXPECT_EQ(b.Text(), "");
  EXPECT_EQ(static_cast<char>(b.reader.LineEnvelope), ' ');
  EXPECT_EQ(b.reader.LineState, LineStatus::HasText);
  EXPECT_EQ(b.Description(), "!Center");
}

TEST(FlushRightTest, FillsOrSwitchesTheTabLine) {
  struct Case {
    char envelope;
    LineStatus lineState;
    // Only the value 1 asks for dots; 2 gives the plain fill, just as 0 does. On a line without
    // text, "\strut" goes before the fill.
    int dotLeader;
    const char* written;  // after "{\\bf "
    // Set when the rest of a tab line is pushed to the right by "\`". TabTo refuses further tabs
    // while it is set, and EndParagraph clears it for the next line. With an ordinary fill it
    // stays 0, as no tabbing command was written.
    u8 flushRightInTabs;
    LineStatus lineStateAfter;
    const char* description;
  } cases[] = {
      {' ', LineStatus::Empty, 0, "\\strut\\hfill ", 0, LineStatus::HasText, "Flsh Rtg"},
      {' ', LineStatus::AfterCentring, 1, "\\strut\\dotfill ", 0, LineStatus::HasText, "Flsh Rtg (dot)"},
      {'C', LineStatus::HasText, 1, "\\dotfill ", 0, LineStatus::HasText, "Flsh Rtg (dot)"},
      {' ', LineStatus::HasText, 2, "\\hfill ", 0, LineStatus::HasText, "Flsh Rtg"},
      // The tabbing command stands outside the groups, which reopen after it.
      {'T', LineStatus::HasText, 1, "}\\`{\\bf ", 1, LineStatus::HasText, "Flsh Rtg (dot)"},
      {'T', LineStatus::Empty, 0, "}\\`{\\bf ", 1, LineStatus::Empty, "Flsh Rtg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    Bound b;
    b.Open(AttrBold);
    b.reader.LineEnvelope = static_cast<Envelope>(c.envelope);
    b.reader.LineState = c.lineState;
    FlushRight(b.reader, c.dotLeader);
    EXPECT_EQ(b.Text(), "{\\bf "s + c.written);
    EXPECT_EQ(b.reader.FlushRightInTabs, c.flushRightInTabs);
    EXPECT_EQ(b.reader.LineState, c.lineStateAfter);
    EXPECT_EQ(b.Description(), c.description);
  }
}

TEST(StartIndentTest, EndsTheLineAndAlternatesTheEnvelope) {
  struct Case {
    char envelope;
    // Holds the ended line with its old envelope and old indent: 600, written as 58 02, at level
    // 1. The new values, 1200 and level 2, belong to the line after and must not be set before
    // this record is written.
    std::string record;
    // The two letters 'I' and 'i' alternate, so an indent begun inside another one changes the
    // envelope and the two stretches can be told apart in the records. Coming from any envelope
    // but 'I', the new one is 'I'.
    char envelopeAfter;
  } cases[] = {
      {' ', "s\xFF", 'I'},
      {'I', "I\x58\x02\x01s\xFF"s, 'i'},
      {'i', "i\x58\x02\x01s\xFF"s, 'I'},
      {'C', "Cs\xFF", 'I'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.envelope);
    Bound b;
    DocumentReader& r = b.reader;
    r.LineEnvelope = static_cast<Envelope>(c.envelope);
    r.Indent = 600;
    r.IndentNesting = 1;
    b.Open(AttrBold);
    CharacterStr(r, "x");
    IndentTo(r, 2400);
    EXPECT_EQ(b.Text(), "{\\bf x}\n");
    // The record says that no group is open, unlike that of a return, which leaves bold open over
    // the line end. IndentTo closes the groups before it ends the line, hence the "}" before the
    // newline.
    EXPECT_EQ(b.Records(), c.record + "\xF0\x00"s) << "the attributes reopen in the indented line";
    EXPECT_EQ(static_cast<char>(r.LineEnvelope), c.envelopeAfter);
    EXPECT_EQ(r.IndentNesting, 2);
    EXPECT_EQ(r.Indent, 1200);
    EXPECT_EQ(r.LineCount, 1);
  }
}

TEST(StartIndentTest, ToATabStopByItsIndex) {
  struct Case {
    int index;
    u16 indent;
  } cases[] = {{0, 1300}, {1, 1400}, {-1, 1300}, {TabStopCapacity, 5200}, {1000, 5200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    Bound b;
    // The stops run from 2500 up in steps of 100, and the indent is the stop less 1200: index 1 is
    // 2600, so 1400. An index outside the array is moved to the nearest stop, -1 to the first and
    // 1000 to the last. That one is 6400 at index 39, hence 5200.
    for (int i = 0; i < TabStopCapacity; ++i) b.reader.TabStops[i] = static_cast<u16>(2500 + 100 * i);
    IndentToTabStop(b.reader, c.index);
    EXPECT_EQ(b.reader.Indent, c.indent) << "the stop's position from the left edge";
    EXPECT_EQ(b.Description(), "Indent");
  }
}

TEST(StartIndentTest, RefusedInSectionsTabLinesAndColumns) {
  const std::string section = "\nWarning: Don't know how to convert indent inside section.";
  struct Case {
    const char* name;
    // A title is recognized by its attribute being on the stack; it need not be open. The push is
    // skipped for -1, so the last two cases are refused by the envelope or the columns alone.
    int pushed;  // -1: none
    char envelope;
    int columns;
    int verbosity;
    bool messages;
    std::string warning;
  } cases[] = {
      {"part title", 17, ' ', 0, 1, true, section},
      {"section title", AttrSectionTitle, ' ', 0, 1, true, section},
      {"group", AttrGroup, ' ', 0, 1, true, section},
      {"silent", AttrSectionTitle, ' ', 0, 0, true, ""},
      {"no message stream", AttrSectionTitle, ' ', 0, 1, false, ""},
      {"tab line", -1, 'T', 0, 1, true, ""},
      {"two columns", -1, ' ', 2, 1, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bound b;
    if (c.pushed >= 0) AttrPush(b.reader.Attributes, c.pushed);
    b.reader.LineEnvelope = static_cast<Envelope>(c.envelope);
    b.reader.Columns = static_cast<u8>(c.columns);
    EditSettings().Verbosity = static_cast<i8>(c.verbosity);
    // Taking the stream away checks that the warning is given up, not written to a null stream. In
    // all the refused cases a blank replaces the indent, so the words on either side stay apart.
    if (!c.messages) b.reader.MessageOut = nullptr;
    IndentTo(b.reader, 2400);
    EXPECT_EQ(b.Text(), " ");
    EXPECT_EQ(b.Records(), "");
    EXPECT_EQ(b.Messages(), c.warning);
    EXPECT_EQ(static_cast<char>(b.reader.LineEnvelope), c.envelope);
    EXPECT_EQ(b.reader.IndentNesting, 0);
    EXPECT_EQ(b.Description(), "!Indent");
  }
}

TEST(StartIndentTest, OtherAttributesDoNotStopIt) {
  // Being on the stack is not enough to refuse an indent: only the titles and the group do so.
  // AttrTocGroup is among these so that the test for AttrGroup does not grow to cover it.
  for (int code : {AttrTypewriter, AttrTocGroup, AttrHidden}) {
    SCOPED_TRACE(code);
    Bound b;
    AttrPush(b.reader.Attributes, code);
    IndentTo(b.reader, 2400);
    EXPECT_EQ(b.Description(), "Indent");
  }
}

TEST(SetJustificationTest, EndsTheLineFirst) {
  struct Case {
    LineStatus lineState;
    const char* written;
    std::string records;
  } cases[] = {
      {LineStatus::HasText, "\n", Line("s")},
      {LineStatus::AfterNested, "%\n", Line("s")},
      {LineStatus::Empty, "", ""},
      {LineStatus::AfterCentring, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.lineState));
    Bound b;
    b.reader.LineState = c.lineState;
    // The tab index must go back to 0 in every case, even where the line is empty and no line end
    // is written. A value left over would make the next tab count its steps from a stop of the old
    // line.
    b.reader.LastTabIndex = 3;
    Justify(b.reader, 2);
    EXPECT_EQ(b.Text(), c.written);
    EXPECT_EQ(b.Records(), c.records) << "the old envelope belongs to the ended line";
    EXPECT_EQ(static_cast<char>(b.reader.LineEnvelope), 'C');
    EXPECT_EQ(b.reader.LastTabIndex, 0);
  }
}

TEST(SetJustificationTest, TableRowsKeepTheirAlignment) {
  Bound b;
  // TableCell and TableRow write their separators only while the envelope is that of a table row.
  // If the justification replaced it, the rest of the row would lose its "&" and "\\", so the code
  // is passed over and merely described.
  b.reader.LineEnvelope = Envelope::TableRow;
  b.reader.LineState = LineStatus::HasText;
  Justify(b.reader, 2);
  EXPECT_EQ(static_cast<char>(b.reader.LineEnvelope), 'B');
  EXPECT_EQ(b.reader.LineState, LineStatus::HasText);
  EXPECT_EQ(b.Text(), "");
  EXPECT_EQ(b.Description(), "Justification ?");
}

// A plain tab, or one aligned as given, to the absolute position.
std::optional<TabTarget> Tab(int position, TabAlign align = TabAlign::Plain) { return TabTarget{align, position}; }

TEST(TabCharTest, RefusedWhereTabbingCannotGo) {
  // Each case departs in one point from a line where the tab would be taken: plain envelope, no
  // flush right, tabs kept, one column and a known target. The refusal writes a blank and moves
  // neither the envelope nor the tab index.
  struct Case {
    const char* name;
    char envelope;
    u8 flushRight;
    u8 keepTabs;
    u8 columns;
    std::optional<TabTarget> target;
  } cases[] = {
      {"indented", 'I', 0, 1, 1, Tab(3000)},
      {"indented again", 'i', 0, 1, 1, Tab(3000)},
      {"table row", 'B', 0, 1, 1, Tab(3000)},
      {"after flush right", 'T', 1, 1, 1, Tab(3000)},
      {"tabs not kept", ' ', 0, 0, 1, Tab(3000)},
      {"two columns", ' ', 0, 1, 2, Tab(3000)},
      {"no place for the tab", ' ', 0, 1, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bound b;
    b.reader.LineEnvelope = static_cast<Envelope>(c.envelope);
    b.reader.FlushRightInTabs = c.flushRight;
    EditSettings().KeepTabs = c.keepTabs;
    b.reader.Columns = c.columns;
    TabTo(b.reader, c.target);
    EXPECT_EQ(b.Text(), " ");
    EXPECT_EQ(static_cast<char>(b.reader.LineEnvelope), c.envelope);
    EXPECT_EQ(b.reader.LastTabIndex, 0);
    EXPECT_EQ(b.Description(), "!Tab");
  }
}

TEST(TabCharTest, TabsWorkAgainAfterAColumnSection) {
  Bound b;
  SetColumns(b.reader, 2);
  SetColumns(b.reader, 1);
  // The flag remembers that the document had columns at some time and stays above 1, while
  // reader.Columns is back at 1. The tab must look at the latter. The assertion makes sure that
  // the test really starts with the two disagreeing.
  ASSERT_GT(ThisRun().ColumnsFlag, 1) << "the document had columns";
  TabTo(b.reader, Tab(3000));
  EXPECT_NE(b.Description(), "!Tab");
}

// Where no tabbing field opens, the alignment is dropped: the closer at its end would stand alone
// ("\'" an accent, "}" unopened). A note or a box keeps the main line's envelope as it is.
TEST(TabCharTest, AlignmentsWithoutATabLineAreDropped) {
  struct Case {
    const char* name;
    LineStatus lineState;
    u8 nesting;
    const char* written;
    char envelopeAfter;
  } cases[] = {
      {"at the start of a line", LineStatus::Empty, 0, "\\TAB \\TAB \\TAB ", ' '},
      {"in a note", LineStatus::HasText, 1, "\\quad ", ' '},
      {"at the start of a note", LineStatus::Empty, 1, "\\quad ", ' '},
      {"after text", LineStatus::HasText, 0, "\\> \\> \\> ", 'T'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bound b;
    b.reader.LineState = c.lineState;
    b.reader.NestingMode = static_cast<Nesting>(c.nesting);
    TabTo(b.reader, Tab(3000, TabAlign::Right));
    EXPECT_EQ(b.Text(), c.written);
    EXPECT_EQ(static_cast<char>(b.reader.LineEnvelope), c.envelopeAfter);
    // The kind is remembered only when a tab line was opened, since whatever ends the field then
    // writes the closer for it. For a right-aligned tab it is 3, and nothing but the "\> " steps
    // is written at the tab itself.
    EXPECT_EQ(b.reader.PendingTabKind, c.envelopeAfter == 'T' ? 3 : 0);
  }
}

TEST(TabCharTest, TabsAtTheLineStartAndAfterText) {
  // The reader's stops lie at 1800, 2400 and 3000 and so on, and a position counts the stops up to
  // it: 1900 gives 1, 1700 gives 0. The steps written are the new index less the last one, so
  // going to 3000 from index 2 takes one "\> " and from 0 three.
  struct Case {
    const char* name;
    LineStatus lineState;
    char envelope;
    int lastTab;
    int position;
    TabAlign align;
    // Two commands are in play. At the start of a plain line "\TAB " is used, at least one even
    // when the target lies before the first stop or behind the last index. After text "\> " is
    // used, which turns the line into a tab line and needs the groups closed first; with no stop
    // further right a single blank is written and the envelope stays.
    const char* written;  // after "{\\bf "
    char envelopeAfter;
    int lastTabAfter;
    LineStatus lineStateAfter;
  } cases[] = {
      {"to the third stop at the line start", LineStatus::Empty, ' ', 0, 3000, TabAlign::Plain, "\\TAB \\TAB \\TAB ",
       ' ', 3, LineStatus::HasText},
      {"between stops at the line start", LineStatus::AfterCentring, ' ', 0, 1900, TabAlign::Plain, "\\TAB ", ' ', 1,
       LineStatus::HasText},
      {"before the first stop", LineStatus::Empty, ' ', 0, 1700, TabAlign::Plain, "\\TAB ", ' ', 0,
       LineStatus::HasText},
      {"back at the line start", LineStatus::Empty, ' ', 3, 1800, TabAlign::Plain, "\\TAB ", ' ', 1,
       LineStatus::HasText},
      {"after text", LineStatus::HasText, ' ', 0, 3000, TabAlign::Plain, "}\\> \\> \\> ", 'T', 3, LineStatus::HasText},
      {"on from the last stop", LineStatus::HasText, 'T', 2, 3000, TabAlign::Plain, "}\\> ", 'T', 3,
       LineStatus::HasText},
      // The tab line's first tab writes no text of the line.
      {"in an empty tab line", LineStatus::Empty, 'T', 0, 1800, TabAlign::Plain, "}\\> ", 'T', 1, LineStatus::Empty},
      // A tab to no stop further right keeps the words apart.
      {"back after text", LineStatus::HasText, ' ', 3, 1800, TabAlign::Plain, " ", ' ', 1, LineStatus::HasText},
      {"to the same stop", LineStatus::HasText, 'T', 3, 3000, TabAlign::Plain, " ", 'T', 3, LineStatus::HasText},
      {"centred", LineStatus::HasText, ' ', 0, 1800, TabAlign::Center, "}\\> \\ctab{", 'T', 1, LineStatus::HasText},
      {"right-aligned", LineStatus::HasText, ' ', 0, 1800, TabAlign::Right, "}\\> ", 'T', 1, LineStatus::HasText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bound b;
    b.Open(AttrBold);
    b.reader.LineState = c.lineState;
    b.reader.LineEnvelope = static_cast<Envelope>(c.envelope);
    b.reader.LastTabIndex = c.lastTab;
    TabTo(b.reader, Tab(c.position, c.align));
    EXPECT_EQ(b.Text(), "{\\bf "s + c.written);
    EXPECT_EQ(static_cast<char>(b.reader.LineEnvelope), c.envelopeAfter);
    EXPECT_EQ(b.reader.LastTabIndex, c.lastTabAfter);
    EXPECT_EQ(b.reader.LineState, c.lineStateAfter);
    EXPECT_EQ(b.Messages(), "");
  }
}

// Once a leading tab has been written the line holds text, so a second tab starts a tab line.
TEST(TabCharTest, SecondTabOfALineStartsTheTabLine) {
  Bound b;
  TabTo(b.reader, Tab(1800));
  EXPECT_EQ(static_cast<char>(b.reader.LineEnvelope), ' ');
  // The first tab set LineState to HasText and the index to 1. This one is thus a tab after text:
  // 2400 is the second stop, 2 less 1 is one "\> ", and the envelope becomes 'T' although no word
  // has been written yet.
  TabTo(b.reader, Tab(2400));
  EXPECT_EQ(b.Text(), "\\TAB \\> ");
  EXPECT_EQ(static_cast<char>(b.reader.LineEnvelope), 'T');
  EXPECT_EQ(b.reader.LastTabIndex, 2);
}

TEST(TabCharTest, TitlesAndTypewriterTextGetASpace) {
  struct Case {
    int pushed;
    // The space is the distance from the left edge at 1200 in units of 470 to the centimetre: 3000
    // less 1200 is 1800, and 1800 / 470 is 3.83 cm. It is measured from the edge and not from the
    // last stop, but the tab index still moves to 3 for the tabs after it.
    const char* written;
  } cases[] = {
      {AttrTypewriter, "\\hspace*{3.83cm} "},
      {AttrPartTitle, "\\hspace*{3.83cm} "},
      {AttrSectionTitle, "\\hspace*{3.83cm} "},
      // The lower titles down to the group too: a tab line would close the title's group.
      {AttrSectionTitle + 1, "\\hspace*{3.83cm} "},
      {AttrGroup, "\\hspace*{3.83cm} "},
      {AttrTocGroup, "\\> \\> \\> "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pushed);
    Bound b;
    AttrPush(b.reader.Attributes, c.pushed);
    b.reader.LineState = LineStatus::HasText;
    TabTo(b.reader, Tab(3000));
    EXPECT_EQ(b.Text(), c.written);
    EXPECT_EQ(b.reader.LastTabIndex, 3);
    EXPECT_EQ(b.reader.LineState, LineStatus::HasText);
  }
}

TEST(TabCharTest, StopIndexesStayWithinTheStops) {
  struct Case {
    // The position 0xFFFF lies beyond the stops, so the count alone limits the search. A count of
    // 1000 gives the same index as 40, the capacity of the array, and a negative count the same as
    // none.
    i32 tabCount;
    int lastTabAfter;
  } cases[] = {{1000, 10}, {40, 10}, {3, 3}, {0, 0}, {-5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tabCount);
    Bound b;
    b.reader.TabCount = c.tabCount;
    b.reader.LineState = LineStatus::HasText;
    TabTo(b.reader, Tab(0xFFFF));
    EXPECT_EQ(b.reader.LastTabIndex, c.lastTabAfter);
  }
  Bound b;
  b.reader.LineState = LineStatus::HasText;
  // The steps are the target index less the last one, here more than two thousand million for the
  // third stop. The number has to be limited before the writing loop, or one tab would fill the
  // output.
  b.reader.LastTabIndex = -2000000000;
  TabTo(b.reader, Tab(3000));
  EXPECT_EQ(b.Text().size(), 40 * std::string("\\> ").size()) << "a damaged last index writes at most 40 tabs";
}

TEST(SetColumnsTest, ColumnRecordsAndFlag) {
  struct Case {
    const char* name;
    // The flag grows to the highest number of columns seen and does not fall when a section has
    // fewer: 4 stays 4 with two columns. A flag of 1 goes to 3 even for two columns, where 0 and 2
    // give 2. With -1 the columns are off, and neither the flag nor the reader changes.
    i8 columnsFlag;
    u8 columns;
    i8 count;
    // The change of columns is a line of its own: 'M', the number of columns, then the line end.
    // Counts below 1 are taken as 1. A change from no setting to one column writes nothing,
    // because 0 and 1 both mean a single column.
    std::string records;
    u8 columnsAfter;
    i8 columnsFlagAfter;
    const char* description;
  } cases[] = {
      {"two columns allowed", 1, 0, 2, "M\x02s\xFF\xF0\x00"s, 2, 3, "Col On"},
      {"three columns allowed", 1, 0, 3, "M\x03s\xFF\xF0\x00"s, 3, 3, "Col On"},
      {"four columns allowed", 1, 1, 4, "M\x04s\xFF\xF0\x00"s, 4, 4, "Col On"},
      {"two by the class option", 2, 0, 2, "M\x02s\xFF\xF0\x00"s, 2, 2, "Col On"},
      {"more than before", 2, 0, 5, "M\x05s\xFF\xF0\x00"s, 5, 5, "Col On"},
      {"not asked for", 0, 0, 2, "M\x02s\xFF\xF0\x00"s, 2, 2, "Col On"},
      {"fewer than the flag", 4, 0, 2, "M\x02s\xFF\xF0\x00"s, 2, 4, "Col On"},
      {"back to one", 3, 2, 1, "M\x01s\xFF\xF0\x00"s, 1, 3, "Col Off"},
      {"zero is one", 3, 3, 0, "M\x01s\xFF\xF0\x00"s, 1, 3, "Col Off"},
      {"negative is one", 3, 3, -4, "M\x01s\xFF\xF0\x00"s, 1, 3, "Col Off"},
      {"one already", 1, 0, 1, "", 0, 1, "Col Off"},
      {"disabled", -1, 0, 2, "", 0, -1, "!Col"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bound b;
    ThisRun().ColumnsFlag = c.columnsFlag;
    b.reader.Columns = c.columns;
    SetColumns(b.reader, c.count);
    EXPECT_EQ(b.Records(), c.records);
    EXPECT_EQ(b.Text(), c.records.empty() ? "" : "\n");
    EXPECT_EQ(b.reader.Columns, c.columnsAfter);
    EXPECT_EQ(ThisRun().ColumnsFlag, c.columnsFlagAfter);
    EXPECT_EQ(b.Description(), c.description);
  }
}

TEST(SetColumnsTest, ChangeWithinTextEndsTheLineFirst) {
  Bound b;
  CharacterStr(b.reader, "x");
  // Two lines end here: that of the "x", with its old envelope, and the 'M' line. Written into the
  // line of the text, the mark would change the columns for words that precede it. The second call
  // meets an empty line and so adds one record only.
  SetColumns(b.reader, 3);
  EXPECT_EQ(b.Text(), "x\n\n");
  EXPECT_EQ(b.Records(), Line("s") + "M\x03" + Line("s"));
  EXPECT_EQ(b.reader.LineCount, 2);
  SetColumns(b.reader, 1);
  EXPECT_EQ(b.Records(), Line("s") + "M\x03" + Line("s") + "M\x01" + Line("s"));
  EXPECT_EQ(b.Description(), "Col Off");
}

TEST(SetColumnsTest, TitlesAndGroupsAreClosed) {
  Bound b;
  b.Open(AttrBold);
  // These two are pushed but not open until "T" writes "\section{{". SetColumns must close both
  // and take them off the stack, because a title's argument cannot reach over a change of columns.
  // The bold below them is neither closed nor removed, and both records still count it as open.
  AttrPush(b.reader.Attributes, AttrSectionTitle);
  AttrPush(b.reader.Attributes, AttrGroup);
  CharacterStr(b.reader, "T");
  SetColumns(b.reader, 2);
  EXPECT_EQ(b.Text(), "{\\bf \\section{{T}}\n\n");
  EXPECT_EQ(b.Codes(), std::vector<int>{AttrBold});
  EXPECT_EQ(b.Records(), "s\xFF\xF0\x01\x0CM\x02s\xFF\xF0\x01\x0C"s);
}

TEST(HorizontalLineTest, RulesByPlacement) {
  struct Case {
    const char* name;
    // The values are placement, length, thickness and position, with 470 units to the centimetre:
    // 2350 is 5.00 cm and 47 is 0.10 cm. The position counts from the left edge at 1200, so 2140
    // gives 940 / 470, or 2.00 cm, and 965 gives -0.50 cm. Placement 3 takes the text width and
    // ignores the length, which may be 0.
    HorizontalRule rule;
    const char* written;
  } cases[] = {
      {"left", {0, 2350, 47, 0}, "\\Xvadjust{\\rule{\\FitWidth{5.00cm}}{0.10cm}\\hss}"},
      {"right", {1, 2350, 47, 0}, "\\Xvadjust{\\hss\\rule{\\FitWidth{5.00cm}}{0.10cm}}"},
      {"centred", {2, 2350, 47, 0}, "\\Xvadjust{\\hss\\rule{\\FitWidth{5.00cm}}{0.10cm}\\hss}"},
      {"full", {3, 2350, 47, 0}, "\\Xvadjust{\\rule{\\textwidth}{0.10cm}}"},
      {"at a position", {4, 2350, 47, 2140}, "\\Xvadjust{\\kern 2.00cm\\rule{\\FitWidth{5.00cm}}{0.10cm}}"},
      {"left of the edge", {4, 470, 47, 965}, "\\Xvadjust{\\kern -0.50cm\\rule{\\FitWidth{1.00cm}}{0.10cm}}"},
      {"unknown placement", {5, 2350, 47, 0}, "\\Xvadjust{\\rule{\\FitWidth{5.00cm}}{0.10cm}}"},
      {"the default rule", DefaultRule, "\\Xvadjust{\\rule{\\textwidth}{0.03cm}}"},
      {"thick", {3, 0, 470, 0}, "\\Xvadjust{\\rule{\\textwidth}{1.00cm}}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bound b;
    DrawHorizontalLine(b.reader, c.rule);
    EXPECT_EQ(b.Text(), c.written);
    EXPECT_EQ(b.Description(), "HLine");
  }
}

TEST(WidowOrphanTest, PenaltiesByValue) {
  struct Case {
    // The value is two switches in one: 1 turns on the widow penalty, 2 the club penalty, and 3 is
    // both. Each valid value writes both penalties, so one set earlier is also taken back.
    // Anything outside 0 to 3 writes nothing and is named in the description.
    int value;
    const char* written;
    const char* description;
  } cases[] = {
      {0, "\\widowpenalty 0 \\clubpenalty 0 ", "Wid/Orph:Off"},
      {1, "\\widowpenalty 150 \\clubpenalty 0 ", "Wid:On/Orph:Off"},
      {2, "\\widowpenalty 0 \\clubpenalty 150 ", "Wid:Off/Orph:On"},
      {3, "\\widowpenalty 150 \\clubpenalty 150 ", "Wid/Orph:On"},
      {4, "", "!Wid/Orph:4"},
      {-1, "", "!Wid/Orph:-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Bound b;
    SetWidowOrphan(b.reader, c.value);
    EXPECT_EQ(b.Text(), c.written);
    EXPECT_EQ(b.Description(), c.description);
  }
}

TEST(HyphenationTest, Handlers) {
  struct Case {
    const char* name;
    // A plain function pointer, so that handlers taking only the reader can stand in the table
    // directly. Those with a value are wrapped in lambdas that capture nothing, as a lambda with
    // captures would not convert to it.
    void (*handler)(DocumentReader&);
    const char* written;  // with bold pending
    const char* description;
  } cases[] = {
      {"on", [](DocumentReader& r) { SetHyphenation(r, 1); }, "\\hyphenpenalty 45 ", "Hyph On"},
      {"off", [](DocumentReader& r) { SetHyphenation(r, 0); }, "\\hyphenpenalty 10000 ", "Hyph Off"},
      {"other", [](DocumentReader& r) { SetHyphenation(r, 2); }, "", "!Hyph ?"},
      {"cancel", CancelHyphenation, "{\\nobreak}", "Cancel Hyph"},
      // A hyphen is text: it opens the pending attributes.
      {"hyphen", HyphenChar, "{\\bf -", "- Hyphen"},
      {"soft hyphen", SoftHyphen, "\\-", "- Soft Hyphen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bound b;
    // The pending bold tells text from commands. Penalties, "{\nobreak}" and "\-" leave it
    // unopened, so no empty or premature group appears, while the visible hyphen opens it.
    AttrPush(b.reader.Attributes, AttrBold);
    c.handler(b.reader);
    EXPECT_EQ(b.Text(), c.written);
    EXPECT_EQ(b.Description(), c.description);
  }
}

}  // namespace
