/*
 * Carries out the steps around one object that do not depend on a reader's code table.
 * BeginWpObject fetches the code and clears the reader's fields, a sized object can then be
 * checked against its closing bytes, the log writers turn the description a handler left into a
 * line, and AdvanceWpObject moves on to the next object. These steps share the reader's
 * ObjectCode, ObjectDescription, ObjectPosition and input, so an object must be logged before the
 * next one begins. PlainRunAhead and PassPlainRun let a stretch of plain text go round them.
 */
#include "readers/wordperfect/WpFrame.h"

#include "charsets/latex/CharToLatex.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextHandlers.h"
#include "utils/ByteRuns.h"

bool ReadWpFileHeader(ByteView input, WpFileHeader* header) {
  ByteView fields = input.Sub(0, WpFileHeaderSize);
  if (header == nullptr || fields.Failed()) return false;
  // The fields are consumed in file order, so these reads must not be rearranged. The signature is
  // stored as found; comparing it with WpSignature is left to the caller.
  header->signature = fields.LE32();
  header->documentOffset = fields.LE32();
  header->productType = fields.U8();
  header->fileType = fields.U8();
  header->majorVersion = fields.U8();
  header->minorVersion = fields.U8();
  header->encryption = fields.LE16();
  header->indexAreaOffset = fields.LE16();
  return true;
}

void WpCodeFilters::Build(Nesting mode, const int* codes, int count) {
  const auto m = static_cast<std::size_t>(mode);
  if (m >= ModeCount) return;
  // Both forms are rebuilt together: Acts answers codes 0 to 255 from the bits and asks the set
  // about others, so changing one alone would make the answers disagree.
  sets_[m] = count > 0 ? IntSet(codes, count) : IntSet();
  bits_[m].reset();
  for (int code = 0; code < CodeCount; ++code) bits_[m][static_cast<std::size_t>(code)] = sets_[m].Contains(code);
}

void WpCodeFilters::Erase() {
  for (int mode = ModeCount - 1; mode >= 0; --mode) {
    sets_[mode].Erase();
    bits_[mode].reset();
  }
}

WpObject BeginWpObject(ObjectCodeReader& reader) {
  // At the end of the input the code stays 0.
  if (reader.ObjectCode == 0) reader.ObjectCode = reader.Input.U8();
  // An empty description later tells the log writers that nothing described the object, which they
  // count as ignored. Text left from the previous object would hide that.
  reader.ObjectDescription[0] = '\0';
  reader.ObjectSubcode = 0;
  WpObject object;
  object.code = reader.ObjectCode;
  return object;
}

bool CheckObjectConsistency(ObjectCodeReader& reader, i64 end, i64 inputEnd, bool checkSubcode) {
  i64 remembered = WpInputPosition(reader);
  bool sound = false;
  // With checkSubcode and an end of 110, first is 108: byte 108 must repeat the subcode and byte
  // 109 the code. Requiring first to lie beyond ObjectPosition keeps an object of one byte from
  // passing with its opening code as its closing one.
  i64 first = end - (checkSubcode ? 2 : 1);
  // The object must lie behind its code and inside the file; anything else is as bad as a wrong byte.
  if (end <= inputEnd && first > static_cast<i64>(reader.ObjectPosition)) {
    ByteView closing = reader.Input.Sub(static_cast<u64>(first), static_cast<u64>(end - first));
    const u8 before = checkSubcode ? closing.U8() : 0;
    const u8 last = closing.U8();
    sound = !closing.Failed() && last == reader.ObjectCode && (!checkSubcode || before == reader.ObjectSubcode);
  }
  // The position reported is where the input stood on entry, which need not be the object's start.
  if (!sound) ReportInconsistentObject(reader, remembered);
  return sound;
}

void ReportInconsistentObject(ObjectCodeReader& reader, i64 position) {
  // Counted before the message limit is asked, so the total includes objects whose message is held
  // back.
  ++ThisRun().CorruptedObjectCount;
  if (reader.MessageOut == nullptr || !ShowMessageOfKind(N_("consistency check failed"))) return;
  reader.progress.ProgressEnd();
  PutMessage(reader.MessageOut, _("\nError: Object %lX:%X consistency check failed. Trying to ignore."),
             static_cast<unsigned long>(position), static_cast<unsigned>(reader.ObjectCode));
}

