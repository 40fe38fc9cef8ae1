#pragma once
// The named entities that the markup readers know (HTML's names, and the few of the program's own
// such as "smilley"), in ascending byte order, and the converter "htmlTOinternal" that gives the
// internal code of the character an entity stands for: its code is the entity's position in the list.
#include <string_view>

#include "utils/typedfs.h"

class CharsetConverter;

constexpr int HtmlEntityCount = 229;
extern const char* const HtmlEntityNames[HtmlEntityCount];
extern const u16 htmlTOinternalTable[HtmlEntityCount];

// The position of the name in HtmlEntityNames (the first of equal ones), -1 when it is not there.
int HtmlEntityIndex(std::string_view name);

// Registers "htmlTOinternal" once and gives it.
CharsetConverter* HtmlEntityCharset();
