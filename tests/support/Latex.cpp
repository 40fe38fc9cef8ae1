#include "tests/support/Latex.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/DviText.h"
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

namespace {

// Runs dvips on base.dvi: "" when it went well, what went wrong otherwise. The pictures are read
// only by dvips: a figure it cannot find shows there, and so does one set at no width, which the page
// loses (and on which ps2pdf may stop).
std::string RunDvips(const std::string& dir, const std::string& base, const std::vector<std::string>& env) {
  ProgramResult dvips = RunProgram("dvips", {"-q", base + ".dvi", "-o", base + ".ps"}, dir, env);
  if (dvips.status != 0 || dvips.err.find("not found") != std::string::npos) return dvips.out + dvips.err;
  const std::string ps = ReadWholeFile(dir + "/" + base + ".ps");
  for (std::size_t at = ps.find(" @rwi"); at != std::string::npos; at = ps.find(" @rwi", at + 1))
    if (at >= 2 && ps[at - 1] == '0' && std::isspace(static_cast<unsigned char>(ps[at - 2])))
      return "a picture set at no width\n";
  return "";
}

// LaTeX on a document, halting at its first error. A run that does not end (a document that sends
// LaTeX round in a loop) is killed at a time limit no document of the tests comes near, and reported.
ProgramResult RunLatexOnce(const std::string& dir, const std::string& texName, const std::vector<std::string>& env) {
  constexpr unsigned limit = ScaledSeconds(60);
  RunningProgram latex("latex", {"-interaction=nonstopmode", "-halt-on-error", texName}, dir,
                       {.env = env, .limitSeconds = limit});
  ProgramResult run = latex.Wait();
  if (latex.TimedOut()) run.out = "latex did not end within " + std::to_string(limit) + " seconds\n" + run.out;
  return run;
}

}  // namespace

ProgramResult RunLatex(const std::string& dir, const std::vector<std::string>& switches) {
  return RunProgram("latex", switches, dir, TexEnvironment());
}

