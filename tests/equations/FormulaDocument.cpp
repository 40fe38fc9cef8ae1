#include "tests/equations/FormulaDocument.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "tests/support/BoundReader.h"
#include "core/Floats.h"
#include "equations/FormulaPlacement.h"
#include "tests/support/Latex.h"
#include "core/RunState.h"
#include "core/Settings.h"

namespace {

// The packages a formula can need, as the preamble names them.
constexpr std::pair<Package, const char*> FormulaPackages[] = {{PackageAmsMath, "amsmath"},
                                                               {PackageAmsSymb, "amssymb"},
                                                               {PackageLatexsym, "latexsym"},
                                                               {PackageAccents, "accents"},
                                                               {PackageScalerel, "scalerel"},
                                                               {PackageWasy, "wasyfont"}};

// The error lines of a LaTeX log, each with the line after it, which shows where.
std::string Errors(const std::string& log) {
  std::string errors;
  for (std::size_t at = log.find("\n!"); at != std::string::npos; at = log.find("\n!", at + 1)) {
    std::size_t end = log.find('\n', at + 1);
    if (end != std::string::npos) end = log.find('\n', end + 1);
    errors += log.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }
  return errors;
}

// Written before each piece, on a line of its own.
constexpr std::string_view PieceMark = "piece: ";

std::string Placed(const std::string& formula, u8 placement) {
  BoundReader bound;
  BoxDescriptor box;
  box.Placement = placement;
  PutFormula(bound.reader, formula.c_str(), box);
  return bound.Text();
}

}  // namespace

void MarkedPackages::Add() {
  // In table order, which is the program's: wasyfont keeps amsmath's integrals only when it comes after.
  std::vector<std::string> names;
  for (auto [package, name] : FormulaPackages)
    if (PackageInUse(package) || std::find(names_.begin(), names_.end(), name) != names_.end()) names.push_back(name);
  names_ = std::move(names);
}

std::string MarkedPackages::Preamble(bool latex209) const {
  std::string preamble;
  if (latex209) {
    // LaTeX 2.09 takes every style as an option, the program's own last.
    preamble = "\\documentstyle[";
    for (const std::string& name : names_) preamble += name + ",";
    return preamble + "varnelle]{article}\n";
  }
  preamble = "\\documentclass{article}\n\\usepackage{varnelle}\n";
  for (const std::string& name : names_) preamble += "\\usepackage{" + name + "}\n";
  return preamble;
}

std::string CompilePieces(const std::string& preamble, const std::vector<NamedLatex>& pieces) {
  // The pieces announce themselves by number: a name can hold what TeX reads as a command.
  std::string body;
  for (std::size_t i = 0; i < pieces.size(); ++i)
    body += "\\typeout{" + std::string(PieceMark) + std::to_string(i) + "}\n" + pieces[i].latex + "\n\n";
  std::string log = CompileLatex(preamble + "\\begin{document}\n" + body + "\\end{document}\n");
  if (log.empty()) return "";
  // Latex stops at the first error: the piece it was in announced itself last before it.
  std::size_t error = log.find("\n!");
  std::size_t mark = log.rfind("\n" + std::string(PieceMark), error);
  std::string where = "before the first piece";
  if (mark != std::string::npos) {
    std::size_t index = std::stoul(log.substr(mark + 1 + PieceMark.size()));
    if (index < pieces.size()) where = "in " + pieces[index].name + ": " + pieces[index].latex;
  }
  return "latex stops " + where + Errors(log);
}

std::string DisplayedAndInline(const std::string& formula, bool repaired) {
  return "Text\n" + Placed(formula, 0) + "text " + Placed(repaired ? formula + "\n" : formula, BoxInline) + " text.";
}
