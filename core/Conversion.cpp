#include "core/Conversion.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "core/AttributeStack.h"
#include "core/Console.h"
#include "core/ConsoleTexts.h"
#include "core/DocumentReader.h"
#include "core/ExitProgram.h"
#include "core/FeatureHandlers.h"
#include "core/FileUtils.h"
#include "core/FormatDetection.h"
#include "core/FormatInfo.h"
#include "core/Languages.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/ReaderRegistry.h"
#include "core/RunFiles.h"
#include "core/RunState.h"
#include "core/SecondPass.h"
#include "core/Settings.h"
#include "utils/MappedInput.h"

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
  Settings& settings = EditSettings();
  PrintBanner();
  if (settings.InputName.IsEmpty() && settings.Interactive && isatty(STDIN_FILENO)) {
    DynString answer;
    std::fprintf(ThisRun().ConsoleStream, _("\nWordPerfect-filename [%s]: "), settings.InputName.Text());
    ReadConsoleLine(answer);
    if (!answer.IsEmpty()) settings.InputName = answer;
    if (!settings.InputName.IsEmpty() && settings.OutputName.IsEmpty()) {
      settings.OutputName = WithoutExtension(settings.InputName) + ".tex";
      std::fprintf(ThisRun().ConsoleStream, _("LaTeX-filename [%s]: "), settings.OutputName.Text());
      ReadConsoleLine(answer);
      if (!answer.IsEmpty()) settings.OutputName = answer;
    }
  }
  if (settings.InputName.IsEmpty()) ExitProgram(ExitNoFileName);
  if (settings.OutputName.IsEmpty()) settings.OutputName = WithoutExtension(settings.InputName) + ".tex";
}

// No file the run writes may be the document or another file of the run: the document would be
// destroyed before it is read, or the log and the document would be mixed into one file.
void RefuseCollidingNames() {
  // Standard input may be a file redirected into the run: it is compared as what it is.
  const char* input = ReadsStandardInput() ? "/dev/stdin" : Setting().InputName.Text();
  if (!WritesToStandardOutput() && IsSameFile(Setting().OutputName.Text(), input)) {
    PutMessage(ThisRun().MessageStream, _("\nError: File %s is the input document; it will not be overwritten."),
               Setting().OutputName.Text());
    ExitProgram(ExitCannotCreate, Setting().OutputName.Text());
  }
  if (Setting().LogName.IsEmpty()) return;
  if (SafeStrCmp(Setting().LogName.Text(), Setting().InputName.Text()) == 0 ||
      IsSameFile(Setting().LogName.Text(), input)) {
    PutMessageText(ThisRun().MessageStream,
                   _("\nError: Log filename equals document filename. This could erase original document!"));
    ExitProgram(ExitCannotCreate, Setting().LogName.Text());
  }
  if (!WritesToStandardOutput() && IsSameFile(Setting().LogName.Text(), Setting().OutputName.Text())) {
    PutMessageText(ThisRun().MessageStream,
                   _("\nError: Log filename equals output filename. The log would be mixed into the document!"));
    ExitProgram(ExitCannotCreate, Setting().LogName.Text());
  }
}

void CheckColorStyle() {
  if (IsLatex209(Setting().LatexVersion)) ThisRun().PackageFlags[PackageColor] = PackageState::Refused;
}


// A reader the user named with -FORCE (overriding detection) or -force (after it); a name that no
// reader has ends the run.
std::unique_ptr<DocumentReader> CreateNamedReader(const DynString& name, bool overridesDetection) {
  std::unique_ptr<DocumentReader> reader = CreateReader(name.Text(), ThisRun().DetectedFormat);
  if (reader == nullptr) {
    PutMessage(ThisRun().MessageStream,
               overridesDetection ? _("\nError: FORCED conversion module \"%s\" was not found!")
                                  : _("\nError: forced conversion module \"%s\" was not found!"),
               name.Text());
    PutMessageText(ThisRun().MessageStream, _("\nType \"varnelle -v\" to see a list of available modules."));
    ExitProgram(ExitUnknownModule);
  }
  PutMessage(ThisRun().MessageStream,
             overridesDetection
                 ? _("\nWarning: Conversion module %s is FORCED. No autodetection is possible. ERRORS may occur!!!")
                 : _("\nWarning: Conversion module %s is forced. No autodetection is possible. ERRORS may occur!!!"),
             name.Text());
  return reader;
}

