#pragma once
// The reader "WORD": MS Word 2, 6/95 and 97-2003 documents. Its input is the main stream: the
// "WordDocument" stream of a compound file, whose reader the OLE stream reader makes with the open
// archive (CreateWordStreamReader), or a whole Word 2 file. It walks the text story by story (the body,
// then the footnotes, headers, comments, endnotes and text boxes, each after a comment line that
// names it), piece by piece; characters go through the document's code page or as UTF-16, paragraph
// ends, page breaks, justification and the character attributes through the core's handlers, fields
// become comment lines with their results kept as text, an embedded equation's "Equation Native"
// stream is converted by the reader that detection names for it, a drawn object shows its shape's
// own text, and a picture or shape that cannot be converted stands as a placeholder figure.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/DocumentReader.h"
#include "core/FormatInfo.h"
#include "readers/office/OleArchive.h"
#include "readers/office/WordProperties.h"
#include "readers/office/WordStructures.h"
#include "readers/office/WordStyleSheet.h"
#include "utils/ByteView.h"
#include "utils/typedfs.h"

class CharsetConverter;

// How the characters of the current piece are stored.
enum class WordCharMode : u8 {
  Utf16,  // 16-bit little-endian characters
  Bytes,  // single bytes in the document's code page
};

// A drawn object's place in its story: its character position and its shape's id.
struct WordShapeAnchor {
  u32 cp, spid;
};

// A field code is read at most this far; a code without its separator or end within it is text.
constexpr u32 WordFieldCodeLimit = 64 * 1024;

class WordReader : public DocumentReader {
 public:
  // A reader of a whole Word 2 file, or of a compound file's main stream whose other streams the
  // archive gives. version: the major version detection found (2, 5, 6, 7 or Word97); any other
  // converts nothing. statedSize: the main stream's size as the archive's entry gives it, which a
  // stream whose chain breaks off does not reach (0: the input is the whole main stream).
  explicit WordReader(u8 version, OleArchive* archive = nullptr, u64 statedSize = 0)
      : archive_(archive), version_(version), statedMainSize_(statedSize) {}

  int ConvertFirstPass() override;

  // Reads and converts the character at the cursor, in the current piece's mode; the cursor moves
  // past it (past a whole field after its begin character). limit is the piece's end.
  void WordChar(u64 limit);

 private:
  int FirstPassWord();
  void ReadTables();
  void ConvertStories();
  void ConvertStory(const char* name, u32 cpBegin, u32 cpEnd);
  void WordPieceTextLoop(u32 piece, u64 begin, u64 end, u32 cp);
  void LookUpSection(u32 cp, u64 position);
  // Character 12: a page break, or the mark that ends a section, which begins a page only when the
  // next section does.
  void PageOrSectionBreak();
  // Whether the page of properties that the bin table names for fc lies past where the main stream
  // breaks off: the text there goes on unformatted, without a message of its own for each lookup.
  bool PageLostToBreak(const BinTable& bins, u32 fc) const;
  void LookUpParagraph(u32 piece, u64 position, u64 pieceEnd);
  void LookUpRun(u32 cp, u64 position, u64 pieceEnd);
  void WordAttributes();
  // Field handling (WordFields.cpp): the field whose begin character was just read.
  void WordField(u64 limit);
  // The character position of the stream position pos of the current piece.
  u32 CpOfPosition(u64 pos) const;
  // Where the walk goes on after a field whose end or separator lies at cp.
  void ResumeAt(u32 cp, u64 limit);
  // The id of the object at cp: the location its character's properties give, if any.
  std::optional<u32> ObjectId(u32 cp);
  void ListObjectPool();
  // Converts the "Equation Native" stream of the storage "_" + id, or without an id of the n-th
  // storage for the n-th field with a separator; true when it gave a formula.
  bool ConvertEmbeddedEquation(std::optional<u32> id);
  // The placeholder figure of a picture or drawn object that cannot be converted.
  void WordObjectPlaceholder();
  // Drawn objects (WordDrawings.cpp): the anchors of the body's and the headers' shapes and the
  // text each shape holds, read out of the table stream; a drawn object's character converts its
  // shape's text, or stands as a placeholder.
  void ReadDrawings(const ByteView& anchorsMain, const ByteView& anchorsHeaders, const ByteView& drawings);
  void WordDrawnObject();
  // The code page of the 8-bit text of a Word 2 or 6/95 document (WordCodePage.cpp).
  CharsetConverter* DocumentCodePage();
  // The converters of the symbol fonts (Symbol, Wingdings) of Word 97's font table, by font index.
  void ReadSymbolFonts(ByteView fonts);
  // In 16-bit text, the character with the combining marks after it that compose with it.
  u16 ComposedWithMarks(u16 value, u64 limit);

