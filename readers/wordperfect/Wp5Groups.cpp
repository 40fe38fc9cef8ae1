#include "readers/wordperfect/Wp5Groups.h"

#include "core/Messages.h"
#include "core/RunState.h"

GroupData DataOf(Wp5Reader& reader, const WpObject& object) {
  i64 start = WpInputPosition(reader);
  i64 end = object.end == WpObject::NoEnd ? start : object.end - GroupTrailerSize;
  end = std::min(end, reader.InputEnd());
  return {start, std::max(start, end)};
}

void ReportCorruptedGroup(Wp5Reader& reader, i64 position) {
  ReportInconsistentObject(reader, position);
  reader.Describe("Corrupted!!");
}

void ConvertNestedObject(Wp5Reader& reader, u8 code) {
  const i64 at = reader.ObjectPosition;
  reader.ObjectCode = code;
  reader.HandleWp5Object();
  if (static_cast<i64>(reader.ObjectPosition) <= at) reader.ObjectPosition = static_cast<u32>(at + 1);
}
