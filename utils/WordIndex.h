#pragma once
// A fixed set of short words (keywords, tag names), each found by its bytes in a step or two: an
// open-addressed table whose slots hold a word and its place in the list it was made from. A table
// of constant words can be made at compile time, so that no run builds it.
#include <array>
#include <cstddef>
#include <string_view>

#include "utils/typedfs.h"

// FNV-1a of the word's bytes.
constexpr u32 WordHash(std::string_view word) {
  u32 hash = 2166136261u;
  for (const char c : word) hash = (hash ^ static_cast<u8>(c)) * 16777619u;
  return hash;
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
    std::size_t slot = WordHash(word) & (Slots - 1);
    for (; places_[slot] >= 0; slot = (slot + 1) & (Slots - 1))
      if (words_[slot] == word) return true;
    if (count_ + 1 >= Slots) return false;
    words_[slot] = word;
    places_[slot] = static_cast<i16>(place);
    ++count_;
    return true;
  }

  // The place of the word, or -1 when the table does not hold it.
  constexpr int Find(std::string_view word) const {
    for (std::size_t slot = WordHash(word) & (Slots - 1); places_[slot] >= 0; slot = (slot + 1) & (Slots - 1))
      if (words_[slot] == word) return places_[slot];
    return -1;
  }

 private:
  std::array<std::string_view, Slots> words_{};
  std::array<i16, Slots> places_{};
  std::size_t count_ = 0;
};
