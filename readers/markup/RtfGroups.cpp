// The RTF groups with content of their own: font and colour tables, headers and footers, notes,
// index entries, bookmarks, field instructions, Unicode characters and table rows. A group's
// destination begins at its control word and ends at its closing brace (EndDestination).
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "charsets/CharsetConverter.h"
#include "charsets/latex/CharToLatex.h"
#include "core/AttributeStack.h"
#include "core/FeatureHandlers.h"
#include "core/FileUtils.h"
#include "core/HeaderFooterText.h"
#include "core/Labels.h"
#include "core/LineActions.h"
#include "core/NestedText.h"
#include "core/Notes.h"
#include "core/RunState.h"
#include "core/TableFile.h"
#include "core/Tables.h"
#include "core/TextHandlers.h"
#include "readers/markup/RtfReader.h"
#include "text/WindowsCharset.h"
#include "utils/CharClass.h"
#include "utils/UnicodeCompose.h"

namespace {

// Names gathered from a document (fonts, bookmarks, field instructions) are cut at this length;
// picture and object data are bounded by the input itself.
constexpr std::size_t MaxGatheredName = 4096;

std::string Trimmed(const std::string& text) {
  std::size_t first = 0, last = text.size();
  while (first < last && std::isspace(static_cast<unsigned char>(text[first])) != 0) ++first;
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])) != 0) --last;
  return text.substr(first, last - first);
}

// The converter of a font's character set; null for the document's own code page.
CharsetConverter* FontCodePage(const RtfFont& font) {
  if (font.charset == 2)
    if (CharsetConverter* symbols = SymbolFontConverter(font.name)) return symbols;
  if (CharsetConverter* converter = WindowsCharsetConverter(font.charset)) return converter;
  // Central European fonts of the older Windows name themselves so.
  const std::size_t n = font.name.size();
  if (n > 3 && font.name.compare(n - 3, 3, " CE") == 0) return GetCharsetConverter("cp1250TOinternal");
  return nullptr;
}

// The character sets of fonts whose code page the program has no table of, beyond the double-byte
// ones: the Macintosh's other than Roman (83 Hebrew ... 89 Cyrillic), Vietnamese, Baltic and Thai.
bool IsUnreadableCharset(i32 charset) {
  return (charset >= 83 && charset <= 89) || charset == 163 || charset == 186 || charset == 222;
}

// The words of a field instruction: runs between blanks, a quoted run one word without its quotes.
std::vector<std::string> InstructionWords(const std::string& text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) ++i;
    if (i == text.size()) break;
    std::string word;
    if (text[i] == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i) word += text[i];
      if (i < text.size()) ++i;
    } else {
      for (; i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) == 0; ++i) word += text[i];
    }
    words.push_back(word);
  }
  return words;
}

bool SameWord(const std::string& word, const char* upper) { return strcasecmp(word.c_str(), upper) == 0; }

// Whether a REF field shows what LaTeX's \ref can: a REF shows its bookmark's text unless a switch
// asks for the number of the paragraph it stands in (\n, \r, \w), and \ref prints a number only for a
// label where LaTeX numbers something (a note). Elsewhere the field's result stays: "See
// Introduction" rather than "See ".
bool ShowsNumber(const std::vector<std::string>& words, const std::unordered_set<std::string>& numbered) {
  if (!numbered.contains(Trimmed(words[1]))) return false;
  for (std::size_t i = 2; i < words.size(); ++i)
    if (SameWord(words[i], "\\n") || SameWord(words[i], "\\r") || SameWord(words[i], "\\w")) return true;
  return false;
}

}  // namespace

RtfGroup* RtfReader::Owner() {
  if (state.owner < 0 || static_cast<std::size_t>(state.owner) >= groups.size()) return nullptr;
  return &groups[static_cast<std::size_t>(state.owner)];
}

void RtfReader::BeginDestination(RtfDestination destination) {
  state.destination = destination;
  if (groups.empty()) {
    // A destination outside every group has nothing to end it: its data is not gathered.
    state.owner = -1;
    return;
  }
  state.owner = static_cast<i32>(groups.size()) - 1;
  groups.back().ends = destination;
}

