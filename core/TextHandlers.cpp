#include "core/TextHandlers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/AttributeHandlers.h"
#include "core/AttributeStack.h"
#include "utils/CharClass.h"
#include "core/DocumentReader.h"
#include "core/FeatureHandlers.h"
#include "core/Floats.h"
#include "core/MarkupBlocks.h"
#include "core/Notes.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TableFile.h"
#include "core/Tables.h"
#include "core/TextHandlerSupport.h"
#include "utils/ByteRuns.h"

namespace {
// What a text ends in, for the text written after it.
TextTail TailOf(std::string_view text) {
  if (text.empty()) return TextTail::Plain;
  if (text.back() == '?' || text.back() == '!') return TextTail::LigatureSign;
  // A command word, with or without the blank that ends it: letters after a backslash that no other
  // backslash escapes.
  std::size_t end = text.size();
  if (text[end - 1] == ' ') --end;
  std::size_t start = end;
  while (start > 0 && IsAlpha(static_cast<unsigned char>(text[start - 1]))) --start;
  if (start == end || start == 0 || text[start - 1] != '\\') return TextTail::Plain;
  std::size_t backslashes = 0;
  while (backslashes < start && text[start - 1 - backslashes] == '\\') ++backslashes;
  return backslashes % 2 == 1 ? TextTail::CommandWord : TextTail::Plain;
}

// What an own character's text ends in (TailOf): no command word, only perhaps a sign that joins.
constexpr auto OwnTails = [] {
  std::array<TextTail, 0x100> tails{};
  tails['?'] = tails['!'] = TextTail::LigatureSign;
  return tails;
}();

TextTail OwnTail(char last) { return OwnTails[static_cast<u8>(last)]; }

// Whether text that begins with first would take a character of the text before it, which ends in
// tail: TeX skips a blank after a command word, and its fonts join "?" or "!" and a "`" into an
// inverted sign.
bool WouldJoin(char first, TextTail tail) {
  return (first == ' ' && tail == TextTail::CommandWord) || (first == '`' && tail == TextTail::LigatureSign);
}

// Writes text after whatever the line holds so that neither takes a character of the other: a
// blank after a command word stays a blank, and a "`" after "?" or "!" stays a quote.
void PutJoined(DocumentReader& reader, std::string_view text) {
  if (!text.empty() && WouldJoin(text[0], reader.LastTextTail)) PutText(reader, "{}");
  PutBytes(reader, text);
  reader.LastTextTail = TailOf(text);
}

// The attribute that opens a script group, by script.
int ScriptAttribute(int script) {
  switch (script) {
    case ScriptCyrillic: return AttrCyrillic;
    case ScriptHebrew: return AttrHebrew;
    case ScriptGeorgian: return AttrGeorgian;
    case ScriptArabic: return AttrRightToLeft;
    default: return -1;
  }
}

// Digits and punctuation are common to Latin and Cyrillic text: a Cyrillic group need not be left
// for them.
bool SharedWithCyrillic(InternalChar code) { return (code >= '!' && code <= ':') || code == '?'; }
bool SharedWithCyrillic(const char* text) { return text[1] == '\0' && SharedWithCyrillic(static_cast<u8>(text[0])); }

// The Cyrillic fonts join a letter of the transliteration with the next into one Cyrillic letter
// ("sh" is sh, "ts" ts, "kh" kh), and some letters with a digit after them: each row is a font
// position, the characters that join it and the positions the pairs become. Two letters whose
// transliterations meet in such a pair ("s" then "h" for the letters s and kh) are kept apart.
struct CyrillicLigature {
  char glyph;
  const char* next;
  u8 joined[5];
};
constexpr CyrillicLigature CyrillicLigatures[] = {
    {'C', "1Hh", {007, 'Q', 'Q'}},    {'D', "123Jj", {006, 002, 026, 006, 006}},
    {'E', "012", {023, 003, 005}},    {'I', "01", {022, 004}},
    {'J', "12", {027, 020}},          {'K', "Hh", {'H', 'H'}},
    {'L', "1Jj", {001, 001, 001}},    {'N', "01Jj", {0175, 000, 000, 000}},
    {'P', "12", {0136, 0137}},        {'S', "Hh", {'X', 'X'}},
    {'T', "Ss", {'C', 'C'}},          {'X', "QqCc", {'W', 'W', 006, 006}},
    {'Y', "AaUu", {027, 027, 020, 020}}, {'Z', "1Hh", {021, 021, 021}},
    {'c', "1h", {017, 'q'}},          {'d', "123j", {016, 012, 036, 016}},
    {'e', "012", {033, 013, 015}},    {'i', "01", {032, 014}},
    {'j', "12", {037, 030}},          {'k', "h", {'h'}},
    {'l', "1j", {011, 011}},          {'n', "1j", {010, 010}},
    {'p', "12", {0176, 0177}},        {'s', "h", {'x'}},
    {'t', "s", {'c'}},                {'x', "qc", {'w', 007}},
    {'y', "au", {037, 030}},          {'z', "1h", {031, 031}},
    {006, "Hh", {'W', 'W'}},          {007, "h", {'w'}},
};

// The position that glyph and next become, -1 when they stay two.
int CyrillicJoin(int glyph, char next) {
  for (const CyrillicLigature& row : CyrillicLigatures) {
    if (row.glyph != glyph) continue;
    for (int i = 0; row.next[i] != '\0'; ++i)
      if (row.next[i] == next) return row.joined[i];
    return -1;
  }
  return -1;
}

// Writes the empty group that keeps the text from joining the Cyrillic text before it, and notes
// where the text ends.
void SeparateCyrillicLetters(DocumentReader& reader, const char* text) {
  if (reader.CyrillicGlyph >= 0 && CyrillicJoin(reader.CyrillicGlyph, text[0]) >= 0 &&
      reader.Attributes.opened == reader.Attributes.count) {
    PutText(reader, "{}");
    reader.LastTextTail = TextTail::Plain;
  }
  int glyph = -1;
  for (const char* p = text; *p != '\0'; ++p) {
    const int joined = glyph >= 0 ? CyrillicJoin(glyph, *p) : -1;
    glyph = joined >= 0 ? joined : static_cast<u8>(*p);
  }
  reader.CyrillicGlyph = static_cast<i16>(glyph);
}

void SwitchScript(DocumentReader& reader, const char* text) {
  switch (reader.WantedScript) {
    case ScriptLatin:
      if (reader.CurrentScript == ScriptCyrillic && SharedWithCyrillic(text)) return;
      // Every switch of the script goes, those that bold and italic carried too.
      if (int attribute = ScriptAttribute(reader.CurrentScript); attribute >= 0)
        while (AttrFind(reader.Attributes, attribute) >= 0) AttrRemoveAndWrite(reader, attribute);
      reader.CurrentScript = ScriptLatin;
      PutCommand(reader, "\\rm ");
      return;
    case ScriptHebrew:
      // cjhebrew starts a paragraph of its own, which would break a centred line without a strut.
      if (reader.LineEnvelope == Envelope::CentredLine) PutCommand(reader, "\\strut ");
      [[fallthrough]];
    case ScriptCyrillic:
    case ScriptGeorgian:
    case ScriptArabic:
      AttrPush(reader.Attributes, ScriptAttribute(reader.WantedScript));
      reader.CurrentScript = reader.WantedScript;
      reader.CyrillicGlyph = -1;
      return;
    case 0:
      return;
    default:
      reader.CurrentScript = reader.WantedScript = ScriptLatin;
      return;
  }
}

// The commands that mean the same in math as in text: the font switches and the backslash of the
// forms (a command word), and the escaped signs and accents that CopyInMath writes in math forms (a
// backslash and a sign).
bool KnownInMath(std::string_view word) {
  for (std::string_view known : {"rm", "it", "bf", "tt", "sf", "backslash"})
    if (word == known) return true;
  // Followed by something other than a letter, these are the breve and ring accents.
  return word == "u" || word == "r";
}
bool SignKnownInMath(char sign) {
  return sign != '\0' && std::string_view("'=.`^~$#%&_{} ,/").find(sign) != std::string_view::npos;
}

// Signs that the text fonts join into one (dashes, quotes, the inverted marks): in math they stay
// two (a dash becomes two minus signs).
bool JoinedInText(char first, char second) {
  return (first == '-' && second == '-') || (first == '`' && second == '`') || (first == ',' && second == ',') ||
         ((first == '!' || first == '?') && second == '`');
}

// Whether a text form means nothing, or something else, in math: it holds, outside the formulas in
// it, a command of text alone (a text symbol, a letter of its own command, an accent that math
// lacks), signs that the text fonts join, an apostrophe (a prime in math) or a byte of the output
// code page (which the input encoding makes a text command). Such a form is set as text; its
// braces must pair up for it to go into a group whole, as those of every character form do.
bool WantsTextInMath(std::string_view text) {
  bool wanted = false, inFormula = false;
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      if (i + 1 == text.size()) return false;
      std::size_t end = i + 1;
      while (end < text.size() && IsAlpha(static_cast<unsigned char>(text[end]))) ++end;
      if (end == i + 1) {
        // A line break cannot stand in the box the text is set in.
        if (text[i + 1] == '\\') return false;
        wanted = wanted || (!inFormula && !SignKnownInMath(text[i + 1]));
        ++i;
      } else {
        wanted = wanted || (!inFormula && !KnownInMath(text.substr(i + 1, end - i - 1)));
        i = end - 1;
      }
      continue;
    }
    if (c == '$') inFormula = !inFormula;
    if (c == '{') ++depth;
    if (c == '}' && --depth < 0) return false;
    if (inFormula) continue;
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\'' || (i + 1 < text.size() && JoinedInText(c, text[i + 1])))
      wanted = true;
  }
  return wanted && depth == 0 && !inFormula;
}

