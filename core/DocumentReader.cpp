#include "DocumentReader.h"

#include <cstdarg>

#include "Settings.h"
#include "TableFile.h"

i32 FirstPassLineCount = 0;

void FormatString(char* buffer, std::size_t size, const char* format, ...) {
  if (buffer == nullptr || size == 0) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, size, format, args);
  va_end(args);
}

int DocumentReader::Dispatch(int, void*) { return -1; }

void DocumentReader::Describe(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(ObjectDescription, sizeof ObjectDescription, format, args);
  va_end(args);
}

void DocumentReader::BindFiles(FILE* input, FILE* table, FILE* text, FILE* log, FILE* messages) {
  AttrStackInit(Attributes);
  TextStream = text;
  LogStream = log;
  InputStream = input;
  InputBytes.Take(input);
  Input = InputBytes.View();
  const long at = input != nullptr ? std::ftell(input) : 0;
  if (at > 0) Input.Seek(static_cast<u64>(at));
  TableStream = table;
  MessageOut = messages;
  ResetReaderState();
  WriteAttrRecord(*this);
  WriteTabRecord(*this);
}

void DocumentReader::ResetReaderState() {
  CurrentScript = WantedScript = ScriptLatin;
  TocLevelOffset = 120;
  NestingDepth = NestingMode = 0;
  LastTabIndex = 0;
  PendingTabKind = PendingVfil = IndentNesting = EndIndentPending = 0;
  LineState = LineEmpty;
  Indent = 0;
  Columns = 0;
  LeftEdge = 1200;
  LeftMargin = 1890;
  RightMargin = 1200;
  // Default stops every half inch.
  for (int i = 0; i < TabStopCapacity; ++i) TabStops[i] = i < 10 ? static_cast<u16>(600 * (i + 1)) : 0xFFFF;
  TabCount = 10;
  FlushRightInTabs = 0;
  LineEnvelope = ' ';
  LineCount = 0;
  InputCharset = FontCharset = nullptr;
}

void DocumentReader::FinishFirstPass() {
  AttrCloseTo(Attributes, TextStream, 0);
  LineEndCode = 's';
  WriteLineRecord(*this);
  if (PendingVfil) {
    std::fputs("\\vfil ", TextStream);
    PendingVfil = 0;
  }
  FirstPassLineCount = LineCount;
  if (Verbosity > 0) progress.ProgressSet(100);
}
