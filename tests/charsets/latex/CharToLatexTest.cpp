#include "charsets/latex/CharToLatex.h"

// The character conversion: its four steps, the user-defined symbols, the raw bytes of the output code
// pages and the fixed texts.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "tests/support/BoundReader.h"
#include "charsets/latex/CharForms.h"
#include "charsets/CharsetConverter.h"
#include "charsets/CharsetTables.h"
#include "core/DocumentReader.h"
#include "charsets/InternalChar.h"
#include "tests/support/PackageStates.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "tests/support/TempFile.h"

namespace {

class TestReader : public DocumentReader {
 public:
  int ConvertFirstPass() override { return 0; }
};

constexpr const char* Unconverted = " \\mbox{-?-} ";

// Default settings, the code-page converters registered, a reader whose warnings are kept, and the
// unconverted-character counter as it stood at the start.
class CharToLatexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettings();
    InitCharsetTables();
    RegisterCodePageTables();
    reader.MessageOut = messages.get();
    countAtStart = ThisRun().UnconvertedCharCount;
    ThisRun().UnsetUserSymbols = {};
  }
  void TearDown() override { ResetSettings(); }

  std::string Convert(int code, CharsetConverter* converter = nullptr) {
    return CharToLatex(static_cast<u16>(code), &reader, converter).Text();
  }
  int Counted() const { return ThisRun().UnconvertedCharCount - countAtStart; }
  std::string Messages() const { return messages.Contents(); }

  // Chooses UTF-8 output as -cp-UTF8 does.
  void OutputUtf8Chosen() {
    ThisRun().OutputCodePage = OutputUtf8;
    EditSettings().OutputCharset = GetCharsetConverter("internalTOunicode");
    ASSERT_NE(EditSettings().OutputCharset->CodeCount(), 0);
  }

  TempFile messages;
  TestReader reader;
  int countAtStart = 0;
};

TEST_F(CharToLatexTest, CodesWithoutAnyForm) {
  struct Case {
    int code;
    int counted;
    const char* what;
  } cases[] = {
      {0, 1, "no character at all"},
      {0x3C7, 1, "an ordinary code whose rule has no form"},
      {0x7E8, 0, "one past the last code"},
      {0xFFFF, 0, "far beyond the codes"},
  };
  for (const Case& c : cases) {
    countAtStart = ThisRun().UnconvertedCharCount;
    EXPECT_EQ(Convert(c.code), Unconverted) << c.what;
    EXPECT_EQ(Counted(), c.counted) << c.what;
  }
}

TEST_F(CharToLatexTest, InputConverterComesFirst) {
  // Source code 0 and 3 have no mapping; 1 is an ordinary code, 2 a fixed text, 4 a user symbol.
  const u16 table[] = {0, 0x41, 0x450, 0, 0x6E8 + 5};
  CharsetTable16 input("test-input", static_cast<u16>(std::size(table)), table);
  struct Case {
    int code;
    const char* expected;
    int counted;
  } cases[] = {
      {1, "A", 0},
      {2, "\\^{}", 0},
      {3, Unconverted, 0},  // the input code page has nothing there: not counted
      {9, Unconverted, 0},  // beyond the table
      {4, Unconverted, 1},  // user symbol 5 without -CurrentFontSet
  };
  for (const Case& c : cases) {
    countAtStart = ThisRun().UnconvertedCharCount;
    EXPECT_EQ(Convert(c.code, &input), c.expected) << c.code;
    EXPECT_EQ(Counted(), c.counted) << c.code;
  }
}

// A document set in a font of user symbols holds one for nearly every character, and a hundred
// different ones: the first is warned about, and every character counted.
TEST_F(CharToLatexTest, UserSymbolWithoutFontSetWarnsOnceAndCountsEveryCharacter) {
  for (int symbol : {5, 5, 200, 5, 200, 17}) EXPECT_EQ(Convert(FirstUserSymbol + symbol), Unconverted);
  EXPECT_EQ(Counted(), 6);
  EXPECT_EQ(ThisRun().UnsetUserSymbols.characters, 6);
  EXPECT_EQ(Messages(), "\nWarning: Please define /CurrentFontSet for user symbol 5!");
}

