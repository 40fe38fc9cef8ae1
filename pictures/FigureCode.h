#pragma once
// The LaTeX that shows one EPS file of the figure directory, in each picture-inclusion style: graphicx,
// epsfig, graphics, or the InputPS macro of the program's own package.
#include "core/Floats.h"
#include "utils/DynString.h"
#include "utils/typedfs.h"

// The figure code, one or more lines each ending in "\n", for the EPS file name.eps (bare name, no
// directory) in the style of imageStyle (bit 0 is ignored). A box without a width of its own gets 10
// cm, never a negative width. rotationRefused is set when the InputPS style had to leave a rotation
// out (it turns only by quarter turns, and only with the rotate package); the code is then
// unrotated. The InputPS style marks the rotate package used when it turns the picture.
DynString FigureCode(const BoxDescriptor& box, u8 imageStyle, const char* name, bool& rotationRefused);

// What stands where a figure could not be written (the file system refused it): a framed note that
// names it, in place of code that would stop LaTeX on a missing file. It breaks within the line.
DynString MissingFigureNote(const BoxDescriptor& box, const char* name);
