#pragma once
// The readers of the headerless WordPerfect generations: 4.x ("WP4.x") and, as its variant, 1.x
// ("WP1.x"). A document is one stream from the input position on: bytes 0x01-0x7F are text,
// 0x80-0xBF single-byte codes, and 0xC0-0xFF open a group whose total length a table gives per code
// (0: the group runs to the next copy of its code, and its handler finds that end). Every group ends
// with a copy of its code.
#include <array>
#include <memory>

#include "core/DocumentReader.h"
#include "core/FormatInfo.h"
#include "pictures/ObjectCodeReader.h"
#include "readers/wordperfect/WpFrame.h"
#include "utils/typedfs.h"

class Wp4Reader;

// One row of a code table: the codes first..last, the description the table gives (null when the
// handler names the object) and the handler (null for codes recognised but not converted).
struct Wp4CodeRow {
  u8 first;
  u8 last;
  const char* description;
  void (*handler)(Wp4Reader& reader, WpObject& object);
};

class Wp4Reader : public ObjectCodeReader {
 public:
  Wp4Reader() = default;
  ~Wp4Reader() override { CodeFilters.Erase(); }

  int ConvertFirstPass() override { return FirstPassWp4(); }
  int FirstPassWp4();
  // Converts one object at ObjectPosition; ObjectCode holds its code when the caller has read it,
  // else 0. The handlers call it for the text inside notes, comments, headers and index entries.
  void HandleWp4Object();
  // The size of the input: no walk goes beyond it.
  i64 InputEnd() const { return inputEnd_; }
  // Copies the run of plain bytes, up to end, that follows a character written to the main text or
  // to a note.
  void CopyPlainText(i64 end);

  u8 UnderlineMode = 0;  // option byte of the last underline-mode group; bit 0: 0x94 underlines twice
  u8 ScriptPending = 0;  // a one-character superscript (0x82) or subscript (0x81) waits for its character
  i8 ColumnCount = 2;    // the column count of the last column definition
  i8 LogObjects = 1;     // object log lines are written only while positive
  WpCodeFilters CodeFilters;

 protected:
  // What the 1.x variant changes.
  virtual const char* ProgressTitle() const;
  virtual const u8* GroupLengths() const;
  virtual void BuildCodeFilters();
  // Acts on the object as the code table of the generation says.
  virtual void RunCode(WpObject& object);
  // Whether a group code reads the byte behind it as its subcode.
  virtual bool ReadsSubcode(u8 code) const { return code == 0xC4; }

  // Runs the object's row; a code without row is text (0x20-0x7F) or ignored, and a group without
  // length or handler is stepped over to the next copy of its code.
  void RunCodeOf(const Wp4CodeRow* row, WpObject& object);
  // The row handler, then the row's description.
  void RunRow(const Wp4CodeRow& row, WpObject& object);
  void ConvertTextByte(u8 code);

 private:
  void SizeObject(WpObject& object);
  void WriteLogLine(const WpObject& object);
  // The bytes that the main text and notes write as they stand.
  void FindPlainText();

  i64 inputEnd_ = 0;
  PlainByteSet plainText_;
};

// The 1.x reader: other group lengths and code table, no subcodes, and groups without a fixed length
// that no handler reads are skipped to the next copy of their code.
class Wp1Reader : public Wp4Reader {
 protected:
  const char* ProgressTitle() const override;
  const u8* GroupLengths() const override;
  void BuildCodeFilters() override;
  void RunCode(WpObject& object) override;
  bool ReadsSubcode(u8) const override { return false; }
};

// The row of the 4.x and of the 1.x code table that converts the code; null when the table does not
// name it.
const Wp4CodeRow* FindWp4CodeRow(u8 code);
const Wp4CodeRow* FindWp1CodeRow(u8 code);

std::unique_ptr<DocumentReader> CreateWp4Reader(const FormatInfo&);
std::unique_ptr<DocumentReader> CreateWp1Reader(const FormatInfo&);
