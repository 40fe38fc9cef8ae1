#pragma once
// What the text and layout handlers share: writing to the text file, the line state tests, the
// bookkeeping of a line end, and reading parameters from the input. A truncated object gives 0 for
// every field it lacks, never the bytes of some earlier field.
#include <algorithm>
#include <cstdio>

#include "core/AttributeStack.h"
#include "core/DocumentReader.h"
#include "core/Settings.h"
#include "core/TableFile.h"
#include "core/WpUnits.h"
#include "utils/typedfs.h"

// Document families of the handlers' format argument.
constexpr int FormatMac3 = 3;
constexpr int FormatWp4 = 4;
constexpr int FormatWp5 = 5;
constexpr int FormatWp6 = 6;


inline void PutText(DocumentReader& reader, const char* text) { std::fputs(text, reader.TextStream); }

// LineState 0xEC, 0xF6 and 0xFF are negative: only 1 means that text has been written.
inline bool LineHoldsText(const DocumentReader& reader) { return reader.LineState > 0; }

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
  std::fputs(message, reader.MessageOut);
}

inline u8 InputByte(DocumentReader& reader) { return reader.Input.U8(); }
inline u16 InputLE16(DocumentReader& reader) { return reader.Input.LE16(); }
inline u16 InputBE16(DocumentReader& reader) { return reader.Input.BE16(); }

// Skipping past the end of the input stops there.
inline void SkipInput(DocumentReader& reader, int count) {
  if (count > 0) reader.Input.Skip(static_cast<u64>(count));
}
