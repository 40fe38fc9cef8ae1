/*
 * Converts a Macintosh WordPerfect document in one walk from its start to the end of the file, one
 * object at a time. The resource map is read before the walk, so that a handler can find a picture
 * by its ID while the text is converted. Each object is framed, measured, checked in safe mode,
 * passed through the filter of the current nesting mode, run by its table row, logged and stepped
 * over. ObjectPosition and the input cursor are shared with the handlers, which walk their own
 * inner text through the same HandleWpMac3Object.
 */
#include "readers/wordperfect/WpMac3Reader.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <span>
#include <string_view>

#include "charsets/CharsetConverter.h"
#include "charsets/latex/CharToLatex.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextHandlers.h"
#include "readers/wordperfect/WpMac3Groups.h"

namespace {

// INT_MIN between two codes stands for the whole range from the first to the second.
const int AllCodes[] = {0x00, INT_MIN, 0xFF};
// Keys and labels: characters only.
const int KeyTextCodes[] = {0x00, INT_MIN, 0x7F};

// Takes the length from the array's type; a pointer does not compile here, so a wrong count cannot
// slip through.
template <std::size_t N>
constexpr int CountOf(const int (&)[N]) {
  return static_cast<int>(N);
}

// Where the resource fork begins: its offsets count from here.
constexpr i64 ForkStart = 16;
constexpr i64 TypeListOffsetField = 24;  // in the map, behind its copy of the fork header
// Four bytes of type name, then count and offset of two bytes each, as the type loop reads them. A
// reference entry is likewise 2 + 2 + 4 + 4 bytes.
constexpr i64 TypeEntrySize = 8;
constexpr i64 ReferenceEntrySize = 12;
// Groups look back no further than their own length; the memory far behind the walk goes back.
constexpr u32 KeptBehindWalk = 256 * 1024;

}  // namespace

// Indexed by code - 0xC0: the first entry, 5, covers code 0xC0, its three data bytes and the
// closing 0xC0.
const u8 WpMac3FixedLengths[16] = {5, 8, 7, 4, 4, 7, 10, 7, 4, 5, 6, 6, 7, 9, 7, 4};

// Must run before the first object, because HandleWpMac3Object asks these filters whether a code
// acts. Scan gets an empty list: its objects are still measured and stepped over, but none runs a
// handler.
void WpMac3Reader::BuildCodeFilters() {
  CodeFilters.Build(Nesting::Main, AllCodes, CountOf(AllCodes));
  CodeFilters.Build(Nesting::Text, AllCodes, CountOf(AllCodes));
  CodeFilters.Build(Nesting::Keys, KeyTextCodes, CountOf(KeyTextCodes));
  CodeFilters.Build(Nesting::Scan, nullptr, 0);
}

int WpMac3Reader::FirstPassWpMac3() {
  BuildCodeFilters();
  InputCharset = GetCharsetConverter("wp5TOinternal");
  MacRomanCharset = GetCharsetConverter("MacRomanTOinternal");
  DocumentStart = static_cast<u32>(WpInputPosition(*this));
  inputEnd_ = static_cast<i64>(Input.Size());
  progress.ProgressStart(static_cast<int>(DocumentStart), static_cast<int>(inputEnd_), _("First pass WP MAC 3.x:"));

  // A document that begins at or before byte 16 leaves no room for a fork. Reading the map moves
  // the input, hence the seek back.
  if (DocumentStart > ForkStart) {
    ReadMacResourceMap();
    WpSeek(*this, DocumentStart);
  }

  // Fills the set that CopyPlainText tests bytes against, so it comes before the walk.
  FindPlainText();
  ObjectPosition = DocumentStart;
  while (static_cast<i64>(ObjectPosition) < inputEnd_) {
    if (Setting().Verbosity > 0) progress.ProgressUpdate(static_cast<int>(ObjectPosition));
    // The subtraction cannot wrap, since the position is already beyond KeptBehindWalk. At
    // position 300000 in a document starting at 16, the bound passed is 300000 - 262144 = 37856.
    if (ObjectPosition > KeptBehindWalk + DocumentStart) InputBytes.Forget(ObjectPosition - KeptBehindWalk);
    const u32 at = ObjectPosition;
    WpSeek(*this, at);
    // Zero marks the code as not yet read; WalkWpMac3Text, in contrast, reads it before its step
    // runs.
    ObjectCode = 0;
    HandleWpMac3Object();
    // A group that claims to end before it began cannot move the walk backwards.
    if (ObjectPosition <= at) ObjectPosition = at + 1;
    CopyPlainText(inputEnd_);
  }

  FinishFirstPass();
  return 1;
}

