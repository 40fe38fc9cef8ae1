#include "core/Signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/RunProgram.h"

namespace {

// Takes a new frame until the stack is gone; the volatile frame keeps the compiler from folding the
// calls into a loop, and the depth test (never true) from calling it endless.
[[gnu::noinline]] int Descend(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth < 0) return frame[0];
  return Descend(depth + 1) + frame[0];
}

// A run that overflows its stack with files of the run registered: the handler still has a stack to
// say so on and to remove them.
TEST(SignalsTest, StackOverflowReportsAndRemovesTheRunFiles) {
  ScratchDir dir;
  dir.Write("run.STR", "text");
  dir.Write("fig.eps.part", "picture");
  const std::string messages = dir / "messages";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int err = open(messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err < 0 || dup2(err, STDERR_FILENO) < 0) _exit(100);
    InstallSignalHandlers();
    NoteRunFile(RunFileText, (dir / "run.STR").c_str());
    NoteRunFile(RunFilePicture, (dir / "fig.eps.part").c_str());
    _exit(Descend(0));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 139);
  EXPECT_NE(dir.Read("messages").find("Fatal: Program Error. Write full bug report.\n"), std::string::npos)
      << dir.Read("messages");
  EXPECT_FALSE(dir.Exists("run.STR"));
  EXPECT_FALSE(dir.Exists("fig.eps.part"));
}

}  // namespace
