/*
 * Looks charset names up with CharsetByName and checks the encoding, converter name and converter
 * object of each result. The tables are registered once, before the first lookup, and the cases
 * then run independently. They cover upper and lower case, surrounding blanks, names with no
 * table, an empty name and a null one.
 */
#include "text/TextCharset.h"

#include <gtest/gtest.h>

#include <string>

#include "charsets/CharsetConverter.h"

namespace {

TEST(TextCharsetTest, NamesDocumentsGiveChooseEncodingAndConverter) {
  InitCharsetTables();
  RegisterCodePageTables();
  struct Case {
    const char* name;
    TextEncoding encoding;
    std::string converter;
    bool known;
  } cases[] = {
      {"utf-8", TextEncoding::Utf8, "unicodeTOinternal", true},
      {"UTF8", TextEncoding::Utf8, "unicodeTOinternal", true},
      {" Utf-8 ", TextEncoding::Utf8, "unicodeTOinternal", true},
      {"ISO-8859-2", TextEncoding::SingleByte, "iso_8859_2TOinternal", true},
      {"iso-8859-10", TextEncoding::SingleByte, "iso_8859_10TOinternal", true},
      {" windows-1250", TextEncoding::SingleByte, "cp1250TOinternal", true},
      {"Windows-1252", TextEncoding::SingleByte, "cp1252TOinternal", true},
      {"CP852", TextEncoding::SingleByte, "cp852TOinternal", true},
      // The spellings of the readers themselves are converter names already.
      {"iso_8859_1", TextEncoding::SingleByte, "iso_8859_1TOinternal", true},
      {"kam", TextEncoding::SingleByte, "kamTOinternal", true},
      // Names without a table read single bytes as they are, and say so.
      {"utf-8x", TextEncoding::SingleByte, "utf-8xTOinternal", false},
      {"utf-16", TextEncoding::SingleByte, "utf-16TOinternal", false},
      {"windows-1258", TextEncoding::SingleByte, "cp1258TOinternal", false},
      {"", TextEncoding::SingleByte, "TOinternal", false},
      {nullptr, TextEncoding::SingleByte, "TOinternal", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name != nullptr ? c.name : "(null)");
    const TextCharset charset = CharsetByName(c.name);
    EXPECT_EQ(charset.Encoding, c.encoding);
    EXPECT_EQ(std::string(charset.ConverterName.Text()), c.converter);
    // This one is an assertion because the last check calls through the pointer; even an unknown
    // name must give a converter.
    ASSERT_NE(charset.Converter, nullptr);
    EXPECT_EQ(charset.Known(), c.known);
    // For a name without a table the two names differ: "windows-1258" keeps "cp1258TOinternal" in
    // ConverterName, while the converter it gets calls itself "dummy".
    EXPECT_EQ(std::string(charset.Converter->Name()), c.known ? c.converter : "dummy");
  }
}

}  // namespace
