#pragma once
// A reader for handler tests: bound to fresh intermediate files and to an input holding given bytes.
#include <cstdio>
#include <string>
#include <string_view>

#include "core/DocumentReader.h"
#include "tests/support/TempFile.h"

class TestReader : public DocumentReader {
 public:
  int ConvertFirstPass() override { return 0; }
};

struct BoundReader {
  explicit BoundReader(std::string_view inputBytes = {}) : input(inputBytes) {
    reader.BindFiles(input.get(), table.get(), text.get(), log.get(), messages.get());
    bindingEnd = static_cast<std::size_t>(std::ftell(table.get()));
  }

  std::string Text() const { return text.Contents(); }
  // The table file after the records that the binding wrote.
  std::string Records() const { return table.Contents().substr(bindingEnd); }
  std::string Messages() const { return messages.Contents(); }
  // What the log would show of the object; handlers describe objects only when there is a log.
  std::string Description() const { return reader.ObjectDescription; }
  long InputPosition() const { return static_cast<long>(reader.Input.Position()); }
  // Opens the pushed attributes as the next converted text would.
  void OpenAttributes() { AttrEmitOpens(reader.Attributes, reader.TextStream); }

  TempFile input, table, text, log, messages;
  TestReader reader;
  std::size_t bindingEnd = 0;
};
