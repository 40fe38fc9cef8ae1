#pragma once
// Runs a document of an older WordPerfect generation through pass 1 with the reader given and pass 2,
// as the program does (the input standing where the document starts), and keeps every file the run
// writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "charsets/CharsetConverter.h"
#include "core/AttributeStack.h"
#include "core/Conversion.h"
#include "core/DocumentReader.h"
#include "core/RunState.h"
#include "core/SecondPass.h"
#include "core/Settings.h"
#include "readers/wordperfect/WpMac3Reader.h"
#include "tests/support/TempFile.h"

struct WpOldOptions {
  bool safeMode = true;
  long start = 0;                         // where the document area starts
  std::function<void()> setup = nullptr;  // settings to change after the reset
};

struct WpOldConverted {
  std::string text;  // pass 1's text file
  std::string latex;
  std::string log;
  std::string messages;
};

inline WpOldConverted ConvertWithReader(DocumentReader& reader, const std::string& bytes,
                                        const WpOldOptions& options = {}) {
  // The program loads the character set tables at start-up.
  static const bool tablesLoaded = (InitCharsetTables(), RegisterWpMac3Charsets(), true);
  (void)tablesLoaded;
  ResetRunState();
  EditSettings().Verbosity = 0;
  EditSettings().SafeMode = options.safeMode ? 1 : 0;
  AdoptSettings();
  if (options.setup) options.setup();
  SelectAttributeTable();
  TempFile input(bytes), table, text, log, messages, output;
  std::fseek(input.get(), options.start, SEEK_SET);
  reader.BindFiles(input.get(), table.get(), text.get(), log.get(), messages.get());
  EXPECT_EQ(reader.ConvertFirstPass(), 1);
  WpOldConverted result;
  result.text = text.Contents();
  std::rewind(text.get());
  std::rewind(table.get());
  SecondPass(text.get(), table.get(), output.get(), nullptr, messages.get());
  result.latex = output.Contents();
  result.log = log.Contents();
  result.messages = messages.Contents();
  return result;
}
