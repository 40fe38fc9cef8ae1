#include "core/FormatDetection.h"

#include <cstring>

#include "utils/BinaryIO.h"
#include "core/ExitProgram.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "utils/TextScan.h"

namespace {

// Reads up to count bytes at the current position and moves back to it; gives the number read.
// A stream that cannot tell its position gives nothing, since it could not be moved back.
std::size_t PeekBytes(FILE* stream, u8* bytes, std::size_t count) {
  long start = std::ftell(stream);
  if (start < 0) return 0;
  std::size_t got = std::fread(bytes, 1, count, stream);
  std::fseek(stream, start, SEEK_SET);
  return got;
}

// True when the file starts, at the current position, with the given bytes; the position stays.
template <std::size_t N>
bool StartsWith(FILE* stream, const char (&signature)[N]) {
  constexpr std::size_t length = N - 1;  // without the terminating NUL
  u8 bytes[length];
  return PeekBytes(stream, bytes, length) == length && std::memcmp(bytes, signature, length) == 0;
}

// The little-endian u32 at a file offset, only when all four bytes lie inside the file. The
// position is left wherever the read ended; callers move back themselves.
bool ReadLE32At(FILE* stream, u64 offset, u32* value) {
  long size = FileSize(stream);
  if (size < 4 || offset > static_cast<u64>(size) - 4) return false;
  if (std::fseek(stream, static_cast<long>(offset), SEEK_SET) != 0) return false;
  return ReadLE32(value, stream) == 4;
}

}  // namespace

const FormatCheck FormatCheckTable[FormatCheckCount + 1] = {
    CheckWpPrefix, CheckOle, CheckPngFile, CheckBmp,    CheckUnicodeText, CheckPostScript, CheckHtml,
    CheckSvg,      CheckXml, CheckDocBook, CheckAccent, CheckRtf,         CheckMtef,       CheckMsWord,
    CheckMetafile, CheckWp4, CheckWp1,     CheckT602,   nullptr,
};

