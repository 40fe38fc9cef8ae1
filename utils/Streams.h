#pragma once
// How the program's files are opened. The readers tell their position after nearly every object, and
// a plain stdio stream answers each ftell with an lseek system call; the stream returned here keeps
// its position and a window of the file in memory, so telling is free and seeking within the
// window costs no system call. Memory stays one window, whatever the size of the file.
#include <cstdio>

// The stream reads the file in binary; writing to it fails. Null when the file cannot be opened, is
// a folder, or the memory for the window cannot be had; errno then tells which.
FILE* OpenInputFile(const char* name);

// The descriptor of the file behind the stream, also for a stream of OpenInputFile; -1 when there is
// none (a memory stream).
int StreamDescriptor(FILE* stream);

// The program works on each of its files from one thread; this spares every byte read or written
// the stream's lock.
void UnlockedStream(FILE* stream);