std::string CompileLatexIn(const std::string& dir, const std::string& texName) {
  const std::vector<std::string> env = TexEnvironment();
  ProgramResult run = RunLatexOnce(dir, texName, env);
  const std::string base = texName.substr(0, texName.rfind('.'));
  if (run.status != 0) return run.out + ReadWholeFile(dir + "/" + base + ".log");
  return RunDvips(dir, base, env);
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

// The Latin-1 letters that LaTeX builds from a letter and an accent, which pdftotext gives back as
// the letter and a combining mark: {letter, mark (U+0300 + this), Latin-1 code}.
struct Composition {
  char letter;
  unsigned char mark;
  unsigned char latin1;
};
constexpr Composition Compositions[] = {
    {'A', 0x00, 0xC0}, {'E', 0x00, 0xC8}, {'I', 0x00, 0xCC}, {'O', 0x00, 0xD2}, {'U', 0x00, 0xD9}, {'a', 0x00, 0xE0},
    {'e', 0x00, 0xE8}, {'i', 0x00, 0xEC}, {'o', 0x00, 0xF2}, {'u', 0x00, 0xF9}, {'A', 0x01, 0xC1}, {'E', 0x01, 0xC9},
    {'I', 0x01, 0xCD}, {'O', 0x01, 0xD3}, {'U', 0x01, 0xDA}, {'Y', 0x01, 0xDD}, {'a', 0x01, 0xE1}, {'e', 0x01, 0xE9},
    {'i', 0x01, 0xED}, {'o', 0x01, 0xF3}, {'u', 0x01, 0xFA}, {'y', 0x01, 0xFD}, {'A', 0x02, 0xC2}, {'E', 0x02, 0xCA},
    {'I', 0x02, 0xCE}, {'O', 0x02, 0xD4}, {'U', 0x02, 0xDB}, {'a', 0x02, 0xE2}, {'e', 0x02, 0xEA}, {'i', 0x02, 0xEE},
    {'o', 0x02, 0xF4}, {'u', 0x02, 0xFB}, {'A', 0x03, 0xC3}, {'N', 0x03, 0xD1}, {'O', 0x03, 0xD5}, {'a', 0x03, 0xE3},
    {'n', 0x03, 0xF1}, {'o', 0x03, 0xF5}, {'A', 0x08, 0xC4}, {'E', 0x08, 0xCB}, {'I', 0x08, 0xCF}, {'O', 0x08, 0xD6},
    {'U', 0x08, 0xDC}, {'a', 0x08, 0xE4}, {'e', 0x08, 0xEB}, {'i', 0x08, 0xEF}, {'o', 0x08, 0xF6}, {'u', 0x08, 0xFC},
    {'y', 0x08, 0xFF}, {'A', 0x0A, 0xC5}, {'a', 0x0A, 0xE5}, {'C', 0x27, 0xC7}, {'c', 0x27, 0xE7},
};

// The Latin-1 letter that the letter and the combining mark U+0300 + mark make; 0 when none.
int Composed(char letter, int mark) {
  for (const Composition& c : Compositions)
    if (c.letter == letter && c.mark == mark) return c.latin1;
  return 0;
}

// pdftotext gives the ligatures of the Computer Modern fonts as their own characters, an accented
// letter as the letter and a combining mark, and leaves a word broken at the line end in two: undo
// all three, so that the page's text compares with a text extractor's.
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
    // A combining mark U+0300-U+033F is CC 80 to CC BF; the dotless i of \'{\i} is C4 B1.
    const bool dotless = text.compare(i, 2, "\xC4\xB1") == 0;
    const size_t markAt = i + (dotless ? 2 : 1);
    if (markAt + 1 < text.size() && static_cast<unsigned char>(text[markAt]) == 0xCC) {
      const int mark = static_cast<unsigned char>(text[markAt + 1]) - 0x80;
      if (int latin1 = Composed(dotless ? 'i' : text[i], mark); latin1 != 0) {
        plain += static_cast<char>(0xC0 | latin1 >> 6);
        plain += static_cast<char>(0x80 | (latin1 & 0x3F));
        i = markAt + 2;
        continue;
      }
    }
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

namespace {

// The error lines of a LaTeX log: each begins with "!".
std::string ErrorLines(const std::string& log) {
  std::string lines;
  for (std::size_t at = 0; at < log.size();) {
    std::size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    if (log[at] == '!') lines.append(log, at, end - at + 1);
    at = end + 1;
  }
  return lines;
}

}  // namespace

std::string PageFaults(const std::string& dir, const std::string& texName) {
  if (std::string failed = CompileLatexIn(dir, texName); !failed.empty()) return failed;
  const std::string log = ReadWholeFile(dir + "/" + texName.substr(0, texName.rfind('.')) + ".log");
  std::string faults = ErrorLines(log);
  if (const double widest = WidestOverfullBox(log); widest > MarginAllowance)
    faults += "a line " + std::to_string(widest) + "pt past the margin\n";
  return faults;
}

const char* KnownPageFaultOf(const std::vector<KnownPageFault>& known, const std::string& document) {
  for (const KnownPageFault& fault : known)
    if (document.ends_with(fault.document)) return fault.reason;
  return nullptr;
}

std::string CorpusPageFaults(const std::vector<KnownPageFault>& known, const std::string& document,
                             const std::string& dir, const std::string& texName) {
  if (const char* reason = KnownPageFaultOf(known, document)) {
    std::printf("%s: compiled only (%s)\n", document.c_str(), reason);
    return CompileLatexIn(dir, texName);
  }
  return PageFaults(dir, texName);
}

namespace {

// The value of attribute name (as ` name="`) in a tag of pdftotext's -bbox page, 0 when missing.
double Attribute(const std::string& tag, const char* name) {
  const std::size_t at = tag.find(name);
  return at == std::string::npos ? 0 : std::atof(tag.c_str() + at + std::strlen(name));
}

// Reads the pages and words of pdftotext's -bbox output into the page.
void ReadPlaces(const std::string& html, TypesetPage& page) {
  int pageNumber = 0;
  for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
    if (html.compare(at, 6, "<page ") == 0) {
      ++pageNumber;
      page.paperHeight = Attribute(html.substr(at, html.find('>', at) - at), " height=\"");
    } else if (html.compare(at, 6, "<word ") == 0) {
      const std::size_t close = html.find('>', at);
      const std::size_t end = html.find("</word>", close);
      if (close == std::string::npos || end == std::string::npos) break;
      const std::string tag = html.substr(at, close - at);
      page.words.push_back({pageNumber, Attribute(tag, " xMin=\""), Attribute(tag, " yMin=\""),
                            Attribute(tag, " xMax=\""), Attribute(tag, " yMax=\""),
                            html.substr(close + 1, end - close - 1)});
    }
  }
}

}  // namespace

TypesetPage Typeset(const std::string& dir, const std::string& texName, bool withPlaces) {
  TypesetPage page;
  const std::vector<std::string> env = TexEnvironment();
  const std::string base = texName.substr(0, texName.rfind('.'));
  ProgramResult run = RunLatexOnce(dir, texName, env);
  const std::string log = ReadWholeFile(dir + "/" + base + ".log");
  if (run.status != 0) {
    page.error = run.out + log;
    return page;
  }
  page.error = ErrorLines(log);
  if (!page.error.empty()) return page;
  page.widestOverfull = WidestOverfullBox(log);
  page.cyrillic = CyrillicText(ReadWholeFile(dir + "/" + base + ".dvi"));
  page.error = RunDvips(dir, base, env);
  if (!page.error.empty()) return page;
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
  if (!withPlaces) return page;
  ProgramResult boxes = RunProgram("pdftotext", {"-bbox", base + ".pdf", base + ".html"}, dir, env);
  if (boxes.status != 0) {
    page.error = boxes.out + boxes.err;
    return page;
  }
  ReadPlaces(ReadWholeFile(dir + "/" + base + ".html"), page);
  return page;
}
