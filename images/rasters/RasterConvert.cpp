/*
 * Works on packed rows through two helpers, ReadSample and WriteSample, which turn a sample into a
 * 64-bit integer and back. Depth conversion is one loop over them with Rescale in between, and a
 * macro stamps out the named functions. Reversal goes by element size: whole bytes are exchanged
 * from both ends, while 1- and 2-bit rows are reversed bytewise through a table and then shifted.
 * Bit planes and strided copies walk one interleaved byte or word at a time. The routines share
 * only constant tables, and row lengths are not checked.
 */
#include "images/rasters/RasterConvert.h"

#include <algorithm>
#include <cstring>

namespace {

// Bit b moves to bit 7 - b, so 0x06 becomes 0x60.
constexpr std::array<u8, 256> MakeBitReverse() {
  std::array<u8, 256> table{};
  for (int i = 0; i < 256; ++i) {
    int r = 0;
    for (int b = 0; b < 8; ++b)
      if (i & (1 << b)) r |= 0x80 >> b;
    table[i] = static_cast<u8>(r);
  }
  return table;
}

// Each 2-bit field moves as a whole with its own bit order kept: 0x1B holds 0, 1, 2, 3 and becomes
// 0xE4, which holds 3, 2, 1, 0.
constexpr std::array<u8, 256> MakePairReverse() {
  std::array<u8, 256> table{};
  for (int i = 0; i < 256; ++i)
    table[i] = static_cast<u8>(((i & 3) << 6) | ((i & 0x0C) << 2) | ((i & 0x30) >> 2) | ((i & 0xC0) >> 6));
  return table;
}

constexpr std::array<u64, 16> MakeNibbleTo64() {
  std::array<u64, 16> table{};
  // The product cannot carry between digits because v is at most 15; 0xA gives sixteen digits A.
  for (u64 v = 0; v < 16; ++v) table[v] = v * 0x1111111111111111ull;
  return table;
}

template <int S>
u64 ReadSample(const u8* row, u32 k) {
  if constexpr (S == 1) return (row[k >> 3] >> (7 - (k & 7))) & 1u;
  if constexpr (S == 4) return (k & 1) ? row[k >> 1] & 0x0Fu : row[k >> 1] >> 4;
  if constexpr (S >= 8) {
    const u8* p = row + static_cast<std::size_t>(k) * (S / 8);
    u64 v = 0;
    // Building the value from the last byte down makes the result independent of the byte order
    // and alignment rules of the machine: bytes 34 12 read as 0x1234.
    for (int b = S / 8 - 1; b >= 0; --b) v = (v << 8) | p[b];
    return v;
  }
  return 0;
}

// Sub-byte samples must be written in ascending order from k = 0, because the first sample of a
// byte overwrites all of it and the later ones only add their bits.
template <int D>
void WriteSample(u8* row, u32 k, u64 v) {
  if constexpr (D == 1) {
    u8& byte = row[k >> 3];
    if ((k & 7) == 0) byte = 0;  // the padding of the last byte comes out 0
    byte = static_cast<u8>(byte | ((v & 1u) << (7 - (k & 7))));
  }
  if constexpr (D == 4) {
    u8& byte = row[k >> 1];
    // The low nibble becomes 0 here, which also clears the padding when the row ends on an even k.
    if ((k & 1) == 0) byte = static_cast<u8>(v << 4);
    else byte = static_cast<u8>((byte & 0xF0u) | (v & 0x0Fu));
  }
  if constexpr (D >= 8) {
    u8* p = row + static_cast<std::size_t>(k) * (D / 8);
    for (int b = 0; b < D / 8; ++b, v >>= 8) p[b] = static_cast<u8>(v);
  }
}

// Widening repeats the source pattern from the top down; narrowing keeps the top bits.
template <int S, int D>
constexpr u64 Rescale(u64 v) {
  if constexpr (D < S) {
    // Plain truncation without rounding: 0x7F of 8 bits becomes 7 of 4 bits.
    return v >> (S - D);
  } else {
    u64 r = 0;
    // The last copy may hang over the low end and is then shifted right. From 16 to 24 bits k
    // takes 8 and -8, so 0x1234 becomes 0x123400 | 0x12 = 0x123412. Zero stays zero and the
    // largest value stays the largest.
    for (int k = D - S; k > -S; k -= S) r |= k >= 0 ? v << k : v >> -k;
    // A shift by 64 is undefined in C++, so the full-width case goes without the mask.
    return D == 64 ? r : r & ((u64{1} << D) - 1);
  }
}

// Runs forward, so a widening conversion needs separate arrays: from 8 to 16 bits, writing sample
// 0 in place would destroy sample 1 before it is read. The table used for 4 to 64 bits holds the
// same values as Rescale gives.
template <int S, int D>
void Convert(u8* dst, const u8* src, u32 n) {
  if constexpr (S == 4 && D == 64) {
    for (u32 k = 0; k < n; ++k) WriteSample<64>(dst, k, NibbleTo64Table[ReadSample<4>(src, k)]);
  } else {
    for (u32 k = 0; k < n; ++k) WriteSample<D>(dst, k, Rescale<S, D>(ReadSample<S>(src, k)));
  }
}

// Exchanges whole elements of `size` bytes from both ends towards the middle.
void ReverseElements(u8* row, u32 n, std::size_t size) {
  if (row == nullptr || n <= 1) return;
  u8* lo = row;
  u8* hi = row + (static_cast<std::size_t>(n) - 1) * size;
  // Bounds the element size. The largest group that ReverseSampleGroups can pass is 248 / 8 = 31
  // bytes.
  u8 tmp[32];
  // With an odd count both pointers meet on the middle element, which stays where it is.
  while (lo < hi) {
    std::memcpy(tmp, lo, size);
    std::memcpy(lo, hi, size);
    std::memcpy(hi, tmp, size);
    lo += size;
    hi -= size;
  }
}

// Reversal of 1- and 2-bit rows: bytes backwards, each through the table, then the bit string is
// moved `shift` bits to the front so that the padding is back at the end.
void ReversePacked(u8* row, u32 bytes, unsigned shift, const std::array<u8, 256>& table) {
  // For ten 1-bit samples a to j the bytes are abcdefgh ij000000. Reversing them and their bits
  // gives 000000ji hgfedcba, and the move by 6 gives jihgfedc ba000000.
  std::reverse(row, row + bytes);
  for (u32 i = 0; i < bytes; ++i) row[i] = table[row[i]];
  if (shift == 0) return;
  // Byte i + 1 must still be unshifted when byte i takes its top bits, hence the ascending order.
  for (u32 i = 0; i + 1 < bytes; ++i) row[i] = static_cast<u8>(((row[i] << 8 | row[i + 1]) << shift) >> 8);
  row[bytes - 1] = static_cast<u8>(row[bytes - 1] << shift);
}

}  // namespace

