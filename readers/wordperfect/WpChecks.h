#pragma once
// The detection checks of the WordPerfect formats and their places in detection: the 16-byte header
// of 5.x, 6.x, Macintosh and graphics files (first of all checks), and the statistics of well-formed
// codes that tell headerless 4.x and 1.x documents (late: any file may hold such bytes).
#include "core/FormatDetection.h"
#include "utils/ByteView.h"
#include "utils/typedfs.h"

constexpr int WpPrefixOrder = 10;
constexpr int Wp4Order = 160;
constexpr int Wp1Order = 170;

// The header: reader, version and document start of 5.x, 6.x, Far East and Macintosh documents and
// graphics files; score 5 for every file with the header (one that no reader takes is then reported
// as an unsupported format), the major version for Macintosh documents, 4 for a protected 4.x file.
// A file of a type that nothing could convert ends the run (the record's endsRun).
int CheckWpPrefix(ByteView& input, FormatInfo* record);
// The number of well-formed 4.x or 1.x groups among the first codes (CountWpCodes); 0 for a file
// with the header.
int CheckWp4(ByteView& input, FormatInfo* record);
int CheckWp1(ByteView& input, FormatInfo* record);

// The total length in bytes (code, data and the closing copy of the code) of the fixed-length group
// that each code 0xC0-0xFF opens in WordPerfect 4.x and 1.x documents, indexed by code - 0xC0; 0
// means the group has no fixed length and ends at the next copy of its code. The 4.x and 1.x
// readers size their groups with the same tables.
extern const u8 Wp4GroupLengths[64];
extern const u8 Wp1GroupLengths[64];

// How much the bytes from the cursor on look like WordPerfect 4.x or 1.x codes sized by lengths:
// the number of well-formed groups with data among the first 512 codes, 0 as soon as one group is
// malformed. Stops early once more than two groups count and a code is met that the two versions
// size differently.
int CountWpCodes(ByteView bytes, const u8 (&lengths)[64]);