void RtfReader::GatherChar(u8 c, bool hexEscaped) {
  RtfGroup* owner = Owner();
  if (owner == nullptr) return;
  switch (state.destination) {
    case RtfDestination::FontTable:
      if (c == ';') {
        EndFontEntry(*owner);
      } else if (owner->fontNumber >= 0 && owner->data.size() < MaxGatheredName) {
        owner->data += static_cast<char>(c);
      }
      return;
    case RtfDestination::ColourTable:
      if (c != ';') return;
      colours.push_back(owner->colourSeen ? owner->red << 16 | owner->green << 8 | owner->blue : 0);
      owner->colourSeen = false;
      return;
    case RtfDestination::Picture:
    case RtfDestination::ObjectData:
      if (!hexEscaped) GatherHexDigits(*owner, {reinterpret_cast<const char*>(&c), 1});
      return;
    case RtfDestination::FieldInstruction:
    case RtfDestination::Bookmark:
      if (owner->data.size() < MaxGatheredName) owner->data += static_cast<char>(c);
      return;
    default: return;
  }
}

void RtfReader::GatherHexDigits(RtfGroup& owner, std::string_view characters) {
  // A picture is hundreds of kilobytes of digits: its bytes are gathered a block at a time.
  std::array<char, 256> bytes;
  std::size_t count = 0;
  int pending = owner.pendingDigit;
  for (const char c : characters) {
    const int digit = RtfHexDigit(static_cast<u8>(c));
    if (digit < 0) continue;
    if (pending < 0) {
      pending = digit;
      continue;
    }
    bytes[count++] = static_cast<char>(pending << 4 | digit);
    pending = -1;
    if (count == bytes.size()) {
      owner.data.append(bytes.data(), count);
      count = 0;
    }
  }
  owner.data.append(bytes.data(), count);
  owner.pendingDigit = pending;
}

void RtfReader::RtfBinary(i32 count) {
  const u64 length = count > 0 ? static_cast<u64>(count) : 0;
  // \bin beyond the end of the input takes what is there.
  const u64 available = length < Input.Remaining() ? length : Input.Remaining();
  const ByteView bytes = Input.Sub(Input.Position(), available);
  Input.Skip(available);
  RtfGroup* owner = Owner();
  if (owner == nullptr || (state.destination != RtfDestination::Picture && state.destination != RtfDestination::ObjectData))
    return;
  owner->data.append(reinterpret_cast<const char*>(bytes.Bytes().data()), bytes.Size());
}

void RtfReader::EndDestination(RtfGroup& group) {
  switch (group.ends) {
    case RtfDestination::FontTable: EndFontEntry(group); break;
    case RtfDestination::Picture: WritePicture(group); break;
    case RtfDestination::ObjectData: ConvertObject(group); break;
    case RtfDestination::FieldInstruction: EndField(group); break;
    case RtfDestination::Bookmark: {
      const std::string name = Trimmed(group.data);
      if (name.empty() || !NestingAllowed(*this)) break;
      EnsureTableRow();
      NestedText label(*this, 0, Nesting::Keys);
      BeginLabel(*this);
      EscapeLabel(name.c_str(), TextStream);
      EndLabel(*this);
      label.Leave();
      // A label in a note's text takes the note's number; elsewhere the text LaTeX makes of a
      // document numbers nothing.
      if (group.saved.destination == RtfDestination::NoteText && numberedBookmarks.size() < MaxNumberedBookmarks)
        numberedBookmarks.insert(name);
      Describe("Label");
      break;
    }
    case RtfDestination::NoteText:
      if (group.note) group.note->End();
      Describe("Footnote");
      break;
    case RtfDestination::IndexEntry:
      AttrCloseTo(Attributes, TextStream, 0);
      EndIndexEntry(*this);
      if (group.text) group.text->Leave();
      Describe("Index");
      break;
    case RtfDestination::HeaderText:
      if (group.header) group.header->Close();
      Describe(group.footer ? "Footer" : "Header");
      break;
    default: break;
  }
}

void RtfReader::RtfColourTable() {
  colours.clear();
  BeginDestination(RtfDestination::ColourTable);
}

void RtfReader::RtfFontTable() { BeginDestination(RtfDestination::FontTable); }

