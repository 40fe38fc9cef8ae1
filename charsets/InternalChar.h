#pragma once
// The program's own character code: the WordPerfect repertoire listed once, grouped so that the
// characters whose LaTeX form depends on conditions come before those with one fixed text.
#include "utils/typedfs.h"

using InternalChar = u16;

constexpr InternalChar FirstConditionalChar = 0x7F;  // 0x20-0x7E are ASCII
constexpr InternalChar FirstHebrewChar = 0x317;
constexpr InternalChar FirstCyrillicChar = 0x365;
constexpr InternalChar FirstGeorgianChar = 0x3F7;
constexpr InternalChar FirstArabicChar = 0x41E;
constexpr InternalChar FirstFixedTextChar = 0x450;  // forms that never depend on options
constexpr InternalChar FirstUserSymbol = 0x6E8;     // 256 user-defined symbols follow
constexpr int InternalCharCount = 0x7E8;

// Whether a character belongs to one of the scripts that are set in a font of their own (Hebrew,
// Cyrillic, Georgian, Arabic).
constexpr bool IsScriptChar(InternalChar code) { return code >= FirstHebrewChar && code < FirstFixedTextChar; }
