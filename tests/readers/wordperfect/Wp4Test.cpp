// The 4.x and 1.x readers on tiny documents: the object frame (group lengths, the consistency check,
// recovery, the log), the code tables and the nested texts, each down to the LaTeX; the documents
// also compile.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/RunState.h"
#include "core/Settings.h"
#include "readers/wordperfect/Wp4Reader.h"
#include "readers/wordperfect/WpChecks.h"
#include "tests/support/ReaderConversion.h"
#include "tests/readers/wordperfect/WpOldFixtureWriter.h"
#include "tests/support/CaseName.h"
#include "tests/support/CorpusWords.h"
#include "tests/support/InOrder.h"
#include "tests/support/Latex.h"
#include "tests/support/Corpus.h"

namespace {

// Small documents are assembled byte by byte, run through the 4.x or 1.x reader and judged by the
// LaTeX, log and messages that come out. Each row of Cases carries its document and its
// expectations; Convert picks the reader, and the parameterised test checks the fragments, the
// corruption count left in ThisRun() and, where LaTeX is installed, that the result compiles. The
// tests at the end use a real 4.2 document and the reader's own tab fields to check the group
// length table and the tab map.
enum class Generation { Wp4, Wp1 };

// Fields are filled by position, so a row can stop early but must write {} for a list it skips, as
// the group cut by the end of the file does to reach corrupted.
struct Case {
  const char* name;
  Generation generation;
  std::string document;
  // Searched in order, so a fragment placed before an earlier one in the output fails the row.
  std::vector<std::string> inLatex;  // fragments of the LaTeX document, in this order
  std::vector<std::string> notInLatex = {};
  std::vector<std::string> inLog = {};
  // Checked in both directions: a row that leaves this false fails as soon as an object is counted
  // as corrupted.
  bool corrupted = false;
  // Changes the run's state for this row, as the refused endnotes package does. It is a function
  // because the rows are all built together, so a change made while building them would not belong
  // to one row.
  std::function<void()> setup = nullptr;
};

Wp4Fixture Doc() { return {}; }

// The bytes of a literal, NUL bytes included.
template <std::size_t N>
std::string B(const char (&bytes)[N]) {
  // Drops just the terminator the compiler adds. Building the string from a plain pointer would
  // stop at the first zero byte, so B("\xFF\x00\x04\xD1") would shrink from four bytes to one.
  return std::string(bytes, N - 1);
}

// A tab set: 52 bytes, then the map of 256 columns, the first in the top bit; 106 bytes in all.
std::string TabSet(const std::vector<int>& columns) {
  // The code at each end of the group brings these 104 bytes to 106.
  std::string data(104, '\0');
  // Column 10 sets bit 0x20 of byte 53: 10 / 8 moves one byte on from 52, and 0x80 shifted by 2 is
  // 0x20. Columns from 416 on would write past the string.
  for (int c : columns) data[static_cast<std::size_t>(52 + c / 8)] |= static_cast<char>(0x80 >> (c % 8));
  return data;
}
std::vector<int> EveryColumn(int count) {
  std::vector<int> columns;
  // Takes every second column, so 41 of them run from 0 to 80 and the fortieth is column 78, the
  // number the tab stop test relies on.
  for (int i = 0; i < count; ++i) columns.push_back(i * 2);
  return columns;
}

// A column definition: 49 bytes, the count, and the rest of the 100 bytes.
std::string ColumnDef(int count) {
  // With the code at both ends this makes the 100 bytes. The count sits at index 49, directly
  // after the first 49 bytes of data.
  std::string data(98, '\0');
  data[49] = static_cast<char>(count);
  return data;
}

// Six bytes stand before the text, the first of them the kind: 1 comes out as a footnote and 2 as
// an endnote. They must not show up in the note, which is why the rows expect exactly the text
// between the braces.
std::string NoteData(int kind, const std::string& text) {
  return std::string(1, static_cast<char>(kind)) + std::string("\x01\x02\xFF", 3) + std::string(2, '\0') + text;
}

// Group puts the code on both sides of its data, while Raw writes bytes as they are and so can
// build damaged groups: C1 01 02 00 ends in 00 where the closing C1 belongs. Most rows finish with
// 0x0A to end the last line; the rows about a note, a header or a group cut short stop without it,
// because the end of the file is what they test.
std::vector<Case> Cases() {
  constexpr Generation W4 = Generation::Wp4, W1 = Generation::Wp1;
  // Some literals are split after a hex escape because the escape takes in every hex digit that
  // follows: "\x9D" "b" is two bytes, whereas "\x9Db" would be read as one number too large for a
  // char.
  return {
      {"superscript covers one character", W4, Doc().Code(0xBC).Text("ab").Code(0x0A).Bytes(), {"$^{{\\rm a}}$b"}},
      {"subscript covers one character",
       W4,
       Doc().Text("H").Code(0xBD).Text("2O").Code(0x0A).Bytes(),
       {"H$_{{\\rm 2}}$O"}},
      {"bold", W4, Doc().Code(0x9D).Text("x").Code(0x9C).Code(0x0A).Bytes(), {"{\\bfseries x}"}},
      {"italic, redline, strikeout and outline",
       W4,
       Doc().Code(0xB2).Text("i").Code(0xB3).Code(0x92).Text("s").Code(0x93).Code(0x0A).Bytes(),
       {"{\\itshape i\\/}\\sout{s}"}},
      {"underline is double after an odd underline mode",
       W4,
       Doc().Group(0xDA, {0, 1}).Code(0x94).Text("u").Code(0x95).Code(0x0A).Bytes(),
       {"\\uuline{u}"},
       {},
       {"[Und Opt 1]", "[Underline]", "[underline]"}},
      {"underline is single after an even underline mode",
       W4,
       Doc().Group(0xDA, {0, 2}).Code(0x94).Text("u").Code(0x95).Code(0x0A).Bytes(),
       {"\\uline{u}"},
       {"\\uuline"}},
      {"index entry writes its specials as text",
       W4,
       Doc()
           .Text("x")
           .Raw("\xEA"
                "a_b{c}"
                "\xEA")
           .Code(0x0A)
           .Bytes(),
       {"x \\index{a\\_b\\textbraceleft{}c\\textbraceright{}}"},
       {},
       {"[Index]"}},
      {"index entry: extended characters are dropped, a 0 byte ends the key",
       W4,
       Doc()
           .Raw(B("\xEA"
                  "a\xE1\x17\xE1"
                  "b\x00zz\xEA"))
           .Text("y")
           .Code(0x0A)
           .Bytes(),
       {" \\index{ab}y"},
       {"zz"}},
      {"extended character",
       W4,
       Doc().Text("a").Group(0xE1, {0xE1}).Text("b").Code(0x0A).Bytes(),
       {"a\\ss{}b"},
       {},
       {"[:225]"}},
      {"note: footnote",
       W4,
       Doc().Text("Body").Group(0xE2, NoteData(1, "Note text")).Text(" after").Code(0x0A).Bytes(),
       {"Body\\footnote{Note text} after"},
       {},
       {"[Footnote]"}},
      {"note: endnote",
       W4,
       Doc().Text("Body").Group(0xE2, NoteData(2, "End")).Code(0x0A).Bytes(),
       {"\\usepackage{endnotes}", "Body\\endnote{End}", "\\theendnotes"},
       {},
       {"[Endnote]"}},
      {"note: endnote with the package refused",
       W4,
       Doc().Text("Body").Group(0xE2, NoteData(2, "End")).Code(0x0A).Bytes(),
       {"Body\\footnote{End}"},
       {"endnotes"},
       {"[Endnote]"},
       false,
       [] { ThisRun().PackageFlags[PackageEndnotes] = PackageState::Refused; }},
      {"note: attributes in the note are closed in it",
       W4,
       Doc()
           .Text("A")
           .Group(0xE2, NoteData(1,
                                 "\x9D"
                                 "b"))
           .Text("c")
           .Code(0x0A)
           .Bytes(),
       {"A\\footnote{{\\bfseries b}}c"}},
      {"note: an underline around it closes before it and comes back after it",
       W4,
       Doc().Code(0x94).Text("u").Group(0xE2, NoteData(1, "n")).Text("v").Code(0x95).Code(0x0A).Bytes(),
       {"\\uline{u}\\footnote{n}\\uline{v}"}},
      {"note without its closing code ends with the file",
       W4,
       Doc().Text("A").Code(0xE2).Raw(NoteData(1, "tail")).Bytes(),
       {"A\\footnote{tail}"}},
      {"old footnote",
       W4,
       Doc().Text("A").Group(0xD2, std::string(5, '\0') + "fn").Text("B").Code(0x0A).Bytes(),
       {"A\\footnote{fn}B"},
       {},
       {"[Footnote]"}},
      {"comment lines",
       W4,
       Doc().Text("A").Group(0xF2, std::string(4, '\0') + "one\x0Atwo").Text("B").Code(0x0A).Bytes(),
       {"A%one\n%two\n{}B"},
       {},
       {"[Comment]"}},
      {"printer command is kept, hidden",
       W4,
       Doc().Text("A").Group(0xDF, std::string(1, '\0') + "PCL").Text("B").Code(0x0A).Bytes(),
       {"A\\Hidden{PCL}B"},
       {},
       {"[Ptr Cmnd]"}},
      {"table of authorities: the log shows the start of the short form",
       W4,
       Doc()
           .Text("A")
           .Group(0xED,
                  std::string(2, '\0') + std::string(70, 's') + std::string(1, '\0') + "long" + std::string(1, '\0'))
           .Text("B")
           .Code(0x0A)
           .Bytes(),
       {"AB"},
       {"sss"},
       {"[!ToA:" + std::string(58, 's') + "] "}},
      {"overstrike prints over the character before",
       W4,
       Doc().Text("a").Code(0x99).Text("/b").Code(0x0A).Bytes(),
       {"a\\llap{/}b"},
       {},
       {"[Overstrike /]"}},
      {"overstrike at the start of a line",
       W4,
       Doc().Code(0x99).Text("/b").Code(0x0A).Bytes(),
       {"/b"},
       {"\\llap"},
       {"[!Overstrike]"}},
      {"overstrike of a control byte names it in hex",
       W4,
       Doc().Text("a").Code(0x99).Code(0x0A).Text("b").Code(0x0A).Bytes(),
       {"a", "b"},
       {"\\llap"},
       {"[Overstrike \\x0A]"}},
      {"header",
       W4,
       Doc()
           .Text("Body")
           .Code(0x0A)
           .Raw(std::string("\xD1\x00", 2) + std::string(5, '\0') + "Head" + B("\xFF\x00\x04\xD1"))
           .Text("More")
           .Code(0x0A)
           .Bytes(),
       {"Body", "Head", "More"},
       {},
       {"[Header]"}},
      {"header without its end is dropped",
       W4,
       Doc().Text("Body").Code(0x0A).Raw(std::string("\xD1\x00", 2) + std::string(5, '\0') + "Head").Bytes(),
       {"Body", "Head"},
       {"\\headtext", "fancyhdr"},
       {"[!Header]"}},
      {"tab set of 41 columns keeps 40",
       W4,
       Doc().Group(0xF1, TabSet(EveryColumn(41))).Text("a").Code(0x0A).Bytes(),
       {"a"},
       {},
       {"[TabSet]"}},
      {"column definition of 4 before any switch opens 2",
       W4,
       Doc().Group(0xF3, ColumnDef(4)).Code(0x87).Text("col").Code(0x0A).Code(0x88).Bytes(),
       {"\\begin{multicols}{2}", "col"},
       {"{4}"},
       {"[ColDef:4]"}},
      {"column definition of 4 after a switch opens 4",
       W4,
       Doc()
           .Code(0x87)
           .Text("a")
           .Code(0x0A)
           .Code(0x88)
           .Group(0xF3, ColumnDef(4))
           .Code(0x87)
           .Text("b")
           .Code(0x0A)
           .Code(0x88)
           .Bytes(),
       {"\\begin{multicols}{2}", "a", "\\begin{multicols}{4}", "b"}},
      {"a bad group is reported and skipped; the rest converts",
       W4,
       Doc().Text("A").Raw("\xC1\x01\x02\x00").Text("B").Group(0xC1, {0, 2}).Text("C").Code(0x0A).Bytes(),
       {"A", "B", "C"},
       {},
       {"[Corrupted!!]", "[Line Spacing 1.00]"},
       true},
      {"a group cut by the end of the file", W4, Doc().Text("A").Raw("\xF3\x00\x00").Bytes(), {"A"}, {}, {}, true},
      {"1.x: a note",
       W1,
       Doc().Raw(B("x\xE2\x00\x00\x00\x00\x03\x8Dn\xE2")).Code(0x0A).Bytes(),
       {"x\\endnote{n}"},
       {},
       {"[Footnote]"}},
      {"1.x: a note stops before the closing copy of its length",
       W1,
       Doc()
           .Raw("x\xE2" + Wp4Fixture::Be32(9) + "\x01\x8Dnote" + Wp4Fixture::Be32(9) + "\xE2")
           .Text("y")
           .Code(0x0A)
           .Bytes(),
       {"x\\footnote{note}y"}},
      // EC 00 00 EC: a group the length table does not size and no row reads.
      {"4.x: a group without length or row runs to its next copy",
       W4,
       Doc().Text("a").Raw(B("\xEC\x00\x01\xEC")).Text("b").Code(0x0A).Bytes(),
       {"ab"},
       {"\\^{}"}},
      {"a control code without a row is not text",
       W4,
       Doc().Text("a").Code(0x01).Code(0x1F).Text("b").Code(0x0A).Bytes(),
       {"ab"},
       {"\\^{}"}},
      {"1.x: a set-tabs group runs to its next copy",
       W1,
       Doc().Text("a").Raw("\xC9zz\x01\xC9").Text("b").Code(0x0A).Bytes(),
       {"ab"},
       {"zz"},
       {"[!WP1_SET_TABS_GROUP]"}},
      {"1.x: 0x87 opens two columns",
       W1,
       Doc().Code(0x87).Text("col").Code(0x0A).Code(0x88).Bytes(),
       {"\\begin{multicols}{2}", "col"}},
      // An advance on a line of no text: a strut makes the line, which the line end can end.
      {"advance on the line after an indented paragraph",
       W4,
       Doc().Text("Before").Code(0x0A).Group(0xCC, {0, 10}).Text("Indented").Code(0x0A).Code(0xBE).Code(0x0A).Text("After").Code(0x0A).Bytes(),
       {"\\begin{indenting}", "Indented\n\\end{indenting}\n\\strut\\vspace*{0.50ex}\\\\\nAfter"}},
      {"advance on a line of its own",
       W4,
       Doc().Text("Before").Code(0x0A).Code(0xBF).Code(0x0A).Text("After").Code(0x0A).Bytes(),
       {"Before\\\\\n\\strut\\vspace*{-0.50ex}\\\\\nAfter"}},
      {"advance within a line", W4, Doc().Text("a").Code(0xBE).Text("b").Code(0x0A).Bytes(), {"a\\vspace*{0.50ex}b"}, {"\\strut"}},
      {"1.x: 0x94 underlines once", W1, Doc().Code(0x94).Text("u").Code(0x95).Code(0x0A).Bytes(), {"\\uline{u}"}},
      {"1.x: the groups of 4.x lengths are sized as 1.x",
       W1,
       Doc().Text("a").Group(0xC0, {1, 2, 3, 4, 5, 6, 7, 8}).Text("b").Code(0x0A).Bytes(),
       {"ab"},
       {},
       {"[!WP1_MARGIN_RESET_GROUP]"}},
  };
}

// Holds no state of its own; the row comes from GetParam().
class Wp4Test : public ::testing::TestWithParam<Case> {};

ReaderConverted Convert(const Case& c) {
  Wp4Reader wp4;
  Wp1Reader wp1;
  // Both readers are constructed and one is used. The cast gives the two branches a common type,
  // since references to two different reader classes could not be joined by the conditional
  // operator.
  DocumentReader& reader = c.generation == Generation::Wp4 ? static_cast<DocumentReader&>(wp4) : wp1;
  return ConvertWithReader(reader, c.document, {.setup = c.setup});
}

TEST_P(Wp4Test, ConvertsToLatex) {
  const Case& c = GetParam();
  ReaderConverted out = Convert(c);
  EXPECT_TRUE(ContainsInOrder(out.latex, c.inLatex));
  // The search covers the whole document, preamble included, so the row with the refused package
  // also fails if the package is merely loaded.
  for (const std::string& fragment : c.notInLatex)
    EXPECT_EQ(out.latex.find(fragment), std::string::npos) << fragment << "\nin:\n" << out.latex;
  EXPECT_TRUE(ContainsInOrder(out.log, c.inLog));
  // The count lives in the run state and not in the result, so it has to be read after the
  // conversion and before another one starts.
  EXPECT_EQ(ThisRun().CorruptedObjectCount > 0, c.corrupted) << out.log;
  if (c.corrupted) {
    // Counting the damage is not enough, as the user has to be told as well.
    EXPECT_NE(out.messages.find("consistency check failed"), std::string::npos) << out.messages;
  }
  if (HaveLatex()) {
    // An empty string stands for success, so on failure the comparison prints what the compiler
    // reported next to the document.
    EXPECT_EQ(CompileLatex(out.latex), "") << out.latex;
  }
}

// GoogleTest needs distinct names within a suite, so the names that CaseName() yields for the rows
// must not collide.
INSTANTIATE_TEST_SUITE_P(Documents, Wp4Test, ::testing::ValuesIn(Cases()), CaseName());

}  // namespace

