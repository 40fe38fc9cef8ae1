#pragma once
// The reader of WordPerfect 6.x and later documents ("WP6.x"). A document is the file header, an
// index of 14-byte resource entries (the texts of notes, headers and boxes, counter and font names,
// box styles, pictures and OLE data) and the document area, a stream of characters and function
// codes that the object frame walks one object at a time. Many codes refer to resources by number.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/DocumentReader.h"
#include "core/FormatInfo.h"
#include "pictures/ObjectCodeReader.h"
#include "readers/wordperfect/WpFrame.h"
#include "utils/IntStack.h"
#include "utils/typedfs.h"

// One entry of the resource index.
struct Wp6Resource {
  u8 flags = 0;
  u8 type = 0;
  u32 size = 0;    // bytes of data
  u32 offset = 0;  // file offset of the data
};

// Resource types the codes use.
enum Wp6ResourceType : u8 {
  ResourceText = 8,
  ResourceLabelName = 15,
  ResourceCounterName = 17,
  ResourcePicture = 0x40,
  ResourceBoxStyle = 0x41,
  ResourceFont = 0x55,
  ResourceFormula = 0x64,
  ResourcePictureData = 0x6F,
  ResourceOleData = 0x70,
};

// A text resource cut to where its text lies: what the note, header or box converts.
struct Wp6Text {
  i64 start = 0;
  i64 end = 0;
};

class Wp6Reader : public ObjectCodeReader {
 public:
  Wp6Reader() = default;
  ~Wp6Reader() override {
    CodeFilters.Erase();
    UndoStack.Erase();
  }

  int ConvertFirstPass() override { return FirstPassWp6(); }
  bool ConvertObjectHere() override;
  bool WriteCaption(u16 length) override;
  bool WriteCaptionLabel(const BoxDescriptor& box) override;

  int FirstPassWp6();
  // Converts one object at the input position; ObjectCode holds its code when the caller has read
  // it, else 0.
  void HandleWp6Object();
  // Copies the run of plain bytes, up to end, that follows a character written to the main text or
  // to a note.
  void CopyPlainText(i64 end);

  // Reads entry n of the index; true means that it must not be used. Entry 0 is the index's own
  // header and never a reference; an entry that lies outside the index or whose data lies outside
  // the prefix is reported.
  bool ReadWp6Resource(u16 n, Wp6Resource& entry);
  // Reports an entry whose type or contents do not fit the code that refers to it.
  void WarnWp6Resource(u16 n);
  // The data of an accepted entry; it lies inside the file.
  ByteView ResourceData(const Wp6Resource& entry) const { return Input.Sub(entry.offset, entry.size); }
  // The text of a type-8 entry: none when it is no text or holds none. A text that claims to run
  // beyond the entry is cut to it when cutAllowed (notes, headers), else refused (boxes, captions).
  std::optional<Wp6Text> TextOf(const Wp6Resource& entry, bool cutAllowed) const;

  // The size of the input, the bound of every walk.
  i64 InputEnd() const { return inputEnd_; }

  // Resources whose text is being converted: a text that reaches itself again, directly or through
  // others, is a damaged document, not a reason to recurse until the stack runs out.
  std::vector<u16> ActiveResources;

  u16 IndexAreaOffset = 0;
  IntStack UndoStack;
  WpCodeFilters CodeFilters;

 private:
  void BuildCodeFilters();
  void PrepareWalk();
  // Sizes the object (step 3 of the frame) and gives its end, or WpObject::NoEnd.
  void SizeWp6Object(WpObject& object);
  // Whether the group closes as a 6.x group must: its code as the last byte and, for a
  // variable-length group, a copy of its length before it.
  bool CheckWp6Object(const WpObject& object);
  // Acts on the object as the code table says.
  void RunWp6Code(WpObject& object);
  void FindPlainText();

  i64 inputEnd_ = 0;
  u16 resourceCount_ = 0;
  PlainByteSet plainText_;
  // A run of plain text with its blank codes made blanks, kept for the next run.
  std::string plainRunText_;
};

// Marks a resource as being converted for as long as the scope lives; Entered() is false when it
// was already (the text reaches itself).
class ResourceInConversion {
 public:
  ResourceInConversion(Wp6Reader& reader, u16 n);
  ~ResourceInConversion();
  ResourceInConversion(const ResourceInConversion&) = delete;
  ResourceInConversion& operator=(const ResourceInConversion&) = delete;
  bool Entered() const { return entered_; }

 private:
  Wp6Reader& reader_;
  bool entered_;
};

// The total length of the fixed-length groups 0xF0-0xFF, code bytes included; 0 = not fixed.
extern const u8 Wp6FixedLengths[16];

// One row of the code table: the codes first..last (with a subcode for variable-length groups, or
// AnySubcode), the description the table gives (null when the handler names the object) and the
// handler (null for codes that are recognised but not converted).
struct Wp6CodeRow {
  static constexpr int AnySubcode = -1;
  u8 first;
  u8 last;
  int subcode;
  const char* description;
  void (*handler)(Wp6Reader& reader, WpObject& object);
};

// The row that converts code and subcode, or null when the table does not name them.
const Wp6CodeRow* FindWp6CodeRow(u8 code, u8 subcode);

std::unique_ptr<DocumentReader> CreateWp6Reader(const FormatInfo&);

// Enters "WP6.x" in the reader registry.
void RegisterWp6Reader();
