#pragma once
// The character set of a text: how its bytes become characters (utils/CharReader.h) and the
// converter that turns those characters into internal codes. The two are chosen together, from the
// name a document gives (an HTML meta charset, an XML declaration's encoding) or for Unicode text.
#include "utils/CharReader.h"
#include "utils/DynString.h"

class CharsetConverter;

struct TextCharset {
  TextEncoding Encoding = TextEncoding::SingleByte;
  // Never null once chosen: the identity converter "dummy" stands for a name without a table.
  CharsetConverter* Converter = nullptr;
  // The converter's name that was looked up, for the message that it is not there.
  DynString ConverterName;

  // Whether the converter converts anything (the identity converter does not).
  bool Known() const;
};

// The character set of a name. Blanks around the name are dropped, and charset names are told apart
// whatever their case, as documents write them in either: "utf-8" or "utf8" is UTF-8 through
// "unicodeTOinternal"; any other name gives single bytes through the converter "<name>TOinternal",
// the name lower-cased, "iso-8859-" written "iso_8859_" and "windows-125" written "cp125"
// ("ISO-8859-2" gives "iso_8859_2TOinternal", "windows-1250" "cp1250TOinternal").
TextCharset CharsetByName(const char* name);

// Unicode text in one of its encodings, through "unicodeTOinternal".
TextCharset UnicodeCharset(TextEncoding encoding);