// The caller's end is cut to the file's end. An empty run leaves the position alone, so the next
// object is handled in the usual way.
void WpMac3Reader::CopyPlainText(i64 end) {
  const PlainRun run = PlainRunAhead(*this, std::min(end, inputEnd_), plainText_);
  if (run.bytes.empty()) return;
  // Through the core's run, which knows where a long run of them may end a line.
  CharacterRun(*this, std::string_view(reinterpret_cast<const char*>(run.bytes.data()), run.bytes.size()), run);
  PassPlainRun(*this, run.bytes.size());
}

// Earlier results are cleared first, so each early return leaves an empty list and lookups fail
// cleanly. The data area is checked before the map: if it is wrong, the map is not read at all.
void WpMac3Reader::ReadMacResourceMap() {
  ResourceCount = 0;
  ReferenceListStart = 0;
  ResourcesById.clear();
  ByteView header = Input.Sub(ForkStart, 16);
  DataStart = header.BE32();
  MapStart = header.BE32();
  DataSize = header.BE32();
  MapSize = header.BE32();
  if (LogStream != nullptr)
    std::fprintf(LogStream, "\nResource DataStart:%4lXh, DataSize:%4lXh, MapStart:%4lXh, MapSize:%4lXh ",
                 static_cast<unsigned long>(DataStart), static_cast<unsigned long>(DataSize),
                 static_cast<unsigned long>(MapStart), static_cast<unsigned long>(MapSize));
  const i64 documentStart = DocumentStart;
  FILE* messages = MessageOut;

  // Every part of the fork must lie between its header and the document; sums are 64-bit, so no
  // offset wraps around into the fork.
  if (ForkStart + DataStart > documentStart) {
    if (messages != nullptr)
      PutMessage(messages, _("\nWrong resource start offset %lu >= document start %lu."),
                 static_cast<unsigned long>(DataStart), static_cast<unsigned long>(documentStart));
    // FindMacResource refuses every ID while DataSize is 0.
    DataSize = 0;
    return;
  }
  if (ResourceDataEnd() > documentStart) {
    if (messages != nullptr) PutMessage(messages, _("\nWrong resource data size %u."), DataSize);
    DataSize = 0;
    return;
  }
  if (LogStream != nullptr) {
    // The resources one after the other, for the log only; each step moves on by at least 4 bytes.
    int number = 0;
    // A resource is a four-byte length and its data: one of 100 bytes at p puts the next at p +
    // 104. Widening the size to 64 bits keeps the sum from wrapping back.
    for (i64 p = ResourceDataBegin(); p + 4 <= ResourceDataEnd(); ++number) {
      ByteView length = Input.Sub(static_cast<u64>(p), 4);
      const u32 size = length.BE32();
      if (length.Failed()) break;
      std::fprintf(LogStream, "\nResource #%d - ResourceStart:%4lXh(%4lXh), ResourceSize:%4lXh", number,
                   static_cast<unsigned long>(p - ResourceDataBegin()), static_cast<unsigned long>(p),
                   static_cast<unsigned long>(size));
      p += i64{size} + 4;
    }
  }
  if (ForkStart + MapStart > documentStart) {
    if (messages != nullptr)
      PutMessage(messages, _("\nWrong resource map start offset %u >= document start %u."), MapStart,
                 static_cast<unsigned>(documentStart));
    MapSize = 0;
    return;
  }
  if (ForkStart + MapStart + i64{MapSize} > documentStart) {
    if (messages != nullptr) PutMessage(messages, _("\nWrong resource map data size %u."), MapSize);
    MapSize = 0;
    return;
  }

  const i64 map = ForkStart + MapStart;
  ByteView typeListField = Input.Sub(static_cast<u64>(map + TypeListOffsetField), 2);
  const u16 typeListOffset = typeListField.BE16();
  if (typeListField.Failed()) return;
  if (LogStream != nullptr) std::fprintf(LogStream, "\nResTypes offset %d ", typeListOffset);
  const i64 typeList = map + typeListOffset;
  ByteView types = Input.From(static_cast<u64>(typeList));
  // The field holds the number of types less one: a stored 2 means three types.
  const int typeCount = types.BE16() + 1;
  if (types.Failed()) return;
  if (LogStream != nullptr) std::fprintf(LogStream, " resTypes count %d ", typeCount);
  u64 references = 0;
  for (int i = 0; i < typeCount; ++i) {
    // The fifth byte stays zero and ends the name for the log.
    char name[5] = {};
    for (int k = 0; k < 4; ++k) name[k] = static_cast<char>(types.U8());
    const u16 count = types.BE16();
    const u16 offset = types.BE16();
    // ResourceCount is still 0 here, so a type list that runs into the document yields no
    // resources.
    if (types.Failed() || typeList + 2 + TypeEntrySize * (i + 1) > documentStart) return;
    for (char& c : name)
      if (c != '\0' && (c < 0x20 || c > 0x7E)) c = '?';
    if (LogStream != nullptr)
      std::fprintf(LogStream, "\nResource type #%d - ResType:%s, ResTypeCount:%4Xh, ResTypeOffset:%4Xh", i, name,
                   static_cast<unsigned>(count), static_cast<unsigned>(offset));
    // This count too is stored less one. The sum is only an upper claim, cut below to what fits.
    references += u64{count} + 1;
  }
  // The reference entries follow the type list; only those that lie before the document count.
  const i64 first = typeList + 2 + TypeEntrySize * typeCount;
  // With the type list at 1000 and three types, the entries begin at 1000 + 2 + 24 = 1026. A
  // document at 1100 then leaves room for 74 / 12 = 6 whole entries, whatever the types claim.
  ReferenceListStart = static_cast<u32>(first);
  ResourceCount = static_cast<u32>(
      std::min<u64>(references, static_cast<u64>(std::max<i64>(0, documentStart - first) / ReferenceEntrySize)));
  ByteView entries = Input.Sub(static_cast<u64>(first), u64{ResourceCount} * ReferenceEntrySize);
  ResourcesById.clear();
  for (u32 i = 0; i < ResourceCount && !entries.Failed(); ++i) {
    const u16 id = entries.BE16();
    const u16 nameOffset = entries.BE16();
    const u32 place = entries.BE32();
    // Not used, but read to complete the 12 bytes of the entry.
    entries.BE32();
    // The top byte holds attributes and the low 24 bits the offset: 0x20000100 gives offset 0x100.
    ResourcesById.push_back({id, place & 0xFFFFFFU});
    if (LogStream != nullptr)
      std::fprintf(LogStream, "\nResource ID:%d ResNameOffset:%Xh, ResAttr:%u, ResAttrDataOffs:%4Xh", id,
                   static_cast<unsigned>(nameOffset), static_cast<unsigned>(place >> 24), place & 0xFFFFFFU);
  }
  // A stable sort keeps entries of equal ID in file order, so the binary search in FindMacResource
  // lands on the first of them.
  std::stable_sort(ResourcesById.begin(), ResourcesById.end(),
                   [](const ResourcePlace& a, const ResourcePlace& b) { return a.id < b.id; });
}

