#pragma once
// What the 5.x handlers of variable-length groups share: a group's data as a view of its own, from
// which its fields are read without passing its end, the report of a group whose fields do not fit,
// and walking the text that a group holds object by object.
//
// A group ends with a copy of its length, its subcode and its code; its data and any text in it stop
// four bytes before its end, and never beyond the file.
#include <algorithm>
#include <cstdio>

#include "utils/ByteView.h"
#include "core/NestedText.h"
#include "core/TextHandlerSupport.h"
#include "readers/wordperfect/Wp5Reader.h"
#include "readers/wordperfect/WpFrame.h"

// The trailer of a variable-length group: the copy of its length, the subcode and the code.
constexpr i64 GroupTrailerSize = 4;

// The data of a group: from the input position (behind the length of a variable-length group, or
// wherever the handler has read to) up to the trailer of a variable-length group or the closing
// copy of a fixed-length group's code, never beyond the file; empty for an object without an end.
// A handler reads its fields from it and, when it failed, reports the group (ReportCorruptedGroup
// at Origin).
ByteView GroupData(const Wp5Reader& reader, const WpObject& object);

// Where the cursor of a part of the input stands in the input.
inline i64 InputOffset(const ByteView& part) { return static_cast<i64>(part.Origin() + part.Position()); }
// Where a part of the input ends in the input.
inline i64 InputEndOf(const ByteView& part) { return static_cast<i64>(part.Origin() + part.Size()); }

// Reports the group at the given position as the frame reports an object whose closing bytes do
// not match ("Corrupted!!").
void ReportCorruptedGroup(Wp5Reader& reader, i64 position);

// Converts the object whose code has been read at ObjectPosition and makes sure the walk moves on.
void ConvertNestedObject(Wp5Reader& reader, u8 code);

// Walks the bytes from..to (bounded by the file): step gets each code with ObjectCode set and the
// input behind it, and returns false to stop the walk; a step that does not move ObjectPosition has
// taken one byte.
template <typename Step>
void WalkText(Wp5Reader& reader, i64 from, i64 to, Step&& step) {
  const i64 end = std::min(to, reader.InputEnd());
  reader.ObjectPosition = static_cast<u32>(from);
  while (static_cast<i64>(reader.ObjectPosition) < end) {
    const i64 at = reader.ObjectPosition;
    WpSeek(reader, at);
    if (reader.Input.AtEnd()) break;
    const u8 code = reader.Input.U8();
    reader.ObjectCode = code;
    bool goOn = step(code);
    if (static_cast<i64>(reader.ObjectPosition) <= at) reader.ObjectPosition = static_cast<u32>(at + 1);
    if (!goOn) break;
  }
}
