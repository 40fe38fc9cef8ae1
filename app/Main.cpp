// The program's entry point: the start-up that every run needs once (catalogue, signal handlers,
// character tables, self-tests), then the one conversion of the command line.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "charsets/CharsetConverter.h"
#include "core/ConsoleTexts.h"
#include "core/Conversion.h"
#include "utils/DynString.h"
#include "images/ImageFormats.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/RunFiles.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Signals.h"
#include "readers/ReaderList.h"

namespace {

// Aborts unless the user asks to go on; used when the start-up self-tests fail.
void ContinueAnyway() {
  if (Setting().Interactive && isatty(STDIN_FILENO)) {
    PutMessageText(ThisRun().MessageStream, _("\nContinue anyway? y/N "));
    int c = std::getchar();
    if (c == 'y' || c == 'Y') {
      std::getchar();
      return;
    }
  } else {
    PutMessageText(ThisRun().MessageStream, _("\nFatal: Preventing to run defective code."));
  }
  std::abort();
}

// Numbers must be written with a decimal point whatever the locale.
void SelfTestPrintf() {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%4.3f", 1234.567);
  if (std::strcmp(buffer, "1234.567") != 0) {
    PrintBanner();
    PutMessage(ThisRun().MessageStream, _("\nFatal: Problem inside locale conversion of doubles '%s' expected '%s'!"),
               buffer, "1234.567");
    ContinueAnyway();
    return;
  }
  DynString text;
  text.Printf("%4.3f", 2345.678);
  if (SafeStrCmp(text.Text(), "2345.678") != 0) {
    PrintBanner();
    PutMessage(ThisRun().MessageStream, _("\nFatal: Printing to string does not work, obtained '%s' expected '%s'!"),
               text.Text(), "2345.678");
    ContinueAnyway();
  }
}

}  // namespace

int main(int argc, char** argv) {
  GuardStandardStreams();
  InitMessageCatalogue(TextDomain);
  InstallSignalHandlers();
  InitCharsetTables();
  RegisterCodePageTables();
  RegisterAllReaders();
  PrintImageFormatEntries = PrintImageFormatList;
  SelfTestPrintf();
  return RunConversion(argc, argv);
}
