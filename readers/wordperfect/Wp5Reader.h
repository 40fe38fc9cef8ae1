#pragma once
// The reader of WordPerfect 5.x documents ("WP5.x") and of the Far East 5.2 edition
// ("WP5.FarEast"). A document is the file header, the prefix area (index blocks pointing to the
// summary, font and graphics packets) and the document area, a stream of characters and function
// codes that the object frame walks one object at a time.
#include <array>
#include <memory>

#include "core/DocumentReader.h"
#include "core/FormatInfo.h"
#include "pictures/ObjectCodeReader.h"
#include "readers/wordperfect/WpFrame.h"
#include "utils/typedfs.h"

class Wp5Reader : public ObjectCodeReader {
 public:
  Wp5Reader() = default;
  ~Wp5Reader() override { CodeFilters.Erase(); }

  int ConvertFirstPass() override { return FirstPassWp5(); }
  bool ConvertObjectHere() override;
  bool WriteCaption(u16 length) override;
  bool WriteCaptionLabel(const BoxDescriptor& box) override;
  // Converts one object at the input position; ObjectCode holds its code when the caller has read
  // it, else 0. The Far East edition replaces it.
  virtual void HandleWp5Object();
  // Copies the run of plain bytes, up to end, that follows a character written to the main text or
  // to a note.
  void CopyPlainText(i64 end);

  int FirstPassWp5();
  void ReadWp5Prefix();
  // Converts the summary packet that starts at ObjectPosition into title-page commands and comments.
  void Wp5DocumentSummary(u32 length);
  // The size of the input, the bound of every walk; read by the first pass and by the single objects
  // others ask for.
  i64 InputEnd() const { return inputEnd_; }

  u32 GraphicsPacketOffset = 0;
  u16 NextGraphicsNumber = 0;
  i8 ColumnCount = 2;
  u32 GraphicsPacketCopy[3] = {};  // type, length and offset of the graphics packet's descriptor
  u32 FontNamePoolOffset = 0;
  u32 FontDescriptorOffset = 0;
  WpCodeFilters CodeFilters;

 protected:
  void MeasureInput();

 private:
  void BuildCodeFilters();
  // Sizes the object (step 3 of the frame) and gives its end, or WpObject::NoEnd.
  void SizeWp5Object(WpObject& object);
  // Acts on the object as the code table says.
  void RunWp5Code(WpObject& object);
  // The bytes that the rows of the main text and of notes write as they stand: letters and digits
  // that convert to themselves, and the blank.
  void FindPlainText();

  i64 inputEnd_ = 0;
  PlainByteSet plainText_;
};

class Wp5FarEastReader : public Wp5Reader {
 public:
  void HandleWp5Object() override { HandleWp5FarEastObject(); }
  void HandleWp5FarEastObject();
};

// The total length of the fixed-length groups 0xC0-0xCF, code bytes included; 0 = not fixed.
extern const u8 Wp5FixedLengths[16];

// One row of the code table: the codes first..last (with a subcode for variable-length groups, or
// AnySubcode), the description the table gives (null when the handler names the object) and the
// handler (null for codes that are recognised but not converted).
struct Wp5CodeRow {
  static constexpr int AnySubcode = -1;
  u8 first;
  u8 last;
  int subcode;
  const char* description;
  void (*handler)(Wp5Reader& reader, WpObject& object);
};

// The row that converts code and subcode, or null when the table does not name them.
const Wp5CodeRow* FindWp5CodeRow(u8 code, u8 subcode);

std::unique_ptr<DocumentReader> CreateWp5Reader(const FormatInfo&);
std::unique_ptr<DocumentReader> CreateWp5FarEastReader(const FormatInfo&);

// Enters "WP5.x", "WP5.FarEast", "WP4.x", "WP1.x" and "WP3.x" in the reader registry, in this order;
// they leave it at exit.
void RegisterWordPerfectReaders();
