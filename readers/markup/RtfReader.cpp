// The walk over an RTF document: tokens, the state of the brace groups, text in the document's
// code page, and the keyword table for the control words the reader does not handle itself.
#include "readers/markup/RtfReader.h"

#include <cstdio>
#include <cstring>

#include "charsets/CharsetConverter.h"
#include "charsets/latex/CharToLatex.h"
#include "core/FeatureHandlers.h"
#include "core/HeaderFooterText.h"
#include "core/LineActions.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/NestedText.h"
#include "core/Notes.h"
#include "core/ReaderRegistry.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Tables.h"
#include "core/TextHandlers.h"
#include "readers/markup/MarkupChecks.h"
#include "readers/markup/RtfKeywords.h"
#include "readers/markup/UnicodeTextReaders.h"
#include "utils/ByteRuns.h"
#include "utils/WordIndex.h"

RtfGroup::RtfGroup(const RtfState& state, u64 contentBegin) : saved(state), begin(contentBegin) {}
RtfGroup::~RtfGroup() = default;
RtfGroup::RtfGroup(RtfGroup&&) noexcept = default;
RtfGroup& RtfGroup::operator=(RtfGroup&&) noexcept = default;

RtfReader::RtfReader() = default;
RtfReader::~RtfReader() = default;

namespace {

void Warn(RtfReader& r, const char* message) {
  if (r.MessageOut == nullptr) return;
  r.progress.ProgressEnd();
  PutMessageText(r.MessageOut, message);
}

// Lead bytes of the double-byte character sets: Shift-JIS (128) and the others (Korean 129, GB2312
// 134, Big5 136).
bool IsLeadByte(u8 set, u8 c) {
  if (set == 128) return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
  return c >= 0x81 && c <= 0xFE;
}

// How often the percentage is brought up to date and the pages behind the walk are given back: a
// call per token would cost more than the token.
constexpr u64 ProgressStep = 4096;

// How much of the input behind the walk stays in memory: a margin, since the walk goes back at most
// one token (a footnote looks at the word after it) and gathers a picture's data as it goes.
constexpr u64 KeptBehindWalk = 256 * 1024;

// The longest run of characters read at once, so that the walk still gives memory back and shows
// its progress in a document of one long line.
constexpr std::size_t MaxRun = 64 * 1024;

}  // namespace

const RtfKeywordRow* FindRtfKeyword(std::string_view keyword, u64 head) {
  static const WordIndex<128> index = [] {
    WordIndex<128> rows;
    for (int place = 0; place < RtfKeywordCount; ++place) rows.Add(RtfKeywordTable[place].keyword, place);
    return rows;
  }();
  const int place = index.Find(keyword, head);
  return place < 0 ? nullptr : &RtfKeywordTable[place];
}

