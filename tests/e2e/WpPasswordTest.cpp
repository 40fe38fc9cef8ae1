// The real program on password-protected WordPerfect documents, made from the corpus and the seeds by
// the tests' own enciphering (no protected document is public): with the right password each front
// end gives exactly the LaTeX of the plain document; a password that does not fit ends the run with
// status 67 and no output; whatever way the run ends, no deciphered copy is left, in the temporary
// directory or beside the input, unless the user keeps the temporary files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/CaseName.h"
#include "tests/support/CorpusWords.h"
#include "tests/support/DamageSweep.h"
#include "tests/support/RunProgram.h"
#include "tests/support/WpEncipher.h"
#include "tests/support/Corpus.h"

namespace {

const std::string Corpus = CorpusDir();
const std::string Seeds = VARNELLE_SEEDS;

// A plain document and how its version protects it.
struct FrontEnd {
  const char* name;
  std::string plainPath;
  std::function<std::string(const std::string&, const std::string&)> protect;
};

const std::vector<FrontEnd>& FrontEnds() {
  static const std::vector<FrontEnd> frontEnds = {
      {"5.x", Corpus + "/wp5/tika-testWordPerfect_5_1.wp", ProtectWp5},
      {"4.x", Corpus + "/wp4/tika-testWordPerfect_42.doc",
       [](const std::string& plain, const std::string& password) { return ProtectWp4(plain, password); }},
      {"1.x", Seeds + "/wp1-notes.wp",
       [](const std::string& plain, const std::string& password) { return ProtectWp4(plain, password, true); }},
      {"3.x", Seeds + "/mac3-boxes.wp", ProtectMac3},
  };
  return frontEnds;
}

struct ProtectedRun {
  ProgramResult result;
  std::string latex;                   // empty when there is no output
  std::vector<std::string> names;      // what the input's folder holds afterwards
  std::vector<std::string> temporary;  // what the temporary directory holds afterwards
};

// Converts doc.wp to doc.tex in a folder of its own, with a temporary directory of its own.
ProtectedRun Convert(const std::string& document, std::vector<std::string> args, const std::string& input = {},
                     const std::string& existing = {}) {
  ScratchDir dir, tmp;
  dir.Write("doc.wp", document);
  if (!existing.empty()) dir.Write("doc.$$$", existing);
  args.insert(args.begin(), {"doc.wp", "doc.tex"});
  ProtectedRun run;
  run.result = RunProgram(VARNELLE_BINARY, args, dir.Path(), {"TMPDIR=" + tmp.Path(), "PATH=/usr/bin:/bin"}, input);
  if (dir.Exists("doc.tex")) run.latex = dir.Read("doc.tex");
  run.names = dir.Names();
  run.temporary = tmp.Names();
  if (!existing.empty() && dir.Read("doc.$$$") != existing) run.names.push_back("doc.$$$ overwritten");
  return run;
}

// The conversion of the unprotected document: its LaTeX, and the files it leaves (the document's
// figures among them).
const ProtectedRun& Plain(const FrontEnd& frontEnd) {
  static std::map<std::string, ProtectedRun> done;
  ProtectedRun& run = done[frontEnd.name];
  if (run.latex.empty()) run = Convert(ReadWholeFile(frontEnd.plainPath), {"-S"});
  return run;
}

const std::string& PlainLatex(const FrontEnd& frontEnd) { return Plain(frontEnd).latex; }

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

const std::vector<std::string> NotConverted = {"doc.wp"};
const char* const CannotDecrypt = "Error: Sorry, I have no idea how to decrypt this file!";

// Every front end with every way of giving a password, the document protected with "abc" (or
// another password where the row says).
struct PasswordCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;  // typed on standard input (closed after it)
  int status;
  const char* protectedWith = "abc";
};
void PrintTo(const PasswordCase& c, std::ostream* os) { *os << c.name; }

const PasswordCase PasswordCases[] = {
    {"right password", {"-s", "abc"}, "", 0},
    {"password in capitals", {"-s", "ABC"}, "", 0},
    {"one letter", {"-s", "q"}, "", 0, "Q"},
    {"wrong password in batch", {"-s", "xyz", "-SS"}, "", 67},
    {"wrong password and a closed input", {"-s", "xyz"}, "", 67},
    {"wrong password answered no", {"-s", "xyz"}, "n\n", 67},
    {"wrong password answered yes and the right one", {"-s", "xyz"}, "y\nabc\n", 0},
    {"wrong password, empty answer and the right one", {"-s", "xyz"}, "\nabc\n", 0},
    {"no password, the right one typed", {}, "abc\n", 0},
    {"no password and a closed input", {}, "", 67},
    {"no password in batch", {"-SS"}, "abc\n", 67},
};

