/*
 * Exercises the stack that turns text attributes into nested LaTeX groups, and the handlers that
 * drive it from a reader. Pushing a code only records it and marks the package it needs; the
 * opening text is written later, and closing or removing writes text only for groups already
 * opened. The expected texts depend on shared run state: the LaTeX version, the package flags and
 * the attribute table chosen from them. The final test covers font flags, which become plain
 * switches without a stack.
 */
#include "core/AttributeStack.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/AttributeHandlers.h"
#include "tests/support/BoundReader.h"
#include "tests/support/FreshRun.h"
#include "core/DocumentReader.h"
#include "tests/support/PackageStates.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "tests/support/TempFile.h"

namespace {

class AttributeStackTest : public FreshRunTest {
 protected:
  // Writes only the groups that are still pending, so a second call after a removal returns just
  // what has to be reopened. Returning std::string copies the text before out is destroyed.
  std::string Opens() {
    DynString out;
    AttrEmitOpensStr(stack, out);
    return out.Text();
  }
  // Closes the open groups down to level 0 but leaves their codes on the stack, so a following
  // Opens() writes them again.
  std::string CloseAll() {
    DynString out;
    AttrCloseToStr(stack, out, 0);
    return out.Text();
  }
  std::string Remove(int code) {
    DynString out;
    AttrRemoveStr(stack, code, out);
    return out.Text();
  }

