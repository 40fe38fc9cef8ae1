#pragma once
// The steps around the equation converter: before it, the text-mode LaTeX of one character of an
// equation becomes a form that is valid in math; after it, the finished formula is placed in the
// reader's text, inline or as a displayed environment, with its line records.
#include "utils/DynString.h"

class DocumentReader;
struct BoxDescriptor;

// The WordPerfect character set whose characters take the Cyrillic form.
constexpr int CyrillicCharset = 10;

// Rewrites the LaTeX text that the character conversion gave for one character of charset into
// its math form, in place. Text accents become the accent keywords that ConvertWpFormula turns
// into math accents over the following operand.
DynString& TextToMath(DynString& text, int charset);

// Writes formula for box to the reader's text file: inline when the box is placed in the text or
// the line is a table row, else as displaymath, equation, eqnarray or eqnarray* (a table box: a
// displaymath in a table float with its caption). Every line written gets its line record; the
// reader writes the caption's label and, for a table box, the caption.
void PutFormula(DocumentReader& reader, const char* formula, const BoxDescriptor& box);