int RtfReader::FirstPassRtf() {
  unicodeCharset = GetCharsetConverter("unicodeTOinternal");
  internalToUnicode = GetCharsetConverter("internalTOunicode");
  // RTF's default is the ANSI code page: a document that names none is read in it.
  state.codePage = GetCharsetConverter("cp1252TOinternal");
  InputCharset = state.codePage;
  DocumentStart = static_cast<u32>(Input.Position());
  mainDepth = NestingDepth;
  // The document's text starts in no layout, even where an outer document embeds it in one.
  EndParagraphLayout(*this);
  progress.ProgressStart(static_cast<int>(Input.Position()), static_cast<int>(Input.Size()), _("First pass RTF:"));
  u64 nextProgress = 0;
  while (!Input.AtEnd()) {
    if (Input.Position() >= nextProgress) {
      if (Setting().Verbosity > 0) progress.ProgressUpdate(static_cast<int>(Input.Position()));
      nextProgress = Input.Position() + ProgressStep;
      // The memory of the input far behind the walk goes back to the system, so that a long document
      // takes no more than a short one.
      const u64 at = Input.Origin() + Input.Position();
      if (at > KeptBehindWalk) InputBytes.Forget(at - KeptBehindWalk);
    }
    ObjectPosition = static_cast<u32>(Input.Position());
    // Characters that a \u still takes as its substitutes are counted token by token.
    if (substitutesLeft == 0) {
      // A brace, every few bytes of a document, opens or closes its group without a token read.
      const u8 c = Input.Peek();
      if (c == '{' || c == '}') {
        Input.Skip(1);
        if (c == '{') PushRtfState();
        else if (!PopRtfState()) break;
        formatDirty = true;
        continue;
      }
      // Most tokens follow another, not a run: the run is looked for only before a byte of text.
      if (!StartsRtfToken(c)) {
        if (const std::string_view run = PlainRtfRun(Input, MaxRun); !run.empty()) {
          ParseRtfRun(run);
          continue;
        }
      }
    }
    const RtfToken token = ReadRtfToken(Input);
    if (token.kind == RtfTokenKind::End) break;
    if (!ProcessRtfToken(token)) break;
  }
  if (!groups.empty() || uncountedDepth > 0) {
    Warn(*this, _("\nError: Unmatched brace while parsing rtf.\n"));
  }
  if (groupsTooDeep > 0 && MessageOut != nullptr) {
    progress.ProgressEnd();
    PutMessage(MessageOut, _("\nWarning: %ld groups of the document nest deeper than %d; their text is left out."),
               static_cast<long>(groupsTooDeep), MaxRtfGroupDepth);
  }
  // A list label whose paragraph never came stands at the end.
  WriteListLabel();
  // What the unclosed groups began ends with the document: notes and headers close their braces.
  uncountedDepth = 0;
  while (!groups.empty()) PopRtfState();
  CloseTable();
  FinishFirstPass();
  return 1;
}

bool RtfReader::ProcessRtfToken(const RtfToken& token) {
  // The substitutes of a \u: characters, escapes and control symbols, up to the group's count.
  if (substitutesLeft > 0) {
    if (IsUnicodeSubstitute(token.kind)) {
      --substitutesLeft;
      return true;
    }
    if (token.kind != RtfTokenKind::LineEnd) substitutesLeft = 0;
  }
  switch (token.kind) {
    case RtfTokenKind::End:
    case RtfTokenKind::LineEnd: break;
    case RtfTokenKind::BadHex:
      if (InText()) ++ThisRun().UnconvertedCharCount;
      Describe("!\\'");
      break;
    case RtfTokenKind::GroupOpen: PushRtfState(); break;
    case RtfTokenKind::GroupClose:
      if (!PopRtfState()) return false;
      break;
    case RtfTokenKind::Char: ParseRtfChar(token.byte, false); return true;
    case RtfTokenKind::Hex: ParseRtfChar(token.byte, true); return true;
    case RtfTokenKind::Symbol:
    case RtfTokenKind::Word:
      // Only the log shows the description: without one, the call is not made for every word.
      if (LogStream != nullptr) Describe("\\%s", token.keyword);
      if (!HandleControlWord(token)) {
        ObjectDescription[0] = '!';
        TranslateRtfKeyword(token);
      }
      if (LogStream != nullptr) {
        std::fprintf(LogStream, "\n%*s[%s%s", static_cast<int>(groups.size() + 2u * NestingDepth), "",
                     ObjectDescription[0] == '!' ? "!" : "", token.keyword);
        if (token.hasParam) std::fprintf(LogStream, "%ld", static_cast<long>(token.param));
        std::fputs("] ", LogStream);
      }
      state.skipIfUnknown = state.skipIfUnknown && token.keyword[0] == '*';
      break;
  }
  // Control words and groups may change the attributes the output has open.
  formatDirty = true;
  return true;
}

