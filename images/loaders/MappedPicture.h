#pragma once
// The bytes of a picture file for the loaders that walk a structure in it: the file is mapped (or
// read whole) once, and every offset and length the picture claims is checked through the byte
// view against what is really there.
#include <cstdio>

#include "utils/ByteView.h"
#include "utils/MappedInput.h"

class MappedPicture {
 public:
  // An empty view when the name is null or the file cannot be opened.
  explicit MappedPicture(const char* fileName) {
    if (fileName == nullptr) return;
    std::FILE* file = std::fopen(fileName, "rb");
    if (file == nullptr) return;
    input_.Take(file);
    std::fclose(file);
  }
  ByteView View() const { return input_.View(); }

 private:
  MappedInput input_;
};
