#pragma once
// What an operand of an equation keyword is: how much text after a keyword (rest) or before it
// (head) belongs to it. Also the repairs that keep a converted formula valid LaTeX: completing
// braces, counting \left and \right, grouping the operands of "^" and "_" and turning runs of
// primes into one superscript. Character classes are those of the POSIX locale.
#include <string>

#include "utils/DynString.h"

class DocumentReader;

// How deep an operand may consist of a keyword that takes operands of its own ('SQRT SQRT x'
// taken as one operand); deeper keywords stay plain words of the operand, so that no formula can
// exhaust the stack.
constexpr int OperandNestingLimit = 32;

// Walks text, a backslash hiding the character after it: balance is the count of "{" less "}",
// lowest the smallest balance on the way (0 at the start). True when either is not 0.
bool CountFormulaBraces(const char* text, int& balance, int& lowest);
// Counts the braces of formula; when they do not balance, warns and puts "{" in front and "}" at
// the end until they do. True when it repaired.
bool FixFormulaBraces(DocumentReader& reader, DynString& formula, int& balance, int& lowest);
// The repair of FixFormulaBraces without the warning, for the balance and lowest that
// CountFormulaBraces gave for formula.
void BalanceFormulaBraces(std::string& formula, int balance, int lowest);
// As CountFormulaBraces for "\left" (+1) and "\right" (-1), neither followed by a letter.
bool CountLeftRight(const char* text, int& balance, int& lowest);
// Removes braces that enclose the whole text, and the white space they leave, while there are any.
void StripOuterBraces(DynString& text);

// Cuts the next operand from the front of rest: a word, a number, a group (without its braces), a
// \left ... \right pair, or a keyword that takes operands together with them. Returns the last
// character taken: "}" for a closed group, NUL when none or when the operand is a braced keyword
// with its operands.
char TakeOperand(DynString& rest, DynString& operand);
// Cuts the operand of a script mark (or of "OVER" and its like) from the front of rest: everything
// up to a blank, an operator, a "}" that closes an enclosing group, "#" or the stop character
// ("^", "_" or NUL), including the scripts of that text.
void TakeScriptOperand(DynString& rest, DynString& operand, char stop);
// Cuts the operand before a keyword from the end of head, without its scripts.
void TakePrecedingOperand(DynString& head, DynString& operand);
// The same with the term's "^" and "_" scripts.
void TakePrecedingTerm(DynString& head, DynString& operand);
// Moves rest to the end of out, with the operand of every "^" and "_" in braces; a script on a
// script is nested ('x^a^b' gives 'x^{{a}^{b}}').
void GroupScripts(DynString& out, DynString& rest);
// Turns every run of two or more primes into one superscript of \prime.
DynString& ConvertPrimes(DynString& formula);
