#pragma once
// A damaged document can hold the same fault hundreds of thousands of times, and a console that
// repeats one message for each of them hides everything else. The message stream shows the first
// MessageRepeatLimit messages of each kind; the rest are counted and named in one summary line.
#include <array>
#include <cstdio>

constexpr long MessageRepeatLimit = 20;

// The kinds of message a run has met and how often each came. Few kinds repeat; one more kind than
// there is room for is simply not held back.
struct MessageTally {
  struct KindCount {
    const char* kind;
    long count;
  };
  std::array<KindCount, 32> kinds{};
  int used = 0;
};

// Counts one message of the kind (a short fixed text that names it) and tells whether it may still
// be shown.
bool ShowMessageOfKind(const char* kind);

// Writes one line for every kind that had messages held back, then forgets all counts.
void ReportHiddenMessages(FILE* messages);
