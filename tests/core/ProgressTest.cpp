#include "core/Progress.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "tests/support/TempFile.h"

namespace {

constexpr const char* Prompt = "\nConverting-percentage: ";

// A display that writes into a temporary file, with the verbosity put back afterwards.
class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedVerbosity_ = EditSettings().Verbosity;
    EditSettings().Verbosity = 1;
    progress_.SetOutput(out_.get());
  }
  void TearDown() override { EditSettings().Verbosity = savedVerbosity_; }

  // What was written since the last call: the walks write thousands of updates, so only the new
  // bytes are read.
  std::string Written() {
    std::string fresh = out_.From(seen_);
    seen_ += static_cast<long>(fresh.size());
    return fresh;
  }

  TempFile out_;
  PercentProgress progress_;
  long seen_ = 0;
  i8 savedVerbosity_ = 0;
};

TEST_F(ProgressTest, StartPrintsCaptionAndPrompt) {
  progress_.ProgressStart(0, 100, "First pass WPG:");
  EXPECT_EQ(Written(), std::string("First pass WPG:") + Prompt);
  progress_.ProgressStart(0, 100, nullptr);
  EXPECT_EQ(Written(), Prompt);
}

TEST_F(ProgressTest, PercentagesOfPositions) {
  struct Case {
    int start;
    int end;
    int position;
    const char* shown;
  } cases[] = {
      {0, 1000, 999, " 99%"},   // halved once: divisor 500
      {0, 1023, 1022, "100%"},  // halved once: 511 * 100 / 511, where unscaled it is 99
      {0, 512, 511, " 99%"},    // halved once: 255 * 100 / 256
      {0, 511, 510, " 99%"},    // not halved
      {1000, 3000, 2000, " 50%"},
      {10, 10, 10, "  0%"},  // an empty range divides by 1
      {10, 10, 11, "100%"},
      {100, 200, 50, "  0%"},   // before the start
      {0, 100, 250, "100%"},    // past the end
      {200, 100, 150, "  0%"},  // a backwards range
      {200, 100, 250, "100%"},
      {0, INT_MAX, INT_MAX, "100%"},
      {0, INT_MAX, INT_MAX / 2, " 49%"},
      {INT_MIN, INT_MAX, 0, " 50%"},  // a range wider than an int
      {INT_MIN, INT_MAX, INT_MAX, "100%"},
      {0, 100, INT_MIN, "  0%"},
  };
  for (const Case& c : cases) {
    PercentProgress progress;
    progress.SetOutput(out_.get());
    progress.ProgressStart(c.start, c.end, nullptr);
    Written();
    progress.ProgressUpdate(c.position);
    EXPECT_EQ(Written(), c.shown) << c.start << ".." << c.end << " at " << c.position;
  }
}

TEST_F(ProgressTest, UpdatesPrintOnlyChanges) {
  progress_.ProgressStart(0, 200, "Second pass:");
  Written();
  progress_.ProgressUpdate(0);
  progress_.ProgressUpdate(1);  // still 0 %
  EXPECT_EQ(Written(), "  0%");
  progress_.ProgressUpdate(2);
  progress_.ProgressUpdate(3);
  EXPECT_EQ(Written(), "\b\b\b\b  1%");
  progress_.ProgressUpdate(-50);
  EXPECT_EQ(Written(), "\b\b\b\b  0%");
  progress_.ProgressUpdate(-60);  // shows 0 % as well
  progress_.ProgressUpdate(200);
  progress_.ProgressUpdate(400);
  EXPECT_EQ(Written(), "\b\b\b\b100%");
}

// A reader that calls for every byte, forwards or seeking back, sees at each position the
// percentage that position alone gives, however the range is scaled.
TEST_F(ProgressTest, EveryPositionOfAWalkShowsItsOwnPercentage) {
  struct Range {
    int start, end;
  } ranges[] = {{37, 1237}, {0, 511}, {-300, 5}, {1000, 1001}};
  for (const Range& r : ranges) {
    std::vector<int> walk;
    for (int p = r.start - 3; p <= r.end + 3; ++p) walk.push_back(p);
    for (int p = r.end + 3; p >= r.start - 3; p -= 7) walk.push_back(p);
    progress_.ProgressStart(r.start, r.end, nullptr);
    std::string shown;
    for (int position : walk) {
      progress_.ProgressUpdate(position);
      const std::string fresh = Written();
      if (!fresh.empty()) shown = fresh.substr(fresh.size() - 4);
      PercentProgress alone;
      alone.SetOutput(out_.get());
      alone.ProgressStart(r.start, r.end, nullptr);
      Written();
      alone.ProgressUpdate(position);
      const std::string want = Written();
      ASSERT_EQ(shown, want) << r.start << ".." << r.end << " at " << position;
    }
  }
}

TEST_F(ProgressTest, SetShowsUnlessAlreadyShown) {
  progress_.ProgressStart(0, 100, nullptr);
  Written();
  progress_.ProgressSet(100);
  EXPECT_EQ(Written(), "100%");
  progress_.ProgressSet(100);
  progress_.ProgressSet(150);
  progress_.ProgressUpdate(100);
  EXPECT_EQ(Written(), "");
  progress_.ProgressSet(-5);
  EXPECT_EQ(Written(), "\b\b\b\b  0%");
  progress_.ProgressSet(42);
  EXPECT_EQ(Written(), "\b\b\b\b 42%");
}

TEST_F(ProgressTest, EndErasesOnceAndForgetsTheValue) {
  progress_.ProgressStart(0, 100, nullptr);
  Written();
  progress_.ProgressEnd();
  EXPECT_EQ(Written(), "") << "nothing shown, nothing erased";
  progress_.ProgressUpdate(50);
  progress_.ProgressEnd();
  EXPECT_EQ(Written(), " 50%\b\b\b\b");
  progress_.ProgressEnd();
  EXPECT_EQ(Written(), "");
  // The same value again is shown afresh, without backing over anything.
  progress_.ProgressUpdate(50);
  EXPECT_EQ(Written(), " 50%");
  progress_.ProgressEnd();
  Written();
  progress_.ProgressSet(50);
  EXPECT_EQ(Written(), " 50%");
}

TEST_F(ProgressTest, ShowWithoutValuePrintsNothing) {
  progress_.ProgressShow();
  progress_.ProgressStart(0, 10, nullptr);
  Written();
  progress_.ProgressShow();
  EXPECT_EQ(Written(), "");
  progress_.ProgressUpdate(5);
  Written();
  progress_.ProgressShow();
  EXPECT_EQ(Written(), "\b\b\b\b 50%");
}

TEST_F(ProgressTest, RestartNeverBacksOverTheCaption) {
  progress_.ProgressStart(0, 100, "First pass:");
  progress_.ProgressUpdate(30);
  Written();
  progress_.ProgressStart(0, 10, "Second pass:");
  progress_.ProgressUpdate(3);
  EXPECT_EQ(Written(), std::string("Second pass:") + Prompt + " 30%");
}

TEST_F(ProgressTest, QuietVerbositiesPrintNothing) {
  for (i8 verbosity : {i8{0}, i8{-1}}) {
    EditSettings().Verbosity = verbosity;
    PercentProgress progress;
    progress.SetOutput(out_.get());
    progress.ProgressStart(0, 100, "First pass:");
    progress.ProgressUpdate(50);
    progress.ProgressSet(100);
    progress.ProgressEnd();
    EXPECT_EQ(Written(), "") << "verbosity " << static_cast<int>(verbosity);
  }
}

}  // namespace
