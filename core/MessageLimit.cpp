#include "core/MessageLimit.h"

#include <cstring>

#include "core/Messages.h"
#include "core/RunState.h"

bool ShowMessageOfKind(const char* kind) {
  MessageTally& tally = ThisRun().Messages;
  for (int i = 0; i < tally.used; ++i) {
    if (std::strcmp(tally.kinds[i].kind, kind) == 0) return ++tally.kinds[i].count <= MessageRepeatLimit;
  }
  if (tally.used < static_cast<int>(tally.kinds.size())) tally.kinds[tally.used++] = {kind, 1};
  return true;
}

void ReportHiddenMessages(FILE* messages) {
  MessageTally& tally = ThisRun().Messages;
  for (int i = 0; i < tally.used; ++i) {
    long hidden = tally.kinds[i].count - MessageRepeatLimit;
    if (hidden > 0 && messages != nullptr)
      std::fprintf(messages, _("\nInfo: %ld more messages \"%s\" were not shown."), hidden, _(tally.kinds[i].kind));
  }
  tally.used = 0;
}
