// Runs that do not go as planned: two at once in one folder, interrupted in either pass, an input cut
// short while it is read, a full disk. None may lose a document, leave a file behind or report
// success for a lost output.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/CaseName.h"
#include "tests/support/RunProgram.h"
#include "tests/support/WpEncipher.h"

namespace {

// A WordPerfect 5.1 document of paragraphs, large enough that each pass takes a while.
std::string LongDocument(const std::string& word, int paragraphs) {
  std::string document("\xFFWPC\x10\0\0\0\x01\x0A\0\x01\0\0\0\0", 16);
  std::string paragraph;
  for (int i = 0; i < 24; ++i) paragraph += word + " ";
  paragraph += '\x0A';
  document.reserve(document.size() + paragraph.size() * paragraphs);
  for (int i = 0; i < paragraphs; ++i) document += paragraph;
  return document;
}

constexpr int Paragraphs = 40000;

bool IsCompleteDocument(const std::string& text, const std::string& word) {
  return text.rfind("% This file has been created", 0) == 0 && text.ends_with("\\end{document}\n") &&
         text.find(word) != std::string::npos;
}

TEST(RunSafetyTest, TwoRunsInOneFolderKeepTheirOwnFiles) {
  ScratchDir dir;
  dir.Write("report.wp", LongDocument("alpha", Paragraphs));
  dir.Write("report.wpd", LongDocument("omega", Paragraphs));
  {
    RunningProgram first(VARNELLE_BINARY, {"-S", "report.wp", "a.tex"}, dir.Path());
    RunningProgram second(VARNELLE_BINARY, {"-S", "report.wpd", "b.tex"}, dir.Path());
    RunningProgram again(VARNELLE_BINARY, {"-S", "report.wp", "c.tex"}, dir.Path());
    EXPECT_EQ(first.Wait().status, 0) << first.Wait().err;
    EXPECT_EQ(second.Wait().status, 0) << second.Wait().err;
    EXPECT_EQ(again.Wait().status, 0) << again.Wait().err;
  }
  EXPECT_TRUE(IsCompleteDocument(dir.Read("a.tex"), "alpha"));
  EXPECT_EQ(dir.Read("a.tex").find("omega"), std::string::npos);
  EXPECT_TRUE(IsCompleteDocument(dir.Read("b.tex"), "omega"));
  EXPECT_EQ(dir.Read("b.tex").find("alpha"), std::string::npos);
  EXPECT_EQ(dir.Read("c.tex"), dir.Read("a.tex"));
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.tex", "b.tex", "c.tex", "report.wp", "report.wpd"}));
}

struct Interruption {
  const char* name;
  int signal;
  const char* pass;  // the caption after which the signal comes
};

void PrintTo(const Interruption& c, std::ostream* os) { *os << c.name; }

class InterruptedRunTest : public ::testing::TestWithParam<Interruption> {};

// The run is held still once its pass has begun and the signal waits for it to go on, so the
// signal lands inside that pass however fast the machine is.
TEST_P(InterruptedRunTest, LeavesTheOldOutputAndNothingElse) {
  const Interruption& c = GetParam();
  ScratchDir dir;
  dir.Write("big.wp", LongDocument("lorem", Paragraphs));
  dir.Write("big.tex", "the output of an earlier run");
  RunningProgram run(VARNELLE_BINARY, {"big.wp"}, dir.Path());
  ASSERT_TRUE(run.WaitForOutput(c.pass, ScaledSeconds(120))) << run.OutputSoFar();
  kill(run.Pid(), SIGSTOP);
  kill(run.Pid(), c.signal);
  kill(run.Pid(), SIGCONT);
  ProgramResult result = run.Wait();
  EXPECT_EQ(result.status, 16) << result.err;
  EXPECT_NE(result.err.find("Info: Program was aborted."), std::string::npos) << result.err;
  if (std::string(c.pass) != "Second pass:") {
    EXPECT_EQ(result.out.find("Second pass:"), std::string::npos) << "the signal came too late for pass 1";
  }
  EXPECT_EQ(dir.Read("big.tex"), "the output of an earlier run");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"big.tex", "big.wp"}));
}

