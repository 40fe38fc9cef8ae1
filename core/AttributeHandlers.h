#pragma once
// The pass-1 handlers that switch text attributes on and off in a reader's output.
#include "utils/DynString.h"
#include "utils/typedfs.h"

class DocumentReader;

// Code 0xFF: the code byte is read from the input. The high bit is ignored.
void AttributeOn(DocumentReader& reader, int code);
void AttributeOff(DocumentReader& reader, int code);
// Closes one attribute into the text file; nothing when it is not on the stack.
void AttrRemoveAndWrite(DocumentReader& reader, int code);
// flag 0 switches line numbering off, any other value on.
void LineNumbering(DocumentReader& reader, u8 flag);
// LaTeX switches for a WordPerfect size and appearance word.
DynString FontFlagsToLatex(u16 flags);