void RtfReader::TranslateRtfKeyword(const RtfToken& token) {
  const RtfKeywordRow* row = FindRtfKeyword(token.Keyword(), token.keywordHead);
  if (row == nullptr) {
    ++ThisRun().IgnoredObjectCount;
    if (state.skipIfUnknown) state.destination = RtfDestination::Skip;
    return;
  }
  switch (row->kind) {
    case RtfKeywordKind::Destination:
      state.destination = RtfDestination::Skip;
      return;
    case RtfKeywordKind::Special:
      if (row->target == RtfTarget::Binary) RtfBinary(token.hasParam ? token.param : 0);
      if (row->target == RtfTarget::SkipDestination) state.skipIfUnknown = true;
      return;
    case RtfKeywordKind::Property: break;
  }
  if (state.destination == RtfDestination::Skip) return;
  const i32 value = row->useParam && token.hasParam ? token.param : row->value;
  RtfProperties& p = state.properties;
  switch (row->target) {
    case RtfTarget::Li: p.li = value; break;
    case RtfTarget::Ri: p.ri = value; break;
    case RtfTarget::Fi: p.fi = value; break;
    case RtfTarget::Cols: p.cols = value; break;
    case RtfTarget::Sbk: p.sbk = static_cast<u8>(value); break;
    case RtfTarget::Pgnx: p.pgnx = value; break;
    case RtfTarget::Pgny: p.pgny = value; break;
    case RtfTarget::PgnFormat: p.pgnfmt = static_cast<u8>(value); break;
    case RtfTarget::PaperWidth: p.paperw = value; break;
    case RtfTarget::PaperHeight: p.paperh = value; break;
    case RtfTarget::MarginLeft: p.margl = value; break;
    case RtfTarget::MarginRight: p.margr = value; break;
    case RtfTarget::MarginTop: p.margt = value; break;
    case RtfTarget::MarginBottom: p.margb = value; break;
    case RtfTarget::PageStart: p.pgnstart = value; break;
    case RtfTarget::FacingPages: p.facingp = static_cast<u8>(value); break;
    case RtfTarget::Landscape: p.landscape = static_cast<u8>(value); break;
    case RtfTarget::Binary:
    case RtfTarget::SkipDestination:
    case RtfTarget::HexState: break;
  }
}

void RtfReader::PushRtfState() {
  if (groups.size() >= MaxRtfGroupDepth) {
    ++uncountedDepth;
    return;
  }
  groups.emplace_back(state, Input.Position());
  state.skipIfUnknown = false;
  // What is nested deeper than the reader keeps states for is left out: a destination begun there
  // would have no brace of its own to end it.
  if (groups.size() == MaxRtfGroupDepth && state.destination != RtfDestination::Skip) {
    state.destination = RtfDestination::Skip;
    ++groupsTooDeep;
  }
}

bool RtfReader::PopRtfState() {
  substitutesLeft = 0;
  if (uncountedDepth > 0) {
    --uncountedDepth;
    return true;
  }
  if (groups.empty()) {
    // What follows the document's last brace is not part of it.
    Warn(*this, _("\nError: Curly brace stack '}' underflow!"));
    return false;
  }
  RtfGroup& group = groups.back();
  const i32 index = static_cast<i32>(groups.size()) - 1;
  if (state.owner == index) EndDestination(group);
  else if (state.destination == RtfDestination::FontTable && Owner() != nullptr) EndFontEntry(*Owner());
  const bool keepSkip = group.saved.skipIfUnknown && (state.skipIfUnknown || state.destination == RtfDestination::Skip);
  const bool fontTableEnds = group.ends == RtfDestination::FontTable && state.owner == index;
  state = group.saved;
  state.skipIfUnknown = keepSkip;
  groups.pop_back();
  // The document's default font is in force from its font table on.
  if (fontTableEnds && defaultFont >= 0) RtfSelectFont(defaultFont);
  leadByte = -1;
  return true;
}

