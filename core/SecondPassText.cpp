#include "core/SecondPassText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "utils/ByteRuns.h"
#include "utils/CharClass.h"
#include "core/SecondPass.h"
#include "core/LengthUnits.h"

namespace {

constexpr std::size_t None = std::string_view::npos;
constexpr std::string_view SelectLanguage = "\\selectlanguage{";
constexpr std::string_view BeginLineNumbers = "\\begin{linenumbers}";
constexpr std::string_view EndLineNumbers = "\\end{linenumbers}";
constexpr std::string_view CellBreak = "\\newline";
constexpr std::string_view TabMacro = "\\TAB";

// Which of the 16 bytes from i on are backslashes, one bit each (bytes past the end are none). A
// line of accented letters holds one every few bytes, too close together for a search from each to
// pay for its call: the bytes are compared 16 at a time.
u32 BackslashBits(std::string_view s, std::size_t i) {
  char block[16] = {};
  const char* bytes = s.data() + i;
  if (s.size() - i < sizeof block) {
    std::memcpy(block, bytes, s.size() - i);
    bytes = block;
  }
#if defined(__SSE2__)
  const __m128i loaded = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  return static_cast<u32>(_mm_movemask_epi8(_mm_cmpeq_epi8(loaded, _mm_set1_epi8('\\'))));
#else
  u32 bits = 0;
  for (u32 k = 0; k < sizeof block; ++k) bits |= static_cast<u32>(bytes[k] == '\\') << k;
  return bits;
#endif
}

// Rewrites read the line through a view and build the new text in a std::string, which grows
// geometrically; the line gets the result in one assignment.
std::string_view View(const DynString& text) { return {text.Text(), static_cast<std::size_t>(text.Length())}; }

void Store(DynString& text, const std::string& result) { text = result.c_str(); }

// The characters at text are the pattern's. Compared here rather than by memcmp: the searches
// below test every backslash of a line, and most differ at their second character.
bool SameChars(const char* text, std::string_view pattern) {
  for (std::size_t k = 0; k < pattern.size(); ++k)
    if (text[k] != pattern[k]) return false;
  return true;
}

bool At(std::string_view s, std::size_t i, std::string_view pattern) {
  return i <= s.size() && s.size() - i >= pattern.size() && SameChars(s.data() + i, pattern);
}

// Whether a backslash escapes the character at i ("\ ", a listing's blank, is text): a blank so
// escaped is never trimmed, or the backslash would take the next character, often the brace that
// closes its group.
bool Escaped(std::string_view s, std::size_t i) {
  std::size_t backslashes = 0;
  while (backslashes < i && s[i - 1 - backslashes] == '\\') ++backslashes;
  return backslashes % 2 == 1;
}

// A backslash and the character after it are read together.
std::size_t Step(std::string_view s, std::size_t i) { return s[i] == '\\' && i + 1 < s.size() ? 2 : 1; }

void CopyStep(std::string_view s, std::size_t& i, std::string& out) {
  std::size_t n = Step(s, i);
  out.append(s.substr(i, n));
  i += n;
}

// Copies one step, then every character up to the next one of stops: a loop that acts only where
// one of them stands need not look at the characters between.
void CopyRun(std::string_view s, std::size_t& i, std::string& out, std::string_view stops) {
  CopyStep(s, i, out);
  std::size_t next = s.size();
  for (char stop : stops) {
    if (next == i) break;
    const void* found = std::memchr(s.data() + i, stop, next - i);
    if (found != nullptr) next = static_cast<std::size_t>(static_cast<const char*>(found) - s.data());
  }
  out.append(s.substr(i, next - i));
  i = next;
}

bool IsCommandAt(std::string_view s, std::size_t i, std::string_view command) {
  return s[i] == '\\' && At(s, i, command);
}

// Replaces every command from by to.
void ReplaceCommand(DynString& text, std::string_view from, std::string_view to) {
  std::string_view s = View(text);
  std::string out;
  bool changed = false;
  for (std::size_t i = 0; i < s.size();) {
    if (IsCommandAt(s, i, from)) {
      if (!changed) out.reserve(s.size() + 16);
      out.append(to);
      i += from.size();
      changed = true;
    } else {
      CopyRun(s, i, out, "\\");
    }
  }
  if (changed) Store(text, out);
}

// The groups that a sectioning title makes superfluous, and the switches whose empty groups go.
constexpr std::string_view HeadingGroups[] = {"{\\bfseries", "{\\bf", "{\\large", "{\\Large", "{\\LARGE"};
constexpr std::string_view EmptyGroupSwitches[] = {"{\\bf", "{\\footnotesize", "{\\it",    "{\\large", "{\\Large",
                                                   "{\\LARGE", "{\\rm",          "{\\sc",    "{\\small", "{\\tt"};
// Unwrapping one group can bring a new one together only in contrived texts; a title never needs
// more rounds than this, and the bound keeps a damaged line from taking quadratic time.
constexpr int MaxHeadingRounds = 4;

// Length of the heading group command that starts at i, 0 when none does. The command ends where
// its letters end, so "{\bf" is not found inside "{\bfseries" (which would leave "series" behind).
std::size_t HeadingGroupAt(std::string_view s, std::size_t i) {
  for (std::string_view group : HeadingGroups) {
    std::size_t end = i + group.size();
    if (At(s, i, group) && (end == s.size() || !IsAlpha(static_cast<unsigned char>(s[end])))) return group.size();
  }
  return 0;
}

// For every "{" the position of its "}", None when it has none. Escaped braces do not count.
std::vector<std::size_t> MatchBraces(std::string_view s) {
  std::vector<std::size_t> match(s.size(), None);
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < s.size(); i += Step(s, i)) {
    if (s[i] == '{') {
      open.push_back(i);
    } else if (s[i] == '}' && !open.empty()) {
      match[open.back()] = i;
      open.pop_back();
    }
  }
  return match;
}

// Unwraps every heading group: the command goes and its "}" becomes a blank. A command whose group
// never closes is only blanked, its "{" kept, so the braces stay as balanced as they were.
bool UnwrapHeadingGroups(std::string& s) {
  if (s.find("{\\") == None) return false;
  std::vector<std::size_t> match = MatchBraces(s);
  std::vector<bool> blank(s.size(), false);
  std::string out;
  out.reserve(s.size());
  bool changed = false;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t length = s[i] == '{' ? HeadingGroupAt(s, i) : 0;
    if (length > 0) {
      changed = true;
      if (match[i] != None) {
        blank[match[i]] = true;
      } else {
        out += '{';
        out.append(length - 1, ' ');
      }
      i += length;
    } else if (blank[i]) {
      out += ' ';
      ++i;
    } else {
      CopyStep(s, i, out);
    }
  }
  s = std::move(out);
  return changed;
}

// Trailing blanks and line breaks mean nothing at the end of a title.
bool TrimHeadingEnd(std::string& s) {
  bool changed = false;
  for (;;) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t') && !Escaped(s, s.size() - 1)) {
      s.pop_back();
      changed = true;
    }
    if (s.size() < 2 || s.compare(s.size() - 2, 2, "\\\\") != 0) return changed;
    s.resize(s.size() - 2);
    changed = true;
  }
}

// Where the switch begins whose group the text before a "}" opens and fills with blanks only; None
// when the group holds anything else or there is none. The switch is the "{\" and the letters
// before the blanks, looked up once: most braces of a line close an accent's letter, "\'{a}".
std::size_t EmptyGroupStart(std::string_view before) {
  std::size_t end = before.size();
  while (end > 0 && before[end - 1] == ' ') --end;
  std::size_t letters = end;
  while (letters > 0 && IsAlpha(static_cast<unsigned char>(before[letters - 1]))) --letters;
  if (letters < 2 || letters == end || before[letters - 1] != '\\' || before[letters - 2] != '{') return None;
  const std::size_t start = letters - 2;
  if (start > 0 && before[start - 1] == '\\') return None;  // "\{" is a brace character, not a group
  const std::string_view group = before.substr(start, end - start);
  return std::ranges::find(EmptyGroupSwitches, group) != std::end(EmptyGroupSwitches) ? start : None;
}

