#pragma once
// The languages a document can switch to, with their babel names.
#include "typedfs.h"

struct LanguageEntry {
  char code[3];      // two-letter WordPerfect language code
  i8 macNumber;      // language number of WordPerfect for Macintosh, -1 none
  const char* babel; // babel name
  i8 use;            // 0 not used, 1 used, -1 excluded by -no-lang-<babel name>
};

constexpr int LanguageCount = 31;
extern LanguageEntry LanguageTable[LanguageCount];

// Excludes every entry of that babel name; false when there is none.
bool ExcludeLanguage(const char* babel);
// Marks every language unused and none excluded, as at the start of a run.
void ResetLanguageUse();
