#include "tests/support/DamageSweep.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include "charsets/CharsetConverter.h"
#include "core/Conversion.h"
#include "core/RunState.h"
#include "readers/ReaderList.h"
#include "tests/support/RunProgram.h"

namespace {

// Seconds a single run may take before it counts as hung.
constexpr unsigned TimeLimit = ScaledSeconds(60);

// The statuses the program ends with on its own (see core/ExitProgram.h).
bool OwnStatus(int status) {
  static const std::set<int> own = {0, 1, 2, 3, 4, 6, 16, 21, 32, 64, 65, 66, 67, 68, 69};
  return own.count(status) != 0;
}

// The run under way, for the two ends that leave no way back to the test: a run past the time
// limit, and a sanitizer report. Written before each run, read only by those handlers.
char RunUnderWay[1024];

void SayRunUnderWay(const char* what) {
  const char* parts[] = {"\n", what, RunUnderWay, "\n"};
  for (const char* part : parts) {
    ssize_t ignored = write(STDERR_FILENO, part, std::strlen(part));
    (void)ignored;
  }
}

// Uninstrumented for the reason the program's own signal handler is: AddressSanitizer would
// allocate before _exit, and the alarm may come in the middle of an allocation.
__attribute__((no_sanitize("address"))) void OnTimeLimit(int) {
  SayRunUnderWay("no end within the time limit: ");
  _exit(124);
}

// The program's start-up, as its main does it, once for the test process; an AddressSanitizer
// report names the run that made it. UndefinedBehaviorSanitizer ends the process without a word to
// us: VARNELLE_SWEEP_TRACE=1 names every run before it starts. True when runs are to be named.
bool StartProgram() {
  static const bool trace = [] {
    InitCharsetTables();
    RegisterCodePageTables();
    RegisterAllReaders();
    std::signal(SIGALRM, OnTimeLimit);
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback([] { SayRunUnderWay("the sanitizer report above came from: "); });
#endif
    const char* wanted = std::getenv("VARNELLE_SWEEP_TRACE");
    return wanted != nullptr && std::strcmp(wanted, "1") == 0;
  }();
  return trace;
}

}  // namespace

void ExpectConversionSurvives(const std::string& where, const std::string& bytes,
                              const std::vector<std::string>& switches) {
  const bool trace = StartProgram();
  for (bool safe : {true, false}) {
    ScratchDir dir;
    dir.Write("doc.wp", bytes);
    const std::string input = dir / "doc.wp", output = dir / "doc.tex";
    std::vector<const char*> argv = {"varnelle", input.c_str(), output.c_str(), "-S"};
    if (!safe) argv.push_back("-no-safemode");
    for (const std::string& option : switches) argv.push_back(option.c_str());
    const std::string mode = safe ? " (safe mode)" : " (-no-safemode)";
    std::snprintf(RunUnderWay, sizeof RunUnderWay, "%s%s", where.c_str(), mode.c_str());
    if (trace) SayRunUnderWay("converting ");
    // The messages of thousands of runs would bury the test's own report.
    FILE* quiet = std::fopen("/dev/null", "w");
    ThisRun().MessageStream = quiet;
    alarm(TimeLimit);
    const int status = RunConversionInProcess(static_cast<int>(argv.size()), argv.data());
    alarm(0);
    ResetRunState();
    if (quiet != nullptr) std::fclose(quiet);
    EXPECT_TRUE(OwnStatus(status)) << where << mode << ": status " << status;
  }
}

void ExpectEveryCutSurvives(const std::string& name, const std::string& bytes,
                            const std::vector<std::string>& switches) {
  for (std::size_t length : CutLengths(bytes.size())) {
    ExpectConversionSurvives(name + " cut at " + std::to_string(length) + " of " + std::to_string(bytes.size()),
                             bytes.substr(0, length), switches);
  }
}
