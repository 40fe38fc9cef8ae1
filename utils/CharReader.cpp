#include "utils/CharReader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "utils/MappedInput.h"
#include "utils/UnicodeCompose.h"

namespace {

// A scan ahead gives back what it passed a quarter of a megabyte at a time.
constexpr u64 GiveBackStretch = 256 * 1024;

}  // namespace

i32 CharReader::NextDecoded() {
  switch (encoding_) {
    case TextEncoding::SingleByte: return bytes_.AtEnd() ? -1 : bytes_.U8();
    case TextEncoding::Utf8: return NextUtf8();
    case TextEncoding::Utf16LE: return NextUtf16(false);
    case TextEncoding::Utf16BE: return NextUtf16(true);
  }
  return -1;
}

i32 CharReader::PeekMark() const {
  const std::span<const u8> rest = bytes_.Bytes().subspan(static_cast<std::size_t>(bytes_.Position()));
  if (rest.size() < 2) return -1;
  i32 value = -1;
  switch (encoding_) {
    case TextEncoding::Utf8:
      if ((rest[0] == 0xCC || rest[0] == 0xCD) && (rest[1] & 0xC0) == 0x80) value = (rest[0] & 0x1F) << 6 | (rest[1] & 0x3F);
      break;
    case TextEncoding::Utf16LE: value = rest[1] << 8 | rest[0]; break;
    case TextEncoding::Utf16BE: value = rest[0] << 8 | rest[1]; break;
    case TextEncoding::SingleByte: break;
  }
  return IsCombiningDiacritic(static_cast<u32>(value)) ? value : -1;
}

i32 CharReader::ComposeMarks(i32 c) {
  // Both encodings write each of these marks in two bytes.
  for (i32 mark = PeekMark(); c >= 0 && mark >= 0; mark = PeekMark()) {
    const u32 composed = ComposeWithMark(static_cast<u32>(c), static_cast<u32>(mark));
    if (composed == 0) break;
    bytes_.Skip(2);
    c = static_cast<i32>(composed);
  }
  return c;
}

void CharReader::Malformed(u64 at, u64 length) {
  ++malformed_;
  lastMalformedAt_ = at;
  bytes_.Seek(at + length);
}

i32 CharReader::NextUtf8() {
  const auto bytes = bytes_.Bytes();
  while (!bytes_.AtEnd()) {
    const u64 at = bytes_.Position();
    const u8 lead = bytes[at];
    if (lead < 0x80) {
      bytes_.Skip(1);
      return lead;
    }
    if (lead < 0xC2 || lead > 0xF4) {
      Malformed(at, 1);
      continue;
    }
    const int continuations = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    // The second byte alone rules out overlong forms (E0, F0), surrogates (ED) and values above
    // 0x10FFFF (F4).
    const u8 low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const u8 high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    i32 value = lead & (0x3F >> continuations);
    int k = 1;
    for (; k <= continuations && at + k < bytes.size(); ++k) {
      const u8 next = bytes[at + k];
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) break;
      value = value << 6 | (next & 0x3F);
    }
    if (k <= continuations) {
      Malformed(at, static_cast<u64>(k));
      continue;
    }
    bytes_.Skip(static_cast<u64>(continuations) + 1);
    return value;
  }
  return -1;
}

i32 CharReader::NextUtf16(bool bigEndian) {
  while (!bytes_.AtEnd()) {
    const u64 at = bytes_.Position();
    if (!bytes_.Has(2)) {
      Malformed(at, 1);
      break;
    }
    const u16 unit = bigEndian ? bytes_.BE16() : bytes_.LE16();
    if (unit < 0xD800 || unit > 0xDFFF) return unit;
    if (unit <= 0xDBFF && bytes_.Has(2)) {
      const u16 next = bigEndian ? bytes_.BE16() : bytes_.LE16();
      if (next >= 0xDC00 && next <= 0xDFFF) return 0x10000 + ((unit - 0xD800) << 10 | (next - 0xDC00));
    }
    Malformed(at, 2);
  }
  return -1;
}

bool LooksLikeUtf8(ByteView bytes, u64 limit, bool nulAllowed, const MappedInput* pages) {
  CharReader text(bytes, TextEncoding::Utf8);
  const u8* start = bytes.Bytes().data();
  const u64 size = bytes.Size();
  u64 giveBackAt = pages != nullptr ? GiveBackStretch : UINT64_MAX;
  const auto passed = [&](u64 at) {
    pages->GiveBack(start, start + at - MappedInput::FaultWindow);
    giveBackAt = (at / GiveBackStretch + 1) * GiveBackStretch;
  };
  // The ASCII between the characters beyond it is looked at eight bytes at a time, as far as eight
  // end within the limit: up to the first byte beyond ASCII, or the first NUL when that is refused.
  const u64 eightsEnd = std::min(size, limit);
  constexpr u64 HighBits = 0x8080808080808080u;
  const u64 nulMask = nulAllowed ? 0 : HighBits;
  bool beyondAscii = false;
  u64 at = bytes.Position();
  for (;;) {
    for (; at + 8 <= eightsEnd; at += 8) {
      u64 eight;
      std::memcpy(&eight, start + at, 8);
      // The first byte in the lowest place, where the borrows of the subtraction begin.
      if constexpr (std::endian::native == std::endian::big) eight = __builtin_bswap64(eight);
      // The lowest byte flagged is the first beyond ASCII or the first NUL: a borrow that flags a
      // byte wrongly comes only from a NUL below it.
      const u64 stop = (eight & HighBits) | ((eight - 0x0101010101010101u) & ~eight & nulMask);
      if (stop != 0) {
        at += static_cast<u64>(std::countr_zero(stop) / 8);
        break;
      }
      if (at >= giveBackAt) passed(at);
    }
    if (at >= size) break;
    // Most characters beyond ASCII in a European text take two bytes: a lead C2-DF and any
    // continuation are always a whole character. The decoder judges the others.
    const u8 lead = start[at];
    u64 next = at + 1;
    bool wide = false;
    if (lead >= 0xC2 && lead <= 0xDF && next < size && (start[next] & 0xC0) == 0x80) {
      ++next;
      wide = true;
    } else if (lead >= 0x80) {
      text.Bytes().Seek(at);
      const i32 c = text.Next();
      next = text.Position();
      if (c < 0) break;
      wide = c >= 0x80;
      if (next <= limit && ((c == 0 && !nulAllowed) || text.MalformedCount() != 0)) return false;
    } else if (lead == 0 && !nulAllowed && next <= limit) {
      return false;
    }
    if (next > limit) break;
    beyondAscii = beyondAscii || wide;
    at = next;
    if (at >= giveBackAt) passed(at);
  }
  if (pages != nullptr) pages->GiveBack(start, start + std::min(at, size));
  return beyondAscii && text.MalformedCount() == 0;
}

u64 AsciiSpan(ByteView bytes, const MappedInput* pages) {
  const u8* const start = bytes.Bytes().data() + bytes.Position();
  const u64 size = bytes.Remaining();
  u64 at = 0;
  for (u64 giveBackAt = GiveBackStretch; at + 8 <= size; at += 8) {
    u64 eight;
    std::memcpy(&eight, start + at, 8);
    if ((eight & 0x8080808080808080u) != 0) break;
    if (at >= giveBackAt && pages != nullptr) {
      pages->GiveBack(start, start + at - MappedInput::FaultWindow);
      giveBackAt += GiveBackStretch;
    }
  }
  while (at < size && start[at] < 0x80) ++at;
  if (pages != nullptr) pages->GiveBack(start, start + at);
  return at;
}
