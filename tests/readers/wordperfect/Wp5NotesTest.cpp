// The 5.x groups that hold a text of their own (footnotes, endnotes, comments, headers and footers,
// overstrike) and tables, on tiny documents, down to the LaTeX; a footnote and a header also compile.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "CaseName.h"
#include "InOrder.h"
#include "AttributeStack.h"
#include "CharsetConverter.h"
#include "FeatureHandlers.h"
#include "Latex.h"
#include "RunState.h"
#include "SecondPass.h"
#include "Settings.h"
#include "TempFile.h"
#include "Wp5Conversion.h"
#include "Wp5FixtureWriter.h"
#include "Wp5Reader.h"

namespace {

using Converted = Wp5Converted;

Converted Convert(const std::string& bytes, bool safeMode, const std::function<void()>& setup) {
  return ConvertWp5(bytes, {.safeMode = safeMode, .setup = setup});
}

std::string Zeros(int n) { return std::string(static_cast<std::size_t>(n), '\0'); }
std::string Le16(int v) { return Wp5Fixture::Le16(v); }

// Footnote group data: flag, note number, m, 2m + 11 bytes, the text.
std::string FootnoteData(const std::string& text, int number = 1, int m = 0) {
  return std::string(1, '\0') + Le16(number) + std::string(1, static_cast<char>(m)) + Zeros(2 * m + 11) + text;
}
std::string EndnoteData(const std::string& text) { return Zeros(7) + text; }
std::string CommentData(const std::string& text) { return Zeros(2) + text; }
std::string HeaderData(int occurrence, const std::string& text) {
  return Zeros(7) + std::string(1, static_cast<char>(occurrence)) + Zeros(10) + text;
}
std::string OverstrikeData(const std::string& text) { return Zeros(2) + text; }

// A table definition with k = 1 of the given alignments (0 left, 3 right, 1 centred); its length
// fits the column count as the word processor writes it.
std::string TableData(const std::vector<int>& alignments, int placement = 0) {
  const int k = 1;
  std::string data = Zeros(2) + std::string(1, static_cast<char>(k)) + Zeros(5 * k + 21) +
                     std::string(1, static_cast<char>(placement)) + Zeros(23);
  for (std::size_t i = 0; i < alignments.size(); ++i) data += Le16(1000);
  for (std::size_t i = 0; i < alignments.size(); ++i) data += Le16(0);
  for (int a : alignments) data += static_cast<char>(a);
  // n - (5k + 49 + 5) must be 5c: pad the group to that length (n counts the trailer of 4 bytes).
  const std::size_t n = 5 * k + 49 + 5 + 5 * alignments.size();
  data += Zeros(static_cast<int>(n - 4 - data.size()));
  return data;
}

Wp5Fixture Doc() { return {}; }

struct Case {
  const char* name;
  std::string document;
  std::vector<std::string> inLatex;  // in this order
  std::vector<std::string> notInLatex;
  std::vector<std::string> inLog;
  bool corrupted = false;
  std::function<void()> setup = nullptr;
  bool safeMode = true;
};

std::vector<Case> Cases() {
  return {
      {"footnote",
       Doc().Text("Body").Group(0xD6, 0, FootnoteData("Note text")).Text(" after").Code(0x0A).Bytes(),
       {"Body\\footnote{Note text} after"},
       {},
       {"[Footnote]"}},
      {"footnote number 0 and a long note header",
       Doc().Text("A").Group(0xD6, 0, FootnoteData("N", 0, 3)).Code(0x0A).Bytes(),
       {"A\\footnote{N}"},
       {},
       {"[Footnote]"}},
      {"footnote: hard returns break the line, soft ones are blanks",
       Doc().Text("A").Group(0xD6, 0, FootnoteData("one\x0Atwo\x0Dthree")).Code(0x0A).Bytes(),
       {"A\\footnote{one\\\\ two three}"},
       {},
       {}},
      {"footnote: attributes close around the note and reopen after it",
       Doc()
           .Fixed(0xC3, {0x0C})
           .Text("bold")
           .Group(0xD6, 0, FootnoteData("plain"))
           .Text("more")
           .Fixed(0xC4, {0x0C})
           .Code(0x0A)
           .Bytes(),
       {"{\\bfseries bold}\\footnote{plain}{\\bfseries more}"},
       {},
       {}},
      {"footnote whose header runs past the text is corrupted",
       Doc().Text("A").Group(0xD6, 0, FootnoteData("", 1, 0).substr(0, 8)).Text("B").Code(0x0A).Bytes(),
       {"AB"},
       {"\\footnote"},
       {"[Corrupted!!]"},
       true},
      {"footnote with a huge m is corrupted",
       Doc().Text("A").Group(0xD6, 0, FootnoteData("SECRET", 1, 0).replace(3, 1, "\xFF")).Text("B").Code(0x0A).Bytes(),
       {"AB"},
       {"\\footnote", "SECRET"},
       {"[Corrupted!!]"},
       true},
      {"endnote",
       Doc().Text("A").Group(0xD6, 1, EndnoteData("End text")).Text(" B").Code(0x0A).Bytes(),
       {"\\usepackage{endnotes}", "A\\endnote{End text} B", "\\theendnotes"},
       {},
       {"[Endnote]"}},
      {"endnote with the package refused becomes a footnote",
       Doc().Text("A").Group(0xD6, 1, EndnoteData("E")).Code(0x0A).Bytes(),
       {"\\def\\endnote{\\footnote}", "A\\endnote{E}"},
       {"\\usepackage{endnotes}"},
       {},
       false,
       [] { PackageFlags[PackageEndnotes] = -1; }},
      {"comment of three lines",
       Doc().Text("Text").Code(0x0A).Group(0xD9, 2, CommentData("one\x0Atwo\x0Dthree")).Text("Next").Code(0x0A).Bytes(),
       {"Text", "\n%one\n%two\n%three\nNext"},
       {},
       {"[Comment]"}},
      {"comment after text on the line",
       Doc().Text("Text ").Group(0xD9, 2, CommentData("note")).Text("Next").Code(0x0A).Bytes(),
       {"Text %note\n{}Next"},
       {},
       {}},
      // TeX drops the blanks at the start of the line after the comment.
      {"comment before a blank",
       Doc().Text("a comment").Group(0xD9, 2, CommentData("note")).Text(" and text after").Code(0x0A).Bytes(),
       {"a comment%note\n{} and text after"},
       {},
       {}},
      {"comment too short is corrupted",
       Doc().Text("A").Group(0xD9, 2, std::string(1, '\0')).Text("B").Code(0x0A).Bytes(),
       {"AB"},
       {"%note"},
       {"[Corrupted!!]"},
       true},
      {"header on all pages",
       Doc().Group(0xD5, 0, HeaderData(1, "Head")).Text("Body").Code(0x0A).Bytes(),
       {"\\headtext{\\allpages}{\nHead\n}\nBody"},
       {},
       {"[Header]"}},
      {"footer",
       Doc().Group(0xD5, 2, HeaderData(1, "Foot")).Text("Body").Code(0x0A).Bytes(),
       {"\\foottext{\\allpages}{\nFoot\n}\nBody"},
       {"\\headtext"},
       {"[Footer]"}},
      {"header too short holds no text",
       Doc().Group(0xD5, 1, Zeros(14)).Text("Body").Code(0x0A).Bytes(),
       {"Body"},
       {"\\headtext", "\\foottext"},
       {"[Header]"}},
      {"header with a length that overlaps the trailer is corrupted",
       Doc().Group(0xD5, 0, Zeros(16)).Text("Body").Code(0x0A).Bytes(),
       {"Body"},
       {"\\headtext"},
       {"[Corrupted!!]"},
       true},
      {"overstrike",
       Doc().Text("x ").Group(0xD8, 2, OverstrikeData("a/")).Text(" y").Code(0x0A).Bytes(),
       {"x a\\llap{/} y"},
       {},
       {"[Overstrike]"}},
      {"table",
       Doc()
           .Text("Before")
           .Code(0x0A)
           .Group(0xD2, 0x0B, TableData({0, 3}))
           .Group(0xDC, 0, "")
           .Text("A")
           .Group(0xDC, 0, "")
           .Text("B")
           .Group(0xDC, 1, "")
           .Group(0xDC, 0, "")
           .Text("C")
           .Group(0xDC, 0, "")
           .Text("D")
           .Group(0xDC, 2, "")
           .Text("After")
           .Code(0x0A)
           .Bytes(),
       {"Before", "{|l|r|}", "A & B", "C & D", "After"},
       {},
       {"Start Table", "[Table Start]", "[Cell]", "[Row]", "[End Table]"}},
      {"centred table",
       Doc()
           .Group(0xD2, 0x0B, TableData({1}, 2))
           .Group(0xDC, 0, "")
           .Text("A")
           .Group(0xDC, 2, "")
           .Text("After")
           .Code(0x0A)
           .Bytes(),
       {"\\begin{center}", "{|c|}", "A", "\\end{center}", "After"},
       {},
       {"[Table Start]"}},
      {"table of 100 columns is accepted",
       Doc().Group(0xD2, 0x0B, TableData(std::vector<int>(100, 0))).Group(0xDC, 2, "").Code(0x0A).Bytes(),
       {"{|l|l|"},
       {},
       {"[Table Start]"}},
      {"table of 101 columns is rejected",
       Doc().Group(0xD2, 0x0B, TableData(std::vector<int>(101, 0))).Group(0xDC, 2, "").Text("X").Code(0x0A).Bytes(),
       {"X"},
       {"{|l|"},
       {"[!Table Start]", "[!End Table]"}},
      {"table whose length does not fit its columns is rejected",
       Doc().Group(0xD2, 0x0B, TableData({0}) + Zeros(1)).Text("X").Code(0x0A).Bytes(),
       {"X"},
       {"{|l|"},
       {"[!Table Start]"}},
      {"table without its end stops at the end of the file",
       Doc().Group(0xD2, 0x0B, TableData({0})).Group(0xDC, 0, "").Text("A").Bytes(),
       {"{|l|}", "A"},
       {},
       {"[Table Start]"}},
      {"footnote in a table cell",
       Doc()
           .Group(0xD2, 0x0B, TableData({0}))
           .Group(0xDC, 0, "")
           .Text("A")
           .Group(0xD6, 0, FootnoteData("N"))
           .Group(0xDC, 2, "")
           .Bytes(),
       {"A", "\\footnote{N}"},
       {},
       {"[Footnote]"}},
      {"nested group that claims to run past the file",
       Doc().Text("A").Group(0xD6, 0, FootnoteData("x") + "\xD6\x00\xFF\xFF").Bytes(),
       {"A"},
       {},
       {},
       false,
       nullptr,
       false},
  };
}

class Wp5NotesTest : public ::testing::TestWithParam<Case> {};

TEST_P(Wp5NotesTest, ConvertsToLatex) {
  const Case& c = GetParam();
  Converted out = Convert(c.document, c.safeMode, c.setup);
  ASSERT_TRUE(ContainsInOrder(out.latex, c.inLatex));
  for (const std::string& fragment : c.notInLatex)
    EXPECT_EQ(out.latex.find(fragment), std::string::npos) << fragment << "\nin:\n" << out.latex;
  for (const std::string& fragment : c.inLog)
    EXPECT_NE(out.log.find(fragment), std::string::npos) << fragment << "\nin:\n" << out.log;
  if (c.corrupted) {
    EXPECT_GT(CorruptedObjectCount, 0);
    EXPECT_NE(out.messages.find("consistency check failed"), std::string::npos) << out.messages;
  }
}

INSTANTIATE_TEST_SUITE_P(Groups, Wp5NotesTest, ::testing::ValuesIn(Cases()), CaseName());

TEST(Wp5NotesCompile, FootnoteHeaderCommentAndTableCompile) {
  SKIP_WITHOUT_LATEX();
  std::string document = Doc()
                             .Group(0xD5, 0, HeaderData(1, "Head"))
                             .Text("Body")
                             .Group(0xD6, 0, FootnoteData("Note\x0Amore"))
                             .Text(" text.")
                             .Group(0xD9, 2, CommentData("one\x0Atwo"))
                             .Code(0x0A)
                             .Group(0xD8, 2, OverstrikeData("a/"))
                             .Code(0x0A)
                             .Group(0xD2, 0x0B, TableData({0, 3}))
                             .Group(0xDC, 0, "")
                             .Text("A")
                             .Group(0xDC, 0, "")
                             .Text("B")
                             .Group(0xDC, 2, "")
                             .Text("After")
                             .Code(0x0A)
                             .Bytes();
  Converted out = Convert(document, true, nullptr);
  EXPECT_EQ(CompileLatex(out.latex), "") << out.latex;
}

// A cell marked for the contents keeps its text; a line break at the very end of a cell adds no
// empty line to it.
TEST(Wp5NotesCompile, MarkedCellAndBreakAtTheCellEnd) {
  SKIP_WITHOUT_LATEX();
  std::string document = Doc()
                             .Text("Before")
                             .Code(0x0A)
                             .Group(0xD2, 0x0B, TableData({0, 3}))
                             .Group(0xDC, 0, "")
                             .Group(0xD7, 0, std::string(1, '\x01'))
                             .Text("Marked")
                             .Group(0xD7, 1, std::string(1, '\x01'))
                             .Group(0xDC, 0, "")
                             .Text("x")
                             .Code(0x0A)
                             .Group(0xDC, 2, "")
                             .Text("After")
                             .Code(0x0A)
                             .Bytes();
  Converted out = Convert(document, true, nullptr);
  EXPECT_NE(out.latex.find("\\TocEntry{section}{Marked}"), std::string::npos) << out.latex;
  EXPECT_EQ(out.latex.find("\\strut}"), std::string::npos) << out.latex;
  EXPECT_EQ(CompileLatex(out.latex), "") << out.latex;
}

}  // namespace