// The initialisers are constant expressions, so the tables are filled before any dynamic
// initialisation that might convert or reverse a row.
const std::array<u8, 256> BitReverseTable = MakeBitReverse();
const std::array<u8, 256> PairReverseTable = MakePairReverse();
const std::array<u64, 16> NibbleTo64Table = MakeNibbleTo64();

#define VARNELLE_CONVERTER(S, D) \
  void ConvertRow##S##To##D(u8* dst, const u8* src, u32 n) { Convert<S, D>(dst, src, n); }
// A new pair needs its depths handled by both helpers. They have no 2-bit branch: ReadSample would
// return 0 and WriteSample would store nothing.
VARNELLE_CONVERTER(1, 4)
VARNELLE_CONVERTER(1, 8)
VARNELLE_CONVERTER(1, 16)
VARNELLE_CONVERTER(1, 24)
VARNELLE_CONVERTER(1, 32)
VARNELLE_CONVERTER(1, 64)
VARNELLE_CONVERTER(4, 1)
VARNELLE_CONVERTER(4, 8)
VARNELLE_CONVERTER(4, 16)
VARNELLE_CONVERTER(4, 24)
VARNELLE_CONVERTER(4, 32)
VARNELLE_CONVERTER(4, 64)
VARNELLE_CONVERTER(8, 1)
VARNELLE_CONVERTER(8, 4)
VARNELLE_CONVERTER(8, 16)
VARNELLE_CONVERTER(8, 24)
VARNELLE_CONVERTER(8, 32)
VARNELLE_CONVERTER(8, 64)
VARNELLE_CONVERTER(16, 1)
VARNELLE_CONVERTER(16, 4)
VARNELLE_CONVERTER(16, 8)
VARNELLE_CONVERTER(16, 24)
VARNELLE_CONVERTER(16, 32)
VARNELLE_CONVERTER(16, 64)
VARNELLE_CONVERTER(24, 1)
VARNELLE_CONVERTER(24, 4)
VARNELLE_CONVERTER(24, 8)
VARNELLE_CONVERTER(24, 16)
VARNELLE_CONVERTER(24, 32)
VARNELLE_CONVERTER(24, 64)
VARNELLE_CONVERTER(32, 1)
VARNELLE_CONVERTER(32, 4)
VARNELLE_CONVERTER(32, 8)
VARNELLE_CONVERTER(32, 16)
VARNELLE_CONVERTER(32, 24)
VARNELLE_CONVERTER(32, 64)
VARNELLE_CONVERTER(64, 16)
VARNELLE_CONVERTER(64, 24)
VARNELLE_CONVERTER(64, 32)
#undef VARNELLE_CONVERTER

void ReverseRow1(u8* row, u32 n) {
  if (row == nullptr || n <= 1) return;
  // The shift is the number of padding bits: 6 for n = 10, and 0 for n = 16, where the outer
  // remainder turns 8 into 0.
  ReversePacked(row, (n + 7) / 8, (8 - n % 8) % 8, BitReverseTable);
}

void ReverseRow2(u8* row, u32 n) {
  if (row == nullptr || n <= 1) return;
  ReversePacked(row, static_cast<u32>((u64{n} + 3) / 4), (8 - (2 * n) % 8) % 8, PairReverseTable);
}

