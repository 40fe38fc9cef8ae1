#pragma once
// Property tests of random documents ("soups"): a reader's formats switched on and off at random
// among words, each soup converted, typeset, and its page read back. A soup's page must compile with
// no error in LaTeX's log, set every word the document shows and none of those it hides.
//
// Typesetting is what takes the time, so soups are typeset together, several bodies to one document
// under a preamble that holds all of theirs, the documents run side by side; a document that fails
// is split (where LaTeX stopped, else in halves) until each fault stands in a document of its soup
// alone, its own conversion unchanged, so that every fault names its soup and its document, and a
// failing seed can be kept as a case of its own. Soups that fail only together are named together.
#include <random>
#include <string>
#include <string_view>
#include <vector>

// A random document, or a kept case, and what its page must show.
struct Soup {
  std::string name;                 // "seed 17", or the case's name
  std::string document;             // the document as the report prints it: readable
  std::string latex;                // its conversion
  std::vector<std::string> shown;   // words the page sets (letters and digits only)
  std::vector<std::string> hidden;  // words the page must not set
};

// What went wrong with a soup: LaTeX's error or the words missing and shown, then the soup.
struct SoupFault {
  std::string name;
  std::string what;
};

// Soups typeset in one document: enough that a few hundred soups take a few dozen runs of latex,
// few enough that a fault costs a handful of runs to find its soup.
constexpr std::size_t SoupsPerDocument = 20;

// The faults of the soups' pages, none when all is well (see above), perDocument soups typeset
// together. A few faults show only where the soup stands alone (LaTeX lost the text of two columns
// after a footnote on the first page, not on a later one): the kept cases are typeset one to a
// document. Where latex is missing, none.
std::vector<SoupFault> SoupFaults(const std::vector<Soup>& soups, std::size_t perDocument = SoupsPerDocument);

// Fails the test with the faults: the first ones with their document and LaTeX in full, the
// rest by name and fault (all in full under VARNELLE_SOUP_SEEDS).
void ExpectNoSoupFaults(const std::vector<Soup>& soups, const std::vector<SoupFault>& faults);

// The seeds a soup test runs, first to last; VARNELLE_SOUP_SEEDS runs others ("17" or "1-5000"),
// to look at one soup again or at many more.
struct SoupSeeds {
  unsigned first = 1;
  unsigned last = 1;
};
SoupSeeds SoupSeedRange(unsigned first, unsigned last);

// Whether a soup may hold the format: every format unless VARNELLE_SOUP_WITHOUT names it (a list
// such as "hidden,smallcaps,redline"), to look for faults other than those of formats known to fail.
bool SoupMayHold(const char* format);

// A kept soup's words, read back from its text as SoupWords makes them: the runs of small letters
// cut in words of six, those that begin with "qz" hidden; a run that follows a backslash (a
// control word) or whose length is no multiple of six is no word.
void TakeSoupWords(Soup& soup, std::string_view text);

// The words of one soup: each new, six letters that no ligature of the fonts joins. The hidden ones
// begin with "qz", letters no shown word holds, and the soup's hidden words take "q" and "z" too:
// a hidden word that leaves even a letter on the page is found.
class SoupWords {
 public:
  explicit SoupWords(std::mt19937& random) : random_(random) {}
  std::string Shown(Soup& soup);
  std::string Hidden(Soup& soup);

 private:
  std::string Letters(int count);
  std::mt19937& random_;
};
