#include "readers/wordperfect/Wp4Reader.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <span>
#include <string_view>

#include "charsets/CharsetConverter.h"
#include "charsets/latex/CharToLatex.h"
#include "core/AttributeHandlers.h"
#include "core/AttributeStack.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextHandlers.h"
#include "readers/wordperfect/WpChecks.h"
#include "utils/ByteRuns.h"

namespace {

// Notes, headers and footers keep no margins, line spacing, page layout or column definitions.
const int MainTextCodes[] = {0x00, INT_MIN, 0xFF};
const int NestedTextCodes[] = {0x00, INT_MIN, 0xC0, 0xC3, 0xC4, 0xD1, 0xD2, 0xD4, INT_MIN, 0xFF};
// Comments, the old footnotes and index entries: characters only.
const int KeyTextCodes[] = {0x20, INT_MIN, 0x7F, 0xE1};

template <std::size_t N>
constexpr int CountOf(const int (&)[N]) {
  return static_cast<int>(N);
}

// Groups look back no further than their own length; what lies far behind the walk goes back to the
// system, so that a long document takes no more memory than a short one.
constexpr u32 KeptBehindWalk = 256 * 1024;

bool IsAsciiLetterOrDigit(u8 c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

const char* Wp4Reader::ProgressTitle() const { return _("First pass WP 4.x:"); }
const u8* Wp4Reader::GroupLengths() const { return Wp4GroupLengths; }

void Wp4Reader::BuildCodeFilters() {
  CodeFilters.Build(Nesting::Main, MainTextCodes, CountOf(MainTextCodes));
  CodeFilters.Build(Nesting::Text, NestedTextCodes, CountOf(NestedTextCodes));
  CodeFilters.Build(Nesting::Keys, KeyTextCodes, CountOf(KeyTextCodes));
  CodeFilters.Build(Nesting::Scan, nullptr, 0);
}

int Wp4Reader::FirstPassWp4() {
  LogObjects = 1;
  BuildCodeFilters();
  InputCharset = GetCharsetConverter("wp4aTOinternal");
  ColumnCount = 2;
  UnderlineMode = 0;
  ScriptPending = 0;
  DocumentStart = static_cast<u32>(WpInputPosition(*this));
  inputEnd_ = static_cast<i64>(Input.Size());
  progress.ProgressStart(static_cast<int>(DocumentStart), static_cast<int>(inputEnd_), ProgressTitle());

  FindPlainText();
  ObjectPosition = DocumentStart;
  while (static_cast<i64>(ObjectPosition) < inputEnd_) {
    if (Setting().Verbosity > 0) progress.ProgressUpdate(static_cast<int>(ObjectPosition));
    if (ObjectPosition > KeptBehindWalk) InputBytes.Forget(ObjectPosition - KeptBehindWalk);
    const u32 at = ObjectPosition;
    WpSeek(*this, at);
    ObjectCode = 0;
    HandleWp4Object();
    // A handler that claims to end before it began cannot move the walk backwards.
    if (ObjectPosition <= at) ObjectPosition = at + 1;
    CopyPlainText(inputEnd_);
  }

  FinishFirstPass();
  return 1;
}

void Wp4Reader::SizeObject(WpObject& object) {
  const u8 code = object.code;
  if (code < 0xC0) return;
  const u8 length = GroupLengths()[code - 0xC0];
  object.logLength = length;
  if (length != 0) object.end = static_cast<i64>(ObjectPosition) + length;
  if (ReadsSubcode(code)) ObjectSubcode = Input.U8();
  object.subcode = ObjectSubcode;
}

void Wp4Reader::HandleWp4Object() {
  WpObject object = BeginWpObject(*this);
  SizeObject(object);
  bool corrupted = false;
  if (ThisRun().SafeMode && object.end != WpObject::NoEnd) {
    corrupted = !CheckObjectConsistency(*this, object.end, inputEnd_, false);
    if (corrupted) {
      // The walk goes on behind the code (and its subcode).
      Describe("Corrupted!!");
      object.end = WpObject::NoEnd;
    }
  }
  // Without the check a group cut by the end of the file still cannot take the walk beyond it.
  if (object.end > inputEnd_) object.end = inputEnd_;
  if (!corrupted && CodeFilters.Acts(NestingMode, object.code)) RunCode(object);
  if (LogObjects > 0) WriteLogLine(object);
  AdvanceWpObject(*this, object, 0xC0);
}

void Wp4Reader::RunCode(WpObject& object) { RunCodeOf(FindWp4CodeRow(object.code), object); }

void Wp4Reader::RunCodeOf(const Wp4CodeRow* row, WpObject& object) {
  if (row != nullptr)
    RunRow(*row, object);
  // A control code without a row of its own is a code this reader does not know, never text.
  else if (object.code >= 0x20 && object.code <= 0x7F)
    ConvertTextByte(object.code);
  // A group of no fixed length that no handler reads runs to the next copy of its code.
  if (object.code >= 0xC0 && object.end == WpObject::NoEnd && (row == nullptr || row->handler == nullptr)) {
    const std::span<const u8> rest = Input.Rest().Bytes();
    std::size_t length = 0;
    while (length < rest.size() && rest[length] != object.code) ++length;
    object.end = WpInputPosition(*this) + static_cast<i64>(std::min(length + 1, rest.size()));
    object.logLength = static_cast<u16>(std::min<i64>(object.end - ObjectPosition, 0xFFFF));
  }
}

void Wp4Reader::RunRow(const Wp4CodeRow& row, WpObject& object) {
  if (row.handler != nullptr) row.handler(*this, object);
  if (row.description != nullptr) Describe("%s", row.description);
}

void Wp4Reader::ConvertTextByte(u8 code) {
  // The text bytes are ASCII and their own internal codes.
  WantedScript = ScriptLatin;
  CharacterStr(*this, CharToLatex(code, this, nullptr).Text());
  // A superscript or subscript code raises or lowers the one character that follows it.
  if (Attributes.count > 0 && ScriptPending != 0) {
    AttrRemoveAndWrite(*this, AttrSuperscript);
    AttrRemoveAndWrite(*this, AttrSubscript);
    ScriptPending = 0;
  }
}

void Wp4Reader::WriteLogLine(const WpObject& object) {
  FILE* log = LogStream;
  if (log == nullptr) return;
  if (object.code >= 0x80 || ObjectDescription[0] != '\0') {
    // The indent follows the nesting depth, which nested texts may leave negative on purpose.
    const int indent = 2 * static_cast<i8>(NestingDepth);
    std::fprintf(log, _("\n%*sObject type:%3Xh subtype:%3d length:%4u"), indent, "", static_cast<unsigned>(object.code),
                 static_cast<int>(object.subcode), static_cast<unsigned>(object.logLength));
    if (ObjectDescription[0] != '\0') {
      std::fprintf(log, " [%s] ", ObjectDescription);
    } else {
      std::fputs("    ", log);
      ++ThisRun().IgnoredObjectCount;
    }
    return;
  }
  if (object.code >= 0x20 && object.code <= 0x7A) std::fputc(object.code, log);
}

void Wp4Reader::FindPlainText() {
  std::array<bool, 256> plain{};
  const auto actsInText = [this](u8 code) {
    return CodeFilters.Acts(Nesting::Main, code) && CodeFilters.Acts(Nesting::Text, code);
  };
  plain[' '] = actsInText(' ');
  for (int c = 0; c < 0x80; ++c) {
    const u8 code = static_cast<u8>(c);
    if (!IsAsciiLetterOrDigit(code)) continue;
    const CharText converted = CharToLatex(code, this, nullptr);
    const char* text = converted.Text();
    plain[code] = actsInText(code) && FindWp4CodeRow(code) == nullptr && text[0] == c && text[1] == '\0';
  }
  plainText_.Assign(plain);
}

void Wp4Reader::CopyPlainText(i64 end) {
  // A one-character super- or subscript waits for the character after it.
  if (ScriptPending != 0) return;
  const PlainRun run = PlainRunAhead(*this, std::min(end, inputEnd_), plainText_);
  if (run.bytes.empty()) return;
  // Through the core's run, which knows where a long run of them may end a line.
  CharacterRun(*this, std::string_view(reinterpret_cast<const char*>(run.bytes.data()), run.bytes.size()), run);
  PassPlainRun(*this, run.bytes.size());
}

const char* Wp1Reader::ProgressTitle() const { return _("First pass WP 1.x:"); }
const u8* Wp1Reader::GroupLengths() const { return Wp1GroupLengths; }

void Wp1Reader::BuildCodeFilters() {
  CodeFilters.Build(Nesting::Main, MainTextCodes, CountOf(MainTextCodes));
  CodeFilters.Build(Nesting::Text, MainTextCodes, CountOf(MainTextCodes));
  CodeFilters.Build(Nesting::Keys, KeyTextCodes, CountOf(KeyTextCodes));
  CodeFilters.Build(Nesting::Scan, nullptr, 0);
}

void Wp1Reader::RunCode(WpObject& object) { RunCodeOf(FindWp1CodeRow(object.code), object); }

std::unique_ptr<DocumentReader> CreateWp4Reader(const FormatInfo&) { return std::make_unique<Wp4Reader>(); }
std::unique_ptr<DocumentReader> CreateWp1Reader(const FormatInfo&) { return std::make_unique<Wp1Reader>(); }