namespace {

const std::string Wp42Document = CorpusDir() + "/wp4/tika-testWordPerfect_42.doc";

// The real 4.2 document as the reader sizes it: every group has the length of the 4.x table and ends
// with a copy of its code, and the text between the groups holds all of the document's words.
TEST(Wp4CorpusTest, GroupsHaveTheTableLengthsAndTheTextAllItsWords) {
  const std::string bytes = ReadWholeFile(Wp42Document);
  if (bytes.empty()) GTEST_SKIP() << "no corpus";
  std::string text;
  int groups = 0;
  // There is no step in the header: a single byte moves on by one and a group by its full length.
  for (std::size_t at = 0; at < bytes.size();) {
    const auto code = static_cast<unsigned char>(bytes[at]);
    if (code < 0xC0) {
      // Control codes and bytes from 0x7F up become spaces, so words on either side of a line end
      // or an attribute code are counted separately.
      text += code >= 0x20 && code < 0x7F ? static_cast<char>(code) : ' ';
      ++at;
      continue;
    }
    // The table starts at 0xC0, and the branch above leaves codes 0xC0 to 0xFF, so the index stays
    // between 0 and 63.
    const int length = Wp4GroupLengths[code - 0xC0];
    // A group that the table does not size would leave the position unchanged and the loop without
    // an end, so the test has to stop here.
    ASSERT_GT(length, 0) << std::hex << code;
    // Has to come before the next check, which reads the last byte of the group: a length of 4 at
    // position 100 reads byte 103.
    ASSERT_LE(at + static_cast<std::size_t>(length), bytes.size());
    EXPECT_EQ(static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(length) - 1]), code) << at;
    at += static_cast<std::size_t>(length);
    ++groups;
    text += ' ';
  }
  // The exact totals catch a wrong length that happens to land on a matching byte, since swallowed
  // text or a false group would change one of them.
  EXPECT_EQ(groups, 29);
  EXPECT_EQ(CorpusWords(text).size(), 72U);
}

