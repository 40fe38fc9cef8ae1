#include "readers/wordperfect/Wp6Reader.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <span>
#include <string_view>

#include "charsets/CharsetConverter.h"
#include "charsets/latex/CharToLatex.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/ReaderRegistry.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextHandlerSupport.h"
#include "core/TextHandlers.h"
#include "readers/wordperfect/Wp6Boxes.h"
#include "readers/wordperfect/WpChecks.h"

namespace {

constexpr i64 ResourceEntrySize = 14;
// The data of a resource lies in the prefix, behind the file header.
constexpr i64 PrefixStart = WpFileHeaderSize;
// Groups look back no further than their own length (at most 64 KB); resources in the prefix are
// read again from the file when the memory behind the walk has been given back.
constexpr u32 KeptBehindWalk = 256 * 1024;

const int MainTextCodes[] = {0x00, INT_MIN, 0xFF};
// Notes, boxes, captions and headers keep no page settings (0xD1) or paragraph settings (0xD3). Their
// line ends and table codes (0xC0-0xD0) become blanks and line breaks of their own text.
const int NestedTextCodes[] = {0x00, INT_MIN, 0xD0, 0xD2, 0xD4, INT_MIN, 0xFF};
// Keys and labels: characters, the hard space, the hard hyphen, extended characters and undo groups.
const int KeyTextCodes[] = {0x01, INT_MIN, 0x81, 0xA9, 0xC0, 0xF0, 0xF1};
// Skipped text still follows the undo groups, which may end the skipping.
const int ScanCodes[] = {0xF1};

template <std::size_t N>
constexpr int CountOf(const int (&)[N]) {
  return static_cast<int>(N);
}

}  // namespace

const u8 Wp6FixedLengths[16] = {4, 5, 3, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 8, 8, 0};

void Wp6Reader::BuildCodeFilters() {
  CodeFilters.Build(Nesting::Main, MainTextCodes, CountOf(MainTextCodes));
  CodeFilters.Build(Nesting::Text, NestedTextCodes, CountOf(NestedTextCodes));
  CodeFilters.Build(Nesting::Keys, KeyTextCodes, CountOf(KeyTextCodes));
  CodeFilters.Build(Nesting::Scan, ScanCodes, CountOf(ScanCodes));
}

void Wp6Reader::PrepareWalk() {
  BuildCodeFilters();
  if (InputCharset == nullptr) InputCharset = GetCharsetConverter("wp6TOinternal");
  inputEnd_ = static_cast<i64>(Input.Size());
  IndexAreaOffset = 0;
  resourceCount_ = 0;
  if (DocumentStart > static_cast<u32>(PrefixStart)) {
    WpFileHeader header;
    if (ReadWpFileHeader(Input.Sub(0, WpFileHeaderSize), &header)) {
      const u16 offset = header.indexAreaOffset == 0 ? static_cast<u16>(PrefixStart) : header.indexAreaOffset;
      IndexAreaOffset = offset < PrefixStart ? 0 : offset;
    }
  }
  // The index's first entry is its own header: flags, type and the number of entries, itself
  // included. Entries from there on would be read out of the resources' data.
  if (IndexAreaOffset != 0) {
    ByteView head = Input.Sub(IndexAreaOffset, ResourceEntrySize);
    head.Skip(2);
    resourceCount_ = head.LE16();
    if (head.Failed()) resourceCount_ = 0;
  }
}

int Wp6Reader::FirstPassWp6() {
  InputCharset = GetCharsetConverter("wp6TOinternal");
  DocumentStart = static_cast<u32>(WpInputPosition(*this));
  PrepareWalk();
  progress.ProgressStart(static_cast<int>(DocumentStart), static_cast<int>(inputEnd_), _("First pass WP 6.x:"));
  WpSeek(*this, DocumentStart);

  FindPlainText();
  ObjectPosition = DocumentStart;
  while (static_cast<i64>(ObjectPosition) < inputEnd_) {
    if (Setting().Verbosity > 0) progress.ProgressUpdate(static_cast<int>(ObjectPosition));
    // The memory of the input far behind the walk goes back to the system, so that a long document
    // takes no more than a short one.
    if (ObjectPosition > KeptBehindWalk) InputBytes.Forget(ObjectPosition - KeptBehindWalk);
    ObjectCode = 0;
    HandleWp6Object();
    CopyPlainText(inputEnd_);
  }

  FinishFirstPass();
  return 1;
}

bool Wp6Reader::ReadWp6Resource(u16 n, Wp6Resource& entry) {
  entry = Wp6Resource{};
  if (IndexAreaOffset == 0 || n == 0) return true;
  ByteView fields = Input.Sub(IndexAreaOffset + ResourceEntrySize * n, ResourceEntrySize);
  entry.flags = fields.U8();
  entry.type = fields.U8();
  fields.Skip(4);
  entry.size = fields.LE32();
  entry.offset = fields.LE32();
  const i64 end = static_cast<i64>(entry.offset) + entry.size;
  const bool corrupted = fields.Failed() || n >= resourceCount_ || entry.offset <= PrefixStart ||
                         entry.offset > DocumentStart || end > static_cast<i64>(DocumentStart);
  if (!corrupted) return false;
  ++ThisRun().CorruptedObjectCount;
  if (MessageOut != nullptr && ShowMessageOfKind(N_("corrupted resource"))) {
    progress.ProgressEnd();
    PutMessage(MessageOut, _("\nWarning: Resource #%d seems to be corrupted, its contents will be ignored!"),
               static_cast<int>(n));
  }
  return true;
}

