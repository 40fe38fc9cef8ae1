#include "Signals.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "ExitProgram.h"
#include "Messages.h"
#include "RunState.h"
#include "Settings.h"

namespace {
// A handler may only use async-signal-safe calls: everything it needs is prepared here.
volatile std::sig_atomic_t SignalCount = 0;
constexpr std::size_t NameRoom = 4096;
char strPath[NameRoom];
char tblPath[NameRoom];
volatile std::sig_atomic_t removeTemporaries = 0;
char abortedText[256];
char programErrorText[256];

void Keep(char* target, std::size_t room, const char* text) {
  std::strncpy(target, text, room - 1);
  target[room - 1] = '\0';
}

void Write(const char* text) {
  std::size_t length = std::strlen(text);
  while (length > 0) {
    ssize_t written = write(STDERR_FILENO, text, length);
    if (written <= 0) return;
    text += written;
    length -= static_cast<std::size_t>(written);
  }
}

void SignalHandler(int signal) {
  int count = SignalCount;
  SignalCount = count + 1;
  if (count > 2) std::abort();
  bool fault = signal == SIGSEGV;
  if (!fault && signal != SIGINT) return;
  Write("\n");
  Write(fault ? programErrorText : abortedText);
  if (removeTemporaries) {
    unlink(strPath);
    unlink(tblPath);
  }
  _exit(ExitStatusOf(fault ? ExitProgramError : ExitAborted));
}
}  // namespace

void InstallSignalHandlers() {
  Keep(abortedText, sizeof abortedText, _("Info: Program was aborted.\n"));
  Keep(programErrorText, sizeof programErrorText, _("Fatal: Program Error. Write full bug report.\n"));
  std::signal(SIGINT, SignalHandler);
  std::signal(SIGSEGV, SignalHandler);
}

void NoteTemporaryFiles() {
  Keep(strPath, sizeof strPath, StrName.Text());
  Keep(tblPath, sizeof tblPath, TblName.Text());
  removeTemporaries = EraseTemporaries && StrName.Length() < static_cast<int>(NameRoom) &&
                      TblName.Length() < static_cast<int>(NameRoom);
}

void ForgetTemporaryFiles() {
  removeTemporaries = 0;
  strPath[0] = '\0';
  tblPath[0] = '\0';
}
