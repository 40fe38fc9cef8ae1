#pragma once
// Builds MathType (MTEF) equations for tests from readable calls: the header of the version, then
// records in the form of that version (MTEF 2 to 4: tag and options in one byte; MTEF 5: in two;
// MTEF 2 and 4 characters are one byte, MTEF 3 and 5 characters a word).
#include <string>
#include <string_view>

#include "utils/typedfs.h"

class MtefWriter {
 public:
  enum : u8 { End_ = 0, LineTag = 1, CharTag = 2, TmplTag = 3, PileTag = 4, MatrixTag = 5, EmbellTag = 6 };
  enum : u8 { Full = 10, Sub = 11, Sub2 = 12, Sym = 13, SubSym = 14, Color = 15 };
  static constexpr u8 Variable = 0x83;  // the typeface of variables
  static constexpr u8 Function = 0x82;  // of function names

  explicit MtefWriter(int version) : version_(version) {
    bytes_ += static_cast<char>(version);
    if (version >= 5) {
      bytes_ += std::string("\x01\x00\x06\x07", 4) + "DSMT6" + std::string(2, '\0');
    } else {
      bytes_ += std::string("\x01\x01\x03\x0A", 4);
    }
  }

  // The platform the equation says it was written on: 0 the Macintosh, 1 Windows.
  MtefWriter& Platform(u8 platform) {
    bytes_[1] = static_cast<char>(platform);
    return *this;
  }
  // A record's tag and options, and the nudge that Nudged announced.
  MtefWriter& Record(u8 tag, u8 options = 0) {
    if (!nudge_.empty()) options |= 0x08;
    if (version_ >= 5) {
      bytes_ += static_cast<char>(tag);
      if (tag >= LineTag && tag <= EmbellTag) bytes_ += static_cast<char>(options);
    } else {
      bytes_ += static_cast<char>(tag | options << 4);
    }
    bytes_ += nudge_;
    nudge_.clear();
    return *this;
  }
  // Moves the next record: two bytes offset by 128 when both fit, else 128, 128 and two words.
  MtefWriter& Nudged(int dx, int dy) {
    if (dx >= -128 && dx < 128 && dy >= -128 && dy < 128 && !(dx == 0 && dy == 0)) {
      nudge_ = {static_cast<char>(dx + 128), static_cast<char>(dy + 128)};
    } else {
      nudge_ = "\x80\x80";
      for (int value : {dx, dy}) {
        nudge_ += static_cast<char>(value & 0xFF);
        nudge_ += static_cast<char>((value >> 8) & 0xFF);
      }
    }
    return *this;
  }
  // A FONT record (MTEF 2 and 3): the explicit typeface it defines, its style and its name.
  MtefWriter& Font(u8 typeface, u8 style, const std::string& name) {
    bytes_ += {8, static_cast<char>(typeface), static_cast<char>(style)};
    bytes_ += name;
    bytes_ += '\0';
    return *this;
  }
  MtefWriter& Line() { return Record(LineTag); }
  MtefWriter& EmptyLine() { return Record(LineTag, 1); }
  MtefWriter& End() { return Record(End_); }
  MtefWriter& Size(u8 tag) { return Record(tag); }
  MtefWriter& Char(u16 code, u8 typeface = Variable, u8 options = 0) {
    Record(CharTag, options);
    bytes_ += static_cast<char>(typeface);
    if (version_ <= 2 || version_ == 4) {
      bytes_ += static_cast<char>(code & 0xFF);
    } else {
      Word(code);
    }
    return *this;
  }
  // One character record for each letter.
  MtefWriter& Text(std::string_view letters, u8 typeface = Variable) {
    for (char c : letters) Char(static_cast<u8>(c), typeface);
    return *this;
  }
  // A line holding the letters, closed.
  MtefWriter& LineOf(std::string_view letters) { return Line().Text(letters).End(); }
  MtefWriter& Tmpl(u8 selector, u8 variation, u8 templateOptions = 0) {
    Record(TmplTag);
    bytes_ += static_cast<char>(selector);
    bytes_ += static_cast<char>(variation);
    bytes_ += static_cast<char>(templateOptions);
    return *this;
  }
  MtefWriter& Embell(u8 number) {
    Record(EmbellTag);
    bytes_ += static_cast<char>(number);
    return *this;
  }
  MtefWriter& Pile(u8 alignment, u8 options = 0) {
    Record(PileTag, options);
    bytes_ += static_cast<char>(alignment);
    bytes_ += '\x01';
    return *this;
  }
  // partitions: the row and then the column line bytes.
  MtefWriter& Matrix(u8 justification, u8 rows, u8 columns, const std::string& partitions) {
    Record(MatrixTag);
    bytes_ += std::string{'\x01', static_cast<char>(justification), '\x01', static_cast<char>(rows),
                          static_cast<char>(columns)};
    bytes_ += partitions;
    return *this;
  }
  MtefWriter& Raw(const std::string& bytes) {
    bytes_ += bytes;
    return *this;
  }
  MtefWriter& Word(u16 value) {
    bytes_ += static_cast<char>(value & 0xFF);
    bytes_ += static_cast<char>(value >> 8);
    return *this;
  }

  const std::string& Data() const { return bytes_; }
  // The data behind the 28-byte header of an "Equation Native" stream.
  std::string Stream() const {
    std::string header;
    auto le = [&header](u32 value, int bytes) {
      for (int i = 0; i < bytes; ++i) header += static_cast<char>(value >> (8 * i) & 0xFF);
    };
    le(28, 2);
    le(0x00020000, 4);
    le(0xC1C0, 2);
    le(static_cast<u32>(bytes_.size()), 4);
    header += std::string(16, '\0');
    return header + bytes_;
  }

 private:
  int version_;
  std::string bytes_;
  std::string nudge_;
};
