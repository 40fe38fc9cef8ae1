#pragma once
// The pass-1 handlers that switch text attributes on and off in a reader's output.
#include "utils/DynString.h"
#include "utils/typedfs.h"

class DocumentReader;

// The high bit of the code is ignored.
void SwitchAttributeOn(DocumentReader& reader, int code);
void SwitchAttributeOff(DocumentReader& reader, int code);
// Closes one attribute into the text file; nothing when it is not on the stack.
void AttrRemoveAndWrite(DocumentReader& reader, int code);
// flag 0 switches line numbering off, any other value on.
void LineNumbering(DocumentReader& reader, u8 flag);
// LaTeX switches for a WordPerfect size and appearance word.
DynString FontFlagsToLatex(u16 flags);
