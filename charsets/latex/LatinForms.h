#pragma once
// The rules of the Latin letters, symbols and mathematics (0x01-0x316), split by block, and the
// choices between packages that they share. Every rule returns a constant text, or null when the
// character has no usable form.
#include "charsets/latex/CharForms.h"
#include "core/Languages.h"
#include "core/RunState.h"

// 0x7F-0x110: the accents alone, the Latin letters and the phonetic diacritics.
const char* AccentLetterForm(u16 code, const DocumentReader& reader);
// 0x1BB-0x2BE: typographic and iconic symbols, dingbats.
const char* SymbolForm(u16 code);
// 0x2BF-0x316: mathematical symbols.
const char* MathForm(u16 code, const DocumentReader& reader);

// The form when its package may be used (which marks it), else null.
inline const char* WithPackage(Package package, const char* form) { return NeedPackage(package) ? form : nullptr; }
// The form when its package may be used, else the text that stands in for it (null: none).
inline const char* WithPackageOr(Package package, const char* form, const char* otherwise) {
  return NeedPackage(package) ? form : otherwise;
}
// The form, else the constant text that stands in for it.
inline const char* OrElse(const char* form, const char* otherwise) { return form != nullptr ? form : otherwise; }

// Two forms from two packages, where a package that the document loads already wins: the first
// form when its package is in use, else the second when its package is, else the first when its
// package may be used, else the second when its package may be; null when both are refused.
inline const char* InUseFirst(Package first, const char* firstForm, Package second, const char* secondForm) {
  if (PackageInUse(first)) return firstForm;
  if (PackageInUse(second)) return secondForm;
  if (NeedPackage(first)) return firstForm;
  if (NeedPackage(second)) return secondForm;
  return nullptr;
}

// A symbol of the LaTeX symbol font: built into LaTeX 2.09, from the latexsym package in LaTeX 2e.
inline const char* LatexSymbol(const char* form) {
  return Latex2eForms() ? WithPackage(PackageLatexsym, form) : form;
}

// Forms drawn with \reflectbox or \rotatebox need the graphics package as the picture style. Asking
// marks the style used, also when the rule then cannot take the form.
bool GraphicsStyle();

// German text was written: babel's German quotes are there.
inline bool GermanUsed() { return ThisRun().LanguagesUsed[0]; }
