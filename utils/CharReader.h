#pragma once
// Characters out of bytes, one at a time: UTF-8, UTF-16 in either byte order, or single bytes (whose
// meaning a code page gives, text/TextCharset.h). The bytes are owned elsewhere and nothing is
// allocated per character.
//
// Malformed input never ends the text, nor shows up in it: each malformed sequence is stepped over,
// counted and its offset kept, and the character after it is given. What is malformed, and how far
// the step goes:
// - UTF-8 (strict: four bytes at most, no overlong form, no surrogate, nothing above 0x10FFFF): a
//   byte that cannot begin a character (0x80-0xC1, 0xF5-0xFF) is stepped over alone; a sequence
//   broken by a byte that cannot continue it, or cut by the end of the bytes, is stepped over as far
//   as it was right, so that the breaking byte begins the next character (C3 41 gives one malformed
//   sequence, then "A"). An overlong form, an encoded surrogate or a value above 0x10FFFF is
//   malformed from its first byte on (C0 and C1 begin nothing; after E0, ED, F0 and F4 the second
//   byte rules it out): E0 80 80 is three malformed sequences.
// - UTF-16: a high surrogate not followed by a low one is stepped over alone (2 bytes), and so is a
//   low surrogate that follows none; a last byte without its partner is one malformed sequence. A
//   surrogate pair gives the one character above 0xFFFF that it stands for.
// - Single bytes: every byte is a character.
// A byte-order mark is a character like any other (0xFEFF; 0xFFFE for a mark of the other order):
// the reader that knows it skips it.
//
// Unicode text gives a character and the combining diacritical marks after it that compose with it
// as the one composed character (Unicode's NFC: "e" and U+0301 are "é"), for every reader at once.
#include <cstddef>
#include <span>

#include "utils/ByteView.h"
#include "utils/typedfs.h"

class MappedInput;

enum class TextEncoding : u8 { SingleByte, Utf8, Utf16LE, Utf16BE };

class CharReader {
 public:
  CharReader() = default;
  CharReader(ByteView bytes, TextEncoding encoding) : bytes_(bytes), encoding_(encoding) {}

  // The next character: the byte for single bytes, else the Unicode scalar value; -1 at the end.
  i32 Next() {
    const bool oneByte =
        encoding_ == TextEncoding::SingleByte || (encoding_ == TextEncoding::Utf8 && bytes_.Peek() < 0x80);
    const i32 c = oneByte && !bytes_.AtEnd() ? bytes_.U8() : NextDecoded();
    return encoding_ != TextEncoding::SingleByte && MarkMayFollow() ? ComposeMarks(c) : c;
  }

  // From the next character on, the bytes are read in this encoding.
  void SetEncoding(TextEncoding encoding) { encoding_ = encoding; }
  TextEncoding Encoding() const { return encoding_; }

  // The offset of the next byte to read in the view (plus Bytes().Origin() for the offset in the
  // file the view was cut from).
  u64 Position() const { return bytes_.Position(); }
  bool AtEnd() const { return bytes_.AtEnd(); }
  // The malformed sequences stepped over so far, and the offset of the last one.
  u64 MalformedCount() const { return malformed_; }
  u64 LastMalformedAt() const { return lastMalformedAt_; }

  // The cursor, for a caller that reads some of the text byte by byte between characters (the
  // markup of a document whose text is UTF-8); the next character is read from where it stands.
  ByteView& Bytes() { return bytes_; }

 private:
  i32 NextDecoded();
  // Whether the next bytes may hold a combining diacritical mark (U+0300-U+036F): a look at a byte
  // or two that rules out nearly every other character.
  bool MarkMayFollow() const {
    const std::span<const u8> rest = bytes_.Bytes().subspan(static_cast<std::size_t>(bytes_.Position()));
    switch (encoding_) {
      case TextEncoding::Utf8: return rest.size() >= 2 && (rest[0] == 0xCC || rest[0] == 0xCD);
      case TextEncoding::Utf16LE: return rest.size() >= 2 && rest[1] == 0x03;
      case TextEncoding::Utf16BE: return rest.size() >= 2 && rest[0] == 0x03;
      case TextEncoding::SingleByte: return false;
    }
    return false;
  }
  // The combining diacritical mark that the next two bytes hold, -1 when they hold none.
  i32 PeekMark() const;
  // c with the marks after it that compose with it.
  i32 ComposeMarks(i32 c);
  i32 NextUtf8();
  i32 NextUtf16(bool bigEndian);
  void Malformed(u64 at, u64 length);

  ByteView bytes_;
  TextEncoding encoding_ = TextEncoding::SingleByte;
  u64 malformed_ = 0;
  u64 lastMalformedAt_ = 0;
};

// Whether the bytes read as UTF-8 with nothing malformed and at least one character beyond ASCII,
// judged on about their first limit bytes: what text that names no encoding is taken to be UTF-8 by
// (plain ASCII tells nothing). A NUL character counts against it unless allowed. A scan of a whole
// document, far ahead of its walk, gives back the pages of the input (pages) it has passed.
bool LooksLikeUtf8(ByteView bytes, u64 limit, bool nulAllowed, const MappedInput* pages = nullptr);

// The number of ASCII bytes the view holds from its cursor on, up to the first byte beyond ASCII
// (all of them when there is none), looked at eight at a time: every encoding of a document reads
// them alike, so a scan for what the others tell may begin after them. A scan of a whole document
// gives back the pages of the input (pages) it has passed, as LooksLikeUtf8 does.
u64 AsciiSpan(ByteView bytes, const MappedInput* pages = nullptr);
