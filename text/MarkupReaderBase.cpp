#include "text/MarkupReaderBase.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "charsets/CharsetConverter.h"
#include "text/NamedEntities.h"
#include "text/TextCharset.h"
#include "utils/ByteRuns.h"

namespace {

bool IsWhite(i32 c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

bool IsEntityNameChar(i32 c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#';
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameWithoutCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// The bytes that end a tag's name: '>', '/' and white space.
constexpr std::array<bool, 256> NameStops = [] {
  std::array<bool, 256> stops{};
  for (const char c : std::string_view(">/ \t\r\n\v\f")) stops[static_cast<u8>(c)] = true;
  return stops;
}();

bool IsUtf16(TextEncoding encoding) { return encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE; }

}  // namespace

void AppendUtf8(std::string& text, i32 c) {
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | c >> 6);
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | c >> 12);
    text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | c >> 18);
    text += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void MarkupReaderBase::BindMarkup(ByteView input) {
  TextCharset charset{TextEncoding::SingleByte, IdentityConverter(), DynString()};
  byteOrderMark_ = true;
  const std::span<const u8> bytes = input.Bytes();
  u64 skip = 0;
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    charset = UnicodeCharset(TextEncoding::Utf8);
    skip = 3;
  } else if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    charset = UnicodeCharset(TextEncoding::Utf16LE);
    skip = 2;
  } else if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
    charset = UnicodeCharset(TextEncoding::Utf16BE);
    skip = 2;
  } else {
    byteOrderMark_ = false;
  }
  CharReader = TextReader(input, charset);
  CharReader.Bytes().Seek(skip);
  TokenText.clear();
  TagAttributes.clear();
  declaredEntities_.clear();
  cdataResumeAt_ = UINT64_MAX;
  TokenKind = MarkupTokenKind::End;
}

bool MarkupReaderBase::SelectCharset(std::string_view name) {
  while (!name.empty() && IsWhite(name.front())) name.remove_prefix(1);
  if (byteOrderMark_) return true;
  const std::string given(name);
  TextCharset charset;
  // Macintosh documents name their code page "macintosh"; its table is Mac OS Roman's.
  if (SameWithoutCase(name, "macintosh") || SameWithoutCase(name, "x-mac-roman")) {
    charset.ConverterName = "MacRomanTOinternal";
    charset.Converter = GetCharsetConverter(charset.ConverterName.Text());
  } else {
    charset = CharsetByName(given.c_str());
  }
  charsetName_ = charset.ConverterName;
  CharReader.Select(charset);
  return charset.Known();
}

inline i32 MarkupReaderBase::MarkupChar() {
  if (IsUtf16(CharReader.Encoding())) return CharReader.Next();
  ByteView& bytes = CharReader.Bytes();
  return bytes.AtEnd() ? -1 : bytes.U8();
}

void MarkupReaderBase::Append(std::string& text, i32 c, std::size_t limit) {
  if (text.size() >= limit) return;
  if (c >= 0x80 && IsUtf16(CharReader.Encoding()))
    AppendUtf8(text, c);
  else
    text += static_cast<char>(c);
}

MarkupTokenKind MarkupReaderBase::ReadMarkupToken(bool upper) {
  TagAttributes.clear();
  TokenText.clear();
  if (CharReader.Position() == cdataResumeAt_) {
    ReadCData(true);
    return TokenKind;
  }
  const i32 c = CharReader.Next();
  TokenChar = c;
  if (c < 0) {
    TokenKind = MarkupTokenKind::End;
  } else if (c > 255) {
    TokenKind = MarkupTokenKind::WideCharacter;
    AppendUtf8(TokenText, c);
  } else if (c == '<' && OpensTag()) {
    ReadTag(upper);
  } else if (c == '&') {
    ReadEntity();
  } else {
    TokenKind = MarkupTokenKind::Character;
    if (c != 0) TokenText += static_cast<char>(c);
  }
  return TokenKind;
}