// Cuts a switch and the blanks after it from the end of out, when they are all its group holds.
bool CutEmptyGroup(std::string& out) {
  const std::size_t start = EmptyGroupStart(out);
  if (start == None) return false;
  out.resize(start);
  return true;
}

// Whether a "}" of the line, as LaTeX reads it, closes an empty group: until the first cut the copy
// is the line itself, so a look at each "}" of the line, without a copy, finds whether there is
// anything to cut.
bool HoldsEmptyGroup(std::string_view s) {
  for (std::size_t i = s.find('}'); i != None; i = s.find('}', i + 1)) {
    std::size_t k = i;
    while (k > 0 && s[k - 1] == '\\') --k;
    // After an odd number of backslashes the brace is a character, "\}", not the end of a group.
    if ((i - k) % 2 == 0 && EmptyGroupStart(s.substr(0, i)) != None) return true;
  }
  return false;
}

// Index after the group whose "{" stands just before k: after its matching "}", or the end.
std::size_t SkipGroup(std::string_view s, std::size_t k) {
  int depth = 1;
  for (; k < s.size(); k += Step(s, k)) {
    if (s[k] == '{') ++depth;
    if (s[k] == '}' && --depth == 0) return k + 1;
  }
  return s.size();
}

// The commands that print nothing, in the order they are looked for (the longer names first), and
// what follows each name that prints nothing either.
using namespace std::string_view_literals;
enum class QuietKind : u8 {
  Name,        // the name alone
  Column,      // a column switch, alone or before a blank
  Penalty,     // a penalty and its number
  Skip,        // a vertical skip and its length in centimetres
  UpToBrace,   // up to the next "}"
  Groups,      // one group or more, which may hold groups
  Heading,     // an optional part in brackets and a group
  Counter,     // a counter's name and its value
  PageStyle,   // a page style's name
  Language,    // a language's number
};
struct QuietCommand {
  std::string_view name;
  QuietKind kind;
  int groups = 0;
};
constexpr QuietCommand QuietCommands[] = {
    // A cancelled hyphenation ("{\nobreak}") alone on its line is a penalty between paragraphs, no
    // text. The font switches of both dialects' attributes print nothing.
    {"\\/"sv, QuietKind::Name}, {"\\>"sv, QuietKind::Name}, {"\\bfseries"sv, QuietKind::Name},
    {"\\itshape"sv, QuietKind::Name}, {"\\scshape"sv, QuietKind::Name}, {"\\bf"sv, QuietKind::Name},
    {"\\it"sv, QuietKind::Name}, {"\\sc"sv, QuietKind::Name}, {"\\TAB"sv, QuietKind::Name},
    {"\\nobreak"sv, QuietKind::Name}, {"\\onecolumn"sv, QuietKind::Column}, {"\\twocolumn"sv, QuietKind::Column},
    {"\\clubpenalty"sv, QuietKind::Penalty}, {"\\widowpenalty"sv, QuietKind::Penalty},
    {"\\hyphenpenalty"sv, QuietKind::Penalty}, {"\\penalty"sv, QuietKind::Penalty}, {"\\vskip "sv, QuietKind::Skip},
    {"\\vspace{"sv, QuietKind::UpToBrace}, {"\\color{"sv, QuietKind::UpToBrace}, {"\\label{"sv, QuietKind::UpToBrace},
    {"\\pagenumpos"sv, QuietKind::UpToBrace}, {"\\selectlanguage{"sv, QuietKind::UpToBrace},
    // Rules, index entries, hidden text, contents lines, running heads (their pages and text) and font
    // changes print nothing where they stand (a rule sets a line of its own); their arguments may
    // hold groups.
    {"\\Xvadjust{"sv, QuietKind::Groups, 1}, {"\\index{"sv, QuietKind::Groups, 1},
    {"\\GlobalHeadFoot{"sv, QuietKind::Groups, 1}, {"\\Hidden{"sv, QuietKind::Groups, 1},
    {"\\headtext{"sv, QuietKind::Groups, 2}, {"\\foottext{"sv, QuietKind::Groups, 2},
    {"\\addcontentsline{"sv, QuietKind::Groups, 3},
    {"\\fontsize{"sv, QuietKind::Groups, 2}, {"\\selectfont"sv, QuietKind::Name}, {"\\fancyhead"sv, QuietKind::Heading},
    {"\\fancyfoot"sv, QuietKind::Heading}, {"\\setcounter{"sv, QuietKind::Counter},
    {"\\thispagestyle{"sv, QuietKind::PageStyle}, {"\\language=\\"sv, QuietKind::Language},
};
static_assert(std::size(QuietCommands) <= 64);

// For each character after a backslash, the commands above that begin with it, one bit each in
// their order: a backslash before any other (an accent's letter, a sign) begins none, and a command
// is compared with those of its first letter only.
constexpr std::array<u64, 256> QuietCommandsByStart = [] {
  std::array<u64, 256> starts{};
  for (std::size_t k = 0; k < std::size(QuietCommands); ++k)
    starts[static_cast<unsigned char>(QuietCommands[k].name[1])] |= u64{1} << k;
  return starts;
}();

// For each character, the commands above whose name has it second after the backslash, and those of
// one character after it, which any may follow: a word is compared with those of its first two
// letters only ("\\itshape" not with "\\index{").
constexpr u64 ShortQuietCommands = [] {
  u64 bits = 0;
  for (std::size_t k = 0; k < std::size(QuietCommands); ++k)
    if (QuietCommands[k].name.size() < 3) bits |= u64{1} << k;
  return bits;
}();
constexpr std::array<u64, 256> QuietCommandsBySecond = [] {
  std::array<u64, 256> seconds{};
  for (std::size_t k = 0; k < std::size(QuietCommands); ++k)
    if (QuietCommands[k].name.size() >= 3) seconds[static_cast<unsigned char>(QuietCommands[k].name[2])] |= u64{1} << k;
  for (u64& bits : seconds) bits |= ShortQuietCommands;
  return seconds;
}();

// Index after a command that prints nothing, None when no such command starts at i.
std::size_t SkipQuietCommand(std::string_view s, std::size_t i) {
  if (i + 1 >= s.size() || s[i] != '\\') return None;
  auto skip = [&](std::size_t k, auto accept) {
    while (k < s.size() && accept(static_cast<unsigned char>(s[k]))) ++k;
    return k;
  };
  auto afterBrace = [&](std::size_t k) {
    std::size_t close = s.find('}', k);
    return close == None ? s.size() : close + 1;
  };
  // A name longer than what is left of the text matches nothing: past the end, the short ones only.
  const u64 seconds =
      i + 2 < s.size() ? QuietCommandsBySecond[static_cast<unsigned char>(s[i + 2])] : ShortQuietCommands;
  for (u64 candidates = QuietCommandsByStart[static_cast<unsigned char>(s[i + 1])] & seconds; candidates != 0;
       candidates &= candidates - 1) {
    const QuietCommand& command = QuietCommands[std::countr_zero(candidates)];
    if (!At(s, i, command.name)) continue;
    std::size_t k = i + command.name.size();
    switch (command.kind) {
      case QuietKind::Name: return k;
      case QuietKind::Column: return k == s.size() || s[k] == ' ' ? k : None;
      case QuietKind::Penalty:
        k = skip(k, [](int c) { return c == ' '; });
        if (k < s.size() && s[k] == '-') ++k;
        return skip(k, IsDigit);
      case QuietKind::Skip:
        k = skip(k, [](int c) { return IsDigit(c) || c == '-' || c == '.'; });
        if (k < s.size() && s[k] == 'c') {
          ++k;
          if (k < s.size() && s[k] == 'm') ++k;
        }
        return k;
      case QuietKind::UpToBrace: return afterBrace(k);
      case QuietKind::Groups:
        k = SkipGroup(s, k);
        for (int g = 1; g < command.groups && k < s.size() && s[k] == '{'; ++g) k = SkipGroup(s, k + 1);
        return k;
      case QuietKind::Heading:
        if (k < s.size() && s[k] == '[') {
          std::size_t close = s.find(']', k);
          k = close == None ? s.size() : close + 1;
        }
        return k < s.size() && s[k] == '{' ? SkipGroup(s, k + 1) : k;
      case QuietKind::Counter:
        k = afterBrace(k);
        return k == s.size() ? k : afterBrace(k);
      case QuietKind::PageStyle:
        k = skip(k, IsAlpha);
        return k < s.size() && s[k] == '}' ? k + 1 : k;
      case QuietKind::Language: return skip(k, IsAlpha);
    }
  }
  return None;
}

