#pragma once
// Names that the output makes up for user lists. They must stay valid in LaTeX however many a
// document holds, so they are letters only: after "z" comes "aa", "ab", ...
#include "utils/DynString.h"

// The n-th label (from 0) in letters starting at first ('a' or 'A'): a ... z, aa ... az, ba ...
DynString LetterLabel(int n, char first);
