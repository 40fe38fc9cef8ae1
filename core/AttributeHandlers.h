#pragma once
// The pass-1 handlers that switch text attributes on and off in a reader's output.
#include "core/AttributeStack.h"
#include "utils/DynString.h"
#include "utils/typedfs.h"

class DocumentReader;

// Switch any attribute of the attribute table on or off: on marks the package the attribute needs;
// one that the target cannot show (outline in LaTeX 2.09, red text with colours refused) is left
// out and described with a leading '!'. On does nothing for an attribute that is on already.
void StartAttribute(DocumentReader& reader, AttributeCode code);
void EndAttribute(DocumentReader& reader, AttributeCode code);
// The same for a WordPerfect attribute code: the high bit is ignored, and the codes above small caps
// are none of WordPerfect's (a warning names them).
void SwitchAttributeOn(DocumentReader& reader, int code);
void SwitchAttributeOff(DocumentReader& reader, int code);
// Closes one attribute into the text file; nothing when it is not on the stack.
void AttrRemoveAndWrite(DocumentReader& reader, int code);
// flag 0 switches line numbering off, any other value on.
void LineNumbering(DocumentReader& reader, u8 flag);
// LaTeX switches for a WordPerfect size and appearance word.
DynString FontFlagsToLatex(u16 flags);
