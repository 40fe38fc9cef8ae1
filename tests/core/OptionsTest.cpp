#include "Options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "CharsetConverter.h"
#include "ExitProgram.h"
#include "Languages.h"
#include "RunState.h"
#include "Settings.h"
#include "TempFile.h"

namespace {

struct Case {
  std::vector<const char*> args;
  std::function<bool()> holds;
  const char* warning;  // expected on the message stream; null: nothing
};

// Parses the arguments from the start values and gives what went to the message stream.
std::string Parse(std::vector<const char*> args) {
  InitCharsetTables();
  RegisterCodePageTables();
  ResetSettings();
  for (LanguageEntry& entry : LanguageTable) entry.use = 0;
  TempFile messages;
  FILE* saved = MessageStream;
  MessageStream = messages.get();
  args.insert(args.begin(), "varnelle");
  ParseOptions(static_cast<int>(args.size()), args.data());
  MessageStream = saved;
  return messages.Contents();
}

CharsetConverter* Named(const char* name) { return GetCharsetConverter(name); }

TEST(OptionsTest, SettingsFromArguments) {
  const Case cases[] = {
      {{"-no-amssymb"}, [] { return PackageFlags[PackageAmsSymb] == -1; }, nullptr},
      {{"-noamssymb"}, [] { return PackageFlags[PackageAmsSymb] == -1; }, "Warning: Unknown argument \"-noamssymb\"!"},
      {{"-amssymb"}, [] { return PackageFlags[PackageAmsSymb] == 0; }, nullptr},
      {{"-noclobber"}, [] { return NoClobber == 1; }, nullptr},
      {{"-no-clobber"}, [] { return NoClobber == 1; }, nullptr},
      {{"-amssymb", "-LaTeX2"}, [] { return PackageFlags[PackageAmsSymb] == -1 && ColumnsFlag == 0; }, nullptr},
      {{"-LaTeX2", "-amssymb"}, [] { return PackageFlags[PackageAmsSymb] == 0 && LatexVersion == Latex209; },
       "\nWarning: Package \"amssymb\" should not be used in LaTeX 2.09!"},
      {{"-cp-UTF-8"}, [] { return OutputCodePage == OutputUtf8 && OutputCharset == Named("internalTOunicode"); }, nullptr},
      {{"-cpUTF-8"}, [] { return OutputCodePage == OutputUtf8 && CodePageStyles == 1; }, nullptr},
      {{"-cp", "UTF8"}, [] { return OutputCodePage == OutputUtf8; }, nullptr},
      {{"-cp-1250"}, [] { return OutputCodePage == 1250 && OutputCharset == IdentityConverter(); }, nullptr},
      // Its raw bytes need their encoding declared.
      {{"-cp-KOI8R"}, [] { return OutputCodePage == 8 && OutputCharset == nullptr && CodePageStyles == 1; }, nullptr},
      {{"-cp-styles"}, [] { return CodePageStyles == 1 && OutputCodePage == 0; }, nullptr},
      {{"-force-WP5.x"}, [] { return SafeStrCmp(FallbackReaderName.Text(), "WP5.x") == 0; }, nullptr},
      {{"-forceWP5.x"}, [] { return SafeStrCmp(FallbackReaderName.Text(), "WP5.x") == 0; }, nullptr},
      {{"-force", "WP5.x"}, [] { return SafeStrCmp(FallbackReaderName.Text(), "WP5.x") == 0; }, nullptr},
      {{"-FORCE-WP6.x"}, [] { return SafeStrCmp(ForcedReaderName.Text(), "WP6.x") == 0 && FallbackReaderName.IsEmpty(); },
       nullptr},
      {{"-FORCE", "WP6.x"}, [] { return SafeStrCmp(ForcedReaderName.Text(), "WP6.x") == 0; }, nullptr},
      {{"-rus-yo"}, [] { return PackageFlags[PackageRusYo] == 0; }, nullptr},
      {{"-rus-yo-no"}, [] { return PackageFlags[PackageRusYo] == -1; }, nullptr},
      {{"-rus-yo-TeX"}, [] { return PackageFlags[PackageRusYo] == 1; }, nullptr},
      {{"/S"}, [] { return Verbosity == 0 && InputName.IsEmpty(); }, nullptr},
      {{"/home/user/doc.wp", "out.tex"},
       [] { return SafeStrCmp(InputName.Text(), "/home/user/doc.wp") == 0 && SafeStrCmp(OutputName.Text(), "out.tex") == 0; },
       nullptr},
      {{"in.wp", "-"}, [] { return SafeStrCmp(OutputName.Text(), "-") == 0 && Verbosity == 0; }, nullptr},
      {{"--", "-dash.wp", "-S"}, [] { return SafeStrCmp(InputName.Text(), "-dash.wp") == 0 && SafeStrCmp(OutputName.Text(), "-S") == 0; }, nullptr},
      {{"-fix-spaces"}, [] { return FixSpaces == 1; }, nullptr},
      {{"-o", "-", "-V"}, [] { return Verbosity == 0 && SafeStrCmp(OutputName.Text(), "-") == 0; }, nullptr},
      {{"-i", "a.wp", "-o", "b.tex"},
       [] { return SafeStrCmp(InputName.Text(), "a.wp") == 0 && SafeStrCmp(OutputName.Text(), "b.tex") == 0; }, nullptr},
      {{"-SS"}, [] { return Verbosity == -1; }, nullptr},
      {{"-no-lang-hungarian"}, [] { return LanguageTable[12].use == -1 && LanguageTable[16].use == -1; }, nullptr},
      {{"-no-lang-klingon"}, [] { return true; }, "\nLanguage \"klingon\" not present."},
      {{"-no-interactive"}, [] { return Interactive == 0; }, nullptr},
      {{"-nointeractive"}, [] { return Interactive == 1; }, "Unknown argument"},
      {{"-no-columns"}, [] { return ColumnsFlag == -1; }, nullptr},
      {{"-no-inputPS", "-use-all"},
       [] { return ImageStyle == ImageStyleGraphics && PackageFlags[PackageWasy] == 0 && PackageFlags[PackageTipa] == 0; },
       nullptr},
      {{"-no-safemode"}, [] { return SafeMode == 0; }, nullptr},
      {{}, [] { return PackageFlags[PackageMakeidx] == 0; }, nullptr},  // waits for an index, not refused
      {{"-no-makeidx"}, [] { return PackageFlags[PackageMakeidx] == -1; }, nullptr},
      {{"-no-textcomp"}, [] { return PackageFlags[PackageTextComp] == -1; }, nullptr},
      {{"-textcomp"}, [] { return PackageFlags[PackageTextComp] == 1; }, nullptr},
      {{"-no-extract-WPG"}, [] { return ExtractImages == -1; }, "\n-no-extract-WPG is deprecated, use -no-extract-images instead."},
      {{"-extract-images"}, [] { return ExtractImages == 1; }, nullptr},
      {{"--fix-spaces"}, [] { return FixSpaces == 1; }, nullptr},
      {{"-epsfig"}, [] { return ImageStyle == ImageStyleEpsfig; }, nullptr},
      {{"-charsetCZ"}, [] { return WpCharsetChoice == 2; }, nullptr},
      {{"-ignore-tabs"}, [] { return KeepTabs == 0; }, nullptr},
      {{"-image-path", "pics/", "-image-path", "pics/"}, [] { return ImageSearchPath.Count() == 2; }, nullptr},
      {{"-CurrentFontSet", "cp1250"}, [] { return UserFontSetTable == Named("cp1250TOinternal"); }, nullptr},
      {{"-s", "secret"}, [] { return SafeStrCmp(DocumentPassword.Text(), "secret") == 0; }, nullptr},
      {{"-fig-output-dir"}, [] { return SafeStrCmp(FigureDir.Text(), ".") == 0; }, "\nMissing argument fig-output-dir!"},
      {{"-no-interactive", "-i", "dir.x/doc", "-l"}, [] { return SafeStrCmp(LogName.Text(), "dir.x/doc.log") == 0; }, nullptr},
      {{"-l", "-S"}, [] { return SafeStrCmp(LogName.Text(), "-S") == 0 && Verbosity == 1; }, nullptr},
      {{"-L", "cs"}, [] { return SafeStrCmp(std::getenv("LANGUAGE"), "cs") == 0; }, nullptr},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const char* arg : c.args) joined += std::string(arg) + " ";
    std::string messages = Parse(c.args);
    EXPECT_TRUE(c.holds()) << joined;
    if (c.warning != nullptr) {
      EXPECT_NE(messages.find(c.warning), std::string::npos) << joined << "gave: " << messages;
    } else {
      EXPECT_EQ(messages, "") << joined;
    }
  }
  unsetenv("LANGUAGE");
}

