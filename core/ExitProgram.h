#pragma once
// The one way to end a run early: the message of the code, every stream closed, the intermediate
// files removed when wanted, and the process ended with the code's status.
#include "utils/DynString.h"

struct FormatInfo;

enum ExitCode : int {
  ExitHelpShown = -2,      // help, copyright, unknown forced reader
  ExitVersionShown = -1,   // "-v"
  ExitCompleted = 0,
  ExitPlain = 1,
  ExitFileNotFound = 2,
  ExitPathNotFound = 3,
  ExitCannotCreate = 4,
  ExitTemporaryFile = 6,
  ExitAborted = 16,
  ExitUnconvertedWpType = 21,
  ExitDeviceFull = 32,
  ExitProgramError = 139,
  ExitNoFileName = 512,
  ExitNotWordPerfect = 513,
  ExitUnsupportedFormat = 514,
  ExitCannotDecrypt = 515,
  ExitMemoryExhausted = 516,
  // A forced reader that does not exist; its error lines are written where it is found out.
  ExitUnknownModule = 517,
  // A document of which nothing could be converted because it is damaged or beyond a limit; its
  // reader has said what, so the code adds no message of its own.
  ExitDamagedInput = 518,
};

// The status the process ends with: codes above 255 would lose their meaning to the 8 bits that
// the system keeps, so 512-516 end as 64-68, an unknown forced reader as 64 and a damaged document
// as 69; -1 and -2 end as 0.
int ExitStatusOf(int code);

// error, when not 0, is the system's reason (an errno value) why a file could not be read (code 2)
// or created (codes 4 and 6); the message then names it.
[[noreturn]] void ExitProgram(int code, const char* text = nullptr, const FormatInfo* record = nullptr, int error = 0);

// What ExitProgram does last, once the message is written and every stream is closed; it receives
// the exit status. The default ends the process with std::exit. A hook must not return (it ends
// the process or leaves by an exception); if one does return, the process ends anyway.
// ExitProgram may then unwind through any caller, so code that calls it keeps what it owns in
// objects with destructors and never calls it from a destructor, a noexcept function or a
// callback of a C library.
using ExitHook = void (*)(int status);
// Installs a hook (null: the default) and gives back the one it replaces.
ExitHook SetExitHook(ExitHook hook);

// Console questions of the readers; both end on a closed input, which gives the empty password and
// the answer 'N'.
void AskPassword(DynString& password);
char AskYesNo(const char* question);  // 'Y', 'N', 'I' or '?' (an answer it does not know)

// Reports a consistency code of the container library once per code and object.
void ReportLibraryError(unsigned code, const void* object);