TEST_F(CharToLatexTest, UserSymbolWithoutMessageStreamIsStillCounted) {
  reader.MessageOut = nullptr;
  EXPECT_EQ(Convert(FirstUserSymbol + 255), Unconverted);
  EXPECT_EQ(Counted(), 1);
  EXPECT_EQ(ThisRun().UnsetUserSymbols.characters, 1);
  reader.MessageOut = messages.get();
  Convert(FirstUserSymbol + 255);
  EXPECT_EQ(Messages(), "\nWarning: Please define /CurrentFontSet for user symbol 255!")
      << "the warning waits for a stream that shows it";
}

TEST_F(CharToLatexTest, UserSymbolsThroughFontSet) {
  u16 table[16] = {};
  table[5] = 0x41;                   // an ordinary code
  table[6] = 0x450;                  // a fixed text
  table[7] = 0;                      // no mapping
  table[8] = FirstUserSymbol + 9;    // another user symbol, which maps to an ordinary code
  table[9] = 0x41;
  table[10] = FirstUserSymbol + 10;  // itself: the lookup would never end
  table[11] = FirstUserSymbol + 12;  // round between two symbols
  table[12] = FirstUserSymbol + 11;
  table[13] = InternalCharCount;     // beyond the codes
  CharsetTable16 fontSet("test-fontset", static_cast<u16>(std::size(table)), table);
  EditSettings().UserFontSetTable = &fontSet;
  struct Case {
    int symbol;
    const char* expected;
    int counted;
  } cases[] = {
      {5, "A", 0}, {6, "\\^{}", 0}, {7, Unconverted, 1}, {8, "A", 0},
      {10, Unconverted, 1}, {11, Unconverted, 1}, {13, Unconverted, 0},
  };
  for (const Case& c : cases) {
    countAtStart = ThisRun().UnconvertedCharCount;
    EXPECT_EQ(Convert(FirstUserSymbol + c.symbol), c.expected) << "symbol " << c.symbol;
    EXPECT_EQ(Counted(), c.counted) << "symbol " << c.symbol;
  }
  EXPECT_EQ(Messages(), "") << "a font set is chosen: no warning";
}

TEST_F(CharToLatexTest, Utf8OutputWritesNonAsciiAsUtf8AndEscapesTexCharacters) {
  OutputUtf8Chosen();
  struct Case {
    int code;
    const char* expected;
  } cases[] = {
      {0x8F, "\xC3\xA4"},        // a diaeresis
      {0x8A, "\xC3\x81"},        // A acute
      {0x4F8, "\xE2\x80\x9E"},  // low double quote, a fixed-text code
      {0x4F6, "$\\ldots$"},     // the ellipsis: the T1 fonts of the preamble have no such character
      {0x23, "\\#"},             // ASCII goes on to the LaTeX forms
      {0x4EB, "--{}"},           // no Unicode value: keeps its LaTeX form
      {0x7E8, Unconverted},
  };
  for (const Case& c : cases) EXPECT_EQ(Convert(c.code), c.expected) << std::hex << c.code;
  EditSettings().TexCharsMode = 1;
  EXPECT_EQ(Convert(0x23), "#");
  EXPECT_EQ(Counted(), 0);
}