bool RtfReader::InMainText() const {
  return state.destination == RtfDestination::Text && !table && NestingDepth == mainDepth;
}

void RtfReader::EndFontEntry(RtfGroup& group) {
  if (group.fontNumber >= 0) {
    RtfFont& font = fonts[group.fontNumber];
    font.name = Trimmed(group.data);
    if (!font.name.empty() && font.name.back() == ';') font.name.pop_back();
    font.charset = group.fontCharset;
    font.codePage = FontCodePage(font);
    font.doubleByte = font.codePage != nullptr ? 0 : DoubleByteSetOfCharset(font.charset);
    font.unreadable = font.codePage == nullptr && font.doubleByte == 0 && IsUnreadableCharset(font.charset);
    // A font whose character set says nothing of its code page may name the code page itself.
    if (font.codePage == nullptr && font.doubleByte == 0 && !font.unreadable && group.fontCodePage > 0) {
      const std::string number = std::to_string(group.fontCodePage);
      CharsetConverter* converter = GetCharsetConverter(("cp" + number + "TOinternal").c_str());
      if (converter->CodeCount() != 0) {
        font.codePage = converter;
      } else {
        font.doubleByte = DoubleByteSetOfCodePage(number);
        font.unreadable = font.doubleByte == 0;
      }
    }
  }
  group.fontNumber = -1;
  group.fontCharset = -1;
  group.fontCodePage = -1;
  group.data.clear();
}

u8 DoubleByteSetOfCodePage(std::string_view number) {
  if (number == "932" || number == "10001") return 128;
  if (number == "949" || number == "1361" || number == "10003") return 129;
  if (number == "936" || number == "10008") return 134;
  if (number == "950" || number == "10002") return 136;
  return 0;
}

u8 DoubleByteSetOfCharset(i32 charset) {
  switch (charset) {
    case 128:
    case 78: return 128;  // Shift-JIS, the Macintosh's Japanese
    case 129:
    case 130:
    case 79:
    case 82: return 129;  // Korean: Hangul and Johab
    case 134:
    case 80: return 134;
    case 136:
    case 81: return 136;
    default: return 0;
  }
}

void RtfReader::RtfSelectFont(i32 number) {
  if (state.destination == RtfDestination::FontTable) {
    RtfGroup* owner = Owner();
    if (owner == nullptr) return;
    if (owner->fontNumber >= 0) EndFontEntry(*owner);
    owner->fontNumber = number < 0 ? 0 : number;
    return;
  }
  const auto found = fonts.find(number);
  if (found == fonts.end()) {
    state.format.fontCharset = nullptr;
    state.doubleByteFont = 0;
    state.unreadableFont = false;
    return;
  }
  state.format.fontCharset = found->second.codePage;
  state.doubleByteFont = found->second.doubleByte;
  state.unreadableFont = found->second.unreadable;
  Describe("Font:%ld", static_cast<long>(number));
}

void RtfReader::RtfLanguage(i32 value) {
  switch (value) {
    case 1029:
      state.format.language = LanguageCode("CZ");
      if (!codePageChosen) {
        RtfCodePage("1250");
        codePageChosen = false;
      }
      break;
    case 1031: state.format.language = LanguageCode("DE"); break;
    case 1033: state.format.language = LanguageCode("US"); break;
    case 2057: state.format.language = LanguageCode("UK"); break;
    default: break;
  }
}

