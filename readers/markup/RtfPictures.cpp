// Pictures (\pict) and embedded objects (\objdata) of RTF documents. A picture's data, hex digits
// or \bin bytes, is gathered up to the group's closing brace and then goes to the picture inclusion
// with its kind; an object's data is an OLE1 object whose native data is converted by a nested
// reader.
#include <strings.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "core/Floats.h"
#include "core/NestedConversion.h"
#include "core/RunState.h"
#include "pictures/Pictures.h"
#include "readers/markup/RtfReader.h"

namespace {

// The extension of a picture kind, with its dot; null for kinds no loader reads.
const char* Extension(RtfPictureKind kind) {
  switch (kind) {
    case RtfPictureKind::Png: return ".png";
    case RtfPictureKind::Jpeg: return ".jpg";
    case RtfPictureKind::Wmf: return ".wmf";
    case RtfPictureKind::Emf: return ".emf";
    case RtfPictureKind::Bmp: return ".bmp";
    case RtfPictureKind::Unknown: break;
  }
  return nullptr;
}

// The file header of a BMP file for a bitmap without one: "BM", the file's size and where its rows
// begin, behind the information header, the colour masks and the palette. A header too short to
// say where leaves the position 0, which BMP readers take as right behind the palette.
std::string BmpFileHeader(std::string_view bitmap) {
  ByteView info(bitmap);
  const u32 size = info.LE32();
  u64 rows = 0;
  if (size == 12) {  // the core header: palette entries of three bytes
    info.Seek(10);
    const u16 bits = info.LE16();
    rows = 14 + u64{size} + (bits != 0 && bits <= 8 ? u64{3} << bits : 0);
  } else {
    info.Seek(14);
    const u16 bits = info.LE16();
    const u32 compression = info.LE32();
    info.Seek(32);
    const u32 used = info.LE32();
    const u64 masks = size != 40 ? 0 : compression == 3 ? 12 : compression == 6 ? 16 : 0;
    // A bitmap of no bits a pixel holds a JPEG or PNG picture, and no palette.
    const u64 entries = used != 0 ? used : bits != 0 && bits <= 8 ? u64{1} << bits : 0;
    rows = 14 + u64{size} + masks + 4 * entries;
  }
  if (info.Failed() || rows > 14 + bitmap.size()) rows = 0;
  const u64 total = 14 + bitmap.size();
  std::string header = "BM";
  for (const u64 value : {total > 0xFFFFFFFFu ? u64{0} : total, u64{0}, rows})
    for (int byte = 0; byte < 4; ++byte) header += static_cast<char>((value >> (8 * byte)) & 0xFF);
  return header;
}

// Whether the object's class is an equation editor's (Microsoft Equation, MathType: "Equation.3",
// "Equation.DSMT4"): its data converts to a formula, which says more than the picture of it.
bool IsFormulaClass(const std::string& name) { return strncasecmp(name.c_str(), "Equation.", 9) == 0; }

// Whether the rest of an object's group, from the input on, holds its result's picture; closes is
// the number of groups open around the input up to and with the object's own.
bool ResultHoldsPicture(ByteView input, std::size_t closes) {
  if (closes == 0) return false;
  std::size_t depth = closes, resultDepth = 0;
  while (!input.AtEnd()) {
    if (const std::string_view run = PlainRtfRun(input, input.Remaining()); !run.empty()) {
      input.Skip(run.size());
      continue;
    }
    const RtfToken token = ReadRtfToken(input);
    if (token.kind == RtfTokenKind::End) break;
    if (token.kind == RtfTokenKind::GroupOpen) ++depth;
    if (token.kind == RtfTokenKind::GroupClose) {
      if (--depth == 0) return false;
      if (depth < resultDepth) resultDepth = 0;
    }
    if (token.kind != RtfTokenKind::Word) continue;
    const std::string_view word = token.Keyword();
    if (word == "bin") input.Skip(std::min<u64>(token.param > 0 ? static_cast<u64>(token.param) : 0, input.Remaining()));
    if (word == "result") resultDepth = depth;
    if (word == "pict" && resultDepth != 0) return true;
  }
  return false;
}

}  // namespace

