#pragma once
// Helpers that the driver and the readers share: opening output under the no-overwrite rule, copying
// files and parts of streams into new files (embedded pictures and objects are cut out of the input
// this way), character readers for byte, UTF-16LE and UTF-16BE input, path handling, the conversion
// of WordPerfect units to centimetres, and the escaping of label texts. None keeps state.
//
// Every const char* argument may be null; the results below say what null gives. Paths accept both
// "/" and "\" as separators, and a drive letter with ":" (documents written on DOS name their
// pictures that way); paths that are built use "/".
#include <sys/types.h>

#include <cstdio>

#include "utils/DynString.h"

// Opens name with mode. When NoClobber is set and anything exists under the name, the file is left
// untouched, an error goes to messages (standard error when null) and the result is null; a file
// that cannot be opened is reported the same way.
FILE* OpenForWrite(const char* name, const char* mode, FILE* messages);

// Copies the file source to the new file target: 0 done, -1 the target exists, -2 the source cannot
// be opened, -3 the target cannot be created or written.
int CopyFile(const char* target, const char* source);

// Copies the next n bytes of source into the new file target and leaves source just after them.
// Gives the bytes of n not copied (0 when all were, and for n <= 0), or -4 no name, -1 the target
// exists, -2 no source stream, -3 the target cannot be created.
long SaveStreamPart(const char* target, FILE* source, long n);

// The same between two open streams: the bytes of n not copied, or -1 no target, -2 no source. The
// target is closed whenever one is given; the source stays open.
long CopyStreamPart(FILE* target, FILE* source, long n);

// Character readers handed to the text and markup readers: the next byte (0-255) or the next 16-bit
// unit in the byte order of the name; -1 at the end, when fewer than 2 bytes are left, or for null.
int ReadByteChar(FILE* stream);
int ReadLE16Char(FILE* stream);
int ReadBE16Char(FILE* stream);

// 1 absolute ("/x", "\x", or a drive as in "d:x"), 0 relative, -2 empty, -1 null.
int IsAbsolutePath(const char* path);
// Index of the last "/" or "\", or 1 for a drive ":" at index 1; 0 when there is none. A separator
// at index 0 also gives 0, so callers take a result above 0 as a name with a directory part.
int LastSeparatorPos(const char* path);
// The "." that starts the extension, or the terminating NUL when there is none; null for null. A
// name whose only dot is its first character is all extension.
const char* FindExtension(const char* path);
// The character after the last separator or ":"; the first character never counts as one. Null for
// null.
const char* FileNamePart(const char* path);
// The file name without directory and extension; "Unknown" for null or a text of blanks.
DynString BaseNameOf(const char* path);
// Joins a directory (empty: the current one) with a name: an empty name or "." gives dir, an
// absolute name replaces dir, "./x" is joined as x. With trailing set the result ends with "/".
DynString MergePaths(const DynString& dir, const DynString& name, bool trailing);

// Rewrites s, a number of WordPerfect units, as centimetres ("2.55cm"); gives the new length, -1
// when memory is short (s is then unchanged).
int WpuToCm(DynString& s);

// Writes text as the key of a label or a reference: letters, digits and "-" as they are, the signs
// special to TeX by name ("_" as "_und") and every other byte by its code ("_x0d", "_x2f"), so that
// the key is the same for the same text, different for different texts, and TeX reads it back from
// the .aux file whatever the text holds.
void EscapeLabel(const char* text, FILE* stream);

// True when both names stand for one file, however they are spelled: "./x.wp" and "x.wp", a
// symbolic or a hard link and its file. Names of files that do not exist yet are compared by their
// directory and last part, so "out.tex" and "./out.tex" are one file before either is written.
bool IsSameFile(const char* a, const char* b);

// True when anything exists under the name, a dangling symbolic link too.
bool NameExists(const char* name);

// Creates a new file that no one else can open, named prefix, six characters chosen to make the
// name unique, and suffix; name receives it. Null when it cannot be made (errno tells why).
FILE* CreateUniqueFile(const char* prefix, const char* suffix, const char* mode, DynString& name);

// The same, the file created with access (less the umask) instead of the owner's read and write
// alone: a file that is to have that mode in the end is made with it at once. Still exclusive: nothing
// that existed under the name is touched.
FILE* CreateUniqueFile(const char* prefix, const char* suffix, const char* mode, DynString& name, mode_t access);

// The user's umask: read once a run, since reading it means setting it twice.
mode_t CreationMask();
