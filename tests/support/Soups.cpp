#include "tests/support/Soups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <thread>

#include "tests/support/DviText.h"
#include "tests/support/Latex.h"
#include "tests/support/RunProgram.h"

namespace {

constexpr std::string_view DocumentBegins = "\\begin{document}";
constexpr std::string_view DocumentEnds = "\\end{document}";

std::string_view Preamble(std::string_view latex) {
  const std::size_t begin = latex.find(DocumentBegins);
  return begin == std::string_view::npos ? std::string_view() : latex.substr(0, begin);
}

std::string_view Body(std::string_view latex) {
  const std::size_t begin = latex.find(DocumentBegins);
  const std::size_t end = latex.rfind(DocumentEnds);
  if (begin == std::string_view::npos || end == std::string_view::npos || end < begin) return latex;
  return latex.substr(begin + DocumentBegins.size(), end - begin - DocumentBegins.size());
}

// The lines of the soups' preambles, each once: a line of one soup that another lacks goes after the
// line it follows in its own. The converter writes its preamble's lines in one order, so this is the
// preamble of a document that held every soup's formats.
std::string JoinedPreamble(const std::vector<Soup>& soups, const std::vector<std::size_t>& members) {
  std::vector<std::string_view> joined;
  for (std::size_t member : members) {
    std::string_view preamble = Preamble(soups[member].latex);
    std::size_t after = 0;  // where the line after the last one found goes in joined
    while (!preamble.empty()) {
      const std::size_t end = std::min(preamble.find('\n'), preamble.size());
      const std::string_view line = preamble.substr(0, end);
      preamble.remove_prefix(std::min(end + 1, preamble.size()));
      const auto found = std::find(joined.begin(), joined.end(), line);
      if (found != joined.end() && !line.empty()) {
        after = static_cast<std::size_t>(found - joined.begin()) + 1;
        continue;
      }
      if (found != joined.end()) continue;
      joined.insert(joined.begin() + static_cast<std::ptrdiff_t>(after), line);
      ++after;
    }
  }
  std::string preamble;
  for (std::string_view line : joined) {
    preamble += line;
    preamble += '\n';
  }
  return preamble;
}

// One document of soups: a soup alone is its own conversion, unchanged; soups together have the
// preamble that holds all of theirs. Each soup begins a page, as it does alone: what a page holds
// before it (footnotes, floats) would otherwise change how LaTeX sets it. lines gets the line on
// which each soup's body begins.
std::string DocumentOf(const std::vector<Soup>& soups, const std::vector<std::size_t>& members,
                       std::vector<std::size_t>& lines) {
  if (members.size() == 1) {
    lines = {1};
    return soups[members.front()].latex;
  }
  std::string document = JoinedPreamble(soups, members);
  document += DocumentBegins;
  lines.clear();
  std::size_t line = static_cast<std::size_t>(std::count(document.begin(), document.end(), '\n')) + 1;
  for (std::size_t member : members) {
    const std::string_view body = Body(soups[member].latex);
    lines.push_back(line);
    line += static_cast<std::size_t>(std::count(body.begin(), body.end(), '\n')) + 2;
    document += body;
    document += "\n\\clearpage\n";
  }
  document += DocumentEnds;
  document += '\n';
  return document;
}

// The line of the document at which LaTeX's first error stands ("l.12"), or where the conditional
// begins that the file ended in; 0 when the log names none.
std::size_t ErrorLine(const std::string& log) {
  const std::size_t error = log.find("\n!");
  if (error == std::string::npos) return 0;
  static constexpr std::string_view ignoredAfter = "all text was ignored after line ";
  const std::size_t lineEnd = log.find('\n', error + 1);
  const std::size_t after = log.find(ignoredAfter, error);
  if (after != std::string::npos && after < lineEnd)
    return std::strtoul(log.c_str() + after + ignoredAfter.size(), nullptr, 10);
  const std::size_t at = log.find("\nl.", error);
  return at == std::string::npos ? 0 : std::strtoul(log.c_str() + at + 3, nullptr, 10);
}

// The error lines of a log, each with the lines after it up to the one that shows where TeX stood.
std::string Errors(const std::string& log) {
  std::string errors;
  for (std::size_t at = 0; at < log.size();) {
    std::size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    const std::string_view line(log.data() + at, end - at);
    if (line.starts_with("!")) {
      std::size_t context = log.find("\nl.", end);
      context = context == std::string::npos ? end : log.find('\n', context + 1);
      if (context == std::string::npos) context = log.size();
      errors.append(log, at, context - at);
      errors += '\n';
      end = context;
    } else if (line.find("\\end occurred") != std::string_view::npos) {
      // A group or a conditional left open at the end: the text after it was set in the wrong state,
      // or not at all.
      errors.append(line);
      errors += '\n';
    }
    at = end + 1;
  }
  return errors;
}

// latex on one document of soups, run in the background.
class SoupRun {
 public:
  SoupRun(const std::vector<Soup>& soups, std::vector<std::size_t> members) : members_(std::move(members)) {
    dir_.Write("soups.tex", DocumentOf(soups, members_, lines_));
    // A run that does not end (a document that sends LaTeX round in a loop) is killed at a limit
    // no document of soups comes near.
    latex_ = std::make_unique<RunningProgram>(
        "latex", std::vector<std::string>{"-interaction=nonstopmode", "-halt-on-error", "soups.tex"}, dir_.Path(),
        ProgramOptions{.env = TexEnvironment(), .limitSeconds = ScaledSeconds(60)});
  }