// Text in math mode: a form that math cannot set (WantsTextInMath) is set whole as text, at the size
// of the math around it (the style's \TextInMath); in any other, text accents get their math forms.
// A "$" of the text form would leave math mode: instead the formula after it is a group of its own,
// inside whatever groups the open attributes hold (closing one of those around it would let the
// text after it out of an attribute: out of hidden text onto the page).
void CopyInMath(DocumentReader& reader, const char* text) {
  FILE* out = reader.TextStream;
  if (WantsTextInMath(text)) {
    std::fputs("\\TextInMath{", out);
    std::fputs(text, out);
    std::fputc('}', out);
    return;
  }
  int dollars = 0;
  for (const char* p = text; *p != '\0';) {
    if (*p == '$') {
      std::fputc(dollars++ % 2 == 0 ? '{' : '}', out);
      ++p;
      continue;
    }
    if (*p != '\\') {
      std::fputc(*p++, out);
      continue;
    }
    const char* math = nullptr;
    bool accent = true;
    switch (p[1]) {
      case '\'': math = "\\acute"; break;
      case '=': math = "\\bar"; break;
      case '.': math = "\\dot"; break;
      case '`': math = "\\grave"; break;
      case '^': math = "\\hat"; break;
      case '~': math = "\\tilde"; break;
      case '$': math = "\\$", accent = false; break;
      case '\\': math = "\\\\", accent = false; break;
      // Followed by a letter these are the start of a command name such as "\rm".
      case 'u': math = IsAlpha(p[2]) ? nullptr : "\\breve"; break;
      case 'r': math = IsAlpha(p[2]) ? nullptr : "\\mathring"; break;
      default: break;
    }
    if (math != nullptr) {
      std::fputs(math, out);
      p += 2;
      // A letter straight after the accent's name would lengthen it ("\acutee").
      if (accent && IsAlpha(static_cast<unsigned char>(*p))) std::fputc(' ', out);
    } else {
      std::fputc(*p++, out);
    }
  }
  // A formula the text form leaves open ends with it.
  if (dollars % 2 != 0) std::fputc('}', out);
}
}  // namespace

