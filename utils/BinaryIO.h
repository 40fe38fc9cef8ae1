#pragma once
// Fixed-width values on stdio streams in a byte order chosen by the function, little-endian values
// in memory, and whole records whose fields are named by a string of format letters.
//
// Every reader returns the number of bytes it took from the stream, the way fread with an element
// size of 1 counts them, and every writer the number it wrote. Callers judge completeness from that
// count: a short count means a truncated file, which is normal and never reported here. Values in
// memory are in the host's order; bytes are always assembled by shifts, so the host's byte order
// never shows. Nothing here seeks. A null stream or destination moves nothing and gives 0.
#include <bit>
#include <cstddef>
#include <cstdio>
#include <span>
#include <type_traits>
#include <utility>

#include "utils/typedfs.h"

// After a short read the bytes of the destination that were not read keep their previous contents
// (for the big-endian readers too), so the destination never holds anything but old or file bytes.
std::size_t ReadLE16(u16* value, FILE* stream);
std::size_t ReadLE32(u32* value, FILE* stream);
std::size_t ReadLE64(u64* value, FILE* stream);
std::size_t ReadBE16(u16* value, FILE* stream);
std::size_t ReadBE32(u32* value, FILE* stream);
std::size_t ReadBE64(u64* value, FILE* stream);

// The 16-bit writers take an int and write its low 16 bits.
std::size_t WriteLE16(int value, FILE* stream);
std::size_t WriteLE32(u32 value, FILE* stream);
std::size_t WriteLE64(u64 value, FILE* stream);
std::size_t WriteBE16(int value, FILE* stream);
std::size_t WriteBE32(u32 value, FILE* stream);
std::size_t WriteBE64(u64 value, FILE* stream);

// The little-endian value at an address of any alignment (0 for a null address). Callers that test
// for the negative markers of the structure formats compare static_cast<i32>(GetLE32(p)).
u16 GetLE16(const void* address);
u32 GetLE32(const void* address);

// Records. loadstruct(stream, format, destinations...) reads one field per format letter into the
// destination at the same position and returns the total number of bytes read; savestruct(stream,
// format, values...) writes one field per letter and returns the total number of bytes written.
//
//   letter       field                                  loadstruct             savestruct
//   a<n> A<n>    n bytes as they stand (no digits: 0)   byte array or span     byte array or span
//   b B          one byte                               1-byte integer*        integer: low byte
//   w / W        16 bits, little / big-endian           2-byte integer*        integer: low 16 bits
//   d / D        32 bits, little / big-endian           4-byte integer*        integer: low 32 bits
//   f / F        IEEE float, little / big-endian        float*                 float or double
//   e q / E Q    64 bits, little / big-endian           double* or 8-byte      double or integer
//                                                       integer*               (sign-extended)
//
// Destinations and values are checked by type. A byte array carries its length, so an "a<n>" field
// never writes past its destination (all n bytes are still read, so that the fields after it stay in
// place, but only what fits is stored) and never reads past its source (the missing bytes are
// written as zeros). Arguments that no letter accepts do not compile: a const destination, a value
// where a pointer is due, a bare pointer given to savestruct. A letter whose argument does not fit
// it (a u32* for "w", a bare u8* for "a4", a null pointer), or that finds no argument left, is
// reported on standard output and moves nothing, which leaves the total short so that the caller
// rejects the record. Any other letter, a digit after a letter other than "a" among them, is
// reported as an unknown character, takes no argument and moves nothing; the walk goes on with the
// next letter.

template <typename T>
inline constexpr bool IsRecordByte = std::is_same_v<T, u8> || std::is_same_v<T, char> || std::is_same_v<T, i8>;

template <typename T>
inline constexpr bool IsRecordInteger = std::is_integral_v<T> && !std::is_same_v<std::remove_cv_t<T>, bool>;

template <typename T>
inline constexpr bool IsByteSpan = false;
template <typename B, std::size_t E>
inline constexpr bool IsByteSpan<std::span<B, E>> = IsRecordByte<std::remove_const_t<B>>;

template <typename T>
inline constexpr bool IsRecordScalar =
    IsRecordInteger<T> || std::is_same_v<T, float> || std::is_same_v<T, double>;

// What loadstruct may fill: a pointer to a writable integer (bool aside), float or double, a
// writable byte array, or a span of writable bytes. T is the argument type without its reference.
template <typename T>
concept RecordDestination =
    (std::is_pointer_v<std::remove_cv_t<T>> && IsRecordScalar<std::remove_pointer_t<std::remove_cv_t<T>>> &&
     !std::is_const_v<std::remove_pointer_t<std::remove_cv_t<T>>>) ||
    (std::is_bounded_array_v<T> && IsRecordByte<std::remove_extent_t<T>>) ||
    (IsByteSpan<std::remove_cv_t<T>> && !std::is_const_v<typename std::remove_cv_t<T>::element_type>);

