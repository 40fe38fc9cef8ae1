#pragma once
// Loads and stores of little-endian samples at any address, and the conversions of floating values
// into the integer views that never leave the range of the target type.
#include <bit>
#include <cmath>
#include <cstring>

#include "utils/typedfs.h"

inline u16 LoadLE16(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }
inline u32 LoadLE24(const u8* p) { return u32{p[0]} | u32{p[1]} << 8 | u32{p[2]} << 16; }
inline u32 LoadLE32(const u8* p) {
  u32 v;
  std::memcpy(&v, p, 4);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  return v;
}
inline u64 LoadLE64(const u8* p) { return u64{LoadLE32(p)} | u64{LoadLE32(p + 4)} << 32; }

inline void StoreLE16(u8* p, u32 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
}
inline void StoreLE24(u8* p, u32 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
  p[2] = static_cast<u8>(v >> 16);
}
inline void StoreLE32(u8* p, u32 v) {
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  std::memcpy(p, &v, 4);
}
inline void StoreLE64(u8* p, u64 v) {
  StoreLE32(p, static_cast<u32>(v));
  StoreLE32(p + 4, static_cast<u32>(v >> 32));
}

inline float LoadFloat(const u8* p) { return std::bit_cast<float>(LoadLE32(p)); }
inline void StoreFloat(u8* p, float f) { StoreLE32(p, std::bit_cast<u32>(f)); }
inline double LoadDouble(const u8* p) { return std::bit_cast<double>(LoadLE64(p)); }
inline void StoreDouble(u8* p, double d) { StoreLE64(p, std::bit_cast<u64>(d)); }

// d truncated toward zero to a 64-bit integer, its low 32 bits. Values that no 64-bit integer
// holds (and NaN) would be undefined to convert: they give the nearest end of the 32-bit range.
inline u32 TruncLow32(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 9223372036854775807.0) return 0xFFFFFFFFu;
  if (d <= -9223372036854775807.0) return 0;
  return static_cast<u32>(static_cast<u64>(static_cast<i64>(d)));
}

// Float samples with a value range: the integer view and the stored value of an integer.
inline u32 ScaledView(double d, double min, double max) { return TruncLow32((d - min) * (max - min)); }
inline double ScaledStore(u32 v, double min, double max) { return max == min ? min : min + v / (max - min); }

// Single precision of a double without the undefined conversion of values beyond its range.
inline float ToFloat(double d) {
  if (d > 3.4028234663852886e38) return INFINITY;
  if (d < -3.4028234663852886e38) return -INFINITY;
  return static_cast<float>(d);
}
