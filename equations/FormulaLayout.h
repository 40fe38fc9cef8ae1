#pragma once
// Private to the equation library: the steps that hold a converted formula to what TeX accepts,
// whatever the document wrote. Text in double quotes is text, not words of the equation language;
// "&" and "\\" stand only where an alignment takes them; every \left and \right has a delimiter.
#include <string>
#include <vector>

// Takes the quoted texts out of formula before the keyword passes: what in each is plain text is
// replaced by a placeholder that no keyword pass or operand scan takes apart, and the LaTeX of
// each placeholder is returned, in their order. What the character conversion wrote inside the
// quotes (accented letters, math symbols) stays in the formula, to be converted with it. A quote
// mark without its partner stays the character it is.
std::vector<std::string> HideQuotedText(std::string& formula);
// Puts the LaTeX of the placeholders back in their place; a placeholder that an operand of a
// number took apart leaves nothing.
void ShowQuotedText(std::string& formula, const std::vector<std::string>& texts);

// Fits the marks of columns and lines of a converted formula into what TeX aligns. The top level
// of a multi-line formula is set in an eqnarray, which has three columns; an array has those of its
// preamble. Elsewhere, and beyond the columns there are, "&" marks nothing and is dropped. A group
// or \left ... \right pair that holds a line break becomes a one-column array, as a stack of its
// lines. A \left or \right without a delimiter that TeX knows gets the empty one: returns true
// when one did.
bool FitAlignment(std::string& formula, bool multiLine);