std::string_view MarkupReaderBase::PlainBytesAhead(std::span<const bool, 256> plain, std::size_t limit) {
  if (IsUtf16(CharReader.Encoding())) return {};
  const u64 at = CharReader.Position();
  // A cut CDATA section goes on where the last piece ended: no run may step over that.
  if (cdataResumeAt_ >= at) limit = static_cast<std::size_t>(std::min<u64>(limit, cdataResumeAt_ - at));
  const std::span<const u8> rest = CharReader.Bytes().Bytes().subspan(static_cast<std::size_t>(at));
  std::size_t length = ByteRunLength(rest.first(std::min(limit, rest.size())), plain);
  // The last character goes on its own when a combining mark of UTF-8 may follow it: the two are
  // read as the one character they compose to.
  if (length > 0 && CharReader.Encoding() == TextEncoding::Utf8 && length < rest.size() &&
      (rest[length] == 0xCC || rest[length] == 0xCD))
    --length;
  return {reinterpret_cast<const char*>(rest.data()), length};
}

std::string_view MarkupReaderBase::TokenAndPlainBytesAhead(std::span<const bool, 256> plain, std::size_t limit) {
  const u64 at = CharReader.Position();
  if (TokenKind != MarkupTokenKind::Character || IsUtf16(CharReader.Encoding()) || at == 0 || limit == 0) return {};
  const std::span<const u8> bytes = CharReader.Bytes().Bytes();
  if (at > bytes.size() || bytes[at - 1] != TokenChar) return {};
  const std::string_view ahead = PlainBytesAhead(plain, limit - 1);
  return {reinterpret_cast<const char*>(bytes.data()) + at - 1, ahead.size() + 1};
}

i32 MarkupReaderBase::PeekMarkupChar() {
  const u64 at = CharReader.Position();
  const i32 next = MarkupChar();
  CharReader.Bytes().Seek(at);
  return next;
}

