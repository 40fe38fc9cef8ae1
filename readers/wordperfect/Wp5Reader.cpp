#include "readers/wordperfect/Wp5Reader.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <span>
#include <string_view>

#include "core/AttributeStack.h"
#include "charsets/latex/CharToLatex.h"
#include "charsets/CharsetConverter.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/NestedText.h"
#include "core/ReaderRegistry.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TableFile.h"
#include "core/TextHandlerSupport.h"
#include "core/TextHandlers.h"
#include "readers/wordperfect/Wp4Reader.h"
#include "readers/wordperfect/Wp5Boxes.h"
#include "readers/wordperfect/Wp6Reader.h"
#include "readers/wordperfect/WpChecks.h"
#include "readers/wordperfect/WpMac3Reader.h"

namespace {

constexpr int PrefixStart = WpFileHeaderSize;
constexpr u16 IndexBlockType = 0xFFFB;
constexpr int IndexBlockHeaderSize = 10;
constexpr int PacketDescriptorSize = 10;
// Groups look back no further than their own length (at most 64 KB); what lies further behind the
// walk is rarely read again (font names in the prefix), and then read again from the file.
constexpr u32 KeptBehindWalk = 256 * 1024;

enum Wp5PacketType : u16 {
  PacketSummary = 1,
  PacketFontDescriptors50 = 2,
  PacketFontNames = 7,
  PacketGraphics = 8,
  PacketFontDescriptors = 15
};

const int MainTextCodes[] = {0x00, INT_MIN, 0xFF};
// Notes, boxes and captions keep no page breaks, indents or page-level settings (0xD3).
const int NestedTextCodes[] = {0x00, INT_MIN, 0x0B, 0x0D, INT_MIN, 0xBF, 0xC0,    0xC1,
                               0xC3, 0xC4,    0xD0, 0xD1, 0xD2,    0xD4, INT_MIN, 0xFF};
// Keys and labels: plain characters, the hard space, the hard hyphen and extended characters.
const int KeyTextCodes[] = {0x20, INT_MIN, 0x7F, 0xA0, 0xA9, 0xC0};

template <std::size_t N>
constexpr int CountOf(const int (&)[N]) {
  return static_cast<int>(N);
}

// Summary flags.
constexpr int SummaryComment = 1;
constexpr int SummaryAbstract = 2;
constexpr int SummaryTitle = 4;
constexpr int SummaryMaketitle = 8;
constexpr int SummaryDate = 16;

// The first summary field (the date) has 26 bytes and the second ends at byte 94; the others are
// separated by 0 bytes.
constexpr u32 SummaryDateEnd = 26;
constexpr u32 SummaryNameEnd = 94;

bool TitleOpenWithoutMaketitle(int flags) { return (flags & SummaryTitle) != 0 && (flags & SummaryMaketitle) == 0; }

// Without a date of its own the title would show the day of the conversion.
void WriteMaketitle(DocumentReader& reader, int flags) {
  NewLine(reader);
  if ((flags & SummaryDate) == 0) {
    std::fputs("\\date{}", reader.TextStream);
    NewLine(reader);
  }
  std::fputs("\\maketitle", reader.TextStream);
  NewLine(reader);
}

// The fields that go into the output as comment lines.
bool IsCommentField(int field) { return field == 2 || field == 3 || field == 5 || field == 7 || field == 8; }

void CloseSummaryField(DocumentReader& reader, int field) {
  switch (field) {
    case 0:
    case 1:
    case 4:
      std::fputs("}", reader.TextStream);
      break;
    case 6:
      NewLine(reader);
      std::fputs("\\end{abstract}", reader.TextStream);
      break;
    default:
      break;
  }
  NewLine(reader);
}

void OpenSummaryField(DocumentReader& reader, int field, int& flags) {
  FILE* text = reader.TextStream;
  switch (field) {
    case 0:
      std::fputs("\\date{", text);
      flags |= SummaryTitle | SummaryDate;
      break;
    case 1:
      std::fputs("\\title{", text);
      flags |= SummaryTitle;
      break;
    case 2:
      std::fputs("%Type: ", text);
      flags |= SummaryComment;
      break;
    case 3:
      std::fputs("%Subject: ", text);
      flags |= SummaryComment;
      break;
    case 4:
      std::fputs("\\author{", text);
      flags |= SummaryTitle;
      break;
    case 5:
      std::fputs("%Typist: ", text);
      flags |= SummaryComment;
      break;
    case 6:
      if (TitleOpenWithoutMaketitle(flags)) {
        WriteMaketitle(reader, flags);
        flags |= SummaryMaketitle;
      }
      std::fputs("\\begin{abstract}", text);
      flags |= SummaryAbstract;
      NewLine(reader);
      break;
    case 7:
      std::fputs("%Account: ", text);
      flags |= SummaryComment;
      break;
    case 8:
      std::fputs("%Key Words: ", text);
      flags |= SummaryComment;
      break;
    default:
      break;
  }
}

bool IsAsciiLetterOrDigit(u8 c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

const u8 Wp5FixedLengths[16] = {4, 9, 11, 3, 3, 5, 6, 7, 0, 0, 0, 0, 0, 0, 0, 0};

void Wp5Reader::MeasureInput() { inputEnd_ = static_cast<i64>(Input.Size()); }

void Wp5Reader::BuildCodeFilters() {
  CodeFilters.Build(Nesting::Main, MainTextCodes, CountOf(MainTextCodes));
  CodeFilters.Build(Nesting::Text, NestedTextCodes, CountOf(NestedTextCodes));
  CodeFilters.Build(Nesting::Keys, KeyTextCodes, CountOf(KeyTextCodes));
  CodeFilters.Build(Nesting::Scan, nullptr, 0);
}

int Wp5Reader::FirstPassWp5() {
  BuildCodeFilters();
  InputCharset = GetCharsetConverter(Setting().WpCharsetChoice == 2 ? "wp5_czTOinternal" : "wp5TOinternal");
  ColumnCount = 2;
  DocumentStart = static_cast<u32>(WpInputPosition(*this));
  MeasureInput();
  progress.ProgressStart(static_cast<int>(DocumentStart), static_cast<int>(inputEnd_), _("First pass WP 5.x:"));

  if (DocumentStart > static_cast<u32>(PrefixStart)) {
    ReadWp5Prefix();
    WpSeek(*this, DocumentStart);
  }

  FindPlainText();
  ObjectPosition = static_cast<u32>(WpInputPosition(*this));
  while (static_cast<i64>(ObjectPosition) < inputEnd_) {
    if (Setting().Verbosity > 0) progress.ProgressUpdate(static_cast<int>(ObjectPosition));
    // The memory of the input far behind the walk goes back to the system, so that a long document
    // takes no more than a short one.
    if (ObjectPosition > KeptBehindWalk) InputBytes.Forget(ObjectPosition - KeptBehindWalk);
    ObjectCode = 0;
    HandleWp5Object();
    CopyPlainText(inputEnd_);
  }

  FinishFirstPass();
  return 1;
}

void Wp5Reader::CopyPlainText(i64 end) {
  const PlainRun run = PlainRunAhead(*this, std::min(end, inputEnd_), plainText_);
  if (run.bytes.empty()) return;
  // Through the core's run, which knows where a long run of them may end a line.
  CharacterRun(*this, std::string_view(reinterpret_cast<const char*>(run.bytes.data()), run.bytes.size()), run);
  PassPlainRun(*this, run.bytes.size());
}

void Wp5Reader::ReadWp5Prefix() {
  i64 a = PrefixStart;
  int block = 0;
  while (a <= static_cast<i64>(DocumentStart)) {
    ++block;
    ByteView header = Input.Sub(static_cast<u64>(a), IndexBlockHeaderSize);
    const u16 type = header.LE16();
    const u16 count = header.LE16();
    const u16 descriptorSize = header.LE16();
    const u32 next = header.LE32();
    if (header.Failed() || type == 0) return;

    if (next != 0 && (next <= a || next >= DocumentStart)) {
      progress.ProgressEnd();
      if (MessageOut != nullptr)
        PutMessage(MessageOut, _("\nError: WP prefix area is corrupted (block #%d), attempting to ignore!"), block);
      return;
    }
    if (descriptorSize != count * PacketDescriptorSize) {
      if (MessageOut != nullptr)
        PutMessage(MessageOut, _("\nWarning: Suspicious size of packet descriptors, skipping packet block %d!"), block);
    } else if (type == IndexBlockType) {
      // The count and the size take the block header as one of the entries: a block of n has the
      // header and n - 1 descriptors, and what follows them is already packet data.
      for (int i = 0; i + 1 < count; ++i) {
        ByteView descriptor =
            Input.Sub(static_cast<u64>(a + IndexBlockHeaderSize + static_cast<i64>(i) * PacketDescriptorSize),
                      PacketDescriptorSize);
        const u16 packetType = descriptor.LE16();
        const u32 length = descriptor.LE32();
        const u32 offset = descriptor.LE32();
        if (descriptor.Failed()) break;
        bool invalid = (next != 0 && offset >= next) || offset <= a ||
                       static_cast<i64>(offset) + static_cast<i64>(length) > inputEnd_;
        if (invalid) {
          if (packetType >= 1 && packetType <= 255 && offset != 0xFFFFFFFF && length != 0 && MessageOut != nullptr &&
              Setting().Verbosity > 0)
            PutMessage(MessageOut, _("\nWarning: Packet #%d inside block #%d has an invalid data pointer!"), i, block);
          continue;
        }
        switch (packetType) {
          case PacketSummary:
            ObjectPosition = offset;
            Wp5DocumentSummary(length);
            break;
          case PacketFontNames:
            FontNamePoolOffset = offset;
            break;
          case PacketGraphics:
            GraphicsPacketOffset = offset;
            GraphicsPacketCopy[0] = packetType;
            GraphicsPacketCopy[1] = length;
            GraphicsPacketCopy[2] = offset;
            break;
          // WordPerfect 5.0 keeps the same 86-byte descriptors, with the name's offset at byte 18,
          // in packet 2.
          case PacketFontDescriptors50:
          case PacketFontDescriptors:
            FontDescriptorOffset = offset;
            break;
          default:
            break;
        }
      }
    }
    a = next;
    if (a <= 15) return;
  }
}

void Wp5Reader::Wp5DocumentSummary(u32 length) {
  const i64 start = ObjectPosition;
  const i64 end = std::min<i64>(start + length, inputEnd_);
  const ModeSwitch summary(*this, Nesting::Text);
  AttrStackInit(Attributes);
  int field = 0, characters = 0, blanks = 0, flags = 0;

  while (static_cast<i64>(ObjectPosition) < end) {
    WpSeek(*this, ObjectPosition);
    if (Input.AtEnd()) break;
    ObjectCode = Input.U8();
    const i64 at = ObjectPosition;
    if (at >= start + SummaryDateEnd && field == 0) {
      if (characters > 0) CloseSummaryField(*this, 0);
      characters = 0;
      field = 1;
    }
    if (at >= start + SummaryNameEnd && field == 1) {
      if (characters > 0) CloseSummaryField(*this, 1);
      field = 2;
      characters = 0;
    }
    if (ObjectCode == 0) {
      if (characters > 0) CloseSummaryField(*this, field);
      ++field;
      characters = 0;
      ++ObjectPosition;
      continue;
    }
    if (ObjectCode == 0xFF) break;
    if (characters == 0 && (ObjectCode == 0x0A || ObjectCode == 0x0D)) ObjectCode = ' ';
    if (ObjectCode == 0x0A) ObjectCode = 0x0D;

    if (IsAsciiLetterOrDigit(ObjectCode) || ObjectCode == 0xC0) {
      if (characters == 0) {
        OpenSummaryField(*this, field, flags);
        blanks = 0;
      }
      ++characters;
      NestingMode = Nesting::Text;
    } else if (characters == 0) {
      // Punctuation before the first word of a field stays out of it.
      NestingMode = Nesting::Scan;
    }

    if (ObjectCode == ' ') {
      ++blanks;
      ++ObjectPosition;
      continue;
    }
    for (; blanks > 0; --blanks) PutText(*this, " ");
    const bool lineBreak = ObjectCode == 0x0D;
    HandleWp5Object();
    // A comment field goes on in the next line: that line is a comment too, not text of the body.
    if (lineBreak && characters > 0 && IsCommentField(field)) std::fputc('%', TextStream);
    // A group that claims to end before it began cannot move the walk backwards.
    if (static_cast<i64>(ObjectPosition) <= at) ObjectPosition = static_cast<u32>(at + 1);
  }

  if (characters > 0) CloseSummaryField(*this, field);
  if (TitleOpenWithoutMaketitle(flags)) WriteMaketitle(*this, flags);
  if (flags != 0) NewLine(*this);
}

void Wp5Reader::SizeWp5Object(WpObject& object) {
  u8 code = ObjectCode;
  if (code >= 0xC0 && code <= 0xCF) {
    ObjectSubcode = 0xFF;
    u8 fixed = Wp5FixedLengths[code - 0xC0];
    if (fixed != 0) object.end = static_cast<i64>(ObjectPosition) + fixed;
  } else if (code >= 0xD0) {
    ObjectSubcode = Input.U8();
    // A length cut off by the end of the file keeps the byte that is there, which the log shows.
    const u16 length = Input.Remaining() == 1 ? Input.U8() : Input.LE16();
    object.end = static_cast<i64>(ObjectPosition) + length + 4;
    object.logLength = length;
  }
  object.subcode = ObjectSubcode;
}

void Wp5Reader::HandleWp5Object() {
  WpObject object = BeginWpObject(*this);
  SizeWp5Object(object);
  bool corrupted = false;
  if (ThisRun().SafeMode && object.end != WpObject::NoEnd) {
    corrupted = !CheckObjectConsistency(*this, object.end, inputEnd_, object.code >= 0xD0);
    if (corrupted) {
      Describe("Corrupted!!");
      object.end = static_cast<i64>(ObjectPosition) + 1;
    }
  }
  // Without the check a wrong length still cannot take the walk outside the file.
  if (object.end > inputEnd_ && inputEnd_ > static_cast<i64>(ObjectPosition)) object.end = inputEnd_;
  if (!corrupted && CodeFilters.Acts(NestingMode, object.code)) RunWp5Code(object);
  if (LogStream != nullptr) WriteWp5LogLine(*this, object);
  AdvanceWpObject(*this, object, 0xC0);
}

void Wp5FarEastReader::HandleWp5FarEastObject() {
  if (ObjectCode == 0) ObjectCode = Input.U8();
  if (ObjectCode == 0x21) {
    // The edition's marker before a code: dropped, the code after it converts as usual.
    ++ObjectPosition;
    ObjectCode = 0;
    Wp5Reader::HandleWp5Object();
  } else if (ObjectCode == 0x22) {
    u16 character = static_cast<u16>(0x0B21 + Input.U8());
    CharacterStr(*this, CharToLatex(character, this, InputCharset).Text());
    ObjectPosition += 2;
  } else {
    Wp5Reader::HandleWp5Object();
  }
}

bool Wp5Reader::WriteCaptionLabel(const BoxDescriptor& box) {
  Wp5CaptionLabel(*this, box);
  return true;
}

bool Wp5Reader::WriteCaption(u16 length) {
  Wp5Caption(*this, length);
  return true;
}

bool Wp5Reader::ConvertObjectHere() {
  // A caller may ask for single objects without a first pass having run on this reader.
  if (inputEnd_ == 0) {
    BuildCodeFilters();
    MeasureInput();
    if (InputCharset == nullptr) InputCharset = GetCharsetConverter("wp5TOinternal");
  }
  HandleWp5Object();
  return true;
}

std::unique_ptr<DocumentReader> CreateWp5Reader(const FormatInfo&) { return std::make_unique<Wp5Reader>(); }
std::unique_ptr<DocumentReader> CreateWp5FarEastReader(const FormatInfo&) { return std::make_unique<Wp5FarEastReader>(); }

void RegisterWordPerfectReaders() {
  static ReaderRegistration wp5({"WP5.x", CheckWpPrefix, CreateWp5Reader, WpPrefixOrder});
  static ReaderRegistration wp5FarEast({"WP5.FarEast", CheckWpPrefix, CreateWp5FarEastReader, WpPrefixOrder});
  RegisterWp6Reader();
  static ReaderRegistration wp4({"WP4.x", CheckWp4, CreateWp4Reader, Wp4Order});
  static ReaderRegistration wp1({"WP1.x", CheckWp1, CreateWp1Reader, Wp1Order});
  static ReaderRegistration wp3({"WP3.x", CheckWpPrefix, CreateWpMac3Reader, WpPrefixOrder});
}
