#include "readers/office/OleStreamReader.h"

#include <cstring>
#include <new>
#include <vector>

#include "core/ExitProgram.h"
#include "core/FileUtils.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/NestedConversion.h"
#include "core/ReaderRegistry.h"
#include "core/RunFiles.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "readers/office/OfficeChecks.h"
#include "readers/office/OleArchive.h"
#include "readers/office/WordReader.h"

namespace {

// Streams that hold no document of their own: the Word document's table and data streams, which
// the Word reader reads through the archive, and the property sets and other streams of the
// container's own (their names start with a byte from 1 to 5).
bool HoldsNoDocument(const char* name) {
  const u8 first = static_cast<u8>(name[0]);
  if (first >= 1 && first <= 5) return true;
  for (const char* table : {"0Table", "1Table", "Data"})
    if (std::strcmp(name, table) == 0) return true;
  return false;
}

// How many entries the message of an archive without a document names; the others are counted.
constexpr int NamedEntries = 8;

// An entry's name in printable characters only: the property sets' names begin with a control byte.
DynString PrintableName(const OleDirEntry& entry) {
  DynString name;
  for (const char* c = entry.name; *c != '\0'; ++c)
    if (static_cast<u8>(*c) >= 0x20) name += static_cast<u8>(*c) < 0x7F ? *c : '?';
  return name;
}

// Adds an entry's name to the list of what the archive holds, the entries past the first few counted.
void ListEntry(DynString& list, int& listed, const OleDirEntry& entry) {
  const DynString name = PrintableName(entry);
  if (name.IsEmpty()) return;
  if (++listed > NamedEntries) return;
  if (!list.IsEmpty()) list += ", ";
  list += name;
}

// The copies go where the run's intermediate files go, named after the input.
DynString CopyPrefix() {
  const char* intermediate = ThisRun().StrName.Text();
  DynString prefix = ThisRun().StrName.IsEmpty()
                         ? TemporaryDirectory()
                         : DynString(intermediate, static_cast<std::size_t>(FileNamePart(intermediate) - intermediate));
  return prefix + BaseNameOf(Setting().InputName.Text()) + "-";
}

}  // namespace

OleStreamReader::OleStreamReader(WordStreamReaderMaker makeWordReader) : makeWordReader_(makeWordReader) {}

OleStreamReader::OleStreamReader() : OleStreamReader(CreateWordStreamReader) {}

int OleStreamReader::ConvertFirstPass() { return FirstPassOleStream(); }

