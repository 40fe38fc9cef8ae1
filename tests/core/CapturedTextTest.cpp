#include "core/CapturedText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/BoundReader.h"

namespace {

// Captures follow each other (a table every few paragraphs) and nest (a table in a cell): each gives
// exactly the text written while it lived, whether its memory is new or given back by the one
// before, and a large one as much as a small one; the stream is the reader's own again after each.
TEST(CapturedTextTest, EachCaptureGivesItsOwnText) {
  BoundReader b;
  DocumentReader& r = b.reader;
  FILE* const stream = r.TextStream;
  const std::string large(100000, 'q');
  const std::string texts[] = {"first table", "x", "", large, "after the large one", "y"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.size());
    CapturedText captured(r);
    ASSERT_TRUE(captured.Capturing());
    std::fputs(text.c_str(), r.TextStream);
    EXPECT_EQ(captured.Offset(), text.size());
    EXPECT_EQ(captured.Take(), text);
    EXPECT_EQ(r.TextStream, stream);
    EXPECT_EQ(captured.Take(), "");
  }
  {
    CapturedText outer(r);
    std::fputs("outer ", r.TextStream);
    {
      CapturedText inner(r);
      std::fputs("inner", r.TextStream);
      EXPECT_EQ(inner.Take(), "inner");
    }
    std::fputs("again", r.TextStream);
    EXPECT_EQ(outer.Take(), "outer again");
  }
  // A capture that ends without Take leaves nothing behind in the next one.
  { CapturedText dropped(r); std::fputs("dropped", r.TextStream); }
  CapturedText next(r);
  std::fputs("z", r.TextStream);
  EXPECT_EQ(next.Take(), "z");
  std::fputs("own", r.TextStream);
  EXPECT_EQ(b.Text(), "own");
}

}  // namespace
