#pragma once
// Characters of a text in its character set, and the internal codes they stand for. The character
// set may change in the middle of the text (a declaration inside a document names it): the
// characters after the change are read and converted by the new one.
#include "charsets/CharsetConverter.h"
#include "text/TextCharset.h"
#include "utils/CharReader.h"

class TextReader : public CharReader {
 public:
  TextReader(ByteView bytes, const TextCharset& charset) : CharReader(bytes, charset.Encoding) { Select(charset); }

  void Select(const TextCharset& charset) {
    SetEncoding(charset.Encoding);
    converter_ = charset.Converter != nullptr ? charset.Converter : IdentityConverter();
  }
  // For CharToLatex, which converts the characters it is given through it.
  CharsetConverter* Converter() const { return converter_; }

  // The internal code of a character that Next gave, 0 when it has none. Converters take 16-bit
  // codes: a character above 0xFFFF has none, rather than that of its low 16 bits.
  u16 Internal(i32 c) const {
    return c >= 0 && c <= 0xFFFF ? converter_->ConvertCode(static_cast<u16>(c)) : 0;
  }

 private:
  CharsetConverter* converter_ = nullptr;
};
