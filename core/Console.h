#pragma once
// Questions asked on the console. Every prompt ends when standard input ends: a question that gets
// no answer behaves as one answered with an empty line, except the yes/no question, which a closed
// input answers with no.
#include "utils/DynString.h"

// Reads one line of standard input (without its line feed); false at the end of the input.
bool ReadConsoleLine(DynString& line);
// Shows the current name and lets the user replace it with a non-empty answer.
void AskLogName(DynString& name);
