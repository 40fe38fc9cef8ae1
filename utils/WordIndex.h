#pragma once
// A fixed set of short words (keywords, tag names), each found by its bytes in a step or two: an
// open-addressed table whose slots hold a word and its place in the list it was made from. A table
// of constant words can be made at compile time, so that no run builds it.
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "utils/typedfs.h"

// The word's first eight bytes, the first in the lowest: with the length, all of a short word.
constexpr u64 WordHead(std::string_view word) {
  if (!std::is_constant_evaluated() && std::endian::native == std::endian::little && word.size() >= 8) {
    u64 head = 0;
    std::memcpy(&head, word.data(), 8);
    return head;
  }
  u64 head = 0;
  const std::size_t bytes = word.size() < 8 ? word.size() : 8;
  for (std::size_t i = 0; i < bytes; ++i) head |= u64{static_cast<u8>(word[i])} << (8 * i);
  return head;
}

// The head and the length mixed by one multiplication, the few bytes after the head first taken in
// by FNV-1a: the bytes of a head go in side by side, not each after the one before.
constexpr u32 WordHash(u64 head, std::string_view word) {
  u64 hash = head + word.size();
  for (std::size_t i = 8; i < word.size(); ++i) hash = (hash ^ static_cast<u8>(word[i])) * 1099511628211u;
  return static_cast<u32>((hash * 0x9E3779B97F4A7C15u) >> 32);
}

template <std::size_t Slots>
class WordIndex {
  static_assert(Slots >= 2 && (Slots & (Slots - 1)) == 0, "the slots are a power of two");

 public:
  constexpr WordIndex() { places_.fill(-1); }

  // Adds the word at that place (0 or more); a word added before keeps its first place. False when
  // the place is out of range or the table is full: one slot always stays empty, which ends every
  // search.
  constexpr bool Add(std::string_view word, int place) {
    if (place < 0 || place > 0x7FFF) return false;
    const u64 head = WordHead(word);
    std::size_t slot = WordHash(head, word) & (Slots - 1);
    for (; places_[slot] >= 0; slot = (slot + 1) & (Slots - 1))
      if (Holds(slot, head, word)) return true;
    if (count_ + 1 >= Slots) return false;
    words_[slot] = word;
    heads_[slot] = head;
    places_[slot] = static_cast<i16>(place);
    ++count_;
    return true;
  }

  // The place of the word, or -1 when the table does not hold it.
  constexpr int Find(std::string_view word) const { return Find(word, WordHead(word)); }
  // The same, for a caller that has the word's head (WordHead) already.
  constexpr int Find(std::string_view word, u64 head) const {
    for (std::size_t slot = WordHash(head, word) & (Slots - 1); places_[slot] >= 0; slot = (slot + 1) & (Slots - 1))
      if (Holds(slot, head, word)) return places_[slot];
    return -1;
  }

 private:
  // A short word is its head and length: only a longer one compares its bytes.
  constexpr bool Holds(std::size_t slot, u64 head, std::string_view word) const {
    return heads_[slot] == head && words_[slot].size() == word.size() &&
           (word.size() <= 8 || words_[slot].substr(8) == word.substr(8));
  }

  std::array<std::string_view, Slots> words_{};
  std::array<u64, Slots> heads_{};
  std::array<i16, Slots> places_{};
  std::size_t count_ = 0;
};
