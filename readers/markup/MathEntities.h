#pragma once
// The mathematical characters that a formula written as text holds (DocBook's <alt>: "x^n &ne;
// z^n"), as entity names and as characters, with the LaTeX they are in mathematics.
#include <string_view>

#include "utils/typedfs.h"

// The LaTeX of the entity's name ("ne": "\neq"), or null when it names no character of a formula.
const char* MathEntityLatex(std::string_view name);
// The same for the character of the Unicode code point.
const char* MathCharacterLatex(i32 code);
