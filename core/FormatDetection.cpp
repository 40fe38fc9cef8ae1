#include "core/FormatDetection.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

#include "core/ExitProgram.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "utils/CharReader.h"

namespace {

// True when the input holds the given bytes at its cursor.
template <std::size_t N>
bool StartsWith(const ByteView& input, const char (&signature)[N]) {
  constexpr std::size_t length = N - 1;  // without the terminating NUL
  return input.Has(length) && std::memcmp(input.Rest().Bytes().data(), signature, length) == 0;
}

// The little-endian u32 at an offset of the input, only when all four bytes lie inside it.
bool ReadLE32At(const ByteView& input, u64 offset, u32* value) {
  ByteView at = input.Sub(offset, 4);
  *value = at.LE32();
  return !at.Failed();
}

}  // namespace

const FormatCheck FormatCheckTable[FormatCheckCount + 1] = {
    CheckWpPrefix, CheckOle, CheckPngFile, CheckBmp,    CheckUnicodeText, CheckPostScript, CheckHtml,
    CheckSvg,      CheckXml, CheckDocBook, CheckAccent, CheckRtf,         CheckMtef,       CheckMsWord,
    CheckMetafile, CheckWp4, CheckWp1,     CheckT602,   nullptr,
};

namespace {
// The input whose pages the checks may give back, for the time of one detection.
class DetectionPages {
 public:
  explicit DetectionPages(const MappedInput* pages) : outer_(std::exchange(ThisRun().DetectionInput, pages)) {}
  ~DetectionPages() { ThisRun().DetectionInput = outer_; }
  DetectionPages(const DetectionPages&) = delete;
  DetectionPages& operator=(const DetectionPages&) = delete;

 private:
  const MappedInput* outer_;
};
}  // namespace

DetectionResult RunFormatChecks(ByteView& input, FormatInfo* record, const MappedInput* pages) {
  if (record == nullptr) return DetectionResult::NotDetected;
  const DetectionPages scope(pages);
  *record = FormatInfo();
  record->longName = "Unknown type";
  record->score = -1.0F;
  if (input.Size() == 0) return DetectionResult::NotDetected;

  // Every check starts from no version and no document start: a format that names no version must
  // not be reported with the version of a check that looked at the file before it.
  FormatInfo candidate = *record;
  int best = -1;
  for (const FormatCheck* check = FormatCheckTable; *check != nullptr; ++check) {
    candidate.documentStart = 0;
    candidate.version = 0;
    int score = (*check)(input, &candidate);
    if (candidate.endsRun) {
      *record = candidate;
      record->score = static_cast<float>(score);
      return DetectionResult::UnconvertedWpType;
    }
    if (score <= 0) continue;
    if (score == best) {
      if (ThisRun().MessageStream != nullptr) {
        std::fprintf(ThisRun().MessageStream, _("\nWarning: two file formats hit %s and %s, please use -FORCE."),
                     record->readerName, candidate.readerName);
      }
    } else if (score > best) {
      best = score;
      *record = candidate;
      record->score = static_cast<float>(score);
    }
  }
  // Text in UTF-8 or UTF-16 without a byte-order mark is taken when nothing else is: many binary
  // formats hold as many zero bytes as UTF-16 text.
  if (best <= 0) {
    candidate.documentStart = 0;
    candidate.version = 0;
    if (CheckUtf8Text(input, &candidate) <= 0 && CheckUtf16Text(input, &candidate) <= 0)
      return DetectionResult::NotDetected;
    *record = candidate;
    record->score = 0.5F;
  }
  input.Seek(record->documentStart);
  return DetectionResult::Detected;
}

int DetectFormat(ByteView& input, FormatInfo* record, const MappedInput* pages) {
  DetectionResult result = RunFormatChecks(input, record, pages);
  if (result == DetectionResult::UnconvertedWpType) ExitProgram(ExitUnconvertedWpType, record->longName, record);
  return result == DetectionResult::Detected ? 1 : 0;
}