void RtfReader::RtfCodePage(std::string_view number) {
  DynString name("cp");
  for (char c : number) name += c;
  name += "TOinternal";
  CharsetConverter* converter = GetCharsetConverter(name.Text());
  if (converter->CodeCount() != 0) {
    state.codePage = converter;
    state.unreadableCodePage = false;
    state.doubleByteCodePage = 0;
    codePageChosen = true;
    return;
  }
  // A code page the program has no table of: its bytes beyond ASCII are characters not converted
  // (a double-byte set's pairs one each), the letters below 0x80 those of the one in force.
  state.unreadableCodePage = true;
  state.doubleByteCodePage = DoubleByteSetOfCodePage(number);
  const std::string digits(number);
  if (MessageOut != nullptr) {
    progress.ProgressEnd();
    PutMessage(MessageOut, _("\nWarning: Cannot initialize codepage converter for codepage %s!"), digits.c_str());
  }
  progress.ProgressShow();
}

void RtfReader::FormatText() {
  // An index entry's key is its characters only.
  if (state.destination == RtfDestination::IndexEntry) return;
  if (state.destination == RtfDestination::HeaderText) AlignHeaderText();
  if (state.format == appliedFormat && (!formatDirty || OutputAsApplied())) {
    formatDirty = false;
    return;
  }
  ApplyCharFormat(*this, state.format);
  appliedFormat = state.format;
  formatApplied = true;
  appliedAttributes = Attributes;
  appliedContext = FormatContext;
  formatDirty = false;
}

bool RtfReader::OutputAsApplied() const {
  if (!formatApplied || FontCharset != appliedFormat.fontCharset || Attributes.count != appliedAttributes.count ||
      FormatContext.normalSize != appliedContext.normalSize || FormatContext.color != appliedContext.color ||
      FormatContext.language != appliedContext.language)
    return false;
  for (int i = 0; i < Attributes.count && i < AttributeStackSize; ++i)
    if (Attributes.codes[i] != appliedAttributes.codes[i]) return false;
  return true;
}

u8 RtfReader::DoubleByteSet() const {
  if (state.format.fontCharset != nullptr || state.unreadableFont) return 0;
  return state.doubleByteFont != 0 ? state.doubleByteFont : state.doubleByteCodePage;
}

bool RtfReader::UnreadableBytes() const {
  if (state.format.fontCharset != nullptr || state.doubleByteFont != 0) return false;
  return state.unreadableFont || state.unreadableCodePage;
}

void RtfReader::PutUnreadableCharacter() {
  ++ThisRun().UnconvertedCharCount;
  CharacterStr(*this, UnconvertedCharText);
}

void RtfReader::ParseRtfChar(u8 c, bool hexEscaped) {
  if (!InText()) {
    GatherChar(c, hexEscaped);
    return;
  }
  if (hexEscaped && (c == '\r' || c == '\n')) return RtfEscapedLineEnd(c);
  if (!hexEscaped && c < 0x20) {
    if (c != '\t') return;
    c = ' ';
  }
  EnsureTableRow();
  if (const u8 set = DoubleByteSet(); set != 0 && (leadByte >= 0 || IsLeadByte(set, c))) {
    // A character of a double-byte set has no internal code: lead and trail byte are one character
    // not converted.
    if (leadByte < 0) {
      leadByte = c;
      return;
    }
    leadByte = -1;
    FormatText();
    PutUnreadableCharacter();
    return;
  }
  FormatText();
  if (c >= 0x80 && UnreadableBytes()) return PutUnreadableCharacter();
  CharsetConverter* converter = FontCharset != nullptr ? FontCharset : state.codePage;
  // macOS writes an accented letter as the letter and a combining mark given by \u.
  if (converter != nullptr && internalToUnicode != nullptr && MarkMayFollow()) {
    const u32 letter = internalToUnicode->ConvertCode(converter->ConvertCode(c));
    if (const u32 composed = letter != 0 ? ComposeFollowingMarks(letter, 0) : 0; composed != letter) {
      PutRtfCharacter(static_cast<u16>(composed), unicodeCharset);
      return;
    }
  }
  if (hexEscaped && c >= 0x80 && Input.Position() >= 4) {
    // Where its form is kept, the letter goes with the escaped letters after it, at once: the walk
    // takes the escape again from its backslash.
    const u64 after = Input.Position();
    Input.Seek(after - 4);
    PutEscapedLetters(converter);
    if (Input.Position() != after - 4) return;
    Input.Seek(after);
  }
  PutRtfCharacter(c, converter);
  if (hexEscaped && c >= 0x80) PutEscapedLetters(converter);
}

