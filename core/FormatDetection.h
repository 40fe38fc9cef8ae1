#pragma once
// What the input is: a fixed list of checks looks at the first bytes of the input, each fills a
// detection record (long name, reader name, extension, version, document start) and gives a score;
// the strictly highest positive score wins, and its reader name picks the reader.
//
// Detection only reads, and only through the bounded view of the whole input, so no check reads
// past its end. Every check leaves the view's cursor where it found it (a MathType equation hit is
// the one exception: it leaves the cursor at the equation data, where the later checks then look).
#include "core/FormatInfo.h"
#include "utils/ByteView.h"
#include "utils/typedfs.h"

class MappedInput;

// One check on the whole input, its cursor where the checks have come to: fills the record as far
// as it gets and returns its score, 0 when the input is not its format.
using FormatCheck = int (*)(ByteView& input, FormatInfo* record);

// The checks in the order detection runs them, followed by a null end mark. The order matters: on
// equal scores the earlier check wins.
constexpr int FormatCheckCount = 18;
extern const FormatCheck FormatCheckTable[FormatCheckCount + 1];

// How a run of the checks ended.
enum class DetectionResult {
  NotDetected,        // no check scored; the record says "Unknown type"
  Detected,           // the record holds the winner and the cursor stands at its document start
  UnconvertedWpType,  // a WordPerfect file of a type that ends the run; the record names the type
};

// Resets the record ("Unknown type", no reader, score -1) and runs every check on the input; a tie
// between the best scores is reported on MessageStream and the earlier check kept. An empty input
// only resets the record. Never ends the program, so that callers and tests can look at a
// WordPerfect file type that stops the run.
// pages, when given, owns the bytes of the input: the memory of what a check searched through is given
// back as it goes, so that detecting a long file takes no more than a short one.
DetectionResult RunFormatChecks(ByteView& input, FormatInfo* record, const MappedInput* pages = nullptr);

// RunFormatChecks for the program: 1 when a format was detected (the cursor then stands at the
// record's document start), 0 otherwise. A WordPerfect file of a type that no reader converts ends
// the run with ExitUnconvertedWpType and the type's name.
int DetectFormat(ByteView& input, FormatInfo* record, const MappedInput* pages = nullptr);

// The checks of FormatCheckTable, in its order.
int CheckWpPrefix(ByteView& input, FormatInfo* record);
int CheckOle(ByteView& input, FormatInfo* record);
int CheckPngFile(ByteView& input, FormatInfo* record);
int CheckBmp(ByteView& input, FormatInfo* record);
int CheckUnicodeText(ByteView& input, FormatInfo* record);
int CheckPostScript(ByteView& input, FormatInfo* record);
int CheckHtml(ByteView& input, FormatInfo* record);
int CheckSvg(ByteView& input, FormatInfo* record);
int CheckXml(ByteView& input, FormatInfo* record);
int CheckDocBook(ByteView& input, FormatInfo* record);
int CheckAccent(ByteView& input, FormatInfo* record);
int CheckRtf(ByteView& input, FormatInfo* record);
int CheckMtef(ByteView& input, FormatInfo* record);
int CheckMsWord(ByteView& input, FormatInfo* record);
int CheckMetafile(ByteView& input, FormatInfo* record);
int CheckWp4(ByteView& input, FormatInfo* record);
int CheckWp1(ByteView& input, FormatInfo* record);
int CheckT602(ByteView& input, FormatInfo* record);
// Not in the table: the file information block that opens a compound file's "WordDocument" stream,
// the Word 6, 95 and 97 documents (score 6, 7, 8), told by its identifier and nFib; 0 for any other.
int CheckWordStream(ByteView& input, FormatInfo* record);
// Not in the table: run only when no check of the table hits, with a score below theirs. Text whose
// first MiB is valid UTF-8 without a NUL byte, with at least one character beyond ASCII (plain
// ASCII stays unknown: it is any format's text).
int CheckUtf8Text(ByteView& input, FormatInfo* record);
// The same for UTF-16 text without a byte-order mark, of either byte order: of even length, at
// least half of its first 4 KiB characters with a zero high byte (the zero bytes at odd offsets for
// little-endian, at even ones for big-endian), none of them a NUL or a control character but tab,
// line and page ends.
int CheckUtf16Text(ByteView& input, FormatInfo* record);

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
