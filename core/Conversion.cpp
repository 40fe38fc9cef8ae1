#include "Conversion.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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
#include "MessageLimit.h"
#include "Messages.h"
#include "Options.h"
#include "ReaderRegistry.h"
#include "RunFiles.h"
#include "RunState.h"
#include "SecondPass.h"
#include "Settings.h"

namespace {

// The name without its extension; the first character never starts one.
DynString WithoutExtension(const DynString& name) {
  const char* extension = FindExtension(name.Text());
  int length = static_cast<int>(extension - name.Text());
  return length > 0 ? SubString(name, 0, length) : name;
}

// Names are asked for only at a terminal, and only when the run has no input name: a script's
// standard input belongs to the script, and a missing output name has its default.
void AskFileNames() {
  PrintBanner();
  if (InputName.IsEmpty() && Interactive && isatty(STDIN_FILENO)) {
    DynString answer;
    std::fprintf(ConsoleStream, _("\nWordPerfect-filename [%s]: "), InputName.Text());
    ReadConsoleLine(answer);
    if (!answer.IsEmpty()) InputName = answer;
    if (!InputName.IsEmpty() && OutputName.IsEmpty()) {
      OutputName = WithoutExtension(InputName) + ".tex";
      std::fprintf(ConsoleStream, _("LaTeX-filename [%s]: "), OutputName.Text());
      ReadConsoleLine(answer);
      if (!answer.IsEmpty()) OutputName = answer;
    }
  }
  if (InputName.IsEmpty()) ExitProgram(ExitNoFileName);
  if (OutputName.IsEmpty()) OutputName = WithoutExtension(InputName) + ".tex";
}

// No file the run writes may be the document or another file of the run: the document would be
// destroyed before it is read, or the log and the document would be mixed into one file.
void RefuseCollidingNames() {
  if (!WritesToStandardOutput() && IsSameFile(OutputName.Text(), InputName.Text())) {
    std::fprintf(MessageStream, _("\nError: File %s is the input document; it will not be overwritten."),
                 OutputName.Text());
    ExitProgram(ExitCannotCreate, OutputName.Text());
  }
  if (LogName.IsEmpty()) return;
  if (SafeStrCmp(LogName.Text(), InputName.Text()) == 0 || IsSameFile(LogName.Text(), InputName.Text())) {
    std::fputs(_("\nError: Log filename equals document filename. This could erase original document!"), MessageStream);
    ExitProgram(ExitCannotCreate, LogName.Text());
  }
  if (!WritesToStandardOutput() && IsSameFile(LogName.Text(), OutputName.Text())) {
    std::fputs(_("\nError: Log filename equals output filename. The log would be mixed into the document!"),
               MessageStream);
    ExitProgram(ExitCannotCreate, LogName.Text());
  }
}

void CheckColorStyle() {
  if (IsLatex209(LatexVersion)) PackageFlags[PackageColor] = -1;
}


// A reader the user named with -FORCE (overriding detection) or -force (after it); a name that no
// reader has ends the run.
std::unique_ptr<DocumentReader> CreateNamedReader(const DynString& name, bool overridesDetection) {
  std::unique_ptr<DocumentReader> reader = CreateReader(name.Text());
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

// A WordPerfect reader forced onto a file with a sound WordPerfect header starts where the header
// says the document starts, as it does after detection; otherwise it would read the header and the
// prefix area as text.
void SeekForcedDocumentStart(const DynString& name) {
  if (std::strncmp(name.Text(), "WP", 2) != 0) return;
  FormatInfo header;
  if (CheckWpPrefix(InputFile, &header) > 0 && header.documentStart > 0)
    std::fseek(InputFile, static_cast<long>(header.documentStart), SEEK_SET);
}

std::unique_ptr<DocumentReader> ChooseReader() {
  if (!ForcedReaderName.IsEmpty()) {
    std::unique_ptr<DocumentReader> reader = CreateNamedReader(ForcedReaderName, true);
    SeekForcedDocumentStart(ForcedReaderName);
    return reader;
  }
  // A misspelt -force name is reported whether or not detection would have needed it.
  if (!FallbackReaderName.IsEmpty() && CreateReader(FallbackReaderName.Text()) == nullptr)
    CreateNamedReader(FallbackReaderName, false);
  DetectFormat(InputFile, &DetectedFormat);
  std::unique_ptr<DocumentReader> reader = CreateReader(DetectedFormat.readerName);
  if (reader == nullptr && !FallbackReaderName.IsEmpty()) {
    reader = CreateNamedReader(FallbackReaderName, false);
    SafeMode = 1;
  }
  return reader;
}

void OpenLog() {
  if (LogName.IsEmpty()) return;
  LogFile = OpenForWrite(LogName.Text(), "w", MessageStream);
  if (LogFile == nullptr) {
    std::fprintf(MessageStream, _("\nWarning: Cannot open log file %s ..."), LogName.Text());
    return;
  }
  std::fprintf(LogFile, "%% log file for converted file %s, %s ver %u.%u\n%% conversion program Varnelle v. %s from %s.\n",
               InputName.Text(), DetectedFormat.longName, DetectedFormat.version >> 8, DetectedFormat.version & 0xFFu,
               VersionText, BuildDate);
}

void RunSecondPass() {
  if (Verbosity > 0) std::fputc('\n', ConsoleStream);
  std::fclose(InputFile);
  InputFile = nullptr;
  RewindIntermediateFiles();
  if (LogFile != nullptr) std::fputs("\n% pass1 finished going to pass2\n\n", LogFile);
  if (Verbosity > 0) std::fputc('\n', ConsoleStream);
  SecondPass(StrFile, TblFile, OutputFile, LogFile, MessageStream);
  if (Verbosity > 0) std::fputc('\n', ConsoleStream);
  CompleteOutput();
}

void WriteStatistics() {
  if (LogFile == nullptr) return;
  std::fprintf(LogFile,
               "\n%% pass2 finished\n%%  There were %ld unconverted characters.\n%%  There were %ld unrecognized/ignored "
               "objects.\n",
               static_cast<long>(UnconvertedCharCount), static_cast<long>(IgnoredObjectCount));
  if (CorruptedObjectCount > 0)
    std::fprintf(LogFile, "%%  There were %ld corrupted objects.\n", static_cast<long>(CorruptedObjectCount));
  if (UnsetUserSymbols.characters > 0)
    std::fprintf(LogFile, "%%  There were %ld characters of user symbols without a font set (-CurrentFontSet).\n",
                 static_cast<long>(UnsetUserSymbols.characters));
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
  // With the document on standard output, nothing else may go there, not even what the options
  // print before the one that names standard output is reached.
  if (ArgumentsNameStandardOutput(argc, argv)) ConsoleStream = stderr;
  ReadEnvironmentOptions();
  ParseOptions(argc, argv);
  ConsoleStream = WritesToStandardOutput() ? stderr : stdout;
  FallbackLocaleDir(argc > 0 ? argv[0] : nullptr, TextDomain);
  AskFileNames();
  RefuseCollidingNames();
  PrepareFigureDir();
  CheckColorStyle();
  SelectAttributeTable();

  InputFile = OpenInputFile(InputName.Text());
  if (InputFile == nullptr) {
    int error = errno;
    ExitProgram(ExitFileNotFound, InputName.Text(), nullptr, error);
  }
  std::unique_ptr<DocumentReader> reader = ChooseReader();

  OpenOutput();
  CreateIntermediateFiles();
  OpenLog();
  if (reader == nullptr) ExitProgram(ExitUnsupportedFormat, "", &DetectedFormat);

  if (Verbosity > 0) std::fputs(_("\nConverting ...\n"), ConsoleStream);
  reader->BindFiles(InputFile, TblFile, StrFile, LogFile, MessageStream);
  bool converted = reader->ConvertFirstPass() > 0;
  reader.reset();
  if (converted) RunSecondPass();
  else if (Verbosity > 0) std::fputs(_("\nInput file is empty\n"), ConsoleStream);

  ReportHiddenMessages(MessageStream);
  CloseRunFiles();
  WriteStatistics();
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
  CloseRunFiles();
  MessageStream = stderr;
  ConsoleStream = stdout;
  ResetSettings();
  TwoSided = 0;
  IndexUsed = 0;
  UnconvertedCharCount = 0;
  IgnoredObjectCount = 0;
  CorruptedObjectCount = 0;
  UnsetUserSymbols = {};
  FormulaNumber = 0;
  std::snprintf(EmbeddedImageName, sizeof EmbeddedImageName, "00_img.wpg");
  DetectedFormat = FormatInfo{};
  FirstPassLineCount = 0;
  AttributeTablePtr = AttributeTable209.data();
  ResetLanguageUse();
  ResetFeatureState();
  ResetBanner();
  ResetLibraryErrorMemory();
  ReportHiddenMessages(nullptr);
}
