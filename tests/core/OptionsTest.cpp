/*
 * Checks how command-line arguments, environment variables and a configuration file end up in the
 * settings, and how exit codes and library errors are reported. Parse brings the settings back to
 * their start values, runs the parser and returns whatever was written to the message stream. The
 * results themselves stay in the global settings, so each check has to read them before the next
 * parse replaces them. The last two tests need no arguments: one maps exit codes to statuses, the
 * other swaps the message stream for a temporary file just as Parse does.
 */
#include "core/Options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "charsets/CharsetConverter.h"
#include "core/ExitProgram.h"
#include "core/Languages.h"
#include "tests/support/PackageStates.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "tests/support/TempFile.h"

namespace {

// One row of the table: args leaves out the program name, which Parse puts in front, and holds
// takes no parameters because it reads the global settings left by the parse.
struct Case {
  std::vector<const char*> args;
  std::function<bool()> holds;
  const char* warning;  // expected on the message stream; null: nothing
};

// Parses the arguments from the start values and gives what went to the message stream.
std::string Parse(std::vector<const char*> args) {
  // Several rows compare the chosen converter with one looked up by name, so the tables are filled
  // before any argument is read.
  InitCharsetTables();
  RegisterCodePageTables();
  // Settings are global and some options add to a list, as -image-path does; without the reset a
  // row would see what earlier rows left behind.
  ResetSettings();
  ThisRun().LanguagesUsed.reset();
  TempFile messages;
  // The stream is put back before the function returns, because the run state must not keep a
  // pointer taken from a local object.
  FILE* saved = ThisRun().MessageStream;
  ThisRun().MessageStream = messages.get();
  // The parser expects the layout of main's argv, with the program name at index 0: {"-cp",
  // "UTF8"} is passed on as three entries. The vector came in by value, so the caller's row stays
  // unchanged.
  args.insert(args.begin(), "varnelle");
  ParseOptions(static_cast<int>(args.size()), args.data());
  ThisRun().MessageStream = saved;
  return messages.Contents();
}

// Comparing the returned pointer with the one in the settings shows that the option selected the
// registered converter itself.
CharsetConverter* Named(const char* name) { return GetCharsetConverter(name); }

// Rows set accepted spellings beside near misses: -no-interactive clears the flag, while
// -nointeractive leaves it at 1 and is reported as unknown. A value may be joined to its switch or
// follow as the next argument, as with -cp-1250 and -cp UTF8.
TEST(OptionsTest, SettingsFromArguments) {
  const Case cases[] = {
      {{"-no-amssymb"}, [] { return EditSettings().PackageFlags[PackageAmsSymb] == Refused; }, nullptr},
      {{"-noamssymb"},
       [] { return EditSettings().PackageFlags[PackageAmsSymb] == Refused; },
       "Warning: Unknown argument \"-noamssymb\"!"},
      {{"-amssymb"}, [] { return EditSettings().PackageFlags[PackageAmsSymb] == WhenNeeded; }, nullptr},
      {{"-noclobber"}, [] { return EditSettings().NoClobber == 1; }, nullptr},
      {{"-no-clobber"}, [] { return EditSettings().NoClobber == 1; }, nullptr},
      {{"-amssymb", "-LaTeX2"},
       [] { return EditSettings().PackageFlags[PackageAmsSymb] == Refused && EditSettings().ColumnsFlag == 0; },
       nullptr},
      {{"-LaTeX2", "-amssymb"},
       [] {
         // Order decides: here -amssymb comes last, so the package stays available and draws a
         // warning. In the row above -LaTeX2 comes last and refuses it without a message.
         return EditSettings().PackageFlags[PackageAmsSymb] == WhenNeeded && EditSettings().LatexVersion == Latex209;
       },
       "\nWarning: Package \"amssymb\" should not be used in LaTeX 2.09!"},
      {{"-cp-UTF-8"},
       [] {
         // Choosing a code page also chooses the converter: UTF-8 goes through the table to
         // Unicode, 1250 takes the identity converter and KOI8R has none.
         return EditSettings().OutputCodePage == OutputUtf8 &&
                EditSettings().OutputCharset == Named("internalTOunicode");
       },
       nullptr},
      {{"-cpUTF-8"},
       [] { return EditSettings().OutputCodePage == OutputUtf8 && EditSettings().CodePageStyles == 1; },
       nullptr},
      {{"-cp", "UTF8"}, [] { return EditSettings().OutputCodePage == OutputUtf8; }, nullptr},
      {{"-cp-1250"},
       [] { return EditSettings().OutputCodePage == 1250 && EditSettings().OutputCharset == IdentityConverter(); },
       nullptr},
      // Its raw bytes need their encoding declared.
      {{"-cp-KOI8R"},
       [] {
         return EditSettings().OutputCodePage == 8 && EditSettings().OutputCharset == nullptr &&
                EditSettings().CodePageStyles == 1;
       },
       nullptr},
      {{"-cp-styles"},
       [] { return EditSettings().CodePageStyles == 1 && EditSettings().OutputCodePage == 0; },
       nullptr},
      {{"-force-WP5.x"}, [] { return SafeStrCmp(EditSettings().FallbackReaderName.Text(), "WP5.x") == 0; }, nullptr},
      {{"-forceWP5.x"}, [] { return SafeStrCmp(EditSettings().FallbackReaderName.Text(), "WP5.x") == 0; }, nullptr},
      {{"-force", "WP5.x"}, [] { return SafeStrCmp(EditSettings().FallbackReaderName.Text(), "WP5.x") == 0; }, nullptr},
      {{"-FORCE-WP6.x"},
       [] {
         // -force and -FORCE differ only in case but fill different fields; the empty fallback
         // name shows that the two were not mixed up.
         return SafeStrCmp(EditSettings().ForcedReaderName.Text(), "WP6.x") == 0 &&
                EditSettings().FallbackReaderName.IsEmpty();
       },
       nullptr},
      {{"-FORCE", "WP6.x"}, [] { return SafeStrCmp(EditSettings().ForcedReaderName.Text(), "WP6.x") == 0; }, nullptr},
      {{"-rus-yo"}, [] { return EditSettings().RusYo == RussianYoForm::OwnByte; }, nullptr},
      {{"-rus-yo-no"}, [] { return EditSettings().RusYo == RussianYoForm::WithoutDiaeresis; }, nullptr},
      {{"-rus-yo-TeX"}, [] { return EditSettings().RusYo == RussianYoForm::TexDiaeresis; }, nullptr},
      {{"/S"}, [] { return EditSettings().Verbosity == 0 && EditSettings().InputName.IsEmpty(); }, nullptr},
      {{"/home/user/doc.wp", "out.tex"},
       [] {
         // A leading slash does not settle what an argument is: /S in the row above is a switch
         // and leaves the input name empty, while this path is taken as the input file.
         return SafeStrCmp(EditSettings().InputName.Text(), "/home/user/doc.wp") == 0 &&
                SafeStrCmp(EditSettings().OutputName.Text(), "out.tex") == 0;
       },
       nullptr},
      {{"in.wp", "-"},
       [] { return SafeStrCmp(EditSettings().OutputName.Text(), "-") == 0 && EditSettings().Verbosity == 0; },
       nullptr},
      {{"--", "-dash.wp", "-S"},
       [] {
         // After "--" a leading dash no longer marks a switch, so -S becomes the output name.
         return SafeStrCmp(EditSettings().InputName.Text(), "-dash.wp") == 0 &&
                SafeStrCmp(EditSettings().OutputName.Text(), "-S") == 0;
       },
       nullptr},
      {{"-fix-spaces"}, [] { return EditSettings().FixSpaces == 1; }, nullptr},
      {{"-o", "-", "-V"},
       [] { return EditSettings().Verbosity == 0 && SafeStrCmp(EditSettings().OutputName.Text(), "-") == 0; },
       nullptr},
      {{"-i", "a.wp", "-o", "b.tex"},
       [] {
         // Files named by switches land in the same fields as bare names. The row above shows that
         // an output called "-" holds the verbosity at 0 even when -V follows.
         return SafeStrCmp(EditSettings().InputName.Text(), "a.wp") == 0 &&
                SafeStrCmp(EditSettings().OutputName.Text(), "b.tex") == 0;
       },
       nullptr},
      {{"-SS"}, [] { return EditSettings().Verbosity == -1; }, nullptr},
      {{"-no-lang-hungarian"},
       [] { return EditSettings().ExcludedLanguages[12] && EditSettings().ExcludedLanguages[16]; },
       nullptr},
      {{"-no-lang-klingon"}, [] { return true; }, "\nLanguage \"klingon\" not present."},
      {{"-no-interactive"}, [] { return EditSettings().Interactive == 0; }, nullptr},
      {{"-nointeractive"}, [] { return EditSettings().Interactive == 1; }, "Unknown argument"},
      {{"-no-columns"}, [] { return EditSettings().ColumnsFlag == -1; }, nullptr},
      {{"-no-inputPS", "-use-all"},
       [] {
         // Both packages stand at WhenNeeded, which makes them available without loading them yet;
         // -textcomp further down goes straight to Used.
         return EditSettings().ImageStyle == ImageStyleGraphics &&
                EditSettings().PackageFlags[PackageWasy] == WhenNeeded &&
                EditSettings().PackageFlags[PackageTipa] == WhenNeeded;
       },
       nullptr},
      {{"-no-safemode"}, [] { return EditSettings().SafeMode == 0; }, nullptr},
      {{},
       [] { return EditSettings().PackageFlags[PackageMakeidx] == WhenNeeded; },
       nullptr},  // waits for an index, not refused
      {{"-no-makeidx"}, [] { return EditSettings().PackageFlags[PackageMakeidx] == Refused; }, nullptr},
      {{"-no-textcomp"}, [] { return EditSettings().PackageFlags[PackageTextComp] == Refused; }, nullptr},
      {{"-textcomp"}, [] { return EditSettings().PackageFlags[PackageTextComp] == Used; }, nullptr},
      {{"-no-extract-WPG"},
       [] { return EditSettings().ExtractImages == -1; },
       "\n-no-extract-WPG is deprecated, use -no-extract-images instead."},
      {{"-extract-images"}, [] { return EditSettings().ExtractImages == 1; }, nullptr},
      {{"--fix-spaces"}, [] { return EditSettings().FixSpaces == 1; }, nullptr},
      {{"-epsfig"}, [] { return EditSettings().ImageStyle == ImageStyleEpsfig; }, nullptr},
      {{"-charsetCZ"}, [] { return EditSettings().WpCharsetChoice == 2; }, nullptr},
      {{"-ignore-tabs"}, [] { return EditSettings().KeepTabs == 0; }, nullptr},
      {{"-image-path", "pics/", "-image-path", "pics/"},
       [] { return EditSettings().ImageSearchPath.Count() == 2; },
       nullptr},
      {{"-CurrentFontSet", "cp1250"},
       [] { return EditSettings().UserFontSetTable == Named("cp1250TOinternal"); },
       nullptr},
      {{"-s", "secret"}, [] { return SafeStrCmp(EditSettings().DocumentPassword.Text(), "secret") == 0; }, nullptr},
      {{"-fig-output-dir"},
       [] { return SafeStrCmp(EditSettings().FigureDir.Text(), ".") == 0; },
       "\nMissing argument fig-output-dir!"},
      {{"-no-interactive", "-i", "dir.x/doc", "-l"},
       [] { return SafeStrCmp(EditSettings().LogName.Text(), "dir.x/doc.log") == 0; },
       nullptr},
      {{"-l", "-S"},
       [] { return SafeStrCmp(EditSettings().LogName.Text(), "-S") == 0 && EditSettings().Verbosity == 1; },
       nullptr},
      {{"-L", "cs"}, [] { return SafeStrCmp(std::getenv("LANGUAGE"), "cs") == 0; }, nullptr},
  };
  for (const Case& c : cases) {
    // Rows have no names, so the joined arguments identify the failing one.
    std::string joined;
    for (const char* arg : c.args) joined += std::string(arg) + " ";
    // This has to come before holds(), which looks at the settings this call leaves.
    std::string messages = Parse(c.args);
    EXPECT_TRUE(c.holds()) << joined;
    // The expected warning may be just a part of the message, but a row without one fails on any
    // output at all.
    if (c.warning != nullptr) {
      EXPECT_NE(messages.find(c.warning), std::string::npos) << joined << "gave: " << messages;
    } else {
      EXPECT_EQ(messages, "") << joined;
    }
  }
  // The -L row changes the environment of the whole process, which would otherwise stay set for
  // later tests.
  unsetenv("LANGUAGE");
}

TEST(OptionsTest, EnvironmentBeforeCommandLine) {
  // Leading blanks, a tab, a double space and a trailing blank test the splitting; in.wp is there
  // to be ignored.
  setenv("varnelle", "  -S\t-LaTeX2  in.wp ", 1);
  setenv("VARNELLE", "-V", 1);
  Parse({});
  // The environment is read on top of the start values that Parse({}) has just restored.
  ReadEnvironmentOptions();
  EXPECT_EQ(EditSettings().Verbosity, 0) << "\"varnelle\" wins over \"VARNELLE\"";
  EXPECT_EQ(EditSettings().LatexVersion, Latex209);
  EXPECT_TRUE(EditSettings().InputName.IsEmpty()) << "the variable carries switches only";
  const char* argv[] = {"varnelle", "-V", "doc.wp", "out.tex"};
  // Called directly, because Parse would reset the settings and wipe out what the environment had
  // set.
  ParseOptions(4, argv);
  EXPECT_EQ(EditSettings().Verbosity, 2) << "the command line comes later and wins";
  EXPECT_STREQ(EditSettings().InputName.Text(), "doc.wp");
  EXPECT_STREQ(EditSettings().OutputName.Text(), "out.tex");
  unsetenv("varnelle");
  unsetenv("VARNELLE");
}

TEST(OptionsTest, ConfigurationFileFontSection) {
  // mkstemp writes the final name over the X's, so the path must be a writable array and not a
  // pointer to a literal.
  char path[] = "/tmp/varnelle-config-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // The stream takes over the descriptor, and closing the stream closes both.
  FILE* file = fdopen(fd, "w");
  // Of these lines two survive: the one before [Fonts] is skipped, the empty one is dropped, and
  // surrounding blanks and the carriage return are cut off.
  std::fputs("WP: ignored before the section\n[Fonts]\n  WP:Times New Roman  \n\nTeX:ptm\r\n", file);
  std::fclose(file);
  Parse({"-configfile", path});
  // An ASSERT, since the next lines index the list and must not run on a shorter one.
  ASSERT_EQ(EditSettings().FontList.Count(), 2);
  EXPECT_STREQ(EditSettings().FontList[0], "WP:Times New Roman");
  EXPECT_STREQ(EditSettings().FontList[1], "TeX:ptm");
  std::remove(path);
  // The path names no file, so the list ends up empty: the two entries from before are gone and
  // none are added.
  Parse({"-@", "/nonexistent/config"});
  EXPECT_EQ(EditSettings().FontList.Count(), 0);
}

// Each pair holds an internal code and the process status it gives. Different codes may share a
// status, as ExitNoFileName and ExitUnknownModule share 64, and every status listed fits the 0 to
// 255 a POSIX exit status can carry.
TEST(ExitProgramTest, StatusKeepsTheMeaningOfEveryCode) {
  const int cases[][2] = {{ExitHelpShown, 0}, {ExitVersionShown, 0}, {ExitCompleted, 0}, {ExitFileNotFound, 2},
                          {ExitCannotCreate, 4}, {ExitAborted, 16}, {ExitUnconvertedWpType, 21}, {ExitDeviceFull, 32},
                          {ExitProgramError, 139}, {ExitNoFileName, 64}, {ExitNotWordPerfect, 65},
                          {ExitUnsupportedFormat, 66}, {ExitCannotDecrypt, 67}, {ExitMemoryExhausted, 68},
                          {ExitUnknownModule, 64}, {ExitDamagedInput, 69}};
  for (const auto& c : cases) EXPECT_EQ(ExitStatusOf(c[0]), c[1]) << c[0];
}

TEST(ExitProgramTest, LibraryErrorReportedOncePerCodeAndObject) {
  TempFile messages;
  FILE* saved = ThisRun().MessageStream;
  ThisRun().MessageStream = messages.get();
  // Earlier tests change the global verbosity, so the level this test relies on is set here.
  EditSettings().Verbosity = 1;
  // Only the address matters: it tells the reports which object they concern.
  int object = 0;
  ReportLibraryError(0x302, &object);
  ReportLibraryError(0x302, &object);
  // Same object but another code, so this one counts as new: three calls give two reports.
  ReportLibraryError(0x205, &object);
  ThisRun().MessageStream = saved;
  std::string text = messages.Contents();
  EXPECT_EQ(text.find("\nERROR: Internal inside ZIRCOL unit Lists 0x302 object:("), 0u) << text;
  // The second search starts one character after the first hit, so finding nothing means the text
  // occurs exactly once.
  EXPECT_EQ(text.find("unit Lists", text.find("unit Lists") + 1), std::string::npos) << "the repeat is not written";
  EXPECT_NE(text.find("unit Sets 0x205"), std::string::npos);
}

}  // namespace
