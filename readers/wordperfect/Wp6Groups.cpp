/*
 * Cuts a group's data out of the input and converts stretches of text. Wp6GroupData starts at the
 * current input position, so it has to be called before the input moves on; a resource list is
 * then read from the same view, and a nested text goes object by object through the reader's own
 * handling.
 */
#include "readers/wordperfect/Wp6Groups.h"

// The closing bytes of a variable-length group: the copy of its length and the code.
constexpr i64 GroupTrailerSize = 3;

ByteView Wp6GroupData(const Wp6Reader& reader, const WpObject& object) {
  const i64 start = WpInputPosition(reader);
  const i64 closing = object.code >= 0xF0 ? 1 : GroupTrailerSize;
  const i64 end = object.end == WpObject::NoEnd ? start : object.end - closing;
  const i64 length = std::max<i64>(0, std::min(end, reader.InputEnd()) - start);
  return reader.Input.Sub(static_cast<u64>(start), static_cast<u64>(length));
}

void ReportCorruptedWp6Group(Wp6Reader& reader, i64 position) {
  ReportInconsistentObject(reader, position);
  reader.Describe("Corrupted!!");
}

Wp6ResourceList ReadWp6ResourceList(ByteView& fields) {
  Wp6ResourceList list;
  list.flags = fields.U8();
  if ((list.flags & 0x80) == 0) return list;
  list.count = fields.U8();
  if (!fields.Has(2 * u64{list.count})) {
    // Skipping one byte more than is left fails the view on purpose, which callers can test.
    fields.Skip(fields.Remaining() + 1);
    list.count = 0;
    return list;
  }
  for (int i = 0; i < list.count; ++i) list.numbers[i] = fields.LE16();
  return list;
}

void ConvertWp6Text(Wp6Reader& reader, i64 from, i64 to) {
  WalkWp6Text(reader, from, to, [&reader](u8) {
    reader.HandleWp6Object();
    return true;
  });
}