// A reader forced onto a file that its own check recognises starts where the check says the document
// starts, as it does after detection; a WordPerfect reader would otherwise read the header and the
// prefix area as text.
void SeekForcedDocumentStart(const DynString& name, ByteView& input) {
  const ReaderRow* row = FindReader(name.Text());
  FormatInfo header;
  ByteView probe = input;
  if (row != nullptr && row->check != nullptr && row->check(probe, &header) > 0 && header.documentStart > 0)
    input.Seek(header.documentStart);
}

// Picks the reader of the input and moves the cursor to where its document starts.
std::unique_ptr<DocumentReader> ChooseReader(ByteView& input, const MappedInput& pages) {
  if (!Setting().ForcedReaderName.IsEmpty()) {
    std::unique_ptr<DocumentReader> reader = CreateNamedReader(Setting().ForcedReaderName, true);
    SeekForcedDocumentStart(Setting().ForcedReaderName, input);
    return reader;
  }
  // A misspelt -force name is reported whether or not detection would have needed it.
  if (!Setting().FallbackReaderName.IsEmpty() && FindReader(Setting().FallbackReaderName.Text()) == nullptr)
    CreateNamedReader(Setting().FallbackReaderName, false);
  DetectFormat(input, &ThisRun().DetectedFormat, &pages);
  std::unique_ptr<DocumentReader> reader = CreateReader(ThisRun().DetectedFormat.readerName, ThisRun().DetectedFormat);
  if (reader == nullptr && !Setting().FallbackReaderName.IsEmpty()) {
    reader = CreateNamedReader(Setting().FallbackReaderName, false);
    ThisRun().SafeMode = 1;
  }
  return reader;
}

void OpenLog() {
  if (Setting().LogName.IsEmpty()) return;
  ThisRun().LogFile = OpenForWrite(Setting().LogName.Text(), "w", ThisRun().MessageStream);
  if (ThisRun().LogFile == nullptr) {
    PutMessage(ThisRun().MessageStream, _("\nWarning: Cannot open log file %s ..."), Setting().LogName.Text());
    return;
  }
  std::fprintf(ThisRun().LogFile,
               "%% log file for converted file %s, %s ver %u.%u\n%% conversion program Varnelle v. %s from %s.\n",
               Setting().InputName.Text(), ThisRun().DetectedFormat.longName, ThisRun().DetectedFormat.version >> 8,
               ThisRun().DetectedFormat.version & 0xFFu, VersionText, BuildDate);
}

// The user symbols without a font set are warned about at the first; how many characters of how
// many different symbols the document held is told once, after the conversion, where a line per
// symbol would have buried every other message.
void ReportUnsetUserSymbols(FILE* messages) {
  const UnsetUserSymbolTally& tally = ThisRun().UnsetUserSymbols;
  if (messages == nullptr || tally.characters <= 1) return;
  PutMessage(messages, _("\nInfo: %ld characters of %d different user symbols were written as \"-?-\"."),
             static_cast<long>(tally.characters), static_cast<int>(tally.symbols.count()));
}

void RunSecondPass() {
  if (Setting().Verbosity > 0) std::fputc('\n', ThisRun().ConsoleStream);
  RewindIntermediateFiles();
  if (ThisRun().LogFile != nullptr) std::fputs("\n% pass1 finished going to pass2\n\n", ThisRun().LogFile);
  if (Setting().Verbosity > 0) std::fputc('\n', ThisRun().ConsoleStream);
  SecondPass(ThisRun().StrFile, ThisRun().TblFile, ThisRun().OutputFile, ThisRun().LogFile, ThisRun().MessageStream);
  if (Setting().Verbosity > 0) std::fputc('\n', ThisRun().ConsoleStream);
  CompleteOutput();
}

