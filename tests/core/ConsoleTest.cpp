/*
 * Points standard input at a temporary file with known text and checks what the console functions
 * answer, how much of the input they take, and what they do once it has ended.
 */
#include "core/Console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/ExitProgram.h"
#include "core/RunState.h"
#include "core/Settings.h"

namespace {

// Feeds text to standard input for the duration of a test.
class StandardInput {
 public:
  explicit StandardInput(const std::string& text) {
    std::snprintf(path_, sizeof path_, "/tmp/varnelle-stdin-XXXXXX");
    // mkstemp replaces the X's in path_ by the name of the file it creates, so the constructor can
    // reopen that file and the destructor remove it.
    int fd = mkstemp(path_);
    FILE* file = fdopen(fd, "w");
    std::fputs(text.c_str(), file);
    std::fclose(file);
    EXPECT_NE(std::freopen(path_, "r", stdin), nullptr);
  }
  ~StandardInput() { std::remove(path_); }

 private:
  char path_[64];
};

TEST(ConsoleTest, YesNoAnswers) {
  struct Case {
    const char* input;
    char answer;
    const char* left;  // the rest of the line after the answer
  } cases[] = {
      {"\n", 'Y', ""},      {"y\nnext", 'Y', "next"}, {"A\n", 'Y', ""}, {"n\nnext", 'N', "next"},
      {"  \tN\n", 'N', ""}, {"x\n", '?', ""},         {"", 'N', ""},    {"   ", 'N', ""},
  };
  for (const Case& c : cases) {
    StandardInput input(c.input);
    EXPECT_EQ(AskYesNo(""), c.answer) << '"' << c.input << '"';
    DynString rest;
    // AskYesNo must consume its whole line: "y\nnext" leaves next for this call, and an empty
    // line, which counts as Y, leaves nothing.
    ReadConsoleLine(rest);
    EXPECT_STREQ(rest.Text(), c.left) << '"' << c.input << '"';
  }
}

TEST(ConsoleTest, IgnoreAnswerTurnsOnSafeMode) {
  ThisRun().SafeMode = 0;
  StandardInput input("i\n");
  EXPECT_EQ(AskYesNo(""), 'I');
  EXPECT_EQ(ThisRun().SafeMode, 1);
}

TEST(ConsoleTest, LinesEndWithTheInput) {
  StandardInput input("first\nlast");
  DynString line;
  EXPECT_TRUE(ReadConsoleLine(line));
  EXPECT_STREQ(line.Text(), "first");
  EXPECT_TRUE(ReadConsoleLine(line));
  EXPECT_STREQ(line.Text(), "last");
  EXPECT_FALSE(ReadConsoleLine(line)) << "a closed input answers with nothing, it does not wait";
  EXPECT_STREQ(line.Text(), "");
  // The old text shows that AskPassword clears its argument when no input is left.
  DynString password("old");
  AskPassword(password);
  EXPECT_STREQ(password.Text(), "");
}

}  // namespace
