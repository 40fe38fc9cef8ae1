/*
 * Prints the operation's name to stderr and returns; null prints as empty.
 */
#include "images/AbstractCallError.h"

#include <cstdio>

void AbstractCallError(const char* operation) {
  std::fprintf(stderr, "Abstract function '%s' called!\n", operation != nullptr ? operation : "");
}
