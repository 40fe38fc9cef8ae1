#pragma once
// The handlers of the Macintosh groups that hold fields or text of their own: extended characters,
// notes, headers and footers, undo groups, boxes (figures by resource, equations), tables and
// captions. A group's data lies between its four-byte head (code, subcode, length) and its four-byte
// trailer (the length, the subcode and the code again); every field is read from that view, and a
// group whose fields do not fit is reported as corrupted and writes nothing.
#include <algorithm>

#include "core/Floats.h"
#include "readers/wordperfect/WpFrame.h"
#include "readers/wordperfect/WpMac3Reader.h"
#include "utils/ByteView.h"

// The bytes of a group behind its head (or, for a fixed-length group, behind its code and subcode)
// up to its trailer, never beyond the file.
inline ByteView WpMac3GroupData(const WpMac3Reader& reader, const WpObject& object) {
  const i64 start = WpInputPosition(reader);
  const i64 closing = object.code >= 0xD0 ? 4 : 1;
  const i64 end = object.end == WpObject::NoEnd ? start : std::min(object.end - closing, reader.InputEnd());
  return reader.Input.Sub(static_cast<u64>(start), static_cast<u64>(std::max<i64>(0, end - start)));
}

// Walks the objects from `from` up to `to` (bounded by the file): step gets each code with
// ObjectPosition at it, ObjectCode set and the input behind it, and returns false to stop; a step that
// does not move ObjectPosition has taken one byte.
template <typename Step>
void WalkWpMac3Text(WpMac3Reader& reader, i64 from, i64 to, Step&& step) {
  const i64 end = std::min(to, reader.InputEnd());
  reader.ObjectPosition = static_cast<u32>(std::max<i64>(from, 0));
  while (static_cast<i64>(reader.ObjectPosition) < end) {
    const i64 at = reader.ObjectPosition;
    WpSeek(reader, at);
    if (reader.Input.AtEnd()) break;
    reader.ObjectCode = reader.Input.U8();
    const bool goOn = step(reader.ObjectCode);
    if (static_cast<i64>(reader.ObjectPosition) <= at) reader.ObjectPosition = static_cast<u32>(at + 1);
    if (!goOn) break;
  }
}

// Reports the group at position as one whose fields do not fit ("Corrupted!!").
void ReportCorruptedWpMac3Group(WpMac3Reader& reader, i64 position);

// 0xC0 a b c 0xC0: WordPerfect character c of set b (up to set 11), else Macintosh character a. The
// text is written only when write is set; the description always.
void WpMac3ExtChar(WpMac3Reader& reader, WpObject& object, bool write);
void WpMac3Footnote(WpMac3Reader& reader, WpObject& object);      // 0xD6/0
void WpMac3Endnote(WpMac3Reader& reader, WpObject& object);       // 0xD6/1
void WpMac3HeaderFooter(WpMac3Reader& reader, WpObject& object);  // 0xD5
void WpMac3Undo(WpMac3Reader& reader, WpObject& object);          // 0xCD
void WpMac3Box(WpMac3Reader& reader, WpObject& object);           // 0xDA/0-5
void WpMac3Table(WpMac3Reader& reader, WpObject& object);         // 0xE2/1
// The caption of length bytes at the input position as "\caption{...}"; nothing for 0.
void WpMac3Caption(WpMac3Reader& reader, u16 length);
// Walks the caption without writing anything: Macintosh captions hold no label.
void WpMac3CaptionLabel(WpMac3Reader& reader, const BoxDescriptor& box);
