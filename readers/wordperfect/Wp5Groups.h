#pragma once
// What the 5.x handlers of variable-length groups share: the bounds of a group's data, reading its
// fields without passing them, the report of a group whose fields do not fit, and walking the text
// that a group holds object by object.
//
// A group ends with a copy of its length, its subcode and its code; its data and any text in it stop
// four bytes before its end, and never beyond the file.
#include <algorithm>
#include <cstdio>

#include "core/NestedText.h"
#include "core/TextHandlerSupport.h"
#include "readers/wordperfect/Wp5Reader.h"
#include "readers/wordperfect/WpFrame.h"

// The trailer of a variable-length group: the copy of its length, the subcode and the code.
constexpr i64 GroupTrailerSize = 4;

// The data of a variable-length group: from the input position the frame leaves (behind the
// length) up to the trailer.
struct GroupData {
  i64 start;
  i64 end;
};
GroupData DataOf(Wp5Reader& reader, const WpObject& object);

// Reports the group at the given position as the frame reports an object whose closing bytes do
// not match ("Corrupted!!").
void ReportCorruptedGroup(Wp5Reader& reader, i64 position);

// Converts the object whose code has been read at ObjectPosition and makes sure the walk moves on.
void ConvertNestedObject(Wp5Reader& reader, u8 code);

// Reads the fields of a group from the input position up to a limit (the start of the trailer, or
// the group's end), never beyond the limit or the file.
class GroupFields {
 public:
  GroupFields(Wp5Reader& reader, i64 limit)
      : reader_(reader), at_(WpInputPosition(reader)), limit_(std::min(limit, reader.InputEnd())) {}

  i64 At() const { return at_; }
  bool Fits(i64 count) const { return count >= 0 && at_ <= limit_ && count <= limit_ - at_; }
  bool Skip(i64 count) {
    if (!Fits(count)) return false;
    at_ += count;
    WpSeek(reader_, at_);
    return true;
  }
  bool Byte(u8& value) {
    if (!Fits(1)) return false;
    value = InputByte(reader_);
    ++at_;
    return true;
  }
  bool Word(u16& value) {
    if (!Fits(2)) return false;
    value = InputLE16(reader_);
    at_ += 2;
    return true;
  }

 private:
  Wp5Reader& reader_;
  i64 at_;
  i64 limit_;
};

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