// A reader may keep a letter's text while it converts the next ones (a name, a key, a word it
// measures first): a raw byte or UTF-8 text is held by its own value, not by one buffer the next
// conversion writes over.
TEST_F(CharToLatexTest, ATextKeptStaysWhileTheNextCharactersAreConverted) {
  u8 bytes[0x100] = {};
  bytes[0x8A] = 0xB5;  // A acute
  bytes[0x8F] = 0x84;  // a diaeresis
  CharsetTable8 page852("test-852-kept", static_cast<u16>(std::size(bytes)), bytes);
  struct Case {
    u16 page;
    CharsetConverter* output;
    const char* first;  // A acute
    const char* next;   // a diaeresis
  } cases[] = {
      {852, &page852, "\xB5", "\x84"},
      {OutputUtf8, GetCharsetConverter("internalTOunicode"), "\xC3\x81", "\xC3\xA4"},
  };
  for (const Case& c : cases) {
    ThisRun().OutputCodePage = c.page;
    EditSettings().OutputCharset = c.output;
    const CharText first = CharToLatex(0x8A, &reader, nullptr);
    const CharText next = CharToLatex(0x8F, &reader, nullptr);
    EXPECT_STREQ(first.Text(), c.first) << c.page;
    EXPECT_STREQ(next.Text(), c.next) << c.page;
  }
}

TEST_F(CharToLatexTest, Utf8OutputNeverCarriesPrivateUseOrSurrogates) {
  for (int code = 0; code < static_cast<int>(std::size(internalTOunicodeTable)); ++code) {
    const u16 value = internalTOunicodeTable[code];
    EXPECT_FALSE(value >= 0xD800 && value <= 0xF8FF) << std::hex << "code " << code << " gives " << value;
  }
  // Whatever an output table says, such a value falls back to the LaTeX form.
  u16 table[0x460] = {};
  table[0x450] = 0xF020;
  table[0x451] = 0xD800;
  table[0x452] = 0xE000;
  table[0x453] = 0xF8FF;
  table[0x454] = 0xF900;
  CharsetTable16 output("test-unicode", static_cast<u16>(std::size(table)), table);
  ThisRun().OutputCodePage = OutputUtf8;
  EditSettings().OutputCharset = &output;
  EXPECT_EQ(Convert(0x450), "\\^{}");
  EXPECT_EQ(Convert(0x451), "--");
  EXPECT_EQ(Convert(0x452), "/");
  EXPECT_EQ(Convert(0x453), "'");
  EXPECT_EQ(Convert(0x454), "'") << "U+F900 is past the private-use area, but no encoding of the preamble sets it";
}

TEST_F(CharToLatexTest, RawBytesOnlyFromARealOutputTableOf852Or1250) {
  u8 table[0x100] = {};
  table[0x41] = 0x41;  // ASCII stays with the LaTeX forms
  table[0x8A] = 0xB5;  // A acute
  table[0x8F] = 0;     // a diaeresis: nothing in this table
  table[0x23] = 0xA3;  // even a TeX special character, when the table says so
  CharsetTable8 output("test-852", static_cast<u16>(std::size(table)), table);
  struct Case {
    u16 page;
    CharsetConverter* converter;
    int code;
    const char* expected;
  } cases[] = {
      {852, &output, 0x8A, "\xB5"},
      {1250, &output, 0x8A, "\xB5"},
      {852, &output, 0x41, "A"},
      {852, &output, 0x8F, "\\\"{a}"},
      {852, &output, 0x23, "\xA3"},
      {866, &output, 0x8A, "\\'{A}"},   // other pages take no raw bytes from a converter
      {852, nullptr, 0x8F, "\\\"{a}"},  // no converter
  };
  for (const Case& c : cases) {
    ThisRun().OutputCodePage = c.page;
    EditSettings().OutputCharset = c.converter;
    EXPECT_EQ(Convert(c.code), c.expected) << c.page << " " << std::hex << c.code;
  }
}

// As -cp852 sets it: the converter named for 852 is not registered, so the identity converter stands
// in, and its values (0x8F for a diaeresis) must not be taken for bytes; the letters' own rules give
// the page's bytes.
TEST_F(CharToLatexTest, OutputCodePage852AsTheOptionSetsIt) {
  ThisRun().OutputCodePage = 852;
  EditSettings().OutputCharset = GetCharsetConverter("internalTOcp852");
  EXPECT_EQ(Convert(0x8A), "\xB5");
  EXPECT_EQ(Convert(0x8F), "\\\"{a}");
  EXPECT_EQ(Counted(), 0);
}

