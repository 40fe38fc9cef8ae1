#include "core/Progress.h"

#include <unistd.h>

#include <algorithm>
#include <limits>

#include "core/Messages.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "utils/typedfs.h"

namespace {

// Four backspaces step back over a shown "%3d%%".
constexpr const char* EraseShown = "\b\b\b\b";

}  // namespace

void PercentProgress::ProgressStart(int start, int end, const char* caption) {
  if (chosen_ == nullptr) {
    output_ = ThisRun().ConsoleStream;
    percentages_ = isatty(fileno(output_)) == 1;
  }
  start_ = start;
  // The range is taken in 64 bits, since end - start of two ints may not fit one. Halving it down
  // to at most 511 keeps (position - start) >> shift times 100 far inside an int for any file
  // size. A range that is empty or backwards has nothing to scale: every position then shows 0 %
  // or 100 %.
  i64 range = std::max<i64>(static_cast<i64>(end) - start, 1);
  shift_ = 0;
  while (range > 511) {
    range >>= 1;
    ++shift_;
  }
  divisor_ = static_cast<int>(range);
  // The new caption starts a new line, so nothing shown before may be backed over.
  last_ = -1;
  low_ = high_ = 0;
  shown_ = false;
  if (Setting().Verbosity > 0) {
    if (caption != nullptr) std::fputs(caption, output_);
    std::fputc('\n', output_);
    std::fputs(_("Converting-percentage: "), output_);
    std::fflush(output_);
  }
}

void PercentProgress::Recompute(int position) {
  if (Setting().Verbosity <= 0) return;
  // Positions may lie outside the range (a reader that seeks back, a file longer than it said), so
  // the arithmetic runs in 64 bits and the result is held to what "%3d" can show.
  i64 scaled = (static_cast<i64>(position) - start_) >> shift_;
  int percentage = static_cast<int>(std::clamp<i64>(scaled * 100 / divisor_, 0, 100));
  // The percentage is p from the first scaled position of at least p * divisor / 100 up to the
  // first of the next one; 0 % reaches down, 100 % up, without end.
  auto firstOf = [this](i64 p) { return start_ + (((p * divisor_ + 99) / 100) << shift_); };
  low_ = percentage == 0 ? std::numeric_limits<i64>::min() : firstOf(percentage);
  high_ = percentage == 100 ? std::numeric_limits<i64>::max() : firstOf(percentage + 1);
  // Readers call for every object; the console is written only when the value changes.
  if (percentage == last_) return;
  last_ = percentage;
  ProgressShow();
}

void PercentProgress::ProgressSet(int percentage) {
  if (Setting().Verbosity <= 0) return;
  percentage = std::clamp(percentage, 0, 100);
  if (percentage == last_ && shown_) return;
  last_ = percentage;
  low_ = high_ = 0;
  ProgressShow();
}

void PercentProgress::ProgressShow() {
  if (last_ < 0 || !percentages_ || output_ == nullptr) return;  // nothing computed yet, or no place to show it
  if (shown_) std::fputs(EraseShown, output_);
  std::fprintf(output_, "%3d%%", last_);
  std::fflush(output_);
  shown_ = true;
}

void PercentProgress::ProgressEnd() {
  if (shown_ && output_ != nullptr) {
    std::fputs(EraseShown, output_);
    // A warning to the message stream follows; the console must have the backspaces first.
    std::fflush(output_);
  }
  shown_ = false;
  last_ = -1;
  low_ = high_ = 0;
}
