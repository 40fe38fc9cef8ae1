#include "utils/TextScan.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <span>
#include <system_error>

#include "utils/CharClass.h"
#include "utils/Streams.h"
#include "utils/typedfs.h"

namespace {

// The character a token scan starts from: the one waiting in the pushback cell, or a blank.
int StartChar(const char* pushback) { return pushback != nullptr ? static_cast<unsigned char>(*pushback) : ' '; }

// Hands the character that ended a token back to the cell or the stream. At the end of the file
// there is none: the stream gets nothing, and the cell a blank, so that a caller scanning in a loop
// meets the end of the file next time rather than the old character again.
void GiveBack(int c, FILE* stream, char* pushback) {
  if (pushback != nullptr) {
    *pushback = c == EOF ? ' ' : static_cast<char>(c);
  } else if (c != EOF) {
    std::ungetc(c, stream);
  }
}

bool IsBlankOrNul(int c) { return IsSpace(c) || c == '\0'; }
bool IsLineEnd(int c) { return c == '\n' || c == '\r'; }
bool IsNumberChar(int c) { return IsDigit(c) || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e'; }

int HexValue(int c) {
  if (IsDigit(c)) return c - '0';
  return ToLowerAscii(c) - 'a' + 10;
}

// atof in the "C" locale: the longest prefix of the text that forms a number, 0 when none does.
// std::from_chars never looks at the process locale, which the program may set for its messages and
// which could make strtod expect a decimal comma. It takes no "+" sign, though, and reports a
// result beyond the range of double instead of giving HUGE_VAL or 0 the way strtod does.
double ParseNumber(const char* first, const char* last) {
  if (first != last && *first == '+') {
    ++first;
    if (first != last && *first == '-') return 0.0;  // "+-" is no number to strtod either
  }
  double value = 0.0;
  auto [end, error] = std::from_chars(first, last, value);
  if (error == std::errc::result_out_of_range) {
    // 31 characters of plain digits stay far inside the range, so only the exponent can leave it,
    // and its sign tells an overflow from an underflow.
    const char* exponent = std::find_if(first, end, [](char c) { return c == 'e' || c == 'E'; });
    bool tiny = exponent != end && exponent + 1 != end && exponent[1] == '-';
    value = tiny ? 0.0 : HUGE_VAL;
    return *first == '-' ? -value : value;
  }
  return error == std::errc() ? value : 0.0;
}

}  // namespace

long FileSize(FILE* stream) {
  if (stream == nullptr) return 0;
  int descriptor = fileno(stream);
  struct stat info {};
  if (descriptor < 0 || fstat(descriptor, &info) != 0) return 0;
  return static_cast<long>(info.st_size);
}

namespace {

// Builds a line from the pieces it is given. The string grows by doubling, so that a long line takes
// linear time although the string on its own grows by exactly what it is given; once it cannot grow,
// the line keeps what it had and later pieces are dropped rather than leaving a gap in it.
class LineBuilder {
 public:
  explicit LineBuilder(DynString& line) : line_(line) { line_.Erase(); }

  void Add(const char* text, std::size_t length) {
    while (length > 0 && !stuck_) {
      const int piece = static_cast<int>(std::min<std::size_t>(length, PieceSize));
      if (line_.Length() > INT_MAX - piece) {
        stuck_ = true;
        return;
      }
      const int wanted = line_.Length() + piece;
      if (wanted > line_.Capacity())
        line_.EnsureCapacity(std::max(wanted, std::min(line_.Capacity(), INT_MAX / 4) * 2));
      const int before = line_.Length();
      line_.Append(text, piece);
      stuck_ = line_.Length() == before;
      text += piece;
      length -= static_cast<std::size_t>(piece);
    }
  }

