#pragma once
// The figures a converted document includes, as its LaTeX names them.
#include <string>
#include <vector>

// The \FigDir names the LaTeX includes, in order.
inline std::vector<std::string> IncludedFigures(const std::string& latex) {
  std::vector<std::string> names;
  const std::string key = "{\\FigDir/";
  for (std::size_t at = latex.find(key); at != std::string::npos; at = latex.find(key, at + 1)) {
    const std::size_t end = latex.find('}', at);
    names.push_back(latex.substr(at + key.size(), end - at - key.size()));
  }
  return names;
}