// Whether what follows an accent command at k is the letter it accents: a letter, or a group of a
// letter or a dotless i or j. The "\'" that ends a right-aligned tab is followed by "{}" or by an
// attribute's group, "{\bfseries ...", neither of which an accent takes.
bool IsAccentArgument(std::string_view s, std::size_t k) {
  if (k < s.size() && IsAlpha(static_cast<unsigned char>(s[k]))) return true;
  if (k >= s.size() || s[k] != '{') return false;
  for (std::string_view argument : {"{\\i}", "{\\j}", "{\\i }", "{\\j }"})
    if (At(s, k, argument)) return true;
  return k + 2 < s.size() && IsAlpha(static_cast<unsigned char>(s[k + 1])) && s[k + 2] == '}';
}

bool IsTabMacroAt(std::string_view s, std::size_t i) {
  std::size_t end = i + TabMacro.size();
  return IsCommandAt(s, i, TabMacro) && (end == s.size() || s[end] == ' ');
}

// The switches' lengths, one bit each: the groups of most attributes ("{\\bfseries", "{\\itshape")
// have none of them and are compared with no switch.
constexpr u32 SwitchGroupLengths = [] {
  u32 lengths = 0;
  for (std::string_view group : EmptyGroupSwitches) lengths |= 1u << group.size();
  return lengths;
}();

// Whether the "{" at i begins the group of a switch whose empty groups go: the brace, the backslash
// and the letters after it are one of them.
bool IsSwitchGroupAt(std::string_view s, std::size_t i) {
  std::size_t end = i + 2;
  while (end < s.size() && IsAlpha(static_cast<unsigned char>(s[end]))) ++end;
  // Every switch has two letters or more; a dotless i ("{\i}") is looked up no further.
  const std::size_t length = end - i;
  return length > 3 && length < 32 && (SwitchGroupLengths >> length & 1u) != 0 &&
         std::ranges::find(EmptyGroupSwitches, s.substr(i, length)) != std::end(EmptyGroupSwitches);
}

constexpr std::string_view Titles[] = {"\\part{",          "\\chapter{",   "\\section{",     "\\subsection{",
                                       "\\subsubsection{", "\\paragraph{", "\\subparagraph{"};

// The titles' lengths, one bit each: most words with a title's first letter ("\\color{") have none
// of them and are compared with no title.
constexpr u32 TitleLengths = [] {
  u32 lengths = 0;
  for (std::string_view title : Titles) lengths |= 1u << title.size();
  return lengths;
}();

// Whether the backslash at `at` begins a title: its command word and the brace after it are one of
// them.
bool IsTitleAt(std::string_view s, std::size_t at) {
  std::size_t end = at + 1;
  while (end < s.size() && IsAlpha(static_cast<unsigned char>(s[end]))) ++end;
  const std::size_t length = end + 1 - at;
  return end < s.size() && s[end] == '{' && length < 32 && (TitleLengths >> length & 1u) != 0 &&
         std::ranges::find(Titles, s.substr(at, length)) != std::end(Titles);
}

constexpr u32 CommandBit(LineCommand command) { return 1u << command; }

// For each character after a backslash, the commands other than a switch's group that the pair may
// begin: most backslashes of a line (an accent's, a letter's) begin none of them, or only commands
// the line is already known to hold, and are looked at no further.
constexpr std::array<u32, 256> CommandsByStart = [] {
  std::array<u32, 256> starts{};
  starts['!'] = CommandBit(CommandNegativeSpace);
  for (const unsigned char c : {'\'', '`', '=', '-'}) starts[c] = CommandBit(CommandTabbingMark);
  starts['T'] = CommandBit(CommandTab);
  starts['e'] = CommandBit(CommandEndLineNumbers);
  starts['n'] = CommandBit(CommandCellBreak);
  starts['s'] = CommandBit(CommandSelectLanguage) | CommandBit(CommandTitle);
  starts['c'] = starts['p'] = CommandBit(CommandTitle);
  return starts;
}();

// The commands looked for, but for a switch's group, that the backslash at at begins, as bits of
// LineCommands. Out of line: few backslashes get here, and the census's loop over all of them stays
// as small as it was.
[[gnu::noinline]] u32 CommandsAt(std::string_view s, std::size_t at) {
  const auto bit = CommandBit;
  u32 found = 0;
  switch (s[at + 1]) {
    case '!': found |= bit(CommandNegativeSpace); break;
    case '\'':
    case '`':
    case '=':
    case '-': found |= bit(CommandTabbingMark); break;
    case 'T':
      if (At(s, at, TabMacro)) found |= bit(CommandTab);
      break;
    case 'e':
      if (At(s, at, EndLineNumbers)) found |= bit(CommandEndLineNumbers);
      break;
    case 'n':
      if (At(s, at, CellBreak)) found |= bit(CommandCellBreak);
      break;
    case 's':
      if (At(s, at, SelectLanguage)) found |= bit(CommandSelectLanguage);
      [[fallthrough]];
    case 'c':
    case 'p':
      if (IsTitleAt(s, at)) found |= bit(CommandTitle);
      break;
    default: break;
  }
  return found;
}

}  // namespace

int FindCommand(const DynString& text, const char* command, int from) {
  std::string_view s = View(text);
  std::string_view c = command != nullptr ? command : "";
  if (c.empty()) return -1;
  // Only a backslash starts a command; a backslash right after one is part of the pair: "\\x" is
  // no command x.
  for (std::size_t i = s.find('\\', static_cast<std::size_t>(std::max(from, 0))); i != None; i = s.find('\\', i + 2))
    if (At(s, i, c)) return static_cast<int>(i);
  return -1;
}

LineCommands::LineCommands(const DynString& text) {
  const std::string_view s = View(text);
  // The backslashes are visited as FindCommand visits them, but once for every command looked for:
  // the one after a backslash is the pair's second character.
  std::size_t pairEnd = 0;
  for (std::size_t block = 0; block < s.size(); block += 16) {
    for (u32 bits = BackslashBits(s, block); bits != 0; bits &= bits - 1) {
      const std::size_t at = block + static_cast<std::size_t>(std::countr_zero(bits));
      if (at < pairEnd) continue;
      if (at + 1 >= s.size()) return;
      pairEnd = at + 2;
      if (at > 0 && s[at - 1] == '{' && (found_ & CommandBit(CommandSwitchGroup)) == 0 && IsSwitchGroupAt(s, at - 1))
        found_ |= CommandBit(CommandSwitchGroup);
      if ((CommandsByStart[static_cast<unsigned char>(s[at + 1])] & ~found_) != 0) found_ |= CommandsAt(s, at);
    }
  }
}

void ProtectNegativeSpaces(DynString& text) { ReplaceCommand(text, "\\!", "\\!{}"); }

void CutSelectLanguages(DynString& text) {
  if (FindCommand(text, SelectLanguage.data()) < 0) return;
  std::string_view s = View(text);
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (IsCommandAt(s, i, SelectLanguage)) {
      std::size_t close = s.find('}', i + SelectLanguage.size());
      if (close == None) {
        // No "}" anywhere after: neither this switch nor any later one is complete.
        out.append(s.substr(i));
        break;
      }
      i = close + 1;
    } else {
      CopyStep(s, i, out);
    }
  }
  Store(text, out);
}

void TrimLineEnd(DynString& text) {
  int n = text.Length();
  while (n > 1) {
    if (IsSpace(static_cast<unsigned char>(text[n - 1]))) {
      if (Escaped(View(text), static_cast<std::size_t>(n - 1))) break;
      --n;
    } else if (n > 2 && text[n - 1] == '>' && text[n - 2] == '\\') {
      n -= 2;
    } else {
      break;
    }
  }
  if (n < text.Length()) text = SubString(text, 0, n);
}

