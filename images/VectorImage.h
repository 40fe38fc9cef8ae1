#pragma once
// What an image object needs of a vector image: its sharing count and whether it holds objects.
// The drawing objects themselves come with the vector pictures.
#include "utils/typedfs.h"

class VectorImage {
 public:
  virtual ~VectorImage() = default;
  i16 UsageCount = 0;
  u32 ObjectCount = 0;
};
