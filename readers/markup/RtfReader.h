#pragma once
// The reader of RTF documents ("RTF"). A document is a stream of tokens: braces that open and close
// groups, control words with an optional numeric parameter, control symbols, hex-escaped bytes and
// plain characters. Each group starts with the state of the group around it and gets it back at its
// closing brace; a group whose first control word names a destination (a font table, a footnote, a
// picture ...) belongs to that destination up to its closing brace, where the destination ends.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "charsets/latex/KeptLetterForms.h"
#include "core/AttributeStack.h"
#include "core/CharFormat.h"
#include "core/DocumentReader.h"
#include "core/FormatInfo.h"
#include "utils/ByteView.h"
#include "utils/typedfs.h"

class HeaderFooterText;
class NestedText;
class Note;
class Table;
struct TableFormat;
class CharsetConverter;

enum class RtfTokenKind : u8 {
  End,         // the end of the input
  BadHex,      // "\'" not followed by two hex digits
  LineEnd,     // CR or LF, which RTF ignores
  GroupOpen,   // '{'
  GroupClose,  // '}'
  Symbol,      // '\' and a character that is not a letter
  Word,        // '\' and letters, an optional parameter
  Char,        // any other byte
  Hex,         // "\'hh"
};

// Control words longer than this are cut: no RTF word comes near it.
constexpr int RtfKeywordCapacity = 32;

struct RtfToken {
  RtfTokenKind kind = RtfTokenKind::End;
  u8 byte = 0;  // Char and Hex: the byte; Symbol: the character
  // Only its first keywordLength bytes and the null after them are set: a token is read for every
  // few bytes of a document, and filling the rest would cost more than reading the word.
  char keyword[RtfKeywordCapacity + 1];
  u8 keywordLength = 0;
  u64 keywordHead = 0;  // the keyword's first eight bytes, as a word index looks them up (WordHead)
  i32 param = 0;  // saturates at the bounds of 32 bits
  bool hasParam = false;

  RtfToken() { keyword[0] = '\0'; }
  std::string_view Keyword() const { return {keyword, keywordLength}; }
};

