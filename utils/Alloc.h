#pragma once
// Heap storage of the containers. Failure is a null result, never an exception: a container that
// cannot grow keeps what it has and says so through its return value. Every failure is also counted
// so that the driver can tell the user that memory ran out somewhere.
#include <cstddef>

void* AllocBytes(std::size_t size);
// Like AllocBytes, but every byte is zero.
void* AllocClearedBytes(std::size_t size);
void* ReallocBytes(void* block, std::size_t size);
void FreeBytes(void* block);

// A heap copy of a NUL-terminated text, or null when it cannot be had (or text is null).
char* DuplicateText(const char* text);

// How many allocations have failed since start-up.
long AllocationFailureCount();

// Makes the n-th allocation from now fail (1 = the next one); 0 turns this off. Lets the tests
// reach the out-of-memory paths.
void FailAllocationAfter(int n);
