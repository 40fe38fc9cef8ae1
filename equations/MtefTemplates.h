#pragma once
// The LaTeX of MathType (MTEF) templates and embellishments, in the template language of the
// equation converter (ExpandTemplate): "0" the operand before the record, "1" to "4" its slots in
// record order, "!N" a record that is a slot of its own and is not written (the template's symbol
// character), records after which are dropped.
#include <string>

// MTEF 5 numbers its templates otherwise than MTEF 2 and 3.
constexpr int FirstMtefVersionOf5 = 5;

// The template of a TMPL record; false when there is none. Forms that need wasysym or amsmath are
// chosen only when the package may be used, which then marks it used.
bool MtefTemplate(int selector, int variation, int mtefVersion, std::string& text);

// The template of an embellishment; null for a number without one.
const char* MtefEmbellTemplate(unsigned number);
