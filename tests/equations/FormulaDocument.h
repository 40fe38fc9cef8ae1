#pragma once
// Documents that put converted formulas before latex: with the packages that the conversions
// marked, in the form of LaTeX 2e or of LaTeX 2.09, and with the name of every formula in the
// output, so that a failure says which one stopped latex.
#include <string>
#include <vector>

// The packages that conversions marked, gathered over several of them.
class MarkedPackages {
 public:
  // Takes those that PackageFlags marks now.
  void Add();
  // The preamble up to "\begin{document}", with them and the program's style package.
  std::string Preamble(bool latex209 = false) const;

 private:
  std::vector<std::string> names_;
};

// A piece of a document's body, and the name that a failure shows for it.
struct NamedLatex {
  std::string name;
  std::string latex;
};

// Compiles the pieces in one document: "" when it compiles, otherwise the name of the piece at
// which latex stopped and the errors of its log.
std::string CompilePieces(const std::string& preamble, const std::vector<NamedLatex>& pieces);

// A converted formula in a paragraph of text, displayed and then inline, as the box handlers
// place it: an inline formula that was repaired goes on after its comment line on a line of its own.
std::string DisplayedAndInline(const std::string& formula, bool repaired);
