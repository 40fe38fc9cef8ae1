/*
 * Moves integers, floating-point values and byte arrays between memory and stdio streams in a
 * stated byte order, whatever the order of the host. Scalars travel as the low bytes of a u64,
 * which Spread and Gather turn into file bytes and back. The struct functions take fields off a
 * format string with NextField, pair each known one with the next argument, and touch the stream
 * only after Fits has accepted the pair. Results count bytes, not values, so a short transfer
 * shows as a smaller sum.
 */
#include "utils/BinaryIO.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "utils/CharClass.h"

namespace {

enum class ByteOrder { Little, Big };

// Bits of the value that byte i of a field of width bytes holds in the file.
int ShiftOf(int i, int width, ByteOrder order) { return 8 * (order == ByteOrder::Little ? i : width - 1 - i); }

// The low width bytes of a value in file order, and back.
void Spread(u64 bits, u8* bytes, int width, ByteOrder order) {
  // For 0x1234 in two bytes, Little shifts by 0 and 8 and gives 34 12; Big shifts by 8 and 0 and
  // gives 12 34.
  for (int i = 0; i < width; ++i) bytes[i] = static_cast<u8>(bits >> ShiftOf(i, width, order));
}

u64 Gather(const u8* bytes, int width, ByteOrder order) {
  u64 bits = 0;
  // The byte is widened before the shift, because shifts reach 56 bits and would overflow an int.
  for (int i = 0; i < width; ++i) bits |= static_cast<u64>(bytes[i]) << ShiftOf(i, width, order);
  return bits;
}

// Reads a field over the old value: the bytes the file no longer has keep their old contents, so a
// truncated field holds nothing but old bytes and file bytes.
std::size_t ReadOver(u64& bits, int width, ByteOrder order, FILE* stream) {
  u8 bytes[8];
  // Filling the buffer with the old value first is what lets a short read keep old bytes. If a
  // little-endian 0xAABB gets the single byte 01, the buffer goes from BB AA to 01 AA and the
  // value becomes 0xAA01.
  Spread(bits, bytes, width, order);
  std::size_t got = std::fread(bytes, 1, static_cast<std::size_t>(width), stream);
  bits = Gather(bytes, width, order);
  return got;
}

std::size_t WriteBits(u64 bits, int width, ByteOrder order, FILE* stream) {
  // ReadOver has no such check; its callers test the stream before they call it.
  if (stream == nullptr) return 0;
  u8 bytes[8];
  Spread(bits, bytes, width, order);
  return std::fwrite(bytes, 1, static_cast<std::size_t>(width), stream);
}

// The size of T is the width of the field in the file, so the pointer type alone decides how many
// bytes are read.
template <typename T>
std::size_t ReadValue(T* value, FILE* stream, ByteOrder order) {
  if (value == nullptr || stream == nullptr) return 0;
  u64 bits = *value;
  std::size_t got = ReadOver(bits, static_cast<int>(sizeof(T)), order, stream);
  *value = static_cast<T>(bits);
  return got;
}

// What a scalar letter may be filled from or written from besides its width: a 64-bit field holds
// either a double or a 64-bit integer.
enum class Payload { Integer, Float, Wide };

// One parsed field of a format. The letter is set even for Unknown, for the error messages; width,
// order and payload count for Scalar, length for Bytes.
struct FormatField {
  enum class Type { Scalar, Bytes, Unknown };
  Type type = Type::Unknown;
  char letter = '\0';
  int width = 0;
  ByteOrder order = ByteOrder::Little;
  Payload payload = Payload::Integer;
  std::size_t length = 0;  // of a byte array
};

FormatField Scalar(char letter, int width, ByteOrder order, Payload payload) {
  FormatField field;
  field.type = FormatField::Type::Scalar;
  field.letter = letter;
  field.width = width;
  field.order = order;
  field.payload = payload;
  return field;
}

// Takes the next field off a format that is not at its NUL.
FormatField NextField(const char*& format) {
  // The letter is consumed whether it is known or not, so a caller that skips an unknown field
  // still moves on. Digits are taken only after 'a' or 'A': in "w2" the '2' comes back as an
  // unknown field of its own.
  char letter = *format++;
  switch (letter) {
    case 'b':
    case 'B': return Scalar(letter, 1, ByteOrder::Little, Payload::Integer);
    case 'w': return Scalar(letter, 2, ByteOrder::Little, Payload::Integer);
    case 'W': return Scalar(letter, 2, ByteOrder::Big, Payload::Integer);
    case 'd': return Scalar(letter, 4, ByteOrder::Little, Payload::Integer);
    case 'D': return Scalar(letter, 4, ByteOrder::Big, Payload::Integer);
    case 'f': return Scalar(letter, 4, ByteOrder::Little, Payload::Float);
    case 'F': return Scalar(letter, 4, ByteOrder::Big, Payload::Float);
    case 'e':
    case 'q': return Scalar(letter, 8, ByteOrder::Little, Payload::Wide);
    case 'E':
    case 'Q': return Scalar(letter, 8, ByteOrder::Big, Payload::Wide);
    default: break;
  }
  FormatField field;
  field.letter = letter;
  if (letter != 'a' && letter != 'A') return field;
  // Without digits the length stays 0: such a field transfers nothing but still takes an argument.
  field.type = FormatField::Type::Bytes;
  // A length beyond size_t saturates: no record is that long, and reading stops at the end of the
  // file anyway.
  while (IsDigit(*format)) {
    auto digit = static_cast<std::size_t>(*format++ - '0');
    // The division tests for overflow before multiplying. "a12" goes 0, 1, 12; once at SIZE_MAX
    // the length stays there whatever digits follow.
    field.length = field.length > (SIZE_MAX - digit) / 10 ? SIZE_MAX : field.length * 10 + digit;
  }
  return field;
}

bool Fits(const FormatField& field, const StructField& destination) {
  using Kind = StructField::Kind;
  // Decided before the null check: LoadBytes leaves the target alone when its size is 0, so a null
  // target of size 0 serves to skip a field.
  if (field.type == FormatField::Type::Bytes) return destination.kind == Kind::Bytes;
  if (destination.target == nullptr) return false;
  switch (field.payload) {
    case Payload::Integer:
      // The width must match exactly: 'w' takes a 2-byte integer and refuses a 4-byte one.
      return destination.kind == Kind::Integer && destination.size == static_cast<std::size_t>(field.width);
    case Payload::Float: return destination.kind == Kind::Float;
    case Payload::Wide:
      return destination.kind == Kind::Double || (destination.kind == Kind::Integer && destination.size == 8);
  }
  return false;
}

bool Fits(const FormatField& field, const StructValue& value) {
  using Kind = StructValue::Kind;
  if (field.type == FormatField::Type::Bytes) return value.kind == Kind::Bytes;
  switch (field.payload) {
    // Unlike reading, writing asks for no matching width, since WriteBits takes the low bytes:
    // 0x12345 under 'w' is written as 45 23.
    case Payload::Integer: return value.kind == Kind::Integer;
    case Payload::Float: return value.kind == Kind::Real;
    case Payload::Wide: return value.kind == Kind::Integer || value.kind == Kind::Real;
  }
  return false;
}

// Reads all length bytes of an array field, since the fields after it start behind them, but keeps
// only what fits in the destination.
std::size_t LoadBytes(FILE* stream, std::size_t length, const StructField& destination) {
  std::size_t kept = std::min(length, destination.size);
  std::size_t got = kept > 0 ? std::fread(destination.target, 1, kept, stream) : 0;
  // A short read means the end of the file or an error, so the surplus is not tried.
  if (got < kept) return got;
  // The surplus is read rather than seeked over, so the result counts bytes that were really
  // there. A field of 600 with a destination of 100 keeps 100, then drops 256 and 244.
  u8 scratch[256];
  for (std::size_t left = length - kept; left > 0;) {
    std::size_t step = std::min(left, sizeof scratch);
    std::size_t part = std::fread(scratch, 1, step, stream);
    got += part;
    if (part < step) break;
    left -= step;
  }
  return got;
}

// Writes an array field from a source that may be shorter than the field: the rest is zeros rather
// than whatever lies behind the source.
std::size_t SaveBytes(FILE* stream, std::size_t length, const StructValue& source) {
  static const u8 zeros[256] = {};
  // A longer source is cut to the field; a source of 3 bytes in a field of 8 is followed by 5
  // zeros.
  std::size_t taken = std::min(length, source.size);
  std::size_t written = taken > 0 ? std::fwrite(source.bytes, 1, taken, stream) : 0;
  if (written < taken) return written;
  for (std::size_t left = length - taken; left > 0;) {
    std::size_t step = std::min(left, sizeof zeros);
    std::size_t part = std::fwrite(zeros, 1, step, stream);
    written += part;
    if (part < step) break;
    left -= step;
  }
  return written;
}

// Relies on Fits having accepted the pair, so an integer never arrives with a Float payload. A
// real is narrowed to float before its bits are taken for a 4-byte field: 1.0 gives 0x3F800000
// there, but 0x3FF0000000000000 in an 8-byte one.
u64 BitsToSave(const FormatField& field, const StructValue& value) {
  if (value.kind == StructValue::Kind::Integer) return value.bits;
  if (field.payload == Payload::Float) return std::bit_cast<u32>(static_cast<float>(value.real));
  return std::bit_cast<u64>(value.real);
}

}  // namespace

