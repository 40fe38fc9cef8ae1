#include "utils/Streams.h"

#include <stdio_ext.h>

void UnlockedStream(FILE* stream) {
  if (stream != nullptr) __fsetlocking(stream, FSETLOCKING_BYCALLER);
}
