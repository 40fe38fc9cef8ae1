// The WordPerfect checks: the 16-byte header of 5.x, 6.x, Macintosh and graphics files, and the
// statistics of well-formed codes that tell headerless 4.x and 1.x documents.
#include "readers/wordperfect/WpChecks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>

#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "utils/CharReader.h"
#include "utils/MappedInput.h"

// clang-format off
const u8 Wp4GroupLengths[64] = {
//  x0   x1   x2   x3   x4   x5   x6   x7   x8   x9   xA   xB   xC   xD   xE   xF
     6,   4,   3,   5,   5,   6,   4,   6,   8,  42,   3,   6,   4,   3,   4,   3,  // C0-CF
     6,   0,   0,   4,   4,   4,   6,  65,   4,   4,   4,   4,   9,  24,   4,   0,  // D0-DF
     4,   3,   0, 150,   6,  30,  11,   3,   3,   0,   0,   4,   0,   0,  44,  18,  // E0-EF
     6, 106,   0, 100,   4,   0,   5,   0,   0,   0,   0,   0,   0,   0,   0,   0,  // F0-FF
};

const u8 Wp1GroupLengths[64] = {
//  x0   x1   x2   x3   x4   x5   x6   x7   x8   x9   xA   xB   xC   xD   xE   xF
    10,   4,   4,   7,   7,   6,   4,   6,   8,   0,   3,   6,   6,   3,   6,   3,  // C0-CF
     6,   0,   0,   4,   4,   4,   6,   0,   4,   4,   4,   4,   0,  24,   6,   0,  // D0-DF
     4,   3,   0, 150,   6,  23,  11,   3,   3,   0,   0,  32,   5,   0,  44,  18,  // E0-EF
     6, 106,   0, 196,   4,   0,   5,   4,   4,   8,   0,   4,   0,   0,   0,   0,  // F0-FF
};
// clang-format on

namespace {

constexpr u32 WpcSignature = 0x435057FF;           // FF 57 50 43: 0xFF and "WPC"
constexpr u32 Wp4EncryptedSignature = 0x6161FFFE;  // FE FF 61 61
constexpr u8 WpProduct = 1;                        // the word processor's own files
constexpr u8 TypeDocument = 10;
constexpr u8 TypeGraphics = 22;
constexpr u8 TypeMacintosh = 44;
constexpr u8 TypeFarEast = 58;

struct WpFileType {
  u8 type;
  const char* name;
  bool endsRun;  // a file of this type is reported and the run ends: nothing could convert it
};

// Types 49-55 and 57 have no name.
constexpr WpFileType WpFileTypes[] = {
    {10, "WordPerfect Document", false},
    {11, "Dictionary file", false},
    {12, "Thesaurus file", false},
    {13, "Block", true},
    {14, "Rectangular Block", true},
    {15, "Column Block", true},
    {16, "Printer Resource file (.PRS)", false},
    {17, "Setup file", false},
    {18, "Reserved", false},
    {19, "Printer Resource file (.ALL)", false},
    {20, "Display Resource file (.DRS)", false},
    {21, "Overlay file", false},
    {22, "WordPerfect Graphics file", false},
    {23, "Hyphenation code module", false},
    {24, "Hyphenation data module", false},
    {25, "Macro Resource File", false},
    {26, "Graphics screen Driver", false},
    {27, "Hyphenation lex module", false},
    {28, "Printer Q codes (VAX/DG)", true},
    {29, "Spell code module word list", false},
    {30, "WP5.1 equation resource file", false},
    {31, "Reserved", false},
    {32, "VAX.SET", false},
    {33, "Spell code module rules", false},
    {34, "Dictionary rules", false},
    {35, "Reserved", false},
    {36, ".WPD files", true},
    {37, "Rhymer word file", false},
    {38, "Rhymer word file", false},
    {39, "Reserved", false},
    {40, "Reserved", false},
    {41, "WP5.1 ins file", true},
    {42, "Mouse driver for WP5.1", false},
    {43, "Unix setup for WP5.0", false},
    {44, "Macintosh WP2,3.x document", false},
    {45, "VAX file WP4.0 document", true},
    {46, "External spell code", false},
    {47, "External spell dictionary", false},
    {48, "Macintosh soft graphics", false},
    {56, "WPWin5.1 App Resource library", false},
    {58, "WP5.2 Far east", false},
};

const WpFileType* FindWpFileType(u8 type) {
  for (const WpFileType& entry : WpFileTypes) {
    if (entry.type == type) return &entry;
  }
  return nullptr;
}

// Until it is deciphered a protected document must say so, rather than pass for a version that no
// reader takes.
constexpr const char* ProtectedDocumentName = "Password-protected WordPerfect Document";

void WarnEncrypted() {
  PutMessageText(ThisRun().MessageStream, _("\nWarning: File seems to be encrypted. Conversion may not be possible!!"));
}

u16 MakeVersion(unsigned major, unsigned minor) { return static_cast<u16>((major << 8) | minor); }

}  // namespace

