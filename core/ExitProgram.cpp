/*
 * Ends a run early and reports errors that the container library finds. An early end first writes
 * its message, then closes the run's files and the log, and only then turns the code into an exit
 * status and hands it to the hook, or to std::exit when there is none. The streams and the memory
 * of the last library error belong to the current run, while the hook is kept for the whole
 * process and outlasts a run.
 */
#include "core/ExitProgram.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/FormatInfo.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/RunFiles.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "utils/MappedInput.h"

namespace {
ExitHook CurrentExitHook = nullptr;

// Takes the pointer by reference and clears it, so a second call on the same stream does nothing
// instead of closing it twice.
void CloseStream(FILE*& stream) {
  if (stream != nullptr) std::fclose(stream);
  stream = nullptr;
}

// A code without a case, such as ExitPlain, ExitUnknownModule or ExitDamagedInput, writes nothing
// here.
void WriteMessage(FILE* out, int code, const char* text, const FormatInfo* record, int error) {
  const char* given = text != nullptr ? text : "";
  const char* reason = error != 0 ? std::strerror(error) : nullptr;
  switch (code) {
    case ExitCompleted: std::fputs(_("Conversion completed.\n\n"), out); break;
    case ExitFileNotFound:
      // EFBIG has to be tested before the general reason, which would otherwise print the system's
      // text without the limit. ENOENT falls through to the plain "not found", as does a call that
      // gives no reason.
      if (error == EFBIG)
        std::fprintf(out, _("Error: File %s can not be read: a stream that is not a regular file may give at most %llu bytes.\n"),
                     given, static_cast<unsigned long long>(MappedInput::StreamLimit));
      else if (reason != nullptr && error != ENOENT)
        std::fprintf(out, _("Error: File %s can not be read: %s.\n"), given, reason);
      else std::fprintf(out, _("Error: File %s not found.\n"), given);
      break;
    case ExitPathNotFound: std::fputs(_("Error: Path not found.\n"), out); break;
    case ExitCannotCreate:
      if (reason != nullptr) std::fprintf(out, _("\nError: File %s can not be created: %s."), given, reason);
      else std::fprintf(out, _("\nError: File %s can not be created."), given);
      break;
    case ExitTemporaryFile:
      if (reason != nullptr) std::fprintf(out, _("Error: Temporary file %s cannot be created: %s!\n"), given, reason);
      else std::fprintf(out, _("Error: Temporary file %s cannot be created!\n"), given);
      break;
    case ExitAborted: std::fputs(_("Info: Program was aborted.\n"), out); break;
    case ExitUnconvertedWpType:
      std::fprintf(out, _("Info: Please report this situation to enable further developping Varnelle.\n%s"), given);
      break;
    case ExitDeviceFull: std::fputs(_("Error: Output device is full.\n"), out); break;
    case ExitProgramError: std::fputs(_("Fatal: Program Error. Write full bug report.\n"), out); break;
    case ExitNoFileName: std::fputs(_("Error: No filename entered!\n"), out); break;
    case ExitNotWordPerfect:
      std::fprintf(out, _("Error: File \"%s\" is not a WordPerfect document!\n"), Setting().InputName.Text());
      break;
    case ExitUnsupportedFormat:
      std::fputs(_("\nError: Unsupported format "), out);
      if (record != nullptr) {
        std::fprintf(out, "(%s", record->longName != nullptr ? record->longName : "");
        // The high byte is the major number and the low byte the minor one: 0x0501 prints " r5.1".
        // Version 0 prints no number.
        if (record->version != 0) std::fprintf(out, " r%u.%u", record->version >> 8, record->version & 0xFFu);
        if (given[0] != '\0') std::fprintf(out, _(" holding %s"), given);
        std::fputs(")", out);
      }
      std::fputs("!\n", out);
      break;
    case ExitCannotDecrypt: std::fputs(_("Error: Sorry, I have no idea how to decrypt this file!\n"), out); break;
    case ExitMemoryExhausted: std::fputs(_("Fatal: Memory exhausted!\n"), out); break;
    default: break;
  }
}
}  // namespace

int ExitStatusOf(int code) {
  if (code == ExitHelpShown || code == ExitVersionShown) return 0;
  // The subtraction needs these five codes to stay consecutive in the enum: 514 gives 64 + 2 = 66.
  if (code >= ExitNoFileName && code <= ExitMemoryExhausted) return 64 + (code - ExitNoFileName);
  if (code == ExitUnknownModule) return 64;
  if (code == ExitDamagedInput) return 69;
  return code & 0xFF;
}

void ExitProgram(int code, const char* text, const FormatInfo* record, int error) {
  std::fputc('\n', ThisRun().ConsoleStream);
  FILE* messages = ThisRun().MessageStream != nullptr ? ThisRun().MessageStream : stderr;
  ReportHiddenMessages(messages);
  if (code == ExitHelpShown || code == ExitVersionShown) {
    // From here on a help or version request counts as completed, so the log gets no "Fatal Exit"
    // line.
    code = ExitCompleted;
  } else {
    // The message starts a line of its own even where the console's line feed went elsewhere.
    if (messages != ThisRun().ConsoleStream) std::fputc('\n', messages);
    WriteMessage(messages, code, text, record, error);
  }
  CloseRunFiles();
  if (ThisRun().LogFile != nullptr) {
    // The log records the code itself, not the exit status: an unsupported format appears as 514
    // although the process ends with 66.
    if (code != ExitCompleted) std::fprintf(ThisRun().LogFile, "\n!!!! Fatal Exit No %d!!!!\n", code);
    CloseStream(ThisRun().LogFile);
  }
  // A hook may leave by an exception or end the process without flushing, so the messages are
  // pushed out before it runs.
  std::fflush(ThisRun().ConsoleStream);
  std::fflush(messages);
  int status = ExitStatusOf(code);
  if (CurrentExitHook != nullptr) CurrentExitHook(status);
  // Reached without a hook or when one returns; it keeps the [[noreturn]] promise.
  std::exit(status);
}

ExitHook SetExitHook(ExitHook hook) {
  ExitHook previous = CurrentExitHook;
  CurrentExitHook = hook;
  return previous;
}

// Just the last pair of code and object is remembered, so a repeat is dropped when it directly
// follows its twin. A negative verbosity silences the report and leaves that memory unchanged.
void ReportLibraryError(unsigned code, const void* object) {
  if (Setting().Verbosity < 0 || (code == ThisRun().LastLibraryErrorCode && object == ThisRun().LastLibraryErrorObject))
    return;
  static const char* const units[] = {"", " Strings", " Sets", " Lists", " Matrices", " Stacks", " Intervals", " Dezorur",
                                      " DblLists"};
  // Bits 8 to 15 select the unit: 0x0203 gives 2, " Sets". Numbers from 9 up have no entry and
  // print no name.
  unsigned unit = (code >> 8) & 0xFF;
  FILE* out = ThisRun().MessageStream != nullptr ? ThisRun().MessageStream : stderr;
  std::fprintf(out, _("\nERROR: Internal inside ZIRCOL unit%s 0x%X object:(%p)"), unit < 9 ? units[unit] : "", code,
               object);
  ThisRun().LastLibraryErrorCode = code;
  ThisRun().LastLibraryErrorObject = object;
}
