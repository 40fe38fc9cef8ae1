#pragma once
// What core writes in pass 1, held for the reader whose text it writes: the open text attributes,
// the state of the current output line, the indentation and tab stops, the scripts, what kind of
// text is being converted and how deep, the table open in it, the character sets and the four
// streams the actions write to. The pass-1 actions, the character conversion and the float writers
// work on it.
#include <cstdio>

#include "core/AttributeStack.h"
#include "core/CharFormat.h"
#include "utils/typedfs.h"

class CharsetConverter;
class MarkupList;
class Table;

// The state of the current output line (LineState). The marks are below Empty, so that only HasText
// compares above it; their numbers say nothing more.
enum class LineStatus : i8 {
  Empty = 0,
  HasText = 1,
  AfterCentring = -20,  // end the line with "%" before nested text
  AfterNested = -10,    // end the line with "%" before a centring change
  InTableRow = -1,      // the next cell needs a separator
};

constexpr int TabStopCapacity = 40;

// What the text being converted is, which decides what the object handlers may write.
enum class Nesting : u8 {
  Main,  // the document's main text
  Text,  // the text of a box, caption, note or the summary
  Keys,  // an index entry or a label: characters only
  Scan,  // text that is only stepped over; nothing is written
};

// How pass 2 wraps the current output line; the letter is what the table file records for it.
enum class Envelope : char {
  Plain = ' ',
  NestedLine = '!',  // a line of a header, footer or note body: no environment opens or closes
  NestedEnd = '^',   // the line that closes a nested text
  TableRow = 'B',
  Centred = 'C',      // a centred block
  CentredLine = 'c',  // one centred line
  Indented = 'I',
  IndentedAlt = 'i',  // the next indent, so that two indented blocks in a row stay apart
  FlushLeft = 'L',
  FlushRight = 'R',
  DisplayMath = 'Q',
  EqnArray = 'q',
  TabLine = 'T',
};

enum Script : u8 { ScriptLatin = 1, ScriptCyrillic = 2, ScriptHebrew = 3, ScriptGeorgian = 4, ScriptArabic = 5 };

// What a line whose centred part stands amid its text still owes at its end: the fill after the
// centred part (AfterCentred), or in a centred line the glue that cancels the fill its flush-right
// part added, so that the centred part stays in the middle (AfterRight).
enum class CentreFill : u8 { None, AfterCentred, AfterRight };

// How the text written last ends, for what may follow it (FirstPassState::LastTextTail).
enum class TextTail : u8 { Plain, CommandWord, LigatureSign };

// The run of characters without a blank that the text written last ends in (TextHandlers.cpp), for
// the places where a line may end inside it: how many characters it holds (up to the most it
// counts), how many since the last such place, whether a break is owed before its next character
// (a sign ended a run long enough to be a path, a name or a line of code), and whether its last
// character was a digit (a point or comma between digits owes none).
struct TextRunState {
  u16 length = 0;
  u16 sinceBreak = 0;
  bool breakOwed = false;
  bool afterDigit = false;
};

struct FirstPassState {
  AttributeStack Attributes;
  CharFormatContext FormatContext;
  u8 IndentNesting = 0;
  u8 Columns = 0;
  u8 PendingVfil = 0;
  LineStatus LineState = LineStatus::Empty;
  u8 FlushRightInTabs = 0;
  CentreFill PendingCentreFill = CentreFill::None;
  u8 EndIndentPending = 0;
  Envelope LineEnvelope = Envelope::Plain;
  char LineEndCode = 's';
  i32 TabCount = 10;
  i32 LastTabIndex = 0;
  u16 TabStops[TabStopCapacity] = {};
  u8 PendingTabKind = 0;
  i32 LeftEdge = 1200;
  i32 LeftMargin = 1890;
  i32 RightMargin = 1200;
  u16 Indent = 0;
  i32 LineCount = 0;
  // The line breaks written inside lines (" \\newline "): a header's lines count them.
  i32 InLineBreaks = 0;
  // Where the header or footer being written began (LineCount plus InLineBreaks after its first
  // line), and its kind as HeaderFooter takes it; -1 when none is open.
  i32 HeaderFooterStart = 0;
  i8 HeaderFooterKind = -1;
  u8 CurrentScript = ScriptLatin;
  u8 WantedScript = ScriptLatin;
  // The font position that the text written last in Cyrillic ends in, after the font's ligatures;
  // -1 when there is none to join the next text.
  i16 CyrillicGlyph = -1;
  // What the text written last on the line ends in, as it bears on the text after it: a command
  // word, after which TeX skips the blanks; a "?" or "!", which a "`" after it joins into one sign.
  TextTail LastTextTail = TextTail::Plain;
  // Whatever else a handler writes ends the run (PutText, NewLine).
  TextRunState TextRun;
  Nesting NestingMode = Nesting::Main;
  // Converting a document embedded in another one, whose text goes on in the outer one's.
  bool Embedded = false;
  // A note's text aligns its own lines (Notes.h): the alignment group open in it (Plain: none;
  // CentredLine ends with the line), where in TextStream its current line began (-1: outside a
  // note's text) and where the line break before that line began (-1: none).
  Envelope NoteAlignment = Envelope::Plain;
  long NoteLineStart = -1;
  long NoteBreakAt = -1;
  // The notes whose text the current text stands in, by what LaTeX makes of them (Notes.h): a
  // footnote's text loses a footnote in it, an endnote's text stops LaTeX at one in it.
  u8 FootnotesOpen = 0;
  u8 EndnotesOpen = 0;
  i16 TocLevelOffset = 120;
  u8 NestingDepth = 0;
  // The innermost table open in the text (Tables.h), whose rows and cells the table handlers write.
  Table* OpenTable = nullptr;
  // The innermost list open in the text and the list environments written around the current line
  // (MarkupBlocks.h): LaTeX nests a few of them only, whatever stands between.
  MarkupList* OpenList = nullptr;
  u8 ListEnvironments = 0;
  FILE* TableStream = nullptr;
  FILE* TextStream = nullptr;
  FILE* LogStream = nullptr;
  FILE* MessageOut = nullptr;
  CharsetConverter* InputCharset = nullptr;
  CharsetConverter* FontCharset = nullptr;
};