namespace {
// Places where a line may end inside a run of characters without a blank. A path, a dotted name, a
// line of code or a run of encoded data may be wider than the line and holds no blank where TeX could
// end it: a break may go after each sign of such a run, whatever text the sign is written as, and
// where a run without signs grows longer than any word, one every few characters. An ordinary word
// with its sign ("e.g.", "well-known", "3.14") stays as it is.

// What a character's text is to such a run.
enum class RunPart : u8 { Blank, Letter, Digit, Sign, Point };

// A sign owes a break once the run holds this many characters with it.
constexpr u16 SignBreakRun = 8;
// A run without a place to end a line this long is no word; after it a break goes every few
// characters.
constexpr u16 LongUnbrokenRun = 40;
constexpr u16 UnbrokenBreakEvery = 10;
// The most a run's length counts.
constexpr u16 RunLengthCap = 1000;

// The place where a line may end: the line may end short there, filled with space, as a line of
// such a run has no blanks to stretch; where it goes on, the characters stay as they are.
constexpr const char* RunBreak = "\\FillBreak{}";

// The signs as single bytes: the ASCII signs TeX sets as they stand, and the others as -texchars or
// a raw byte of the output code page leaves them.
constexpr std::array<RunPart, 0x80> ByteParts = [] {
  std::array<RunPart, 0x80> parts{};
  for (auto& part : parts) part = RunPart::Letter;
  for (const char sign : std::string_view("!#$%&()*+/:;<=>?@[\\]^_{|}~-")) parts[static_cast<u8>(sign)] = RunPart::Sign;
  parts['.'] = parts[','] = RunPart::Point;
  for (int digit = '0'; digit <= '9'; ++digit) parts[digit] = RunPart::Digit;
  parts[' '] = parts['\t'] = parts['\n'] = RunPart::Blank;
  return parts;
}();

RunPart ByteRunPart(char c) {
  const auto byte = static_cast<u8>(c);
  return byte < ByteParts.size() ? ByteParts[byte] : RunPart::Letter;
}

// What a converted character's text is: a byte, a sign as the character forms write it ("-{}",
// "\\_", "$<$", "$\\tt\\backslash$" ...), a blank (a text that begins with one, or "\\ "), or any
// other character.
RunPart TextRunPart(std::string_view text) {
  if (text.size() == 1) return ByteRunPart(text[0]);
  switch (text[0]) {
    case ' ': return RunPart::Blank;
    case '-': return text == "-{}" ? RunPart::Sign : RunPart::Letter;
    case '$':
      return text == "$<$" || text == "$>$" || text == "$|$" || text == "$-$" || text == "$\\tt\\backslash$"
                 ? RunPart::Sign
                 : RunPart::Letter;
    case '\\':
      if (text.size() == 2) {
        if (text[1] == ' ') return RunPart::Blank;
        return std::string_view("_{}&#%$").find(text[1]) != std::string_view::npos ? RunPart::Sign : RunPart::Letter;
      }
      return text == "\\^{}" || text == "\\~{}" || text == "\\textbackslash{}" ? RunPart::Sign : RunPart::Letter;
    default: return RunPart::Letter;
  }
}

bool IsRunSign(RunPart part) { return part == RunPart::Sign || part == RunPart::Point; }

// Whether a break may go into the text written here: not in math, not where the text is TeX's own
// (-texchars), not into a key (an index entry, a label), not among the letters of another script,
// whose transliterations a break would part. Inlined into the character handlers, which ask it for
// every character or run: the call would cost a good part of the answer.
[[gnu::always_inline]] inline bool RunBreaksAllowed(const DocumentReader& reader) {
  return reader.Attributes.mathStart == 0 && reader.CurrentScript == ScriptLatin && reader.IndexEntryDepth == 0 &&
         reader.NestingMode != Nesting::Keys && reader.LineEnvelope != Envelope::DisplayMath &&
         reader.LineEnvelope != Envelope::EqnArray && Setting().TexCharsMode == 0;
}

// Takes the next character of the run; true when a break goes before it. A sign right after a sign
// leaves the break owed, so that it goes after the last of them ("->", "::", "$>$$<$").
bool StepRun(TextRunState& run, RunPart part) {
  if (part == RunPart::Blank) {
    run = {};
    return false;
  }
  const bool sign = IsRunSign(part);
  const bool owed = run.breakOwed && !sign;
  const bool unbroken = !sign && run.sinceBreak >= LongUnbrokenRun;
  if (owed || unbroken) {
    run.breakOwed = false;
    run.sinceBreak = owed ? 0 : LongUnbrokenRun - UnbrokenBreakEvery;
  }
  run.length = std::min<u16>(run.length + 1, RunLengthCap);
  run.sinceBreak = std::min<u16>(run.sinceBreak + 1, RunLengthCap);
  if (sign && run.length >= SignBreakRun && !(part == RunPart::Point && run.afterDigit)) run.breakOwed = true;
  run.afterDigit = part == RunPart::Digit;
  return owed || unbroken;
}

// Writes the break a run owes before its next character.
void PutRunBreak(DocumentReader& reader) {
  PutText(reader, RunBreak);
  reader.LastTextTail = TextTail::Plain;
}

// Which of 16 bytes are blanks and which signs (RunPart::Sign or RunPart::Point), one bit each
// (bit k for p[k]).
struct RunBits {
  u32 blanks;
  u32 signs;
};

RunBits ByteRunBits(const char* p) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const auto is = [&](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
  // The signs are the printable ASCII bytes other than letters, digits and the quotes.
  const __m128i word = LettersAndDigits(bytes) | is('"') | is('\'') | is('`');
  const __m128i signs = _mm_andnot_si128(word, BytesWithin(bytes, '!', '~'));
  return {static_cast<u32>(_mm_movemask_epi8(is(' ') | is('\t') | is('\n'))), static_cast<u32>(_mm_movemask_epi8(signs))};
#else
  RunBits bits{0, 0};
  for (u32 k = 0; k < 16; ++k) {
    const RunPart part = ByteRunPart(p[k]);
    bits.blanks |= static_cast<u32>(part == RunPart::Blank) << k;
    bits.signs |= static_cast<u32>(IsRunSign(part)) << k;
  }
  return bits;
#endif
}

// Whether the bytes hold a sign of a run: sixteen at a time, the last few one by one.
bool HoldsRunSign(std::string_view bytes) {
  std::size_t at = 0;
  for (; bytes.size() - at >= 16; at += 16)
    if (ByteRunBits(bytes.data() + at).signs != 0) return true;
  for (; at < bytes.size(); ++at)
    if (IsRunSign(ByteRunPart(bytes[at]))) return true;
  return false;
}

// Characters that are their own text, after the run before them, with the breaks the run owes.
// breaksAllowed is RunBreaksAllowed, which the caller may have found already; measured, where the
// bytes are a run of letters, digits and blanks that a reader measured, says where its blanks are.
void PutOwnRun(DocumentReader& reader, std::string_view bytes, bool breaksAllowed,
               const PlainRun* measured = nullptr) {
  if (bytes.empty()) return;
  if (!breaksAllowed) {
    PutBytes(reader, bytes);
    return;
  }
  TextRunState run = reader.TextRun;
  // A measured run holds no sign.
  const bool measuredBlanks = measured != nullptr && measured->blanksKnown;
  // Most runs are short, between two converted letters: one that owes nothing, stays shorter than
  // LongUnbrokenRun and is too short or has no sign to owe a break takes none anywhere; only its last
  // word goes on in the run.
  if (!run.breakOwed && run.sinceBreak + bytes.size() <= LongUnbrokenRun &&
      (measuredBlanks || run.length + bytes.size() < SignBreakRun || !HoldsRunSign(bytes))) {
    std::size_t last = bytes.size();
    if (measuredBlanks)
      last = measured->afterLastBlank;
    else
      while (last > 0 && ByteRunPart(bytes[last - 1]) != RunPart::Blank) --last;
    const std::size_t tail = bytes.size() - last;
    if (last > 0) run = {};
    run.length = static_cast<u16>(std::min<std::size_t>(run.length + tail, RunLengthCap));
    run.sinceBreak = static_cast<u16>(run.sinceBreak + tail);
    if (tail > 0) run.afterDigit = ByteRunPart(bytes.back()) == RunPart::Digit;
    PutBytes(reader, bytes);
    reader.TextRun = run;
    return;
  }
  std::size_t copied = 0;
  // The characters of the word from `word` to end, with the breaks they owe. A word without a sign
  // (nearly every one) after a run that owes nothing, which stays shorter than LongUnbrokenRun,
  // owes and takes none: its run only grows; one with a sign takes its characters one by one.
  std::size_t word = 0;
  bool wordSigned = false;
  const auto stepWord = [&](std::size_t end) {
    const std::size_t length = end - word;
    if (!run.breakOwed && run.sinceBreak + length <= LongUnbrokenRun &&
        (run.length + length < SignBreakRun || !wordSigned)) {
      run.length = static_cast<u16>(std::min<std::size_t>(run.length + length, RunLengthCap));
      run.sinceBreak = static_cast<u16>(run.sinceBreak + length);
      if (length > 0) run.afterDigit = ByteRunPart(bytes[end - 1]) == RunPart::Digit;
      return;
    }
    for (std::size_t k = word; k < end; ++k) {
      if (!StepRun(run, ByteRunPart(bytes[k]))) continue;
      PutBytes(reader, bytes.substr(copied, k - copied));
      PutText(reader, RunBreak);
      copied = k;
    }
  };
  // A word that ends in a blank and makes a run shorter than SignBreakRun neither owes a break nor
  // is long enough for one, and the blank ends the run: such words, most of them, are only passed
  // over, from blank to blank.
  const auto blankAt = [&](std::size_t blank) {
    if (run.length + (blank - word) >= SignBreakRun) stepWord(blank);
    run = {};
    word = blank + 1;
    wordSigned = false;
  };
  if (measuredBlanks && !measured->longWords) {
    // Its words hold no sign, and those between its first blank and its last are too short to owe or
    // take a break: only the first word goes on from the run before, and the last into the text after.
    if (measured->firstBlank < bytes.size()) {
      blankAt(measured->firstBlank);
      word = measured->afterLastBlank;
    }
  } else {
    // Sixteen characters at a time. Of the words they end, only the first goes on from the run
    // before; where they hold no sign, the others are too short to owe or take a break, and each ends
    // in its blank: only the first blank and the last need a look. The last few characters are taken
    // after letters that are neither.
    std::array<char, 16> last;
    for (std::size_t at = 0; at < bytes.size(); at += 16) {
      const char* chunk = bytes.data() + at;
      u32 inRun = 0xFFFF;
      if (bytes.size() - at < 16) {
        last.fill('a');
        std::ranges::copy(bytes.substr(at), last.begin());
        chunk = last.data();
        inRun = (1u << (bytes.size() - at)) - 1;
      }
      const RunBits bits = ByteRunBits(chunk);
      u32 blanks = bits.blanks & inRun;
      u32 signs = bits.signs & inRun;
      if (blanks == 0) {
        wordSigned = wordSigned || signs != 0;
      } else if (signs == 0) {
        blankAt(at + static_cast<std::size_t>(std::countr_zero(blanks)));
        word = at + static_cast<std::size_t>(std::bit_width(blanks));
      } else {
        for (; blanks != 0; blanks &= blanks - 1) {
          const u32 before = (blanks & (~blanks + 1)) - 1;
          wordSigned = wordSigned || (signs & before) != 0;
          signs &= ~before;
          blankAt(at + static_cast<std::size_t>(std::countr_zero(blanks)));
        }
        wordSigned = signs != 0;
      }
    }
  }
  // The last word goes on in the text after the run.
  stepWord(bytes.size());
  PutBytes(reader, bytes.substr(copied));
  reader.TextRun = run;
}

void PutOwnRun(DocumentReader& reader, std::string_view bytes) {
  if (!bytes.empty()) PutOwnRun(reader, bytes, RunBreaksAllowed(reader));
}

// The lowest super- or subscript on the stack, open or pending; -1 when there is none.
int RaisedAttribute(const AttributeStack& stack) {
  for (int i = 0; i < std::clamp(stack.count, 0, AttributeStackSize); ++i)
    if (stack.codes[i] == AttrSuperscript || stack.codes[i] == AttrSubscript) return i;
  return -1;
}

// A super- or subscript is set in math, which drops blanks and where no line ends: its words are
// set one by one, the script closed before each blank (and line end) and opened again before the
// next word, so that the blank stays a blank and a line may end there.
bool BlankLeavesRaisedText(DocumentReader& reader, std::string_view text) {
  if (text != " ") return false;
  const int raised = RaisedAttribute(reader.Attributes);
  if (raised < 0) return false;
  if (raised < reader.Attributes.opened) AttrCloseTo(reader.Attributes, reader.TextStream, raised);
  PutText(reader, " ");
  reader.LastTextTail = TextTail::Plain;
  return true;
}
}  // namespace

