#pragma once
// Runs a program in a directory of its own and captures what it printed, its exit status and the
// files it left.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// A time limit of the tests, given for the optimised build on a quiet machine, as this build and
// machine need it (VARNELLE_TIME_SCALE, set by the build configuration): the limits stop runs that
// hang, and an instrumented build or a loaded machine is several times slower.
constexpr unsigned ScaledSeconds(unsigned seconds) { return seconds * VARNELLE_TIME_SCALE; }

struct ProgramResult {
  int status = -1;  // exit status; 128 + signal when it was killed
  std::string out;
  std::string err;
  long peakKilobytes = 0;  // the most resident memory it took
};

// A fresh temporary directory, removed with everything in it when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // The names in the directory (not below it), sorted.
  std::vector<std::string> Names() const;

 private:
  std::string path_;
};

// Where the program's standard output goes.
enum class StandardOutput {
  File,        // a file, read back as ProgramResult::out
  Closed,      // no descriptor 1 at all
  Full,        // /dev/full: every write fails with "no space left"
  BrokenPipe,  // a pipe whose reader has gone
};

struct ProgramOptions {
  std::vector<std::string> env = {};  // "NAME=value" entries that replace the inherited environment
  std::string input = {};             // fed to standard input
  bool terminal = false;              // standard input is a terminal on which input is typed
  StandardOutput output = StandardOutput::File;
  // Wait kills the program when it has not ended after this long (0: it waits as long as it runs).
  unsigned limitSeconds = 0;
};

// A program started in the background, waited for when asked or when the object goes.
class RunningProgram {
 public:
  // program is found on PATH when it has no "/".
  RunningProgram(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
                 const ProgramOptions& options = {});
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  pid_t Pid() const { return pid_; }
  // What the program has written to standard output so far (StandardOutput::File).
  std::string OutputSoFar() const;
  // Waits up to timeoutSeconds for text to appear on standard output; false when it did not.
  bool WaitForOutput(const std::string& text, double timeoutSeconds) const;
  ProgramResult Wait();
  // Whether Wait had to kill it at its time limit.
  bool TimedOut() const { return timedOut_; }

 private:
  ScratchDir io_;
  pid_t pid_ = -1;
  unsigned limitSeconds_ = 0;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  bool timedOut_ = false;
  int terminal_ = -1;  // the controlling side of the terminal, while it is open
  bool waited_ = false;
  ProgramResult result_;
};

// Runs program with the arguments in directory dir; env holds "NAME=value" entries that replace
// the inherited environment; input is fed to standard input.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
                         const std::vector<std::string>& env = {}, const std::string& input = {});
