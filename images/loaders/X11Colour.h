#pragma once
// Colour specifications of XPM pictures: hexadecimal values and the X11 colour names.
#include "utils/typedfs.h"

struct X11ColourName {
  const char* Name;  // words parted by one space, as X11 writes them
  u32 Value;         // 0xRRGGBB
};

inline constexpr int X11ColourCount = 146;
// Searched in order; generated from images/data/x11-colours.txt.
extern const X11ColourName X11ColourTable[X11ColourCount];

struct X11Colour {
  u32 R = 0;
  u32 G = 0;
  u32 B = 0;
  u32 A = 0;  // always 0
};

enum X11ColourResult : int {
  X11ColourNone = 0,   // nothing usable
  X11ColourHex8 = 1,   // #RGB or #RRGGBB: 8 bits a channel
  X11ColourHex16 = 2,  // #RRRRGGGGBBBB: 16 bits a channel
  X11ColourNamed = 3,  // a colour name: 8 bits a channel
};

// The colour of an XPM colour line's text after the pixel code. The first character (the blank
// that ends the code) is passed over. The text is a list of keys, each followed by its value: "c"
// (colour), "g", "g4", "m" (gray and mono displays) and "s" (a symbolic name, never a colour); the
// value of "c" is taken, else that of the first display key. A text without a key is a value
// itself. Values are "#" and 3, 6 or 12 hexadecimal digits, or a name of the table, matched
// without regard to case and with or without the blanks between its words.
X11ColourResult FindX11Colour(const char* text, X11Colour* out);
