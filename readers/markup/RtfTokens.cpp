// The tokens of RTF. The reader reads them one at a time; binary data after \bin is read by the
// reader itself, as bytes.
#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <string_view>

#include "readers/markup/RtfReader.h"
#include "utils/ByteRuns.h"
#include "utils/WordIndex.h"

namespace {

// One comparison each: the case bit set, a letter lies 0 to 25 above 'a'.
bool IsLetter(u8 c) { return static_cast<u8>((c | 0x20) - 'a') < 26; }
bool IsDigit(u8 c) { return static_cast<u8>(c - '0') < 10; }

// The bytes that give a document its structure: a malformed escape never swallows them.
bool IsStructural(u8 c) { return c == '{' || c == '}' || c == '\\'; }

void ReadHexEscape(ByteView& input, RtfToken& token) {
  int value = 0;
  for (int i = 0; i < 2; ++i) {
    const int digit = input.Has(1) ? RtfHexDigit(input.Peek()) : -1;
    if (digit < 0) {
      token.kind = RtfTokenKind::BadHex;
      // The rest of the escape is dropped with it, up to its length.
      for (; i < 2 && input.Has(1) && !IsStructural(input.Peek()); ++i) input.U8();
      return;
    }
    input.U8();
    value = value * 16 + digit;
  }
  token.kind = RtfTokenKind::Hex;
  token.byte = static_cast<u8>(value);
}

// The bytes from the cursor to the end of the input, for the scans that read a run of them.
const u8* Cursor(const ByteView& input) { return input.Bytes().data() + input.Position(); }

// The word, its parameter and its delimiter are read from the bytes at the cursor, each scan bounded
// by the input's end; the cursor moves past them once.
void ReadControlWord(ByteView& input, RtfToken& token) {
  const u8* const start = Cursor(input);
  const u8* const end = start + input.Remaining();
  const u8* p = start;
#if defined(__SSE2__)
  // Sixteen bytes at a time where the input holds them: nearly every word ends in the first.
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const u32 letters = static_cast<u32>(_mm_movemask_epi8(BytesWithin(bytes | _mm_set1_epi8(0x20), 'a', 'z')));
    if (letters != 0xFFFF) {
      p += std::countr_one(letters);
      break;
    }
  }
  if (end - p < 16)
#endif
    while (p < end && IsLetter(*p)) ++p;
  const std::size_t length = std::min(static_cast<std::size_t>(p - start), static_cast<std::size_t>(RtfKeywordCapacity));
  // A copy of the whole capacity where the input holds it is two moves, not a call.
  if (end - start >= RtfKeywordCapacity) std::memcpy(token.keyword, start, RtfKeywordCapacity);
  else std::memcpy(token.keyword, start, length);
  token.keyword[length] = '\0';
  token.keywordLength = static_cast<u8>(length);
  // The head is the eight bytes at the word where the input holds them (one load), those beyond the
  // word cleared.
  if (end - start >= 8) {
    token.keywordHead = WordHead({reinterpret_cast<const char*>(start), 8});
    if (length < 8) token.keywordHead &= (u64{1} << (8 * length)) - 1;
  } else {
    token.keywordHead = WordHead(token.Keyword());
  }
  token.kind = RtfTokenKind::Word;
  bool negative = false;
  if (end - p >= 2 && *p == '-' && IsDigit(p[1])) {
    negative = true;
    ++p;
  }
  i64 value = 0;
  constexpr i64 Limit = std::numeric_limits<i32>::max();
  for (; p < end && IsDigit(*p); ++p) {
    value = value * 10 + (*p - '0');
    if (value > Limit) value = Limit;  // saturates: \f2000000000000 is one number too
    token.hasParam = true;
  }
  token.param = static_cast<i32>(negative ? -value : value);
  if (p < end && *p == ' ') ++p;
  input.Skip(static_cast<u64>(p - start));
}

}  // namespace

std::string_view PlainRtfRun(const ByteView& input, std::size_t limit) {
  const u8* const rest = Cursor(input);
  const u64 left = input.Remaining();
  const std::size_t end = left < limit ? static_cast<std::size_t>(left) : limit;
  const std::string_view run(reinterpret_cast<const char*>(rest), end);
  return run.substr(0, FindStop<'{', '}', '\\', '\r', '\n'>(run, 0));
}

RtfToken ReadRtfToken(ByteView& input) {
  RtfToken token;
  if (!input.Has(1)) return token;
  const u8 c = input.U8();
  token.byte = c;
  switch (c) {
    case '{': token.kind = RtfTokenKind::GroupOpen; return token;
    case '}': token.kind = RtfTokenKind::GroupClose; return token;
    case '\r':
    case '\n': token.kind = RtfTokenKind::LineEnd; return token;
    case '\\': break;
    default: token.kind = RtfTokenKind::Char; return token;
  }
  if (!input.Has(1)) {
    // A lone backslash at the end: nothing to act on.
    token.kind = RtfTokenKind::End;
    return token;
  }
  const u8 next = input.Peek();
  if (next == '\'') {
    input.U8();
    ReadHexEscape(input, token);
  } else if (IsLetter(next)) {
    ReadControlWord(input, token);
  } else {
    input.U8();
    token.kind = RtfTokenKind::Symbol;
    token.byte = next;
    token.keyword[0] = static_cast<char>(next);
    token.keyword[1] = '\0';
    token.keywordLength = 1;
    token.keywordHead = next;
  }
  return token;
}
