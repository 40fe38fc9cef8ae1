#include "Conversion.h"

#include <cstdio>
#include <initializer_list>
#include <memory>

#include "AttributeStack.h"
#include "Console.h"
#include "ConsoleTexts.h"
#include "DocumentReader.h"
#include "ExitProgram.h"
#include "FeatureHandlers.h"
#include "FileUtils.h"
#include "FormatDetection.h"
#include "FormatInfo.h"
#include "Streams.h"
#include "Languages.h"
#include "Messages.h"
#include "Options.h"
#include "ReaderRegistry.h"
#include "RunState.h"
#include "SecondPass.h"
#include "Settings.h"
#include "Signals.h"

namespace {

// The name without its extension; the first character never starts one.
DynString WithoutExtension(const DynString& name) {
  const char* extension = FindExtension(name.Text());
  int length = static_cast<int>(extension - name.Text());
  return length > 0 ? SubString(name, 0, length) : name;
}

void AskFileNames() {
  PrintBanner();
  if (OutputName.IsEmpty()) {
    DynString answer;
    if (Interactive && (Verbosity > 0 || InputName.IsEmpty())) {
      std::printf(_("\nWordPerfect-filename [%s]: "), InputName.Text());
      ReadConsoleLine(answer);
      if (!answer.IsEmpty()) InputName = answer;
    }
    if (InputName.IsEmpty()) ExitProgram(ExitNoFileName);
    OutputName = WithoutExtension(InputName) + ".tex";
    if (Interactive && Verbosity > 0) {
      std::printf(_("LaTeX-filename [%s]: "), OutputName.Text());
      ReadConsoleLine(answer);
      if (!answer.IsEmpty()) OutputName = answer;
    }
  }
  StrName = WithoutExtension(InputName) + ".STR";
  TblName = WithoutExtension(InputName) + ".TBL";
}

// No file the run writes may be the document itself: it would be destroyed before it is read.
void RefuseToOverwriteInput() {
  for (const DynString* name : {&StrName, &TblName, &OutputName}) {
    if (name == &OutputName && SafeStrCmp(OutputName.Text(), "-") == 0) continue;
    if (IsSameFile(name->Text(), InputName.Text())) {
      std::fprintf(MessageStream, _("\nError: File %s is the input document; it will not be overwritten."),
                   name->Text());
      ExitProgram(ExitCannotCreate, name->Text());
    }
  }
}

void CheckColorStyle() {
  if (IsLatex209(LatexVersion)) PackageFlags[PackageColor] = -1;
}


// A reader the user named with -FORCE (overriding detection) or -force (after it); a name that no
// reader has ends the run.
DocumentReader* CreateNamedReader(const DynString& name, bool overridesDetection) {
  DocumentReader* reader = CreateReader(name.Text());
  if (reader == nullptr) {
    std::fprintf(MessageStream,
                 overridesDetection ? _("\nError: FORCED conversion module \"%s\" was not found!")
                                    : _("\nError: forced conversion module \"%s\" was not found!"),
                 name.Text());
    std::fputs(_("\nType \"varnelle -v\" to see a list of available modules."), MessageStream);
    ExitProgram(ExitUnknownModule);
  }
  std::fprintf(MessageStream,
               overridesDetection
                   ? _("\nWarning: Conversion module %s is FORCED. No autodetection is possible. ERRORS may occur!!!")
                   : _("\nWarning: Conversion module %s is forced. No autodetection is possible. ERRORS may occur!!!"),
               name.Text());
  return reader;
}

DocumentReader* ChooseReader() {
  if (!ForcedReaderName.IsEmpty()) return CreateNamedReader(ForcedReaderName, true);
  DetectFormat(InputFile, &DetectedFormat);
  DocumentReader* reader = CreateReader(DetectedFormat.readerName);
  if (reader == nullptr && !FallbackReaderName.IsEmpty()) {
    reader = CreateNamedReader(FallbackReaderName, false);
    SafeMode = 1;
  }
  return reader;
}

void OpenLog() {
  if (LogName.IsEmpty()) return;
  if (SafeStrCmp(LogName.Text(), InputName.Text()) == 0 || IsSameFile(LogName.Text(), InputName.Text())) {
    std::fputs(_("\nError: Log filename equals document filename. This could erase original document!"), MessageStream);
    LogName.Erase();
    return;
  }
  LogFile = OpenForWrite(LogName.Text(), "w", MessageStream);
  if (LogFile == nullptr) {
    std::fprintf(MessageStream, _("\nWarning: Cannot open log file %s ..."), LogName.Text());
    return;
  }
  std::fprintf(LogFile, "%% log file for converted file %s, %s ver %u.%u\n%% conversion program Varnelle v. %s from %s.\n",
               InputName.Text(), DetectedFormat.longName, DetectedFormat.version >> 8, DetectedFormat.version & 0xFFu,
               VersionText, BuildDate);
}

// Flushes and closes an output stream; a failure means the device is full.
void CloseOutput(FILE*& stream) {
  bool failed = std::fflush(stream) != 0;
  failed = std::fclose(stream) != 0 || failed;
  stream = nullptr;
  if (failed) ExitProgram(ExitDeviceFull);
}

FILE* Reopen(const DynString& name, const char* mode) {
  FILE* stream = std::fopen(name.Text(), mode);
  if (stream == nullptr) ExitProgram(ExitFileNotFound, name.Text());
  UnlockedStream(stream);
  return stream;
}

void RunSecondPass() {
  if (Verbosity > 0) std::putchar('\n');
  std::fclose(InputFile);
  InputFile = nullptr;
  CloseOutput(StrFile);
  CloseOutput(TblFile);
  if (LogFile != nullptr) std::fputs("\n% pass1 finished going to pass2\n\n", LogFile);
  StrFile = Reopen(StrName, "r");
  TblFile = Reopen(TblName, "r+b");
  if (SafeStrCmp(OutputName.Text(), "-") == 0) {
    OutputFile = stdout;
  } else {
    OutputFile = OpenForWrite(OutputName.Text(), "w", MessageStream);
    if (OutputFile == nullptr) ExitProgram(ExitCannotCreate, OutputName.Text());
  }
  if (Verbosity > 0) std::putchar('\n');
  SecondPass(StrFile, TblFile, OutputFile, LogFile, MessageStream);
  if (Verbosity > 0) std::putchar('\n');
}

void WriteStatistics() {
  if (LogFile == nullptr) return;
  std::fprintf(LogFile,
               "\n%% pass2 finished\n%%  There were %ld unconverted characters.\n%%  There were %ld unrecognized/ignored "
               "objects.\n",
               static_cast<long>(UnconvertedCharCount), static_cast<long>(IgnoredObjectCount));
  if (CorruptedObjectCount > 0)
    std::fprintf(LogFile, "%%  There were %ld corrupted objects.\n", static_cast<long>(CorruptedObjectCount));
  if (std::fclose(LogFile) != 0) std::fputs(_("\nError: Log file is not completely written."), MessageStream);
  LogFile = nullptr;
}

// Carries the status of an early end from ExitProgram back to RunConversionInProcess, which is the
// only place that catches it. An exception rather than longjmp: the run may end deep inside a pass
// whose objects (strings, lists, the reader) must be destroyed on the way out.
struct ConversionEnded {
  int status;
};

[[noreturn]] void ThrowConversionEnded(int status) { throw ConversionEnded{status}; }

// Installs the throwing hook for the life of the object, whatever way the run leaves.
class InProcessExit {
 public:
  InProcessExit() : previous_(SetExitHook(ThrowConversionEnded)) {}
  ~InProcessExit() { SetExitHook(previous_); }
  InProcessExit(const InProcessExit&) = delete;
  InProcessExit& operator=(const InProcessExit&) = delete;