  OleArchive* archive_ = nullptr;
  u16 fieldCounter_ = 0;
  WordCharMode mode_ = WordCharMode::Bytes;
  const u8 version_;
  // The main stream's stated size, and whether the stream read is shorter (its chain broke off):
  // then the text whose bytes lie past the break is left out and counted, and where no text is left
  // the pass converts nothing.
  const u64 statedMainSize_;
  bool mainCut_ = false;
  u64 charactersLost_ = 0;
  bool textConverted_ = false;
  FIB fib_;
  CLX clx_;
  STSH stsh_;
  SEP sep_;
  SedTable sections_;
  BinTable paragraphBins_, characterBins_;
  FkpCache paragraphPages_, characterPages_;
  PAP pap_;
  CHP chp_;
  // The table stream (Word 2 and 6/95: the main stream itself; Word 97 reads its structures out of
  // the compound file one by one) and the data stream, a copy out of the compound file.
  std::vector<u8> dataBytes_;
  ByteView main_, table_, data_;
  bool formatting_ = false;
  // The current section, paragraph and run as FC intervals; looked up again when the walk leaves one.
  u64 sectionEnd_ = 0;
  bool sectionKnown_ = false;
  // The position of the current section's mark, its last character (NoCp: the last section, or no
  // table), and whether the section after it begins on a page of its own (its break kind, bkc).
  u32 sectionMarkCp_ = 0xFFFFFFFF;
  bool nextSectionNewPage_ = true;
  u64 paragraphBegin_ = 0, paragraphEnd_ = 0;
  bool paragraphKnown_ = false;
  u64 runBegin_ = 0, runEnd_ = 0;
  bool runKnown_ = false;
  CharsetConverter* bytePage_ = nullptr;
  CharsetConverter* unicode_ = nullptr;
  // By font index: the converter of a symbol font, null for the others.
  std::vector<CharsetConverter*> symbolFonts_;
  // The character before, for the line feed that follows a carriage return.
  u16 previous_ = 0;
  // What is left of the bytes of the main stream the walk may convert, and of those the field scans
  // may read: each at most once over, so that a piece table whose pieces all name the same bytes, or
  // a text of field begins without ends, costs no more than a document of that size.
  u64 textBudget_ = 0;
  u64 fieldScanBudget_ = 0;
  // Where the walk next says how far it has come, so that the pages of text far behind it are given
  // back.
  u64 nextForget_ = 0;
  // The current piece as the walk converts it, and the story's end: a field's code may go on in the
  // pieces after it, and the walk then resumes there (resumeCp_, else NoCp).
  static constexpr u32 NoCp = 0xFFFFFFFF;
  u64 pieceBegin_ = 0;
  u32 pieceCp_ = 0, storyEnd_ = 0, resumeCp_ = NoCp;
  // The position of the character the walk converts, and that of an object character whose object
  // a field before it has already converted.
  u32 cp_ = 0, objectShownCp_ = NoCp;
  // The shapes anchored in the body and in the headers, by character position from their story's
  // start (sorted); the anchors of the story the walk converts and where it begins; each shape's
  // drawing text (WordArt) and which shapes are text boxes, whose text is the text box story's.
  std::vector<WordShapeAnchor> shapesMain_, shapesHeaders_;
  const std::vector<WordShapeAnchor>* storyShapes_ = nullptr;
  u32 storyBegin_ = 0;
  std::unordered_map<u32, std::u16string> shapeTexts_;
  std::unordered_set<u32> textBoxShapes_;
  // The storages of "ObjectPool", in walking order, with their names: an object is found by its id,
  // else the n-th field with a separator shows the n-th.
  struct ObjectStorage {
    i32 entry;
    std::string name;
  };
  std::optional<OleDirectory> objectPool_;
  std::vector<ObjectStorage> objectStorages_;
};

std::unique_ptr<DocumentReader> CreateWordReader(const FormatInfo&);
// The reader of a compound file's main stream, which reads the document's other streams out of the
// archive.
std::unique_ptr<DocumentReader> CreateWordStreamReader(OleArchive& archive, const OleDirEntry& entry,
                                                       const FormatInfo& record);
// Registers the reader "WORD"; later calls do nothing.
void RegisterWordReader();
