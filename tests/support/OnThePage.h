#pragma once
// The check of the page tests: what a reader makes of a small document holds these fragments of
// LaTeX in order, and compiles to a page that shows these words in order, within the margin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

// A document of a page test and what its page must show; Reader makes the LaTeX of the document.
template <typename Reader>
struct PageCase {
  const char* name;
  Reader reader;
  std::string document;
  std::vector<std::string> words;  // on the page, in this order, as a text extractor reads it
  std::vector<std::string> latex;  // in the LaTeX's body, in this order
  // The whole of what the page sets in Cyrillic letters, word by word (the text extractor cannot
  // read them on every installation: see DviText.h).
  std::vector<std::string> cyrillic = {};
  // A package the document needs that a machine may lack: there only the LaTeX is checked.
  const char* package = nullptr;
};

// Checks the LaTeX that the case's reader made of its document against the case.
void ExpectOnThePage(const std::string& latex, const std::vector<std::string>& words,
                     const std::vector<std::string>& fragments, const std::vector<std::string>& cyrillic,
                     const char* package);

template <typename Reader>
void ExpectOnThePage(const PageCase<Reader>& c, const std::string& latex) {
  SCOPED_TRACE(c.name);
  ExpectOnThePage(latex, c.words, c.latex, c.cyrillic, c.package);
}
