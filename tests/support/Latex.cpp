#include "Latex.h"

#include <cstdlib>

#include "RunProgram.h"

bool HaveLatex() {
  static const bool have = [] {
    ScratchDir dir;
    return RunProgram("latex", {"-version"}, dir.Path()).status == 0;
  }();
  return have;
}

bool LatexMissingAllowed() {
  const char* ci = std::getenv("CI");
  return ci == nullptr || std::string(ci) != "true";
}

std::string CompileLatex(const std::string& latex) {
  ScratchDir dir;
  dir.Write("doc.tex", latex);
  ProgramResult run = RunProgram("latex", {"-interaction=nonstopmode", "-halt-on-error", "doc.tex"}, dir.Path(),
                                 {std::string("TEXINPUTS=") + VARNELLE_TEX_DIR + "//:"});
  if (run.status == 0) return "";
  return run.out + dir.Read("doc.log");
}