// An OLE2 compound file, whatever it holds: its reader looks inside (Word, equations, WordPerfect).
int CheckOle(ByteView& input, FormatInfo* record) {
  if (!StartsWith(input, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return 0;
  record->longName = "OLE Stream (might be Word or encapsulated WP)";
  record->readerName = "OLE Stream";
  record->extension = "OLE";
  return 1;
}

int CheckPngFile(ByteView& input, FormatInfo* record) {
  if (!StartsWith(input, "\x89PNG\r\n\x1A\n")) return 0;
  record->longName = "PNG image";
  record->readerName = record->extension = "PNG";
  record->version = 0;
  return 1;
}

int CheckBmp(ByteView& input, FormatInfo* record) {
  if (!StartsWith(input, "BM")) return 0;
  record->longName = "BMP image";
  record->readerName = record->extension = "BMP";
  record->version = 0;
  return 1;
}

// Text with a byte-order mark. FE FF 00 00 is not taken for big-endian UTF-16: those are the first
// bytes of many binary files.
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

int CheckPostScript(ByteView& input, FormatInfo* record) {
  if (!StartsWith(input, "%!PS")) return 0;
  record->longName = "PostScript file";
  record->readerName = record->extension = "PS";
  return 1;
}

int CheckRtf(ByteView& input, FormatInfo* record) {
  if (!StartsWith(input, "{\\rtf")) return 0;
  record->longName = record->readerName = record->extension = "RTF";
  return 1;
}

// The copy of an "Equation Native" stream: a 28-byte header whose data length accounts for the
// rest of the file exactly, then MTEF data. The reader starts at the data, so a hit moves the
// cursor there. When the data also starts with an MTEF version the equation wins outright: the
// counts of the WordPerfect 4.x and 1.x checks, which look at the data after this one, can take
// its records for groups.
int CheckMtef(ByteView& input, FormatInfo* record) {
  constexpr u16 HeaderLength = 28;
  constexpr int CertainScore = 1024;  // above any count of groups among 512 codes
  ByteView header = input.From(0);
  u16 headerLength = header.LE16();
  u32 headerVersion = header.LE32();
  header.Skip(2);
  u32 dataLength = header.LE32();
  header.Seek(HeaderLength);
  const u8 mtefVersion = header.U8();
  // the product version and subversion, bytes 3 and 4 of the MTEF data
  header.Seek(HeaderLength + 3);
  u16 productVersion = header.BE16();
  if (header.Failed() || headerLength != HeaderLength || headerVersion > 0x2FFFF ||
      u64{headerLength} + dataLength != input.Size())
    return 0;
  record->longName = record->readerName = "MTEF";
  record->extension = "MTF";
  record->version = productVersion;
  record->documentStart = headerLength;
  input.Seek(headerLength);
  return mtefVersion >= 2 && mtefVersion <= 5 ? CertainScore : 1;
}

namespace {

constexpr u16 Word2Ident = 0xA5DB;
constexpr u16 Word6Ident = 0xA5DC;  // Word 6 and Word 95
constexpr u16 Word8Ident = 0xA5EC;
constexpr u16 MacWord5Ident = 0x37FE;

void NameWord(FormatInfo* record, u16 version) {
  record->longName = "Microsoft Word";
  record->readerName = "WORD";
  record->extension = "DOC";
  record->version = version;
}

}  // namespace

// A Word file of its own: only Word 2 and Word 5 for the Macintosh stand outside a compound file,
// each told by the identifier that opens its file information block (Word 2 with an nFib of at most
// 100). Later versions live in a compound file's "WordDocument" stream, which CheckWordStream
// names: their block alone, whose identifier two letters of UTF-16 text can spell ("He" is nFib
// 101), is no document.
int CheckMsWord(ByteView& input, FormatInfo* record) {
  ByteView fields = input;
  const u16 ident = fields.LE16();
  const u16 fib = fields.LE16();
  if (fields.Failed()) return 0;
  if (ident == MacWord5Ident) {
    NameWord(record, 0x500);
    return 5;
  }
  if (ident == Word2Ident && fib <= 100) {
    NameWord(record, 0x200);
    return 2;
  }
  return 0;
}

int CheckWordStream(ByteView& input, FormatInfo* record) {
  ByteView fields = input;
  const u16 ident = fields.LE16();
  const u16 fib = fields.LE16();
  if (fields.Failed()) return 0;
  if (ident == Word6Ident && fib == 101) {
    NameWord(record, 0x600);
    return 6;
  }
  if (ident == Word6Ident && (fib == 103 || fib == 104)) {
    NameWord(record, 0x700);
    return 7;
  }
  if (ident == Word8Ident) {
    NameWord(record, 0x800);
    return 8;
  }
  return 0;
}

int CheckMetafile(ByteView& input, FormatInfo* record) {
  constexpr u32 PlaceableKey = 0x9AC6CDD7;
  constexpr u32 PlainHeader = 0x00090001;   // in-memory type 1, header of 9 words
  constexpr u32 EmfSignature = 0x464D4520;  // " EMF"
  record->longName = "Windows Metafile";
  record->readerName = record->extension = "WMF";
  ByteView fields = input;
  u32 first = fields.LE32();
  if (fields.Failed()) return 0;
  u32 second = fields.LE32();
  if (first == PlaceableKey) {
    record->readerName = "WMFspecial";
    return 1;
  }
  if (first == PlainHeader) return 1;

  record->longName = "Enhanced Metafile";
  record->readerName = record->extension = "EMF";
  if (fields.Failed()) return 0;
  if (first == EmfSignature && second == 0x100) return 1;
  // A header record (type 1) long enough to hold the signature at offset 40.
  u32 signature = 0;
  return first == 1 && second >= 80 && ReadLE32At(input, input.Position() + 40, &signature) && signature == EmfSignature
             ? 1
             : 0;
}