void Wp6Reader::WarnWp6Resource(u16 n) {
  if (MessageOut == nullptr || !ShowMessageOfKind(N_("strange resource"))) return;
  progress.ProgressEnd();
  PutMessage(MessageOut, _("\nWarning: Strange content of the resource #%d, it will be ignored!"), static_cast<int>(n));
}

std::optional<Wp6Text> Wp6Reader::TextOf(const Wp6Resource& entry, bool cutAllowed) const {
  if (entry.type != ResourceText) return std::nullopt;
  ByteView fields = ResourceData(entry);
  const u16 count = fields.LE16();
  const u32 a = fields.LE32();
  const u32 b = fields.LE32();
  if (fields.Failed() || count == 0 || a > entry.size) return std::nullopt;
  const i64 length = static_cast<i64>(a) + b;
  if (length > entry.size && !cutAllowed) return std::nullopt;
  return Wp6Text{static_cast<i64>(entry.offset) + a,
                 static_cast<i64>(entry.offset) + std::min<i64>(length, entry.size)};
}

ResourceInConversion::ResourceInConversion(Wp6Reader& reader, u16 n) : reader_(reader) {
  const auto& active = reader.ActiveResources;
  entered_ = std::find(active.begin(), active.end(), n) == active.end();
  if (entered_) reader.ActiveResources.push_back(n);
}

ResourceInConversion::~ResourceInConversion() {
  if (entered_) reader_.ActiveResources.pop_back();
}

void Wp6Reader::SizeWp6Object(WpObject& object) {
  const u8 code = ObjectCode;
  if (code >= 0xF0) {
    ObjectSubcode = 0xFF;
    const u8 fixed = Wp6FixedLengths[code - 0xF0];
    object.logLength = fixed;
    if (fixed != 0) object.end = static_cast<i64>(ObjectPosition) + fixed;
  } else if (code >= 0xD0) {
    ObjectSubcode = Input.U8();
    // A length cut off by the end of the file keeps the byte that is there, which the log shows.
    u16 length = Input.Remaining() == 1 ? Input.U8() : Input.LE16();
    if (length == 0) length = 1;
    object.logLength = length;
    object.end = static_cast<i64>(ObjectPosition) + length;
  }
  object.subcode = ObjectSubcode;
}

bool Wp6Reader::CheckWp6Object(const WpObject& object) {
  if (!CheckObjectConsistency(*this, object.end, inputEnd_, false)) return false;
  if (object.code >= 0xF0) return true;
  // Like 5.x groups, a variable-length group repeats its length before its closing code.
  const i64 copy = object.end - 3;
  ByteView trailer = copy > static_cast<i64>(ObjectPosition) + 3 ? Input.Sub(static_cast<u64>(copy), 2) : ByteView();
  const u16 length = trailer.LE16();
  if (!trailer.Failed() && length == object.end - ObjectPosition) return true;
  ReportInconsistentObject(*this, WpInputPosition(*this));
  return false;
}

void Wp6Reader::HandleWp6Object() {
  WpObject object = BeginWpObject(*this);
  SizeWp6Object(object);
  bool corrupted = false;
  if (ThisRun().SafeMode && object.end != WpObject::NoEnd) {
    corrupted = !CheckWp6Object(object);
    if (corrupted) {
      Describe("Corrupted!!");
      object.end = static_cast<i64>(ObjectPosition) + 1;
    }
  }
  // Without the check a wrong length still cannot take the walk outside the file.
  if (object.end > inputEnd_ && inputEnd_ > static_cast<i64>(ObjectPosition)) object.end = inputEnd_;
  if (!corrupted && CodeFilters.Acts(NestingMode, object.code)) RunWp6Code(object);
  if (LogStream != nullptr) WriteWp6LogLine(*this, object);
  AdvanceWpObject(*this, object, 0xD0);
}

void Wp6Reader::CopyPlainText(i64 end) {
  const PlainRun run = PlainRunAhead(*this, std::min(end, inputEnd_), plainText_);
  if (run.bytes.empty()) return;
  // The blank code becomes a blank in a buffer written whole: a write per word cost more than the
  // words. The core's run knows where a long run of them may end a line.
  plainRunText_.resize(run.bytes.size());
  CopyReplacing(run.bytes, plainRunText_.data(), 0x80, ' ');
  CharacterRun(*this, plainRunText_, run);
  PassPlainRun(*this, run.bytes.size());
}

bool Wp6Reader::ConvertObjectHere() {
  // A caller may ask for single objects without a first pass having run on this reader.
  if (inputEnd_ == 0) PrepareWalk();
  HandleWp6Object();
  return true;
}

bool Wp6Reader::WriteCaption(u16 length) {
  Wp6Caption(*this, length);
  return true;
}

bool Wp6Reader::WriteCaptionLabel(const BoxDescriptor& box) {
  Wp6CaptionLabel(*this, box);
  return true;
}

std::unique_ptr<DocumentReader> CreateWp6Reader(const FormatInfo&) { return std::make_unique<Wp6Reader>(); }

void RegisterWp6Reader() { static ReaderRegistration wp6({"WP6.x", CheckWpPrefix, CreateWp6Reader, WpPrefixOrder}); }