// The characters that readers write in runs without asking the rules: in every output code page the
// option table names, with TeX's characters escaped or not, in a tabbing line or not, the rules give
// each one itself, the output table no byte of its own, and nothing is marked or counted.
TEST_F(CharToLatexTest, OwnCharactersAreThemselvesWhateverTheRun) {
  const auto packagesBefore = ThisRun().PackageFlags;
  for (int option = 0; option < OutputCodePageTableSize; ++option) {
    const OutputCodePageEntry& entry = OutputCodePageTable[option];
    ThisRun().OutputCodePage = entry.code;
    EditSettings().OutputCharset = entry.converter != nullptr ? GetCharsetConverter(entry.converter) : nullptr;
    for (const int texChars : {0, 1}) {
      EditSettings().TexCharsMode = texChars;
      for (const Envelope envelope : {Envelope::Plain, Envelope::TabLine}) {
        reader.LineEnvelope = envelope;
        for (u16 code = 0; code < 0x80; ++code) {
          if (!IsOwnLatexChar(code)) continue;
          SCOPED_TRACE(std::string(entry.name) + " " + std::to_string(texChars) + " '" + static_cast<char>(code) + "'");
          const char* form = LatinCharForm(code, reader);
          ASSERT_NE(form, nullptr);
          EXPECT_EQ(form, std::string(1, static_cast<char>(code)));
          if (const CharsetConverter* output = Setting().OutputCharset; output != nullptr) {
            EXPECT_LT(output->ConvertCode(code), 0x80);
          }
          EXPECT_EQ(Convert(code), std::string(1, static_cast<char>(code)));
        }
      }
    }
  }
  EXPECT_EQ(ThisRun().PackageFlags, packagesBefore);
  EXPECT_EQ(Counted(), 0);
}

TEST_F(CharToLatexTest, OrdinaryCodesGoToTheirRules) {
  EXPECT_EQ(Convert(0x36D), "D");
  EXPECT_EQ(reader.WantedScript, ScriptCyrillic);
  EXPECT_EQ(Counted(), 0);
  reader.WantedScript = ScriptLatin;
  ThisRun().PackageFlags[PackageCyrillic] = Refused;
  EXPECT_EQ(Convert(0x36D), Unconverted);
  EXPECT_EQ(reader.WantedScript, ScriptLatin);
  EXPECT_EQ(Counted(), 1);
}