namespace {
// One byte of Latin text outside math, where no raised attribute waits: the break the run before
// owes, the attributes still to open where opens (the caller knows whether any wait), what keeps the
// byte from joining the text before it, the byte.
[[gnu::always_inline]] inline void PutLatinByte(DocumentReader& reader, char c, bool opens) {
  reader.LineState = LineStatus::HasText;
  const bool breaksAllowed = RunBreaksAllowed(reader);
  TextRunState run = breaksAllowed ? reader.TextRun : TextRunState{};
  if (StepRun(run, ByteRunPart(c))) PutRunBreak(reader);
  if (opens) {
    if (const char* opening = AttrEmitOpens(reader.Attributes, reader.TextStream))
      reader.LastTextTail = c == ' ' || c == '`' ? TailOf(opening) : TextTail::Plain;
  }
  if (!opens || reader.Attributes.mathStart == 0) {
    if (WouldJoin(c, reader.LastTextTail)) PutText(reader, "{}");
    putc_unlocked(c, reader.TextStream);
    reader.LastTextTail = OwnTail(c);
  } else {
    const char one[2] = {c, '\0'};
    CopyInMath(reader, one);
    reader.LastTextTail = TextTail::Plain;
  }
  reader.TextRun = (opens ? RunBreaksAllowed(reader) : breaksAllowed) ? run : TextRunState{};
}
}  // namespace

