/*
 * Starts a program with its standard streams redirected to files in a private scratch directory,
 * separate from the directory it runs in, so its own files never mix with the captured ones. The
 * constructor spawns it, Wait reaps it once and then reads the captured files into a result kept
 * for later calls. OutputSoFar and WaitForOutput look at the same output file while the program
 * may still be running. The scratch directory goes with the object, so results must be taken as
 * strings before that.
 */
#include "tests/support/RunProgram.h"

#include "tests/support/FileBytes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

// A file that cannot be opened reads as an empty string, so output that was never redirected to a
// file comes back empty rather than as an error.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ScratchDir::ScratchDir() {
  // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
  // literal.
  char pattern[] = "/tmp/varnelle-test-XXXXXX";
  const char* made = mkdtemp(pattern);
  path_ = made != nullptr ? made : "";
}

ScratchDir::~ScratchDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream(*this / name, std::ios::binary) << bytes;
}

std::string ScratchDir::Read(const std::string& name) const { return ReadWholeFile(*this / name); }

bool ScratchDir::Exists(const std::string& name) const { return std::filesystem::exists(*this / name); }

std::vector<std::string> ScratchDir::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& args,
                               const std::string& dir, const ProgramOptions& options)
    : limitSeconds_(options.limitSeconds) {
  io_.Write("stdin", options.input);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // The sanitizers' settings pass through, whatever else the case sets.
  std::vector<std::string> environment = options.env;
  for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "PATH"}) {
    if (const char* value = std::getenv(keep)) environment.push_back(std::string(keep) + "=" + value);
  }
  std::vector<char*> envp;
  // Pointers are taken only once the list is complete: a later push_back could move the strings
  // and leave them dangling.
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (options.terminal) {
    terminal_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal_ >= 0 && grantpt(terminal_) == 0 && unlockpt(terminal_) == 0) {
      posix_spawn_file_actions_addopen(&actions, 0, ptsname(terminal_), O_RDWR | O_NOCTTY, 0);
    }
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, (io_ / "stdin").c_str(), O_RDONLY, 0);
  }
  int pipeEnds[2] = {-1, -1};
  switch (options.output) {
    case StandardOutput::File:
      posix_spawn_file_actions_addopen(&actions, 1, (io_ / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      break;
    case StandardOutput::Closed:
      posix_spawn_file_actions_addclose(&actions, 1);
      break;
    case StandardOutput::Full:
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
      break;
    case StandardOutput::BrokenPipe:
      if (pipe(pipeEnds) == 0) {
        // With the read end closed before the spawn, the pipe has no reader from the program's
        // first write on.
        close(pipeEnds[0]);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
      }
      break;
  }
  posix_spawn_file_actions_addopen(&actions, 2, (io_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  // After a failed spawn, pid_ stays -1, Wait skips the reaping and the status remains -1.
  if (posix_spawnp(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (pipeEnds[1] >= 0) close(pipeEnds[1]);
  if (terminal_ >= 0 && !options.input.empty()) {
    ssize_t ignored = write(terminal_, options.input.data(), options.input.size());
    (void)ignored;
  }
}

RunningProgram::~RunningProgram() {
  // Once Wait has reaped the program, its pid may belong to another process, so it must not be
  // signalled again.
  if (!waited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    Wait();
  }
  if (terminal_ >= 0) close(terminal_);
}

std::string RunningProgram::OutputSoFar() const { return io_.Read("stdout"); }

bool RunningProgram::WaitForOutput(const std::string& text, double timeoutSeconds) const {
  for (double waited = 0; waited < timeoutSeconds; waited += 0.002) {
    if (OutputSoFar().find(text) != std::string::npos) return true;
    siginfo_t ended = {};
    // WNOWAIT leaves an ended program for Wait to reap. The output is then read once more, as the
    // text may have arrived between the search and the exit.
    if (waitid(P_PID, static_cast<id_t>(pid_), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 || ended.si_pid != 0)
      return OutputSoFar().find(text) != std::string::npos;
    usleep(2000);
  }
  return false;
}

ProgramResult RunningProgram::Wait() {
  if (waited_) return result_;
  waited_ = true;
  if (pid_ > 0) {
    int wstatus = 0;
    struct rusage usage = {};
    const bool polled = terminal_ >= 0 || limitSeconds_ > 0;
    // The limit counts from construction, not from the call of Wait.
    const auto deadline = started_ + std::chrono::seconds(limitSeconds_);
    // A terminal echoes what was typed; reading it back keeps the echo from filling up.
    while (wait4(pid_, &wstatus, polled ? WNOHANG : 0, &usage) == 0) {
      if (limitSeconds_ > 0 && !timedOut_ && std::chrono::steady_clock::now() >= deadline) {
        // The loop goes on after the kill until wait4 reaps the program; its status is then 128 +
        // 9 = 137.
        kill(pid_, SIGKILL);
        timedOut_ = true;
      }
      if (terminal_ < 0) {
        usleep(2000);
        continue;
      }
      char echo[256];
      struct pollfd ready = {terminal_, POLLIN, 0};
      // A read that fails at once would make this loop spin, hence the short sleep.
      if (poll(&ready, 1, 10) > 0 && read(terminal_, echo, sizeof echo) <= 0) usleep(1000);
    }
    result_.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    result_.peakKilobytes = usage.ru_maxrss;
  }
  result_.out = io_.Read("stdout");
  result_.err = io_.Read("stderr");
  return result_;
}

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
                         const std::vector<std::string>& env, const std::string& input) {
  return RunningProgram(program, args, dir, {env, input}).Wait();
}
