#pragma once
// The length of a run of bytes that all belong to one set, as readers look for the stretches of plain
// text they copy at once.
#include <bit>
#include <cstddef>
#include <span>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "utils/typedfs.h"

// How many bytes from the start belong to the set (a flag per byte value). The bytes are taken four
// at a time, with no branch between them: the runs are long, and a branch per byte costs more than
// the lookups.
inline std::size_t ByteRunLength(std::span<const u8> bytes, std::span<const bool, 256> set) {
  const u8* p = bytes.data();
  const std::size_t size = bytes.size();
  std::size_t n = 0;
  const auto in = [&](std::size_t i) { return static_cast<unsigned>(set[p[i]]); };
  while (size - n >= 4 && (in(n) & in(n + 1) & in(n + 2) & in(n + 3))) n += 4;
  while (n < size && set[p[n]]) ++n;
  return n;
}

// Which of the 16 bytes at p are one of the given bytes, one bit each (bit k for p[k]): text whose
// stops stand several bytes apart is passed over 16 bytes at a time.
template <char... Stops>
inline u32 StopBits(const char* p) {
#if defined(__SSE2__)
  const __m128i loaded = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i hits = (_mm_cmpeq_epi8(loaded, _mm_set1_epi8(Stops)) | ...);
  return static_cast<u32>(_mm_movemask_epi8(hits));
#else
  u32 bits = 0;
  for (u32 k = 0; k < 16; ++k) bits |= static_cast<u32>(((p[k] == Stops) || ...)) << k;
  return bits;
#endif
}

// The first position from i on that holds one of the given bytes, s.size() when none does.
template <char... Stops>
inline std::size_t FindStop(std::string_view s, std::size_t i) {
  for (; i <= s.size() && s.size() - i >= 16; i += 16)
    if (const u32 bits = StopBits<Stops...>(s.data() + i); bits != 0)
      return i + static_cast<std::size_t>(std::countr_zero(bits));
  while (i < s.size() && ((s[i] != Stops) && ...)) ++i;
  return i;
}
