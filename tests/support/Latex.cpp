#include "tests/support/Latex.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/RunProgram.h"

bool HaveLatex() {
  static const bool have = [] {
    ScratchDir dir;
    return RunProgram("latex", {"-version"}, dir.Path()).status == 0;
  }();
  return have;
}

bool TexFileAvailable(const std::string& name) {
  ScratchDir dir;
  return RunProgram("kpsewhich", {name}, dir.Path()).status == 0;
}

bool LatexMissingAllowed() {
  const char* ci = std::getenv("CI");
  return ci == nullptr || std::string(ci) != "true";
}

std::string CompileLatex(const std::string& latex) {
  ScratchDir dir;
  dir.Write("doc.tex", latex);
  // TeX makes fonts on demand (Cyrillic ones, say) and keeps them under the user's home: without
  // HOME and TeX's own variables it would not find them, where the user's latex does.
  std::vector<std::string> env = {std::string("TEXINPUTS=") + VARNELLE_TEX_DIR + "//:"};
  for (const char* name : {"HOME", "TEXMFHOME", "TEXMFVAR", "TEXMFCONFIG", "TEXMFCACHE", "TEXMFOUTPUT"}) {
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  ProgramResult run = RunProgram("latex", {"-interaction=nonstopmode", "-halt-on-error", "doc.tex"}, dir.Path(), env);
  if (run.status == 0) return "";
  return run.out + dir.Read("doc.log");
}