void RtfReader::ParseRtfRun(std::string_view run) {
  const u64 start = Input.Position();
  Input.Skip(run.size());
  if (!InText()) {
    // A skipped group gathers nothing (Word's themes and data stores are long runs of characters), and
    // data goes a run at a time.
    RtfGroup* owner = Owner();
    if (state.destination == RtfDestination::Skip || owner == nullptr) return;
    if (state.destination == RtfDestination::Picture || state.destination == RtfDestination::ObjectData)
      GatherHexDigits(*owner, run);
    else
      for (const char c : run) GatherChar(static_cast<u8>(c), false);
    return;
  }
  // Each character does what ParseRtfChar does with it, at its place in the input. The table row
  // and the character format that the first one settles stand for those after it, up to the halves
  // of a double-byte character, which go on their own; where a table may still open at a row's
  // end, every character goes on its own.
  // The last character may take the combining marks that follow the run (ParseRtfChar).
  const std::size_t ownEnd = MarkMayFollow() ? run.size() - 1 : run.size();
  bool settled = false;
  CharsetConverter* converter = nullptr;
  RtfOwnBytes* own = nullptr;
  for (std::size_t i = 0; i < run.size();) {
    const u8 c = static_cast<u8>(run[i]);
    if (c < 0x20 && c != '\t') {
      ++i;
      continue;
    }
    if (leadByte >= 0 || (DoubleByteSet() != 0 && IsLeadByte(DoubleByteSet(), c)) || TableMayOpenAtRowEnd() ||
        PendingRowMayStart() || i == ownEnd) {
      Input.Seek(start + i + 1);
      ParseRtfChar(c, false);
      // After the last character the input stays where its marks, if any, left it.
      if (i + 1 < run.size()) Input.Seek(start + run.size());
      settled = false;
      ++i;
      continue;
    }
    if (!settled) {
      Input.Seek(start + i + 1);
      EnsureTableRow();
      Input.Seek(start + run.size());
      FormatText();
      converter = FontCharset != nullptr ? FontCharset : state.codePage;
      own = &OwnBytesOf(converter);
      settled = true;
    }
    // Once the script is Latin, a character of no script leaves it as it is.
    if (own->own[c] && WantedScript == ScriptLatin) {
      const std::size_t end =
          i + 1 + ByteRunLength(std::span(reinterpret_cast<const u8*>(run.data()) + i + 1, ownEnd - i - 1), own->own);
      CharacterRun(*this, run.substr(i, end - i));
      // Text often goes on in escaped letters after the run.
      if (end == run.size()) PutEscapedLetters(converter);
      i = end;
      continue;
    }
    if (c >= 0x80 && UnreadableBytes()) PutUnreadableCharacter();
    else PutRtfCharacter(c == '\t' ? ' ' : c, converter);
    ++i;
  }
}

RtfOwnBytes& RtfReader::OtherOwnBytes(const CharsetConverter* converter) {
  for (std::size_t entry = 0; entry < ownBytes.size(); ++entry) {
    if (!ownBytes[entry].filled || ownBytes[entry].converter != converter) continue;
    lastOwnBytes = entry;
    return ownBytes[entry];
  }
  lastOwnBytes = nextOwnBytes;
  RtfOwnBytes& bytes = ownBytes[nextOwnBytes];
  nextOwnBytes = (nextOwnBytes + 1) % ownBytes.size();
  bytes.filled = true;
  bytes.converter = converter;
  for (u16 c = 0; c < 0x80; ++c) bytes.own[c] = IsOwnLatexChar(c) && (converter == nullptr || converter->ConvertCode(c) == c);
  bytes.letters.Forget();
  return bytes;
}