int CheckWpPrefix(ByteView& input, FormatInfo* record) {
  record->extension = "WP";
  record->readerName = "";
  ByteView header = input;
  u32 signature = header.LE32();
  const bool hasSignature = !header.Failed();
  u32 documentOffset = header.LE32();
  u8 product = header.U8();
  u8 type = header.U8();
  u8 major = header.U8();
  u8 minor = header.U8();
  u16 encryption = header.LE16();
  header.LE16();  // reserved

  // A 4.x file protected by a password has no header beyond its signature and checksum.
  if (hasSignature && signature == Wp4EncryptedSignature) {
    record->longName = "WP4.x enc";
    record->readerName = "WP4.x encrypted";
    record->version = MakeVersion(4, 1);
    return 4;
  }
  if (header.Failed() || signature != WpcSignature) return 0;

  if (const WpFileType* known = FindWpFileType(type)) {
    record->longName = known->name;
    if (known->endsRun) {
      record->endsRun = true;
      return 5;
    }
  }
  // A document area that the file does not hold means the header does not describe this file; a
  // reader that went there would find nothing to convert.
  bool areaInFile = documentOffset <= input.Size();
  unsigned versionWord = MakeVersion(major, minor);

  if (type == TypeGraphics) {
    record->readerName = record->extension = "WPG";
    record->version = MakeVersion(major, 0);
    if (encryption != 0 && ThisRun().MessageStream != nullptr) WarnEncrypted();
  }
  if (type == TypeMacintosh && major >= 1 && major <= 4) {
    if (!areaInFile) return 0;
    if (major == 1 && ThisRun().MessageStream != nullptr) {
      PutMessage(ThisRun().MessageStream,
                 _("\nWarning: Unknown MAC WP version 0x%x. Guessing WP%u.%u. EXPECT ERRORS!!! Please report."),
                 versionWord, 1U, unsigned{minor});
    }
    record->version = MakeVersion(major, minor);
    record->documentStart = documentOffset;
    record->readerName = encryption != 0 ? "WP3.x encrypted" : "WP3.x";
    if (encryption != 0) record->longName = ProtectedDocumentName;
    if (encryption != 0 && Setting().Verbosity > 0 && ThisRun().MessageStream != nullptr) WarnEncrypted();
    return major;
  }

  if (product == WpProduct && type == TypeFarEast) {
    if (!areaInFile) return 0;
    record->documentStart = documentOffset;
    record->version = MakeVersion(5, minor);
    record->readerName = "WP5.FarEast";
  } else if (product == WpProduct && type == TypeDocument) {
    if (!areaInFile) return 0;
    record->documentStart = documentOffset;
    if (major == 0) {
      record->version = MakeVersion(5, minor);
      record->readerName = encryption != 0 ? "WP5.x encrypted" : "WP5.x";
    } else if (major == 2) {
      // Version 7 kept the 6.x major number and counts its minor on from 2.
      record->version = minor > 1 ? MakeVersion(7, minor - 2U) : MakeVersion(6, minor);
      record->readerName = encryption != 0 ? "WP6.x encrypted" : "WP6.x";
      if (encryption != 0 && ThisRun().MessageStream != nullptr) WarnEncrypted();
    } else {
      record->version = MakeVersion(major + 5U, minor);
      record->readerName = "WP6.x";
      if (ThisRun().MessageStream != nullptr) {
        PutMessage(ThisRun().MessageStream,
                   _("\nWarning: Unknown WP version 0x%x. Guessing WP%u.%u. EXPECT ERRORS!!! Please report."),
                   versionWord, major + 5U, unsigned{minor});
        if (encryption != 0) WarnEncrypted();
      }
    }
  }
  if (std::strstr(record->readerName, " encrypted") != nullptr) record->longName = ProtectedDocumentName;
  // Every file with the header scores, readable or not: one that no reader takes is then reported
  // as an unsupported format rather than guessed at by the weaker checks.
  return 5;
}