int OleStreamReader::FirstPassOleStream() {
  if (Setting().Verbosity > 0) std::fputs(_("Opening OLE archive:\n"), ThisRun().ConsoleStream);
  std::unique_ptr<OleArchive> archive(new (std::nothrow) OleArchive);
  if (archive == nullptr) ExitProgram(ExitMemoryExhausted);
  // The archive reads the bytes this reader was given; they stay this reader's, and the pages a copy
  // has read are given back of its mapping.
  archive->file.Borrow(InputBytes);
  if (const int error = OleOpenArchive(nullptr, *archive)) {
    // Whatever the verbosity: the user must learn why nothing was converted.
    if (MessageOut != nullptr) {
      progress.ProgressEnd();
      PutMessage(MessageOut, _("\nError: Problem No:%d during OLE archive open.\n"), error);
    }
    UnsupportedContent = _("nothing that can be read");
    return 0;
  }

  if (archive->directoryDamaged) {
    // A file cut short: what its directory's first blocks name is still converted.
    ++ThisRun().CorruptedObjectCount;
    if (MessageOut != nullptr) {
      progress.ProgressEnd();
      PutMessage(MessageOut,
                 _("\nWarning: The OLE archive's directory breaks off at its block %d; the entries before it are "
                   "read."),
                 static_cast<int>(archive->directoryBlocksRead + 1));
    }
  }

  const DynString prefix = CopyPrefix();
  int result = 0;
  // What the archive holds, and whether a reader took any of it: an archive of nothing this program
  // converts (a spreadsheet, a presentation) is an unsupported format, not an empty document. One
  // whose document was lost to damage (a stream that could not be read at all, or a directory cut
  // short before any stream that may hold one) is a damaged document.
  DynString holds;
  int listed = 0;
  bool read = false;
  int candidates = 0;
  bool lost = false;
  OleDirectory root = OleOpenRootDir(*archive, nullptr);
  for (OleDirCursor* cursor = OleFirstEntry(&root); cursor != nullptr; cursor = OleNextEntry(&root)) {
    OleDumpEntry(cursor, LogStream);
    const OleDirEntry& entry = OleEntryRecord(*cursor);
    ListEntry(holds, listed, entry);
    if (!OleIsStream(cursor)) continue;
    if (HoldsNoDocument(entry.name)) {
      // A stream that no one here copies (a Word document's table, the summary) is named when its
      // chain does not give it whole: lost to small blocks that could not be read, or broken off.
      if (const OleStreamReach reach = OleMeasureStream(*archive, entry); reach.readable == 0 && reach.error != 0)
        ReportDamagedStream(entry, reach.error);
      else if (!reach.Whole())
        ReportBrokenStream(entry, reach);
      continue;
    }
    ++candidates;
    int error = 0;
    std::unique_ptr<OleStreamHandle> stream = OleOpenStream(*cursor, &error, prefix, ".$$$");
    if (error == OleErrorCreate) ExitProgram(ExitTemporaryFile, (prefix + "XXXXXX.$$$").Text(), nullptr, errno);
    if (stream == nullptr) {
      ReportDamagedStream(entry, error);
      lost = true;
      continue;
    }
    // A stream whose chain fails after its first block converts what lies before the failure.
    if (const OleStreamReach reach = OleMeasureStream(*archive, entry); !reach.Whole())
      ReportBrokenStream(entry, reach);
    // Whatever names a stream a Word document, its reader reads the document's other streams out of
    // the archive.
    NestedRequest request{.shownName = entry.name, .create = [&](const FormatInfo& found) {
                            return found.readerName != nullptr && std::strcmp(found.readerName, "WORD") == 0
                                       ? makeWordReader_(*archive, entry, found)
                                       : nullptr;
                          }};
    // The main stream of a Word document is named by its file information block, which alone is no
    // document; one whose block names no version is read as Word 97.
    FormatInfo word{.longName = "Microsoft Word", .readerName = "WORD", .extension = "DOC", .version = 0x0800};
    if (std::strcmp(entry.name, "WordDocument") == 0) {
      std::vector<u8> fib;
      if (OleReadStream(*archive, entry, fib, 0, 4) == 0) {
        ByteView fields(fib);
        CheckWordStream(fields, &word);
      }
      request.record = &word;
    }
    const NestedResult nested = ConvertNested(*this, *stream->copy, request);
    if (nested.outcome == NestedOutcome::Converted) read = true;
    if (nested.outcome == NestedOutcome::Converted && nested.pass > 0) result = 1;
    OleCloseStream(stream, nullptr);
    // The archive's blocks are read where they lie: what a walk through many streams keeps in memory
    // is its depots and directory, not the pages of the streams already done.
    InputBytes.ForgetAll();
  }
  if (!read && (lost || (archive->directoryDamaged && candidates == 0))) {
    // Said where it was met: the run ends as a damaged document.
    ContentLeftOut = true;
  } else if (!read) {
    if (listed > NamedEntries) holds.AppendPrintf(_(" and %d more"), listed - NamedEntries);
    UnsupportedContent = holds.IsEmpty() ? DynString(_("no named entries")) : holds;
  }
  return result;
}

void OleStreamReader::ReportDamagedStream(const OleDirEntry& entry, int error) {
  ++ThisRun().CorruptedObjectCount;
  if (MessageOut == nullptr) return;
  progress.ProgressEnd();
  PutMessage(MessageOut, _("\nWarning: The OLE stream '%s' is damaged (problem No:%d) and is skipped."),
             PrintableName(entry).Text(), error);
}

void OleStreamReader::ReportBrokenStream(const OleDirEntry& entry, const OleStreamReach& reach) {
  ++ThisRun().CorruptedObjectCount;
  if (MessageOut == nullptr) return;
  progress.ProgressEnd();
  PutMessage(MessageOut,
             _("\nWarning: The OLE stream '%s' breaks off at its block %ld of %ld; the %ld bytes before it are "
               "read."),
             PrintableName(entry).Text(), static_cast<long>(reach.readable + 1), static_cast<long>(reach.blocks),
             static_cast<long>(reach.bytes));
}

std::unique_ptr<DocumentReader> CreateOleStreamReader(const FormatInfo&) { return std::make_unique<OleStreamReader>(); }

void RegisterOleStreamReader() { static ReaderRegistration ole({"OLE Stream", CheckOle, CreateOleStreamReader, OleOrder}); }