void RtfReader::PutEscapedLetters(CharsetConverter* converter, bool ownAlone) {
  const std::span<const u8> bytes = Input.Bytes();
  std::size_t at = static_cast<std::size_t>(Input.Position());
  if (at == bytes.size() ||
      (!ownAlone && (bytes.size() - at < 4 || bytes[at] != '\\' || bytes[at + 1] != '\''))) return;
  // What ParseRtfRun and ParseRtfChar settle once for a run holds for every character after it that
  // no token comes between; a character they would take on its own ends the stretch.
  if (substitutesLeft != 0 || leadByte >= 0 || DoubleByteSet() != 0 || UnreadableBytes() ||
      WantedScript != ScriptLatin || LineEnvelope == Envelope::TabLine || TableMayOpenAtRowEnd() ||
      PendingRowMayStart())
    return;
  RtfOwnBytes& own = OwnBytesOf(converter);
  std::array<u16, 256> units;
  std::size_t count = 0, letters = 0;
  std::size_t last = 0;  // the input bytes of the unit taken last
  while (count < units.size() && at < bytes.size()) {
    const u8 b = bytes[at];
    if (own.own[b]) {
      units[count++] = b;
      ++at;
      last = 1;
      continue;
    }
    if (b != '\\' || bytes.size() - at < 4 || bytes[at + 1] != '\'') break;
    const int high = RtfHexDigit(bytes[at + 2]), low = RtfHexDigit(bytes[at + 3]);
    if (high < 0 || low < 0) break;
    const auto c = static_cast<u8>(high << 4 | low);
    const auto internalOf = [&] { return converter != nullptr ? converter->ConvertCode(c) : u16{c}; };
    if (c < 0x80 || !own.letters.Kept(*this, c, internalOf)) break;
    units[count++] = c;
    ++letters;
    at += 4;
    last = 4;
  }
  if (letters == 0 && !ownAlone) return;
  Input.Seek(at);
  // The last character may take the combining marks that follow it (ParseRtfChar).
  if (count > 0 && MarkMayFollow()) {
    --count;
    Input.Seek(at - last);
  }
  if (count == 0) return;
  CharacterUnits(*this, std::span<const u16>(units.data(), count), own.letters.Forms());
}

void RtfReader::PutRtfCharacter(u16 code, CharsetConverter* converter) {
  CharacterStr(*this, TextCharToLatex(code, *this, converter).Text());
}

std::unique_ptr<DocumentReader> CreateRtfReader(const FormatInfo&) { return std::make_unique<RtfReader>(); }

void RegisterRtfAndTextReaders() {
  static ReaderRegistration rtf({"RTF", CheckRtf, CreateRtfReader, RtfOrder});
  static ReaderRegistration utf16le({"UNICODE", CheckUnicodeText, CreateUtf16LeReader, UnicodeTextOrder});
  static ReaderRegistration utf16be({"HIENDUNICODE", CheckUnicodeText, CreateUtf16BeReader, UnicodeTextOrder});
  static ReaderRegistration utf8({"UTF8", CheckUnicodeText, CreateUtf8Reader, UnicodeTextOrder});
  // Text without a byte-order mark: checks of their own for the same readers, when nothing else fits.
  static ReaderRegistration utf8Unmarked({"UTF8", CheckUtf8Text, nullptr, Utf8TextOrder});
  static ReaderRegistration utf16Unmarked({"UNICODE", CheckUtf16Text, nullptr, Utf16TextOrder});
}