// The value of a hex digit, -1 for any other byte.
constexpr int RtfHexDigit(u8 c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The tokens that a \u's substitutes may be: a character, an escape or a control symbol.
constexpr bool IsUnicodeSubstitute(RtfTokenKind kind) {
  return kind == RtfTokenKind::Char || kind == RtfTokenKind::Hex || kind == RtfTokenKind::Symbol ||
         kind == RtfTokenKind::BadHex;
}

// Whether the byte begins a token other than a character: a brace, a backslash or a line end.
inline constexpr std::array<bool, 256> RtfTokenStarts = [] {
  std::array<bool, 256> starts{};
  for (const u8 c : {'{', '}', '\\', '\r', '\n'}) starts[c] = true;
  return starts;
}();
constexpr bool StartsRtfToken(u8 c) { return RtfTokenStarts[c]; }

// Reads the token at the cursor. One blank after a control word is its delimiter and goes with it.
// A malformed "\'" takes at most two bytes with it, never a brace or a backslash.
RtfToken ReadRtfToken(ByteView& input);
// The characters at the cursor that are tokens of their own, up to the first brace, backslash or
// line end, at most limit bytes: what ReadRtfToken would read one at a time as Char tokens.
std::string_view PlainRtfRun(const ByteView& input, std::size_t limit);

// What the text of a group is.
enum class RtfDestination : u8 {
  Text,         // converted
  Skip,         // left out, nested groups with it
  ShapeText,    // a shape's instructions: text left out, pictures and text boxes in them converted
  FontTable,    // font numbers, code pages and names
  ColourTable,  // the colours, one a ';'
  Picture,      // picture data, hex or binary
  ObjectData,   // an embedded object, hex or binary
  FieldInstruction,
  Bookmark,
  IndexEntry,  // text that goes into an \index key
  NoteText,    // text of a footnote or endnote
  HeaderText,  // text of a header or footer
};

// The properties the keyword table stores, kept with each group. The conversion reads none of them;
// they are the document's layout as it stands at a point.
struct RtfProperties {
  i32 li = 0, ri = 0, fi = 0;
  i32 cols = 1;
  u8 sbk = 0;
  i32 pgnx = 0, pgny = 0;
  u8 pgnfmt = 0;
  i32 paperw = 12240, paperh = 15840, margl = 1800, margt = 1440, margr = 1800, margb = 1440, pgnstart = 1;
  u8 facingp = 0, landscape = 0;
};

// A font of the font table: its name, its character set (-1: none declared) and the converter
// its characters go through (null: the document's code page, unless the font names a code page the
// program cannot read: a double-byte set, or another it has no table of).
struct RtfFont {
  std::string name;
  i32 charset = -1;
  CharsetConverter* codePage = nullptr;
  u8 doubleByte = 0;
  bool unreadable = false;
};

// The picture kinds of \pict, by the extension their file gets. A \dibitmap is a bitmap without
// the file header of a BMP file, which its file gets in front.
enum class RtfPictureKind : u8 { Unknown, Png, Jpeg, Wmf, Emf, Bmp };

// The state that a group starts with and that its closing brace puts back.
struct RtfState {
  CharFormat format;
  RtfDestination destination = RtfDestination::Text;
  CharsetConverter* codePage = nullptr;  // the document's code page in this group
  RtfProperties properties;
  u8 unicodeSkip = 1;      // \ucN: the substitutes after each \uN
  u8 doubleByteFont = 0;   // the font's character set: 0 single bytes, else its double-byte set
  bool unreadableFont = false;  // the font's code page is one the program has no table of
  // The document's code page where the program cannot read it (codePage then stays the one before,
  // for the characters below 0x80): its double-byte set, or 0 for a single-byte one.
  bool unreadableCodePage = false;
  u8 doubleByteCodePage = 0;
  bool skipIfUnknown = false;  // "\*" came: an unknown control word starts a skipped group
  bool inTableParagraph = false;  // \intbl
  // The paragraph's alignment as Justify takes it (\ql 0, \qj 1, \qc 2, \qr 3); -1 none given since
  // \pard.
  i8 justification = -1;
  // The group, at or below this one, that collects what its destination gathers (-1: none), and
  // the \field and \object groups the text stands in.
  i32 owner = -1;
  i32 field = -1;
  i32 object = -1;
};

// What text in a converter is made of: the bytes below 0x80 that the converter takes to themselves
// and that are their own text, which in a run go to the output as they stand, and the letters that
// escapes (\'hh) give, whose forms are kept once converted.
struct RtfOwnBytes {
  bool filled = false;
  const CharsetConverter* converter = nullptr;
  std::array<bool, 256> own{};
  KeptLetterForms letters{256};
};

// One open group: its state and what its destination holds until the closing brace ends it.
struct RtfGroup {
  // A group opens with the state it saves and where its content begins.
  RtfGroup(const RtfState& state, u64 contentBegin);
  ~RtfGroup();
  RtfGroup(RtfGroup&&) noexcept;
  RtfGroup& operator=(RtfGroup&&) noexcept;

  RtfState saved;   // what the closing brace puts back
  RtfDestination ends = RtfDestination::Text;  // the destination this group began, ended at its brace
  u64 begin = 0;      // where the group's content begins in the input, after its brace
  std::string data;  // gathered bytes: a name, an instruction, picture or object data
  i32 pendingDigit = -1;  // a hex digit waiting for its pair
  i32 fontNumber = -1;   // in a font table: the font being defined
  i32 fontCharset = -1;
  i32 fontCodePage = -1;  // \cpgN of the font being defined
  RtfPictureKind pictureKind = RtfPictureKind::Unknown;
  bool converted = false;  // a \field or \object whose content was converted: its result is left out
  u32 red = 0, green = 0, blue = 0;
  bool colourSeen = false;
  std::unique_ptr<Note> note;
  std::unique_ptr<NestedText> text;
  std::unique_ptr<HeaderFooterText> header;
  bool footer = false;
};

class RtfReader : public DocumentReader {
 public:
  RtfReader();
  ~RtfReader() override;

  int ConvertFirstPass() override { return FirstPassRtf(); }
  int FirstPassRtf();

  // Acts on one token; false when the pass must stop (a closing brace without a group).
  bool ProcessRtfToken(const RtfToken& token);

  // The keyword engine for the control words that the reader does not handle itself.
  void TranslateRtfKeyword(const RtfToken& token);
  // A control word of the reader's own table; false when the table has none of that name.
  bool HandleControlWord(const RtfToken& token);

  void PushRtfState();
  bool PopRtfState();
  // Converts one byte of text in the group's font or code page, or gathers it for the destination.
  void ParseRtfChar(u8 c, bool hexEscaped);
  // The characters of a run at the cursor (PlainRtfRun), each as ParseRtfChar takes it; the input
  // is left after the run.
  void ParseRtfRun(std::string_view run);
  // A character of the text through the converter, in the script it belongs to.
  void PutRtfCharacter(u16 code, CharsetConverter* converter);
  // The double-byte set that the text's bytes are in (0: single bytes), and whether its single
  // bytes beyond ASCII are in a code page the program cannot read: the font's, else the document's.
  u8 DoubleByteSet() const;
  bool UnreadableBytes() const;
  // A character the program cannot read: counted, and a placeholder in the text.
  void PutUnreadableCharacter();
  // \'0d or \'0a in the text: a line break (\'0d\'0a one).
  void RtfEscapedLineEnd(u8 c);
  // The bytes that go to the output as they stand through the converter, and its kept letters.
  // Runs mostly follow each other in the same converter: its entry is looked at first.
  RtfOwnBytes& OwnBytesOf(const CharsetConverter* converter) {
    RtfOwnBytes& last = ownBytes[lastOwnBytes];
    return last.filled && last.converter == converter ? last : OtherOwnBytes(converter);
  }
  // Another converter's entry, found among those kept or filled in place of the oldest.
  RtfOwnBytes& OtherOwnBytes(const CharsetConverter* converter);
  // Once text in the converter is settled (its table row, its format): the escaped letters whose
  // forms are kept and the own characters between them, as far as they follow at the cursor,
  // written at once, as ParseRtfChar and ParseRtfRun would write them one by one. Own characters
  // alone are left to ParseRtfRun unless ownAlone.
  void PutEscapedLetters(CharsetConverter* converter, bool ownAlone = false);
  // Whether the group's characters are text: converted, or an index entry's key. Asked for every
  // control word and run.
  bool InText() const {
    const RtfDestination d = state.destination;
    return d == RtfDestination::Text || d == RtfDestination::NoteText || d == RtfDestination::HeaderText ||
           d == RtfDestination::IndexEntry;
  }
  // The document's own text, outside tables: where paragraphs, pages and layout are converted.
  bool InMainText() const;
  // Selects the document's code page from its number ("1250", "437"); an unknown one is warned
  // about and leaves the code page as it was.
  void RtfCodePage(std::string_view number);
  void RtfUnicodeChar(i32 value);
  // Whether a \uN may come next, past line ends: a combining mark that the character before it
  // may take. Nearly always a brace or another control word follows: that needs no more than a look.
  bool MarkMayFollow() const {
    const std::span<const u8> rest = Input.Bytes().subspan(static_cast<std::size_t>(Input.Position()));
    return rest.size() >= 3 && ((rest[0] == '\\' && rest[1] == 'u') || rest[0] == '\r' || rest[0] == '\n') &&
           MarkFollows(rest);
  }
  // The rest of that look, at the bytes after the cursor.
  bool MarkFollows(std::span<const u8> rest) const;
  // Whether a \u may follow the substitutes still to come: false when the bytes show none does.
  bool WordUMayFollow(i32 substitutes) const;
  // The character (Unicode) that letter and the combining marks given by \u right after it compose
  // to; substitutes: those of the letter's own \u still to come before them. The input is left
  // after the last mark taken, with its substitutes to skip; a mark that the letter does not take
  // (or that would compose to a character the internal code lacks) is left where it stands.
  u32 ComposeFollowingMarks(u32 letter, i32 substitutes);
  void RtfLanguage(i32 value);

  // The group handlers; each acts on the group that the control word opens.
  void RtfColourTable();
  void RtfFontTable();
  void RtfSelectFont(i32 number);
  // kind and occurrence as HeaderFooter takes them. A header met in a table's row is written
  // there, the table going on around it.
  void RtfHeaderFooter(int kind, int occurrence);
  // The header whose text is written takes the alignment of the paragraph the text stands in.
  void AlignHeaderText();
  void RtfFootnote();
  void RtfIndexEntry();
  void RtfBookmark();
  void RtfFieldInstruction();
  void RtfPicture();
  void RtfEmbeddedObject();
  void RtfTableRowDefinition();
  // The row defined last begins, where text may stand in it (PendingRowMayStart): the table opens,
  // or the next row of the open table begins.
  void StartPendingRow();
  bool PendingRowMayStart() const {
    return pendingRow && state.destination == RtfDestination::Text && NestingDepth == mainDepth + (table ? 1 : 0) &&
           (!table || rowEnded) && (state.inTableParagraph || !pendingRowPard);
  }
  // At a cell's or a row's end: the row defined last begins, whatever the paragraph said.
  void StartRowOfCell();
  // \listtext, \pntext: the label of the paragraph that follows (its number or bullet). Writers put
  // the group before the paragraph's own \pard and properties, which would end the label's line:
  // the group is kept and converted where the paragraph's text begins (WriteListLabel).
  void RtfListText();
  void WriteListLabel();
  // A row of a table inside a cell ends (\nestrow): its cells are words of the cell around it, its
  // rows lines of it.
  void RtfNestedRow();
  void RtfCell();
  void RtfRow();
  void RtfParagraphDefault();
  // Binary data of \binN: the picture's or object's bytes, skipped elsewhere.
  void RtfBinary(i32 count);
  // Starts a group of the destination, gathering from here to its closing brace.
  void BeginDestination(RtfDestination destination);
  // What a group's closing brace ends.
  void EndDestination(RtfGroup& group);
  // A character gathered by the destination (font names, field instructions, bookmarks, hex data).
  void GatherChar(u8 c, bool hexEscaped);
  // Characters of a picture's or an object's data: their hex digits paired into bytes, whatever lies
  // between them (a line break inside a pair is no data).
  void GatherHexDigits(RtfGroup& owner, std::string_view characters);
  // The group that gathers for the current destination, or null.
  RtfGroup* Owner();
  // A row of a table before text: the table opens, or the next row begins. Most text stands outside
  // every table, with no row waiting and no list label: nothing to do.
  void EnsureTableRow() {
    if (pendingRow || table || state.inTableParagraph || listLabel.pending) SettleRowBeforeText();
  }
  // The rest of EnsureTableRow, where a table, a row or a label may be waiting.
  void SettleRowBeforeText();
  // A table paragraph before any row definition: writers that define a row after its cells
  // (\trowd ... \row at its end) have the table opened from that definition.
  void OpenTableFromRowEnd();
  // Whether text here may open a table from a row defined at its end (OpenTableFromRowEnd).
  bool TableMayOpenAtRowEnd() const {
    return !table && state.inTableParagraph && state.destination == RtfDestination::Text && NestingDepth == mainDepth;
  }
  void OpenRtfTable(TableFormat format);
  void CloseTable();
  // The table ends before a paragraph outside it, which takes the alignment given after the row.
  void CloseTableBeforeParagraph();
  // A paragraph ends: \par.
  void RtfParagraph();
  // Puts the character format in force before text, and a header's alignment.
  void FormatText();
  // Whether the output holds what it held right after the format in force was made its own.
  bool OutputAsApplied() const;

  void WritePicture(RtfGroup& group);
  void ConvertObject(RtfGroup& group);
  void EndField(RtfGroup& group);
  // Whether the field whose instruction just ended shows a result that holds text.
  bool FieldResultHasText() const;
  void EndFontEntry(RtfGroup& group);

  RtfState state;
  std::vector<RtfGroup> groups;
  // Groups beyond the depth that the reader keeps states for: counted, so their braces still pair.
  i32 uncountedDepth = 0;
  // Groups whose text was left out for lying that deep, told once at the end.
  i64 groupsTooDeep = 0;
  std::vector<u32> colours;
  std::unordered_map<i32, RtfFont> fonts;
  CharsetConverter* unicodeCharset = nullptr;
  CharsetConverter* internalToUnicode = nullptr;  // a letter's Unicode, for the marks after it
  bool codePageChosen = false;
  i32 defaultFont = -1;  // \deff
  u8 mainDepth = 0;      // the nesting depth of the document's own text
  i32 substitutesLeft = 0;  // substitutes of the last \u still to skip
  i32 leadByte = -1;        // the lead byte of a double-byte character
  // The character format last made the output's, and whether the output may have changed since.
  CharFormat appliedFormat;
  bool formatDirty = true;
  // What the output held right after that format was made its own: while it holds the same, making
  // the same format its own again would change nothing.
  bool formatApplied = false;
  AttributeStack appliedAttributes;
  CharFormatContext appliedContext;
  // Kept for the few converters a document uses.
  std::array<RtfOwnBytes, 4> ownBytes;
  std::size_t nextOwnBytes = 0;
  std::size_t lastOwnBytes = 0;  // the entry filled last
  // The open table and its row.
  std::unique_ptr<Table> table;
  int tableColumns = 0;
  int cellIndex = 0;
  bool rowEnded = false;
  // A row's definition waits for its cells: a paragraph without \intbl after a \pard stands
  // before the table.
  std::unique_ptr<TableFormat> pendingRow;
  bool pendingRowPard = false;  // a \pard came after the definition
  // How far a search for the definition at a row's end found none: no search begins before it.
  u64 rowSearchEnd = 0;
  // The list label waiting for its paragraph's text: its group, and the text it belongs to.
  struct ListLabel {
    bool pending = false;
    u64 begin = 0;
    RtfDestination destination = RtfDestination::Text;
    u8 nestingDepth = 0;
  } listLabel;
  bool writingListLabel = false;
  // The bookmarks met in a place LaTeX numbers (a note's text), whose \ref shows that number.
  std::unordered_set<std::string> numberedBookmarks;
};

// At most this many bookmarks are kept as numbered; later ones are referred to by their text.
constexpr std::size_t MaxNumberedBookmarks = 1 << 16;

// Groups nest this deep at most with a state of their own; the text of the deepest and of those
// inside it is left out.
constexpr int MaxRtfGroupDepth = 2048;

// The double-byte set (as the Windows character set that names it: Shift-JIS 128, Korean 129,
// GB2312 134, Big5 136) of a code page given by its number ("932", "10001"), and of a font's
// character set, the Macintosh's included; 0 for a single-byte one.
u8 DoubleByteSetOfCodePage(std::string_view number);
u8 DoubleByteSetOfCharset(i32 charset);

std::unique_ptr<DocumentReader> CreateRtfReader(const FormatInfo&);
// The RTF reader and the plain Unicode text readers (UnicodeTextReaders.h).
void RegisterRtfAndTextReaders();

// The OLE1 header of an embedded object's data (version, format, class name, topic, item, data
// size), and the data it introduces; false when the header does not fit in the bytes.
struct Ole1Header {
  std::string className;
  ByteView data;
};
bool ReadOle1Header(ByteView bytes, Ole1Header& object);