void MarkTabbingAccents(DynString& text) {
  std::string_view s = View(text);
  std::string out;
  bool changed = false;
  for (std::size_t i = 0; i < s.size();) {
    const char* replacement = nullptr;
    std::size_t length = 2;
    if (i + 2 < s.size() && s[i] == '\\' && (s[i + 1] == '\'' || s[i + 1] == '`' || s[i + 1] == '=') &&
        IsAccentArgument(s, i + 2)) {
      // The accent commands set and use tab stops in tabbing; \a gives the accent.
      replacement = s[i + 1] == '\'' ? "\\a'" : s[i + 1] == '`' ? "\\a`" : "\\a=";
    } else if (IsCommandAt(s, i, "\\-")) {
      // So does a soft hyphen, which moves the left margin back there.
      replacement = "\\discretionary{-}{}{}";
    }
    if (replacement == nullptr) {
      CopyRun(s, i, out, "\\");
      continue;
    }
    if (!changed) out.reserve(s.size() + 32);
    out.append(replacement);
    i += length;
    changed = true;
  }
  if (changed) Store(text, out);
}

bool TieSpaceRuns(DynString& text) {
  const std::size_t n = static_cast<std::size_t>(text.Length());
  if (n < 3) return false;
  char* p = &text[0];
  bool changed = false;
  // The pairs are taken in order, each from the bytes as the ties before it left them: of three
  // blanks only the second becomes a tie.
  const auto tie = [&](std::size_t j) {
    if (p[j] != ' ' || p[j + 1] != ' ') return;
    p[j + 1] = '~';
    changed = true;
  };
  // Most lines hold no two blanks in a row: 16 places at a time are looked at for a pair.
  std::size_t j = 1;
  for (; n - j >= 17; j += 16)
    for (u32 pairs = StopBits<' '>(p + j) & StopBits<' '>(p + j + 1); pairs != 0; pairs &= pairs - 1)
      tie(j + static_cast<std::size_t>(std::countr_zero(pairs)));
  for (; j + 1 < n; ++j) tie(j);
  return changed;
}

void BreakLongLine(DynString& text) {
  const std::string_view s = View(text);
  if (s.size() <= LongLineLength) return;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i + 1 < s.size(); i += Step(s, i)) {
    if (s[i] == '%') return;
    if (s[i] == ' ' && s[i + 1] != ' ' && i - lineStart >= LongLineLength) {
      text[static_cast<int>(i)] = '\n';
      lineStart = i + 1;
    }
  }
}

namespace {

// Where a web address begins: a scheme, or "www.".
bool AddressStartsAt(std::string_view s, std::size_t i) {
  for (std::string_view start : {"http://", "https://", "ftp://", "www."})
    if (At(s, i, start)) return true;
  return false;
}

// The end of the word that begins at i: a blank, a brace or a command ends it; an escaped sign
// ("\_", "\%") belongs to it.
std::size_t WordEnd(std::string_view s, std::size_t i) {
  while (i < s.size() && s[i] != ' ' && s[i] != '{' && s[i] != '}' && s[i] != '~') {
    if (s[i] == '\\' && (i + 1 >= s.size() || IsAlpha(static_cast<unsigned char>(s[i + 1])))) break;
    i += Step(s, i);
  }
  return std::min(i, s.size());
}

// Whether the word at i is a command's argument ("\label{www.x}"): a key, not text to break.
bool IsArgument(std::string_view s, std::size_t i) {
  if (i == 0 || s[i - 1] != '{') return false;
  std::size_t k = i - 1;
  while (k > 0 && IsAlpha(static_cast<unsigned char>(s[k - 1]))) --k;
  return k > 0 && k < i - 1 && s[k - 1] == '\\';
}

}  // namespace

bool AllowAddressBreaks(DynString& text) {
  const std::string_view s = View(text);
  // Most lines hold no address: one search for its marks before any copy.
  if (s.find("://") == None && s.find("www.") == None) return false;
  std::string out;
  bool changed = false;
  std::size_t copied = 0;
  for (std::size_t i = 0; i < s.size();) {
    const bool wordStart = i == 0 || !IsAlnum(static_cast<unsigned char>(s[i - 1]));
    if (!wordStart || !AddressStartsAt(s, i) || IsArgument(s, i)) {
      i += Step(s, i);
      continue;
    }
    const std::size_t end = WordEnd(s, i);
    for (std::size_t k = i; k < end; k += Step(s, k)) {
      // A break after the last of a run of slashes or points, never at the end of the word.
      if ((s[k] != '/' && s[k] != '.') || k + 1 >= end || s[k + 1] == '/' || s[k + 1] == '.') continue;
      out.append(s.substr(copied, k + 1 - copied));
      out += "\\allowbreak ";
      copied = k + 1;
      changed = true;
    }
    i = std::max(end, i + 1);
  }
  if (!changed) return false;
  out.append(s.substr(copied));
  Store(text, out);
  return true;
}

namespace {

// The line up to its comment: what follows a "%" that is not escaped is never typeset. Only the
// "%" signs are looked at, and the backslashes before each.
std::string_view UpToComment(std::string_view s) {
  for (std::size_t i = s.find('%'); i != None; i = s.find('%', i + 1))
    if (!Escaped(s, i)) return s.substr(0, i);
  return s;
}

// A token shorter than this fits a column; longer ones may need a break inside.
constexpr std::size_t LongToken = 8;
// A token of parts between slashes this long (never shorter than a long one) may find no line that
// TeX can stretch to take it; shorter ones (a date, "and/or") are words like any other.
constexpr std::size_t LongSlashedToken = 16;

// Where a break may go inside the token from start to end: after a "/" that another part follows
// in a token of slashes, and in a long token of a cell also after an escaped "%" or "_" or after a
// "(" that something stands before, when more of the token follows. An escaped sign ("\/", the
// italic correction) is stepped over whole, never taken for its sign. The length of the mark, 0 for
// none.
std::size_t TokenBreakAfter(std::string_view s, std::size_t start, std::size_t k, std::size_t end, bool inCell) {
  std::size_t length = 0;
  if (s[k] == '/' && end - start >= LongSlashedToken && k + 1 < end && IsAlnum(static_cast<unsigned char>(s[k + 1])))
    length = 1;
  else if (inCell && end - start >= LongToken && (At(s, k, "\\%") || At(s, k, "\\_")))
    length = 2;
  else if (inCell && end - start >= LongToken && s[k] == '(' && k > start)
    length = 1;
  return length > 0 && k + length < end ? length : 0;
}

// Whether the text holds a "/" that a letter or digit follows and that is no italic correction
// ("\/", which ends most italic words): only such a slash lets a token outside a cell break.
bool HoldsPartingSlash(std::string_view s) {
  for (std::size_t k = s.find('/'); k != None; k = s.find('/', k + 1)) {
    const bool correction = k > 0 && s[k - 1] == '\\' && (k < 2 || s[k - 2] != '\\');
    if (!correction && k + 1 < s.size() && IsAlnum(static_cast<unsigned char>(s[k + 1]))) return true;
  }
  return false;
}

}  // namespace

bool AllowTokenBreaks(DynString& text, bool inCell) {
  // Most lines have no token to break: a look at the marks before the walk.
  const std::string_view line = View(text);
  if (!HoldsPartingSlash(line) &&
      (!inCell || (line.find("\\%") == None && line.find("\\_") == None && line.find('(') == None)))
    return false;
  const std::string_view s = UpToComment(line);
  std::string out;
  bool changed = false;
  std::size_t copied = 0;
  for (std::size_t i = 0; i < s.size();) {
    const bool wordStart = i == 0 || s[i - 1] == ' ' || s[i - 1] == '{' || s[i - 1] == '}' || s[i - 1] == '~';
    if (!wordStart || s[i] == ' ' || IsArgument(s, i) ||
        (s[i] == '\\' && i + 1 < s.size() && IsAlpha(static_cast<unsigned char>(s[i + 1])))) {
      i += Step(s, i);
      continue;
    }
    const std::size_t end = WordEnd(s, i);
    if (end - i >= LongToken) {
      for (std::size_t k = i; k < end;) {
        const std::size_t mark = TokenBreakAfter(s, i, k, end, inCell);
        if (mark == 0) {
          k += Step(s, k);
          continue;
        }
        k += mark;
        out.append(s.substr(copied, k - copied));
        out += "\\allowbreak ";
        copied = k;
        changed = true;
      }
    }
    i = std::max(end, i + 1);
  }
  if (!changed) return false;
  out.append(View(text).substr(copied));
  Store(text, out);
  return true;
}