std::size_t ReadLE16(u16* value, FILE* stream) { return ReadValue(value, stream, ByteOrder::Little); }
std::size_t ReadLE32(u32* value, FILE* stream) { return ReadValue(value, stream, ByteOrder::Little); }
std::size_t ReadLE64(u64* value, FILE* stream) { return ReadValue(value, stream, ByteOrder::Little); }
std::size_t ReadBE16(u16* value, FILE* stream) { return ReadValue(value, stream, ByteOrder::Big); }
std::size_t ReadBE32(u32* value, FILE* stream) { return ReadValue(value, stream, ByteOrder::Big); }
std::size_t ReadBE64(u64* value, FILE* stream) { return ReadValue(value, stream, ByteOrder::Big); }

std::size_t WriteLE16(int value, FILE* stream) {
  // The cast keeps the low 16 bits, so -1 is written as FF FF and 70000 as 4464.
  return WriteBits(static_cast<u16>(value), 2, ByteOrder::Little, stream);
}
std::size_t WriteLE32(u32 value, FILE* stream) { return WriteBits(value, 4, ByteOrder::Little, stream); }
std::size_t WriteLE64(u64 value, FILE* stream) { return WriteBits(value, 8, ByteOrder::Little, stream); }
std::size_t WriteBE16(int value, FILE* stream) {
  return WriteBits(static_cast<u16>(value), 2, ByteOrder::Big, stream);
}
std::size_t WriteBE32(u32 value, FILE* stream) { return WriteBits(value, 4, ByteOrder::Big, stream); }
std::size_t WriteBE64(u64 value, FILE* stream) { return WriteBits(value, 8, ByteOrder::Big, stream); }