 private:
  ExitHook previous_;
};

// Closes a stream of the run unless it is one of the process's standard streams.
void CloseRunStream(FILE*& stream) {
  if (stream != nullptr && stream != stdout && stream != stderr && stream != stdin) std::fclose(stream);
  stream = nullptr;
}

}  // namespace

int RunConversion(int argc, const char* const* argv) {
  ReadEnvironmentOptions();
  ParseOptions(argc, argv);
  FallbackLocaleDir(argc > 0 ? argv[0] : nullptr, TextDomain);
  AskFileNames();
  RefuseToOverwriteInput();
  PrepareFigureDir();
  CheckColorStyle();
  SelectAttributeTable();

  InputFile = OpenInputFile(InputName.Text());
  if (InputFile == nullptr) ExitProgram(ExitFileNotFound, InputName.Text());
  std::unique_ptr<DocumentReader> reader(ChooseReader());

  StrFile = OpenForWrite(StrName.Text(), "w", MessageStream);
  if (StrFile == nullptr) ExitProgram(ExitCannotCreate, StrName.Text());
  TblFile = OpenForWrite(TblName.Text(), "w+b", MessageStream);
  if (TblFile == nullptr) ExitProgram(ExitCannotCreate, TblName.Text());
  NoteTemporaryFiles();
  OpenLog();
  if (reader == nullptr) ExitProgram(ExitUnsupportedFormat, "", &DetectedFormat);

  if (Verbosity > 0) std::printf("%s", _("\nConverting ...\n"));
  reader->BindFiles(InputFile, TblFile, StrFile, LogFile, MessageStream);
  bool converted = reader->ConvertFirstPass() > 0;
  reader.reset();
  if (converted) RunSecondPass();
  else if (Verbosity > 0) std::printf("%s", _("\nInput file is empty\n"));

  if (StrFile != nullptr) std::fclose(StrFile);
  if (TblFile != nullptr) std::fclose(TblFile);
  StrFile = TblFile = nullptr;
  if (SafeStrCmp(OutputName.Text(), "-") != 0 && OutputFile != nullptr) CloseOutput(OutputFile);
  WriteStatistics();
  if (EraseTemporaries) {
    std::remove(StrName.Text());
    std::remove(TblName.Text());
  }
  return 0;
}

int RunConversionInProcess(int argc, const char* const* argv) {
  InProcessExit hook;
  try {
    return RunConversion(argc, argv);
  } catch (const ConversionEnded& end) {
    return end.status;
  }
}

void ResetRunState() {
  for (FILE** stream : {&InputFile, &StrFile, &TblFile, &LogFile, &OutputFile}) CloseRunStream(*stream);
  MessageStream = stderr;
  ResetSettings();
  StrName.Erase();
  TblName.Erase();
  TwoSided = 0;
  IndexUsed = 0;
  UnconvertedCharCount = 0;
  IgnoredObjectCount = 0;
  CorruptedObjectCount = 0;
  FormulaNumber = 0;
  std::snprintf(EmbeddedImageName, sizeof EmbeddedImageName, "00_img.wpg");
  DetectedFormat = FormatInfo{};
  FirstPassLineCount = 0;
  AttributeTablePtr = AttributeTable209.data();
  ResetLanguageUse();
  ResetFeatureState();
  ResetBanner();
  ResetLibraryErrorMemory();
  ForgetTemporaryFiles();
}
