#pragma once
// The languages a document can switch to, with their babel names.
#include <bitset>

#include "utils/typedfs.h"

struct LanguageEntry {
  char code[3];      // two-letter WordPerfect language code
  i8 macNumber;      // language number of WordPerfect for Macintosh, -1 none
  const char* babel;  // babel name
};

constexpr int LanguageCount = 31;
extern const LanguageEntry LanguageTable[LanguageCount];

// Adds every entry of that babel name to the excluded languages; false when there is none.
bool ExcludeLanguage(std::bitset<LanguageCount>& excluded, const char* babel);