void CharacterStr(DocumentReader& reader, const char* text) {
  if (text == nullptr || *text == '\0') return;
  // A text of one byte in Latin text outside math with every attribute open, as most are: only the
  // run's breaks and the join with the text before it need a look.
  if (text[1] == '\0' && reader.CurrentScript == ScriptLatin && reader.WantedScript == ScriptLatin &&
      reader.Attributes.opened >= reader.Attributes.count && reader.Attributes.mathStart == 0 &&
      (text[0] != ' ' || RaisedAttribute(reader.Attributes) < 0)) {
    PutLatinByte(reader, text[0], false);
    return;
  }
  const std::string_view form(text);
  reader.LineState = LineStatus::HasText;
  if (BlankLeavesRaisedText(reader, form)) return;
  // The break a run owes goes before the script's or the attributes' openings, in the text around
  // them; whatever is written below ends the run only as far as PutText knows.
  const bool breaksAllowed = RunBreaksAllowed(reader);
  TextRunState run = breaksAllowed ? reader.TextRun : TextRunState{};
  if (StepRun(run, TextRunPart(form))) PutRunBreak(reader);
  // Whether the script or the attributes changed below, and with them where breaks may go.
  bool switched = false;
  // Whatever closed the script's group (the end of a cell, of a table, a nested text), the text
  // after it is not in the script until it is opened again.
  if (const int attribute = ScriptAttribute(reader.CurrentScript);
      attribute >= 0 && AttrFind(reader.Attributes, attribute) < 0) {
    reader.CurrentScript = ScriptLatin;
    switched = true;
  }
  if (reader.WantedScript != reader.CurrentScript) {
    SwitchScript(reader, text);
    switched = true;
  }
  if (reader.CurrentScript == ScriptCyrillic) SeparateCyrillicLetters(reader, text);
  if (reader.Attributes.opened < reader.Attributes.count) {
    // What the opening ends in matters only to a text that could join it.
    if (const char* opening = AttrEmitOpens(reader.Attributes, reader.TextStream))
      reader.LastTextTail = text[0] == ' ' || text[0] == '`' ? TailOf(opening) : TextTail::Plain;
    switched = true;
  }
  if (reader.Attributes.mathStart == 0) {
    PutJoined(reader, form);
  } else {
    CopyInMath(reader, text);
    reader.LastTextTail = TextTail::Plain;
  }
  reader.TextRun = (switched ? RunBreaksAllowed(reader) : breaksAllowed) ? run : TextRunState{};
}

void CloseHiddenText(DocumentReader& reader) {
  const int hidden = AttrFind(reader.Attributes, AttrHidden);
  if (hidden >= 0 && hidden < reader.Attributes.opened) AttrCloseTo(reader.Attributes, reader.TextStream, hidden);
}

void PutBlank(DocumentReader& reader) {
  if (!BlankLeavesRaisedText(reader, " ")) PutJoined(reader, " ");
}

void PutCommand(DocumentReader& reader, const char* command, bool skipsBlanks) {
  PutText(reader, command);
  reader.LastTextTail = skipsBlanks ? TextTail::CommandWord : TailOf(command);
}