const Interruption Interruptions[] = {
    {"interrupt in pass 1", SIGINT, "First pass WP 5.x:"},  {"interrupt in pass 2", SIGINT, "Second pass:"},
    {"termination in pass 1", SIGTERM, "First pass WP 5.x:"}, {"termination in pass 2", SIGTERM, "Second pass:"},
    {"hangup in pass 1", SIGHUP, "First pass WP 5.x:"},     {"hangup in pass 2", SIGHUP, "Second pass:"},
};

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedRunTest, ::testing::ValuesIn(Interruptions), CaseName());

// A protected document interrupted while its deciphered copy is converted: the copy goes with the
// other files of the run.
TEST(RunSafetyTest, InterruptedProtectedDocumentLeavesNoPlaintext) {
  ScratchDir dir, tmp;
  dir.Write("big.wp", ProtectWp5(LongDocument("lorem", Paragraphs), "abc"));
  RunningProgram run(VARNELLE_BINARY, {"big.wp", "-s", "abc"}, dir.Path(),
                     {.env = {"TMPDIR=" + tmp.Path(), "PATH=/usr/bin:/bin"}});
  ASSERT_TRUE(run.WaitForOutput("First pass WP 5.x:", ScaledSeconds(120))) << run.OutputSoFar();
  kill(run.Pid(), SIGSTOP);
  const std::vector<std::string> during = tmp.Names();
  kill(run.Pid(), SIGTERM);
  kill(run.Pid(), SIGCONT);
  ProgramResult result = run.Wait();
  EXPECT_EQ(result.status, 16) << result.err;
  ASSERT_EQ(during.size(), 1u) << "the deciphered copy is made in the temporary directory";
  EXPECT_TRUE(during.front().ends_with(".$$$")) << during.front();
  EXPECT_EQ(tmp.Names(), std::vector<std::string>{});
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"big.wp"}));
}

// The document is cut short by another program while the first pass reads it: the mapped pages
// behind the new end are gone, and the run ends as a program error that leaves nothing behind.
TEST(RunSafetyTest, InputCutShortDuringTheRunKeepsTheOldOutput) {
  ScratchDir dir;
  dir.Write("big.wp", LongDocument("lorem", Paragraphs));
  dir.Write("big.tex", "the output of an earlier run");
  RunningProgram run(VARNELLE_BINARY, {"big.wp"}, dir.Path());
  ASSERT_TRUE(run.WaitForOutput("First pass WP 5.x:", ScaledSeconds(120))) << run.OutputSoFar();
  kill(run.Pid(), SIGSTOP);
  ASSERT_EQ(truncate((dir.Path() + "/big.wp").c_str(), 0), 0);
  kill(run.Pid(), SIGCONT);
  ProgramResult result = run.Wait();
  EXPECT_EQ(result.status, 139) << result.err;
  EXPECT_NE(result.err.find("Fatal: Program Error."), std::string::npos) << result.err;
  EXPECT_EQ(dir.Read("big.tex"), "the output of an earlier run");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"big.tex", "big.wp"}));
}

// A disk that fills up: the shell limits the size of every file the program writes, and writes past
// the limit fail as they do on a full disk. The signal that the limit sends is ignored by the shell,
// or left at its default, which would end the run where it stands with its files behind.
TEST(RunSafetyTest, FullDiskKeepsTheOldOutput) {
  for (const char* signal : {"trap '' XFSZ; ", ""}) {
    SCOPED_TRACE(signal);
    ScratchDir dir;
    dir.Write("big.wp", LongDocument("lorem", Paragraphs));
    dir.Write("big.tex", "the output of an earlier run");
    ProgramResult result = RunProgram(
        "/bin/sh", {"-c", std::string("ulimit -f 2048; ") + signal + "exec " + VARNELLE_BINARY + " -S big.wp"},
        dir.Path());
    EXPECT_EQ(result.status, 32) << result.err;
    EXPECT_NE(result.err.find("Error: Output device is full."), std::string::npos) << result.err;
    EXPECT_EQ(dir.Read("big.tex"), "the output of an earlier run");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"big.tex", "big.wp"}));
  }
}

}  // namespace