  const std::vector<std::size_t>& Members() const { return members_; }
  // The place among the members of the soup where LaTeX stopped (after Fault); npos when unknown.
  std::size_t Culprit() const { return culprit_; }

  // What is wrong with the page, "" when nothing: waits for latex.
  std::string Fault(const std::vector<Soup>& soups) {
    const ProgramResult run = latex_->Wait();
    const std::string log = dir_.Read("soups.log");
    if (latex_->TimedOut()) return "latex did not end\n";
    const std::size_t line = ErrorLine(log);
    for (std::size_t i = 0; i < lines_.size() && line != 0; ++i)
      if (lines_[i] <= line) culprit_ = i;
    std::string fault = Errors(log);
    if (run.status != 0 && fault.empty()) fault = "latex stopped:\n" + run.out;
    if (!fault.empty()) return fault;
    const std::string letters = LatinLettersOnPages(dir_.Read("soups.dvi"));
    std::string missing, shown;
    for (std::size_t member : members_) {
      for (const std::string& word : soups[member].shown)
        if (letters.find(word) == std::string::npos) missing += " " + word;
      for (const std::string& word : soups[member].hidden)
        if (letters.find(word) != std::string::npos) shown += " " + word;
    }
    if (!missing.empty()) fault += "not on the page:" + missing + "\n";
    if (!shown.empty()) fault += "hidden, but on the page:" + shown + "\n";
    return fault;
  }

 private:
  std::vector<std::size_t> members_;
  std::vector<std::size_t> lines_;
  std::size_t culprit_ = std::string::npos;
  ScratchDir dir_;
  std::unique_ptr<RunningProgram> latex_;
};

std::size_t RunsSideBySide() {
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 6);
}

}  // namespace

