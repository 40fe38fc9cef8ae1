/*
 * Bounds a group's data so that reading its fields stops before the trailer and the end of the
 * file, marks groups that do not fit, and converts nested objects one at a time while keeping the
 * walk moving.
 */
#include "readers/wordperfect/Wp5Groups.h"

#include "core/Messages.h"
#include "core/RunState.h"

ByteView GroupData(const Wp5Reader& reader, const WpObject& object) {
  const i64 start = WpInputPosition(reader);
  const i64 closing = object.code >= 0xD0 ? GroupTrailerSize : 1;
  const i64 end = object.end == WpObject::NoEnd ? start : object.end - closing;
  // A start behind the end gives a negative difference; without the zero it would become a huge
  // length when cast to u64.
  const i64 length = std::max<i64>(0, std::min(end, static_cast<i64>(reader.Input.Size())) - start);
  return reader.Input.Sub(static_cast<u64>(start), static_cast<u64>(length));
}

void ReportCorruptedGroup(Wp5Reader& reader, i64 position) {
  ReportInconsistentObject(reader, position);
  reader.Describe("Corrupted!!");
}

void ConvertNestedObject(Wp5Reader& reader, u8 code) {
  const i64 at = reader.ObjectPosition;
  reader.ObjectCode = code;
  reader.HandleWp5Object();
  // Without this step a handler that leaves the position alone would make the caller's loop
  // endless.
  if (static_cast<i64>(reader.ObjectPosition) <= at) reader.ObjectPosition = static_cast<u32>(at + 1);
}
