#pragma once
// WordPerfect 6 writes 32 accented letters of its character set 1 as the single bytes 0x01-0x20,
// in the text of a document and in the texts inside its pictures alike.
#include "utils/typedfs.h"

// The characters of set 1 that the bytes 0x01-0x20 stand for, in the order of the bytes.
inline constexpr u8 Wp6SingleByteCharacters[32] = {35, 34, 37, 36, 31, 30, 27, 33, 29, 77, 76, 39, 38, 45, 41, 40,
                                                   47, 43, 49, 57, 56, 81, 80, 83, 82, 63, 62, 71, 70, 67, 73, 23};

// The WordPerfect character (set in the high byte) of a byte 0x01-0x20; 0 for any other byte.
constexpr u16 Wp6SingleByteCharacter(u8 code) {
  return code >= 0x01 && code <= 0x20 ? static_cast<u16>(0x0100 | Wp6SingleByteCharacters[code - 1]) : 0;
}
