#include "Languages.h"

#include "DynString.h"

// German comes first: the character conversion reads its use byte for the German quotes.
LanguageEntry LanguageTable[LanguageCount] = {
    {"DE", 2, "german", 0},      {"AF", 15, "afrikaans", 0}, {"BR", -1, "brazil", 0},
    {"CZ", 17, "czech", 0},      {"CA", 13, "catalan", 0},   {"CE", -1, "canadian", 0},
    {"CF", -1, "canadien", 0},   {"ES", 8, "spanish", 0},    {"FR", 1, "french", 0},
    {"GA", -1, "galician", 0},   {"GR", 19, "greek", 0},     {"HR", -1, "croatian", 0},
    {"HU", -1, "hungarian", 0},  {"IS", 11, "icelandic", 0}, {"IT", 4, "italian", 0},
    {"LF", -1, "canadien", 0},   {"MA", -1, "hungarian", 0}, {"NL", 6, "dutch", 0},
    {"NO", -1, "norsk", 0},      {"OZ", -1, "australian", 0}, {"PL", 14, "polish", 0},
    {"PO", 9, "portuges", 0},    {"RU", 18, "russian", 0},   {"SV", 3, "swedish", 0},
    {"SL", -1, "slovak", 0},     {"SO", -1, "slovene", 0},   {"SU", 16, "finnish", 0},
    {"TR", 12, "turkish", 0},    {"US", -1, "USenglish", 0}, {"UK", 0, "UKenglish", 0},
    {"YK", 31, "ukrainian", 0},
};

bool ExcludeLanguage(const char* babel) {
  // Two codes share "canadien" and two "hungarian": excluding a language excludes both.
  bool found = false;
  for (LanguageEntry& entry : LanguageTable) {
    if (SafeStrCmp(entry.babel, babel) == 0) {
      entry.use = -1;
      found = true;
    }
  }
  return found;
}

void ResetLanguageUse() {
  for (LanguageEntry& entry : LanguageTable) entry.use = 0;
}