namespace {
void CharacterRunMeasured(DocumentReader& reader, std::string_view run, const PlainRun* measured) {
  if (run.empty()) return;
  // In Latin text outside math and raised text with every attribute open, the first character is
  // like the others when nothing before it would join it ("{}" after a command word or "?"): the
  // whole run goes out at once.
  const char head = run.front();
  if (reader.CurrentScript == ScriptLatin && reader.WantedScript == ScriptLatin &&
      reader.Attributes.opened >= reader.Attributes.count && reader.Attributes.mathStart == 0 &&
      !WouldJoin(head, reader.LastTextTail) && RaisedAttribute(reader.Attributes) < 0) {
    reader.LineState = LineStatus::HasText;
    PutOwnRun(reader, run, RunBreaksAllowed(reader), measured);
    reader.LastTextTail = OwnTail(run.back());
    return;
  }
  // In Latin text outside math, attributes wait to open, none of them raised: they open before the
  // first character, and the rest of the run follows at once.
  if (reader.CurrentScript == ScriptLatin && reader.WantedScript == ScriptLatin && reader.Attributes.mathStart == 0 &&
      RaisedAttribute(reader.Attributes) < 0) {
    PutLatinByte(reader, head, reader.Attributes.opened < reader.Attributes.count);
    run.remove_prefix(1);
    PutOwnRun(reader, run);
    if (!run.empty()) reader.LastTextTail = OwnTail(run.back());
    return;
  }
  // The first character settles the script and opens the pending attributes; a blank that leaves
  // raised text opens nothing, and the characters after it go one by one until one has.
  do {
    const char first[2] = {run.front(), '\0'};
    CharacterStr(reader, first);
    run.remove_prefix(1);
  } while (!run.empty() && reader.Attributes.opened < reader.Attributes.count);
  // A script still to be switched waits for a character that leaves the Cyrillic group, and in
  // Cyrillic text two letters may join: there each character goes on its own.
  if (reader.WantedScript != reader.CurrentScript || reader.CurrentScript == ScriptCyrillic) {
    for (const char c : run) {
      const char one[2] = {c, '\0'};
      CharacterStr(reader, one);
    }
    return;
  }
  // A blank of a super- or subscript ends its group, and an apostrophe is set as text there (in math
  // it is a prime): there too each character goes on its own.
  if (RaisedAttribute(reader.Attributes) >= 0 && run.find_first_of(" '") != std::string_view::npos) {
    for (const char c : run) {
      const char one[2] = {c, '\0'};
      CharacterStr(reader, one);
    }
    return;
  }
  // Inside math too the characters are copied as they are.
  PutOwnRun(reader, run);
  if (!run.empty()) reader.LastTextTail = OwnTail(run.back());
}
}  // namespace

void CharacterRun(DocumentReader& reader, std::string_view run) { CharacterRunMeasured(reader, run, nullptr); }

void CharacterRun(DocumentReader& reader, std::string_view run, const PlainRun& measured) {
  CharacterRunMeasured(reader, run, &measured);
}

void CharacterAndRun(DocumentReader& reader, const char* text, std::string_view run) {
  // In Latin text outside math with every attribute open, CharacterStr only marks the line and
  // copies the text, and the run's characters follow as they are unless the first would join it.
  const std::string_view form(text != nullptr ? text : "");
  if (!form.empty() && reader.CurrentScript == ScriptLatin && reader.WantedScript == ScriptLatin &&
      reader.Attributes.opened >= reader.Attributes.count && reader.Attributes.mathStart == 0 &&
      (run.empty() || !WouldJoin(run.front(), TailOf(form)))) {
    reader.LineState = LineStatus::HasText;
    // Writing the character changes nothing of where breaks may go.
    const bool breaksAllowed = RunBreaksAllowed(reader);
    TextRunState before = breaksAllowed ? reader.TextRun : TextRunState{};
    if (StepRun(before, TextRunPart(form))) PutRunBreak(reader);
    PutJoined(reader, form);
    reader.TextRun = breaksAllowed ? before : TextRunState{};
    PutOwnRun(reader, run, breaksAllowed);
    if (!run.empty()) reader.LastTextTail = OwnTail(run.back());
    return;
  }
  CharacterStr(reader, text);
  CharacterRun(reader, run);
}

TextUnitForm UnitFormOf(const char* text) {
  const std::string_view form(text);
  return {form, static_cast<u8>(TextRunPart(form)), TailOf(form)};
}