 private:
  static constexpr std::size_t PieceSize = 1 << 16;
  DynString& line_;
  bool stuck_ = false;
};

}  // namespace

DynString& ReadLine(FILE* stream, DynString& line, int limit) {
  LineBuilder builder(line);
  if (stream == nullptr) return line;
  char chunk[256];
  std::size_t pending = 0;
  int taken = 0;
  // The program has one thread: characters come straight from the stream's buffer.
  while (limit <= 0 || taken < limit) {
    int c = getc_unlocked(stream);
    if (c == EOF || c == '\n') break;
    if (c == '\r' || c == '\0') continue;
    if (c == 0xFF) {
      // A 0xFF byte that ends the file is taken for an end-of-file marker, not text.
      int next = getc_unlocked(stream);
      if (next == EOF) break;
      std::ungetc(next, stream);
    }
    chunk[pending++] = static_cast<char>(c);
    ++taken;
    if (pending == sizeof chunk) {
      builder.Add(chunk, pending);
      pending = 0;
    }
  }
  builder.Add(chunk, pending);
  return line;
}

bool ReadLine(ByteView& bytes, DynString& line) {
  LineBuilder builder(line);
  const std::span<const u8> rest = bytes.Rest().Bytes();
  if (rest.empty()) return false;
  const auto* text = reinterpret_cast<const char*>(rest.data());
  const auto* feed = static_cast<const char*>(std::memchr(text, '\n', rest.size()));
  std::size_t length = feed != nullptr ? static_cast<std::size_t>(feed - text) : rest.size();
  bytes.Skip(feed != nullptr ? length + 1 : length);
  if (feed == nullptr && static_cast<u8>(text[length - 1]) == 0xFF) --length;
  // Carriage returns and NUL bytes are dropped: the line is added in the pieces between them.
  std::size_t from = 0;
  while (from < length) {
    std::size_t to = length;
    for (char dropped : {'\r', '\0'}) {
      const void* found = std::memchr(text + from, dropped, to - from);
      if (found != nullptr) to = static_cast<std::size_t>(static_cast<const char*>(found) - text);
    }
    builder.Add(text + from, to - from);
    from = to + 1;
  }
  return feed != nullptr;
}

int ReadInt(FILE* stream, char* pushback, int* found) {
  if (found != nullptr) *found = 0;
  if (stream == nullptr) return 0;
  int c = StartChar(pushback);
  // The start character is exempt from the line-end test: a line end left over by the previous
  // token belongs to the line that token was on.
  while (IsBlankOrNul(c)) {
    c = std::fgetc(stream);
    if (c == EOF || IsLineEnd(c)) {
      GiveBack(c, stream, pushback);
      return 0;
    }
  }
  bool negative = c == '-';
  if (negative) c = std::fgetc(stream);
  if (!IsDigit(c)) {
    GiveBack(c, stream, pushback);
    return 0;
  }
  // The magnitude stops growing just past the range of int, so that a long run of digits saturates
  // instead of overflowing.
  constexpr long long ceiling = static_cast<long long>(INT_MAX) + 1;
  long long magnitude = 0;
  while (IsDigit(c)) {
    magnitude = std::min(magnitude * 10 + (c - '0'), ceiling);
    c = std::fgetc(stream);
  }
  GiveBack(c, stream, pushback);
  if (found != nullptr) *found = 1;
  return static_cast<int>(negative ? -magnitude : std::min(magnitude, ceiling - 1));
}

double ReadFloat(FILE* stream, char* pushback) {
  if (stream == nullptr) return 0.0;
  int c = pushback != nullptr ? static_cast<unsigned char>(*pushback) : std::fgetc(stream);
  // Only the first 31 characters of a run count. The rest of an over-long run is read and dropped
  // all the same, so that the next scan starts behind the number rather than inside it.
  constexpr int longest = 31;
  char text[longest];
  int length = 0;
  while (IsNumberChar(c)) {
    if (length < longest) text[length++] = static_cast<char>(c);
    c = std::fgetc(stream);
  }
  GiveBack(c, stream, pushback);
  return ParseNumber(text, text + length);
}

void ReadWord(FILE* stream, char* buffer, int n, char* pushback) {
  if (buffer == nullptr || n <= 0) return;
  buffer[0] = '\0';
  if (stream == nullptr) return;
  int c = StartChar(pushback);
  while (IsBlankOrNul(c)) {
    c = std::fgetc(stream);
    if (c == EOF) {
      GiveBack(c, stream, pushback);
      return;
    }
  }
  // A full buffer ends the word as white space does: the character that did not fit becomes the
  // ending character, so the rest of a long word is still there to be read.
  int length = 0;
  while (c != EOF && !IsSpace(c) && length < n - 1) {
    buffer[length++] = static_cast<char>(c);
    c = std::fgetc(stream);
  }
  buffer[length] = '\0';
  GiveBack(c, stream, pushback);
}

void SkipLine(FILE* stream, char* pushback) {
  if (stream == nullptr) return;
  int c = pushback != nullptr ? static_cast<unsigned char>(*pushback) : std::fgetc(stream);
  while (c != EOF && !IsLineEnd(c)) c = std::fgetc(stream);
  if (pushback != nullptr) *pushback = c == EOF ? ' ' : static_cast<char>(c);
}

int ReadHexByte(FILE* stream) {
  if (stream == nullptr) return 0;
  int c = 0;
  do {
    c = std::fgetc(stream);
    if (c == EOF) return 0;
  } while (!IsXDigit(c));
  int high = HexValue(c);
  c = std::fgetc(stream);
  if (IsXDigit(c)) return high * 16 + HexValue(c);
  // A lone digit, as at the end of an odd-length hex run, stands for the high half; whatever came
  // instead of the low half is left for the caller.
  if (c != EOF) std::ungetc(c, stream);
  return high * 16;
}

int ReadUtf8Char(FILE* stream) {
  if (stream == nullptr) return -1;
  int lead = std::fgetc(stream);
  if (lead == EOF) return -1;
  if (lead < 0x80) return lead;
  // Lead bytes by the number of continuation bytes they announce, and the mask of their payload.
  struct LeadRange {
    int first, last, following, mask;
  };
  static constexpr LeadRange leads[] = {
      {0xC0, 0xDF, 1, 0x1F}, {0xE0, 0xEF, 2, 0x0F}, {0xF0, 0xF7, 3, 0x07}, {0xF8, 0xFB, 4, 0x03}, {0xFC, 0xFD, 5, 0x01},
  };
  const LeadRange* range = std::find_if(std::begin(leads), std::end(leads),
                                        [lead](const LeadRange& r) { return lead >= r.first && lead <= r.last; });
  if (range == std::end(leads)) return -1;  // a continuation byte standing alone, 0xFE or 0xFF
  auto following = static_cast<std::size_t>(range->following);
  u8 tail[5];
  if (std::fread(tail, 1, following, stream) < following) return -1;
  // Five continuation bytes carry 30 bits and the lead byte one more: the value always fits an int.
  int value = lead & range->mask;
  for (std::size_t i = 0; i < following; ++i) {
    if (tail[i] < 0x80 || tail[i] > 0xBF) return -1;
    value = value * 64 + (tail[i] - 0x80);
  }
  return value;
}