bool MarkupReaderBase::OpensTag() {
  // A '<' before anything but a name, '/', '!' or '?' is text ("a < b").
  const i32 next = PeekMarkupChar();
  return (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || next == '/' || next == '!' || next == '?';
}

void MarkupReaderBase::SkipRawTextTo(std::string_view name) {
  for (;;) {
    const u64 at = CharReader.Position();
    const i32 c = MarkupChar();
    if (c < 0) return;
    if (c != '<') continue;
    const u64 after = CharReader.Position();
    bool matches = MarkupChar() == '/';
    for (std::size_t i = 0; matches && i < name.size(); ++i) {
      const i32 d = MarkupChar();
      matches = d >= 0 && d < 0x80 && Lower(static_cast<char>(d)) == Lower(name[i]);
    }
    if (matches) {
      CharReader.Bytes().Seek(at);
      return;
    }
    CharReader.Bytes().Seek(after);
  }
}

bool MarkupReaderBase::ReadByteTag(bool upper) {
  ByteView& bytes = CharReader.Bytes();
  const std::span<const u8> input = bytes.Bytes();
  const auto at = static_cast<std::size_t>(bytes.Position());
  const bool endTag = at < input.size() && input[at] == '/';
  const std::size_t start = at + (endTag ? 1 : 0);
  if (start >= input.size() || !((input[start] >= 'a' && input[start] <= 'z') || (input[start] >= 'A' && input[start] <= 'Z')))
    return false;
  std::size_t stop = start;
  while (stop < input.size() && !NameStops[input[stop]]) ++stop;
  // What ends the name: the end of the input closes the tag as if '>' followed.
  std::size_t after = stop;
  bool empty = false;
  bool attributes = false;
  if (stop < input.size()) {
    if (input[stop] == '>') {
      after = stop + 1;
    } else if (IsWhite(input[stop])) {
      after = stop + 1;
      attributes = true;
    } else if (stop + 1 < input.size() && input[stop + 1] == '>') {
      after = stop + 2;  // "<br/>": the slash closes the element
      empty = true;
    } else {
      return false;
    }
  }
  // "<" or "</", the name as far as it is kept, and ">".
  char text[MaxMarkupName + 1];
  std::size_t length = 0;
  text[length++] = '<';
  if (endTag) text[length++] = '/';
  const std::size_t kept = std::min(stop - start, MaxMarkupName - length);
  const u8* name = input.data() + start;
  if (upper)
    for (std::size_t i = 0; i < kept; ++i) text[length + i] = Upper(static_cast<char>(name[i]));
  else
    std::memcpy(text + length, name, kept);
  length += kept;
  text[length++] = '>';
  TokenText.assign(text, length);
  TokenKind = endTag ? MarkupTokenKind::EndTag : empty ? MarkupTokenKind::EmptyElement : MarkupTokenKind::StartTag;
  bytes.Seek(after);
  if (attributes) ReadAttributes();
  return true;
}

void MarkupReaderBase::ReadTag(bool upper) {
  TokenKind = MarkupTokenKind::StartTag;
  // Nearly every tag: its name, then '>', its attributes or "/>".
  if (!IsUtf16(CharReader.Encoding()) && ReadByteTag(upper)) return;
  TokenText = "<";
  i32 c = MarkupChar();
  if (c == '/') {
    TokenKind = MarkupTokenKind::EndTag;
    TokenText += '/';
    c = MarkupChar();
  }
  // A name that begins with a letter, as nearly every one does, is no declaration, comment or CDATA
  // section: its bytes up to a blank, '/' or '>' are taken at once.
  if (((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) && !IsUtf16(CharReader.Encoding())) {
    ByteView& bytes = CharReader.Bytes();
    const u64 start = bytes.Position() - 1;
    const std::span<const u8> rest = bytes.Bytes().subspan(static_cast<std::size_t>(start));
    std::size_t length = 0;
    while (length < rest.size() && rest[length] != '>' && rest[length] != '/' && !IsWhite(rest[length])) ++length;
    const std::size_t kept = std::min(length, MaxMarkupName - std::min(TokenText.size(), MaxMarkupName));
    const std::size_t named = TokenText.size();
    TokenText.append(reinterpret_cast<const char*>(rest.data()), kept);
    if (upper)
      for (std::size_t i = named; i < TokenText.size(); ++i) TokenText[i] = Upper(TokenText[i]);
    bytes.Seek(start + length);
    c = MarkupChar();
  }
  for (; c >= 0; c = MarkupChar()) {
    if (c == '>') break;
    if (IsWhite(c)) {
      TokenText += '>';
      ReadAttributes();
      return;
    }
    // "<br/>": the slash closes the element rather than belonging to its name.
    if (c == '/' && TokenText.size() > 1 && CharReader.Bytes().Peek() == '>' && !IsUtf16(CharReader.Encoding())) {
      MarkupChar();
      if (TokenKind == MarkupTokenKind::StartTag) TokenKind = MarkupTokenKind::EmptyElement;
      break;
    }
    Append(TokenText, upper && c < 0x80 ? Upper(static_cast<char>(c)) : c, MaxMarkupName);
    if (SameWithoutCase(TokenText, "<!DOCTYPE") && IsWhite(PeekMarkupChar()) && HasInternalSubset()) {
      ReadDoctype();
      return;
    }
    // A comment begins with "<!--", whatever follows: "<!--[if gte mso 9]>" is one too.
    if (TokenText == "<!--") {
      ReadComment();
      return;
    }
    if (c == '[' && TokenText == "<![CDATA[") {
      ReadCData(false);
      return;
    }
  }
  // The end of the input closes an open tag as if '>' followed.
  TokenText += '>';
}

void MarkupReaderBase::ReadAttributes() {
  if (!IsUtf16(CharReader.Encoding())) {
    ReadByteAttributes();
    return;
  }
  i32 c = MarkupChar();
  for (;;) {
    while (IsWhite(c)) c = MarkupChar();
    if (c < 0 || c == '>') return;
    MarkupAttribute pair;
    // A key runs to '=', '>' or white space; "nowrap align=center" is two attributes.
    while (c > 0 && c != '=' && c != '>' && !IsWhite(c)) {
      Append(pair.key, c, MaxMarkupName);
      c = MarkupChar();
    }
    if (c <= 0) return;  // a key cut off by the end or a NUL byte is dropped, and the tag ends
    while (IsWhite(c)) c = MarkupChar();
    bool ended = false;
    if (c == '=') {
      c = MarkupChar();
      while (IsWhite(c)) c = MarkupChar();
      if (c == '"' || c == '\'') {
        const i32 quote = c;
        for (c = MarkupChar(); c >= 0 && c != quote; c = MarkupChar()) {
          if (c == 0) break;
          Append(pair.value, c, MaxAttributeValue);
        }
        if (c == 0) ended = true;
        c = c < 0 ? c : MarkupChar();
      } else {
        for (; c > 0 && c != '>' && !IsWhite(c); c = MarkupChar()) Append(pair.value, c, MaxAttributeValue);
        if (c == 0) ended = true;
      }
    }
    if (c == '>') ended = true;
    if (pair.key == "/" && pair.value.empty() && c == '>') {
      if (TokenKind == MarkupTokenKind::StartTag) TokenKind = MarkupTokenKind::EmptyElement;
      return;
    }
    if (pair.value.find('&') != std::string::npos) pair.value = AttributeValue(pair.value);
    if (TagAttributes.size() < MaxAttributes) TagAttributes.push_back(std::move(pair));
    if (ended || c < 0) return;
  }
}

// The same over single bytes, which stand where they are read: a key and a value are found first
// and copied once, rather than character by character (a drawing's tags hold little else).
void MarkupReaderBase::ReadByteAttributes() {
  ByteView& bytes = CharReader.Bytes();
  const std::span<const u8> input = bytes.Bytes();
  std::size_t at = static_cast<std::size_t>(bytes.Position());
  const auto next = [&]() -> i32 { return at < input.size() ? input[at++] : -1; };
  // Where the character c just read stands (the end for -1).
  const auto placeOf = [&](i32 c) { return c < 0 ? at : at - 1; };
  const auto text = [&](std::size_t from, std::size_t to, std::size_t limit) {
    return std::string_view(reinterpret_cast<const char*>(input.data()) + from, std::min(to - from, limit));
  };
  i32 c = next();
  for (;;) {
    while (IsWhite(c)) c = next();
    if (c < 0 || c == '>') break;
    // A key runs to '=', '>' or white space; "nowrap align=center" is two attributes.
    const std::size_t keyStart = placeOf(c);
    while (c > 0 && c != '=' && c != '>' && !IsWhite(c)) c = next();
    if (c <= 0) break;  // a key cut off by the end or a NUL byte is dropped, and the tag ends
    const std::string_view key = text(keyStart, placeOf(c), MaxMarkupName);
    while (IsWhite(c)) c = next();
    bool ended = false;
    std::string_view value;
    if (c == '=') {
      c = next();
      while (IsWhite(c)) c = next();
      if (c == '"' || c == '\'') {
        // Up to the quote or a NUL byte (a props value holds dozens).
        const std::size_t start = at;
        const void* stop = std::memchr(input.data() + start, c, input.size() - start);
        const std::size_t end = stop != nullptr ? static_cast<std::size_t>(static_cast<const u8*>(stop) - input.data())
                                                : input.size();
        const void* nul = std::memchr(input.data() + start, 0, end - start);
        at = nul != nullptr ? static_cast<std::size_t>(static_cast<const u8*>(nul) - input.data()) : end;
        value = text(start, at, MaxAttributeValue);
        c = next();
        if (c == 0) ended = true;
        c = c < 0 ? c : next();
      } else {
        const std::size_t start = placeOf(c);
        while (c > 0 && c != '>' && !IsWhite(c)) c = next();
        value = text(start, placeOf(c), MaxAttributeValue);
        if (c == 0) ended = true;
      }
    }
    if (c == '>') ended = true;
    if (key == "/" && value.empty() && c == '>') {
      if (TokenKind == MarkupTokenKind::StartTag) TokenKind = MarkupTokenKind::EmptyElement;
      break;
    }
    // A value without a reference is copied as it stands, at once.
    if (TagAttributes.size() < MaxAttributes)
      TagAttributes.push_back({std::string(key), value.find('&') == std::string_view::npos
                                                     ? std::string(value)
                                                     : AttributeValue(value)});
    if (ended || c < 0) break;
  }
  bytes.Seek(at);
}

void MarkupReaderBase::ReadComment() {
  TokenKind = MarkupTokenKind::Comment;
  int dashes = 0;
  for (i32 c = MarkupChar(); c >= 0; c = MarkupChar()) {
    Append(TokenText, c, MaxCommentText);
    if (c == '-') {
      dashes = dashes < 2 ? dashes + 1 : 2;
    } else if (c == '>' && dashes == 2) {
      if (TokenText.size() >= MaxCommentText) TokenText += "-->";  // a cut comment keeps its closing mark
      return;
    } else {
      dashes = 0;
    }
  }
  // An unclosed comment runs to the end of the input, and is still one.
}

void MarkupReaderBase::ReadCData(bool continued) {
  TokenKind = MarkupTokenKind::CData;
  cdataContinued_ = continued;
  cdataClosed_ = true;
  cdataResumeAt_ = UINT64_MAX;
  // The section ends at "]]>": a "]>" inside is its text ("a[i]>0" in a listing).
  int brackets = continued ? cdataCarried_ : 0;
  TokenText.append(static_cast<std::size_t>(brackets), ']');
  const std::size_t limit = TokenText.size() + MaxCommentText;
  for (i32 c = MarkupChar(); c >= 0; c = MarkupChar()) {
    if (c != 0) Append(TokenText, c, SIZE_MAX);
    if (c == '>' && brackets >= 2) return;
    brackets = c == ']' ? brackets + 1 : 0;
    if (TokenText.size() < limit) continue;
    // A piece ends between characters: not before the rest of a UTF-8 sequence (a few bytes at most).
    const i32 next = PeekMarkupChar();
    if (next >= 0x80 && next < 0xC0 && TokenText.size() < limit + 4) continue;
    // A long section goes on in the next token; the brackets at the piece's end wait for it, since
    // they may begin the section's end.
    cdataCarried_ = std::min(brackets, 2);
    TokenText.resize(TokenText.size() - static_cast<std::size_t>(cdataCarried_));
    cdataResumeAt_ = CharReader.Position();
    cdataClosed_ = false;
    return;
  }
  // A section that the input ends is still one, as an unclosed comment is.
  cdataClosed_ = false;
}

void MarkupReaderBase::ReadEntity() {
  // A name runs over letters, digits and '#' and must end in ';'; anything else makes the '&' an
  // ordinary character, and what followed it is read again as text ("R&D</p>" keeps its "</p>").
  const u64 afterAmpersand = CharReader.Position();
  TokenText = "&";
  if (!IsUtf16(CharReader.Encoding())) {
    // The name's bytes at once: one more than the longest name is enough to tell.
    const std::span<const u8> rest = CharReader.Bytes().Bytes().subspan(static_cast<std::size_t>(afterAmpersand));
    std::size_t length = 0;
    while (length < rest.size() && length <= MaxEntityName && IsEntityNameChar(rest[length])) ++length;
    if (length >= 1 && length <= MaxEntityName && length < rest.size() && rest[length] == ';') {
      TokenText.append(reinterpret_cast<const char*>(rest.data()), length + 1);
      CharReader.Bytes().Seek(afterAmpersand + length + 1);
      TokenKind = MarkupTokenKind::Entity;
      return;
    }
    TokenKind = MarkupTokenKind::Character;
    TokenChar = '&';
    return;
  }
  i32 c = MarkupChar();
  while (IsEntityNameChar(c) && TokenText.size() <= MaxEntityName) {
    TokenText += static_cast<char>(c);
    c = MarkupChar();
  }
  if (c == ';' && TokenText.size() > 1) {
    TokenText += ';';
    TokenKind = MarkupTokenKind::Entity;
    return;
  }
  CharReader.Bytes().Seek(afterAmpersand);
  TokenKind = MarkupTokenKind::Character;
  TokenChar = '&';
  TokenText = "&";
}

// Whether the document type declaration read up to its name opens an internal subset ('[' before
// its '>'); the cursor stays.
bool MarkupReaderBase::HasInternalSubset() {
  const u64 at = CharReader.Position();
  i32 c = MarkupChar();
  for (; c >= 0 && c != '>' && c != '['; c = MarkupChar())
    if (c == '"' || c == '\'') SkipQuoted(c, nullptr);
  CharReader.Bytes().Seek(at);
  return c == '[';
}

// A document type declaration with an internal subset is one token, "<!DOCTYPE>": the declarations
// of the subset, between '[' and ']', end with '>' of their own, which does not end it. Without a
// subset the declaration is a tag like any other.
void MarkupReaderBase::ReadDoctype() {
  TokenText = "<!DOCTYPE>";
  for (i32 c = MarkupChar(); c >= 0 && c != '>'; c = MarkupChar()) {
    if (c == '"' || c == '\'') SkipQuoted(c, nullptr);
    else if (c == '[') ReadInternalSubset();
  }
}

void MarkupReaderBase::ReadInternalSubset() {
  for (i32 c = MarkupChar(); c >= 0 && c != ']'; c = MarkupChar()) {
    if (c != '<') continue;
    c = MarkupChar();
    if (c == '?') {
      // A processing instruction runs to "?>".
      for (i32 last = 0; (c = MarkupChar()) >= 0 && !(last == '?' && c == '>');) last = c;
      continue;
    }
    if (c != '!') {
      SkipDeclarationFrom(c);
      continue;
    }
    std::string keyword;
    for (c = MarkupChar(); c > ' ' && c != '>' && c != '"' && c != '\'' && keyword.size() < 8; c = MarkupChar())
      keyword += static_cast<char>(c);
    if (keyword.starts_with("--")) {
      // A comment may hold '>' and quotes: it ends at "-->" only.
      int dashes = keyword.ends_with("--") && keyword.size() >= 4 ? 2 : keyword.ends_with('-') && keyword.size() >= 3 ? 1 : 0;
      for (; c >= 0 && !(c == '>' && dashes == 2); c = MarkupChar()) dashes = c == '-' ? (dashes < 2 ? dashes + 1 : 2) : 0;
    } else if (keyword == "ENTITY" && IsWhite(c)) {
      ReadEntityDeclaration();
    } else {
      SkipDeclarationFrom(c);
    }
  }
}

void MarkupReaderBase::ReadEntityDeclaration() {
  i32 c = MarkupChar();
  while (IsWhite(c)) c = MarkupChar();
  // "<!ENTITY % name ...>" declares a parameter entity, which only the declarations use.
  if (c == '%') {
    SkipDeclarationFrom(MarkupChar());
    return;
  }
  std::string name;
  for (; c > ' ' && c != '>' && c != '"' && c != '\''; c = MarkupChar())
    if (name.size() <= MaxEntityName) name += static_cast<char>(c);
  while (IsWhite(c)) c = MarkupChar();
  // Without a quoted text the entity is external (SYSTEM or PUBLIC): it is never read.
  if (c != '"' && c != '\'') {
    SkipDeclarationFrom(c);
    return;
  }
  std::string text;
  SkipQuoted(c, &text);
  SkipDeclarationFrom(MarkupChar());
  // The first declaration of a name holds; text with markup in it is no plain text.
  if (name.empty() || name.size() > MaxEntityName || text.find('<') != std::string::npos ||
      declaredEntities_.size() >= MaxDeclaredEntities)
    return;
  declaredEntities_.emplace(std::move(name), ExpandDeclared(text));
}

void MarkupReaderBase::SkipQuoted(i32 quote, std::string* text) {
  for (i32 c = MarkupChar(); c >= 0 && c != quote; c = MarkupChar())
    if (text != nullptr) Append(*text, c, MaxDeclaredEntityText);
}

void MarkupReaderBase::SkipDeclarationFrom(i32 c) {
  for (; c >= 0 && c != '>'; c = MarkupChar())
    if (c == '"' || c == '\'') SkipQuoted(c, nullptr);
}

// The references in an entity's text to entities declared before it take their texts, which hold no
// references any more: one level, so no declaration makes another grow beyond the bound.
std::string MarkupReaderBase::ExpandDeclared(std::string_view text) const {
  std::string expanded;
  for (std::size_t i = 0; i < text.size() && expanded.size() < MaxDeclaredEntityText;) {
    if (text[i] == '&') {
      const std::size_t end = text.substr(i + 1, MaxEntityName + 1).find(';');
      if (end != std::string_view::npos) {
        if (const std::string* declared = DeclaredEntity(text.substr(i + 1, end))) {
          expanded += *declared;
          i += end + 2;
          continue;
        }
      }
    }
    expanded += text[i++];
  }
  if (expanded.size() > MaxDeclaredEntityText) expanded.resize(MaxDeclaredEntityText);
  return expanded;
}

std::string MarkupReaderBase::AttributeValue(std::string_view value) const {
  if (!DecodeAttributeReferences) return std::string(value);
  std::string decoded;
  decoded.reserve(value.size());
  // A declared entity's text may be longer than its reference: the value keeps its bound.
  for (std::size_t at = 0; at < value.size() && decoded.size() < MaxAttributeValue;) {
    const std::size_t ampersand = value.find('&', at);
    decoded.append(value.substr(at, ampersand == std::string_view::npos ? ampersand : ampersand - at));
    if (ampersand == std::string_view::npos) break;
    // A reference is read as in the text: a name of letters, digits and '#' that ends in ';'.
    const std::string_view rest = value.substr(ampersand + 1);
    std::size_t length = 0;
    while (length < rest.size() && length <= MaxEntityName && IsEntityNameChar(rest[length])) ++length;
    const bool reference = length >= 1 && length <= MaxEntityName && length < rest.size() && rest[length] == ';';
    if (reference && AppendReference(decoded, rest.substr(0, length))) {
      at = ampersand + length + 2;
    } else {
      decoded += '&';
      at = ampersand + 1;
    }
  }
  if (decoded.size() > MaxAttributeValue) decoded.resize(MaxAttributeValue);
  return decoded;
}

bool MarkupReaderBase::AppendReference(std::string& value, std::string_view name) const {
  if (name.front() == '#') {
    const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
    const std::string_view digits = name.substr(hex ? 2 : 1);
    i32 unicode = 0;
    for (const char c : digits) {
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      else if (hex && Lower(c) >= 'a' && Lower(c) <= 'f') digit = Lower(c) - 'a' + 10;
      if (digit < 0) return false;
      unicode = unicode * (hex ? 16 : 10) + digit;
      if (unicode > 0x10FFFF) return false;
    }
    if (digits.empty() || unicode == 0 || (unicode >= 0xD800 && unicode <= 0xDFFF)) return false;
    const u16 internal =
        unicode <= 0xFFFF ? GetCharsetConverter("unicodeTOinternal")->ConvertCode(static_cast<u16>(unicode)) : 0;
    return AppendReferencedCharacter(value, unicode, internal);
  }
  if (name == "apos") {
    value += '\'';
    return true;
  }
  if (const std::string* declared = DeclaredEntity(name)) {
    // Its text may hold references of its own, which are replaced in turn; a declared entity's
    // references to other declared ones were replaced when it was read.
    value += declared->find('&') == std::string::npos ? *declared : AttributeValue(*declared);
    return true;
  }
  const int index = HtmlEntityIndex(name);
  if (index < 0 || EntityCharset == nullptr) return false;
  const u16 internal = EntityCharset->ConvertCode(static_cast<u16>(index));
  if (internal == 0) return false;
  const i32 unicode = internal < 0x80 ? internal : GetCharsetConverter("internalTOunicode")->ConvertCode(internal);
  return AppendReferencedCharacter(value, unicode, internal);
}

bool MarkupReaderBase::AppendReferencedCharacter(std::string& value, i32 unicode, u16 internal) const {
  if (unicode > 0 && unicode < 0x80) {
    value += static_cast<char>(unicode);
    return true;
  }
  if (CharReader.Encoding() != TextEncoding::SingleByte) {
    if (unicode <= 0) return false;
    AppendUtf8(value, unicode);
    return true;
  }
  // The byte that the document's character set reads as the character, if it has one.
  const CharsetConverter* charset = CurrentCharset();
  if (internal == 0 || charset == nullptr) return false;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    if (charset->ConvertCode(static_cast<u16>(byte)) != internal) continue;
    value += static_cast<char>(byte);
    return true;
  }
  return false;
}

const std::string* MarkupReaderBase::DeclaredEntity(std::string_view name) const {
  const auto found = declaredEntities_.find(name);
  return found != declaredEntities_.end() ? &found->second : nullptr;
}

std::string_view MarkupReaderBase::TagName() const {
  std::string_view text = TokenText;
  switch (TokenKind) {
    case MarkupTokenKind::StartTag:
    case MarkupTokenKind::EmptyElement:
      return text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string_view();
    case MarkupTokenKind::EndTag:
    case MarkupTokenKind::EmptyElementEnd:
      return text.size() >= 3 ? text.substr(2, text.size() - 3) : std::string_view();
    default:
      return {};
  }
}

std::string_view MarkupReaderBase::EntityName() const {
  if (TokenKind != MarkupTokenKind::Entity || TokenText.size() < 2) return {};
  return std::string_view(TokenText).substr(1, TokenText.size() - 2);
}

const std::string* MarkupReaderBase::Attribute(std::string_view key) const {
  for (const MarkupAttribute& pair : TagAttributes)
    if (pair.key.size() == key.size() && SameWithoutCase(pair.key, key)) return &pair.value;
  return nullptr;
}

std::string_view MarkupReaderBase::CDataText() const {
  std::string_view text = TokenText;
  if (!cdataContinued_) text.remove_prefix(std::min<std::size_t>(9, text.size()));
  if (cdataClosed_ && text.ends_with("]]>")) text.remove_suffix(3);
  return text;
}

std::string_view MarkupReaderBase::CommentBody() const {
  std::string_view text = TokenText;
  if (TokenKind == MarkupTokenKind::CData) {
    text = CDataText();
  } else {
    if (text.starts_with("<!") && text.ends_with('>') && text.size() >= 3) {
      text.remove_prefix(2);
      text.remove_suffix(1);
    }
    for (int i = 0; i < 2 && text.size() >= 2 && text.front() == '-' && text.back() == '-'; ++i) {
      text.remove_prefix(1);
      text.remove_suffix(1);
    }
  }
  while (text.size() >= 2 && text.front() == ' ' && text.back() == ' ') {
    text.remove_prefix(1);
    text.remove_suffix(1);
  }
  return text;
}
