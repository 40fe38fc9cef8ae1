#pragma once
// The rewrites that pass 2 makes to the text of one line before writing it. Pass 1 leaves some
// macros for pass 2 to finish ("\TAB ", "\penalty-10001", language switches, sectioning titles)
// and some leftovers that only the neighbouring lines show to be harmless or harmful (empty
// groups, a leading "[" or "\/"). Each rewrite runs in time linear in the length of the line, so
// that a long line written by a damaged document cannot stall the pass.
//
// Commands are searched for as LaTeX reads them: a backslash and the character after it form one
// pair, so that the "\TAB" inside "\\TAB" (a line break followed by the word TAB) is no command.
#include "utils/DynString.h"
#include "utils/typedfs.h"

// Position of the first command (a text that begins with a backslash) at or after from; -1 when
// absent.
int FindCommand(const DynString& text, const char* command, int from = 0);

// The commands that the rewrites below look for (a title is any sectioning command with its "{";
// a tabbing mark is "\'", "\`", "\=" or "\-").
enum LineCommand : u8 {
  CommandNegativeSpace,
  CommandSelectLanguage,
  CommandTab,
  CommandTabbingMark,
  CommandTitle,
  CommandEndLineNumbers,
  CommandCellBreak,
  CommandSwitchGroup,  // a group that begins with a font or size switch, which may be empty
};

// Which of them a line holds, found in one pass over its backslashes: a rewrite whose command the
// line does not hold leaves it as it is, so a line of accented letters, a backslash every few
// characters, is not searched again for each command. A rewrite that changes the line makes the
// census stale.
class LineCommands {
 public:
  explicit LineCommands(const DynString& text);
  bool Holds(LineCommand command) const { return (found_ >> command & 1u) != 0; }

 private:
  u32 found_ = 0;
};

// "\!" becomes "\!{}", so that tipa does not take what follows as an argument.
void ProtectNegativeSpaces(DynString& text);
// Cuts every "\selectlanguage{...}" out: with one language or none there is nothing to switch to.
void CutSelectLanguages(DynString& text);
// Drops trailing white space and "\>" pairs, which mean nothing before a paragraph end. The first
// character always stays.
void TrimLineEnd(DynString& text);
// Inside tabbing "\'", "\`", "\=" and "\-" are tab commands: the accents on a letter are spelled
// "\a'", "\a`" and "\a=", and a soft hyphen becomes a plain discretionary. A "\'" that is not
// followed by a letter stays: it is the tab command that ends a right-aligned field.
void MarkTabbingAccents(DynString& text);
// Of two blanks in a row (after the first character) the second becomes "~", so that LaTeX keeps
// the spacing the document had. True when the line changed.
bool TieSpaceRuns(DynString& text);
// A web address ("http://...", "www....") is one long word that LaTeX cannot break: a break is
// allowed after each "/" and "." inside it. Arguments of commands ("\label{www...}") stay. True when
// the line changed.
bool AllowAddressBreaks(DynString& text);
// A long token of parts between slashes ("(95/98/ME/NT/2000/XP)") may be wider than the line: a break
// is allowed after each "/" inside it. In a table's cell, where a token may be wider than its column
// ("%_folder%%artist%", "Error(MATDEP)"), also after each escaped "%" and "_" and each "(". A hyphen
// needs none, TeX breaks after it; arguments of commands stay. True when the line changed.
bool AllowTokenBreaks(DynString& text, bool inCell);
// A run without blanks of 40 characters or more where TeX finds no break (a line of code, a path of
// backslashes, a name of dotted parts) may be wider than the line, wherever it stands: a break is
// allowed after each backslash, "/", ";", "." (the last of a row), escaped "_" and "%" inside it,
// where more of it follows. Formulas, the text of "\verb" and arguments of commands ("\label{...}",
// "\href{...}") stay; a note's or an emphasis's text is text. True when the line changed.
bool AllowWideRunBreaks(DynString& text);
// A long run of one sign ("=====...", "\_\_\_...") is one word that TeX cannot break and may be wider
// than the line: every few signs a line may end, filled short (the style package's \FillBreak). True
// when the line changed.
bool AllowSignRunBreaks(DynString& text);
// TeX reads a source line into a buffer of fixed size and stops at a longer one ("Unable to read an
// entire line"). A paragraph without line ends (a Far East document breaks its lines only where the
// word processor may, never with a return) would be one such line: a blank after every
// LongLineLength characters or more becomes a line end, which TeX reads as the same blank. The
// comment a "%" begins stays on its line, and so does a control space ("\ ").
constexpr int LongLineLength = 10000;
void BreakLongLine(DynString& text);
// A leading "[" (after at most one blank) would be read as an optional argument: "{}" goes first.
// True when it did.
bool ProtectBracket(DynString& text);
// Whether the line is a table's column format as a table's first line holds it: a placement in
// brackets, if any, and one group that ends the line.
bool IsColumnFormat(const DynString& line);
// Tidies the sectioning title that starts at from: unwraps the bold and size groups that the title
// style makes superfluous, and drops trailing blanks and line breaks.
void CleanHeading(DynString& text, int from);
// Removes groups of a font or size switch that hold nothing but blanks, nested ones included. True
// when something was cut.
bool RemoveEmptyGroups(DynString& text);
// A language switch followed by nothing but blanks and ties and then another switch is cut out.
// True when something was cut.
bool MergeSelectLanguage(DynString& text);
// An empty "\begin{linenumbers}...\end{linenumbers}" pair is cut out; the blanks between stay.
// True when something was cut.
bool RemoveEmptyLineNumbers(DynString& text);
// A line break at the end of a table cell ("\newline" followed only by blanks and closing braces
// up to "&", "\\" or the row's end) would add an empty line to the cell: it is cut out. One with
// nothing printable before it in its cell would end no line: an empty box stands before it.
void DropCellEndBreaks(DynString& text);

// Replaces every run of "\TAB" macros (each followed by a blank or the end). In a tabbing line each
// becomes "\>"; elsewhere a run of j becomes a horizontal space to tab stop j, the last stop
// standing in for stops beyond it. With cutTrailing, a run that reaches the end of the line is cut
// off with everything after its start; the result tells whether that happened.
bool ConvertTabMacros(DynString& text, bool tabbing, bool cutTrailing, const u16* stops, int stopCount);