void WriteStatistics() {
  if (ThisRun().LogFile == nullptr) return;
  std::fprintf(
      ThisRun().LogFile,
      "\n%% pass2 finished\n%%  There were %ld unconverted characters.\n%%  There were %ld unrecognized/ignored "
      "objects.\n",
      static_cast<long>(ThisRun().UnconvertedCharCount), static_cast<long>(ThisRun().IgnoredObjectCount));
  if (ThisRun().CorruptedObjectCount > 0)
    std::fprintf(ThisRun().LogFile, "%%  There were %ld corrupted objects.\n",
                 static_cast<long>(ThisRun().CorruptedObjectCount));
  if (ThisRun().UnsetUserSymbols.characters > 0)
    std::fprintf(ThisRun().LogFile,
                 "%%  There were %ld characters of user symbols without a font set (-CurrentFontSet).\n",
                 static_cast<long>(ThisRun().UnsetUserSymbols.characters));
  if (std::fclose(ThisRun().LogFile) != 0)
    PutMessageText(ThisRun().MessageStream, _("\nError: Log file is not completely written."));
  ThisRun().LogFile = nullptr;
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
  if (ArgumentsNameStandardOutput(argc, argv)) ThisRun().ConsoleStream = stderr;
  ReadEnvironmentOptions();
  ParseOptions(argc, argv);
  ThisRun().ConsoleStream = WritesToStandardOutput() ? stderr : stdout;
  FallbackLocaleDir(argc > 0 ? argv[0] : nullptr, TextDomain);
  AskFileNames();
  RefuseCollidingNames();
  PrepareFigureDir();
  AdoptSettings();
  CheckColorStyle();
  SelectAttributeTable();

  MappedInput input;
  if (!(ReadsStandardInput() ? input.Take(stdin) : input.Open(Setting().InputName.Text()))) {
    int error = errno;
    ExitProgram(ExitFileNotFound, Setting().InputName.Text(), nullptr, error);
  }
  ByteView document = input.View();
  std::unique_ptr<DocumentReader> reader = ChooseReader(document, input);

  OpenOutput();
  CreateIntermediateFiles();
  OpenLog();
  // An input without a byte has no format to detect; it ends as a document that converts to nothing.
  if (reader == nullptr && document.Size() > 0) ExitProgram(ExitUnsupportedFormat, "", &ThisRun().DetectedFormat);

  bool converted = false;
  if (reader != nullptr) {
    if (Setting().Verbosity > 0) std::fputs(_("\nConverting ...\n"), ThisRun().ConsoleStream);
    reader->BindFiles(std::move(input), document.Position(), ThisRun().TblFile, ThisRun().StrFile, ThisRun().LogFile,
                      ThisRun().MessageStream);
    converted = reader->ConvertFirstPass() > 0;
    const DynString unsupported = reader->UnsupportedContent;
    // What was damaged has been reported where it was met: that is the run's one message.
    const bool damaged = reader->ContentLeftOut || ThisRun().CorruptedObjectCount > 0;
    reader.reset();
    if (!converted && !unsupported.IsEmpty())
      ExitProgram(ExitUnsupportedFormat, unsupported.Text(), &ThisRun().DetectedFormat);
    if (!converted && damaged) ExitProgram(ExitDamagedInput);
  }
  if (converted) RunSecondPass();
  else if (Setting().Verbosity > 0)
    std::fputs(_("\nInput file is empty\n"), ThisRun().ConsoleStream);

  ReportUnsetUserSymbols(ThisRun().MessageStream);
  ReportHiddenMessages(ThisRun().MessageStream);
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
  for (FILE** stream : {&ThisRun().StrFile, &ThisRun().TblFile, &ThisRun().LogFile, &ThisRun().OutputFile})
    CloseRunStream(*stream);
  CloseRunFiles();
  ReportHiddenMessages(nullptr);
  StartRun();
  ResetSettings();
}