// A resource of length zero also returns 0, but without a message and with the input moved to its
// data. On failure the input stays where it was.
u32 WpMac3Reader::FindMacResource(u16 id) {
  const auto entry = std::lower_bound(ResourcesById.begin(), ResourcesById.end(), id,
                                      [](const ResourcePlace& place, u16 wanted) { return place.id < wanted; });
  if (DataSize != 0 && entry != ResourcesById.end() && entry->id == id) {
    // The resource, its length first, must lie inside the fork's data.
    const i64 at = ResourceDataBegin() + entry->offset;
    ByteView length = Input.Sub(static_cast<u64>(at), 4);
    const u32 size = length.BE32();
    if (!length.Failed() && at + 4 + i64{size} <= ResourceDataEnd()) {
      WpSeek(*this, at + 4);
      return size;
    }
  }
  progress.ProgressEnd();
  if (MessageOut != nullptr && ShowMessageOfKind(N_("Resource cannot be read")))
    PutMessage(MessageOut, _("\nError: Resource #%d cannot be read!"), id);
  return 0;
}

// Expects the input just behind the code byte. Codes below 0xC0 keep the end that BeginWpObject
// gave them.
void WpMac3Reader::SizeObject(WpObject& object) {
  const u8 code = object.code;
  if (code >= 0xC0 && code <= 0xCF) {
    object.logLength = WpMac3FixedLengths[code - 0xC0];
    object.end = static_cast<i64>(ObjectPosition) + object.logLength;
    // The other fixed-length codes get 0xFF as their subcode for the table lookup.
    ObjectSubcode = (code == 0xC1 || code == 0xC2) ? Input.U8() : 0xFF;
  } else if (code >= 0xD0) {
    ObjectSubcode = Input.U8();
    const u16 length = Input.BE16();
    object.logLength = length;
    // The length counts the bytes behind the four-byte head, trailer included: a group at 1000
    // with length 20 ends at 1024.
    object.end = static_cast<i64>(ObjectPosition) + length + 4;
  }
  object.subcode = ObjectSubcode;
}