TEST(OptionsTest, EnvironmentBeforeCommandLine) {
  setenv("varnelle", "  -S\t-LaTeX2  in.wp ", 1);
  setenv("VARNELLE", "-V", 1);
  Parse({});
  ReadEnvironmentOptions();
  EXPECT_EQ(Verbosity, 0) << "\"varnelle\" wins over \"VARNELLE\"";
  EXPECT_EQ(LatexVersion, Latex209);
  EXPECT_TRUE(InputName.IsEmpty()) << "the variable carries switches only";
  const char* argv[] = {"varnelle", "-V", "doc.wp", "out.tex"};
  ParseOptions(4, argv);
  EXPECT_EQ(Verbosity, 2) << "the command line comes later and wins";
  EXPECT_STREQ(InputName.Text(), "doc.wp");
  EXPECT_STREQ(OutputName.Text(), "out.tex");
  unsetenv("varnelle");
  unsetenv("VARNELLE");
}

TEST(OptionsTest, ConfigurationFileFontSection) {
  char path[] = "/tmp/varnelle-config-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  FILE* file = fdopen(fd, "w");
  std::fputs("WP: ignored before the section\n[Fonts]\n  WP:Times New Roman  \n\nTeX:ptm\r\n", file);
  std::fclose(file);
  Parse({"-configfile", path});
  ASSERT_EQ(FontList.Count(), 2);
  EXPECT_STREQ(FontList[0], "WP:Times New Roman");
  EXPECT_STREQ(FontList[1], "TeX:ptm");
  std::remove(path);
  Parse({"-@", "/nonexistent/config"});
  EXPECT_EQ(FontList.Count(), 0);
}

