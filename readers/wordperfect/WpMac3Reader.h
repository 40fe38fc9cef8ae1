#pragma once
// The reader of WordPerfect for the Macintosh 2.x and 3.x ("WP3.x"). A document is the 16-byte file
// header, a Macintosh resource fork (the pictures of figure boxes among its resources) and the
// document area: text, single-byte codes 0x80-0xBF, fixed-length groups 0xC0-0xCF and big-endian
// groups 0xD0-0xFF (code, subcode, u16 length n, n bytes; the last four repeat the length, the
// subcode and the code), walked with the common object frame.
#include <array>
#include <memory>
#include <vector>

#include "core/DocumentReader.h"
#include "core/FormatInfo.h"
#include "pictures/ObjectCodeReader.h"
#include "readers/wordperfect/WpFrame.h"
#include "utils/typedfs.h"

class WpMac3Reader;

// One row of the code table: the codes first..last with a subcode (or AnySubcode), the description
// the table gives (null when the handler names the object) and the handler (null for codes
// recognised but not converted).
struct WpMac3CodeRow {
  static constexpr int AnySubcode = -1;
  u8 first;
  u8 last;
  int subcode;
  const char* description;
  void (*handler)(WpMac3Reader& reader, WpObject& object);
};

class WpMac3Reader : public ObjectCodeReader {
 public:
  WpMac3Reader() = default;
  ~WpMac3Reader() override { CodeFilters.Erase(); }

  int ConvertFirstPass() override { return FirstPassWpMac3(); }
  bool WriteCaption(u16 length) override;
  bool WriteCaptionLabel(const BoxDescriptor& box) override;

  int FirstPassWpMac3();
  // Converts one object at ObjectPosition; ObjectCode holds its code when the caller has read it.
  void HandleWpMac3Object();
  // Copies the run of plain bytes, up to end, that follows a character written to the main text or
  // to a note.
  void CopyPlainText(i64 end);
  // Reads the resource fork's header, data and map (what it finds goes to the log); a part that does
  // not lie inside the fork is reported and left out.
  void ReadMacResourceMap();
  // The data length of the resource with this ID, with the input standing at its data; 0 (and an
  // error message) when the fork does not hold it whole.
  u32 FindMacResource(u16 id);
  i64 InputEnd() const { return inputEnd_; }

  CharsetConverter* MacRomanCharset = nullptr;
  u32 ResourceCount = 0;       // reference entries that lie inside the fork
  u32 ReferenceListStart = 0;  // input position of the first reference entry; 0: no map
  // The fork's header; the offsets count from byte 16 of the file.
  u32 DataStart = 0;
  u32 MapStart = 0;
  u32 DataSize = 0;
  u32 MapSize = 0;
  std::vector<int> UndoStack;  // open undo groups
  // The reference entries by resource ID (the first entry of an ID), and where each resource's data
  // lies from the fork's data start: a document of many figures and resources looks each one up
  // without reading all entries again.
  struct ResourcePlace {
    u16 id;
    u32 offset;
  };
  std::vector<ResourcePlace> ResourcesById;
  WpCodeFilters CodeFilters;

 private:
  void BuildCodeFilters();
  void SizeObject(WpObject& object);
  void RunCode(WpObject& object);
  // The bytes that the rows of the main text and of notes write as they stand: letters and digits
  // that convert to themselves, and the blank.
  void FindPlainText();
  void WriteLogLine(const WpObject& object, bool acted);
  // Where the fork's resource data begins and ends in the file.
  i64 ResourceDataBegin() const { return i64{16} + DataStart; }
  i64 ResourceDataEnd() const { return ResourceDataBegin() + DataSize; }

  i64 inputEnd_ = 0;
  PlainByteSet plainText_;
};

// The total length of the fixed-length groups 0xC0-0xCF, code bytes included.
extern const u8 WpMac3FixedLengths[16];

// The row that converts code and subcode, or null when the table does not name them.
const WpMac3CodeRow* FindWpMac3CodeRow(u8 code, u8 subcode);

std::unique_ptr<DocumentReader> CreateWpMac3Reader(const FormatInfo&);
