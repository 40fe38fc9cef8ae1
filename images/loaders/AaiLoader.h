#pragma once
// Two raw RGBA formats that hold several images one after another, each a header of width and height
// and then 4 bytes a pixel: AAI (Dune HD; little-endian sizes, blue, green, red, alpha) and AVS
// (big-endian sizes, alpha, red, green, blue). Images become RGBA rasters whose fourth channel holds
// 255 - alpha. An image whose pixels the file does not hold whole ends the chain; nothing is printed.
#include "images/ImageObj.h"

ImageObj LoadAaiImage(const char* fileName);
ImageObj LoadAvsImage(const char* fileName);