void RtfReader::RtfUnicodeChar(i32 value) {
  substitutesLeft = state.unicodeSkip;
  u16 code = static_cast<u16>(value < 0 ? value + 65536 : value);
  if (!InText()) {
    GatherChar(code < 0x80 ? static_cast<u8>(code) : '?', false);
    return;
  }
  // A character beyond 16 bits comes as two halves, and is one character not converted: the
  // internal code has none of them.
  const bool low = code >= 0xDC00 && code <= 0xDFFF;
  if (code >= 0xD800 && code <= 0xDBFF) return;
  EnsureTableRow();
  FormatText();
  if (IsSymbolFontChar(code) && IsSymbolFontConverter(FontCharset)) {
    PutRtfCharacter(code & 0xFF, FontCharset);
    return;
  }
  if (!low) code = static_cast<u16>(ComposeFollowingMarks(code, substitutesLeft));
  if (unicodeCharset == nullptr || low || (unicodeCharset->ConvertCode(code) == 0 && !HasUnicodeOnlyForm(code))) {
    // A character the internal code lacks (a Japanese letter) is one character not converted.
    ++ThisRun().UnconvertedCharCount;
    CharacterStr(*this, UnconvertedCharText);
    return;
  }
  PutRtfCharacter(code, unicodeCharset);
  // Substitutes that are plain characters, as nearly all are ("?"), are passed over at once, and the
  // text after them goes on as after a run, not token by token.
  while (substitutesLeft > 0 && Input.Has(1) && !StartsRtfToken(Input.Peek())) {
    Input.Skip(1);
    --substitutesLeft;
  }
  PutEscapedLetters(FontCharset != nullptr ? FontCharset : state.codePage, true);
}

bool RtfReader::WordUMayFollow(i32 substitutes) const {
  // Nearly always the substitutes are plain characters, and a blank, a brace or a word of another
  // name follows them: a look at the bytes tells. Escapes among the substitutes are left to the
  // tokens.
  const std::span<const u8> rest = Input.Bytes().subspan(static_cast<std::size_t>(Input.Position()));
  std::size_t at = 0;
  i32 left = substitutes;
  for (; at < rest.size(); ++at) {
    if (rest[at] == '\r' || rest[at] == '\n') continue;
    if (left == 0 || StartsRtfToken(rest[at])) break;
    --left;
  }
  // A brace, a character after the substitutes or the end: no word follows.
  if (at + 1 >= rest.size() || rest[at] != '\\') return false;
  if (IsAlpha(rest[at + 1])) return rest[at + 1] == 'u';
  // An escape or a control symbol may be one more substitute.
  return left > 0;
}

