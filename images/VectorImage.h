#pragma once
// A vector picture: a list of drawing objects with the drawing state in force after the last one.
// Images share it through its usage count; it is destroyed with its objects when the count drops
// to 0.
#include "images/vector/VectorObject.h"
#include "utils/typedfs.h"

class VectorImage : public VectorList {
 public:
  // Takes over every object of the list (which is left empty) and copies the state.
  void InitFromList(VectorList& list, const PsState& state);

  i16 UsageCount = 0;
  PsState State;
  // The drawing reaches past its frame, which is the image's placed box: the figure paints only
  // inside that box.
  bool ClipToBox = false;
};
