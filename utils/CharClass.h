#pragma once
// Character classes of the POSIX locale, independent of whatever locale the message catalogue set:
// bytes 0x80-0xFF are never white space, digits or letters. Arguments are a byte value (a plain
// char works too: negative values belong to no class) or EOF.

constexpr bool IsSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool IsDigit(int c) { return c >= '0' && c <= '9'; }
constexpr bool IsUpper(int c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsLower(int c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsAlpha(int c) { return IsUpper(c) || IsLower(c); }
constexpr bool IsAlnum(int c) { return IsAlpha(c) || IsDigit(c); }
constexpr bool IsXDigit(int c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
constexpr int ToUpperAscii(int c) { return IsLower(c) ? c - 'a' + 'A' : c; }
constexpr int ToLowerAscii(int c) { return IsUpper(c) ? c - 'A' + 'a' : c; }
