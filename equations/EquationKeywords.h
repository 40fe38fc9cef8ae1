#pragma once
// The words and signs of the WordPerfect equation language and the LaTeX that replaces each. The
// converter applies the entries in table order, so a longer keyword comes before one it contains
// ("BIGOMINUS" before "OMINUS", "'''" before "'"), and a replacement may hold later keywords, which
// their own passes then convert.
#include <array>

#include "utils/typedfs.h"

// What a replacement needs beyond plain LaTeX (EquationKeyword::flags).
constexpr u32 NeedsStyleMacros = 1;  // macros of the program's own style package
constexpr u32 NeedsAmsSymb = 2;
constexpr u32 NeedsLatexSym = 4;  // not in LaTeX 2.09, whose fonts have the symbols
constexpr u32 NeedsAccents = 8;
constexpr u32 NeedsScaleRel = 16;

// One keyword and its FormulaTemplate. In a template "0" or "8" stands for the operand before the
// keyword, "1" to "4" and "9" for the operands after it, "5" for a backslash and the keyword in
// lower case, "6" for a backslash and the keyword as it stands, "7" for the column letters of an
// array, "#n" for operand n as a length, "|n" for operand n as a percentage, "@c" for the
// character c itself and "!c" for nothing; every other character stands for itself.
struct EquationKeyword {
  const char* keyword;
  const char* formulaTemplate;
  u32 flags;
};

constexpr int EquationKeywordCount = 265;
extern const std::array<EquationKeyword, EquationKeywordCount> EquationKeywordTable;
