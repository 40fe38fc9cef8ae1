#pragma once
// A damaged document can hold the same fault hundreds of thousands of times, and a console that
// repeats one message for each of them hides everything else. Every message goes through
// PutMessage, PutMessageV or PutMessageText, which show the first MessageRepeatLimit messages of
// each kind; the rest are counted and named in one summary line at the end.
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

constexpr long MessageRepeatLimit = 20;

// The kinds of message a run has met and how often each came, in the order they were first met.
struct MessageTally {
  struct KindCount {
    std::string kind;
    bool named;  // a short name of the caller's, not the message's own text
    long count;
  };
  struct KindHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::vector<KindCount> kinds;
  std::unordered_map<std::string, std::size_t, KindHash, std::equal_to<>> index;
};

// Counts one message of the kind (a short fixed text that names it) and tells whether it may still
// be shown. For messages of several writes, or several texts that count as one kind.
bool ShowMessageOfKind(const char* kind);

// Writes a message to the stream (nothing when there is none) unless MessageRepeatLimit messages of
// its kind were written already; then it is only counted. The kind is the message's text before its
// values are put in, as the catalogue gives it: whoever writes a message, it is held back.
void PutMessage(FILE* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void PutMessageV(FILE* out, const char* format, va_list args) __attribute__((format(printf, 2, 0)));
// A message without values, its text its kind.
void PutMessageText(FILE* out, const char* text);

// Writes one line for every kind that had messages held back, then forgets all counts.
void ReportHiddenMessages(FILE* messages);