namespace {

// A run without blanks that shows this many characters where no line may end between them may be
// wider than the line (a column of two, an indented block): never an ordinary word, always a path,
// a line of code, a name of dotted parts.
constexpr int WideRun = 40;
// The groups inside which a break may go are counted up to this depth; deeper ones are taken for
// arguments, where none does.
constexpr int MaxRunGroupDepth = 64;

// The commands whose argument is text like the line around it, where a line may end.
bool TakesTextArgument(std::string_view name) {
  for (std::string_view command : {"footnote", "endnote", "emph", "textbf", "textit", "textsl", "textsc", "texttt",
                                   "textrm", "textsf", "textmd", "textup"})
    if (name == command) return true;
  return false;
}

// The walk of one line for WideRunBreaks: where each run of it begins and ends, how many characters
// it shows at most between places where TeX may end a line anyway, and after which of its marks a
// break may go.
class WideRunScan {
 public:
  explicit WideRunScan(std::string_view s) : s_(s) {}

  // The places, in the order of the line, where a break is to go.
  std::vector<std::size_t> Breaks() {
    for (std::size_t i = 0; i < s_.size();) i = Step(i);
    EndRun();
    return std::move(breaks_);
  }

 private:
  bool InArgument() const { return depth_ > 0 && depth_ <= MaxRunGroupDepth && ((arguments_ >> (depth_ - 1)) & 1); }

  void Show(int characters) {
    stretch_ += characters;
    widest_ = std::max(widest_, stretch_);
  }
  // A place where a break may go, after the mark that ends at `at`, when more of the run follows.
  void Mark(std::size_t at) {
    if (!math_ && !InArgument() && depth_ <= MaxRunGroupDepth) marks_.push_back(at);
  }
  void EndRun() {
    // A mark at the run's very end, or before the closing braces that end it, would break nothing:
    // the blank after it does.
    while (!marks_.empty() && s_.find_first_not_of('}', marks_.back()) >= runEnd_) marks_.pop_back();
    if (widest_ >= WideRun) breaks_.insert(breaks_.end(), marks_.begin(), marks_.end());
    marks_.clear();
    stretch_ = widest_ = 0;
  }

  void OpenGroup(bool argument) {
    if (depth_ < MaxRunGroupDepth) {
      const u64 bit = u64{1} << depth_;
      arguments_ = argument ? arguments_ | bit : arguments_ & ~bit;
    }
    ++depth_;
  }
  void CloseGroup() {
    // A group opened on a line before this one is taken for text.
    if (depth_ == 0) return;
    --depth_;
    closedArgument_ = depth_ < MaxRunGroupDepth && ((arguments_ >> depth_) & 1);
  }

  // Walks one step from i and gives where the next begins.
  std::size_t Step(std::size_t i) {
    const char c = s_[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      EndRun();
      return i + 1;
    }
    runEnd_ = i + 1;
    if (c == '{') {
      const bool afterCommand = i > 0 && IsAlpha(static_cast<unsigned char>(s_[i - 1])) && commandEnd_ == i;
      const bool argument = (afterCommand && !TakesTextArgument(lastCommand_)) || (i > 0 && s_[i - 1] == ']') ||
                            (i > 0 && s_[i - 1] == '}' && closedArgument_) || InArgument() || math_;
      OpenGroup(argument);
      return i + 1;
    }
    if (c == '}') {
      CloseGroup();
      return i + 1;
    }
    if (c == '$') {
      math_ = !math_;
      // A backslash set as a formula ("$\tt\backslash$") is a backslash of the text: a break may
      // go after it.
      if (!math_) {
        Show(1);
        if (backslashInMath_) Mark(i + 1);
      }
      backslashInMath_ = false;
      return i + 1;
    }
    if (c == '\\') return Command(i);
    const std::size_t length = Utf8Length(i);
    if (c == '-' && !math_ && !InArgument()) {
      // TeX may end a line after a hyphen: the stretch before it stands apart.
      stretch_ = 0;
      return i + 1;
    }
    if (!math_) Show(1);
    const bool lastOfMarks = i + 1 >= s_.size() || (s_[i + 1] != c);
    if ((c == '/' || c == ';' || c == '.') && lastOfMarks) Mark(i + 1);
    return i + length;
  }

  std::size_t Command(std::size_t i) {
    if (i + 1 >= s_.size()) return i + 1;
    const char next = s_[i + 1];
    if (!IsAlpha(static_cast<unsigned char>(next))) {
      // A control symbol: "\\" ends the line, "\ " is a blank, "\/" and "\-" show nothing.
      if (next == '\\' || next == ' ') {
        EndRun();
        return i + 2;
      }
      if (next == '-') {
        stretch_ = 0;
        return i + 2;
      }
      if (next != '/' && !math_) Show(1);
      if ((next == '_' || next == '%') && !math_) Mark(i + 2);
      runEnd_ = i + 2;
      return i + 2;
    }
    std::size_t end = i + 1;
    while (end < s_.size() && IsAlpha(static_cast<unsigned char>(s_[end]))) ++end;
    lastCommand_ = s_.substr(i + 1, end - i - 1);
    commandEnd_ = end;
    runEnd_ = end;
    if (lastCommand_ == "verb" && end < s_.size()) {
      // The text of "\verb" stands as it is up to its delimiter, blanks and all.
      const std::size_t open = s_[end] == '*' ? end + 1 : end;
      const std::size_t close = open < s_.size() ? s_.find(s_[open], open + 1) : None;
      const std::size_t after = close == None ? s_.size() : close + 1;
      Show(static_cast<int>(std::min<std::size_t>(after - end, WideRun)));
      runEnd_ = after;
      return after;
    }
    if (lastCommand_ == "allowbreak" || lastCommand_ == "FillBreak") {
      // A break another rewrite allowed: the stretch before it stands apart, and no second one goes
      // beside it.
      if (!marks_.empty() && marks_.back() == i) marks_.pop_back();
      stretch_ = 0;
      return end < s_.size() && s_[end] == ' ' ? end + 1 : end;
    }
    if (math_ && lastCommand_ == "backslash") backslashInMath_ = true;
    else if (!math_ && lastCommand_ == "textbackslash") Mark(end);
    // A command shows a sign at most; font switches and the like show none, which counts them as
    // one errs on the side of a break.
    if (!math_) Show(1);
    // The blank after a command word ends it, not the run.
    if (end < s_.size() && s_[end] == ' ') return end + 1;
    return end;
  }

  std::size_t Utf8Length(std::size_t i) const {
    std::size_t n = 1;
    while (i + n < s_.size() && (static_cast<unsigned char>(s_[i + n]) & 0xC0) == 0x80) ++n;
    return n;
  }

  std::string_view s_;
  std::vector<std::size_t> breaks_, marks_;
  u64 arguments_ = 0;  // bit k: the group at depth k+1 is an argument
  int depth_ = 0;
  bool closedArgument_ = false;
  bool math_ = false;
  bool backslashInMath_ = false;
  std::string_view lastCommand_;
  std::size_t commandEnd_ = None;
  std::size_t runEnd_ = 0;
  int stretch_ = 0, widest_ = 0;
};

// Whether the text holds WideRun bytes in a row without a blank: a run at least that wide is at
// least that long. The blanks are taken as bits, 64 bytes at a time: a run is the bytes before a
// block's first blank with those carried over from the blocks before, or one within the block, found
// by folding the bits of the bytes that are no blanks onto themselves.
bool HoldsLongRun(std::string_view s) {
  static_assert(WideRun == 40, "the folds below find runs of 40 bytes");
  const auto blanksAt = [](const char* p) {
    return u64{StopBits<' '>(p)} | u64{StopBits<' '>(p + 16)} << 16 | u64{StopBits<' '>(p + 32)} << 32 |
           u64{StopBits<' '>(p + 48)} << 48;
  };
  std::size_t carried = 0;
  const auto holds = [&carried](u64 blanks) {
    if (carried + static_cast<std::size_t>(std::countr_zero(blanks)) >= static_cast<std::size_t>(WideRun)) return true;
    // Bit k of `run` ends up set where the bytes from k on are no blanks for 2, 4, 8, 16, 32 and at
    // last 40 bytes, all within the block.
    u64 run = ~blanks;
    run &= run >> 1;
    run &= run >> 2;
    run &= run >> 4;
    run &= run >> 8;
    run &= run >> 16;
    run &= run >> 8;
    carried = blanks == 0 ? carried + 64 : static_cast<std::size_t>(std::countl_zero(blanks));
    return run != 0;
  };
  std::size_t i = 0;
  for (; s.size() - i >= 64; i += 64)
    if (holds(blanksAt(s.data() + i))) return true;
  if (i == s.size()) return false;
  // The last bytes are the end of the last 64, those before them taken as blanks; a shorter line is
  // taken with blanks after it.
  const std::size_t rest = s.size() - i;
  if (s.size() >= 64) return holds(blanksAt(s.data() + s.size() - 64) >> (64 - rest) | ~u64{0} << rest);
  std::array<char, 64> padded;
  padded.fill(' ');
  std::ranges::copy(s, padded.begin());
  return holds(blanksAt(padded.data()));
}

}  // namespace