// Works byte by byte, so the address needs no alignment, but two bytes must be readable there.
// Null gives 0, which a caller cannot tell from a stored zero.
u16 GetLE16(const void* address) {
  if (address == nullptr) return 0;
  return static_cast<u16>(Gather(static_cast<const u8*>(address), 2, ByteOrder::Little));
}

u32 GetLE32(const void* address) {
  if (address == nullptr) return 0;
  return static_cast<u32>(Gather(static_cast<const u8*>(address), 4, ByteOrder::Little));
}

std::size_t LoadStructFields(FILE* stream, const char* format, const StructField* fields, std::size_t count) {
  if (stream == nullptr || format == nullptr) return 0;
  std::size_t total = 0;
  std::size_t used = 0;
  while (*format != '\0') {
    FormatField field = NextField(format);
    // An unknown letter takes neither an argument nor bytes of the stream, so the pairing of the
    // later fields holds.
    if (field.type == FormatField::Type::Unknown) {
      std::printf("Error: Unknown character '%c' in loadstruct!\n", field.letter);
      continue;
    }
    if (used >= count) {
      std::printf("Error: No argument left for '%c' in loadstruct!\n", field.letter);
      continue;
    }
    // The argument is used up before the check, so a field that does not fit still leaves the
    // later ones paired with their own arguments, though it reads no bytes. It also makes the
    // message count arguments from 1.
    const StructField& destination = fields[used++];
    if (!Fits(field, destination)) {
      std::printf("Error: Argument %zu does not fit '%c' in loadstruct!\n", used, field.letter);
      continue;
    }
    if (field.type == FormatField::Type::Bytes) {
      total += LoadBytes(stream, field.length, destination);
    } else {
      // The old value is fetched first because ReadOver keeps its bytes where the file ends early.
      // Such an end does not stop the loop: later scalars are stored back unchanged and add 0.
      u64 bits = destination.get(destination.target);
      total += ReadOver(bits, field.width, field.order, stream);
      destination.put(destination.target, bits);
    }
  }
  // A complete read of "wa10d" gives 2 + 10 + 4 = 16, which a caller can compare to detect
  // truncation.
  return total;
}

// Walks the format by the same rules as LoadStructFields, so one format string describes a record
// in both directions.
std::size_t SaveStructFields(FILE* stream, const char* format, const StructValue* values, std::size_t count) {
  if (stream == nullptr || format == nullptr) return 0;
  std::size_t total = 0;
  std::size_t used = 0;
  while (*format != '\0') {
    FormatField field = NextField(format);
    if (field.type == FormatField::Type::Unknown) {
      std::printf("Error: Unknown character '%c' in savestruct!\n", field.letter);
      continue;
    }
    if (used >= count) {
      std::printf("Error: No argument left for '%c' in savestruct!\n", field.letter);
      continue;
    }
    const StructValue& value = values[used++];
    if (!Fits(field, value)) {
      std::printf("Error: Argument %zu does not fit '%c' in savestruct!\n", used, field.letter);
      continue;
    }
    if (field.type == FormatField::Type::Bytes) {
      total += SaveBytes(stream, field.length, value);
    } else {
      // A failed write lowers the sum but does not end the loop.
      total += WriteBits(BitsToSave(field, value), field.width, field.order, stream);
    }
  }
  return total;
}