bool RtfReader::MarkFollows(std::span<const u8> rest) const {
  std::size_t at = 0;
  while (at < rest.size() && (rest[at] == '\r' || rest[at] == '\n')) ++at;
  if (rest.size() - at < 3 || rest[at] != '\\' || rest[at + 1] != 'u') return false;
  // Only a combining diacritic composes (ComposeWithMark): \u8364 after a letter leaves it as it is,
  // and the letter goes with the characters before it.
  u32 value = 0;
  std::size_t digits = at + 2;
  for (; digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9' && value <= 0x36F; ++digits)
    value = value * 10 + (rest[digits] - '0');
  return digits > at + 2 && IsCombiningDiacritic(value) && !(digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9');
}

u32 RtfReader::ComposeFollowingMarks(u32 letter, i32 substitutes) {
  if (unicodeCharset == nullptr || !WordUMayFollow(substitutes)) return letter;
  for (;;) {
    const u64 at = Input.Position();
    RtfToken token = ReadRtfToken(Input);
    for (i32 left = substitutes; token.kind == RtfTokenKind::LineEnd || (left > 0 && IsUnicodeSubstitute(token.kind));
         token = ReadRtfToken(Input))
      if (token.kind != RtfTokenKind::LineEnd) --left;
    const u32 composed = token.kind == RtfTokenKind::Word && token.Keyword() == "u" && token.hasParam
                             ? ComposeWithMark(letter, static_cast<u32>(token.param))
                             : 0;
    // A composition the internal code has no character for leaves the mark to stand on its own.
    if (composed == 0 || composed > 0xFFFF ||
        (unicodeCharset->ConvertCode(static_cast<u16>(composed)) == 0 && !HasUnicodeOnlyForm(static_cast<u16>(composed)))) {
      Input.Seek(at);
      return letter;
    }
    letter = composed;
    substitutes = state.unicodeSkip;
    substitutesLeft = substitutes;
  }
}

void RtfReader::RtfHeaderFooter(int kind, int occurrence) {
  // The document's own text, or a table's cell there.
  if (state.destination != RtfDestination::Text || NestingDepth != mainDepth + (table ? 1 : 0) || groups.empty() ||
      !NestingAllowed(*this)) {
    state.destination = RtfDestination::Skip;
    return;
  }
  RtfGroup& group = groups.back();
  group.footer = kind == FooterA;
  group.header = std::make_unique<HeaderFooterText>(*this, kind, occurrence, HeaderFooterText::Layout::InLine);
  formatDirty = true;
  BeginDestination(RtfDestination::HeaderText);
  // The header's paragraphs are its own, not the body's around it.
  state.justification = -1;
}

void RtfReader::AlignHeaderText() {
  RtfGroup* owner = Owner();
  if (owner == nullptr || !owner->header) return;
  owner->header->Align(JustificationEnvelope(state.justification));
}

void RtfReader::RtfFootnote() {
  if (!InText() || state.destination == RtfDestination::IndexEntry || groups.empty() || !NestingAllowed(*this)) {
    state.destination = RtfDestination::Skip;
    return;
  }
  // "\ftnalt" right after the word makes the note an endnote: the word is read only where it stands.
  constexpr std::string_view Alternate = "\\ftnalt";
  const std::span<const u8> rest = Input.Bytes().subspan(static_cast<std::size_t>(Input.Position()));
  const bool endnote = rest.size() >= Alternate.size() &&
                       std::string_view(reinterpret_cast<const char*>(rest.data()), Alternate.size()) == Alternate &&
                       (rest.size() == Alternate.size() || !IsAlpha(rest[Alternate.size()]));
  if (endnote) ReadRtfToken(Input);
  EnsureTableRow();
  groups.back().note = std::make_unique<Note>(*this, endnote ? NoteKind::Endnote : NoteKind::Footnote);
  formatDirty = true;
  BeginDestination(RtfDestination::NoteText);
}

void RtfReader::RtfIndexEntry() {
  if (!InText() || state.destination == RtfDestination::IndexEntry || groups.empty() || !NestingAllowed(*this)) {
    state.destination = RtfDestination::Skip;
    return;
  }
  EnsureTableRow();
  groups.back().text = std::make_unique<NestedText>(*this, NestedText::EmptyAttributes, Nesting::Text);
  BeginIndexEntry(*this);
  BeginDestination(RtfDestination::IndexEntry);
}

void RtfReader::RtfBookmark() {
  if (InText() && state.destination != RtfDestination::IndexEntry) BeginDestination(RtfDestination::Bookmark);
  else state.destination = RtfDestination::Skip;
}

void RtfReader::RtfFieldInstruction() {
  if (InText() && state.destination != RtfDestination::IndexEntry) BeginDestination(RtfDestination::FieldInstruction);
  else state.destination = RtfDestination::Skip;
}

void RtfReader::EndField(RtfGroup& group) {
  const std::vector<std::string> words = InstructionWords(group.data);
  if (words.empty()) return;
  bool converted = false;
  if (SameWord(words[0], "PAGE")) {
    // The page number Word showed stays where it was written; a field without it shows the page's.
    if (!FieldResultHasText()) {
      EnsureTableRow();
      FormatText();
      InsertPageNumber(*this);
      converted = true;
    }
  } else if (words.size() < 2) {
    return;
  } else if (SameWord(words[0], "SYMBOL")) {
    const long number = std::strtol(words[1].c_str(), nullptr, 0);
    CharsetConverter* converter = FontCharset != nullptr ? FontCharset : state.codePage;
    for (std::size_t i = 2; i + 1 < words.size(); ++i) {
      if (words[i] != "\\f") continue;
      std::string name;
      for (char c : words[i + 1]) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      CharsetConverter* font = GetCharsetConverter((name + "TOinternal").c_str());
      if (font->CodeCount() != 0) converter = font;
    }
    if (number > 0 && number <= 0xFFFF) {
      EnsureTableRow();
      FormatText();
      PutRtfCharacter(static_cast<u16>(number), converter);
      converted = true;
    }
  } else if (SameWord(words[0], "PAGEREF") || (SameWord(words[0], "REF") && ShowsNumber(words, numberedBookmarks))) {
    EnsureTableRow();
    FormatText();
    BeginReference(*this, SameWord(words[0], "REF") ? ReferenceKind::Number : ReferenceKind::Page);
    EscapeLabel(words[1].c_str(), TextStream);
    EndReference(*this);
    converted = true;
  }
  if (converted && state.field >= 0 && static_cast<std::size_t>(state.field) < groups.size())
    groups[static_cast<std::size_t>(state.field)].converted = true;
}

bool RtfReader::FieldResultHasText() const {
  // The result follows the instruction's group, in a group of its own: a bounded look at it, which
  // ends at its first character.
  constexpr u64 MaxLook = 1024;
  ByteView ahead = Input;
  const u64 end = ahead.Position() + MaxLook;
  RtfToken token = ReadRtfToken(ahead);
  while (token.kind == RtfTokenKind::LineEnd) token = ReadRtfToken(ahead);
  if (token.kind != RtfTokenKind::GroupOpen) return false;
  token = ReadRtfToken(ahead);
  if (token.kind != RtfTokenKind::Word || token.Keyword() != "fldrslt") return false;
  for (int depth = 1; depth > 0 && !ahead.AtEnd();) {
    if (ahead.Position() >= end) return true;
    token = ReadRtfToken(ahead);
    switch (token.kind) {
      case RtfTokenKind::GroupOpen: ++depth; break;
      case RtfTokenKind::GroupClose: --depth; break;
      case RtfTokenKind::Char:
        if (token.byte > ' ') return true;
        break;
      case RtfTokenKind::Hex: return true;
      case RtfTokenKind::Word:
        if (token.Keyword() == "u" || token.Keyword() == "chpgn") return true;
        break;
      default: break;
    }
  }
  return false;
}

void RtfReader::RtfListText() {
  // The label's own group, converted where its paragraph's text begins.
  if (writingListLabel) return;
  if (!InText() || groups.empty()) {
    state.destination = RtfDestination::Skip;
    return;
  }
  // A label whose paragraph had no text stands on its own.
  WriteListLabel();
  listLabel = {true, groups.back().begin, state.destination, NestingDepth};
  state.destination = RtfDestination::Skip;
}

void RtfReader::WriteListLabel() {
  if (!listLabel.pending || state.destination != listLabel.destination || NestingDepth != listLabel.nestingDepth ||
      groups.size() + 1 >= MaxRtfGroupDepth)
    return;
  listLabel.pending = false;
  // The group is read again from its brace on, as a group of the paragraph's text, and the input
  // goes on where it stood.
  const u64 resume = Input.Position();
  const std::size_t depth = groups.size();
  Input.Seek(listLabel.begin);
  writingListLabel = true;
  PushRtfState();
  while (groups.size() > depth && !Input.AtEnd()) {
    const RtfToken token = ReadRtfToken(Input);
    if (token.kind == RtfTokenKind::End || !ProcessRtfToken(token)) break;
  }
  while (groups.size() > depth) PopRtfState();
  writingListLabel = false;
  Input.Seek(resume);
}

void RtfReader::RtfParagraph() {
  // A paragraph of its label alone.
  WriteListLabel();
  if (writingListLabel) return;
  // An empty paragraph of a table's cell begins its row.
  if (state.inTableParagraph && PendingRowMayStart()) StartPendingRow();
  if (InMainText()) {
    if (LineState != LineStatus::Empty) EndParagraph(*this, 'h');
    EndParagraph(*this, 'h');
  } else if (InText()) {
    // Inside a note, a header, an index entry or a table cell a paragraph is a blank.
    if (table && state.destination == RtfDestination::Text && rowEnded && !state.inTableParagraph) {
      CloseTableBeforeParagraph();
      return RtfParagraph();
    }
    FormatText();
    CharacterStr(*this, " ");
  }
}

void RtfReader::RtfParagraphDefault() {
  // The label's \pard belongs to no paragraph of its own.
  if (writingListLabel) return;
  state.inTableParagraph = false;
  if (pendingRow) pendingRowPard = true;
  state.justification = -1;
  if (!InMainText()) return;
  if (LineState == LineStatus::HasText) EndParagraph(*this, 'h');
  EndParagraphLayout(*this);
}

// Tables: a row definition (\trowd ... \cellx) comes before the cells of its row or among them, each
// cell ends with \cell and the row with \row. The table is open from its first row until text that
// stands outside a table paragraph; each row's definition may give it another number of columns,
// which starts a new table.
namespace {

// The columns a row definition gives: its \cellx words up to the first word that is not part of
// the definition. The look ahead stops at a bounded distance, so that a definition that never ends
// is not read again and again.
struct RowDefinition {
  int columns = 0;
  TablePlacement placement = TablePlacement::Left;
  i32 left = 0;  // \trleft: where the row begins
  std::vector<i32> edges;
};

constexpr float MillimetresPerTwip = 25.4f / 1440.0f;

// The columns' widths from the cells' right edges (twips from the margin); an edge that does not
// lie right of the one before gives a column whose width its text decides.
void ColumnWidths(const RowDefinition& row, std::vector<TableColumn>& columns) {
  i64 before = row.left;
  for (std::size_t i = 0; i < columns.size() && i < row.edges.size(); ++i) {
    const i64 width = static_cast<i64>(row.edges[i]) - before;
    columns[i].width = width > 0 ? static_cast<float>(width) * MillimetresPerTwip : 0.0f;
    before = std::max<i64>(before, row.edges[i]);
  }
}

constexpr u64 MaxRowLookAhead = 1 << 16;

// Where the definition of the row that the input is in begins, when it stands at the row's end:
// the first \trowd before \row, those of the tables inside its cells (\nesttableprops) passed by.
// The input is left where the search stopped.
bool FindDefinitionAtRowEnd(ByteView& input) {
  const u64 end = input.Position() + MaxRowLookAhead;
  int depth = 0;
  int nestedFrom = -1;  // the depth of the group of a nested table's properties
  while (!input.AtEnd() && input.Position() < end) {
    const u64 at = input.Position();
    const RtfToken t = ReadRtfToken(input);
    if (t.kind == RtfTokenKind::GroupOpen) ++depth;
    if (t.kind == RtfTokenKind::GroupClose && --depth < nestedFrom) nestedFrom = -1;
    if (t.kind != RtfTokenKind::Word || nestedFrom >= 0) continue;
    const std::string_view w = t.keyword;
    if (w == "nesttableprops") nestedFrom = depth;
    if (w == "row") return false;
    if (w == "trowd") {
      input.Seek(at);
      return true;
    }
  }
  return false;
}

TableFormat FormatOf(const RowDefinition& row) {
  TableFormat format;
  format.fitToLine = true;
  format.placement = row.placement;
  format.columns.resize(static_cast<std::size_t>(row.columns));
  ColumnWidths(row, format.columns);
  return format;
}

RowDefinition ReadRowDefinition(ByteView input) {
  RowDefinition row;
  const u64 end = input.Position() + MaxRowLookAhead;
  while (!input.AtEnd() && input.Position() < end) {
    const RtfToken t = ReadRtfToken(input);
    if (t.kind == RtfTokenKind::Char || t.kind == RtfTokenKind::Hex || t.kind == RtfTokenKind::GroupClose) break;
    if (t.kind != RtfTokenKind::Word) continue;
    const std::string_view w = t.keyword;
    if (w == "row" || w == "par" || w == "pard" || w == "intbl" || w == "cell" || w == "trowd") break;
    if (w == "cellx" && row.columns < 64) {
      ++row.columns;
      row.edges.push_back(t.param);
    }
    if (w == "trleft" && row.columns == 0) row.left = t.param;
    if (w == "trqc") row.placement = TablePlacement::Centred;
    if (w == "trqr") row.placement = TablePlacement::FlushRight;
  }
  return row;
}

}  // namespace

void RtfReader::RtfTableRowDefinition() {
  if (state.destination != RtfDestination::Text || NestingDepth > mainDepth + (table ? 1 : 0)) return;
  if (table && !rowEnded) return;  // a row's definition repeated among its cells
  const RowDefinition row = ReadRowDefinition(Input);
  if (row.columns == 0) return;
  // The row begins with its cells' text: a paragraph outside the table may still come before it.
  pendingRow = std::make_unique<TableFormat>(FormatOf(row));
  pendingRowPard = false;
}

void RtfReader::StartRowOfCell() {
  // A cell is the table's, whatever its paragraph says.
  if (!pendingRow) return;
  pendingRowPard = false;
  StartPendingRow();
}

void RtfReader::StartPendingRow() {
  if (!PendingRowMayStart()) return;
  const std::unique_ptr<TableFormat> format = std::move(pendingRow);
  if (table && static_cast<int>(format->columns.size()) != tableColumns) CloseTable();
  if (table) {
    rowEnded = false;
    TableRow(*this, RuleSingle);
    cellIndex = 0;
    return;
  }
  if (!NestingAllowed(*this)) return;
  OpenRtfTable(std::move(*format));
}

void RtfReader::OpenRtfTable(TableFormat format) {
  const int columns = static_cast<int>(format.columns.size());
  table = std::make_unique<Table>(*this, std::move(format));
  tableColumns = columns;
  cellIndex = 0;
  rowEnded = false;
  TableRow(*this, RuleSingle);
  formatDirty = true;
  Describe("trowd");
}

void RtfReader::OpenTableFromRowEnd() {
  if (!TableMayOpenAtRowEnd() || Input.Position() < rowSearchEnd || !NestingAllowed(*this)) return;
  ByteView ahead = Input;
  if (!FindDefinitionAtRowEnd(ahead)) {
    rowSearchEnd = ahead.Position();
    return;
  }
  // Found or not, the bytes up to the definition are searched once: a table that closes before it
  // and paragraphs that reopen it do not read them again.
  rowSearchEnd = ahead.Position() + 1;
  ReadRtfToken(ahead);  // \trowd
  const RowDefinition row = ReadRowDefinition(ahead);
  if (row.columns == 0) return;
  OpenRtfTable(FormatOf(row));
}

void RtfReader::RtfEscapedLineEnd(u8 c) {
  // \'0d\'0a is one line end.
  const std::span<const u8> rest = Input.Rest().Bytes();
  if (c == '\r' && rest.size() >= 4 && rest[0] == '\\' && rest[1] == '\'' && rest[2] == '0' && (rest[3] | 0x20) == 'a')
    Input.Skip(4);
  EnsureTableRow();
  formatDirty = true;
  if (InMainText()) {
    EndParagraph(*this, 'h');
    return;
  }
  FormatText();
  if (table && state.destination == RtfDestination::Text && LineEnvelope == Envelope::TableRow) HardReturn(*this);
  else CharacterStr(*this, " ");
  formatDirty = true;
}

void RtfReader::RtfNestedRow() {
  if (!InText()) return;
  FormatText();
  if (table && LineEnvelope == Envelope::TableRow) HardReturn(*this);
  else CharacterStr(*this, " ");
}

void RtfReader::SettleRowBeforeText() {
  StartPendingRow();
  OpenTableFromRowEnd();
  if (table && state.destination == RtfDestination::Text && rowEnded) {
    if (!state.inTableParagraph) {
      CloseTableBeforeParagraph();
    } else {
      rowEnded = false;
      TableRow(*this, RuleSingle);
      cellIndex = 0;
    }
  }
  // Text begins here: the list label before it comes first.
  WriteListLabel();
}

void RtfReader::RtfCell() {
  if (!InText()) return;
  StartRowOfCell();
  OpenTableFromRowEnd();
  if (!table || state.destination != RtfDestination::Text) {
    FormatText();
    CharacterStr(*this, " ");
    return;
  }
  EnsureTableRow();
  if (!table) return;
  // A row with more cells than its definition has columns keeps the rest in its last cell.
  if (cellIndex + 1 < tableColumns) {
    EndCellAndBeginNext(*this);
    ++cellIndex;
  } else {
    CharacterStr(*this, " ");
  }
  formatDirty = true;
}

void RtfReader::RtfRow() {
  StartRowOfCell();
  if (!table || state.destination != RtfDestination::Text) {
    if (InText()) {
      FormatText();
      CharacterStr(*this, " ");
    }
    return;
  }
  EnsureTableRow();
  rowEnded = true;
}

void RtfReader::CloseTableBeforeParagraph() {
  CloseTable();
  // The paragraph's alignment, given while the table was still open, holds from here, unless the
  // lines after the table stand in it already.
  if (state.justification >= 0 && JustificationEnvelope(state.justification) != LineEnvelope)
    Justify(*this, state.justification);
}

void RtfReader::CloseTable() {
  if (!table) return;
  EndTable(*this);
  table->Close();
  table.reset();
  rowEnded = false;
  tableColumns = 0;
  formatDirty = true;
}