bool AllowWideRunBreaks(DynString& text) {
  const std::string_view line = View(text);
  if (!HoldsLongRun(line)) return false;
  const std::string_view s = UpToComment(line);
  const std::vector<std::size_t> breaks = WideRunScan(s).Breaks();
  if (breaks.empty()) return false;
  std::string out;
  out.reserve(line.size() + breaks.size() * 12);
  std::size_t copied = 0;
  for (const std::size_t at : breaks) {
    out.append(line.substr(copied, at - copied));
    out += "\\allowbreak ";
    copied = at;
  }
  out.append(line.substr(copied));
  Store(text, out);
  return true;
}

namespace {

// A run of one sign this long may be wider than the line ("=" drawn across the page, a field of
// "\_" to fill in); a break may go after every few of its signs.
constexpr int LongSignRun = 10;
constexpr int SignsBetweenBreaks = 5;

// The length of the sign at i that such a run is made of: a sign that forms no ligature with its
// like ("<<" and "--" do), an escaped sign, a hyphen as the line writes it ("-{}"). 0 for any other
// character.
constexpr std::array<bool, 256> SignTable(std::string_view signs) {
  std::array<bool, 256> table{};
  for (const char c : signs) table[static_cast<unsigned char>(c)] = true;
  return table;
}
constexpr std::array<bool, 256> RunSigns = SignTable("=*+.:;!?|/");
constexpr std::array<bool, 256> EscapedRunSigns = SignTable("_%#&$");

std::size_t SignLength(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (RunSigns[c]) return 1;
  if (c == '\\') return i + 1 < s.size() && EscapedRunSigns[static_cast<unsigned char>(s[i + 1])] ? 2 : 0;
  return c == '-' && At(s, i, "-{}") ? 3 : 0;
}


// Every byte that a sign of such a run is made of.
constexpr std::array<bool, 256> RunBytes = SignTable("=*+.:;!?|/\\_%#&$-{}");

// Whether the text holds LongSignRun bytes in a row that runs could be made of: a run of signs is
// at least that many such bytes, one of which stands at every LongSignRun-th place, so looking at
// those places alone passes over a line of words a few bytes at a time.
bool HoldsSignRunBytes(std::string_view s) {
  constexpr std::size_t Run = LongSignRun;
  for (std::size_t probe = Run - 1; probe < s.size(); probe += Run) {
    if (!RunBytes[static_cast<unsigned char>(s[probe])]) continue;
    std::size_t first = probe;
    while (first > 0 && probe - first < Run - 1 && RunBytes[static_cast<unsigned char>(s[first - 1])]) --first;
    std::size_t last = probe;
    while (last + 1 < s.size() && last - first < Run - 1 && RunBytes[static_cast<unsigned char>(s[last + 1])]) ++last;
    if (last - first + 1 >= Run) return true;
  }
  return false;
}

}  // namespace

bool AllowSignRunBreaks(DynString& text) {
  const std::string_view s = View(text);
  if (!HoldsSignRunBytes(s)) return false;
  std::string out;
  bool changed = false;
  std::size_t copied = 0;
  // A "%" met where a step begins starts the comment, which stays as it is.
  for (std::size_t i = 0; i < s.size() && s[i] != '%';) {
    const std::size_t length = SignLength(s, i);
    if (length == 0) {
      i += Step(s, i);
      continue;
    }
    std::size_t end = i + length;
    int count = 1;
    while (At(s, end, s.substr(i, length))) {
      end += length;
      ++count;
    }
    if (count >= LongSignRun) {
      if (!changed) out.reserve(s.size() + 64);
      for (int n = SignsBetweenBreaks; n < count; n += SignsBetweenBreaks) {
        const std::size_t at = i + static_cast<std::size_t>(n) * length;
        out.append(s.substr(copied, at - copied));
        out += "\\FillBreak{}";
        copied = at;
      }
      changed = true;
    }
    i = end;
  }
  if (!changed) return false;
  out.append(View(text).substr(copied));
  Store(text, out);
  return true;
}

bool IsColumnFormat(const DynString& text) {
  const std::string_view line = View(text);
  std::size_t at = 0;
  if (line.starts_with('[')) {
    at = line.find(']');
    if (at == None) return false;
    ++at;
  }
  if (at >= line.size() || line[at] != '{' || line.back() != '}') return false;
  // The group closes at the line's end: its braces are found sixteen bytes at a time, those a
  // backslash escapes left aside.
  int depth = 0;
  for (std::size_t k = at; (k = FindStop<'{', '}'>(line, k)) < line.size(); ++k) {
    if (Escaped(line, k)) continue;
    depth += line[k] == '{' ? 1 : -1;
    if (depth == 0) return k + 1 == line.size();
  }
  return false;
}

bool ProtectBracket(DynString& text) {
  const char* t = text.Text();
  if (t[0] != '[' && (t[0] != ' ' || t[1] != '[')) return false;
  text = "{}" + text;
  return true;
}

void CleanHeading(DynString& text, int from) {
  if (from < 0 || from > text.Length()) return;
  std::string title(text.Text() + from, static_cast<std::size_t>(text.Length() - from));
  bool changed = TrimHeadingEnd(title);
  for (int round = 0; round < MaxHeadingRounds && !title.empty(); ++round) {
    if (!UnwrapHeadingGroups(title)) break;
    changed = true;
    TrimHeadingEnd(title);
  }
  if (!changed) return;
  DynString result(text.Text(), from);
  result += title.c_str();
  text = std::move(result);
}

bool RemoveEmptyGroups(DynString& text) {
  std::string_view s = View(text);
  if (!HoldsEmptyGroup(s)) return false;
  std::string out;
  out.reserve(s.size());
  bool changed = false;
  for (std::size_t i = 0; i < s.size();) {
    // Checking at every "}" what the group held also catches groups that a removal just emptied.
    if (s[i] == '}' && CutEmptyGroup(out)) {
      changed = true;
      ++i;
    } else {
      CopyRun(s, i, out, "\\}");
    }
  }
  if (changed) Store(text, out);
  return changed;
}

bool MergeSelectLanguage(DynString& text) {
  if (FindCommand(text, SelectLanguage.data()) < 0) return false;
  std::string_view s = View(text);
  std::string out;
  out.reserve(s.size());
  bool changed = false;
  for (std::size_t i = 0; i < s.size();) {
    if (!IsCommandAt(s, i, SelectLanguage)) {
      CopyRun(s, i, out, "\\");
      continue;
    }
    std::size_t close = s.find('}', i + SelectLanguage.size());
    if (close == None) {
      out.append(s.substr(i));
      break;
    }
    std::size_t next = close + 1;
    while (next < s.size() && (s[next] == ' ' || s[next] == '~')) ++next;
    // The later switch wins; the spacing between them stays.
    std::size_t keep = IsCommandAt(s, next, SelectLanguage) ? close + 1 : i;
    changed = changed || keep != i;
    out.append(s.substr(keep, next - keep));
    i = next;
  }
  if (changed) Store(text, out);
  return changed;
}