class WpPasswordTest : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(WpPasswordTest, EachFrontEnd) {
  SKIP_WITHOUT_CORPUS();
  const PasswordCase& c = GetParam();
  for (const FrontEnd& frontEnd : FrontEnds()) {
    SCOPED_TRACE(frontEnd.name);
    const std::string plain = ReadWholeFile(frontEnd.plainPath);
    ASSERT_FALSE(plain.empty()) << frontEnd.plainPath;
    const ProtectedRun run = Convert(frontEnd.protect(plain, c.protectedWith), c.args, c.input);
    EXPECT_EQ(run.result.status, c.status) << run.result.err;
    EXPECT_TRUE(run.temporary.empty()) << run.temporary.front();
    if (c.status == 0) {
      EXPECT_EQ(run.names, Plain(frontEnd).names);
      EXPECT_EQ(run.latex, PlainLatex(frontEnd));
    } else {
      EXPECT_EQ(run.names, NotConverted);
      EXPECT_NE(run.result.err.find(CannotDecrypt), std::string::npos) << run.result.err;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Passwords, WpPasswordTest, ::testing::ValuesIn(PasswordCases), CaseName());

// 'I' goes on with the wrong password; the document is converted as far as its garbled bytes allow,
// and nothing of the copy stays.
TEST(WpPasswordRunTest, IgnoringTheWrongPasswordConvertsAnyway) {
  SKIP_WITHOUT_CORPUS();
  for (const FrontEnd& frontEnd : FrontEnds()) {
    SCOPED_TRACE(frontEnd.name);
    const ProtectedRun run = Convert(frontEnd.protect(ReadWholeFile(frontEnd.plainPath), "abc"), {"-s", "xyz"}, "i\n");
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_TRUE(run.temporary.empty());
    EXPECT_NE(run.latex, PlainLatex(frontEnd));
  }
}

// An answer the question does not know: 3.x and 5.x ask for a new password, 4.x asks the question
// again with the same one.
TEST(WpPasswordRunTest, UnknownAnswer) {
  SKIP_WITHOUT_CORPUS();
  for (const FrontEnd& frontEnd : FrontEnds()) {
    SCOPED_TRACE(frontEnd.name);
    const ProtectedRun run = Convert(frontEnd.protect(ReadWholeFile(frontEnd.plainPath), "abc"), {"-s", "xyz"}, "xn\n");
    EXPECT_EQ(run.result.status, 67) << run.result.err;
    const bool wp4 = frontEnd.name == std::string("4.x") || frontEnd.name == std::string("1.x");
    EXPECT_EQ(Count(run.result.out, "Enter Password: "), wp4 ? 0 : 1) << run.result.out;
  }
}

// The checksum's byte order tells 4.x from 1.x; a checksum that reads the same both ways leaves it to
// detection on the deciphered copy.
TEST(WpPasswordRunTest, Wp4ChecksumByteOrder) {
  SKIP_WITHOUT_CORPUS();
  struct Case {
    const char* name;
    const FrontEnd& plain;
    bool swapped;
    const char* password;
  };
  const Case cases[] = {
      {"4.2 document, bytes in order", FrontEnds()[1], false, "abc"},
      {"1.x document, bytes swapped", FrontEnds()[2], true, "abc"},
      {"4.2 document, equal bytes", FrontEnds()[1], false, "a0h"},
      {"1.x document, equal bytes", FrontEnds()[2], true, "a0h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProtectedRun run =
        Convert(ProtectWp4(ReadWholeFile(c.plain.plainPath), c.password, c.swapped), {"-s", c.password});
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(run.latex, PlainLatex(c.plain));
  }
}

// -no-erase-strip keeps the deciphered copy beside the input as doc.$$$, a plain document of its
// version; it never replaces a file of that name.
TEST(WpPasswordRunTest, KeptCopyLiesBesideTheInput) {
  SKIP_WITHOUT_CORPUS();
  for (const FrontEnd& frontEnd : FrontEnds()) {
    SCOPED_TRACE(frontEnd.name);
    const std::string plain = ReadWholeFile(frontEnd.plainPath);
    ScratchDir dir, tmp;
    dir.Write("doc.wp", frontEnd.protect(plain, "abc"));
    const ProgramResult result =
        RunProgram(VARNELLE_BINARY, {"doc.wp", "doc.tex", "-S", "-s", "abc", "-no-erase-strip"}, dir.Path(),
                   {"TMPDIR=" + tmp.Path(), "PATH=/usr/bin:/bin"});
    EXPECT_EQ(result.status, 0) << result.err;
    ASSERT_TRUE(dir.Exists("doc.$$$"));
    EXPECT_EQ(dir.Read("doc.$$$"), plain);
    EXPECT_TRUE(tmp.Names().empty());

    const ProtectedRun again =
        Convert(frontEnd.protect(plain, "abc"), {"-S", "-s", "abc", "-no-erase-strip"}, "", "mine");
    EXPECT_EQ(again.result.status, 6) << again.result.err;
    // The intermediate files stay with the copy, as -no-erase-strip wants.
    for (const char* absent : {"doc.$$$ overwritten", "doc.tex"})
      EXPECT_EQ(std::count(again.names.begin(), again.names.end(), absent), 0) << absent;
  }
}

// The password is a secret: it is in no message and not in the log.
TEST(WpPasswordRunTest, PasswordIsNeverWritten) {
  const FrontEnd& wp5 = FrontEnds()[0];
  ScratchDir dir, tmp;
  dir.Write("doc.wp", wp5.protect(ReadWholeFile(wp5.plainPath), "secret"));
  for (const char* password : {"secret", "hidden"}) {
    const ProgramResult result =
        RunProgram(VARNELLE_BINARY, {"doc.wp", "doc.tex", "-V", "-s", password, "-l", "doc.log"}, dir.Path(),
                   {"TMPDIR=" + tmp.Path(), "PATH=/usr/bin:/bin"}, "n\n");
    for (const std::string& text : {result.out, result.err, dir.Read("doc.log")}) {
      for (const char* spelling : {"secret", "SECRET", "hidden", "HIDDEN"})
        EXPECT_EQ(text.find(spelling), std::string::npos) << spelling << " in:\n" << text;
    }
  }
}

// A 3.x or 5.x reader forced on a file without a checksum cannot know how it was protected.
TEST(WpPasswordRunTest, ForcedOnAFileWithoutChecksum) {
  for (const char* forced : {"-FORCE-WP5.x encrypted", "-FORCE-WP3.x encrypted", "-FORCE-WP4.x encrypted"}) {
    const ProtectedRun run = Convert(ReadWholeFile(FrontEnds()[0].plainPath), {"-S", forced, "-s", "abc"});
    EXPECT_EQ(run.result.status, 67) << forced << run.result.err;
    EXPECT_NE(run.result.err.find(CannotDecrypt), std::string::npos) << run.result.err;
    EXPECT_TRUE(run.temporary.empty());
  }
}

// libwpd's wpd2text, an independent reader, opens our enciphering of the 5.1 document with the same
// password and gives its text; it refuses another password.
TEST(WpPasswordRunTest, IndependentReaderAgrees) {
  SKIP_WITHOUT_CORPUS();
  if (std::system("command -v wpd2text >/dev/null 2>&1") != 0) GTEST_SKIP() << "wpd2text (libwpd-tools) is missing";
  const std::string name = "tika-testWordPerfect_5_1.wp";
  ScratchDir dir;
  dir.Write("doc.wp", ProtectWp5(ReadWholeFile(Corpus + "/wp5/" + name), "abc"));
  const ProgramResult right = RunProgram("wpd2text", {"--password", "abc", "doc.wp"}, dir.Path());
  EXPECT_EQ(right.out, ReadWholeFile(Corpus + "/wp5/" + name + ".wpd2text.txt"));
  const ProgramResult wrong = RunProgram("wpd2text", {"--password", "xyz", "doc.wp"}, dir.Path());
  EXPECT_NE(wrong.err.find("password does not match"), std::string::npos) << wrong.err;
}

// Cut protected documents, converted with the right password in batch: the run ends by itself with
// one of the program's statuses. One test a front end, so that the runs spread over the test processes.
class WpPasswordCutTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(WpPasswordCutTest, EveryCutSurvives) {
  const FrontEnd& frontEnd = FrontEnds()[GetParam()];
  ExpectEveryCutSurvives(std::string("protected ") + frontEnd.name,
                         frontEnd.protect(ReadWholeFile(frontEnd.plainPath), "abc"), {"-SS", "-s", "abc"});
}

INSTANTIATE_TEST_SUITE_P(FrontEnds, WpPasswordCutTest, ::testing::Range<std::size_t>(0, FrontEnds().size()));

}  // namespace
