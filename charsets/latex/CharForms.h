#pragma once
// What the per-code rules of the character conversion share: the conditions they test and the
// helpers they use. Not for code outside the conversion.
#include "core/DocumentReader.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "utils/typedfs.h"

// The form of an ordinary internal code, or null when it has no usable form (the caller counts the
// character as unconverted). Latin letters, symbols and mathematics: 0x01-0x316.
const char* LatinCharForm(u16 code, DocumentReader& reader);
// Whether the form of an internal code is one of the Latin letters' (0x7F-0xFE) that depend on
// nothing but the code, the options and the output code page (outside a tabbing line), and whose
// conversion notes nothing: a byte of the output code page, or the table's plain text.
bool SteadyLatinForm(u16 code);
// Hebrew, Cyrillic, Georgian and Arabic: 0x317-0x44F.
const char* ScriptCharForm(u16 code, DocumentReader& reader);

// The fixed texts of the codes 0x450-0x7E7, indexed by code - 0x450. An entry whose first byte is
// 1 stands for the user-defined symbol of its second byte.
constexpr int LatexCharTableSize = 920;
extern const char* const LatexCharTable[LatexCharTableSize];

// LaTeX 2e (or later) rather than 2.09.
inline bool Latex2eForms() { return (Setting().LatexVersion & 0xFF00) > 0x2FF; }
// The reader's line is set in a tabbing environment, where \' \` \= are tab commands.
inline bool InTabbing(const DocumentReader& reader) { return reader.LineEnvelope == Envelope::TabLine; }
// A form that needs the package is usable unless the package is refused; using it marks it.
inline bool NeedPackage(Package package) {
  if (PackageRefused(package)) return false;
  ThisRun().PackageFlags[package] = PackageState::Used;
  return true;
}
// The byte of the code in the output code page (ISO 8859-1/-2, 852, 866, 895, 1250, 1251,
// KOI8-R), taken from the code-page tables; 0 when the page has no byte for it or no such page
// is chosen.
u8 OutputCodePageByte(u16 code);
// Whether the preamble of UTF-8 output (utf8 input encoding, T1 fonts) sets this Unicode character;
// every other character is written in its LaTeX form.
bool Utf8Settable(u16 value);
// The byte as text, or null when there is none: the rules' "letter in the output code page".
const char* OutputCodePageText(u16 code);
