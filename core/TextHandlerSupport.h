#pragma once
// What the text and layout handlers share: writing to the text file, the line state tests, the
// bookkeeping of a line end.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string_view>

#include "core/AttributeStack.h"
#include "core/DocumentReader.h"
#include "core/Settings.h"
#include "core/TableFile.h"
#include "core/LengthUnits.h"
#include "core/MessageLimit.h"
#include "utils/Streams.h"
#include "utils/typedfs.h"

// Most texts are a character or an accent command of a few bytes: they go straight into the
// stream's buffer (the run's streams do their own locking), without fputs' length count and general
// copy, which cost more than the bytes themselves.
// Whatever a handler writes ends the run of characters before it: no break owed by that run goes
// after a command, a cell's end or a tab.
inline void PutText(DocumentReader& reader, const char* text) {
  reader.TextRun = {};
  PutText(reader.TextStream, text);
}
// The same for bytes whose length is known: a long run is one copy.
inline void PutBytes(DocumentReader& reader, std::string_view bytes) {
  reader.TextRun = {};
  constexpr std::size_t ShortBytes = 8;
  if (bytes.size() >= ShortBytes) {
    PutInto(reader.TextStream, bytes);
    return;
  }
  PutFew(reader.TextStream, bytes);
}

// Only HasText means that text has been written; the marks lie below Empty.
inline bool LineHoldsText(const DocumentReader& reader) { return reader.LineState == LineStatus::HasText; }

// Whether a code from first to last is pushed, opened or not.
inline bool AnyAttributePushed(const AttributeStack& stack, int first, int last) {
  for (int i = 0; i < std::clamp(stack.count, 0, AttributeStackSize); ++i)
    if (stack.codes[i] >= first && stack.codes[i] <= last) return true;
  return false;
}

// Layout warnings need a message stream and a console that is not silenced.
inline bool LayoutWarningsShown(const DocumentReader& reader) {
  return reader.MessageOut != nullptr && Setting().Verbosity > 0;
}

// Warnings start on a clean line, over the percentage shown.
inline void WarnOnCleanLine(DocumentReader& reader, const char* message) {
  reader.progress.ProgressEnd();
  PutMessageText(reader.MessageOut, message);
}
