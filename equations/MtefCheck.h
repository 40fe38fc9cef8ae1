#pragma once
// The detection check of MathType equations and its place in detection: after the text formats, and
// before the Word, metafile and WordPerfect 4.x/1.x checks, which then look at the equation data.
#include "core/FormatDetection.h"
#include "utils/ByteView.h"

constexpr int MtefOrder = 130;

// The copy of an "Equation Native" stream: a 28-byte header whose data length accounts for the rest
// of the file exactly, then MTEF data. A hit moves the cursor to the data, where the reader starts.
int CheckMtef(ByteView& input, FormatInfo* record);
