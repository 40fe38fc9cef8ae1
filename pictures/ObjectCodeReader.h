#pragma once
// A reader whose text is a walk of coded objects (the WordPerfect readers), as the pictures and the
// formulas see it. One object can be converted alone at a position: the text that a WordPerfect
// picture carries is stepped over object by object by a reader of its own. A box keeps
// its caption in the input, which only the reader can convert: the picture inclusion and the
// formula placement ask for it where the float wants it. None of it costs the walk a virtual call:
// the readers dispatch their own objects.
#include "core/DocumentReader.h"
#include "utils/typedfs.h"

struct BoxDescriptor;

class ObjectCodeReader : public DocumentReader {
 public:
  // Each service answers true when the reader gives it; the base gives none.
  //
  // Converts the one object at ObjectPosition whose code stands in ObjectCode (0: the code is read
  // at the input position), and moves ObjectPosition past it.
  virtual bool ConvertObjectHere();
  // Writes the caption of length bytes at the input position as the caption of the float.
  virtual bool WriteCaption(u16 length);
  // Writes the label that the caption of the box holds, behind the caption, where it names the float.
  virtual bool WriteCaptionLabel(const BoxDescriptor& box);

  // The code of the object being converted and its sub-code, where the object has one.
  u8 ObjectCode = 0;
  u8 ObjectSubcode = 0;
};
