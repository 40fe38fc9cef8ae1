#pragma once
// The length of a run of bytes that all belong to one set, as readers look for the stretches of plain
// text they copy at once.
#include <cstddef>
#include <span>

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
