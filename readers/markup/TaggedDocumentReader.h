#pragma once
// The base of the readers of tagged documents (HTML, DocBook, Accent, AbiWord): what they share
// above the tokenizer, a reader of the conversion that walks tokens, the actions that put
// characters, entities, blanks, line ends, paragraphs and comments into the text, and the character
// format that their attribute tags build.
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "charsets/latex/CharToLatex.h"
#include "core/CharFormat.h"
#include "core/DocumentReader.h"
#include "core/MarkupBlocks.h"
#include "core/Tables.h"
#include "text/MarkupReaderBase.h"
#include "utils/WordIndex.h"

// The actions that the readers' tag tables give, by the codes the readers' logs show.
enum MarkupAction : u8 {
  ActCharacter = 0,
  ActComment = 4,
  ActWideCharacter = 8,
  ActCData = 9,
  ActBlank = 32,
  ActLineEnd = 128,
  ActAttributeOn = 129,
  ActAttributeOff = 130,
  ActLineBreak = 131,
  ActParagraphStart = 132,
  ActParagraphEnd = 133,
  ActJustify = 134,
  ActHeadingStart = 135,
  ActHeadingEnd = 136,
  ActMeta = 137,
  ActScript = 138,
  ActRule = 139,
  ActIndentStart = 140,
  ActIndentEnd = 141,
  ActImage = 142,
  ActTable = 143,
  ActList = 144,
  ActHtmlStart = 145,  // Accent: an embedded picture
  ActCodePage = 146,
  ActTitleStart = 147,
  ActTitleEnd = 148,
  ActStyle = 149,
  ActDirection = 150,  // DocBook: a title
  ActSvg = 151,
  ActKeptLines = 152,  // preformatted text and listings; sub-code 0 the start, 1 the end
  ActNoBreakSpace = 200,
  ActEntity = 201,
  ActUnknownEntity = 202,
  ActNone = 255,
};

// Sub-codes of the table tags and the list tags.
enum : u8 { TableStart = 0, TableEnd = 1, RowStart = 2, RowEnd = 3, CellStart = 4, CellEnd = 5, HeaderStart = 6, HeaderEnd = 7 };
enum : u8 { BulletsStart = 0, BulletsEnd = 1, ItemStart = 2, ItemEnd = 3, NumbersStart = 4, NumbersEnd = 5 };

// A tag's row: the tag name as the table compares it, its action and sub-code.
struct MarkupTagRow {
  std::string_view name;
  u8 action;
  u8 subcode;
};

// A reader's start or end tags: the rows, and the index that finds a name among them, made at
// compile time for the reader's constant list. A name listed twice finds its first row.
class MarkupTagTable {
 public:
  template <std::size_t Rows>
  constexpr explicit MarkupTagTable(const MarkupTagRow (&rows)[Rows]) : rows_(rows) {
    static_assert(Rows < IndexSlots, "one slot of the index stays empty");
    for (std::size_t place = 0; place < Rows; ++place) index_.Add(rows[place].name, static_cast<int>(place));
  }

  // The row of the name, or null.
  const MarkupTagRow* Find(std::string_view name) const {
    const int place = index_.Find(name);
    return place < 0 ? nullptr : &rows_[static_cast<std::size_t>(place)];
  }

 private:
  static constexpr std::size_t IndexSlots = 64;
  std::span<const MarkupTagRow> rows_;
  WordIndex<IndexSlots> index_;
};

// The character of "&#NNN;" or "&#xHH;" by the entity's name ("#233"), up to U+FFFF; -1 for a name
// that is no number.
i32 NumericEntityValue(std::string_view name);

class TaggedDocumentReader : public DocumentReader, public MarkupReaderBase {
 public:
  // The whole pass 1: every token through Classify and Perform.
  int ConvertFirstPass() override;

 protected:
  // upperCase: tag names are compared upper-cased (HTML, Accent) or as written (XML).
  TaggedDocumentReader(const char* caption, bool upperCase) : caption_(caption), upperCase_(upperCase) {}

  // Before the first token: the character set the input has until it names one.
  virtual void StartDocument() = 0;
  // After the last token, before the pass ends: what the reader holds open closes.
  virtual void EndDocument() {}
  // The action and sub-code of the token just read.
  virtual void Classify(u8& action, u8& subcode) = 0;
  // Performs the action (only while the nesting mode writes).
  virtual void Perform(u8 action, u8 subcode) = 0;
  // Whether a plain character token, and a plain character after it, is put as the reader's Perform
  // would put it (PutCharacter, blanks PutBlank) whatever the reader's state: then a run of them
  // goes at once.
  virtual bool TakesTextRuns() const { return false; }

  // Reads one token, classifies it, performs its action and logs it; false at the end of the input.
  bool ProcessToken();
  // Processes tokens up to the one of the action and sub-code (an end tag), or the end of the input.
  void RunTo(u8 action, u8 subcode);
  // Processes tokens up to the one of the action and sub-code without writing anything.
  void SkipTo(u8 action, u8 subcode);
  // Text that keeps its lines (a listing, preformatted text) up to its end tag (the action and
  // sub-code); inside one, another is only its text.
  void RunKeptLines(u8 endAction, u8 endSubcode);
  // A list up to its end tag (action ActList and the sub-code), its items marked by ActList with
  // ItemStart; deeper than nested texts may go, the list reads as text.
  void RunList(ListKind kind, u8 endSubcode);

