// Text of another script as the reader of the page meets it: the script's switch lasts as long as
// TeX's group around it, and ends before the next character that is not its own. The documents are
// converted, typeset and read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "readers/markup/AbiWordReader.h"
#include "readers/markup/DocBookReader.h"
#include "readers/markup/HtmlReader.h"
#include "readers/markup/RtfReader.h"
#include "readers/markup/UnicodeTextReaders.h"
#include "tests/readers/markup/MarkupConversion.h"
#include "tests/support/Latex.h"
#include "tests/support/OnThePage.h"

namespace {

using Case = PageCase<MarkupFactory>;

void ExpectOnThePage(const Case& c) { ExpectOnThePage(c, ConvertMarkup(c.reader, c.document).latex); }

std::string Utf16Le(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  return bytes;
}

// "Служба" (service): the converter writes it as "Sluzhba", which the Cyrillic font's ligatures
// join into its six letters; in a Latin font it would stay "Sluzhba".
const std::string Sluzhba = "\xD0\xA1\xD0\xBB\xD1\x83\xD0\xB6\xD0\xB1\xD0\xB0";
const std::string SluzhbaRtf = "\\'d1\\'eb\\'f3\\'e6\\'e1\\'e0";
const std::string RtfHead = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset204 Times;}}";

// Whatever a closing brace or the end of an environment ends, the Cyrillic text after it switches
// its script on again.
TEST(ScriptsOnThePageTest, CyrillicAfterAGroupIsCyrillic) {
  SKIP_WITHOUT_LATEX();
  const Case cases[] = {
      {"after a centred paragraph", CreateRtfReader,
       RtfHead + "\\pard\\qc " + SluzhbaRtf + "\\par\\pard " + SluzhbaRtf + "\\par}",
       {}, {"\\begin{center}", "\\cyr Sl", "\\end{center}", "\\cyr Sl"}, {Sluzhba, Sluzhba}},
      {"after bold in a centred paragraph", CreateRtfReader,
       RtfHead + "\\pard\\qc {\\b " + SluzhbaRtf + "}\\par\\pard " + SluzhbaRtf + "\\par}",
       {}, {"{\\bfseries \\cyr Sl", "}", "\\end{center}", "\\cyr Sl"}, {Sluzhba, Sluzhba}},
      {"HTML: before and after a centred block", CreateHtmlReader,
       "<p>" + Sluzhba + "</p><center>" + Sluzhba + "</center><p>" + Sluzhba + "</p>",
       {}, {"\\cyr Sl", "\\begin{center}", "\\cyr Sl", "\\end{center}", "\\cyr Sl"}, {Sluzhba, Sluzhba, Sluzhba}},
  };
  for (const Case& c : cases) ExpectOnThePage(c);
}

// A letter of no script after Arabic, Hebrew or Cyrillic text leaves the script, in every reader of
// Unicode text and markup.
TEST(ScriptsOnThePageTest, LatinTextAfterAnotherScriptIsLatin) {
  SKIP_WITHOUT_LATEX();
  const std::string arabic = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";   // salam
  const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";   // shalom
  const std::string cafe = "caf\xC3\xA9";
  const auto abiWord = [](const std::vector<std::string>& paragraphs) {
    std::string body;
    for (const std::string& p : paragraphs) body += "<p>" + p + "</p>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE abiword>\n<abiword>\n<section>" + body +
           "</section></abiword>\n";
  };
  const auto docBook = [](const std::vector<std::string>& paragraphs) {
    std::string body;
    for (const std::string& p : paragraphs) body += "<para>" + p + "</para>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<article>" + body + "</article>\n";
  };
  const Case cases[] = {
      {"AbiWord, Arabic", CreateAbiWordReader, abiWord({arabic, "English " + cafe + " after Arabic."}),
       {"English caf\xC3\xA9 after Arabic."}, {"\\begin{RLtext}", "\\end{RLtext}", "English caf\\'{e} after Arabic."}, {},
       "arabtex.sty"},
      {"AbiWord, Cyrillic", CreateAbiWordReader, abiWord({Sluzhba, "English " + cafe + "."}),
       {"English caf\xC3\xA9."}, {"\\cyr Sl", "\\rm English"}, {Sluzhba}},
      {"DocBook, Hebrew", CreateDocBookReader, docBook({hebrew, "English words."}),
       {"English words."}, {"\\begin{cjhebrew}", "\\end{cjhebrew}", "English words."}, {}, "cjhebrew.sty"},
      {"DocBook, Cyrillic then Latin in one paragraph", CreateDocBookReader, docBook({Sluzhba + " 12 (shy)"}),
       {"shy)"}, {"\\cyr Sl", "12 (", "\\rm shy)"}, {Sluzhba, "12 ("}},
      // The Arabic line is a paragraph of its own: its hard return has no line to end.
      {"UTF-8 text, Arabic", CreateUtf8Reader, arabic + "\nEnglish " + cafe + " after Arabic.\n",
       {"English caf\xC3\xA9 after Arabic."}, {"\\begin{RLtext}", "\\end{RLtext}\n\\rm English caf\\'{e} after Arabic."},
       {}, "arabtex.sty"},
      {"UTF-8 text, Cyrillic", CreateUtf8Reader, Sluzhba + "\nEnglish\tshy.\n", {"English shy."},
       {"\\cyr Sl", "\\rm English shy."}, {Sluzhba}},
      {"UTF-16 text, Hebrew", CreateUtf16LeReader, Utf16Le(u"\u05E9\u05DC\u05D5\u05DD\nEnglish words.\n"),
       {"English words."}, {"\\begin{cjhebrew}", "\\end{cjhebrew}", "English words."}, {}, "cjhebrew.sty"},
      // Hebrew within a line runs right to left (the page reads its letters in their order), the
      // Latin text after it left to right.
      {"UTF-8 text, Hebrew within a line", CreateUtf8Reader, "A word " + hebrew + " in a line.\n",
       {"A word", "\xD7\x9C\xD7\x95\xD7\x9D", "in a line."}, {"\\begin{cjhebrew}", "\\end{cjhebrew}", "in a line."},
       {}, "cjhebrew.sty"},
  };
  for (const Case& c : cases) ExpectOnThePage(c);
}

}  // namespace
