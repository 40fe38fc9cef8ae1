#pragma once
// Canonical composition (Unicode's NFC) of a character and the combining diacritical mark after it:
// macOS and some converters write "é" as "e" followed by U+0301, which the program's character code
// knows only as the one letter.
#include "utils/typedfs.h"

constexpr bool IsCombiningDiacritic(u32 c) { return c >= 0x300 && c <= 0x36F; }

// The one character that base followed by mark composes to; 0 when the two compose to none.
u32 ComposeWithMark(u32 base, u32 mark);
