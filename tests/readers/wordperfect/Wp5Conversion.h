#pragma once
// Runs a 5.x document through both passes as the program does (see tests/support/ReaderConversion.h).
#include <functional>
#include <string>

#include "readers/wordperfect/Wp5Reader.h"
#include "tests/readers/wordperfect/WpDocumentOffset.h"
#include "tests/support/ReaderConversion.h"

struct Wp5Options {
  bool safeMode = true;
  bool farEast = false;
  bool withLog = true;
  std::function<void()> setup = nullptr;                    // settings to change after the reset
  std::function<void(const Wp5Reader&)> inspect = nullptr;  // sees the reader after pass 1
};

inline ReaderConverted ConvertWp5(const std::string& bytes, const Wp5Options& options = {}) {
  Wp5Reader plain;
  Wp5FarEastReader eastern;
  Wp5Reader& reader = options.farEast ? eastern : plain;
  return ConvertWithReader(reader, bytes,
                           {.safeMode = options.safeMode,
                            .withLog = options.withLog,
                            .start = WpDocumentOffset(bytes),
                            .setup = options.setup},
                           [&] {
                             if (options.inspect) options.inspect(reader);
                           });
}
