#pragma once
// Pass 2: turns the intermediate text and table files into the final LaTeX document.
#include <cstdio>

void SecondPass(FILE* text, FILE* table, FILE* output, FILE* log, FILE* messages);