void ReverseRow4(u8* row, u32 n) {
  if (row == nullptr || n <= 1) return;
  if (n % 2 == 0) {
    u32 bytes = n / 2;
    std::reverse(row, row + bytes);
    for (u32 i = 0; i < bytes; ++i) row[i] = static_cast<u8>(row[i] << 4 | row[i] >> 4);
    return;
  }
  // Sample k and sample n - 1 - k sit in the same half of their bytes: high nibbles pair up across
  // bytes 0 .. (n - 1) / 2, low nibbles across bytes 0 .. (n - 3) / 2; the padding nibble stays.
  auto swapHalves = [row](u32 last, u8 mask) {
    for (u32 i = 0, j = last; i < j; ++i, --j) {
      u8 a = row[i] & mask, b = row[j] & mask;
      row[i] = static_cast<u8>((row[i] & ~mask) | b);
      row[j] = static_cast<u8>((row[j] & ~mask) | a);
    }
  };
  // With n = 5 the bytes ab cd e0 first become eb cd a0 and then, after the low halves, ed cb a0.
  swapHalves((n - 1) / 2, 0xF0);
  if (n >= 3) swapHalves((n - 3) / 2, 0x0F);
}

void ReverseRow8(u8* row, u32 n) {
  if (row != nullptr && n > 1) std::reverse(row, row + n);
}
void ReverseRow16(u8* row, u32 n) { ReverseElements(row, n, 2); }
void ReverseRow24(u8* row, u32 n) { ReverseElements(row, n, 3); }
void ReverseRow32(u8* row, u32 n) { ReverseElements(row, n, 4); }
void ReverseRow64(u8* row, u32 n) { ReverseElements(row, n, 8); }

void ReverseSampleGroups(u8* row, u32 n, u8 planes) {
  if (planes == 0 || planes % 8 != 0) return;
  ReverseElements(row, n, planes / 8);
}

// Bits are collected with sample 0 as the highest. Samples wider than a byte are reached by moving
// src: bit 10 of 16-bit samples is bit 2 at src + 1 with a stride of 2.
void ExtractBitPlane(u8* dst, const u8* src, u32 n, u8 bit, u8 stride) {
  if (dst == nullptr || src == nullptr) return;
  if (bit > 7) {
    std::memset(dst, 0, (u64{n} + 7) / 8);
    return;
  }
  u8 out = 0;
  for (u32 k = 0; k < n; ++k) {
    out = static_cast<u8>(out << 1 | ((src[static_cast<std::size_t>(k) * stride] >> bit) & 1u));
    if ((k & 7) == 7) *dst++ = out, out = 0;
  }
  // A partial last byte is moved up to the high end: for n = 10 its two bits shift by 6 and the
  // rest are 0.
  if (n & 7) *dst = static_cast<u8>(out << (8 - (n & 7)));
}

void InsertBitPlane(const u8* src, u8* dst, u32 n, u8 bit, u8 stride) {
  if (n == 0 || src == nullptr || dst == nullptr || bit > 7) return;
  const u8 mask = static_cast<u8>(1u << bit);
  for (u32 k = 0; k < n; ++k) {
    u8& target = dst[static_cast<std::size_t>(k) * stride];
    if ((src[k >> 3] >> (7 - (k & 7))) & 1u) target = static_cast<u8>(target | mask);
    else target = static_cast<u8>(target & ~mask);
  }
}

// Bytes between the strides are left alone, so interleaved channels can be filled one after the
// other.
void ScatterBytes(const u8* src, u8* dst, u32 n, u8 stride) {
  for (u32 k = 0; k < n; ++k) dst[static_cast<std::size_t>(k) * stride] = src[k];
}
void GatherBytes(u8* dst, const u8* src, u32 n, u8 stride) {
  for (u32 k = 0; k < n; ++k) dst[k] = src[static_cast<std::size_t>(k) * stride];
}
// The stride counts 16-bit words here, not bytes.
void ScatterWords(const u16* src, u16* dst, u32 n, u8 stride) {
  for (u32 k = 0; k < n; ++k) dst[static_cast<std::size_t>(k) * stride] = src[k];
}
void GatherWords(u16* dst, const u16* src, u32 n, u8 stride) {
  for (u32 k = 0; k < n; ++k) dst[k] = src[static_cast<std::size_t>(k) * stride];
}

void Put2BitSample(u8* row, u32 index, u8 value) {
  if (row == nullptr) return;
  if (value > 3) value = 3;
  // Index 5 lies in byte 1 with a shift of 4, so its mask is 0x30.
  const unsigned shift = 6 - 2 * (index & 3);
  u8& byte = row[index >> 2];
  byte = static_cast<u8>((byte & ~(3u << shift)) | (value << shift));
}

u8 Get2BitSample(const u8* row, u32 index) {
  if (row == nullptr) return 0;
  return static_cast<u8>((row[index >> 2] >> (6 - 2 * (index & 3))) & 3u);
}
