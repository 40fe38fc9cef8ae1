/*
 * Counts messages by kind in the run's tally and drops those past MessageRepeatLimit. The put
 * functions take the unexpanded format or the text itself as the kind, ShowMessageOfKind a name
 * from its caller. ReportHiddenMessages sums up what was dropped, then empties the tally.
 */
#include "core/MessageLimit.h"

#include <cstring>

#include "core/Messages.h"
#include "core/RunState.h"

namespace {

// Counts one message of the kind; true while it may be shown.
bool CountKind(std::string_view kind, bool named) {
  MessageTally& tally = ThisRun().Messages;
  const auto found = tally.index.find(kind);
  if (found != tally.index.end()) return ++tally.kinds[found->second].count <= MessageRepeatLimit;
  // The size before push_back is the new entry's position; after it, the index would point one too
  // far.
  tally.index.emplace(std::string(kind), tally.kinds.size());
  tally.kinds.push_back({std::string(kind), named, 1});
  return true;
}

// A message's text as the summary names it: its first line, without the line ends before it.
std::string KindLine(const std::string& text) {
  std::size_t start = text.find_first_not_of("\n ");
  if (start == std::string::npos) return std::string();
  const std::size_t end = text.find('\n', start);
  // "\n Bad tag\nmore" gives "Bad tag".
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

bool ShowMessageOfKind(const char* kind) { return CountKind(kind, true); }

void PutMessageV(FILE* out, const char* format, va_list args) {
  // The null tests come first, so that a message with nowhere to go uses up no count.
  if (out == nullptr || format == nullptr || !CountKind(format, false)) return;
  std::vfprintf(out, format, args);
}

void PutMessage(FILE* out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  PutMessageV(out, format, args);
  va_end(args);
}

void PutMessageText(FILE* out, const char* text) {
  if (out == nullptr || text == nullptr || !CountKind(text, false)) return;
  std::fputs(text, out);
}

void ReportHiddenMessages(FILE* messages) {
  MessageTally& tally = ThisRun().Messages;
  for (const MessageTally::KindCount& kind : tally.kinds) {
    const long hidden = kind.count - MessageRepeatLimit;
    if (hidden <= 0 || messages == nullptr) continue;
    // A format is shown unexpanded, its "%" signs passing through "%s" as plain text.
    const std::string shown = kind.named ? std::string(_(kind.kind.c_str())) : KindLine(kind.kind);
    std::fprintf(messages, _("\nInfo: %ld more messages \"%s\" were not shown."), hidden, shown.c_str());
  }
  tally.kinds.clear();
  tally.index.clear();
}