// A map of more than 40 columns gives the first 40 as stops.
TEST(Wp4TabSetTest, FortyOneColumnsGiveFortyStops) {
  // Declared here rather than through Convert because the tab fields are read from the reader once
  // the conversion is over.
  Wp4Reader reader;
  ConvertWithReader(reader, Doc().Group(0xF1, TabSet(EveryColumn(41))).Text("a").Code(0x0A).Bytes());
  // Stops the test on a wrong count, so the stops below are not compared when the reader did not
  // fill them.
  ASSERT_EQ(reader.TabCount, 40);
  EXPECT_EQ(reader.TabStops[0], 0);
  // Stops are stored at 120 units a column, which puts the fortieth, column 78, at 9360. Column 80
  // is the one left out.
  EXPECT_EQ(reader.TabStops[39], 78 * 120);
}

// Its tab map, most significant bit first, holds 40 stops a tenth of an inch apart in columns.
TEST(Wp4CorpusTest, TabMapGivesFortyStops) {
  const std::string bytes = ReadWholeFile(Wp42Document);
  if (bytes.empty()) GTEST_SKIP() << "no corpus";
  Wp4Reader reader;
  ConvertWithReader(reader, bytes);
  ASSERT_EQ(reader.TabCount, 40);
  // The columns of the document's first five stops. Their uneven spacing shows up a reversed bit
  // order: column 3 is bit 0x10 of the first map byte, and read from the other end it would be
  // column 4.
  const std::vector<int> first = {0, 3, 7, 11, 15};
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(reader.TabStops[i], first[i] * 120) << i;
  // Column 153 is in the twentieth byte of the map, so this also shows that the map is read well
  // past its start.
  EXPECT_EQ(reader.TabStops[39], 153 * 120);
}

}  // namespace