void WriteWp5LogLine(DocumentReader& reader, const WpObject& object) {
  FILE* log = reader.LogStream;
  if (log == nullptr) return;
  if (object.code == 0xC0) {
    std::fprintf(log, " [ExtChr %s] ", reader.ObjectDescription);
    return;
  }
  // A code up to 0x80 gets a line of its own only if something described it. Otherwise it falls
  // through to the end, where 0x20 to 0x7A are echoed as text and the rest leave no trace.
  if (object.code > 0x80 || reader.ObjectDescription[0] != '\0') {
    // The indent follows the nesting depth, which nested texts may leave negative on purpose.
    int indent = 2 * static_cast<i8>(reader.NestingDepth);
    // A negative width makes printf pad to its absolute value: a depth of -1 gives -2, which still
    // prints two blanks.
    std::fprintf(log, _("\n%*sObject type:%3Xh subtype:%3X length:%4u %c"), indent, "",
                 static_cast<unsigned>(object.code), static_cast<unsigned>(object.subcode),
                 static_cast<unsigned>(object.logLength), static_cast<char>(reader.LineEnvelope));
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

void WriteWp6LogLine(DocumentReader& reader, const WpObject& object) {
  FILE* log = reader.LogStream;
  if (log == nullptr) return;
  // An extended character stands in the log as its description alone, amid the text around it.
  if (object.code == 0xF0) {
    std::fputs(reader.ObjectDescription, log);
    return;
  }
  const bool described = reader.ObjectDescription[0] != '\0';
  if (!described) {
    if (object.code >= 0x20 && object.code <= 0x7A) {
      std::fputc(object.code, log);
      return;
    }
    if (object.code == 0x80) {
      std::fputc(' ', log);
      return;
    }
    // Undescribed codes up to 0xC0 stay out of the log and are not counted as ignored; higher ones
    // get a line and are counted.
    if (object.code <= 0xC0) return;
  }
  // The indent follows the nesting depth, which nested texts may leave negative on purpose.
  const int indent = 2 * static_cast<i8>(reader.NestingDepth);
  if (object.code >= 0xF0)
    std::fprintf(log, _("\n%*sObject type:%3Xh length:%4u"), indent, "", static_cast<unsigned>(object.code),
                 static_cast<unsigned>(object.logLength));
  else
    std::fprintf(log, _("\n%*sObject type:%3Xh subtype:%3Xh length:%4u"), indent, "",
                 static_cast<unsigned>(object.code), static_cast<unsigned>(object.subcode),
                 static_cast<unsigned>(object.logLength));
  if (described) {
    std::fprintf(log, " [%s] ", reader.ObjectDescription);
  } else {
    std::fputs("    ", log);
    ++ThisRun().IgnoredObjectCount;
  }
}

void AdvanceWpObject(DocumentReader& reader, const WpObject& object, int singleByteLimit) {
  if (object.end != WpObject::NoEnd) {
    i64 position = WpInputPosition(reader);
    if (position != object.end) {
      // Wherever the handler left the input, a known end wins, so a handler that reads too little
      // or too much cannot shift the next object.
      WpSeek(reader, object.end);
      position = object.end;
    }
    reader.ObjectPosition = static_cast<u32>(position);
  } else if (object.code < singleByteLimit) {
    ++reader.ObjectPosition;
  } else {
    // Without a known end, the handler must leave the input on the first byte of the next object.
    reader.ObjectPosition = static_cast<u32>(WpInputPosition(reader));
  }
}

void WriteDocumentCharacter(DocumentReader& r, u8 code) {
  if (r.FontCharset != nullptr) {
    CharacterStr(r, CharToLatex(code, &r, r.FontCharset).Text());
    return;
  }
  if (r.WantedScript == ScriptHebrew) {
    // These four marks leave WantedScript at Hebrew, so a comma between two Hebrew words asks for
    // no change of script. Any other code falls through and asks for Latin.
    const char* upright = code == '.'   ? "\\textrm{.}"
                          : code == ',' ? "\\textrm{,}"
                          : code == ':' ? "\\textrm{:}"
                          : code == ';' ? "\\textrm{;}"
                                        : nullptr;
    if (upright != nullptr) {
      CharacterStr(r, upright);
      return;
    }
  }
  r.WantedScript = ScriptLatin;
  CharacterStr(r, CharToLatex(code, &r, r.InputCharset).Text());
}

PlainRun PlainRunAhead(DocumentReader& reader, i64 end, const PlainByteSet& plain) {
  const DocumentReader& r = reader;
  // The last condition also guards the subtraction below: with the position before end, the
  // difference is positive and its unsigned cast cannot wrap.
  if (r.LogStream != nullptr || r.FontCharset != nullptr ||
      (r.NestingMode != Nesting::Main && r.NestingMode != Nesting::Text) || r.LineState != LineStatus::HasText ||
      r.CurrentScript != ScriptLatin || r.WantedScript != ScriptLatin || r.Attributes.opened < r.Attributes.count ||
      r.Attributes.mathStart != 0 || r.LastTextTail != TextTail::Plain || static_cast<i64>(r.ObjectPosition) >= end)
    return {};
  const std::span<const u8> rest =
      reader.Input.Sub(r.ObjectPosition, static_cast<u64>(end - static_cast<i64>(r.ObjectPosition))).Bytes();
  return plain.Measure(rest);
}

void PassPlainRun(DocumentReader& reader, std::size_t length) {
  // Position and input move together, so that the next code is read from the byte ObjectPosition
  // names.
  reader.ObjectPosition += static_cast<u32>(length);
  WpSeek(reader, reader.ObjectPosition);
}