bool RemoveEmptyLineNumbers(DynString& text) {
  if (FindCommand(text, EndLineNumbers.data()) < 0) return false;
  std::string_view s = View(text);
  std::string out;
  out.reserve(s.size());
  bool changed = false;
  for (std::size_t i = 0; i < s.size();) {
    if (IsCommandAt(s, i, EndLineNumbers)) {
      std::size_t end = out.size();
      while (end > 0 && (out[end - 1] == ' ' || out[end - 1] == '\t')) --end;
      if (end >= BeginLineNumbers.size() &&
          out.compare(end - BeginLineNumbers.size(), BeginLineNumbers.size(), BeginLineNumbers) == 0) {
        out.erase(end - BeginLineNumbers.size(), BeginLineNumbers.size());
        i += EndLineNumbers.size();
        changed = true;
        continue;
      }
    }
    CopyStep(s, i, out);
  }
  if (changed) Store(text, out);
  return changed;
}

void DropCellEndBreaks(DynString& text) {
  std::string_view s = View(text);
  std::string out;
  out.reserve(s.size());
  bool changed = false;
  // Where the cell now open begins in the output, and whether a break in it already went out.
  std::size_t cellStart = 0;
  bool cellChecked = false;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == '&' || At(s, i, "\\\\")) {
      cellStart = out.size() + (s[i] == '&' ? 1 : 2);
      cellChecked = false;
    }
    if (s[i] == '$') {
      // Math is copied as it stands.
      std::size_t close = s.find('$', i + 1);
      std::size_t end = close == None ? s.size() : close + 1;
      out.append(s.substr(i, end - i));
      i = end;
    } else if (IsCommandAt(s, i, CellBreak)) {
      std::size_t k = i + CellBreak.size();
      // The braces of the cell's groups may close between the break and the cell's end.
      while (k < s.size() && (s[k] == ' ' || s[k] == '}')) ++k;
      if (k == s.size() || s[k] == '&' || At(s, k, "\\\\")) {
        changed = true;
      } else {
        // A break with nothing before it in its cell has no line to end: an empty box is the line.
        if (!cellChecked && IsEmptyLatexLine(out.substr(std::min(cellStart, out.size())).c_str())) {
          out.append("\\mbox{}");
          changed = true;
        }
        out.append(CellBreak);
      }
      cellChecked = true;
      i += CellBreak.size();
    } else {
      CopyStep(s, i, out);
    }
  }
  if (changed) Store(text, out);
}

bool ConvertTabMacros(DynString& text, bool tabbing, bool cutTrailing, const u16* stops, int stopCount) {
  std::string_view s = View(text);
  if (FindCommand(text, TabMacro.data()) < 0) return false;
  std::string out;
  out.reserve(s.size() + 32);
  bool converted = false;
  for (std::size_t i = 0; i < s.size();) {
    int count = 0;
    std::size_t end = i;
    while (end < s.size() && IsTabMacroAt(s, end)) {
      ++count;
      end = std::min(end + TabMacro.size() + 1, s.size());
    }
    if (count == 0) {
      CopyRun(s, i, out, "\\");
      continue;
    }
    converted = true;
    if (end == s.size() && cutTrailing) {
      Store(text, out);
      return true;
    }
    if (tabbing) {
      for (int k = 0; k < count; ++k) out += "\\>";
    } else {
      // A run longer than the stops reaches the last one; without stops it stays where it is.
      double position = stopCount > 0 && stops != nullptr ? stops[std::min(count, stopCount) - 1] : 0;
      char space[48];
      std::snprintf(space, sizeof space, "\\hspace*{%2.2fcm}", position / WpUnitsPerCm);
      out += space;
    }
    i = end;
  }
  if (converted) Store(text, out);
  return false;
}

namespace {

// The length of the start of the line that prints nothing, up to its first italic correction when
// stopAtCorrection.
std::size_t QuietStart(std::string_view s, bool stopAtCorrection) {
  for (std::size_t i = 0; i < s.size();) {
    char c = s[i];
    if (c == ' ' || c == '\t' || c == '{' || c == '}') {
      ++i;
      continue;
    }
    if (stopAtCorrection && At(s, i, "\\/")) return i;
    std::size_t next = c == '\\' ? SkipQuietCommand(s, i) : None;
    if (next == None) return i;
    i = next;
  }
  return s.size();
}

}  // namespace

int IsEmptyLatexLine(std::string_view s) { return QuietStart(s, false) == s.size() ? 1 : 0; }
int IsEmptyLatexLine(const char* text) { return IsEmptyLatexLine(std::string_view(text != nullptr ? text : "")); }

int QuietItalicCorrection(std::string_view s) {
  const std::size_t at = QuietStart(s, true);
  return At(s, at, "\\/") ? static_cast<int>(at) : -1;
}
int QuietItalicCorrection(const char* text) {
  return QuietItalicCorrection(std::string_view(text != nullptr ? text : ""));
}

int IsHeadingOnlyLine(const char* text) {
  std::string_view s = text != nullptr ? text : "";
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == ' ' || s[i] == '}') {
      ++i;
    } else if (At(s, i, "\\tableofcontents")) {
      i += 16;
    } else if (At(s, i, "\\section{")) {
      i = SkipGroup(s, i + 9);
    } else if (At(s, i, "\\subsection{")) {
      i = SkipGroup(s, i + 12);
    } else {
      return 0;
    }
  }
  return 1;
}

namespace {

// A set of command names, most of the words of a line found to be none of them by their length and
// first letter alone: the tracker looks up every command word it meets in three such sets.
class WordSet {
 public:
  template <std::size_t N>
  constexpr explicit WordSet(const std::string_view (&words)[N]) : words_(words, N) {
    for (std::string_view word : words) firsts_[std::min(word.size(), Lengths - 1)] |= LetterBit(word[0]);
  }
  constexpr bool Holds(std::string_view word) const {
    if (word.empty() || (firsts_[std::min(word.size(), Lengths - 1)] & LetterBit(word[0])) == 0) return false;
    return std::ranges::find(words_, word) != words_.end();
  }