// One destination of loadstruct. Scalars are reached through two small functions made for their
// exact type, so that the core can fill a destination of any width and signedness without knowing
// its type and without looking at its bytes in host order.
struct StructField {
  enum class Kind : u8 { Integer, Float, Double, Bytes };

  // One constructor for every kind: separate pointer and array overloads would make a byte array
  // decay to a one-byte pointer rather than keep its length.
  template <typename T>
    requires RecordDestination<std::remove_reference_t<T>>
  StructField(T&& destination) {  // NOLINT(google-explicit-constructor): built from the arguments
    using D = std::remove_cv_t<std::remove_reference_t<T>>;
    if constexpr (std::is_array_v<D>) {
      kind = Kind::Bytes;
      target = destination;
      size = sizeof(D);
    } else if constexpr (std::is_pointer_v<D>) {
      using V = std::remove_pointer_t<D>;
      kind = std::is_same_v<V, float> ? Kind::Float : std::is_same_v<V, double> ? Kind::Double : Kind::Integer;
      target = destination;
      size = sizeof(V);
      get = [](const void* at) -> u64 {
        const V& value = *static_cast<const V*>(at);
        if constexpr (std::is_same_v<V, float>) {
          return std::bit_cast<u32>(value);
        } else if constexpr (std::is_same_v<V, double>) {
          return std::bit_cast<u64>(value);
        } else {
          return static_cast<std::make_unsigned_t<V>>(value);
        }
      };
      put = [](void* at, u64 bits) {
        V& value = *static_cast<V*>(at);
        if constexpr (std::is_same_v<V, float>) {
          value = std::bit_cast<float>(static_cast<u32>(bits));
        } else if constexpr (std::is_same_v<V, double>) {
          value = std::bit_cast<double>(bits);
        } else {
          value = static_cast<V>(bits);  // modular: only the low bytes of the field count
        }
      };
    } else {
      kind = Kind::Bytes;
      target = destination.data();
      size = destination.size_bytes();
    }
  }

  Kind kind = Kind::Bytes;
  void* target = nullptr;
  std::size_t size = 0;  // bytes of the destination
  // Scalar destinations only: the current value as a bit pattern, and storing a new one.
  u64 (*get)(const void*) = nullptr;
  void (*put)(void*, u64) = nullptr;
};

// One value of savestruct: an integer (kept sign-extended to 64 bits), a floating-point number, or
// a run of bytes that knows its length.
struct StructValue {
  enum class Kind : u8 { Integer, Real, Bytes };

  template <typename T>
    requires std::is_integral_v<T>
  StructValue(T value) : kind(Kind::Integer), bits(static_cast<u64>(value)) {}  // NOLINT

  template <typename T>
    requires std::is_floating_point_v<T>
  StructValue(T value) : kind(Kind::Real), real(static_cast<double>(value)) {}  // NOLINT

  template <typename B, std::size_t N>
    requires IsRecordByte<std::remove_const_t<B>>
  StructValue(B (&data)[N]) : kind(Kind::Bytes), bytes(data), size(N) {}  // NOLINT

  template <typename B, std::size_t E>
    requires IsRecordByte<std::remove_const_t<B>>
  StructValue(std::span<B, E> data)  // NOLINT
      : kind(Kind::Bytes), bytes(data.data()), size(data.size_bytes()) {}

  Kind kind;
  u64 bits = 0;
  double real = 0.0;
  const void* bytes = nullptr;
  std::size_t size = 0;
};

// The cores behind the templates: count is the number of entries of the array.
std::size_t LoadStructFields(FILE* stream, const char* format, const StructField* fields, std::size_t count);
std::size_t SaveStructFields(FILE* stream, const char* format, const StructValue* values, std::size_t count);

template <typename... Destinations>
  requires(std::is_constructible_v<StructField, Destinations &&> && ...)
std::size_t loadstruct(FILE* stream, const char* format, Destinations&&... destinations) {
  if constexpr (sizeof...(Destinations) == 0) {
    return LoadStructFields(stream, format, nullptr, 0);
  } else {
    const StructField fields[] = {StructField(std::forward<Destinations>(destinations))...};
    return LoadStructFields(stream, format, fields, sizeof...(Destinations));
  }
}

template <typename... Values>
  requires(std::is_constructible_v<StructValue, const Values&> && ...)
std::size_t savestruct(FILE* stream, const char* format, const Values&... values) {
  if constexpr (sizeof...(Values) == 0) {
    return SaveStructFields(stream, format, nullptr, 0);
  } else {
    const StructValue list[] = {StructValue(values)...};
    return SaveStructFields(stream, format, list, sizeof...(Values));
  }
}
