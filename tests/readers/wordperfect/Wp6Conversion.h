#pragma once
// Runs a 6.x document through both passes as the program does (see tests/support/ReaderConversion.h).
#include <functional>
#include <string>

#include "readers/wordperfect/Wp6Reader.h"
#include "tests/readers/wordperfect/WpDocumentOffset.h"
#include "tests/support/ReaderConversion.h"

struct Wp6Options {
  bool safeMode = true;
  bool withLog = true;
  std::function<void()> setup = nullptr;                    // settings to change after the reset
  std::function<void(const Wp6Reader&)> inspect = nullptr;  // sees the reader after pass 1
};

inline ReaderConverted ConvertWp6(const std::string& bytes, const Wp6Options& options = {}) {
  Wp6Reader reader;
  return ConvertWithReader(reader, bytes,
                           {.safeMode = options.safeMode,
                            .withLog = options.withLog,
                            .start = WpDocumentOffset(bytes),
                            .setup = options.setup},
                           [&] {
                             if (options.inspect) options.inspect(reader);
                           });
}