TEST_F(CharToLatexTest, FixedTexts) {
  struct Case {
    int code;
    const char* expected;
  } cases[] = {
      {0x450, "\\^{}"},
      {0x453, "'"},
      {0x455, "'"},
      {0x48D, "\\accent39N"},
      {0x4C2, "~"},
      {0x4CB, "\\raisebox{.8ex}{\\fontsize{1.25ex}{1.25ex}\\selectfont$\\prime\\kern-.4ex\\prime$}"},
      {0x510, "\\verb*| |"},
      {0x512, "$\\pm$"},
      {0x596, "$\\not\\sim$"},
      {0x5A8, "$\\not\\in$"},
      {0x5BC, "~"},
      {0x5C6, "$\\Biggl|$"},
      {0x5D2, "$\\mathchar\"433E$"},
      {0x5DA, "$\\mathchar\"433E$"},
      {0x5E4, "$\\rfloor$"},
      {0x617, "$\\Biggr\\backslash$"},
      {0x636, "$\\overline{\\kern2em}$"},
      {0x63F, "$\\Biggr]\\!\\!\\Biggr]$"},
      {0x649, "\\raisebox{0.6ex}{---}\\llap{\\raisebox{-0.3ex}{$\\leftarrow$}}"},
      {0x64C, "A"},
      {0x66B, "o"},
      {0x672, "$\\Sigma$"},
      {0x56A, "$\\bigcirc$"},
      {0x583, "$\\bigcirc$"},
      {0x69E, "\\mbox{\\ooalign{\\hfil$\\alpha$\\hfil\\cr'$\\!$\\'{}}}"},
      {0x6A6, "\\mbox{\\ooalign{\\hfil$\\epsilon$\\hfil\\cr'$\\,\\grave{}$}}"},
      {0x6B2, "$\\grave{\\ddot{\\iota}}$"},
      {0x6BB, "\\mbox{\\ooalign{\\hfil{}o\\hfil\\cr'$\\!$\\'{}}}"},
      {0x6C1, "\\mbox{\\ooalign{$\\rho$\\cr\\hfil`\\hfil}}"},
      {0x6D3, "\\mbox{\\ooalign{\\hfil$\\omega$\\hfil\\cr`$\\,\\grave{}$}}"},
      {0x6D6, "'\\kern-0.1exA"},
      {0x6E1, "$'\\kern-0.1ex\\Omega$"},
      {0x6E5, "E"},
      {0x6E6, "e"},
      {0x6E7, "$\\omega$"},
  };
  for (const Case& c : cases) EXPECT_EQ(Convert(c.code), c.expected) << std::hex << c.code;
}

TEST_F(CharToLatexTest, FixedTextsIgnoreEveryCondition) {
  EditSettings().TexCharsMode = 1;
  EditSettings().LatexVersion = Latex209;
  ThisRun().ImageStyle = ImageStyleGraphics;
  ThisRun().OutputCodePage = 852;
  reader.LineEnvelope = Envelope::TabLine;
  reader.CurrentScript = ScriptHebrew;
  ThisRun().PackageFlags.fill(WhenNeeded);  // so that marking any of them shows
  for (int code = FirstFixedTextChar; code < FirstUserSymbol; ++code) {
    EXPECT_EQ(CharToLatex(static_cast<u16>(code), &reader, nullptr).Text(), LatexCharTable[code - FirstFixedTextChar])
        << std::hex << code;
  }
  for (int package = 0; package < PackageCount; ++package)
    EXPECT_EQ(ThisRun().PackageFlags[package], WhenNeeded) << package;
  EXPECT_EQ(ThisRun().ImageStyle, ImageStyleGraphics);
  EXPECT_EQ(reader.WantedScript, ScriptLatin);
  EXPECT_EQ(Counted(), 0);
}

TEST(LatexCharTableTest, EveryEntryIsATextOrAUserSymbolRecord) {
  for (int i = 0; i < LatexCharTableSize; ++i) {
    const int code = FirstFixedTextChar + i;
    const char* entry = LatexCharTable[i];
    ASSERT_NE(entry, nullptr) << std::hex << code;
    if (code < FirstUserSymbol) {
      EXPECT_NE(entry[0], '\0') << std::hex << code;
      EXPECT_NE(entry[0], '\x01') << std::hex << code;
    } else {
      EXPECT_EQ(entry[0], '\x01') << std::hex << code;
      EXPECT_EQ(static_cast<u8>(entry[1]), code - FirstUserSymbol) << std::hex << code;
      EXPECT_EQ(entry[2], '\0') << std::hex << code;
    }
  }
  EXPECT_EQ(FirstFixedTextChar + LatexCharTableSize, InternalCharCount);
}

