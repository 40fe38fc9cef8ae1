#pragma once
// The WordPerfect equation language to LaTeX math. ConvertWpFormula rewrites the text once for
// every entry of the EquationKeywordTable, in table order: each occurrence of the entry's keyword
// is replaced by its template, filled with the operands found before and after it. Two marker
// bytes travel in formula text: 0x01 stands for a backslash that the document itself contained (so
// that its own words are not taken for keywords), 0x02 opens an accent keyword that TextToMath
// writes for an accented character.
#include "utils/DynString.h"

class DocumentReader;

// The operands a template is filled with: slot 0 the operand before the keyword, slots 1 to 4 the
// operands after it.
struct FormulaOperands {
  DynString slots[5];
};

// Converts formula in place. True when its braces or its \left/\right pairs had to be repaired; the
// result then begins with the comment line "% Formula error fixed by Varnelle!\n". Warnings go to
// the reader's message stream.
bool ConvertWpFormula(DocumentReader& reader, DynString& formula);

// Finds the next occurrence of keyword in rest that stands as a word of its own and is not hidden
// by a backslash: one that begins with an upper-case letter or a sign also matches in any case.
// When found, appends the text before it to head, removes that text and the keyword from rest and
// returns true; otherwise changes nothing.
bool SplitAtKeyword(DynString& head, DynString& rest, const char* keyword);

// Expands formulaTemplate with the operands onto the end of head (a null template does nothing).
// The expansion from its first following operand on is handed back to the front of rest, so that
// the operands are scanned again by the current and later keyword passes.
void ExpandTemplate(DocumentReader& reader, DynString& head, DynString& rest, const char* formulaTemplate,
                    const char* keyword, FormulaOperands& operands);
