#include "SecondPass.h"

// Until line layout is converted, the text goes to the output as pass 1 wrote it.
void SecondPass(FILE* text, FILE*, FILE* output, FILE*, FILE*) {
  char block[65536];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, text)) > 0) std::fwrite(block, 1, n, output);
}
