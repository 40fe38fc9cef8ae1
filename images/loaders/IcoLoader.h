#pragma once
// Windows icons (".ICO"): a directory of images, each a bitmap without file header whose height
// counts its colour rows and its mask rows, or a PNG picture. Every image becomes one image of the
// chain (the masks are not read); colour rows are read as in BMP files. Nothing is printed.
#include "images/ImageObj.h"

ImageObj LoadIcoImage(const char* fileName);
