#include "tests/support/Latex.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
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

bool LatexMissingAllowed() {
  const char* ci = std::getenv("CI");
  return ci == nullptr || std::string(ci) != "true";
}

namespace {

// Our style package on the TeX path. TeX makes fonts on demand (Cyrillic ones, say) and keeps them
// under the user's home: without HOME and TeX's own variables it would not find them, where the
// user's latex does.
std::vector<std::string> TexEnvironment() {
  std::vector<std::string> env = {std::string("TEXINPUTS=") + VARNELLE_TEX_DIR + "//:"};
  for (const char* name : {"HOME", "TEXMFHOME", "TEXMFVAR", "TEXMFCONFIG", "TEXMFCACHE", "TEXMFOUTPUT"}) {
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  return env;
}

}  // namespace

std::string CompileLatexIn(const std::string& dir, const std::string& texName) {
  const std::vector<std::string> env = TexEnvironment();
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
  const std::vector<std::string> env = TexEnvironment();
  ProgramResult run = RunProgram("latex", {"-interaction=nonstopmode", "-halt-on-error", "doc.tex"}, dir.Path(), env);
  if (run.status == 0) return "";
  return run.out + dir.Read("doc.log");
}

namespace {

// The widest "Overfull \hbox (12.5pt too wide)" of a LaTeX log, in points.
double WidestOverfullBox(const std::string& log) {
  static const std::string marker = "Overfull \\hbox (";
  double widest = 0;
  for (size_t at = log.find(marker); at != std::string::npos; at = log.find(marker, at + 1))
    widest = std::max(widest, std::strtod(log.c_str() + at + marker.size(), nullptr));
  return widest;
}

// pdftotext gives the ligatures of the Computer Modern fonts as their own characters and leaves a
// word broken at the line end in two: undo both, so that the page's words compare with a text
// extractor's.
std::string PlainPageText(const std::string& text) {
  static const std::pair<const char*, const char*> ligatures[] = {
      {"\xEF\xAC\x80", "ff"}, {"\xEF\xAC\x81", "fi"}, {"\xEF\xAC\x82", "fl"},
      {"\xEF\xAC\x83", "ffi"}, {"\xEF\xAC\x84", "ffl"}};
  std::string plain;
  plain.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (const auto& [from, to] : ligatures) {
      if (text.compare(i, 3, from) == 0) {
        plain += to;
        i += 3;
        replaced = true;
        break;
      }
    }
    if (replaced) continue;
    if (text[i] == '-' && i + 2 < text.size() && text[i + 1] == '\n' && std::islower(static_cast<unsigned char>(text[i + 2])) &&
        i > 0 && std::isalpha(static_cast<unsigned char>(text[i - 1]))) {
      i += 2;
      continue;
    }
    plain += text[i++];
  }
  return plain;
}

}  // namespace

TypesetPage Typeset(const std::string& dir, const std::string& texName) {
  TypesetPage page;
  const std::vector<std::string> env = TexEnvironment();
  const std::string base = texName.substr(0, texName.rfind('.'));
  ProgramResult run = RunProgram("latex", {"-interaction=nonstopmode", "-halt-on-error", texName}, dir, env);
  const std::string log = ReadWholeFile(dir + "/" + base + ".log");
  if (run.status != 0) {
    page.error = run.out + log;
    return page;
  }
  page.widestOverfull = WidestOverfullBox(log);
  ProgramResult dvips = RunProgram("dvips", {"-q", base + ".dvi", "-o", base + ".ps"}, dir, env);
  if (dvips.status != 0 || dvips.err.find("not found") != std::string::npos) {
    page.error = dvips.out + dvips.err;
    return page;
  }
  ProgramResult pdf = RunProgram("ps2pdf", {base + ".ps", base + ".pdf"}, dir, env);
  if (pdf.status != 0) {
    page.error = pdf.out + pdf.err;
    return page;
  }
  ProgramResult text = RunProgram("pdftotext", {"-enc", "UTF-8", base + ".pdf", base + ".txt"}, dir, env);
  if (text.status != 0) {
    page.error = text.out + text.err;
    return page;
  }
  page.text = PlainPageText(ReadWholeFile(dir + "/" + base + ".txt"));
  return page;
}
