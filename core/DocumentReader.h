#pragma once
// The base of every reader and the holder of pass 1's conversion state: the progress display, the
// open text attributes, the state of the current output line, the scripts, the object being
// converted and the five streams a reader reads from and writes to. The pass-1 handlers, the
// character conversion and the float writers all work on it.
#include <cstdio>

#include "core/AttributeStack.h"
#include "core/CharFormat.h"
#include "utils/ByteView.h"
#include "utils/DynString.h"
#include "utils/MappedInput.h"
#include "core/Progress.h"
#include "utils/typedfs.h"

class CharsetConverter;
class ImageObj;
struct OleArchive;
struct BoxDescriptor;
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
constexpr int ObjectDescriptionSize = 64;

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

class DocumentReader {
 public:
  DocumentReader() = default;
  virtual ~DocumentReader() = default;
  DocumentReader(const DocumentReader&) = delete;
  DocumentReader& operator=(const DocumentReader&) = delete;

  // The reader's whole pass 1 over its bound input: 1 when it ran, 0 or below for an empty input.
  virtual int ConvertFirstPass() = 0;
  // Left by a pass that converted nothing from an input that is not empty but holds nothing of a
  // kind converted here (a compound file of a spreadsheet): what the input holds, for the run's
  // "Unsupported format". Empty otherwise: the input held nothing.
  DynString UnsupportedContent;

  // Services that the float writers, the picture inclusion and nested conversions ask of a reader.
  // Each answers true when the reader gives the service; the base gives none.
  //
  // Takes the open compound file whose streams the reader converts.
  virtual bool TakeOleArchive(OleArchive& archive);
  // Converts the one object whose code stands in ObjectCode at the input position, and moves past it.
  virtual bool ConvertObjectHere();
  // Builds the picture only and writes no text; HandOverPicture then gives it away.
  virtual bool BuildPictureOnly();
  virtual bool HandOverPicture(ImageObj*& picture);
  // Writes the caption of length bytes at the input position as the caption of the float.
  virtual bool WriteCaption(u16 length);
  // Writes the label that the caption of the box holds, behind the caption, where it names the float.
  virtual bool WriteCaptionLabel(const BoxDescriptor& box);

  // Attaches the reader to its input, whose bytes it takes over with the cursor at start, and to
  // its streams; resets the conversion state and writes the first attribute and tab records. A
  // nested reader is bound to the outer reader's streams.
  void BindFiles(MappedInput input, u64 start, FILE* table, FILE* text, FILE* log, FILE* messages);
  // The same for an input stream, taken whole, the cursor where the stream stands.
  void BindFiles(FILE* input, FILE* table, FILE* text, FILE* log, FILE* messages);
  void ResetReaderState();
  // The last step of every pass 1: closes the attributes and the last line.
  void FinishFirstPass();
  // Names the object just converted, for the log (without a log, nothing); a leading '!' marks one
  // not converted.
  void Describe(const char* format, ...) __attribute__((format(printf, 2, 3)));

  PercentProgress progress;
  u32 DocumentStart = 0;
  AttributeStack Attributes;
  CharFormatContext FormatContext;
  u8 IndentNesting = 0;
  u8 Columns = 0;
  u8 PendingVfil = 0;
  LineStatus LineState = LineStatus::Empty;
  u8 FlushRightInTabs = 0;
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
  u8 ObjectCode = 0;
  u8 ObjectSubcode = 0;
  u32 ObjectPosition = 0;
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
  Nesting NestingMode = Nesting::Main;
  // Converting a document embedded in another one, whose text goes on in the outer one's.
  bool Embedded = false;
  // A note's text aligns its own lines (Notes.h): the alignment group open in it (Plain: none;
  // CentredLine ends with the line), where in TextStream its current line began (-1: outside a
  // note's text) and where the line break before that line began (-1: none).
  Envelope NoteAlignment = Envelope::Plain;
  long NoteLineStart = -1;
  long NoteBreakAt = -1;
  i16 TocLevelOffset = 120;
  u8 NestingDepth = 0;
  // The innermost table open in the text (Tables.h), whose rows and cells the table handlers write.
  Table* OpenTable = nullptr;
  char ObjectDescription[ObjectDescriptionSize] = {};
  // The bound input in memory, and the cursor that the reader and the handlers read it with: where
  // the cursor stands is the input position.
  MappedInput InputBytes;
  ByteView Input;
  FILE* TableStream = nullptr;
  FILE* TextStream = nullptr;
  FILE* LogStream = nullptr;
  FILE* MessageOut = nullptr;
  CharsetConverter* InputCharset = nullptr;
  CharsetConverter* FontCharset = nullptr;
};

// sprintf into a buffer of the given size, never beyond it (a longer result is cut).
void FormatString(char* buffer, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
