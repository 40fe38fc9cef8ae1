#pragma once
// Tables of numbers in CSV files as gray pictures: one row a line, numbers separated by commas,
// blanks or other punctuation; ";" starts a comment. The depth fits the largest value; negative
// numbers, fractions and exponents make a raster of doubles. A word in the table gives no image;
// nothing is printed.
#include "images/ImageObj.h"

ImageObj LoadCsvImage(const char* fileName);