bool ReadOle1Header(ByteView bytes, Ole1Header& object) {
  const u32 version = bytes.LE32();
  const u32 format = bytes.LE32();
  (void)version;
  // Format 2 is an embedded object; 1, a link, has no data of its own.
  if (bytes.Failed() || format != 2) return false;
  const u32 classLength = bytes.LE32();
  const ByteView className = bytes.Sub(bytes.Position(), classLength);
  if (className.Failed() || !bytes.Skip(classLength)) return false;
  object.className.assign(reinterpret_cast<const char*>(className.Bytes().data()), className.Size());
  while (!object.className.empty() && object.className.back() == '\0') object.className.pop_back();
  for (int name = 0; name < 2; ++name) {  // topic and item
    const u32 length = bytes.LE32();
    if (!bytes.Skip(length)) return false;
  }
  const u32 size = bytes.LE32();
  object.data = bytes.Sub(bytes.Position(), size);
  return !bytes.Failed() && !object.data.Failed();
}

void RtfReader::RtfPicture() {
  if ((InText() && state.destination != RtfDestination::IndexEntry) || state.destination == RtfDestination::ShapeText)
    BeginDestination(RtfDestination::Picture);
  else
    state.destination = RtfDestination::Skip;
}

void RtfReader::WritePicture(RtfGroup& group) {
  const char* extension = Extension(group.pictureKind);
  if (group.data.empty() || extension == nullptr) {
    ++ThisRun().IgnoredObjectCount;
    Describe("!Picture");
    return;
  }
  if (group.pictureKind == RtfPictureKind::Bmp) group.data.insert(0, BmpFileHeader(group.data));
  EnsureTableRow();
  BoxDescriptor box;
  InitBoxDescriptor(box);
  box.SizeMode = BoxTextWidth;
  box.Placement = BoxInline;
  PictureBytes picture;
  picture.bytes = ByteView(reinterpret_cast<const u8*>(group.data.data()), group.data.size());
  picture.extension = extension;
  if (!IncludePicture(*this, picture, box)) {
    ++ThisRun().IgnoredObjectCount;
    Describe("!Picture");
    return;
  }
  formatDirty = true;
  Describe("Picture");
}

void RtfReader::RtfEmbeddedObject() {
  if (InText() && state.destination != RtfDestination::IndexEntry) BeginDestination(RtfDestination::ObjectData);
  else state.destination = RtfDestination::Skip;
}

void RtfReader::ConvertObject(RtfGroup& group) {
  Ole1Header object;
  const ByteView bytes(reinterpret_cast<const u8*>(group.data.data()), group.data.size());
  if (!ReadOle1Header(bytes, object)) {
    ++ThisRun().IgnoredObjectCount;
    Describe("!Object");
    return;
  }
  // An object that is no formula (a picture of Paint or Word, a chart) is shown by the picture of its
  // result, as the document shows it; its data is converted only where the object has no such picture.
  const bool inObject = state.object >= 0 && static_cast<std::size_t>(state.object) < groups.size();
  if (inObject && !IsFormulaClass(object.className) &&
      ResultHoldsPicture(Input, groups.size() - 1 - static_cast<std::size_t>(state.object))) {
    Describe("Object %.40s", object.className.c_str());
    return;
  }
  EnsureTableRow();
  FormatText();
  const NestedResult result = ConvertNested(*this, object.data, {.shownName = object.className.c_str()});
  formatDirty = true;
  if (result.outcome == NestedOutcome::Converted) {
    if (inObject) groups[static_cast<std::size_t>(state.object)].converted = true;
    Describe("Object %.40s", object.className.c_str());
    return;
  }
  // The object's result, a picture of it, then shows it.
  ++ThisRun().IgnoredObjectCount;
  Describe("!Object %.40s", object.className.c_str());
}