void WpMac3Reader::HandleWpMac3Object() {
  WpObject object = BeginWpObject(*this);
  SizeObject(object);
  bool corrupted = false;
  if (ThisRun().SafeMode && object.end != WpObject::NoEnd) {
    corrupted = !CheckObjectConsistency(*this, object.end, inputEnd_, object.code >= 0xD0 && object.code <= 0xEF);
    if (corrupted) {
      Describe("Corrupted!!");
      // Only one byte is given up, so the walk tries the very next byte as an object instead of
      // trusting the wrong length.
      object.end = static_cast<i64>(ObjectPosition) + 1;
    }
  }
  // Without the check a wrong length still cannot take the walk outside the file.
  if (object.end > inputEnd_) object.end = inputEnd_;
  const bool acts = !corrupted && CodeFilters.Acts(NestingMode, object.code);
  // A filtered extended character writes no text, but is still decoded to give the log its
  // description.
  if (acts)
    RunCode(object);
  else if (!corrupted && object.code == 0xC0 && LogStream != nullptr)
    WpMac3ExtChar(*this, object, false);
  // Logging and advancing come after the handler, which sets the description and may move
  // object.end, as WpMac3Undo does to step over undone text.
  WriteLogLine(object, acts);
  AdvanceWpObject(*this, object, 0xC0);
}

// A table row takes precedence, even one without a handler. Without a row, 0x03 to 0x7F are
// written as Latin characters and other codes do nothing.
void WpMac3Reader::RunCode(WpObject& object) {
  const WpMac3CodeRow* row = FindWpMac3CodeRow(object.code, object.subcode);
  if (row != nullptr) {
    if (row->handler != nullptr) row->handler(*this, object);
    if (row->description != nullptr) Describe("%s", row->description);
  } else if (object.code >= 0x03 && object.code <= 0x7F) {
    WantedScript = ScriptLatin;
    CharacterStr(*this, CharToLatex(object.code, this, nullptr).Text());
  }
}

// Extended characters get a short form of their own, with "!" when they were filtered out; a
// corrupted one takes the common form.
void WpMac3Reader::WriteLogLine(const WpObject& object, bool acted) {
  if (LogStream == nullptr) return;
  if (object.code == 0xC0 && ObjectDescription[0] != '\0' && std::string_view(ObjectDescription) != "Corrupted!!") {
    std::fprintf(LogStream, " [%sExtChr %s] ", acted ? "" : "!", ObjectDescription);
    return;
  }
  WriteWp5LogLine(*this, object);
}

// Answers true even for length 0, where no caption is written.
bool WpMac3Reader::WriteCaption(u16 length) {
  WpMac3Caption(*this, length);
  return true;
}

bool WpMac3Reader::WriteCaptionLabel(const BoxDescriptor& box) {
  WpMac3CaptionLabel(*this, box);
  return true;
}

std::unique_ptr<DocumentReader> CreateWpMac3Reader(const FormatInfo&) { return std::make_unique<WpMac3Reader>(); }
