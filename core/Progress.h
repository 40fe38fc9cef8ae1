#pragma once
// The percentage of a pass that is done, rewritten in place on the console: every document reader
// shows its position in the input during pass 1, and pass 2 the lines it has written. Whoever
// writes a warning in between first erases the shown value with ProgressEnd.
#include <cstdio>

#include "utils/typedfs.h"

class PercentProgress {
 public:
  // Prints the caption (may be null) on a line of its own and "Converting-percentage: " after it,
  // when Verbosity > 0; positions from start to end then count as 0 % to 100 %.
  void ProgressStart(int start, int end, const char* caption);
  // Shows the percentage of position when it differs from the one shown; positions outside the
  // range show as 0 % or 100 %. Readers call it for every byte: a position that gives the
  // percentage last computed costs two comparisons.
  void ProgressUpdate(int position) {
    if (position < low_ || position >= high_) Recompute(position);
  }
  // Shows percentage (held to 0..100) unless it is already shown.
  void ProgressSet(int percentage);
  // Prints the current percentage, over the one shown if there is one.
  void ProgressShow();
  // Backs the cursor over the shown value, so that the next output overwrites it.
  void ProgressEnd();

  // Where the display goes, and whether percentages are rewritten there. Unless set (null sets it
  // back), it goes to the console stream as ProgressStart finds it, with percentages only when
  // that is a terminal: into a log or a pipe only the captions are written, not a hundred
  // numbers and backspaces.
  void SetOutput(FILE* stream, bool percentages = true) {
    chosen_ = stream;
    output_ = stream;
    percentages_ = percentages;
  }

 private:
  void Recompute(int position);

  FILE* chosen_ = nullptr;
  FILE* output_ = nullptr;
  bool percentages_ = false;
  int divisor_ = 100;   // the range after scaling; never 0
  int shift_ = 0;       // halvings applied to the range and to every position
  int start_ = 0;       // the position of 0 %
  int last_ = -1;       // the percentage shown or last computed; -1 when none
  i64 low_ = 0;         // the positions that give last_: from low_ up to high_ (empty when none)
  i64 high_ = 0;
  bool shown_ = false;  // a percentage stands on the console
};
