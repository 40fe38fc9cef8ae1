#include "WpFrame.h"

#include "BinaryIO.h"
#include "MessageLimit.h"
#include "Messages.h"
#include "RunState.h"
#include "Settings.h"

bool ReadWpFileHeader(FILE* stream, WpFileHeader* header) {
  if (stream == nullptr || header == nullptr || std::fseek(stream, 0, SEEK_SET) != 0) return false;
  WpFileHeader read;
  std::size_t got =
      loadstruct(stream, "ddbbbbww", &read.signature, &read.documentOffset, &read.productType, &read.fileType,
                 &read.majorVersion, &read.minorVersion, &read.encryption, &read.indexAreaOffset);
  if (got != static_cast<std::size_t>(WpFileHeaderSize)) return false;
  *header = read;
  return true;
}

void WpCodeFilters::Build(int mode, const int* codes, int count) {
  if (mode < 0 || mode >= ModeCount) return;
  sets_[mode] = count > 0 ? IntSet(codes, count) : IntSet();
  bits_[mode].reset();
  for (int code = 0; code < CodeCount; ++code) bits_[mode][static_cast<std::size_t>(code)] = sets_[mode].Contains(code);
}

void WpCodeFilters::Erase() {
  for (int mode = ModeCount - 1; mode >= 0; --mode) {
    sets_[mode].Erase();
    bits_[mode].reset();
  }
}

i64 WpInputPosition(const DocumentReader& reader) {
  if (reader.InputStream == nullptr) return 0;
  long position = std::ftell(reader.InputStream);
  return position < 0 ? 0 : position;
}

void WpSeek(DocumentReader& reader, i64 offset) {
  if (reader.InputStream == nullptr || offset < 0) return;
  // A seek drops the stream's buffer even when it goes nowhere.
  if (offset == WpInputPosition(reader)) return;
  std::fseek(reader.InputStream, static_cast<long>(offset), SEEK_SET);
}

WpObject BeginWpObject(DocumentReader& reader) {
  if (reader.ObjectCode == 0 && reader.InputStream != nullptr) {
    int c = std::fgetc(reader.InputStream);
    reader.ObjectCode = c == EOF ? 0 : static_cast<u8>(c);
  }
  reader.ObjectDescription[0] = '\0';
  reader.ObjectSubcode = 0;
  WpObject object;
  object.code = reader.ObjectCode;
  return object;
}

bool CheckObjectConsistency(DocumentReader& reader, i64 end, i64 inputEnd, bool checkSubcode) {
  i64 remembered = WpInputPosition(reader);
  bool sound = false;
  i64 first = end - (checkSubcode ? 2 : 1);
  // The object must lie behind its code and inside the file; anything else is as bad as a wrong byte.
  if (end <= inputEnd && first > static_cast<i64>(reader.ObjectPosition)) {
    WpSeek(reader, first);
    int before = checkSubcode ? std::fgetc(reader.InputStream) : 0;
    int last = std::fgetc(reader.InputStream);
    sound = last == reader.ObjectCode && (!checkSubcode || before == reader.ObjectSubcode);
  }
  if (!sound) ReportInconsistentObject(reader, remembered);
  WpSeek(reader, remembered);
  return sound;
}

void ReportInconsistentObject(DocumentReader& reader, i64 position) {
  ++ThisRun().CorruptedObjectCount;
  if (reader.MessageOut == nullptr || !ShowMessageOfKind(N_("consistency check failed"))) return;
  reader.progress.ProgressEnd();
  std::fprintf(reader.MessageOut, _("\nError: Object %lX:%X consistency check failed. Trying to ignore."),
               static_cast<unsigned long>(position), static_cast<unsigned>(reader.ObjectCode));
}

void WriteWp5LogLine(DocumentReader& reader, const WpObject& object) {
  FILE* log = reader.LogStream;
  if (log == nullptr) return;
  if (object.code == 0xC0) {
    std::fprintf(log, " [ExtChr %s] ", reader.ObjectDescription);
    return;
  }
  if (object.code > 0x80 || reader.ObjectDescription[0] != '\0') {
    // The indent follows the nesting depth, which nested texts may leave negative on purpose.
    int indent = 2 * static_cast<i8>(reader.NestingDepth);
    std::fprintf(log, _("\n%*sObject type:%3Xh subtype:%3X length:%4u %c"), indent, "",
                 static_cast<unsigned>(object.code), static_cast<unsigned>(object.subcode),
                 static_cast<unsigned>(object.logLength), reader.LineEnvelope);
    if (reader.ObjectDescription[0] != '\0') {
      std::fprintf(log, " [%s] ", reader.ObjectDescription);
    } else {
      std::fputs("    ", log);
      ++ThisRun().IgnoredObjectCount;
    }
    return;
  }
  if (object.code >= 0x20 && object.code <= 0x7A) std::fputc(object.code, log);
}

void AdvanceWpObject(DocumentReader& reader, const WpObject& object, int singleByteLimit) {
  if (object.end != WpObject::NoEnd) {
    i64 position = WpInputPosition(reader);
    if (position != object.end) {
      WpSeek(reader, object.end);
      position = object.end;
    }
    reader.ObjectPosition = static_cast<u32>(position);
  } else if (object.code < singleByteLimit) {
    ++reader.ObjectPosition;
  } else {
    reader.ObjectPosition = static_cast<u32>(WpInputPosition(reader));
  }
}
