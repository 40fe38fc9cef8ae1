/*
 * Wraps the C heap functions so that null results are counted and a shared countdown can make a
 * chosen call fail.
 */
#include "utils/Alloc.h"

#include <cstdlib>
#include <cstring>

namespace {
long failureCount = 0;
int failCountdown = 0;

bool InjectedFailure() {
  // Zero means off, and the failing call leaves it at zero: after a setting of 2, one call
  // succeeds, the next fails and later ones are untouched.
  if (failCountdown > 0 && --failCountdown == 0) return true;
  return false;
}

void* Counted(void* block) {
  if (block == nullptr) ++failureCount;
  return block;
}
}  // namespace

void* AllocBytes(std::size_t size) {
  if (InjectedFailure()) return Counted(nullptr);
  // malloc(0) may return null, which would be counted as a failure.
  return Counted(std::malloc(size == 0 ? 1 : size));
}

void* AllocClearedBytes(std::size_t size) {
  if (InjectedFailure()) return Counted(nullptr);
  return Counted(std::calloc(size == 0 ? 1 : size, 1));
}

void* ReallocBytes(void* block, std::size_t size) {
  // Returns before realloc, so the old block stays valid and the caller's, as in a real failure.
  if (InjectedFailure()) return Counted(nullptr);
  return Counted(std::realloc(block, size == 0 ? 1 : size));
}

void FreeBytes(void* block) { std::free(block); }

char* DuplicateText(const char* text) {
  if (text == nullptr) return nullptr;
  std::size_t size = std::strlen(text) + 1;
  char* copy = static_cast<char*>(AllocBytes(size));
  if (copy != nullptr) std::memcpy(copy, text, size);
  return copy;
}

long AllocationFailureCount() { return failureCount; }

void FailAllocationAfter(int n) { failCountdown = n > 0 ? n : 0; }
