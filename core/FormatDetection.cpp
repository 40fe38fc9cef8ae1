/*
 * Finds the input's format by running the registered checks in order over the same view.
 * RunFormatChecks lets them write into a candidate record and copies it to the caller's record
 * only on a hit that counts; the last-resort checks follow when no other scored. DetectFormat
 * turns the outcome into a number or ends the program.
 */
#include "core/FormatDetection.h"

#include <algorithm>
#include <utility>

#include "core/ExitProgram.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/ReaderRegistry.h"
#include "core/RunState.h"

std::vector<FormatCheckEntry> FormatCheckTable() {
  std::vector<FormatCheckEntry> table;
  for (const ReaderRegistration* node = ReaderRegistrationList; node != nullptr; node = node->Next()) {
    const ReaderRow& row = node->Row();
    if (row.check == nullptr || row.order == NotChecked) continue;
    // Rows are matched by the check's function, so a check shared by several readers runs once, at
    // the lowest order given.
    auto known = std::find_if(table.begin(), table.end(),
                              [&row](const FormatCheckEntry& entry) { return entry.check == row.check; });
    if (known == table.end()) {
      table.push_back({row.check, row.order});
    } else {
      known->order = std::min(known->order, row.order);
    }
  }
  // Stable, so checks of equal order stay in the order of the registration list, which then
  // decides a tie.
  std::stable_sort(table.begin(), table.end(),
                   [](const FormatCheckEntry& a, const FormatCheckEntry& b) { return a.order < b.order; });
  return table;
}

namespace {
// The input whose pages the checks may give back, for the time of one detection.
class DetectionPages {
 public:
  // The previous value is kept and put back by the destructor, whichever return ends the
  // detection.
  explicit DetectionPages(const MappedInput* pages) : outer_(std::exchange(ThisRun().DetectionInput, pages)) {}
  ~DetectionPages() { ThisRun().DetectionInput = outer_; }
  DetectionPages(const DetectionPages&) = delete;
  DetectionPages& operator=(const DetectionPages&) = delete;

 private:
  const MappedInput* outer_;
};
}  // namespace

DetectionResult RunFormatChecks(ByteView& input, FormatInfo* record, const MappedInput* pages) {
  if (record == nullptr) return DetectionResult::NotDetected;
  const DetectionPages scope(pages);
  *record = FormatInfo();
  record->longName = "Unknown type";
  record->score = -1.0F;
  if (input.Size() == 0) return DetectionResult::NotDetected;

  const std::vector<FormatCheckEntry> checks = FormatCheckTable();
  // The table is sorted, so this splits it in two; without last-resort checks it is the end, and
  // the second loop runs zero times.
  const auto lastResort = std::find_if(checks.begin(), checks.end(),
                                       [](const FormatCheckEntry& entry) { return entry.order >= LastResortOrder; });
  // Every check starts from no version and no document start: a format that names no version must
  // not be reported with the version of a check that looked at the file before it.
  FormatInfo candidate = *record;
  int best = -1;
  for (auto entry = checks.begin(); entry != lastResort; ++entry) {
    candidate.documentStart = 0;
    candidate.version = 0;
    int score = entry->check(input, &candidate);
    // Looked at before the score, so a check can end the run even with a score of 0.
    if (candidate.endsRun) {
      *record = candidate;
      record->score = static_cast<float>(score);
      return DetectionResult::UnconvertedWpType;
    }
    if (score <= 0) continue;
    // Compared with the best so far: scores 1, 2, 2 keep the second check and warn at the third,
    // while 1, 1, 2 warn at the second although the third wins.
    if (score == best) {
      if (ThisRun().MessageStream != nullptr) {
        PutMessage(ThisRun().MessageStream, _("\nWarning: two file formats hit %s and %s, please use -FORCE."),
                   record->readerName, candidate.readerName);
      }
    } else if (score > best) {
      best = score;
      *record = candidate;
      record->score = static_cast<float>(score);
    }
  }
  if (best <= 0) {
    bool found = false;
    for (auto entry = lastResort; entry != checks.end() && !found; ++entry) {
      candidate.documentStart = 0;
      candidate.version = 0;
      found = entry->check(input, &candidate) > 0;
    }
    // The record still holds its reset values here, as the misses wrote only to the candidate.
    if (!found) return DetectionResult::NotDetected;
    *record = candidate;
    // Below 1, the lowest score a hit of the ordinary checks can have.
    record->score = 0.5F;
  }
  // Needed even for a start of 0, since a check may have left the cursor elsewhere.
  input.Seek(record->documentStart);
  return DetectionResult::Detected;
}

int DetectFormat(ByteView& input, FormatInfo* record, const MappedInput* pages) {
  DetectionResult result = RunFormatChecks(input, record, pages);
  if (result == DetectionResult::UnconvertedWpType) ExitProgram(ExitUnconvertedWpType, record->longName, record);
  return result == DetectionResult::Detected ? 1 : 0;
}
