// The scopes of nested, scanned and switched text: whatever way a walk leaves them, the mode it ran
// in and, for a look ahead, the cursor come back as they stood.
#include "core/NestedText.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/support/BoundReader.h"

namespace {

// A walk over the input in scan mode that stops at the first 'x', the way a look ahead stops at
// the end of a table's first row; returns from inside the scope.
bool ScanToX(DocumentReader& reader, bool lookAhead) {
  std::optional<ScannedText> scan;
  if (lookAhead) scan.emplace(reader, reader.Input);
  else scan.emplace(reader);
  while (!reader.Input.AtEnd()) {
    EXPECT_EQ(reader.NestingMode, Nesting::Scan);
    if (reader.Input.U8() == 'x') return true;
  }
  return false;
}

TEST(ScannedTextTest, PutsBackModeAndCursorOnEveryWayOut) {
  struct Case {
    const char* name;
    Nesting outer;
    bool lookAhead;
    const char* input;
    long expectedPosition;  // from position 1
  };
  const Case cases[] = {
      {"look ahead left at a stop", Nesting::Main, true, "ab x cd", 1},
      {"look ahead run to the end", Nesting::Main, true, "abcd", 1},
      {"look ahead inside a nested text", Nesting::Text, true, "ab x cd", 1},
      {"text left out stays stepped over", Nesting::Main, false, "ab x cd", 4},
      {"text left out inside an index entry", Nesting::Keys, false, "abcd", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoundReader bound(c.input);
    DocumentReader& reader = bound.reader;
    reader.NestingMode = c.outer;
    reader.Input.Seek(1);
    ScanToX(reader, c.lookAhead);
    EXPECT_EQ(reader.NestingMode, c.outer);
    EXPECT_EQ(bound.InputPosition(), c.expectedPosition);
  }
}

TEST(ScannedTextTest, LeftEarlyRestoresOnce) {
  BoundReader bound("abcdef");
  DocumentReader& reader = bound.reader;
  {
    ScannedText scan(reader, reader.Input);
    reader.Input.Skip(3);
    scan.Leave();
    EXPECT_EQ(bound.InputPosition(), 0);
    // What follows the scope's end is the caller's own walk: the scope's end does not undo it.
    reader.Input.Skip(2);
    reader.NestingMode = Nesting::Text;
  }
  EXPECT_EQ(bound.InputPosition(), 2);
  EXPECT_EQ(reader.NestingMode, Nesting::Text);
}

TEST(NestedTextTest, OwnModeFromTheStartAndTheOuterOneAfter) {
  BoundReader bound;
  DocumentReader& reader = bound.reader;
  reader.NestingMode = Nesting::Text;
  {
    NestedText entry(reader, NestedText::EmptyAttributes, Nesting::Keys);
    EXPECT_EQ(reader.NestingMode, Nesting::Keys);
    EXPECT_EQ(entry.OuterMode(), Nesting::Text);
    EXPECT_EQ(reader.NestingDepth, 1);
  }
  EXPECT_EQ(reader.NestingMode, Nesting::Text);
  EXPECT_EQ(reader.NestingDepth, 0);
}

// One code handled in keys mode inside the text; the handler returns from inside the scope when
// the code ends the walk.
bool HandleInKeys(DocumentReader& reader, u8 code) {
  const ModeSwitch keys(reader, Nesting::Keys);
  EXPECT_EQ(reader.NestingMode, Nesting::Keys);
  if (code == 'x') return false;
  reader.Describe("%c", code);
  return true;
}

TEST(ModeSwitchTest, PutsBackTheModeOfTheTextAroundOnEveryWayOut) {
  for (const Nesting outer : {Nesting::Text, Nesting::Scan, Nesting::Main}) {
    BoundReader bound("ab x");
    DocumentReader& reader = bound.reader;
    reader.NestingMode = outer;
    while (!reader.Input.AtEnd() && HandleInKeys(reader, reader.Input.U8())) EXPECT_EQ(reader.NestingMode, outer);
    EXPECT_EQ(reader.NestingMode, outer);
  }
}

}  // namespace