TEST(Utf8TextTest, EncodesByLength) {
  struct Case {
    int code;
    const char* expected;
  } cases[] = {
      {0x41, "A"},
      {0x7F, "\x7F"},           // the last code of one byte
      {0x80, "\xC2\x80"},       // the first of two
      {0xE4, "\xC3\xA4"},
      {0x7FF, "\xDF\xBF"},      // the last of two
      {0x800, "\xE0\xA0\x80"},  // the first of three
      {0x20AC, "\xE2\x82\xAC"},
      {0xFFFD, "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(Utf8Text(static_cast<u16>(c.code)).Text()), c.expected) << std::hex << c.code;
  }
  EXPECT_EQ(std::string(SingleByteText(0xB5).Text()), "\xB5");
}

TEST(UseGraphicsPackageTest, SucceedsOnlyForTheGraphicsStyle) {
  struct Case {
    u8 style;
    int result;
    u8 after;
  } cases[] = {
      {ImageStyleGraphics, 1, ImageStyleGraphics | 1},
      {ImageStyleGraphics | 1, 1, ImageStyleGraphics | 1},
      {ImageStyleGraphicx, 0, ImageStyleGraphicx},
      {ImageStylePostScript, 0, ImageStylePostScript},
      {ImageStyleEpsfig | 1, 0, ImageStyleEpsfig | 1},
      {ImageStyleNone, 0, ImageStyleNone},
  };
  for (const Case& c : cases) {
    ThisRun().ImageStyle = c.style;
    EXPECT_EQ(UseGraphicsPackage(9), c.result) << int{c.style};
    EXPECT_EQ(ThisRun().ImageStyle, c.after) << int{c.style};
  }
  ResetSettings();
}

class OutputCodePageTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSettings(); }
  void TearDown() override { ResetSettings(); }
};

TEST_F(OutputCodePageTest, KnownBytes) {
  struct Case {
    u16 page;
    int code;
    int byte;
    const char* what;
  } cases[] = {
      {1, 0x8A, 0xC1, "A acute"},
      {1, 0x41, 0x41, "ASCII"},
      {2, 0xCD, 0xC8, "C caron"},
      {852, 0x8A, 0xB5, "A acute"},
      {852, 0xCD, 0xAC, "C caron"},
      {852, 0x4C2, 0xFF, "no-break space, an exception of the table"},
      {895, 0xCD, 0, "Kamenicky has no bytes: LaTeX cannot read them"},
      {1250, 0xCD, 0xC8, "C caron"},
      {1251, 0x365, 0xC0, "Cyrillic A"},
      {1251, 0x371, 0xA8, "Cyrillic Yo"},
      {866, 0x365, 0x80, "Cyrillic A"},
      {866, 0x3A6, 0xEF, "Cyrillic small ya"},
      {866, 0x371, 0xF0, "Cyrillic Yo"},
      {866, 0x372, 0xF1, "Cyrillic small yo"},
      {8, 0x365, 0xE1, "Cyrillic A in KOI8-R"},
      {8, 0x371, 0xB3, "Cyrillic Yo in KOI8-R, which its reading table takes for Latin"},
      {8, 0x372, 0xA3, "Cyrillic small yo in KOI8-R"},
      {8, 0x9D, 0, "Latin e diaeresis has no byte in KOI8-R"},
      {1, 0x7C, 0x7C, "the vertical bar, not the broken bar 0xA6 that reads as it"},
      {852, 0x170, 0xC0, "a box corner that 0xDA reads as well: the lower byte"},
      {852, 0x365, 0, "a Cyrillic letter has no byte in 852"},
      {866, 0x8A, 0, "A acute has no byte in 866"},
      {1251, 0x6E8, 0, "a user symbol has no byte"},
      {0, 0x8A, 0, "no output code page"},
      {OutputUtf8, 0x8A, 0, "UTF-8 has no per-code bytes"},
      {1, 0x7E8, 0, "beyond the codes"},
      {1, 0xFFFF, 0, "far beyond the codes"},
  };
  for (const Case& c : cases) {
    ThisRun().OutputCodePage = c.page;
    EXPECT_EQ(OutputCodePageByte(static_cast<u16>(c.code)), c.byte) << c.page << ": " << c.what;
  }
}

