#include "core/Languages.h"

#include "utils/DynString.h"

// German comes first: the character conversion asks whether it is used for the German quotes.
const LanguageEntry LanguageTable[LanguageCount] = {
    {"DE", 2, "german"},     {"AF", 15, "afrikaans"}, {"BR", -1, "brazil"},    {"CZ", 17, "czech"},
    {"CA", 13, "catalan"},   {"CE", -1, "canadian"},  {"CF", -1, "canadien"},  {"ES", 8, "spanish"},
    {"FR", 1, "french"},     {"GA", -1, "galician"},  {"GR", 19, "greek"},     {"HR", -1, "croatian"},
    {"HU", -1, "hungarian"}, {"IS", 11, "icelandic"}, {"IT", 4, "italian"},    {"LF", -1, "canadien"},
    {"MA", -1, "hungarian"}, {"NL", 6, "dutch"},      {"NO", -1, "norsk"},     {"OZ", -1, "australian"},
    {"PL", 14, "polish"},    {"PO", 9, "portuges"},   {"RU", 18, "russian"},   {"SV", 3, "swedish"},
    {"SL", -1, "slovak"},    {"SO", -1, "slovene"},   {"SU", 16, "finnish"},   {"TR", 12, "turkish"},
    {"US", -1, "USenglish"}, {"UK", 0, "UKenglish"},  {"YK", 31, "ukrainian"},
};

bool ExcludeLanguage(std::bitset<LanguageCount>& excluded, const char* babel) {
  // Two codes share "canadien" and two "hungarian": excluding a language excludes both.
  bool found = false;
  for (int i = 0; i < LanguageCount; ++i) {
    if (SafeStrCmp(LanguageTable[i].babel, babel) == 0) {
      excluded.set(i);
      found = true;
    }
  }
  return found;
}
