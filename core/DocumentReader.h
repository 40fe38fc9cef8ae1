#pragma once
// The base of every reader: its input and the cursor it reads with, its pass 1 over that input, the
// progress display and the name of the object being converted for the log. What core writes while
// the reader converts (FirstPassState) comes with it, so that the pass-1 actions, the character
// conversion and the float writers reach both through the reader.
#include <cstdio>
#include <memory>

#include "core/FirstPassState.h"
#include "core/Progress.h"
#include "utils/ByteView.h"
#include "utils/DynString.h"
#include "utils/MappedInput.h"
#include "utils/typedfs.h"

constexpr int ObjectDescriptionSize = 64;

class CapturedText;

class DocumentReader : public FirstPassState {
 public:
  // Both where the index entry's text holder is whole.
  DocumentReader();
  virtual ~DocumentReader();
  DocumentReader(const DocumentReader&) = delete;
  DocumentReader& operator=(const DocumentReader&) = delete;

  // The reader's whole pass 1 over its bound input: 1 when it ran, 0 or below for an empty input.
  virtual int ConvertFirstPass() = 0;
  // Left by a pass that converted nothing from an input that is not empty but holds nothing of a
  // kind converted here (a compound file of a spreadsheet): what the input holds, for the run's
  // "Unsupported format". Empty otherwise: the input held nothing.
  DynString UnsupportedContent;
  // Set by a pass that left part of its input out, damaged or beyond a limit, once it has said so:
  // when nothing else was converted, the run ends as a damaged document, not as an empty one.
  bool ContentLeftOut = false;

  // Attaches the reader to its input, whose bytes it takes over with the cursor at start, and to
  // its streams; resets the conversion state and writes the first attribute and tab records. A
  // nested reader is bound to the outer reader's streams.
  void BindFiles(MappedInput input, u64 start, FILE* table, FILE* text, FILE* log, FILE* messages);
  // The same for an input stream, taken whole, the cursor where the stream stands.
  void BindFiles(FILE* input, FILE* table, FILE* text, FILE* log, FILE* messages);
  void ResetReaderState();
  // The last step of every pass 1: closes the attributes and the last line.
  void FinishFirstPass();
  // Names the object just converted, for the log (without a log, nothing); a leading '!' marks one
  // not converted.
  void Describe(const char* format, ...) __attribute__((format(printf, 2, 3)));

  PercentProgress progress;
  u32 DocumentStart = 0;
  // Where the object being converted begins in the input, and its name for the log.
  u32 ObjectPosition = 0;
  char ObjectDescription[ObjectDescriptionSize] = {};
  // The bound input in memory, and the cursor that the reader and the handlers read it with: where
  // the cursor stands is the input position.
  MappedInput InputBytes;
  ByteView Input;
  // The text of the index entry open (core/Labels.h), held until the entry ends, and how many
  // entries are open inside it.
  std::unique_ptr<CapturedText> IndexEntryText;
  int IndexEntryDepth = 0;
};

// sprintf into a buffer of the given size, never beyond it (a longer result is cut).
void FormatString(char* buffer, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
