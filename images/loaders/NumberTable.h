#pragma once
// Tables of numbers read from text pictures (CSV and plain text), made into a gray raster: the depth
// fits the largest value (1, 2, 4, 8, 16 or 32 bits), or samples are doubles when the table holds
// fractions or negative numbers.
#include <vector>

#include "images/rasters/Raster2D.h"

struct NumberTable {
  std::vector<double> values;  // row after row
  std::vector<u32> rowStarts;  // index of each row's first value
  u32 width = 0;               // the longest row
  double largest = 0.0;
  bool fractional = false;

  void StartRow() { rowStarts.push_back(static_cast<u32>(values.size())); }
  void Add(double value) {
    values.push_back(value);
    if (value > largest) largest = value;
  }
  // Ends the row begun last; a row with fewer than minimum numbers is dropped.
  void EndRow(u32 minimum);
  // The raster, or null when the table is empty or the raster cannot be made.
  Raster2DBase* MakeRaster() const;
};
