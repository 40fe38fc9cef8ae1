#pragma once
// Runs a markup document through its reader's pass 1 and pass 2, as the program does.
#include <memory>
#include <string>

#include "charsets/CharsetConverter.h"
#include "core/DocumentReader.h"
#include "tests/support/ReaderConversion.h"

using MarkupFactory = std::unique_ptr<DocumentReader> (*)(const FormatInfo&);

inline ReaderConverted ConvertMarkup(MarkupFactory factory, const std::string& bytes, const ReaderRunOptions& options = {},
                                 const std::function<void()>& afterFirstPass = nullptr) {
  // The program registers the code pages of the web at start-up, after its own tables.
  static const bool codePages = (InitCharsetTables(), RegisterCodePageTables(), true);
  (void)codePages;
  std::unique_ptr<DocumentReader> reader = factory(FormatInfo());
  return ConvertWithReader(*reader, bytes, options, afterFirstPass);
}

// The LaTeX between \begin{document} and \end{document}.
inline std::string Body(const std::string& latex) {
  const std::size_t begin = latex.find("\\begin{document}");
  const std::size_t end = latex.rfind("\\end{document}");
  if (begin == std::string::npos || end == std::string::npos || end < begin) return latex;
  return latex.substr(begin + 16, end - begin - 16);
}
