#pragma once
// What the 6.x handlers share: a group's data as a view of its own, from which its fields are read
// without passing its end, the report of a group whose fields do not fit, the resource numbers a
// group lists, and walking a text object by object.
//
// A variable-length group ends with a copy of its length and its code; its data stops three bytes
// before its end, a fixed-length group's one byte before, and never beyond the file.
#include <algorithm>

#include "core/NestedText.h"
#include "readers/wordperfect/Wp6Reader.h"
#include "readers/wordperfect/WpFrame.h"
#include "utils/ByteView.h"

// The data of a group from the input position (behind the length of a variable-length group, behind
// the code of a fixed-length one) up to its closing bytes; empty for an object without an end.
ByteView Wp6GroupData(const Wp6Reader& reader, const WpObject& object);

// Where the cursor of a part of the input stands in the input.
inline i64 Wp6Offset(const ByteView& part) { return static_cast<i64>(part.Origin() + part.Position()); }
// Where a part of the input ends in the input.
inline i64 Wp6EndOf(const ByteView& part) { return static_cast<i64>(part.Origin() + part.Size()); }

// Reports the group at the given position as the frame reports an object whose closing bytes do
// not match ("Corrupted!!").
void ReportCorruptedWp6Group(Wp6Reader& reader, i64 position);

// Reads the flag byte and, when its bit 7 is set, the count and the list of resource numbers that
// many groups begin with; the view is left behind them. Fails the view when they do not fit.
struct Wp6ResourceList {
  u8 flags = 0;
  u8 count = 0;
  u16 numbers[255] = {};
};
Wp6ResourceList ReadWp6ResourceList(ByteView& fields);

// Walks the bytes from..to (bounded by the file): step gets each code with ObjectCode set and the
// input behind it, and returns false to stop the walk; a step that does not move ObjectPosition has
// taken one byte.
template <typename Step>
void WalkWp6Text(Wp6Reader& reader, i64 from, i64 to, Step&& step) {
  const i64 end = std::min(to, reader.InputEnd());
  reader.ObjectPosition = static_cast<u32>(std::max<i64>(from, 0));
  while (static_cast<i64>(reader.ObjectPosition) < end) {
    const i64 at = reader.ObjectPosition;
    WpSeek(reader, at);
    if (reader.Input.AtEnd()) break;
    const u8 code = reader.Input.U8();
    reader.ObjectCode = code;
    const bool goOn = step(code);
    // A group that claims to end before it began cannot move the walk backwards.
    if (static_cast<i64>(reader.ObjectPosition) <= at) reader.ObjectPosition = static_cast<u32>(at + 1);
    if (!goOn) break;
  }
}

// Converts every object of a text.
void ConvertWp6Text(Wp6Reader& reader, i64 from, i64 to);

// Whether the byte is an ASCII letter or digit.
inline bool IsAsciiAlnum(u8 c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The text the word processor displays behind a number code (a page or note number, a counter
// value): up to 20 letters or digits from the object end; when the byte that stops them is the
// end code, the object end moves behind them so that the end code is the next object.
void SkipWp6NumberDisplay(Wp6Reader& reader, WpObject& object, u8 endCode);