void CharacterUnits(DocumentReader& reader, std::span<const u16> units, std::span<const TextUnitForm> forms) {
  if (units.empty()) return;
  if (units.front() >= 0x80) reader.WantedScript = ScriptLatin;
  if (reader.CurrentScript != ScriptLatin || reader.WantedScript != ScriptLatin ||
      reader.Attributes.opened < reader.Attributes.count || reader.Attributes.mathStart != 0 ||
      RaisedAttribute(reader.Attributes) >= 0) {
    // Each letter settles the script and the attributes, and the run after it follows.
    std::array<char, 256> run;
    for (std::size_t i = 0; i < units.size();) {
      const char* letter = nullptr;
      if (units[i] >= 0x80) {
        reader.WantedScript = ScriptLatin;
        letter = forms[units[i++]].text.data();
      }
      std::size_t length = 0;
      for (; i < units.size() && units[i] < 0x80 && length < run.size(); ++i) run[length++] = static_cast<char>(units[i]);
      if (letter != nullptr) CharacterAndRun(reader, letter, {run.data(), length});
      else CharacterRun(reader, {run.data(), length});
    }
    return;
  }
  // In Latin text outside math and raised text with every attribute open, each character only takes
  // the run's breaks and what keeps it from joining the text before it; nothing changes where breaks
  // may go.
  reader.LineState = LineStatus::HasText;
  const bool breaksAllowed = RunBreaksAllowed(reader);
  TextRunState run = breaksAllowed ? reader.TextRun : TextRunState{};
  TextTail tail = reader.LastTextTail;
  std::array<char, 4096> buffer;
  std::size_t filled = 0;
  const auto flush = [&] {
    PutInto(reader.TextStream, {buffer.data(), filled});
    filled = 0;
  };
  const auto put = [&](std::string_view text) {
    if (buffer.size() - filled < text.size()) flush();
    if (text.size() > buffer.size()) {
      PutInto(reader.TextStream, text);
      return;
    }
    // Forms are a few bytes: a loop costs less than a call to copy them.
    for (const char c : text) buffer[filled++] = c;
  };
  constexpr std::string_view breakText(RunBreak);
  for (const u16 unit : units) {
    if (unit < 0x80) {
      const char c = static_cast<char>(unit);
      const RunPart part = ByteRunPart(c);
      // A letter amid a word that owes nothing and is short only grows the run (what StepRun does).
      if (part == RunPart::Letter && !run.breakOwed && run.sinceBreak < LongUnbrokenRun) {
        run.length = std::min<u16>(run.length + 1, RunLengthCap);
        ++run.sinceBreak;
        run.afterDigit = false;
      } else if (part == RunPart::Blank) {
        run = {};
      } else if (breaksAllowed && StepRun(run, part)) {
        put(breakText);
        tail = TextTail::Plain;
      }
      if (WouldJoin(c, tail)) put("{}");
      if (buffer.size() == filled) flush();
      buffer[filled++] = c;
      tail = OwnTails[unit];
      continue;
    }
    const TextUnitForm& form = forms[unit];
    const auto part = static_cast<RunPart>(form.part);
    if (part == RunPart::Letter && !run.breakOwed && run.sinceBreak < LongUnbrokenRun) {
      run.length = std::min<u16>(run.length + 1, RunLengthCap);
      ++run.sinceBreak;
      run.afterDigit = false;
    } else if (breaksAllowed && StepRun(run, part)) {
      put(breakText);
      tail = TextTail::Plain;
    }
    if (WouldJoin(form.text[0], tail)) put("{}");
    put(form.text);
    tail = form.tail;
  }
  flush();
  reader.TextRun = breaksAllowed ? run : TextRunState{};
  reader.LastTextTail = tail;
}

const char* LeaveScriptFor(DocumentReader& reader, InternalChar internal) {
  if (internal == ' ' || internal == 0 || IsScriptChar(internal)) return nullptr;
  if (reader.CurrentScript == ScriptCyrillic && SharedWithCyrillic(internal)) return nullptr;
  if (reader.WantedScript == ScriptHebrew) {
    switch (internal) {
      case '.': return "\\textrm{.}";
      case ',': return "\\textrm{,}";
      case ':': return "\\textrm{:}";
      case ';': return "\\textrm{;}";
      default: break;
    }
  }
  reader.WantedScript = ScriptLatin;
  return nullptr;
}

void EndParagraph(DocumentReader& reader, char lineEnd) {
  // A note's centred line ends with its line, also where the note's lines end as the main text's do.
  if (reader.NoteAlignment == Envelope::CentredLine) CloseNoteAlignment(reader);
  EndCentreFill(reader);
  reader.LineEndCode = lineEnd;
  bool breaks = lineEnd == 'h' || lineEnd == 'P';
  if (reader.PendingVfil && (lineEnd == 'p' || lineEnd == 'P')) {
    PutText(reader, "\\vfil ");
    reader.PendingVfil = 0;
  }
  // A super- or subscript is math: it cannot run into the next paragraph, and in it the end of a line
  // would be no blank, so it is closed here (with everything opened inside it) and reopened before
  // the next text.
  if (const int raised = RaisedAttribute(reader.Attributes); raised >= 0 && raised < reader.Attributes.opened)
    AttrCloseTo(reader.Attributes, reader.TextStream, raised);
  CloseHiddenText(reader);
  EndHeadingText(reader);
  // The end of a line that does not break is a blank between its words.
  if (!breaks && reader.LastTextTail == TextTail::CommandWord) PutText(reader, "{}");
  PutText(reader, "\n");
  reader.LastTextTail = TextTail::Plain;
  reader.CyrillicGlyph = -1;
  WriteLineRecord(reader);
  if (breaks && (reader.LineEnvelope == Envelope::Indented || reader.LineEnvelope == Envelope::IndentedAlt))
    reader.EndIndentPending = 1;

  if (reader.EndIndentPending) {
    reader.LineEnvelope = Envelope::Plain;
    reader.IndentNesting = 0;
    reader.Indent = 0;
    reader.EndIndentPending = 0;
    reader.LineState = LineStatus::Empty;
  } else {
    switch (reader.LineEnvelope) {
      case Envelope::Plain:
      case Envelope::TableRow:
      case Envelope::Centred:
      case Envelope::Indented:
      case Envelope::IndentedAlt:
      case Envelope::FlushLeft:
      case Envelope::FlushRight: reader.LineState = LineStatus::Empty; break;
      case Envelope::CentredLine:
      case Envelope::TabLine:
        // The centred or tab line is over; a nested text that follows must not run into it.
        reader.LineEnvelope = Envelope::Plain;
        reader.LineState = reader.LineState == LineStatus::HasText ? LineStatus::AfterCentring : LineStatus::Empty;
        break;
      default:
        reader.LineEnvelope = Envelope::Plain;
        reader.LineState = LineStatus::Empty;
        break;
    }
  }
  reader.FlushRightInTabs = 0;
  ++reader.LineCount;
  WriteAttrRecord(reader);
  reader.LastTabIndex = 0;
}

void InLineBreak(DocumentReader& reader) {
  PutText(reader, " \\newline ");
  ++reader.InLineBreaks;
}

