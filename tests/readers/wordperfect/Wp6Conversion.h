#pragma once
// Runs a 6.x document through pass 1 and pass 2 as the program does (the input standing at the
// document offset, as detection leaves it) and keeps every file the run writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "core/AttributeStack.h"
#include "charsets/CharsetConverter.h"
#include "core/Conversion.h"
#include "core/RunState.h"
#include "core/SecondPass.h"
#include "core/Settings.h"
#include "tests/support/TempFile.h"
#include "readers/wordperfect/Wp6Reader.h"

struct Wp6Options {
  bool safeMode = true;
  bool withLog = true;
  std::function<void()> setup = nullptr;                    // settings to change after the reset
  std::function<void(const Wp6Reader&)> inspect = nullptr;  // sees the reader after pass 1
};

struct Wp6Converted {
  std::string text;   // pass 1's text file
  std::string table;  // pass 1's table file
  std::string latex;
  std::string log;
  std::string messages;
};

inline Wp6Converted ConvertWp6(const std::string& bytes, const Wp6Options& options = {}) {
  // The program loads the character set tables at start-up.
  static const bool tablesLoaded = (InitCharsetTables(), true);
  (void)tablesLoaded;
  ResetRunState();
  EditSettings().Verbosity = 0;
  EditSettings().SafeMode = options.safeMode ? 1 : 0;
  AdoptSettings();
  if (options.setup) options.setup();
  SelectAttributeTable();
  TempFile input(bytes), table, text, log, messages, output;
  unsigned offset =
      bytes.size() >= 8 ? static_cast<unsigned char>(bytes[4]) | static_cast<unsigned char>(bytes[5]) << 8 : 0;
  std::fseek(input.get(), offset, SEEK_SET);
  Wp6Reader reader;
  reader.BindFiles(input.get(), table.get(), text.get(), options.withLog ? log.get() : nullptr, messages.get());
  EXPECT_EQ(reader.ConvertFirstPass(), 1);
  if (options.inspect) options.inspect(reader);
  Wp6Converted result;
  result.text = text.Contents();
  result.table = table.Contents();
  std::rewind(text.get());
  std::rewind(table.get());
  SecondPass(text.get(), table.get(), output.get(), nullptr, messages.get());
  result.latex = output.Contents();
  result.log = log.Contents();
  result.messages = messages.Contents();
  return result;
}
