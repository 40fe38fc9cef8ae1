#include "core/Signals.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/ExitProgram.h"
#include "core/Messages.h"

namespace {
// A handler may only use async-signal-safe calls: everything it needs is prepared here.
volatile std::sig_atomic_t SignalCount = 0;
constexpr std::size_t NameRoom = 4096;
char RunFiles[RunFileSlotCount][NameRoom];
// A slot's name counts only while it is active, so a handler never sees one half written.
volatile std::sig_atomic_t RunFileActive[RunFileSlotCount] = {};
// SIGBUS is what reading the mapped input gives when another program cuts the file short meanwhile.
constexpr int HandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGSEGV, SIGBUS};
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

// Under AddressSanitizer a call that never returns (_exit, abort) is prepared by asking for the
// thread's stack, which allocates: a signal that came in the middle of an allocation would wait for
// its lock for ever. The handler allocates nothing, so it is left uninstrumented.
__attribute__((no_sanitize("address"))) void SignalHandler(int signal) {
  int count = SignalCount;
  SignalCount = count + 1;
  if (count > 2) std::abort();
  bool fault = signal == SIGSEGV || signal == SIGBUS;
  // The files go first: the message may meet a closed terminal or pipe.
  for (int slot = 0; slot < RunFileSlotCount; ++slot)
    if (RunFileActive[slot]) unlink(RunFiles[slot]);
  Write("\n");
  Write(fault ? programErrorText : abortedText);
  _exit(ExitStatusOf(fault ? ExitProgramError : ExitAborted));
}

// A stack overflow leaves no stack to run the handler on: it gets one of its own, made once.
void GiveHandlerItsOwnStack() {
  static char* stack = nullptr;
  if (stack != nullptr) return;
  constexpr std::size_t HandlerStackBytes = 64 * 1024;
  const std::size_t size = std::max(HandlerStackBytes, static_cast<std::size_t>(SIGSTKSZ));
  stack = new (std::nothrow) char[size];
  if (stack == nullptr) return;
  stack_t alternate = {};
  alternate.ss_sp = stack;
  alternate.ss_size = size;
  sigaltstack(&alternate, nullptr);
}
}  // namespace

void InstallSignalHandlers() {
  Keep(abortedText, sizeof abortedText, _("Info: Program was aborted.\n"));
  Keep(programErrorText, sizeof programErrorText, _("Fatal: Program Error. Write full bug report.\n"));
  GiveHandlerItsOwnStack();
  struct sigaction action = {};
  action.sa_handler = SignalHandler;
  action.sa_flags = SA_ONSTACK;
  // Every other signal waits while the handler cleans up, so none can cut it short.
  sigfillset(&action.sa_mask);
  for (int signal : HandledSignals) sigaction(signal, &action, nullptr);
  // A file that reaches the size limit (ulimit -f) would end the run at once and leave its files
  // behind: ignored, the write fails with EFBIG instead, and the run ends as on a full device.
  std::signal(SIGXFSZ, SIG_IGN);
}

SignalsHeld::SignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (int signal : HandledSignals)
    if (signal != SIGSEGV && signal != SIGBUS) sigaddset(&held, signal);
  sigprocmask(SIG_BLOCK, &held, &previous_);
}

SignalsHeld::~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

void NoteRunFile(RunFileSlot slot, const char* name) {
  RunFileActive[slot] = 0;
  // A name too long to keep whole is not kept at all: a cut one could name another file.
  if (name == nullptr || std::strlen(name) >= NameRoom) return;
  Keep(RunFiles[slot], NameRoom, name);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  RunFileActive[slot] = 1;
}

const char* NotedRunFile(RunFileSlot slot) { return RunFileActive[slot] ? RunFiles[slot] : nullptr; }

void ForgetRunFiles() {
  for (int slot = 0; slot < RunFileSlotCount; ++slot) RunFileActive[slot] = 0;
}
