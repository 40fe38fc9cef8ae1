/*
 * Checks the text that labels, references and index entries put around a key, and the letter-only
 * names made from numbers. The mark cases run a begin function, write the key and run the matching
 * end function on a fresh reader, then compare the output, the line state left behind and the
 * run's index flag. The name cases need no reader or run state.
 */
#include "core/Labels.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "core/DocumentReader.h"
#include "core/RunState.h"
#include "tests/support/BoundReader.h"
#include "tests/support/FreshRun.h"

namespace {

using KeyedMarksTest = FreshRunTest;

// Each mark around the key "k", on an empty line and after text: the blanks that keep it apart from
// the text, the line state it leaves and whether the index package is needed.
TEST_F(KeyedMarksTest, BlanksLineStateAndIndex) {
  struct Case {
    const char* name;
    std::function<void(DocumentReader&)> begin, end;
    LineStatus before;
    // A label gets a leading blank only after text, while both references get one even on an empty
    // line.
    const char* text;
    LineStatus after;
    bool index;
  } cases[] = {
      {"label on an empty line", BeginLabel, EndLabel, LineStatus::Empty, "\\label{k}", LineStatus::InTableRow, false},
      {"label after text", BeginLabel, EndLabel, LineStatus::HasText, " \\label{k}", LineStatus::HasText, false},
      {"label after a centred line", BeginLabel, EndLabel, LineStatus::AfterCentring, "\\label{k}",
       LineStatus::AfterCentring, false},
      {"page reference", [](DocumentReader& r) { BeginReference(r, ReferenceKind::Page); }, EndReference,
       LineStatus::Empty, " \\pageref{k}", LineStatus::HasText, false},
      {"number reference", [](DocumentReader& r) { BeginReference(r, ReferenceKind::Number); }, EndReference,
       LineStatus::Empty, " \\ref{k}", LineStatus::HasText, false},
      {"index entry", BeginIndexEntry, EndIndexEntry, LineStatus::Empty, "\\index{k}", LineStatus::HasText, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The run outlives each pass of the loop, so a flag set by one case would otherwise show up in
    // the next.
    ThisRun().IndexUsed = 0;
    BoundReader bound;
    bound.reader.LineState = c.before;
    c.begin(bound.reader);
    // The key goes straight to the stream, so any change of line state comes from the begin and
    // end functions.
    std::fputs("k", bound.reader.TextStream);
    c.end(bound.reader);
    EXPECT_EQ(bound.Text(), c.text);
    EXPECT_EQ(bound.reader.LineState, c.after);
    EXPECT_EQ(ThisRun().IndexUsed != 0, c.index);
  }
}

// Names count like spreadsheet columns, with no zero digit: 26 one-letter names take 0 to 25, 676
// two-letter names take 26 to 701, and 702 starts "aaa". A negative number gives the same name as
// 0.
TEST(LabelsTest, LettersOnlyAndNeverRepeated) {
  struct Case {
    int n;
    char first;
    const char* label;
  } cases[] = {{0, 'a', "a"}, {25, 'a', "z"}, {26, 'a', "aa"}, {27, 'a', "ab"}, {51, 'a', "az"}, {52, 'a', "ba"},
               {701, 'a', "zz"}, {702, 'a', "aaa"}, {0, 'A', "A"}, {26, 'A', "AA"}, {-5, 'a', "a"}};
  for (const Case& c : cases) EXPECT_STREQ(LetterLabel(c.n, c.first).Text(), c.label) << c.n;
  // The largest 32-bit int: adding one to it in int arithmetic would overflow.
  EXPECT_STREQ(LetterLabel(2147483647, 'a').Text(), "fxshrxx");
}

}  // namespace
