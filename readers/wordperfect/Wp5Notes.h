#pragma once
// The WordPerfect 5.x groups that hold a text of their own — footnotes, endnotes, comments, headers
// and footers, overstrike groups — and the table definition, whose rows and cells follow it in the
// text stream. Each handler converts its text object by object with HandleWp5Object under a nesting
// mode of its own, raises NestingDepth meanwhile and leaves the surrounding line as it found it. The
// text of a group stops before its last four bytes (a copy of the length, the subcode and the code).
//
// Every number read from a group is checked against the group's end and the file; a group whose
// fields do not fit is reported like an object that fails the consistency check ("Corrupted!!") and
// converts nothing. The handlers name the object themselves; their rows carry no description.
#include "readers/wordperfect/Wp5Reader.h"
#include "readers/wordperfect/WpFrame.h"

// 0xD6/0 "Footnote" and 0xD6/1 "Endnote".
void Wp5Footnote(Wp5Reader& reader, WpObject& object);
void Wp5Endnote(Wp5Reader& reader, WpObject& object);
// 0xD9/2 "Comment": every line of the text becomes a LaTeX comment line.
void Wp5Comment(Wp5Reader& reader, WpObject& object);
// 0xD5, any subcode: "Header" (subcode AND 3 is 0 or 1) or "Footer".
void Wp5HeaderFooter(Wp5Reader& reader, WpObject& object);
// 0xD8/2 "Overstrike": every character after the first is printed over the one before it.
void Wp5Overstrike(Wp5Reader& reader, WpObject& object);
// 0xD2/0x0B "Table Start", or "!Table Start" for a definition of no columns or more than 100; one
// whose columns run past the group is corrupted. Converts the rows and cells that follow, up to the
// end of the table, and moves the object end behind them.
void Wp5Table(Wp5Reader& reader, WpObject& object);