std::vector<SoupFault> SoupFaults(const std::vector<Soup>& soups, std::size_t perDocument) {
  if (!HaveLatex()) return {};
  // Each document typeset: its soups, the document it was split from, and whether it failed and
  // how many of its parts did.
  struct Typeset {
    std::vector<std::size_t> members;
    std::size_t parent = std::string::npos;
    std::string fault;
    std::size_t failingParts = 0;
  };
  std::vector<Typeset> typeset;
  // The soups in documents of a few, in their order.
  std::vector<std::size_t> all(soups.size());
  for (std::size_t i = 0; i < soups.size(); ++i) all[i] = i;
  const auto part = [](const std::vector<std::size_t>& members, std::size_t from, std::size_t to) {
    return std::vector<std::size_t>(members.begin() + static_cast<std::ptrdiff_t>(from),
                                    members.begin() + static_cast<std::ptrdiff_t>(std::min(to, members.size())));
  };
  for (std::size_t at = 0; at < all.size(); at += perDocument)
    typeset.push_back({part(all, at, at + perDocument), std::string::npos, "", 0});
  for (std::size_t next = 0; next < typeset.size();) {
    const std::size_t round = std::min(typeset.size(), next + RunsSideBySide());
    std::vector<std::unique_ptr<SoupRun>> runs;
    for (std::size_t i = next; i < round; ++i)
      runs.push_back(std::make_unique<SoupRun>(soups, typeset[i].members));
    for (std::size_t i = next; i < round; ++i) {
      SoupRun& run = *runs[i - next];
      typeset[i].fault = run.Fault(soups);
      if (typeset[i].fault.empty()) continue;
      if (typeset[i].parent != std::string::npos) ++typeset[typeset[i].parent].failingParts;
      const std::vector<std::size_t> members = typeset[i].members;
      if (members.size() == 1) continue;
      // Split where LaTeX stopped: the soups before, that soup alone, the soups after; in halves
      // where the log does not say.
      std::vector<std::size_t> cuts = {members.size() / 2};
      if (const std::size_t culprit = run.Culprit(); culprit != std::string::npos) cuts = {culprit, culprit + 1};
      std::size_t from = 0;
      cuts.push_back(members.size());
      for (std::size_t cut : cuts) {
        if (cut <= from) continue;
        typeset.push_back({part(members, from, cut), i, "", 0});
        from = cut;
      }
    }
    next = round;
  }
  // A soup that fails alone is a fault of its own; soups that fail only together are one.
  std::vector<std::pair<std::size_t, SoupFault>> found;
  for (const Typeset& t : typeset) {
    if (t.fault.empty() || (t.members.size() > 1 && t.failingParts > 0)) continue;
    std::string names;
    for (std::size_t member : t.members) names += (names.empty() ? "" : " + ") + soups[member].name;
    found.push_back({t.members.front(), {names, t.fault}});
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<SoupFault> faults;
  for (auto& [soup, fault] : found) faults.push_back(std::move(fault));
  return faults;
}

void ExpectNoSoupFaults(const std::vector<Soup>& soups, const std::vector<SoupFault>& faults) {
  if (faults.empty()) return;
  // Enough in full to see the fault and keep its soup, the rest by name; every one in full where the
  // seeds were asked for.
  const std::size_t inFull = std::getenv("VARNELLE_SOUP_SEEDS") != nullptr ? faults.size() : 3;
  std::string report = std::to_string(faults.size()) + " of " + std::to_string(soups.size()) + " soups fail.\n";
  for (std::size_t i = 0; i < faults.size(); ++i) {
    const SoupFault& fault = faults[i];
    report += "\n" + fault.name + ": " + fault.what;
    if (i >= inFull) continue;
    const auto soup = std::find_if(soups.begin(), soups.end(), [&](const Soup& s) { return s.name == fault.name; });
    if (soup == soups.end()) continue;
    report += "document:\n" + soup->document + "\nits LaTeX:\n" + std::string(Body(soup->latex)) + "\n";
  }
  ADD_FAILURE() << report;
}

SoupSeeds SoupSeedRange(unsigned first, unsigned last) {
  const char* asked = std::getenv("VARNELLE_SOUP_SEEDS");
  if (asked == nullptr || *asked == '\0') return {first, last};
  char* end = nullptr;
  const unsigned long from = std::strtoul(asked, &end, 10);
  const unsigned long to = *end == '-' ? std::strtoul(end + 1, nullptr, 10) : from;
  return {static_cast<unsigned>(from), static_cast<unsigned>(std::max(from, to))};
}

bool SoupMayHold(const char* format) {
  const char* without = std::getenv("VARNELLE_SOUP_WITHOUT");
  if (without == nullptr) return true;
  const std::string_view list(without);
  const std::string_view name(format);
  for (std::size_t at = 0; at <= list.size();) {
    std::size_t end = list.find(',', at);
    if (end == std::string_view::npos) end = list.size();
    if (list.substr(at, end - at) == name) return false;
    at = end + 1;
  }
  return true;
}

void TakeSoupWords(Soup& soup, std::string_view text) {
  constexpr std::size_t WordLength = 6;
  const auto small = [](char c) { return c >= 'a' && c <= 'z'; };
  for (std::size_t at = 0; at < text.size();) {
    if (!small(text[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && small(text[end])) ++end;
    if ((at == 0 || text[at - 1] != '\\') && (end - at) % WordLength == 0) {
      for (std::size_t word = at; word < end; word += WordLength) {
        const std::string_view letters = text.substr(word, WordLength);
        if (!letters.starts_with("qz")) {
          soup.shown.emplace_back(letters);
          continue;
        }
        if (soup.hidden.empty()) soup.hidden = {"q", "z"};
        soup.hidden.emplace_back(letters);
      }
    }
    at = end;
  }
}

std::string SoupWords::Letters(int count) {
  // No f (ligatures), no q or z (the hidden words' own), no i or j (their dots are accents of
  // the dotless letters in some fonts).
  static constexpr std::string_view alphabet = "abcdeghkmnoprstuvwxy";
  std::string letters;
  for (int i = 0; i < count; ++i) letters += alphabet[random_() % alphabet.size()];
  return letters;
}

std::string SoupWords::Shown(Soup& soup) {
  soup.shown.push_back(Letters(6));
  return soup.shown.back();
}

std::string SoupWords::Hidden(Soup& soup) {
  if (soup.hidden.empty()) soup.hidden = {"q", "z"};
  soup.hidden.push_back("qz" + Letters(4));
  return soup.hidden.back();
}