 private:
  static constexpr std::size_t Lengths = 16;
  static constexpr u64 LetterBit(char c) { return u64{1} << (static_cast<unsigned char>(c) & 63); }
  std::span<const std::string_view> words_;
  std::array<u64, Lengths> firsts_{};
};

// The commands after which TeX stands where no paragraph has set anything yet: those that end one
// (an environment's begin and end, a title, a page break) or begin a list's item, and the breaks of
// a line or a table's row, after which an italic correction has no letter before it either.
constexpr std::string_view SectionTitleWords[] = {"part"sv,          "chapter"sv,   "section"sv,     "subsection"sv,
                                                  "subsubsection"sv, "paragraph"sv, "subparagraph"sv};
constexpr std::string_view ParagraphBreakWords[] = {
    "par"sv,     "begin"sv,   "end"sv,     "item"sv,          "newpage"sv,   "clearpage"sv,  "columnbreak"sv,
    "part"sv,    "chapter"sv, "section"sv, "subsection"sv,    "subsubsection"sv, "paragraph"sv, "subparagraph"sv,
    "nwln"sv,    "newline"sv, "hline"sv};
constexpr WordSet SectionTitles(SectionTitleWords);
constexpr WordSet ParagraphBreaks(ParagraphBreakWords);

// The environments whose begin takes arguments that are no text: widths, columns, counts.
constexpr std::string_view SizedEnvironmentWords[] = {"tabular"sv,   "longtable"sv, "multicols"sv,
                                                      "indenting"sv, "minipage"sv,  "array"sv};
constexpr WordSet SizedEnvironments(SizedEnvironmentWords);

// Index after what follows a breaking command and sets nothing where TeX then stands: an
// environment's name (and the sizes it takes), a title (set apart from the paragraph that follows),
// an item's label; the options of each.
std::size_t SkipBreakArguments(std::string_view s, std::string_view word, std::size_t k) {
  auto options = [&] {
    while (k < s.size() && (s[k] == '[' || s[k] == '*')) {
      const std::size_t close = s[k] == '[' ? s.find(']', k) : k;
      k = close == None ? s.size() : close + 1;
    }
  };
  const bool environment = word == "begin" || word == "end";
  const bool title = SectionTitles.Holds(word);
  options();
  if ((!environment && !title) || k >= s.size() || s[k] != '{') return k;
  const std::size_t nameEnd = SkipGroup(s, k + 1);
  const std::string_view name = s.substr(k + 1, nameEnd >= k + 2 ? nameEnd - k - 2 : 0);
  k = nameEnd;
  if (word == "begin" && SizedEnvironments.Holds(name))
    for (options(); k < s.size() && s[k] == '{'; options()) k = SkipGroup(s, k + 1);
  return k;
}

// The commands that set nothing where they stand beyond those SkipQuietCommand knows: the openings
// of the attributes, the font and size switches and the vertical spaces; the number of arguments of
// each that are names rather than text.
constexpr std::string_view SilentSwitchWords[] = {
    "LARGE"sv,   "Large"sv,    "large"sv,      "small"sv,    "footnotesize"sv, "scriptsize"sv, "tiny"sv,   "huge"sv,
    "Huge"sv,    "normalsize"sv, "rm"sv,       "tt"sv,       "sf"sv,           "sl"sv,         "em"sv,     "upshape"sv,
    "mdseries"sv, "normalfont"sv, "ttfamily"sv, "cyr"sv,     "mxedc"sv,        "uline"sv,      "uuline"sv, "sout"sv,
    "underline"sv, "StrikeOut"sv, "bigskip"sv,  "medskip"sv, "smallskip"sv};
constexpr std::string_view NamingSwitchWords[] = {"textcolor"sv, "fontshape"sv};
constexpr WordSet SilentSwitches(SilentSwitchWords);
constexpr WordSet NamingSwitches(NamingSwitchWords);
int SetsNothing(std::string_view word) {
  if (SilentSwitches.Holds(word)) return 0;
  if (NamingSwitches.Holds(word)) return 1;
  return -1;
}

// For each first letter of a command word, its second letters (one bit each, the letter's low six
// bits) with which the word may be one the tracker acts on: a break, a command that prints nothing
// (looked for as a prefix), a switch. Any other word sets something, wherever TeX stands, and is
// looked up in none of the sets: most command words of a line ("\\hspace", "\\mbox") are so.
constexpr std::array<u64, 256> ActedOnPairs = [] {
  std::array<u64, 256> pairs{};
  const auto add = [&](char first, char second) {
    if (IsAlpha(static_cast<unsigned char>(first)) && IsAlpha(static_cast<unsigned char>(second)))
      pairs[static_cast<unsigned char>(first)] |= u64{1} << (static_cast<unsigned char>(second) & 63);
  };
  for (const auto& words : {std::span<const std::string_view>(ParagraphBreakWords),
                            std::span<const std::string_view>(SectionTitleWords),
                            std::span<const std::string_view>(SilentSwitchWords),
                            std::span<const std::string_view>(NamingSwitchWords)})
    for (std::string_view word : words) add(word[0], word[1]);
  for (const QuietCommand& command : QuietCommands)
    if (command.name.size() >= 3) add(command.name[1], command.name[2]);
  return pairs;
}();

// Whether a command word whose first letters are these may be one the tracker acts on.
bool MayBeActedOn(unsigned char first, unsigned char second) {
  return ((ActedOnPairs[first] >> (second & 63)) & 1) != 0;
}

// From i on, in a paragraph that has set something on a line that holds it, the first position that
// may change where TeX stands: a line end, a comment, a cell's end, a line break ("\\\\") or a command
// word that may be acted on. Letters, blanks, braces, control symbols and other commands change
// nothing there; they are passed over 16 bytes at a time, each backslash with what it begins.
std::size_t SkipSettled(std::string_view s, std::size_t i) {
  const char* p = s.data();
  const std::size_t size = s.size();
  // Where the walk goes on after the backslash at k when what it begins changes nothing, None when
  // it may.
  const auto settledEnd = [&](std::size_t k) {
    if (size - k < 3) return None;
    const auto first = static_cast<unsigned char>(p[k + 1]);
    if (first == '\\') return None;
    const auto second = static_cast<unsigned char>(p[k + 2]);
    if (!IsAlpha(first) || !IsAlpha(second)) return k + 2;
    if (MayBeActedOn(first, second)) return None;
    std::size_t end = k + 3;
    while (end < size && IsAlpha(static_cast<unsigned char>(p[end]))) ++end;
    return end;
  };
  while (i <= size && size - i >= 16) {
    std::size_t resume = i + 16;
    const u32 stops = StopBits<'\n', '%', '&', '\\'>(p + i);
    if (stops == 0) {
      i = resume;
      continue;
    }
    for (u32 bits = stops; bits != 0;) {
      const std::size_t k = i + static_cast<std::size_t>(std::countr_zero(bits));
      if (p[k] != '\\') return k;
      const std::size_t next = settledEnd(k);
      if (next == None) return k;
      if (next >= i + 16) {
        resume = next;
        break;
      }
      bits &= ~0u << (next - i);
    }
    i = resume;
  }
  while (i < size) {
    const char c = p[i];
    if (c == '\n' || c == '%' || c == '&') return i;
    if (c != '\\') {
      ++i;
      continue;
    }
    const std::size_t next = settledEnd(i);
    if (next == None) return i;
    i = next;
  }
  return size;
}

}  // namespace

std::string_view ParagraphTracker::Follow(std::string_view s, std::string& scratch) {
  // The text up to `from` is kept as it stands; scratch gathers it once a correction is left out.
  std::size_t from = 0;
  bool dropped = false;
  for (std::size_t i = 0; i < s.size();) {
    // In a paragraph that has set something on a line that holds it, letters, blanks and braces
    // change nothing: the walk goes on to the next byte that may.
    if (open_ && !lineBlank_ && !afterParagraphs_) {
      i = SkipSettled(s, i);
      if (i == s.size()) break;
    }
    const char c = s[i];
    if (c == '\n') {
      if (lineBlank_) open_ = false;
      lineBlank_ = true;
      ++i;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    lineBlank_ = false;
    if (c == '%') {
      // A comment: nothing to its line's end, and no blank line.
      const std::size_t end = s.find('\n', i);
      i = end == None ? s.size() : end;
      continue;
    }
    if (c == '{' || c == '}') {
      ++i;
      continue;
    }
    afterParagraphs_ = false;
    if (c == '&') {
      open_ = false;
      ++i;
      continue;
    }
    if (c != '\\' || i + 1 == s.size()) {
      open_ = true;
      ++i;
      continue;
    }
    if (s[i + 1] == '/') {
      if (!open_) {
        if (!dropped) scratch.clear();
        scratch.append(s, from, i - from);
        from = i + 2;
        dropped = true;
      }
      i += 2;
      continue;
    }
    if (s[i + 1] == '\\') {
      open_ = false;
      i += 2;
      continue;
    }
    // A control symbol or a command of one letter (an accent, "\i") sets something, but for "\>",
    // which sets nothing: none of the commands looked up below is so short.
    if (!IsAlpha(static_cast<unsigned char>(s[i + 1])) || i + 2 == s.size() ||
        !IsAlpha(static_cast<unsigned char>(s[i + 2]))) {
      if (s[i + 1] != '>') open_ = true;
      i += 2;
      continue;
    }
    std::size_t end = i + 3;
    while (end < s.size() && IsAlpha(static_cast<unsigned char>(s[end]))) ++end;
    if (!MayBeActedOn(static_cast<unsigned char>(s[i + 1]), static_cast<unsigned char>(s[i + 2]))) {
      open_ = true;
      i = end;
      continue;
    }
    const std::string_view word = s.substr(i + 1, end - i - 1);
    if (ParagraphBreaks.Holds(word)) {
      open_ = false;
      afterParagraphs_ = word == "end" && s.substr(end).starts_with("{RLtext}");
      i = SkipBreakArguments(s, word, end);
      continue;
    }
    if (const std::size_t quiet = SkipQuietCommand(s, i); quiet != None) {
      i = std::max(quiet, i + 2);
      continue;
    }
    if (const int names = SetsNothing(word); names >= 0) {
      for (int n = 0; n < names && end < s.size() && s[end] == '{'; ++n) end = SkipGroup(s, end + 1);
      i = end;
      continue;
    }
    open_ = true;
    i = std::max(end, i + 2);
  }
  if (!dropped) return s;
  scratch.append(s, from, s.size() - from);
  return scratch;
}
