#include "tests/support/Latex.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/FileBytes.h"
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

std::vector<std::string> WithAvailableLanguages(std::vector<std::string> args) {
  static const std::vector<std::string> missing = [] {
    std::vector<std::string> switches;
    for (const char* babel : {"dutch", "german", "french"})
      if (!TexFileAvailable(std::string(babel) + ".ldf")) switches.push_back(std::string("-no-lang-") + babel);
    return switches;
  }();
  args.insert(args.end(), missing.begin(), missing.end());
  return args;
}

bool LatexMissingAllowed() {
  const char* ci = std::getenv("CI");
  return ci == nullptr || std::string(ci) != "true";
}

namespace {}  // namespace

std::string CompileLatexIn(const std::string& dir, const std::string& texName) {
  // TeX makes fonts on demand (Cyrillic ones, say) and keeps them under the user's home: without
  // HOME and TeX's own variables it would not find them, where the user's latex does.
  std::vector<std::string> env = {std::string("TEXINPUTS=") + VARNELLE_TEX_DIR + "//:"};
  for (const char* name : {"HOME", "TEXMFHOME", "TEXMFVAR", "TEXMFCONFIG", "TEXMFCACHE", "TEXMFOUTPUT"}) {
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  ProgramResult run = RunProgram("latex", {"-interaction=nonstopmode", "-halt-on-error", texName}, dir, env);
  const std::string base = texName.substr(0, texName.rfind('.'));
  if (run.status != 0) return run.out + ReadWholeFile(dir + "/" + base + ".log");
  // The pictures are read only by dvips: a figure it cannot read shows there.
  ProgramResult dvips = RunProgram("dvips", {"-q", base + ".dvi", "-o", base + ".ps"}, dir, env);
  if (dvips.status != 0 || dvips.err.find("not found") != std::string::npos) return dvips.out + dvips.err;
  return "";
}

namespace {
std::string& FigureSource() {
  static std::string dir;
  return dir;
}
}  // namespace

void SetLatexFigureDir(const std::string& dir) { FigureSource() = dir; }

std::string CompileLatex(const std::string& latex) {
  ScratchDir dir;
  dir.Write("doc.tex", latex);
  if (!FigureSource().empty()) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(FigureSource(), ignored))
      if (entry.path().extension() == ".eps")
        std::filesystem::copy_file(entry.path(), dir / entry.path().filename().string(), ignored);
  }
  std::vector<std::string> env = {std::string("TEXINPUTS=") + VARNELLE_TEX_DIR + "//:"};
  for (const char* name : {"HOME", "TEXMFHOME", "TEXMFVAR", "TEXMFCONFIG", "TEXMFCACHE", "TEXMFOUTPUT"}) {
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  ProgramResult run = RunProgram("latex", {"-interaction=nonstopmode", "-halt-on-error", "doc.tex"}, dir.Path(), env);
  if (run.status == 0) return "";
  return run.out + dir.Read("doc.log");
}