namespace {
// The first copy of the code in the bytes, or null. The search may run through the whole file (a
// text in which the code stands once): the memory of what it passed is given back a stretch at a
// time, so that a long file takes no more than a short one.
const u8* FindCode(std::span<const u8> bytes, u8 code) {
  constexpr std::size_t Stretch = std::size_t{1} << 20;
  const MappedInput* pages = ThisRun().DetectionInput;
  for (std::size_t from = 0; from < bytes.size(); from += Stretch) {
    const std::size_t count = std::min(Stretch, bytes.size() - from);
    if (const void* found = std::memchr(bytes.data() + from, code, count)) return static_cast<const u8*>(found);
    if (pages != nullptr) pages->GiveBack(bytes.data() + from, bytes.data() + from + count);
  }
  return nullptr;
}

// Whether the bytes are whole UTF-8 characters of text: no control character but blanks and line
// ends.
bool ReadsAsUtf8Text(ByteView bytes) {
  if (bytes.Failed()) return false;
  CharReader text(bytes, TextEncoding::Utf8);
  for (i32 c = text.Next(); c >= 0; c = text.Next()) {
    const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
    if (control && c != '\t' && c != '\n' && c != '\r' && c != '\f') return false;
  }
  return text.MalformedCount() == 0;
}
}  // namespace

int CountWpCodes(ByteView bytes, const u8 (&lengths)[64]) {
  constexpr int MaxCodes = 512;
  int sum = 0;
  for (int count = 0; count < MaxCodes && !bytes.AtEnd(); ++count) {
    const u8 code = bytes.U8();
    if (code < 0xC0) continue;
    int length = lengths[code - 0xC0];
    if (length <= 1) {
      // A group without fixed length runs to the next copy of its code.
      const std::span<const u8> rest = bytes.Rest().Bytes();
      const u8* end = FindCode(rest, code);
      if (end == nullptr) return 0;
      bytes.Skip(static_cast<u64>(end - rest.data()) + 1);
      continue;
    }
    // A group of nothing but copies of its code says little. A group cut short by the end of the
    // file is malformed: its closing code is missing.
    std::span<const u8> data = bytes.Rest().Bytes().first(std::min<u64>(bytes.Remaining(), length - 2));
    bool hasData = std::any_of(data.begin(), data.end(), [code](u8 c) { return c != code; });
    // Text in UTF-8 is full of such "groups": the codes are its lead bytes, and a letter's lead
    // byte comes back a few characters on (three umlauts are C3 84 C3 96 C3 9C). A group whose
    // code and data read as whole UTF-8 characters of text is no evidence; the groups of a real
    // document hold numbers, which break UTF-8 at once.
    if (hasData && ReadsAsUtf8Text(bytes.Sub(bytes.Position() - 1, length - 1))) hasData = false;
    if (!bytes.Skip(length - 2) || bytes.U8() != code || bytes.Failed()) return 0;
    if (hasData) ++sum;
    // Enough evidence once a code turns up that the two versions size differently: the count is
    // then meant for one of them only.
    if (sum > 2 && Wp4GroupLengths[code - 0xC0] != Wp1GroupLengths[code - 0xC0]) break;
  }
  return sum;
}

namespace {
// A file with the header is the header check's: a Macintosh document scores only its major version,
// which a count of well-formed groups in its resource fork or text could beat.
bool HasWpcSignature(const ByteView& input) {
  ByteView signature = input.Sub(0, 4);
  return signature.LE32() == WpcSignature && !signature.Failed();
}
}  // namespace

int CheckWp4(ByteView& input, FormatInfo* record) {
  record->longName = "Word Perfect";
  record->readerName = "WP4.x";
  record->extension = "WP";
  record->version = MakeVersion(4, 0);
  return HasWpcSignature(input) ? 0 : CountWpCodes(input, Wp4GroupLengths);
}

int CheckWp1(ByteView& input, FormatInfo* record) {
  record->longName = "Word Perfect";
  record->readerName = "WP1.x";
  record->extension = "WP";
  record->version = MakeVersion(1, 0);
  return HasWpcSignature(input) ? 0 : CountWpCodes(input, Wp1GroupLengths);
}