TEST(ExitProgramTest, StatusKeepsTheMeaningOfEveryCode) {
  const int cases[][2] = {{ExitHelpShown, 0}, {ExitVersionShown, 0}, {ExitCompleted, 0}, {ExitFileNotFound, 2},
                          {ExitCannotCreate, 4}, {ExitAborted, 16}, {ExitUnconvertedWpType, 21}, {ExitDeviceFull, 32},
                          {ExitProgramError, 139}, {ExitNoFileName, 64}, {ExitNotWordPerfect, 65},
                          {ExitUnsupportedFormat, 66}, {ExitCannotDecrypt, 67}, {ExitMemoryExhausted, 68},
                          {ExitUnknownModule, 64}};
  for (const auto& c : cases) EXPECT_EQ(ExitStatusOf(c[0]), c[1]) << c[0];
}

TEST(ExitProgramTest, LibraryErrorReportedOncePerCodeAndObject) {
  TempFile messages;
  FILE* saved = MessageStream;
  MessageStream = messages.get();
  Verbosity = 1;
  int object = 0;
  ReportLibraryError(0x302, &object);
  ReportLibraryError(0x302, &object);
  ReportLibraryError(0x205, &object);
  MessageStream = saved;
  std::string text = messages.Contents();
  EXPECT_EQ(text.find("\nERROR: Internal inside ZIRCOL unit Lists 0x302 object:("), 0u) << text;
  EXPECT_EQ(text.find("unit Lists", text.find("unit Lists") + 1), std::string::npos) << "the repeat is not written";
  EXPECT_NE(text.find("unit Sets 0x205"), std::string::npos);
}

}  // namespace
