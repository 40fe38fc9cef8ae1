#pragma once
// Helpers that scan text from a stdio stream opened by the caller: the size of the file, one line
// into a DynString, the number and word scanners of the text-based image formats, and UTF-8 input.
//
// The scanners share one convention for the character that ends a token. The caller may hand in a
// pushback cell. When it does, scanning starts from the character in the cell instead of reading a
// new one, and the character that ended the token is stored back into it; without one, scanning
// starts as if a blank had been read and the ending character goes back to the stream with ungetc.
// A caller that scans a whole file keeps one cell across the calls. When the file ends a token there
// is no ending character: the stream gets nothing back, and the cell is set to a blank, so that the
// next scan finds the end of the file instead of the last character over and over again.
//
// Character classes are those of the POSIX locale whatever locale the program runs in, and none of
// the helpers reports an error: the end of the file ends every scan. A null stream gives the empty
// result of each helper.
#include <cstdio>

#include "utils/ByteView.h"
#include "utils/DynString.h"

// Length in bytes of the file behind the stream, taken from its
// descriptor and so independent of the current position (bytes still in a write buffer are not
// counted). 0 when the stream has no file behind it, as a memory stream has not.
long FileSize(FILE* stream);

// Erases line and reads one line into it: up to a line feed (consumed, not stored) or the end of the
// file. Carriage returns and NUL bytes are dropped wherever they stand, and a 0xFF byte that is the
// last byte of the file ends the line without being stored. With a positive limit the line also
// ends once limit characters have been stored; the rest of the line stays in the stream. When the
// string cannot grow, the line keeps what it had and the rest of the line is still consumed.
DynString& ReadLine(FILE* stream, DynString& line, int limit = 0);
// The same for the bytes from the cursor on, without a limit: the cursor ends behind the line feed.
// True when a line feed ended the line, false when the end of the bytes did.
bool ReadLine(ByteView& bytes, DynString& line);

// Reads an optionally negative decimal integer from the current line: white space and NUL bytes
// before it are skipped, but a line end read while skipping ends the search (a line end waiting in
// the pushback cell is skipped like any blank). A "-" not followed by a digit is lost. Sets *found
// (when given) to 1 when digits were read, else 0; returns the value, 0 when there is none. Values
// beyond the range of int saturate at INT_MAX or INT_MIN, the digits still being consumed.
int ReadInt(FILE* stream, char* pushback = nullptr, int* found = nullptr);

// Converts the run of characters out of "0123456789+-.Ee" that starts with the current character
// (the pushback character, or else a newly read one) the way atof would in the "C" locale: the
// longest prefix that forms a number counts, and a run without one gives 0. No white space is
// skipped, so a run that starts with a blank is empty. A run longer than 31 characters is read to
// its end but only its first 31 characters count.
double ReadFloat(FILE* stream, char* pushback = nullptr);

// Skips white space and NUL bytes, then copies the characters up to the next white space into
// buffer, a buffer of n bytes: at most n - 1 of them, always followed by a NUL. The character after
// the copied part is the ending character, so the rest of a word too long for the buffer is the
// start of the next one. At the end of the file before the word, buffer holds the empty text.
// Nothing happens at all when buffer is null or n is not positive.
void ReadWord(FILE* stream, char* buffer, int n, char* pushback = nullptr);

// Consumes characters up to and including the next line feed or carriage return, or up to the end
// of the file; a pushback character counts as the first one (so a line end in the cell is already
// the end). The last character read goes to the cell when one is given.
void SkipLine(FILE* stream, char* pushback = nullptr);

// Skips characters up to a hexadecimal digit (either case) and combines it, as the high half, with
// the next character, as the low half, into a byte (0-255). When that next character is no
// hexadecimal digit, the low half is 0 and the character goes back to the stream; at the end of the
// file the low half is 0 too. 0 when the stream ends before any hexadecimal digit.
int ReadHexByte(FILE* stream);

// The code point of one UTF-8 sequence of a lead byte and up to five continuation bytes, or -1 at the
// end of the file, on a byte that cannot lead, on a sequence cut short by the end of the file and on
// a continuation byte outside 0x80-0xBF. Overlong forms and values above 0x10FFFF are given as they
// decode. The bytes of a failed sequence stay consumed: the continuation bytes that the lead byte
// announces are read at once, before any of them is looked at.
int ReadUtf8Char(FILE* stream);
