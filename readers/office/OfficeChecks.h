#pragma once
// The detection checks of the office formats and their places in detection: compound files, whatever
// they hold, and the Word files that stand alone (Word 2, Macintosh Word 5).
#include "core/FormatDetection.h"
#include "utils/ByteView.h"

constexpr int OleOrder = 20;
constexpr int MsWordOrder = 140;

// An OLE2 compound file: its reader looks inside (Word, equations, WordPerfect).
int CheckOle(ByteView& input, FormatInfo* record);
// Word 2 and Word 5 for the Macintosh, told by the identifier that opens the file information block.
int CheckMsWord(ByteView& input, FormatInfo* record);
// Not a row's check: the file information block that opens a compound file's "WordDocument" stream,
// the Word 6, 95 and 97 documents (score 6, 7, 8), told by its identifier and nFib; 0 for any other.
// The compound file's reader asks it.
int CheckWordStream(ByteView& input, FormatInfo* record);