// Writing a code's byte and reading it back through the page's own table gives the code again, and
// no lower byte reads as it.
TEST_F(OutputCodePageTest, BytesReadBackAsTheirCodes) {
  struct Page {
    u16 page;
    const u16* table;
    int count;
  } pages[] = {
      {1, iso_8859_1TOinternalTable, static_cast<int>(std::size(iso_8859_1TOinternalTable))},
      {2, iso_8859_2TOinternalTable, static_cast<int>(std::size(iso_8859_2TOinternalTable))},
      {8, koi8_r_writtenTOinternalTable, static_cast<int>(std::size(koi8_r_writtenTOinternalTable))},
      {852, cp852TOinternalTable, static_cast<int>(std::size(cp852TOinternalTable))},
      {866, cp866TOinternalTable, static_cast<int>(std::size(cp866TOinternalTable))},
      {1250, cp1250TOinternalTable, static_cast<int>(std::size(cp1250TOinternalTable))},
      {1251, cp1251TOinternalTable, static_cast<int>(std::size(cp1251TOinternalTable))},
  };
  for (const Page& p : pages) {
    ThisRun().OutputCodePage = p.page;
    int written = 0;
    for (int code = 1; code < InternalCharCount; ++code) {
      const int byte = OutputCodePageByte(static_cast<u16>(code));
      if (byte == 0) continue;
      ++written;
      ASSERT_LT(byte, p.count) << p.page;
      EXPECT_EQ(p.table[byte], code) << p.page << std::hex << " code " << code;
      for (int lower = 1; lower < byte; ++lower) EXPECT_NE(p.table[lower], code) << p.page << " " << lower;
    }
    int readable = 0;
    for (int byte = 1; byte < p.count; ++byte) readable += OutputCodePageByte(p.table[byte]) == byte;
    EXPECT_EQ(written, readable) << p.page << ": every code read by the page is written by it";
    EXPECT_GT(written, 180) << p.page << ": ASCII and most of the upper half";
  }
}

TEST_F(OutputCodePageTest, TextHoldsTheByteAndStaysValid) {
  ThisRun().OutputCodePage = 852;
  const char* acute = OutputCodePageText(0x8A);
  const char* caron = OutputCodePageText(0xCD);
  ASSERT_NE(acute, nullptr);
  ASSERT_NE(caron, nullptr);
  EXPECT_EQ(std::string(acute), "\xB5");
  EXPECT_EQ(std::string(caron), "\xAC");
  (void)SingleByteText(0x41);
  (void)Utf8Text(0x20AC);
  EXPECT_EQ(std::string(acute), "\xB5") << "later conversions leave the text alone";
  EXPECT_EQ(OutputCodePageText(0x365), nullptr);
  ThisRun().OutputCodePage = 0;
  EXPECT_EQ(OutputCodePageText(0x8A), nullptr);
}

}  // namespace

namespace {

// Fixed texts that use latexsym's symbols load it in LaTeX 2e, or count as unconverted when it is
// refused; LaTeX 2.09 has them built in.
TEST(FixedTextPackagesTest, LatexsymSymbolsMarkThePackage) {
  BoundReader bound;
  struct Case {
    u32 version;
    PackageState flag;
    const char* text;
    PackageState flagAfter;
  } cases[] = {{Latex2e, WhenNeeded, "$\\Box$", Used},
               {Latex2e, Refused, " \\mbox{-?-} ", Refused},
               {Latex209, WhenNeeded, "$\\Box$", WhenNeeded}};
  for (const Case& c : cases) {
    ResetSettings();
    EditSettings().LatexVersion = c.version;
    ThisRun().PackageFlags[PackageLatexsym] = c.flag;
    EXPECT_STREQ(CharToLatex(0x563, &bound.reader, nullptr).Text(), c.text) << c.version;
    EXPECT_EQ(ThisRun().PackageFlags[PackageLatexsym], c.flagAfter) << c.version;
  }
}

}  // namespace
