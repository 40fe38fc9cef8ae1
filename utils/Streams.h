#pragma once
// How the program's own streams are used.
#include <cstdio>

// The program works on each of its files from one thread; this spares every byte read or written
// the stream's lock.
void UnlockedStream(FILE* stream);

// Opens a file that a document names (a picture) for reading, only when it is a regular file: a
// device reads without end, and a pipe blocks the run until someone writes to it. The check is made
// on the opened descriptor, which never waits for a writer, so that the name cannot change between
// the check and the read. A descriptor, or -1 with errno set: ENODEV for a device, a pipe or a
// socket, EISDIR for a folder.
int OpenRegularFile(const char* name);
// The same, as a stream read in binary; null with errno set.
FILE* OpenRegularStream(const char* name);
