#pragma once
// The pass-1 handlers for text and layout that every reader calls: converted text, line and
// paragraph ends, page breaks, indentation, centring, flush right, justification, tabs, columns,
// horizontal rules and hyphenation (tables have core/Tables.h). Each writes LaTeX to the reader's
// text file, keeps the table file in step with it, updates the line state and names the object in
// ObjectDescription for the log (a leading '!' marks an object recognised but not converted).
//
// They take values: the readers decode their documents' parameters themselves.
#include <optional>
#include <span>
#include <string_view>

#include "charsets/InternalChar.h"
#include "core/FirstPassState.h"
#include "utils/ByteRuns.h"
#include "utils/typedfs.h"

class DocumentReader;

// The only way converted characters reach the text file: switches the script when the text needs
// another one, opens the pending attributes, and inside a math group (a super- or subscript) turns
// text accents into their math forms and sets a form that math cannot set (a text symbol, a letter
// of its own command, a dash) as text, in the style's \TextInMath. A null or empty text writes
// nothing.
void CharacterStr(DocumentReader& reader, const char* text);
// Closes hidden text (and what was opened inside it) before a line's end, to reopen before the next
// text: a line of hidden text alone then holds nothing to print, and pass 2 puts no line break
// after it, where TeX has set nothing.
void CloseHiddenText(DocumentReader& reader);
// A blank between words, written as it stands: after a command word it stays a blank, and it ends
// the super- or subscript it stands in, where the line may then break.
void PutBlank(DocumentReader& reader);
// Writes a command that text of the line may follow, so that a blank of that text stays a blank:
// after a command word, and after any command that skipsBlanks (LaTeX's \color does), the text's
// first blank gets an empty group before it.
void PutCommand(DocumentReader& reader, const char* command, bool skipsBlanks = false);
// A run of characters that are each their own text (IsOwnLatexChar of their internal codes, none
// of them '$' or '\\'): what CharacterStr gives for each in turn, written at once where nothing
// can come between them.
void CharacterRun(DocumentReader& reader, std::string_view run);
// The same for a run of letters, digits and blanks as PlainByteSet measured it (run is its bytes, the
// blank byte made a blank), whose blanks need no look again.
void CharacterRun(DocumentReader& reader, std::string_view run, const PlainRun& measured);
// A converted character and the run of own characters after it: what CharacterStr and CharacterRun
// give in turn, where the run needs nothing settled again written straight after the character.
void CharacterAndRun(DocumentReader& reader, const char* text, std::string_view run);
// A converted character's text as CharacterUnits takes it: the text (a constant of the conversion,
// not empty), what it is to the places where a line may end in a run without a blank, and what it
// ends in.
struct TextUnitForm {
  std::string_view text;
  u8 part = 0;
  TextTail tail = TextTail::Plain;
};
TextUnitForm UnitFormOf(const char* text);
// Text of own characters and letters of no script, a unit each: a unit below 0x80 is an own
// character (as CharacterRun takes them), any other the letter whose form it indexes in forms,
// after which the text is Latin (as LeaveScriptFor leaves it). What CharacterStr and CharacterRun
// give in turn, written at once where nothing can come between the characters.
void CharacterUnits(DocumentReader& reader, std::span<const u16> units, std::span<const TextUnitForm> forms);
// Before a character of the document is converted: a character of no script (a Latin letter, a digit,
// a punctuation mark) leaves the script of the letters before it, so that a script's environment
// holds only its own letters (cjhebrew's font has no Latin letters and no digits); a blank stays with
// the text around it. Inside Hebrew text the marks . , : ; stay, set upright: the text to write for
// them, else null.
const char* LeaveScriptFor(DocumentReader& reader, InternalChar internal);
// Ends the current line with the given line end ('s', 'h', 'p' or 'P').
void EndParagraph(DocumentReader& reader, char lineEnd);
void HardReturn(DocumentReader& reader);
// A line break inside the line (a cell's, a header's): "\newline".
void InLineBreak(DocumentReader& reader);
void SoftReturn(DocumentReader& reader);
void InvisibleSoftReturn(DocumentReader& reader);
void HardPage(DocumentReader& reader);
void CenterPage(DocumentReader& reader);
void CenterLine(DocumentReader& reader);
// Writes what a line whose centred part stands amid it still owes before its end.
void EndCentreFill(DocumentReader& reader);
// dotLeader 1 fills the gap with dots.
void FlushRight(DocumentReader& reader, int dotLeader);
// Indents the next lines to the position (WordPerfect units from the paper's edge); a position at
// or left of the left edge indents to the first tab stop.
void IndentTo(DocumentReader& reader, i32 position);
// Indents the next lines to the tab stop of that index (0: the first; beyond the last stop the
// table holds: the last).
void IndentToTabStop(DocumentReader& reader, int index);
void EndIndent(DocumentReader& reader);
// 0 left, 1 full, 2 centre, 3 right, 4 full all lines, 5 decimal; any other code is unknown.
void Justify(DocumentReader& reader, int code);
// The envelope of the lines that Justify's code sets (Plain for an unknown code).
Envelope JustificationEnvelope(int code);

// How a tab aligns the text after it; a plain tab leaves the alignment pending on the line as it is.
enum class TabAlign : u8 { Plain = 0, Center = 2, Right = 3, Decimal = 4 };
// Where a tab goes: a position in WordPerfect units from the paper's edge (at or left of the left
// edge: the first tab stop).
struct TabTarget {
  TabAlign align = TabAlign::Plain;
  i32 position = 0;
};
// A tab to the target; without one (a format whose tabs the conversion does not place) the tab
// becomes a space.
void TabTo(DocumentReader& reader, std::optional<TabTarget> target);
// count below 2 goes back to one column.
void SetColumns(DocumentReader& reader, i8 count);
// A horizontal rule: where it stands (0 left, 1 right, 2 centred, 3 across the text width, 4 at
// position), its width and thickness, all in WordPerfect units.
struct HorizontalRule {
  int placement = 3;
  i32 width = 0;
  i32 thickness = 0;
  i32 position = 0;
};
// The rule of a document that gives none of its own: across the text width, about a point thick.
inline constexpr HorizontalRule DefaultRule{3, 0, 16, 0};
void DrawHorizontalLine(DocumentReader& reader, const HorizontalRule& rule);
// flag 1 on, 0 off.
void SetHyphenation(DocumentReader& reader, int flag);
void CancelHyphenation(DocumentReader& reader);
void HyphenChar(DocumentReader& reader);
void SoftHyphen(DocumentReader& reader);
// value bit 0 widow control, bit 1 orphan control; other values are unknown.
void SetWidowOrphan(DocumentReader& reader, int value);
