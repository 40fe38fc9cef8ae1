/*
 * Puts questions to the user: prompts go to the run's ConsoleStream, answers come from standard
 * input. Questions answered with a line go through ReadConsoleLine, which flushes the prompt
 * before it waits. AskYesNo reads single characters instead and flushes for itself.
 */
#include "core/Console.h"

#include <cstdio>

#include "core/ConsoleTexts.h"
#include "core/ExitProgram.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/Settings.h"

bool ReadConsoleLine(DynString& line) {
  line.Erase();
  std::fflush(ThisRun().ConsoleStream);
  int c;
  while ((c = std::getchar()) != EOF && c != '\n') line += static_cast<char>(c);
  // A last line without a line feed still counts: "abc" and then the end gives true, the end alone
  // gives false.
  return c != EOF || !line.IsEmpty();
}

void AskLogName(DynString& name) {
  PrintBanner();
  std::fprintf(ThisRun().ConsoleStream, _("\nLog file name [%s]: "), name.Text());
  DynString answer;
  ReadConsoleLine(answer);
  if (!answer.IsEmpty()) name = answer;
}

void AskPassword(DynString& password) {
  std::fputs(_("\nEnter Password: "), ThisRun().ConsoleStream);
  ReadConsoleLine(password);
}

char AskYesNo(const char* question) {
  std::fputs(question, ThisRun().ConsoleStream);
  std::fflush(ThisRun().ConsoleStream);
  for (;;) {
    int c = std::getchar();
    switch (c) {
      case '\n':
        return 'Y';
      case 'Y':
      case 'y':
      case 'A':
      case 'a':
        // Takes the line feed typed after the letter; left waiting, it would answer the next
        // yes/no question with yes.
        std::getchar();
        return 'Y';
      case 'N':
      case 'n':
        std::getchar();
        return 'N';
      case 'I':
      case 'i':
        std::getchar();
        ThisRun().SafeMode = 1;
        return 'I';
      case ' ':
      case '\t':
      case '\r':
      case '\v':
      case '\f':
        continue;
      // A closed input gives no answer that could change: asking again would never end.
      case EOF: return 'N';
      default: return '?';
    }
  }
}
