// Whole conversions run in the test's own process: an early end gives its status back instead of
// ending the process, and after ResetRunState a run behaves exactly as the first run did.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "charsets/CharsetConverter.h"
#include "core/Conversion.h"
#include "core/ExitProgram.h"
#include "core/Languages.h"
#include "core/ReaderRegistry.h"
#include "tests/support/RunProgram.h"
#include "core/RunState.h"
#include "tests/e2e/ScriptReader.h"
#include "core/Settings.h"
#include "tests/support/TempFile.h"

namespace {

// The script that the "script" reader of the next run converts; the reader ignores its input.
std::string NextScript;
std::unique_ptr<DocumentReader> NewScriptReader(const FormatInfo&) { return std::make_unique<ScriptReader>(NextScript); }
ReaderRegistration ScriptRegistration({"script", nullptr, NewScriptReader});

struct Outcome {
  int status = -1;
  std::string messages;  // what the run wrote to its message stream
  std::string tex;       // the output file, "" when there is none
  std::string log;       // the log file, "" when there is none
  bool intermediatesLeft = false;

  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
  *os << "status " << o.status << "\nmessages: " << o.messages << "\ntex: " << o.tex << "\nlog: " << o.log
      << "\nintermediates left: " << o.intermediatesLeft;
}

class ConversionTest : public ::testing::Test {
 protected:
  // The start-up of the program that a run relies on.
  static void SetUpTestSuite() {
    InitCharsetTables();
    RegisterCodePageTables();
  }
  void SetUp() override { ResetRunState(); }
  void TearDown() override { ResetRunState(); }

  // Runs "varnelle <args>" in-process on doc.txt of the scratch directory (written with the given
  // bytes) and collects what the run left; the run state is reset afterwards.
  Outcome Convert(const std::string& bytes, std::vector<std::string> args) {
    dir_.Write("doc.txt", bytes);
    for (const char* name : {"doc.tex", "doc.log"}) std::remove((dir_ / name).c_str());
    TempFile messages;
    ThisRun().MessageStream = messages.get();
    std::vector<const char*> argv{"varnelle"};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    Outcome outcome;
    outcome.status = RunConversionInProcess(static_cast<int>(argv.size()), argv.data());
    ResetRunState();
    outcome.messages = messages.Contents();
    if (dir_.Exists("doc.tex")) outcome.tex = dir_.Read("doc.tex");
    if (dir_.Exists("doc.log")) outcome.log = dir_.Read("doc.log");
    outcome.intermediatesLeft = dir_.Exists("doc.STR") || dir_.Exists("doc.TBL");
    return outcome;
  }

  std::string Path(const char* name) const { return dir_ / name; }

  ScratchDir dir_;
};

TEST_F(ConversionTest, UnsupportedFormatReturnsItsStatusTwiceAlike) {
  std::vector<std::string> args{Path("doc.txt"), "-S", "-l", Path("doc.log")};
  Outcome first = Convert("plain text that no reader takes", args);
  Outcome second = Convert("plain text that no reader takes", args);
  EXPECT_EQ(first.status, ExitStatusOf(ExitUnsupportedFormat));
  EXPECT_NE(first.messages.find("Error: Unsupported format (Unknown type)!"), std::string::npos) << first.messages;
  EXPECT_NE(first.log.find("% log file for converted file " + Path("doc.txt")), std::string::npos) << first.log;
  EXPECT_NE(first.log.find("!!!! Fatal Exit No 514!!!!"), std::string::npos) << first.log;
  EXPECT_FALSE(first.intermediatesLeft);
  EXPECT_EQ(first.tex, "");
  EXPECT_EQ(first, second);
}

TEST_F(ConversionTest, MissingFileReturnsItsStatusWithStreamsClosed) {
  TempFile messages;
  ThisRun().MessageStream = messages.get();
  std::string missing = Path("nothere.wp");
  const char* argv[] = {"varnelle", missing.c_str(), "-S"};
  EXPECT_EQ(RunConversionInProcess(3, argv), ExitStatusOf(ExitFileNotFound));
  EXPECT_EQ(ThisRun().StrFile, nullptr);
  EXPECT_EQ(ThisRun().TblFile, nullptr);
  EXPECT_NE(messages.Contents().find("Error: File " + missing + " not found."), std::string::npos);
  // The runner put the default ending back: a later ExitProgram outside it ends the process.
  EXPECT_EQ(SetExitHook(nullptr), nullptr);
}

TEST_F(ConversionTest, UnknownForcedReaderReturnsItsStatus) {
  Outcome outcome = Convert("anything", {Path("doc.txt"), "-S", "-FORCE-nosuchreader"});
  EXPECT_EQ(outcome.status, ExitStatusOf(ExitUnknownModule));
  EXPECT_NE(outcome.messages.find("FORCED conversion module \"nosuchreader\" was not found"), std::string::npos);
}

TEST_F(ConversionTest, CompleteConversionIsNotAffectedByThePreviousRun) {
  const std::string plain = "text Plain words.\nhrt\n";
  // Marks the document two-sided and uses two languages: state a later run must not inherit.
  const std::string rich =
      "language UK\nheader 2\ntext Odd header\ntext }\ntext Colour.\nhrt\nlanguage US\ntext Color.\nhrt\non 12\ntext bold\n";
  std::vector<std::string> args{Path("doc.txt"), Path("doc.tex"), "-S", "-FORCE-script"};

  NextScript = plain;
  Outcome plainFirst = Convert("", args);
  NextScript = rich;
  Outcome richFirst = Convert("", args);
  Outcome richSecond = Convert("", args);
  NextScript = plain;
  Outcome plainAgain = Convert("", args);

  EXPECT_EQ(plainFirst.status, 0);
  EXPECT_NE(plainFirst.tex.find("Plain words."), std::string::npos) << plainFirst.tex;
  EXPECT_NE(richFirst.tex.find("\\usepackage[USenglish,UKenglish]{babel}"), std::string::npos) << richFirst.tex;
  EXPECT_NE(richFirst.tex, plainFirst.tex);
  EXPECT_FALSE(plainFirst.intermediatesLeft);
  EXPECT_EQ(richFirst, richSecond);
  EXPECT_EQ(plainFirst, plainAgain);
}

TEST_F(ConversionTest, ResetPutsBackWhatOptionsAndTheRunChanged) {
  Convert("x", {Path("doc.txt"), "-S", "-no-lang-german", "-latex2"});
  EXPECT_EQ(EditSettings().Verbosity, 1);
  EXPECT_EQ(EditSettings().LatexVersion, Latex2e);
  EXPECT_TRUE(EditSettings().InputName.IsEmpty());
  EXPECT_TRUE(ThisRun().StrName.IsEmpty());
  EXPECT_FALSE(EditSettings().ExcludedLanguages[0]);
  EXPECT_EQ(ThisRun().MessageStream, stderr);
}

}  // namespace
