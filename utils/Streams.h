#pragma once
// How the program's own streams are used.
#include <cstdio>

// The program works on each of its files from one thread; this spares every byte read or written
// the stream's lock.
void UnlockedStream(FILE* stream);
