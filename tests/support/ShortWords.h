#pragma once
// Text that is long but holds no long word: the letter in words of four with a blank between, as
// long as asked, ending in a letter. A run without blanks that long is no word, and the converter
// lets it end a line every few characters; a test that needs length alone takes these words.
#include <cstddef>
#include <string>

inline std::string ShortWords(std::size_t length, char letter) {
  std::string words(length, letter);
  for (std::size_t i = 4; i + 1 < length; i += 5) words[i] = ' ';
  return words;
}
