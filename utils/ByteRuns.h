#pragma once
// The length of a run of bytes that all belong to one set, as readers look for the stretches of plain
// text they copy at once.
#include <array>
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

#if defined(__SSE2__)
// Which of 16 bytes lie from low to high, ASCII both: a byte from 0x80 up compares as negative and
// lies in no such range.
inline __m128i BytesWithin(__m128i bytes, char low, char high) {
  return _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(static_cast<char>(low - 1))),
                       _mm_cmplt_epi8(bytes, _mm_set1_epi8(static_cast<char>(high + 1))));
}

// Which of 16 bytes are ASCII letters or digits.
inline __m128i LettersAndDigits(__m128i bytes) {
  return BytesWithin(bytes, '0', '9') | BytesWithin(bytes | _mm_set1_epi8(0x20), 'a', 'z');
}
#endif

// Copies the bytes to `to` (as many bytes long) with every copy of `byte` made `with`, 16 at a time.
inline void CopyReplacing(std::span<const u8> bytes, char* to, u8 byte, char with) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i from = _mm_set1_epi8(static_cast<char>(byte));
  const __m128i into = _mm_set1_epi8(with);
  for (; bytes.size() - i >= 16; i += 16) {
    const __m128i loaded = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
    const __m128i hits = _mm_cmpeq_epi8(loaded, from);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                     _mm_or_si128(_mm_andnot_si128(hits, loaded), _mm_and_si128(hits, into)));
  }
#endif
  for (; i < bytes.size(); ++i) to[i] = bytes[i] == byte ? with : static_cast<char>(bytes[i]);
}

// A run of plain bytes as PlainByteSet measured it: its bytes and, where the set is the ASCII letters
// and digits and one blank byte, where the run's blanks stand, found as it was measured, so that
// what writes the run need not look at its bytes again.
struct PlainRun {
  std::span<const u8> bytes;
  bool blanksKnown = false;
  // The first blank (the run's length when there is none) and the place after the last (0 when none).
  std::size_t firstBlank = 0;
  std::size_t afterLastBlank = 0;
  // False only where every word of the run, between its blanks and its ends, is shorter than 31
  // bytes.
  bool longWords = false;
};

// The bytes a reader copies as plain text, a flag per byte value. Where they are the ASCII letters
// and digits and one other byte, which the reader writes as a blank, as its own text has them unless
// its filters or its code table take some, runs of them are measured 16 bytes at a time.
class PlainByteSet {
 public:
  void Assign(const std::array<bool, 256>& in) {
    in_ = in;
    wordBlank_ = -1;
    int blank = -1;
    int others = 0;
    for (int byte = 0; byte < 256; ++byte) {
      const bool word = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
      if (word && !in[static_cast<std::size_t>(byte)]) return;
      if (!word && in[static_cast<std::size_t>(byte)]) {
        blank = byte;
        ++others;
      }
    }
    if (others == 1) wordBlank_ = blank;
  }

  // The run of bytes of the set at the start.
  PlainRun Measure(std::span<const u8> bytes) const {
    if (wordBlank_ < 0) return {bytes.first(ByteRunLength(bytes, in_))};
    // The blanks of the first block of 16 that holds any, and of the last, as bits from where the
    // block begins.
    std::size_t firstAt = 0, lastAt = 0;
    u32 firstBits = 0, lastBits = 0;
    bool longWords = false;
    std::size_t n = 0;
    const auto blanksAt = [&](std::size_t at, u32 blanks) {
      if (firstBits == 0) {
        firstAt = at;
        firstBits = blanks;
      }
      lastAt = at;
      lastBits = blanks;
    };
#if defined(__SSE2__)
    // A word of 31 bytes or more holds one of the 16-byte blocks, and so such a block without a blank
    // is all that makes longWords.
    const __m128i blank = _mm_set1_epi8(static_cast<char>(wordBlank_));
    for (; bytes.size() - n >= 16; n += 16) {
      const __m128i loaded = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + n));
      const __m128i blanks = _mm_cmpeq_epi8(loaded, blank);
      const u32 out = ~static_cast<u32>(_mm_movemask_epi8(LettersAndDigits(loaded) | blanks)) & 0xFFFF;
      u32 blankBits = static_cast<u32>(_mm_movemask_epi8(blanks));
      if (out != 0) {
        // The run ends in this block.
        blankBits &= (out & (~out + 1)) - 1;
        if (blankBits != 0) blanksAt(n, blankBits);
        n += static_cast<std::size_t>(std::countr_zero(out));
        return Measured(bytes.first(n), firstAt, firstBits, lastAt, lastBits, longWords);
      }
      if (blankBits != 0)
        blanksAt(n, blankBits);
      else
        longWords = true;
    }
#endif
    std::size_t word = n - (lastBits == 0 ? 0 : lastAt + static_cast<std::size_t>(std::bit_width(lastBits)));
    for (; n < bytes.size() && in_[bytes[n]]; ++n) {
      if (bytes[n] != wordBlank_) {
        longWords = longWords || ++word >= 31;
        continue;
      }
      blanksAt(n, 1);
      word = 0;
    }
    return Measured(bytes.first(n), firstAt, firstBits, lastAt, lastBits, longWords);
  }

 private:
  static PlainRun Measured(std::span<const u8> run, std::size_t firstAt, u32 firstBits, std::size_t lastAt,
                           u32 lastBits, bool longWords) {
    if (firstBits == 0) return {run, true, run.size(), 0, longWords};
    return {run, true, firstAt + static_cast<std::size_t>(std::countr_zero(firstBits)),
            lastAt + static_cast<std::size_t>(std::bit_width(lastBits)), longWords};
  }

  std::array<bool, 256> in_{};
  // The blank byte where the set is the letters, the digits and it; -1 otherwise.
  int wordBlank_ = -1;
};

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