  AttributeStack stack;
};

TEST_F(AttributeStackTest, PushKeepsAtMostEighteenUniqueCodes) {
  // Nineteen codes, 0 to 18, are pushed on a stack that holds eighteen. The last one, 18, is
  // dropped and the earlier ones stay.
  for (int code = 0; code < 19; ++code) AttrPush(stack, code);
  EXPECT_EQ(stack.count, 18);
  EXPECT_EQ(AttrFind(stack, 18), -1);
  AttrStackInit(stack);
  AttrPush(stack, AttrBold);
  AttrPush(stack, AttrBold);
  AttrPush(stack, 32);
  AttrPush(stack, 200);
  AttrPush(stack, -1);
  EXPECT_EQ(stack.count, 1) << "duplicates and codes outside the table are refused";
}

TEST_F(AttributeStackTest, RemoveClosesWhatLiesAboveAndReopensIt) {
  AttrPush(stack, AttrBold);
  AttrPush(stack, AttrItalic);
  EXPECT_EQ(Opens(), "{\\bfseries {\\itshape ");
  // Groups close from the top: italic gives "\/}" and bold "}". Italic was only in the way, so it
  // stays on the stack unopened and the next Opens() writes it again.
  EXPECT_EQ(Remove(AttrBold), "\\/}}");
  EXPECT_EQ(stack.count, 1);
  EXPECT_EQ(stack.opened, 0) << "italic is pending";
  EXPECT_EQ(Opens(), "{\\itshape ");
  EXPECT_EQ(Remove(AttrSmall), "") << "an attribute that is not there";
  AttrPush(stack, AttrUnderline);
  EXPECT_EQ(Remove(AttrUnderline), "") << "never opened: removed without text";
  EXPECT_EQ(stack.count, 1);
}

TEST_F(AttributeStackTest, MathGroupsUseTheirMathTexts) {
  AttrPush(stack, AttrSuperscript);
  AttrPush(stack, AttrItalic);
  // The superscript writes "$^{{\rm " and italic, inside math, only the "}" that ends the upright
  // group, as math letters are italic anyway. Closing mirrors this: italic writes "{\rm " and the
  // superscript "}}$".
  EXPECT_EQ(Opens(), "$^{{\\rm }");
  // Counts from 1: the first group on the stack is the one that entered math. Zero means no math
  // is open.
  EXPECT_EQ(stack.mathStart, 1);
  EXPECT_EQ(CloseAll(), "{\\rm }}$");
  EXPECT_EQ(stack.mathStart, 0);
  EXPECT_EQ(stack.count, 2) << "closed groups stay, to reopen before the next text";
  EXPECT_EQ(Opens(), "$^{{\\rm }");
}

TEST_F(AttributeStackTest, DialectsDifferInItalicBoldAndSmallCaps) {
  ThisRun().AttributeTablePtr = AttributeTable209.data();
  for (int code : {AttrItalic, AttrBold, AttrSmallCaps}) AttrPush(stack, code);
  EXPECT_EQ(Opens(), "{\\it {\\bf {\\sc ");
  // Apart from the three codes pushed above, both tables must hold the same texts, so a change to
  // one table has to be made in the other.
  for (int code = 0; code < AttributeCodeCount; ++code) {
    if (code == AttrItalic || code == AttrBold || code == AttrSmallCaps) continue;
    EXPECT_STREQ(AttributeTable209[code].on, AttributeTable2e[code].on) << code;
    EXPECT_STREQ(AttributeTable209[code].off, AttributeTable2e[code].off) << code;
  }
}

TEST_F(AttributeStackTest, UnderlinesWithoutUlemNeedNoPackage) {
  struct Case {
    u32 version;
    PackageState ulem;
    const char* opens;
    const char* closes;
  } cases[] = {
      {Latex2e, WhenNeeded, "{\\itshape \\uuline{\\sout{\\uline{", "}}}\\/}"},
      {Latex2e, Refused, "{\\itshape \\underline{\\underline{\\StrikeOut{\\underline{", "}}}}\\/}"},
      {Latex209, Refused, "{\\it \\underline{\\underline{\\StrikeOut{\\underline{", "}}}}\\/}"},
      {Latex209, Used, "{\\it \\uuline{\\sout{\\uline{", "}}}\\/}"},
  };
  for (const Case& c : cases) {
    EditSettings().LatexVersion = c.version;
    ThisRun().PackageFlags[PackageUlem] = c.ulem;
    // Runs after the version and the ulem state are set, because the texts expected below depend
    // on both.
    SelectAttributeTable();
    // CloseAll() leaves the codes of the previous row on the stack, and pushing them again would
    // be refused as duplicates.
    AttrStackInit(stack);
    for (int code : {AttrItalic, AttrDoubleUnderline, AttrStrikeout, AttrUnderline}) AttrPush(stack, code);
    EXPECT_EQ(Opens(), c.opens) << c.version << " ulem " << static_cast<int>(c.ulem);
    EXPECT_EQ(CloseAll(), c.closes) << c.version << " ulem " << static_cast<int>(c.ulem);
  }
}

TEST_F(AttributeStackTest, UnderliningMarksUlemUnlessRefused) {
  struct Case {
    PackageState ulem;
    PackageState after;
  } cases[] = {{WhenNeeded, Used}, {Used, Used}, {Refused, Refused}};
  for (int code : {AttrDoubleUnderline, AttrStrikeout, AttrUnderline}) {
    for (const Case& c : cases) {
      ThisRun().PackageFlags[PackageUlem] = c.ulem;
      BoundReader bound;
      SwitchAttributeOn(bound.reader, code);
      EXPECT_EQ(ThisRun().PackageFlags[PackageUlem], c.after) << code << " from " << static_cast<int>(c.ulem);
      EXPECT_NE(AttrFind(bound.reader.Attributes, code), -1) << "pushed either way";
      // The stack marks it itself, whoever pushes the code.
      ThisRun().PackageFlags[PackageUlem] = c.ulem;
      AttrStackInit(stack);
      AttrPush(stack, code);
      EXPECT_EQ(ThisRun().PackageFlags[PackageUlem], c.after) << code << " pushed from " << static_cast<int>(c.ulem);
    }
  }
}

// Every code of the table, also those beyond WordPerfect's (typewriter, the titles, right to left),
// switches through the same action with its package marked.
TEST_F(AttributeStackTest, StartAndEndTakeEveryAttribute) {
  struct Case {
    AttributeCode code;
    Package package;  // PackageCount: none
    PackageState after;
  } cases[] = {
      {AttrTypewriter, PackageCount, WhenNeeded},
      {AttrSectionTitle, PackageCount, WhenNeeded},
      {AttrRightToLeft, PackageArabTex, Used},
      {AttrUnderline, PackageUlem, Used},
      {AttrRedline, PackageColor, Used},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    // A row may mark a package as Used, so each one begins with the starting states again.
    ThisRun().PackageFlags = StartPackageStates;
    BoundReader bound;
    bound.reader.MessageOut = nullptr;
    StartAttribute(bound.reader, c.code);
    EXPECT_NE(AttrFind(bound.reader.Attributes, c.code), -1);
    EXPECT_EQ(bound.Description(), "Attr " + std::to_string(c.code) + " On");
    if (c.package != PackageCount) {
      EXPECT_EQ(ThisRun().PackageFlags[c.package], c.after);
    }
    // Opens the group first, so that EndAttribute has to deal with an attribute that is really
    // open and not just pending.
    bound.OpenAttributes();
    EndAttribute(bound.reader, c.code);
    EXPECT_EQ(AttrFind(bound.reader.Attributes, c.code), -1);
    EXPECT_EQ(bound.Description(), "Attr " + std::to_string(c.code) + " Off");
  }
}

TEST_F(AttributeStackTest, LineNumberingLogsWhatItDid) {
  struct Case {
    u8 flag;
    PackageState lineno;
    const char* description;
    bool pushed;
  } cases[] = {
      {0x80, WhenNeeded, "Line Num:On", true},  // the bit 5.x keeps the switch in
      {1, WhenNeeded, "Line Num:On", true},
      {0, WhenNeeded, "Line Num:Off", false},
      {0x80, Refused, "!Line Num:On", false},
  };
  // Any of the nonzero flags here switches numbering on. With lineno refused the switch is still
  // logged, marked by "!", but nothing is pushed.
  for (const Case& c : cases) {
    ThisRun().PackageFlags[PackageLineno] = c.lineno;
    BoundReader bound;
    LineNumbering(bound.reader, c.flag);
    EXPECT_EQ(bound.Description(), c.description) << int{c.flag};
    EXPECT_EQ(AttrFind(bound.reader.Attributes, AttrLineNumbering) >= 0, c.pushed) << int{c.flag};
  }
}

TEST_F(AttributeStackTest, ScriptAttributesMarkTheirPackages) {
  AttrPush(stack, AttrHebrew);
  AttrPush(stack, AttrGeorgian);
  AttrPush(stack, AttrRightToLeft);
  EXPECT_EQ(ThisRun().PackageFlags[PackageCjHebrew], Used);
  EXPECT_EQ(ThisRun().PackageFlags[PackageMxedruli], Used);
  EXPECT_EQ(ThisRun().PackageFlags[PackageArabTex], Used);
}

TEST_F(AttributeStackTest, SwitchToMakesStacksEqual) {
  AttrPush(stack, AttrBold);
  AttrPush(stack, AttrItalic);
  AttrPush(stack, AttrSmall);
  Opens();
  AttributeStack target;
  AttrPush(target, AttrBold);
  AttrPush(target, AttrSuperscript);
  DynString out;
  AttrSwitchToStr(stack, target, out);
  // Bold is common to both stacks and stays open. Small closes with "}" and italic with "\/}",
  // then the superscript is added as pending, which leaves two codes and one opened group.
  EXPECT_STREQ(out.Text(), "}\\/}");
  ASSERT_EQ(stack.count, 2);
  EXPECT_EQ(stack.opened, 1);
  EXPECT_EQ(stack.codes[1], AttrSuperscript);
  EXPECT_EQ(stack.mathStart, 0) << "the superscript is pending: no math yet";
  EXPECT_EQ(Opens(), "$^{{\\rm ") << "a pending superscript enters math when it opens";
  EXPECT_EQ(stack.mathStart, 2);
}

TEST_F(AttributeStackTest, HandlersReadTheirCodesAndRefuseStrangeOnes) {
  TempFile text;
  TempFile log;
  TempFile messages;
  TestReader reader;
  reader.TextStream = text.get();
  reader.LogStream = log.get();
  reader.MessageOut = messages.get();
  // Without its high bit 0x85 is 5, the superscript, and 0x88 below is 8, italic. 0x30 has no high
  // bit to drop and is refused as 48.
  SwitchAttributeOn(reader, 0x85);
  EXPECT_NE(AttrFind(reader.Attributes, AttrSuperscript), -1);
  EXPECT_STREQ(reader.ObjectDescription, "Attr 5 On");
  SwitchAttributeOn(reader, 0x88);
  EXPECT_NE(AttrFind(reader.Attributes, AttrItalic), -1) << "the high bit is ignored";
  SwitchAttributeOn(reader, 0x30);
  EXPECT_EQ(reader.Attributes.count, 2);
  EXPECT_EQ(messages.Contents(), "\nWarning: Strange attribute 48!");
  SwitchAttributeOn(reader, AttrRedline);
  EXPECT_EQ(ThisRun().PackageFlags[PackageColor], Used);
  ThisRun().PackageFlags[PackageColor] = Refused;
  SwitchAttributeOn(reader, AttrRedline + 0);
  AttrEmitOpens(reader.Attributes, reader.TextStream);
  SwitchAttributeOff(reader, AttrSuperscript);
  // Redline, pushed twice, appears once. Removing the superscript closes redline with "}", italic
  // with "{\rm " and itself with "}}$"; the two others are left pending, so nothing is reopened in
  // the text yet.
  EXPECT_EQ(text.Contents(), "$^{{\\rm }\\textcolor{red}{}{\\rm }}$");
}

TEST(FontFlagsTest, SwitchesForSizeAndAppearance) {
  // This test has no fixture to prepare the settings, and the colour row needs a version other
  // than LaTeX 2.09.
  ResetSettings();
  struct Case {
    u16 flags;
    const char* latex;
  } cases[] = {{0x0, ""}, {0x1 | 0x4, "\\LARGE"}, {0x8 | 0x100, "\\small\\it"}, {0x1000 | 0x8000, "\\bf\\sc"},
               {0x400, "\\color{red}"}};
  for (const Case& c : cases) EXPECT_STREQ(FontFlagsToLatex(c.flags).Text(), c.latex) << c.flags;
  EditSettings().LatexVersion = Latex209;
  EXPECT_STREQ(FontFlagsToLatex(0x400).Text(), "") << "no colour in LaTeX 2.09";
}

}  // namespace