void HardReturn(DocumentReader& reader) {
  if (reader.LineEnvelope == Envelope::TableRow) {
    // A line break inside a table cell: a paragraph column breaks its line there; a column as wide
    // as its text cannot, and a blank keeps the words apart.
    AttrCloseTo(reader.Attributes, reader.TextStream, 0);
    const bool breaks = reader.OpenTable != nullptr && reader.OpenTable->HasWidths();
    if (breaks) InLineBreak(reader);
    else PutText(reader, " ");
    reader.Describe("!HRt");
    return;
  }
  if (HeadingTextOpen(reader)) {
    PutText(reader, " ");
    reader.Describe("!HRt");
    return;
  }
  if (reader.OpenList != nullptr && reader.OpenList->InCell()) {
    // A list in a table's cell stands in a box there: a line break would end the table's row, so
    // its paragraph ends as one. An item's label alone on its line keeps its text beside it.
    if (reader.LineState == LineStatus::HasText) {
      // No group of the text spans the paragraph's end (math cannot); they open again after it.
      AttrCloseTo(reader.Attributes, reader.TextStream, 0);
      PutText(reader, "\\par");
      EndParagraph(reader, 's');
    }
    reader.Describe("HRt");
    return;
  }
  EndParagraph(reader, 'h');
  reader.Describe("HRt");
}

void SoftReturn(DocumentReader& reader) {
  // In a table cell the word processor's own wrap: LaTeX wraps the cell anew.
  if (reader.LineEnvelope == Envelope::TableRow || HeadingTextOpen(reader)) PutText(reader, " ");
  else EndParagraph(reader, 's');
  reader.Describe("SRt");
}

void InvisibleSoftReturn(DocumentReader& reader) {
  if (LineHoldsText(reader)) PutText(reader, "{\\penalty0}");
  reader.Describe("ISRt");
}

void HardPage(DocumentReader& reader) {
  switch (reader.NestingMode) {
    case Nesting::Main:
      EndParagraph(reader, 'P');
      reader.Describe("HPg");
      return;
    case Nesting::Text:
      // A note or a box cannot break the page; its paragraph still ends.
      EndParagraph(reader, 'h');
      break;
    default:
      PutText(reader, " ");
      break;
  }
  reader.Describe("!HPg");
}

void CenterPage(DocumentReader& reader) {
  // The space goes below the line that the strut begins: a \vfil there would end the paragraph,
  // and the line break that ends the line would find no line to end.
  PutText(reader, "\\strut\\vadjust{\\vfil}");
  reader.PendingVfil = 1;
  reader.Describe("CenterPg");
}

void SetColumns(DocumentReader& reader, i8 count) {
  if (ThisRun().ColumnsFlag < 0) {
    reader.Describe("!Col");
    return;
  }
  // A column change cannot stand inside a title or a group.
  for (int code = AttrPartTitle; code <= AttrGroup; ++code) AttrRemoveAndWrite(reader, code);
  if (reader.LineState == LineStatus::HasText) NewLine(reader);

  if (count >= 2) {
    reader.Columns = static_cast<u8>(count);
    std::fputc(TagColumns, reader.TableStream);
    std::fputc(reader.Columns, reader.TableStream);
    NewLine(reader);
    reader.Describe("Col On");
  } else {
    if (reader.Columns > 1) {
      reader.Columns = 1;
      std::fputc(TagColumns, reader.TableStream);
      std::fputc(1, reader.TableStream);
      NewLine(reader);
    }
    reader.Describe("Col Off");
  }
  // Two columns alone can come from the document class option; more need the multicol package.
  if (ThisRun().ColumnsFlag < reader.Columns)
    ThisRun().ColumnsFlag = static_cast<i8>(ThisRun().ColumnsFlag == 1 && reader.Columns == 2 ? 3 : reader.Columns);
}

void DrawHorizontalLine(DocumentReader& reader, const HorizontalRule& rule) {
  const int h = rule.placement;
  const i32 width = rule.width, thickness = rule.thickness, position = rule.position;
  // \Xvadjust puts the rule below the current line, whatever paragraph it stands in.
  FILE* out = reader.TextStream;
  PutText(reader, "\\Xvadjust{");
  if (h == 1 || h == 2) PutText(reader, "\\hss");
  if (h == 4) std::fprintf(out, "\\kern %2.2fcm", (position - reader.LeftEdge) / WpUnitsPerCm);
  PutText(reader, "\\rule");
  if (h == 3) std::fprintf(out, "{\\textwidth}{%2.2fcm}", thickness / WpUnitsPerCm);
  else std::fprintf(out, "{%s}{%2.2fcm}", LineFittedWidth(width / WpUnitsPerCm).Text(), thickness / WpUnitsPerCm);
  if (h == 0 || h == 2) PutText(reader, "\\hss");
  PutText(reader, "}");
  reader.Describe("HLine");
}

void SetHyphenation(DocumentReader& reader, int flag) {
  if (flag == 1) {
    PutText(reader, "\\hyphenpenalty 45 ");
    reader.Describe("Hyph On");
  } else if (flag == 0) {
    PutText(reader, "\\hyphenpenalty 10000 ");
    reader.Describe("Hyph Off");
  } else {
    reader.Describe("!Hyph ?");
  }
}

void CancelHyphenation(DocumentReader& reader) {
  PutText(reader, "{\\nobreak}");
  reader.Describe("Cancel Hyph");
}

void HyphenChar(DocumentReader& reader) {
  CharacterStr(reader, "-");
  reader.Describe("- Hyphen");
}

void SoftHyphen(DocumentReader& reader) {
  PutText(reader, "\\-");
  reader.Describe("- Soft Hyphen");
}

void SetWidowOrphan(DocumentReader& reader, int value) {
  if (value < 0 || value > 3) {
    reader.Describe("!Wid/Orph:%d", value);
    return;
  }
  bool widow = value & 1, orphan = value & 2;
  std::fprintf(reader.TextStream, "\\widowpenalty %d ", widow ? 150 : 0);
  std::fprintf(reader.TextStream, "\\clubpenalty %d ", orphan ? 150 : 0);
  // With both controls alike the word after "Orph:" stands for both.
  const char* widowText = value == 1 || value == 2 ? (widow ? ":On" : ":Off") : "";
  reader.Describe("Wid%s/Orph:%s", widowText, orphan ? "On" : "Off");
}
