#pragma once
// Runs a document through pass 1 with the reader given and pass 2, as the program does (the input
// standing where the document starts, as detection leaves it), and keeps every file the run writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "charsets/CharsetConverter.h"
#include "core/AttributeStack.h"
#include "core/Conversion.h"
#include "core/DocumentReader.h"
#include "core/RunState.h"
#include "core/SecondPass.h"
#include "tests/support/Latex.h"
#include "tests/support/RunProgram.h"
#include "core/Settings.h"
#include "tests/support/TempFile.h"

struct ReaderRunOptions {
  bool safeMode = true;
  bool withLog = true;
  long start = 0;                         // where the document area starts
  std::function<void()> setup = nullptr;  // settings to change after the reset
};

struct ReaderConverted {
  std::string text;   // pass 1's text file
  std::string table;  // pass 1's table file
  std::string latex;
  std::string log;
  std::string messages;
};

// Where the pictures of the converted documents go: one folder for the whole test program, removed
// at its end, so that no test leaves figures in the working directory.
inline const ScratchDir& ConvertedFigureDir() {
  static const ScratchDir figures;
  static const bool told = (SetLatexFigureDir(figures.Path()), true);
  (void)told;
  return figures;
}

// The converted document as its reader meets it: typeset and read back from the page (withPlaces:
// with where each word stands).
inline TypesetPage TypesetConverted(const std::string& latex, bool withPlaces = false) {
  ScratchDir dir;
  dir.Write("doc.tex", latex);
  return Typeset(dir.Path(), "doc.tex", withPlaces);
}

// afterFirstPass runs between the passes, while the reader still holds what pass 1 left.
inline ReaderConverted ConvertWithReader(DocumentReader& reader, const std::string& bytes, const ReaderRunOptions& options = {},
                                     const std::function<void()>& afterFirstPass = nullptr) {
  // The program loads the character set tables at start-up.
  static const bool tablesLoaded = (InitCharsetTables(), true);
  (void)tablesLoaded;
  ResetRunState();
  EditSettings().Verbosity = 0;
  EditSettings().SafeMode = options.safeMode ? 1 : 0;
  // Each conversion is a document of its own: pictures that an earlier one left would give this
  // one's other names, as they would beside another document.
  for (const std::string& name : ConvertedFigureDir().Names()) std::filesystem::remove(ConvertedFigureDir() / name);
  EditSettings().OutputDir = (ConvertedFigureDir() / "").c_str();
  AdoptSettings();
  if (options.setup) options.setup();
  SelectAttributeTable();
  TempFile input(bytes), table, text, log, messages, output;
  std::fseek(input.get(), options.start, SEEK_SET);
  reader.BindFiles(input.get(), table.get(), text.get(), options.withLog ? log.get() : nullptr, messages.get());
  EXPECT_EQ(reader.ConvertFirstPass(), 1);
  if (afterFirstPass) afterFirstPass();
  ReaderConverted result;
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
