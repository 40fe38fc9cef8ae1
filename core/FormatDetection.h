#pragma once
// What the input is: the checks of the reader list look at the first bytes of the input, each fills
// a detection record (long name, reader name, extension, version, document start) and gives a score;
// the strictly highest positive score wins, and its reader name picks the reader.
//
// Detection only reads, and only through the bounded view of the whole input, so no check reads
// past its end. Every check leaves the view's cursor where it found it (a MathType equation hit is
// the one exception: it leaves the cursor at the equation data, where the later checks then look).
#include <cstring>
#include <vector>

#include "core/FormatInfo.h"
#include "utils/ByteView.h"
#include "utils/typedfs.h"

class MappedInput;

// One check on the whole input, its cursor where the checks have come to: fills the record as far
// as it gets and returns its score, 0 when the input is not its format.
using FormatCheck = int (*)(ByteView& input, FormatInfo* record);

// A check's place in detection, which each row of the reader list gives with its check: the checks
// run by increasing order, and on equal scores the earlier one wins. Rows that share a check give it
// one order; a row of order NotChecked takes no part (its check only serves a reader forced onto a
// file).
constexpr int NotChecked = 0;
// The checks of this order and above run only when none before them scored, one after the other
// until one hits, and their hit scores below any other: their formats are what is left when nothing
// else fits.
constexpr int LastResortOrder = 1000;

struct FormatCheckEntry {
  FormatCheck check;
  int order;
};

// The checks of the reader list in the order detection runs them, each once.
std::vector<FormatCheckEntry> FormatCheckTable();

// How a run of the checks ended.
enum class DetectionResult {
  NotDetected,        // no check scored; the record says "Unknown type"
  Detected,           // the record holds the winner and the cursor stands at its document start
  UnconvertedWpType,  // a WordPerfect file of a type that ends the run; the record names the type
};

// Resets the record ("Unknown type", no reader, score -1) and runs every check on the input; a tie
// between the best scores is reported on MessageStream and the earlier check kept. An empty input
// only resets the record. Never ends the program, so that callers and tests can look at a
// WordPerfect file type that stops the run.
// pages, when given, owns the bytes of the input: the memory of what a check searched through is given
// back as it goes, so that detecting a long file takes no more than a short one.
DetectionResult RunFormatChecks(ByteView& input, FormatInfo* record, const MappedInput* pages = nullptr);

// RunFormatChecks for the program: 1 when a format was detected (the cursor then stands at the
// record's document start), 0 otherwise. A WordPerfect file of a type that no reader converts ends
// the run with ExitUnconvertedWpType and the type's name.
int DetectFormat(ByteView& input, FormatInfo* record, const MappedInput* pages = nullptr);

// True when the input holds the given bytes at its cursor: the test of a check by signature.
template <std::size_t N>
bool HasSignature(const ByteView& input, const char (&signature)[N]) {
  constexpr std::size_t length = N - 1;  // without the terminating NUL
  return input.Has(length) && std::memcmp(input.Rest().Bytes().data(), signature, length) == 0;
}
