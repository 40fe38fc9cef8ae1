#include "core/DocumentReader.h"

#include <cstdarg>
#include <utility>

#include "core/CapturedText.h"
#include "core/Labels.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TableFile.h"

void FormatString(char* buffer, std::size_t size, const char* format, ...) {
  if (buffer == nullptr || size == 0) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, size, format, args);
  va_end(args);
}

void DocumentReader::Describe(const char* format, ...) {
  // Only the log shows descriptions: without one, formatting them would cost every object.
  if (LogStream == nullptr) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(ObjectDescription, sizeof ObjectDescription, format, args);
  va_end(args);
}

void DocumentReader::BindFiles(MappedInput input, u64 start, FILE* table, FILE* text, FILE* log, FILE* messages) {
  AttrStackInit(Attributes);
  TextStream = text;
  LogStream = log;
  InputBytes = std::move(input);
  Input = InputBytes.View();
  Input.Seek(start);
  TableStream = table;
  MessageOut = messages;
  ResetReaderState();
  WriteAttrRecord(*this);
  WriteTabRecord(*this);
}

void DocumentReader::BindFiles(FILE* input, FILE* table, FILE* text, FILE* log, FILE* messages) {
  MappedInput bytes;
  bytes.Take(input);
  const long at = input != nullptr ? std::ftell(input) : 0;
  BindFiles(std::move(bytes), at > 0 ? static_cast<u64>(at) : 0, table, text, log, messages);
}

void DocumentReader::ResetReaderState() {
  CurrentScript = WantedScript = ScriptLatin;
  CyrillicGlyph = -1;
  TocLevelOffset = 120;
  NestingDepth = 0;
  NestingMode = Nesting::Main;
  NoteAlignment = Envelope::Plain;
  NoteLineStart = NoteBreakAt = -1;
  FootnotesOpen = EndnotesOpen = 0;
  OpenTable = nullptr;
  OpenList = nullptr;
  ListEnvironments = 0;
  LastTabIndex = 0;
  PendingTabKind = PendingVfil = IndentNesting = EndIndentPending = 0;
  LineState = LineStatus::Empty;
  Indent = 0;
  Columns = 0;
  LeftEdge = 1200;
  LeftMargin = 1890;
  RightMargin = 1200;
  // Default stops every half inch.
  for (int i = 0; i < TabStopCapacity; ++i) TabStops[i] = i < 10 ? static_cast<u16>(600 * (i + 1)) : 0xFFFF;
  TabCount = 10;
  FlushRightInTabs = 0;
  LineEnvelope = Envelope::Plain;
  LineCount = InLineBreaks = HeaderFooterStart = 0;
  HeaderFooterKind = -1;
  InputCharset = FontCharset = nullptr;
  FormatContext = {};
}

DocumentReader::DocumentReader() = default;
DocumentReader::~DocumentReader() = default;

void DocumentReader::FinishFirstPass() {
  // An index entry that the document leaves open ends with it: its text is not lost.
  while (IndexEntryDepth > 0) EndIndexEntry(*this);
  AttrCloseTo(Attributes, TextStream, 0);
  LineEndCode = 's';
  // The last line of an embedded document goes on in the outer document's line, which the outer
  // reader ends: a record of its own would give every later line the record of the line before.
  if (!Embedded) WriteLineRecord(*this);
  if (PendingVfil) {
    std::fputs("\\vfil ", TextStream);
    PendingVfil = 0;
  }
  ThisRun().FirstPassLineCount = LineCount;
  if (Setting().Verbosity > 0) progress.ProgressSet(100);
}
