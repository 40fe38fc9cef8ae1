// What the tables say about known characters, and properties that hold for every entry.
#include <gtest/gtest.h>

#include "charsets/CharsetConverter.h"
#include "charsets/InternalChar.h"

namespace {

// Registers the tables on every call, which adds nothing after the first, so each test can run
// alone. The check catches a misspelt name, for which lookup returns the identity converter with
// its count of 0. It does not stop the test: the identity converter is still returned and used.
CharsetConverter* Converter(const char* name) {
  InitCharsetTables();
  RegisterCodePageTables();
  CharsetConverter* converter = GetCharsetConverter(name);
  EXPECT_NE(converter->CodeCount(), 0) << name << " is not registered";
  return converter;
}

// Only the low 16 bits of code survive the cast, so a case above 0xFFFF would test another code
// unnoticed.
u16 Convert(const char* name, int code) { return Converter(name)->ConvertCode(static_cast<u16>(code)); }

// Builds a source code with the set in the high byte: (1, 26) gives 282, or 0x11A. The character
// must stay below 256 or it spills into the next set.
int WpChar(int set, int character) { return set * 256 + character; }

// Tables held to the rule that printable ASCII keeps its value and control codes give 0.
// wp4aTOinternal would break it, as it reads 0x0A as 0x1F1.
const char* const ByteTables[] = {
    "kamTOinternal",        "iso_8859_1TOinternal", "iso_8859_2TOinternal", "iso_8859_3TOinternal",
    "iso_8859_4TOinternal", "iso_8859_5TOinternal", "iso_8859_6TOinternal", "iso_8859_7TOinternal",
    "iso_8859_8TOinternal", "iso_8859_9TOinternal", "iso_8859_10TOinternal", "cp852TOinternal",
    "cp1250TOinternal",     "cp1251TOinternal",     "cp1252TOinternal",     "cp1253TOinternal",
    "cp1254TOinternal",     "cp1255TOinternal",     "cp1256TOinternal",     "cp1276TOinternal",
    "koi8csTOinternal",     "koi8_rTOinternal",
};

// Tables whose results are internal codes and so must stay below InternalCharCount. The internalTO
// tables run the other way and do not fit here: internalTOunicode gives 0x22C3 for 0x618.
const char* const ToInternalTables[] = {
    "wp4aTOinternal",       "wp5TOinternal",        "wp5_czTOinternal",     "wp6TOinternal",
    "kamTOinternal",        "iso_8859_1TOinternal", "iso_8859_2TOinternal", "iso_8859_3TOinternal",
    "iso_8859_4TOinternal", "iso_8859_5TOinternal", "iso_8859_6TOinternal", "iso_8859_7TOinternal",
    "iso_8859_8TOinternal", "iso_8859_9TOinternal", "iso_8859_10TOinternal", "cp852TOinternal",
    "cp1250TOinternal",     "cp1251TOinternal",     "cp1252TOinternal",     "cp1253TOinternal",
    "cp1254TOinternal",     "cp1255TOinternal",     "cp1256TOinternal",     "cp1276TOinternal",
    "koi8csTOinternal",     "koi8_rTOinternal",     "unicodeTOinternal",
};

// A row holds a source code and the value its table must return, 0 meaning no mapping. For the
// internalTO tables the source is an internal code and the result a byte or a Unicode value. One
// character can differ by table: the en dash is 0x4EB from byte 0x96 of cp1252, but 0x2D, the
// hyphen, from Unicode 0x2013. The wp6 rows (14, 55) and (14, 56) straddle the table's end: 14 *
// 256 + 55 is 3639, the last of 3640 entries.
TEST(CharsetTablesTest, KnownCharacters) {
  struct Case {
    const char* table;
    int code;
    int expected;
    const char* what;
  } cases[] = {
      {"wp5TOinternal", WpChar(1, 26), 0x8A, "A acute"},
      {"wp5TOinternal", WpChar(1, 24), 0x45C, "dotless i"},
      {"wp5TOinternal", WpChar(11, 5), 0, "the Japanese set maps nothing"},
      {"wp5TOinternal", WpChar(12, 5), 0x6ED, "user symbol 5"},
      {"wp5TOinternal", WpChar(0, 0x0A), 0x0A, "control codes stay themselves"},
      {"wp6TOinternal", WpChar(1, 26), 0x8A, "A acute"},
      {"wp6TOinternal", WpChar(1, 27), 0x8B, "a acute"},
      {"wp6TOinternal", WpChar(1, 24), 0x102, "kra"},
      {"wp6TOinternal", WpChar(6, 20), 0x523, "not sign"},
      {"wp6TOinternal", WpChar(5, 0), 0x503, "card suit"},
      {"wp5TOinternal", WpChar(5, 0), 0x26B, "heart dingbat"},
      {"wp6TOinternal", WpChar(13, 60), 0x420, "Arabic letter, first form"},
      {"wp6TOinternal", WpChar(13, 63), 0x420, "Arabic letter, last form"},
      {"wp6TOinternal", WpChar(14, 55), 0x420, "last entry"},
      {"internalTOcp1276", 0x41, 0x41, "A in the standard encoding"},
      {"internalTOcp1276", 0x4EB, 0xB1, "en dash"},
      {"internalTOcp1276", 0x4F4, 0xAE, "fi ligature"},
      {"internalTOcp1276", 0x27, 0x27, "apostrophe keeps its byte"},
      {"internalTOcp1276", 0x6E8, 0, "user symbols have no glyph"},
      {"internalTOcp1276", 0x64C, 0, "Greek is for the Symbol font"},
      {"internalTOsymbol", 0x64C, 0x41, "Alpha"},
      {"internalTOsymbol", 0x64D, 0x61, "alpha"},
      {"internalTOsymbol", 0x532, 0xF2, "integral"},
      {"internalTOsymbol", 0x522, 0xA5, "infinity"},
      {"internalTOsymbol", 0x41, 0, "no Latin letters in the Symbol font"},
      {"internalTOsymbol", 0x7A, 0, "no Latin letters in the Symbol font"},
      {"wp6TOinternal", WpChar(14, 56), 0, "beyond the table"},
      {"wp6TOinternal", WpChar(12, 255), 0x7E7, "user symbol 255"},
      {"wp5_czTOinternal", WpChar(4, 14), 0xCE, "c caron under keybcs"},
      {"wp5_czTOinternal", WpChar(1, 26), 0, "not in the Czech sets"},
      {"wp5_czTOinternal", WpChar(3, 26), 0x5BD, "square root"},
      {"wp4aTOinternal", 0x0A, 0x1F1, "inverse circle"},
      {"wp4aTOinternal", 0x01, 0x1EA, "smiley"},
      {"wp4aTOinternal", 0xE1, 0x89, "sharp s of code page 437"},
      {"wp4aTOinternal", 0x80, 0xCD, "C caron of Kamenicky"},
      {"wp4aTOinternal", 255, 0, "255 entries"},
      {"kamTOinternal", 0x8F, 0x8A, "A acute"},
      {"kamTOinternal", 0xF4, 0x5BB, "integral top"},
      {"koi8csTOinternal", 0xC1, 0x8B, "a acute"},
      {"koi8csTOinternal", 0xC3, 0xCE, "c caron"},
      {"koi8csTOinternal", 0xE3, 0xCD, "C caron"},
      {"cp1250TOinternal", 0xE8, 0xCE, "c caron"},
      {"iso_8859_2TOinternal", 0xE8, 0xCE, "c caron"},
      {"iso_8859_2TOinternal", 0xA2, 0x45B, "breve"},
      {"iso_8859_2TOinternal", 0x85, 0, "C1 controls are not text"},
      {"cp1252TOinternal", 0xC9, 0x98, "E acute"},
      {"cp1252TOinternal", 0x80, 0x1DA, "euro"},
      {"cp1252TOinternal", 0x96, 0x4EB, "en dash"},
      {"cp1252TOinternal", 0x85, 0x4F6, "ellipsis"},
      {"cp1252TOinternal", 0x8B, 0x1CE, "single left guillemet"},
      {"cp1250TOinternal", 0x85, 0x4F6, "ellipsis"},
      {"iso_8859_7TOinternal", 0xC1, 0x64C, "Alpha"},
      {"iso_8859_7TOinternal", 0xE1, 0x64D, "alpha"},
      {"iso_8859_7TOinternal", 0xD3, 0x670, "Sigma"},
      {"iso_8859_7TOinternal", 0xD2, 0, "undefined in ISO 8859-7"},
      {"iso_8859_7TOinternal", 0xAF, 0x4EC, "horizontal bar as em dash"},
      {"iso_8859_6TOinternal", 0xF2, 0, "beyond 242 entries"},
      {"iso_8859_6TOinternal", 0xC7, 0x41E, "alef"},
      {"cp1251TOinternal", 0xC0, 0x365, "Cyrillic A"},
      {"koi8_rTOinternal", 0xE1, 0x365, "Cyrillic A"},
      {"cp1276TOinternal", 0xAE, 0x4F4, "fi ligature"},
      {"cp1276TOinternal", 0xA3, 0, "pound sign left unmapped"},
      {"cp1276TOinternal", 0xCF, 0x459, "caron"},
      {"unicodeTOinternal", 0x00C9, 0x98, "E acute"},
      {"unicodeTOinternal", 0x0410, 0x365, "Cyrillic A"},
      {"unicodeTOinternal", 0x00A1, 0x1BD, "inverted exclamation"},
      {"unicodeTOinternal", 0x00A0, 0x4C2, "no-break space"},
      {"unicodeTOinternal", 0x02C7, 0x459, "caron"},
      {"unicodeTOinternal", 0x2013, 0x2D, "en dash reads as the hyphen"},
      {"unicodeTOinternal", 0x2014, 0x4EC, "em dash"},
      {"unicodeTOinternal", 0x2122, 0x1D2, "trade mark"},
      {"unicodeTOinternal", 0x002D, 0x2D, "lowest of the codes that share a value"},
      {"unicodeTOinternal", 0x0392, 0x64E, "Beta"},
      {"unicodeTOinternal", 0x0093, 0x1CD, "C1 read as cp1252"},
      {"unicodeTOinternal", 0x0700, 0, "absent page"},
      {"unicodeTOinternal", 0xFF21, 0, "page beyond the table"},
      {"internalTOunicode", 0x8A, 0xC1, "A acute"},
      {"internalTOunicode", 0x9E, 0xC8, "E grave"},
      {"internalTOunicode", 0x2C6, 0xB0, "degree"},
      {"internalTOunicode", 0x1C4, 0xBA, "masculine ordinal"},
      {"internalTOunicode", 0x4EB, 0, "en dash keeps its LaTeX form"},
      {"internalTOunicode", 0x6E7, 0x461, "Cyrillic omega"},
      {"internalTOunicode", 0x6E8, 0, "user symbols have no Unicode value"},
  };
  for (const Case& c : cases) {
    // EXPECT lets the remaining rows run after a mismatch. A wrong table name also brings
    // Converter's own failure.
    EXPECT_EQ(Convert(c.table, c.code), c.expected) << c.table << " 0x" << std::hex << c.code << ": " << c.what;
  }
}

// Entries that once lost or corrupted characters.
TEST(CharsetTablesTest, MendedEntries) {
  // Some rows pin both directions and must change together: 0x618 is written as 0x22C3, and 0x22C3
  // is read as 0x618. Reading accepts more than writing may produce: private-use 0xF0A1 is valid
  // input, while NoPrivateUseInUnicodeOutput bars such values from output.
  struct Case {
    const char* table;
    int code;
    int expected;
    const char* what;
  } cases[] = {
      {"internalTOunicode", 0x618, 0x22C3, "bigcup is the n-ary union"},
      {"internalTOunicode", 0x619, 0x22C2, "bigcap is the n-ary intersection"},
      {"internalTOunicode", 0x518, 0x2223, "mid"},
      {"internalTOunicode", 0x1F9, 0, "clock has no equal: LaTeX form"},
      {"unicodeTOinternal", 0x22C3, 0x618, "n-ary union"},
      {"unicodeTOinternal", 0x128A, 0, "Ethiopic letters are not math"},
      {"unicodeTOinternal", 0xF0A1, 0x1D0, "symbol-font private use still read"},
      {"unicodeTOinternal", 0x02D8, 0x45B, "breve, not the cent sign"},
      {"unicodeTOinternal", 0x02D9, 0x457, "dot above, not y diaeresis"},
      {"unicodeTOinternal", 0x02DB, 0x88, "ogonek, not superscript two"},
      {"unicodeTOinternal", 0x02DD, 0x87, "double acute, not one half"},
      {"unicodeTOinternal", 0x0153, 0x494, "oe ligature"},
      {"cp1252TOinternal", 0xDF, 0x89, "sharp s"},
      {"cp1254TOinternal", 0xDF, 0x89, "sharp s"},
      {"cp1250TOinternal", 0xF5, 0x492, "o double acute"},
      {"cp1250TOinternal", 0x80, 0x1DA, "euro"},
      {"cp1251TOinternal", 0x8A, 0x3B5, "Cyrillic LJE"},
      {"iso_8859_10TOinternal", 0xD8, 0xBF, "O stroke"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Convert(c.table, c.code), c.expected) << c.table << " 0x" << std::hex << c.code << ": " << c.what;
  }
}

TEST(CharsetTablesTest, ByteTablesKeepAsciiAndDropControls) {
  for (const char* name : ByteTables) {
    // Control codes give 0 here, unlike in wp5TOinternal, where 0x0A stays 0x0A.
    for (int b = 0; b < 0x20; ++b) EXPECT_EQ(Convert(name, b), 0) << name << " 0x" << std::hex << b;
    // 0x7F is outside the identity range; it counts as a control code and is checked below.
    for (int b = 0x20; b < 0x7F; ++b) EXPECT_EQ(Convert(name, b), b) << name << " 0x" << std::hex << b;
    EXPECT_EQ(Convert(name, 0x7F), 0) << name;
  }
}

TEST(CharsetTablesTest, EveryEntryIsAnInternalCode) {
  for (const char* name : ToInternalTables) {
    // Looked up once per table, since Convert would repeat registration and lookup for each of the
    // 65536 codes.
    CharsetConverter* converter = Converter(name);
    // Codes past a table's end are covered too; they give 0, which is within the limit.
    for (int code = 0; code < 0x10000; ++code) {
      // The first bad entry ends the whole test, so a faulty table prints one failure instead of
      // thousands, but the tables after it go unchecked in that run.
      ASSERT_LT(converter->ConvertCode(static_cast<u16>(code)), InternalCharCount) << name << " 0x" << std::hex << code;
    }
  }
}

// UTF-8 output must never carry a private-use value as if it were a character.
TEST(CharsetTablesTest, NoPrivateUseInUnicodeOutput) {
  CharsetConverter* toUnicode = Converter("internalTOunicode");
  // Runs beyond the table's 1768 entries to take in the user symbols, which start at 0x6E8 and
  // have no entry.
  for (int code = 0; code < InternalCharCount; ++code) {
    u16 value = toUnicode->ConvertCode(static_cast<u16>(code));
    // The bounds are the first and last code of the private-use area, both included. std::hex
    // stays in force, so value is printed in hexadecimal as well.
    EXPECT_FALSE(value >= 0xE000 && value <= 0xF8FF) << "code 0x" << std::hex << code << " gives U+" << value;
  }
}

// Reading back what UTF-8 output wrote gives the same character again.
TEST(CharsetTablesTest, UnicodeRoundTrip) {
  CharsetConverter* toUnicode = Converter("internalTOunicode");
  CharsetConverter* fromUnicode = Converter("unicodeTOinternal");
  for (int code = 0; code < InternalCharCount; ++code) {
    u16 value = toUnicode->ConvertCode(static_cast<u16>(code));
    // 0 means that the code has no Unicode value, as with 0x4EB, so there is nothing to read back.
    if (value == 0) continue;
    u16 back = fromUnicode->ConvertCode(value);
    // Compares Unicode values, not code with back, since internal codes can share one value and
    // only one of them can be read back. For 0x618 the path is 0x22C3, then 0x618, then 0x22C3
    // again.
    EXPECT_EQ(toUnicode->ConvertCode(back), value) << "code 0x" << std::hex << code << " U+" << value;
  }
}

}  // namespace
