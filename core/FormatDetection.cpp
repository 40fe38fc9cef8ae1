#include "core/FormatDetection.h"

#include <cstring>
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
  // Text in UTF-8 without a byte-order mark, the usual form, is taken when nothing else is.
  if (best <= 0) {
    candidate.documentStart = 0;
    candidate.version = 0;
    if (CheckUtf8Text(input, &candidate) <= 0) return DetectionResult::NotDetected;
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

// Word files outside a compound file, told apart by the first two words of the file information
// block: wIdent and nFib. Word 2 files (wIdent 0xA5DB) and Word 95 streams (nFib 103 or 104) need
// their magic too, since a small second word alone says little; a Word 8 block must give the size
// of the file at offset 64, since its first words say little.
int CheckMsWord(ByteView& input, FormatInfo* record) {
  constexpr u16 Word2Magic = 0xA5DB;
  constexpr u16 Word6Magic = 0xA5DC;
  record->longName = "Microsoft Word";
  record->readerName = "WORD";
  record->extension = "DOC";
  record->version = 0x800;
  ByteView fields = input;
  u16 magic = fields.LE16();
  u16 fib = fields.LE16();
  int score = 0;
  if (!fields.Failed()) {
    if (magic == 0x37FE) {
      record->version = 0x500;
    } else if (fib <= 100) {
      record->version = 0x200;
    } else if (fib == 101) {
      record->version = 0x600;
    } else if (fib == 103 || fib == 104) {
      record->version = 0x700;
    }
    u32 fileSize = 0;
    switch (record->version) {
      case 0x200: score = magic == Word2Magic ? 2 : 0; break;
      case 0x500: score = 5; break;
      case 0x600: score = 6; break;
      case 0x700: score = magic == Word6Magic ? 7 : 0; break;
      case 0x800:
        if (ReadLE32At(input, input.Position() + 64, &fileSize) && fileSize == input.Size()) score = 8;
        break;
      default: break;
    }
  }
  return score;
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
