#include "MessageLimit.h"

#include <cstring>

#include "Messages.h"

namespace {

struct KindCount {
  const char* kind;
  long count;
};

// Few kinds of message repeat; one more kind than there is room for is simply not held back.
constexpr int KindRoom = 32;
KindCount Kinds[KindRoom];
int KindsUsed = 0;

}  // namespace

bool ShowMessageOfKind(const char* kind) {
  for (int i = 0; i < KindsUsed; ++i) {
    if (std::strcmp(Kinds[i].kind, kind) == 0) return ++Kinds[i].count <= MessageRepeatLimit;
  }
  if (KindsUsed < KindRoom) Kinds[KindsUsed++] = {kind, 1};
  return true;
}

void ReportHiddenMessages(FILE* messages) {
  for (int i = 0; i < KindsUsed; ++i) {
    long hidden = Kinds[i].count - MessageRepeatLimit;
    if (hidden > 0 && messages != nullptr)
      std::fprintf(messages, _("\nInfo: %ld more messages \"%s\" were not shown."), hidden, _(Kinds[i].kind));
  }
  KindsUsed = 0;
}
