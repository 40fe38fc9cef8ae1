// The checks of the text formats: the byte-order marks, UTF-8 and UTF-16 text without one, RTF's
// opening and the control lines of T602 documents.
#include "readers/markup/MarkupChecks.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "utils/CharClass.h"
#include "utils/CharReader.h"

namespace {

// Reads one line of at most limit characters the way the text readers take lines: up to a line
// feed (consumed) or the end; carriage returns and NUL bytes are dropped, and a 0xFF byte that ends
// the file ends the line. A longer line leaves its rest for the next read.
std::string_view ReadLine(ByteView& bytes, char* line, int limit) {
  int length = 0;
  while (length < limit && !bytes.AtEnd()) {
    const u8 c = bytes.U8();
    if (c == '\n') break;
    if (c == '\r' || c == '\0') continue;
    if (c == 0xFF && bytes.AtEnd()) break;
    line[length++] = static_cast<char>(c);
  }
  return {line, static_cast<std::size_t>(length)};
}

// A T602 control line: "@", a command of one or two letters, then a blank and its value.
bool IsT602ControlLine(std::string_view line) {
  if (line.size() < 3 || line[0] != '@') return false;
  std::size_t end = 1;
  while (end < line.size() && !IsSpace(static_cast<unsigned char>(line[end]))) ++end;
  return end <= 3;
}

}  // namespace

int CheckUnicodeText(ByteView& input, FormatInfo* record) {
  std::span<const u8> bytes = input.Rest().Bytes();
  const std::size_t got = bytes.size();
  if (got >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    record->longName = "Unicode Text";
    record->readerName = "UNICODE";
  } else if (got >= 4 && bytes[0] == 0xFE && bytes[1] == 0xFF && (bytes[2] != 0 || bytes[3] != 0)) {
    record->longName = "Unicode High Endian Text";
    record->readerName = "HIENDUNICODE";
  } else if (got >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    record->longName = "Unicode UTF8 Text";
    record->readerName = "UTF8";
  } else {
    return 0;
  }
  record->extension = "TXT";
  return 1;
}

int CheckUtf8Text(ByteView& input, FormatInfo* record) {
  // The first MiB tells: reading a long file whole would bring all of it into memory at once.
  constexpr u64 Utf8ScanLimit = 1u << 20;
  if (!LooksLikeUtf8(input.Rest(), Utf8ScanLimit, false)) return 0;
  record->longName = "Unicode UTF8 Text";
  record->readerName = "UTF8";
  record->extension = "TXT";
  return 1;
}

int CheckUtf16Text(ByteView& input, FormatInfo* record) {
  // The first 4 KiB tell; a character takes two bytes, so the text is of even length.
  constexpr std::size_t Utf16ScanLimit = 4096;
  std::span<const u8> bytes = input.Rest().Bytes();
  if (bytes.size() < 4 || bytes.size() % 2 != 0) return 0;
  bytes = bytes.first(std::min(bytes.size(), Utf16ScanLimit));
  // For each byte order: the characters whose high byte is zero (ASCII and Latin-1, the zero bytes
  // at odd or at even offsets), and whether every character is text (no control character but
  // tab, line and page ends, no NUL).
  std::size_t narrow[2] = {0, 0};
  bool text[2] = {true, true};
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    for (int big = 0; big < 2; ++big) {
      const u8 high = bytes[i + (big != 0 ? 0 : 1)];
      const u8 low = bytes[i + (big != 0 ? 1 : 0)];
      if (high == 0) {
        ++narrow[big];
        if (low < 0x20 && low != '\t' && low != '\n' && low != '\r' && low != '\f') text[big] = false;
      }
    }
  }
  // Most characters of the text are narrow: a language of another script still has its blanks,
  // digits and line ends, but a text of only such a script is not told from binary data.
  const std::size_t characters = bytes.size() / 2;
  for (int big = 0; big < 2; ++big) {
    if (!text[big] || narrow[big] * 2 < characters) continue;
    record->longName = big != 0 ? "Unicode High Endian Text" : "Unicode Text";
    record->readerName = big != 0 ? "HIENDUNICODE" : "UNICODE";
    record->extension = "TXT";
    return 1;
  }
  return 0;
}

int CheckRtf(ByteView& input, FormatInfo* record) {
  if (!HasSignature(input, "{\\rtf")) return 0;
  record->longName = record->readerName = record->extension = "RTF";
  return 1;
}

int CheckT602(ByteView& input, FormatInfo* record) {
  constexpr int LineLimit = 1024;
  char buffer[LineLimit];
  ByteView lines = input;
  int controlLines = 0;
  int score = 0;
  // Every control line moves the cursor on by at least three bytes, so the loop ends at the end of
  // the file at the latest.
  while (!lines.AtEnd()) {
    if (!IsT602ControlLine(ReadLine(lines, buffer, LineLimit))) {
      score = controlLines > 2 ? 1 : 0;
      break;
    }
    ++controlLines;
  }
  if (score > 0) {
    record->longName = "Text 602";
    record->readerName = record->extension = "T602";
  }
  return score;
}
