// The Unicode text readers: UTF-16 of either byte order and UTF-8, byte-order marks, line ends,
// characters beyond 16 bits and malformed sequences, down to the LaTeX of the page.
#include <gtest/gtest.h>

#include <string>

#include "core/RunState.h"
#include "readers/markup/UnicodeTextReaders.h"
#include "tests/readers/markup/MarkupConversion.h"
#include "tests/support/ShortWords.h"

namespace {

std::string Utf16Le(const std::u16string& text) {
  std::string bytes;
  for (const char16_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  return bytes;
}

std::string Utf16Be(const std::u16string& text) {
  std::string bytes;
  for (const char16_t c : text) bytes += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
  return bytes;
}

// ShortWords of y as UTF-16.
std::u16string Utf16Words(std::size_t length) {
  const std::string words = ShortWords(length, 'y');
  return std::u16string(words.begin(), words.end());
}

struct Case {
  const char* name;
  MarkupFactory reader;
  std::string bytes;
  std::string body;      // the LaTeX between \begin{document} and \end{document}
  int unconverted;       // characters counted as not converted
};

TEST(UnicodeTextTest, TextBecomesLatex) {
  const Case cases[] = {
      {"UTF-16LE with its mark, CR LF", CreateUtf16LeReader, Utf16Le(u"\uFEFFA\r\nB"), "\nA\\\\\nB\n", 0},
      {"UTF-16BE with its mark", CreateUtf16BeReader, Utf16Be(u"\uFEFFA\r\nB"), "\nA\\\\\nB\n", 0},
      {"LF alone ends a line, CR alone too", CreateUtf8Reader, "A\nB\rC", "\nA\\\\\nB\\\\\nC\n", 0},
      {"an empty line ends the paragraph", CreateUtf8Reader, "A\r\n\r\nB", "\nA\n\nB\n", 0},
      {"tabs are blanks, control bytes nothing", CreateUtf8Reader, "a\tb\x01" "c", "\na bc\n", 0},
      {"a mark inside the text is nothing", CreateUtf8Reader, "a\xEF\xBB\xBF" "b", "\nab\n", 0},
      {"letters through their LaTeX form", CreateUtf8Reader, "\xEF\xBB\xBF" "caf\xC3\xA9 \xCE\xB1", "\ncaf\\'{e} $\\alpha$\n", 0},
      // A character beyond 16 bits has no internal code: one character not converted, not its low bits.
      {"U+1F600 in UTF-8", CreateUtf8Reader, "a\xF0\x9F\x98\x80" "b", "\nab\n", 1},
      {"U+1F600 as a UTF-16 surrogate pair", CreateUtf16LeReader, Utf16Le(u"\uFEFFa\U0001F600b"), "\nab\n", 1},
      // Forced onto a file without a mark, the text keeps its first characters.
      {"UTF-8 without its mark", CreateUtf8Reader, "abc", "\nabc\n", 0},
      {"UTF-16LE without its mark", CreateUtf16LeReader, Utf16Le(u"xy"), "\nxy\n", 0},
      // A malformed byte is one character not converted, and the text goes on after it.
      {"a bad byte mid-file", CreateUtf8Reader, "A \xC3 B\nC", "\nA  B\\\\\nC\n", 1},
      // A letter of two bytes is read apart from the other characters: it is whole only with a lead
      // byte C2-DF and a byte 80-BF after it, at the end of the text as anywhere.
      {"two-byte letters", CreateUtf8Reader, "\xC4\x8D\xC5\xBE x\xC3\xA9", "\n\\v{c}\\v{z} x\\'{e}\n", 0},
      {"an overlong two-byte form", CreateUtf8Reader, "a\xC1\xBF" "b", "\nab\n", 2},
      {"a lead byte before a letter", CreateUtf8Reader, "a\xC3" "A", "\naA\n", 1},
      {"a lead byte last", CreateUtf8Reader, "a\xDF", "\na\n", 1},
      {"a lone low surrogate", CreateUtf16BeReader, Utf16Be(u"\uFEFFa") + std::string("\xDC\x00", 2) + Utf16Be(u"b"), "\nab\n", 1},
      {"a truncated last unit", CreateUtf16LeReader, Utf16Le(u"\uFEFFab") + "c", "\nab\n", 1},
      // Plain ASCII goes out in runs: the characters special to TeX, a Cyrillic letter whose font joins
      // the letters after it, and a run longer than one gathering all break it where they stand.
      {"TeX's own characters among plain ones", CreateUtf8Reader, "x-y_z~w#v`u{t}$s\\r",
       "\nx-{}y\\_z\\~{}w\\#\\FillBreak{}v`u\\{\\FillBreak{}t\\}\\$\\FillBreak{}s$\\tt\\backslash$\\FillBreak{}r\n", 0},
      {"Cyrillic letters whose transliterations would join stay apart", CreateUtf8Reader,
       "\xD0\xAF\xD1\x81\xD1\x85 12", "\n\\cyr Yas{}h 12\n", 0},
      // Regular mem, pe and tsadi, and each one's final form.
      {"Hebrew letters and their final forms", CreateUtf8Reader,
       "\xD7\x9E\xD7\x9B\xD7\xAA\xD7\x91 \xD7\xA1\xD7\xA4\xD7\xA8 \xD7\xA0\xD7\x9E\xD7\x9C "
       "\xD7\xA6\xD7\xA4\xD7\x95\xD7\x9F \xD7\x9D\xD7\xA3\xD7\xA5",
       "\n\\begin{cjhebrew}mktb spr nml .spwN MP.S\\end{cjhebrew}\n", 0},
      // A letter and the combining accents after it are the one letter they compose to, after ASCII,
      // after a letter of two bytes and in UTF-16; a mark that composes with nothing stays.
      {"combining accents", CreateUtf8Reader, "Ame\xCC\x81lie \xD0\xB8\xCC\x86 o\xCC\x88 q\xCC\x81",
       "\nAm\\'{e}lie \\cyr {\\rm \\v{\\cyr i}} \\rm \\\"{o} q \\mbox{-?-} \n", 0},
      {"combining accents in UTF-16", CreateUtf16BeReader, Utf16Be(u"\uFEFFcafe\u0301"), "\ncaf\\'{e}\n", 0},
      {"numero sign and zero-width space", CreateUtf8Reader, "\xE2\x84\x96 5 a\xE2\x80\x8B" "b",
       "\n\\textnumero{} 5 a\\hspace{0pt}b\n", 0},
      {"a line longer than a run", CreateUtf8Reader, ShortWords(255, 'x') + "\xC3\xA9" + ShortWords(300, 'y') + "-z",
       "\n" + ShortWords(255, 'x') + "\\'{e}" + ShortWords(300, 'y') + "-{}z\n", 0},
      {"a long line of UTF-16", CreateUtf16BeReader, Utf16Be(u"\uFEFF" + Utf16Words(300) + u"\t\u00E9"),
       "\n" + ShortWords(300, 'y') + " \\'{e}\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReaderConverted result = ConvertMarkup(c.reader, c.bytes);
    EXPECT_EQ(Body(result.latex), c.body);
    EXPECT_EQ(ThisRun().UnconvertedCharCount, c.unconverted);
  }
}

}  // namespace