  // The action of a token that is no tag nor entity: characters (line ends as blanks where the text
  // wants none, tabs, blanks), comments, CDATA; false for tags and entities.
  bool TextAction(bool lineEndsAsBlanks, u8& action);
  // Performs the actions that every markup reader takes alike; false for one this does not know.
  bool PerformCommon(u8 action, u8 subcode);
  // The table actions by sub-code: rows and cells as the core's actions, TableFlags kept in step.
  void TableAction(u8 subcode);
  // A table up to its end tag (ActTable with TableEnd): a Table of the format when it has columns,
  // whose rows and cells the reader's tags make; the state of a table around it comes back after it.
  // Tables inside it deeper than MaxNestedDepth read as text.
  void RunTable(TableFormat format);
  // The row of the tag just read in the start or the end table.
  void TagAction(const MarkupTagTable& starts, const MarkupTagTable& ends, u8& action, u8& subcode);

  // The action (a MarkupAction, or one of the reader's own above them) and sub-code of the token
  // processed last (while its action runs, of the last token it read), by which the readers' loops
  // find the end of what they run.
  u8 TokenAction = ActCharacter;
  u8 TokenSubcode = 0;

  // A character token: through the input's character set.
  void PutCharacter();
  // A character of 256 or more, through "unicodeTOinternal".
  void PutWideCharacter();
  // A blank, when the line holds text: leading blanks and indentation of the source are no text.
  void PutBlank();
  // A line end of the source: a soft return when the line holds anything.
  void PutLineEnd();
  void StartParagraph();
  void EndParagraph();
  // An attribute tag switches a character attribute on or off (codes of the attribute table).
  void SwitchAttribute(int code, bool on);
  // A comment or CDATA token as LaTeX comment lines.
  void PutComment();
  // A CDATA token as the text it is: its characters, blanks and line ends.
  void PutCDataText();
  // One character of the text, a blank, a tab or a line end among them, through the converter.
  void PutCode(i32 c, CharsetConverter* converter);
  // The LaTeX of a character, of an entity or a no-break space, into the text or the kept lines.
  void PutLatex(const char* latex);
  // Selects the character set the document names; reports a name without a converter.
  void ChooseCharset(std::string_view name);

  // The name of an entity as the tokenizer gives it, and its internal code in "htmlTOinternal"
  // (false: not a named entity of the list).
  bool NamedEntity(std::string_view name);
  // "&#NNN;" and "&#xHH;": the character through "unicodeTOinternal"; false when the name is no
  // number or the number no character.
  bool NumericEntity(std::string_view name);
  // An entity the document declares: its text converted character by character, the references
  // in it to numeric, named and XML's entities too; false for a name not declared, or when the
  // declared texts written so far reach MaxDeclaredEntityOutput.
  bool DeclaredEntityText(std::string_view name);

  // Logs the token with its action, as every markup reader's log shows it.
  void LogToken(u8 action);
  // After a character token: the characters that are their own LaTeX and the blanks between them
  // that follow it, as their tokens would put them, when nothing about them can differ from one to
  // the next (no kept lines, no script to switch, the line holding text).
  void ContinueTextRun();
  // A character token that is its own LaTeX, or a blank before one, put with the run after it as
  // one run where ContinueTextRun would take that run; the action becomes ActCharacter. False
  // (nothing put) where the token goes through Perform.
  bool StartTextRun(u8& action);
  // Whether a run of plain characters is put as their tokens would be, where the text stands now
  // (its blanks only where the line holds text).
  bool TextRunsOpen() const;
  // The bytes of a run in the input's character set: runBytes_, made for it.
  const std::array<bool, 256>& RunBytes();

  // The list whose items the item tags mark, if any.
  MarkupList* list_ = nullptr;
  // The kept lines that the text goes into, if any.
  KeptLines* kept_ = nullptr;
  // The tables open: only the outermost makes rows and cells (tableOpen_ when it has columns); a
  // table inside a cell has its cells read as text.
  int tableLevel_ = 0;
  bool tableOpen_ = false;
  std::size_t tableColumns_ = 0;
  // What of a table is open, as bits of TableFlags.
  enum TableOpenFlag : u8 { TableIsOpen = 1, RowIsOpen = 2, CellIsOpen = 4 };
  u8 TableFlags = 0;
  // In a table but in none of its cells: a line end of the source there is no text.
  bool BetweenCells() const { return (TableFlags & TableIsOpen) != 0 && (TableFlags & CellIsOpen) == 0; }

  // The open count of each character attribute, and the format they make.
  struct Counts {
    int bold = 0, italic = 0, underline = 0, strikeout = 0, big = 0, small = 0, superscript = 0, subscript = 0;
  } counts_;
  // The text of the entity just resolved, or of a character made by the handler; a character
  // entity's text is held by entityChar_.
  const char* entityText_ = nullptr;
  CharText entityChar_ = nullptr;

 private:
  // What a declared entity's text became, and the bytes of those texts written in the document.
  std::string declaredText_;
  std::size_t declaredOutput_ = 0;
  const char* caption_;
  bool upperCase_;
  // The ASCII bytes that are characters of a run in the input's character set (runCharset_), and
  // blanks; no other byte is.
  std::array<bool, 256> runBytes_{};
  const CharsetConverter* runCharset_ = nullptr;
  bool runBytesMade_ = false;
};
