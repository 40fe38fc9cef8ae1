/*
 * Measures how much of a reference text survives a conversion. Documents are picked by the
 * reference beside them; both texts then pass through the same scanner, which folds accents and
 * drops soft hyphens, and each reference word is looked up in the set of the output's words.
 */
#include "tests/support/CorpusWords.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <unordered_set>

namespace {

// The base letters of U+00C0-U+00FF and U+0100-U+017F; '?' for the signs without one.
constexpr char Latin1Bases[] = "AAAAAAACEEEEIIIIDNOOOOO?OUUUUYTsaaaaaaaceeeeiiiidnooooo?ouuuuyty";
constexpr char LatinExtendedBases[] =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiJjJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUu"
    "UuWwYyYZzZzZzs";

bool IsWordByte(unsigned char c) { return c < 0x80 && std::isalnum(c) != 0; }

}  // namespace

std::vector<std::string> CorpusDocuments(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // With the error code, a folder that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::string name = entry.path().filename().string();
    if (name.ends_with(".wpd2text.txt")) continue;
    if (std::filesystem::exists(entry.path().string() + ".wpd2text.txt")) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> CorpusWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  auto add = [&](char c) { word += static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  auto separate = [&] {
    if (!word.empty()) words.push_back(word);
    word.clear();
  };
  const std::size_t n = text.size();
  // A character set as text in a super- or subscript stands in the word around it.
  constexpr std::string_view TextInMath = "\\TextInMath{";
  int textInMath = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (text.compare(i, TextInMath.size(), TextInMath) == 0) {
      ++textInMath;
      i += TextInMath.size() - 1;
    } else if (c == '}' && textInMath > 0) {
      --textInMath;
    } else if (IsWordByte(c)) {
      add(static_cast<char>(c));
    } else if (c == 0xC2 && i + 1 < n && static_cast<unsigned char>(text[i + 1]) == 0xAD) {
      ++i;  // soft hyphen
    } else if (c >= 0xC3 && c <= 0xC5 && i + 1 < n) {
      // Two UTF-8 bytes make the code point: for é, C3 A9 gives 0xE9, and entry 0x29 of the first
      // table is e. The mask on the second byte keeps the index within the tables' 64 and 128
      // entries even for malformed input.
      const unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
      ++i;
      const char base = code < 0x100 ? Latin1Bases[code - 0xC0] : LatinExtendedBases[code - 0x100];
      if (base == '?') {
        separate();
      } else {
        add(base);
      }
    } else if (c == '\\' && i + 1 < n && std::strchr("-'`^\"~=.", text[i + 1]) != nullptr) {
      ++i;  // a soft hyphen or an accent over the letter that follows, braced or not
      // An unbraced letter is left for the next pass; a braced one is taken here, because its {
      // would otherwise end the word.
      if (i + 3 < n && text[i + 1] == '{' && IsWordByte(static_cast<unsigned char>(text[i + 2])) &&
          text[i + 3] == '}') {
        add(text[i + 2]);
        i += 3;
      }
    } else if (c == '\\' && i + 4 < n && std::strchr("cvuHkrdb", text[i + 1]) != nullptr && text[i + 2] == '{' &&
               IsWordByte(static_cast<unsigned char>(text[i + 3])) && text[i + 4] == '}') {
      // Accents named by a letter count only when braced, as in \c{c}; \cite fails that test, so
      // its backslash separates and cite becomes a word.
      add(text[i + 3]);
      i += 4;
    } else {
      separate();
    }
  }
  separate();
  return words;
}

double WordCoverage(const std::string& reference, const std::string& output) {
  const std::vector<std::string> expected = CorpusWords(reference);
  if (expected.empty()) return 100.0;
  const std::vector<std::string> found = CorpusWords(output);
  const std::unordered_set<std::string> have(found.begin(), found.end());
  std::size_t kept = 0;
  // Repeats count in the reference but not in the output: "a a b" against "a" keeps 2 of 3, about
  // 66.7.
  for (const std::string& word : expected) kept += have.count(word);
  return 100.0 * static_cast<double>(kept) / static_cast<double>(expected.size());
}