DetectionResult RunFormatChecks(FILE* stream, FormatInfo* record) {
  if (record == nullptr) return DetectionResult::NotDetected;
  *record = FormatInfo();
  record->longName = "Unknown type";
  record->score = -1.0F;
  if (stream == nullptr) return DetectionResult::NotDetected;

  // Every check starts from no version and no document start: a format that names no version must
  // not be reported with the version of a check that looked at the file before it.
  FormatInfo candidate = *record;
  int best = -1;
  for (const FormatCheck* check = FormatCheckTable; *check != nullptr; ++check) {
    candidate.documentStart = 0;
    candidate.version = 0;
    int score = (*check)(stream, &candidate);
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
  if (best <= 0) return DetectionResult::NotDetected;
  std::fseek(stream, static_cast<long>(record->documentStart), SEEK_SET);
  return DetectionResult::Detected;
}

int DetectFormat(FILE* stream, FormatInfo* record) {
  DetectionResult result = RunFormatChecks(stream, record);
  if (result == DetectionResult::UnconvertedWpType) ExitProgram(ExitUnconvertedWpType, record->longName, record);
  return result == DetectionResult::Detected ? 1 : 0;
}

// An OLE2 compound file, whatever it holds: its reader looks inside (Word, equations, WordPerfect).
int CheckOle(FILE* stream, FormatInfo* record) {
  if (!StartsWith(stream, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return 0;
  record->longName = "OLE Stream (might be Word or encapsulated WP)";
  record->readerName = "OLE Stream";
  record->extension = "OLE";
  return 1;
}

int CheckPngFile(FILE* stream, FormatInfo* record) {
  if (!StartsWith(stream, "\x89PNG\r\n\x1A\n")) return 0;
  record->longName = "PNG image";
  record->readerName = record->extension = "PNG";
  record->version = 0;
  return 1;
}

int CheckBmp(FILE* stream, FormatInfo* record) {
  if (!StartsWith(stream, "BM")) return 0;
  record->longName = "BMP image";
  record->readerName = record->extension = "BMP";
  record->version = 0;
  return 1;
}

// Text with a byte-order mark. FE FF 00 00 is not taken for big-endian UTF-16: those are the first
// bytes of many binary files.
int CheckUnicodeText(FILE* stream, FormatInfo* record) {
  u8 bytes[4];
  std::size_t got = PeekBytes(stream, bytes, sizeof bytes);
  if (got >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    record->longName = "Unicode Text";
    record->readerName = "UNICODE";
  } else if (got == 4 && bytes[0] == 0xFE && bytes[1] == 0xFF && (bytes[2] != 0 || bytes[3] != 0)) {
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

int CheckPostScript(FILE* stream, FormatInfo* record) {
  if (!StartsWith(stream, "%!PS")) return 0;
  record->longName = "PostScript file";
  record->readerName = record->extension = "PS";
  return 1;
}

int CheckRtf(FILE* stream, FormatInfo* record) {
  if (!StartsWith(stream, "{\\rtf")) return 0;
  record->longName = record->readerName = record->extension = "RTF";
  return 1;
}

// The copy of an "Equation Native" stream: a 28-byte header whose data length accounts for the
// rest of the file exactly, then MTEF data. The reader starts at the data, so a hit leaves the
// stream there.
int CheckMtef(FILE* stream, FormatInfo* record) {
  constexpr u16 HeaderLength = 28;
  long size = FileSize(stream);
  u16 headerLength = 0;
  u32 headerVersion = 0;
  u32 dataLength = 0;
  u16 productVersion = 0;
  bool hit = std::fseek(stream, 0, SEEK_SET) == 0 && loadstruct(stream, "wd", &headerLength, &headerVersion) == 6 &&
             headerLength == HeaderLength && headerVersion <= 0x2FFFF && std::fseek(stream, 8, SEEK_SET) == 0 &&
             ReadLE32(&dataLength, stream) == 4 && u64{headerLength} + dataLength == static_cast<u64>(size) &&
             // the product version and subversion, bytes 3 and 4 of the MTEF data
             std::fseek(stream, headerLength + 3, SEEK_SET) == 0 && ReadBE16(&productVersion, stream) == 2;
  if (!hit) {
    std::fseek(stream, 0, SEEK_SET);
    return 0;
  }
  record->longName = record->readerName = "MTEF";
  record->extension = "MTF";
  record->version = productVersion;
  record->documentStart = headerLength;
  std::fseek(stream, headerLength, SEEK_SET);
  return 1;
}

// Word files outside a compound file, told apart by the first two words of the file information
// block. Word 2 and 7 are known but not converted here; a Word 8 block must give the size of the
// file at offset 64, since its first words say little.
int CheckMsWord(FILE* stream, FormatInfo* record) {
  record->longName = "Microsoft Word";
  record->readerName = "WORD";
  record->extension = "DOC";
  record->version = 0x800;
  long start = std::ftell(stream);
  if (start < 0) return 0;
  u16 magic = 0;
  u16 fib = 0;
  int score = 0;
  if (loadstruct(stream, "ww", &magic, &fib) == 4) {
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
      case 0x500: score = 5; break;
      case 0x600: score = 6; break;
      case 0x800:
        if (ReadLE32At(stream, static_cast<u64>(start) + 64, &fileSize) &&
            fileSize == static_cast<u64>(FileSize(stream)))
          score = 8;
        break;
      default: break;
    }
  }
  std::fseek(stream, start, SEEK_SET);
  return score;
}

int CheckMetafile(FILE* stream, FormatInfo* record) {
  constexpr u32 PlaceableKey = 0x9AC6CDD7;
  constexpr u32 PlainHeader = 0x00090001;   // in-memory type 1, header of 9 words
  constexpr u32 EmfSignature = 0x464D4520;  // " EMF"
  record->longName = "Windows Metafile";
  record->readerName = record->extension = "WMF";
  long start = std::ftell(stream);
  if (start < 0) return 0;
  u32 first = 0;
  u32 second = 0;
  std::size_t got = loadstruct(stream, "dd", &first, &second);
  std::fseek(stream, start, SEEK_SET);
  if (got < 4) return 0;
  if (first == PlaceableKey) {
    record->readerName = "WMFspecial";
    return 1;
  }
  if (first == PlainHeader) return 1;

  record->longName = "Enhanced Metafile";
  record->readerName = record->extension = "EMF";
  if (got < 8) return 0;
  if (first == EmfSignature && second == 0x100) return 1;
  // A header record (type 1) long enough to hold the signature at offset 40.
  int score = 0;
  u32 signature = 0;
  if (first == 1 && second >= 80 && ReadLE32At(stream, static_cast<u64>(start) + 40, &signature) &&
      signature == EmfSignature)
    score = 1;
  std::fseek(stream, start, SEEK_SET);
  return score;
}
