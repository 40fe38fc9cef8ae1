// The 5.x layout and mark groups on tiny documents: margins, spacing, tab sets, fonts, columns,
// advances, non-editable display, marks, index entries, labels and references, down to the LaTeX,
// the table file records and the reader's state, and groups too short for their fields; the font
// changes and tab sets of the real 5.0 documents; the layouts that once stopped LaTeX are compiled.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/AttributeStack.h"
#include "tests/support/CaseName.h"
#include "charsets/CharsetConverter.h"
#include "tests/support/InOrder.h"
#include "core/Languages.h"
#include "tests/support/Latex.h"
#include "core/NestedText.h"
#include "tests/support/PackageStates.h"
#include "core/RunState.h"
#include "core/SecondPass.h"
#include "core/Settings.h"
#include "tests/support/TempFile.h"
#include "tests/readers/wordperfect/Wp5Conversion.h"
#include "tests/readers/wordperfect/Wp5FixtureWriter.h"
#include "tests/support/Corpus.h"
#include "readers/wordperfect/Wp5Reader.h"

namespace {

struct Converted : ReaderConverted {
  i32 leftMargin = 0;
  i32 rightMargin = 0;
  int columnCount = 0;
  i32 corrupted = 0;
};

Converted Convert(const std::string& bytes, bool nfss = false) {
  Converted result;
  Wp5Options options;
  options.setup = [nfss] { EditSettings().UseNfss = nfss ? 1 : 0; };
  options.inspect = [&result](const Wp5Reader& reader) {
    result.leftMargin = reader.LeftMargin;
    result.rightMargin = reader.RightMargin;
    result.columnCount = reader.ColumnCount;
  };
  static_cast<ReaderConverted&>(result) = ConvertWp5(bytes, options);
  result.corrupted = ThisRun().CorruptedObjectCount;
  return result;
}

Wp5Fixture Doc() { return {}; }
std::string Le16(int v) { return Wp5Fixture::Le16(v); }
std::string Zeros(std::size_t n) { return std::string(n, '\0'); }

// The layouts of WordPerfect 5.0 and of 5.1 (which 5.2 keeps).
enum class Wp { V50, V51 };

// 40 tab stops and their 20 bytes of kinds, unused stops 0xFFFF.
std::string Stops(std::vector<int> stops) {
  std::string data;
  for (std::size_t i = 0; i < 40; ++i) data += Le16(i < stops.size() ? stops[i] : 0xFFFF);
  return data + Zeros(20);
}

// The data of a tab set: the old stops (here 600 and 1200, which the new ones replace), the new
// stops; 5.1 adds the left margin of the old stops and the kind word, 0xFFFF or the new margin.
std::string TabSetData(Wp wp, std::vector<int> stops, int kind = 0xFFFF) {
  std::string data = Stops({600, 1200}) + Stops(stops);
  return wp == Wp::V50 ? data : data + Le16(1200) + Le16(kind);
}

// A font change as the real files hold it: a byte, the size in 1/50 point, the metrics copied from
// the font's descriptor (with the word at byte 19 that counts the changes up in a real document),
// the font number at byte 25 and two bytes; 5.1 repeats the size and adds a byte.
std::string FontData(Wp wp, int font, int size, int counter = 1) {
  std::string data = Zeros(1) + Le16(size) + Le16(size / 5) + Zeros(14) + Le16(counter) + "\x01\x11\x01\x10" +
                     std::string(1, static_cast<char>(font)) + Zeros(2);
  return wp == Wp::V50 ? data : data + Le16(size) + "\x50";
}

// The font packets: descriptor 1 points at "Times Roman" in the name pool.
Wp5Fixture WithFontPackets() {
  std::string descriptors = Zeros(86 + 18) + Le16(8) + Zeros(10);
  std::string pool = std::string("Courier\0Times Roman\0", 20);
  return Doc().PrefixBlock({{15, descriptors}, {7, pool}});
}

std::string ColumnData(int columns) { return Zeros(97) + std::string(1, static_cast<char>(columns)) + Zeros(2); }

std::string AdvanceData(int kind, int amount) {
  return std::string(1, static_cast<char>(kind)) + Zeros(2) + Le16(amount & 0xFFFF) + Zeros(2);
}

// A left tab to a position in WordPerfect units.
std::string TabTo(int position) {
  return Doc().Fixed(0xC1, {0, 0, 0, position & 0xFF, position >> 8, 0, 0}).Bytes().substr(16);
}

// Two automatic paragraph numbers, the second one tab stop further right.
std::string ParagraphNumbers() {
  return Doc()
      .Group(0xD8, 1, Zeros(1))
      .Text("First")
      .Code(0x0A)
      .Raw(TabTo(1800))
      .Group(0xD8, 1, Zeros(1))
      .Text("Second")
      .Code(0x0A)
      .Bytes();
}

struct Case {
  const char* name;
  std::string document;
  std::vector<std::string> inText;   // exact fragments of pass 1's text file, in order
  std::vector<std::string> inTable;  // exact records of the table file, in order
  std::vector<std::string> inLog;
  std::vector<std::string> notInText = {};
  bool nfss = false;
};

std::vector<Case> Cases() {
  return {
      // 5.x counts in 1/256 of a line (single 256, one and a half 384); the table in 1/128.
      {"line spacing writes its record",
       Doc().Text("a").Group(0xD0, 2, Le16(256) + Le16(384)).Text("b").Code(0x0A).Bytes(),
       {"ab"},
       {std::string("l") + Le16(192)},
       {"[Line Spacing 1.50]"}},
      {"absolute tab set",
       Doc().Group(0xD0, 4, TabSetData(Wp::V51, {1200, 1500, 0xFFFF, 2000})).Text("x").Code(0x0A).Bytes(),
       {"x"},
       {std::string("S\x02", 2) + Le16(300) + Le16(800)},
       {"[TabSet:Abs]"}},
      {"relative tab set after the margins",
       Doc()
           .Group(0xD0, 1, Zeros(4) + Le16(1500) + Le16(1300))
           .Group(0xD0, 4, TabSetData(Wp::V51, {1300, 1700}, 400))
           .Text("x")
           .Code(0x0A)
           .Bytes(),
       {"x"},
       // base 400 + 1200 - 1500 = 100
       {std::string("S\x02", 2) + Le16(1200) + Le16(1600)},
       {"[L/R Mar]", "[TabSet:Rel]"}},
      // 5.0 has no kind word: its stops count from the paper's edge whatever the margins.
      {"5.0 tab set after the margins",
       Doc()
           .Group(0xD0, 1, Zeros(4) + Le16(1500) + Le16(1300))
           .Group(0xD0, 4, TabSetData(Wp::V50, {1500, 2100, 0xFFFF, 2700}))
           .Text("x")
           .Code(0x0A)
           .Bytes(),
       {"x"},
       {std::string("S\x03", 2) + Le16(300) + Le16(900) + Le16(1500)},
       {"[L/R Mar]", "[TabSet:Abs]"}},
      {"colour given by value",
       Doc().Group(0xD1, 0, Zeros(3) + "\xFF\x00\x00" + Zeros(2)).Text("x").Code(0x0A).Bytes(),
       {"\\color{red}x"},
       {},
       {"[Color:red]"}},
      {"colour from the default graphics palette: a standard colour and a ring entry",
       Doc()
           .Group(0xD1, 2, Zeros(1) + "\x0C" + Zeros(2))
           .Text("x")
           .Group(0xD1, 2, Zeros(1) + "\x29" + Zeros(2))
           .Text("y")
           .Code(0x0A)
           .Bytes(),
       // entry 12 is (252, 84, 84); entry 41 is the orange (252, 64, 0) of the first hue ring
       {"\\color[rgb]{0.99,0.33,0.33}x", "\\color[rgb]{0.99,0.25,0.00}y"},
       {},
       {}},
      {"palette colour group too short for its index",
       Doc().Group(0xD1, 2, Zeros(1)).Text("x").Code(0x0A).Bytes(),
       {"x"},
       {},
       {"[!Palette Color]"},
       {"\\color"}},
      {"font without font packets",
       Doc().Group(0xD1, 1, FontData(Wp::V51, 1, 600)).Text("x").Code(0x0A).Bytes(),
       {"x"},
       {},
       {"[!Font 12.00]"}},
      {"font name from the packets",
       WithFontPackets().Group(0xD1, 1, FontData(Wp::V51, 1, 600)).Text("x").Code(0x0A).Bytes(),
       {"\\fontsize{12.0}{13.0}", "\\selectfont x"},
       {},
       {"[Font 12.00Times Roman]"},
       {},
       true},
      {"5.0 font without font packets",
       Doc().Group(0xD1, 1, FontData(Wp::V50, 1, 550)).Text("x").Code(0x0A).Bytes(),
       {"x"},
       {},
       {"[!Font 11.00]"}},
      // In both layouts the counting word at byte 19 names no font: the number at byte 25 does.
      {"5.0 font name from the packets",
       WithFontPackets().Group(0xD1, 1, FontData(Wp::V50, 1, 550, 0)).Text("x").Code(0x0A).Bytes(),
       {"\\fontsize{11.0}{12.0}", "\\selectfont x"},
       {},
       {"[Font 11.00Times Roman]"},
       {},
       true},
      {"5.1 font numbered at byte 25",
       WithFontPackets()
           .Group(0xD1, 1, FontData(Wp::V51, 0, 500, 1))
           .Text("x")
           .Group(0xD1, 1, FontData(Wp::V51, 1, 600, 0))
           .Text("y")
           .Code(0x0A)
           .Bytes(),
       {"\\fontsize{10.0}{11.0}", "x", "\\fontsize{12.0}{13.0}", "y"},
       {},
       {"[Font 10.00Courier]", "[Font 12.00Times Roman]"},
       {},
       true},
      {"advance down",
       Doc().Text("a").Group(0xD3, 6, AdvanceData(0, 470)).Text("b").Code(0x0A).Bytes(),
       {"a\\vspace{1.00cm}b"},
       {},
       {"[Advance Up 1.00cm]"}},
      {"advance left",
       Doc().Text("a").Group(0xD3, 6, AdvanceData(2, -235)).Text("b").Code(0x0A).Bytes(),
       {"a{\\hskip -0.50cm}b"},
       {},
       {"[Advance Left -0.50cm]"}},
      {"advance of another kind writes nothing",
       Doc().Text("a").Group(0xD3, 6, AdvanceData(1, 470)).Text("b").Code(0x0A).Bytes(),
       {"ab"},
       {},
       {"[Advance  1.00cm]"}},
      {"index entry",
       Doc().Text("word").Group(0xD7, 3, "Key_1").Code(0x0A).Bytes(),
       {"word\\index{Key\\_1}"},
       {},
       {"[Index]"}},
      {"index entry stops at a zero byte",
       Doc().Text("w").Group(0xD7, 3, std::string("ab\0cd", 5)).Code(0x0A).Bytes(),
       {"w\\index{ab}"},
       {},
       {},
       {"cd"}},
      {"index entry with an extended character",
       Doc()
           .Text("w")
           .Group(0xD7, 3,
                  std::string("a\xC0\x17\x01\xC0"
                              "b",
                              6))
           .Code(0x0A)
           .Bytes(),
       {"w\\index{a\\ss{}b}"},
       {},
       {}},
      {"label on an empty line has no blank",
       Doc().Group(0xD7, 8, "fig1").Text("x").Code(0x0A).Bytes(),
       {"\\label{fig1}x"},
       {},
       {"[Label]"}},
      {"label after text", Doc().Text("see").Group(0xD7, 8, "fig1").Code(0x0A).Bytes(), {"see \\label{fig1}"}, {}, {}},
      {"reference to a number",
       Doc().Text("see").Group(0xD7, 7, std::string("\x01") + "fig1").Code(0x0A).Bytes(),
       {"see \\ref{fig1}"},
       {},
       {"[Reference]"}},
      {"reference to a page",
       Doc().Text("page").Group(0xD7, 7, std::string("\0", 1) + "fig1").Code(0x0A).Bytes(),
       {"page \\pageref{fig1}"},
       {},
       {}},
      {"user list entry takes the following characters",
       Doc().Group(0xD7, 0, std::string("\x22", 1) + Zeros(2)).Text("Entry").Code(0x0A).Bytes(),
       {"\\UserList{la}{Entry}"},
       {},
       {"[Start MarkToL:3]"}},
      {"the 27th user list is named past z",
       [] {
         Wp5Fixture doc;
         for (int list = 0; list < 27; ++list)
           doc.Group(0xD7, 0, std::string(1, static_cast<char>(0x20 + list)) + Zeros(2)).Text("E").Code(0x0A);
         return doc.Bytes();
       }(),
       {"\\UserList{lz}{E}", "\\UserList{laa}{E}"},
       {},
       {}},
      {"non-editable display converts its codes",
       Doc().Text("a").Group(0xD4, 4, Zeros(2) + "inner").Text("b").Code(0x0A).Bytes(),
       {"ainnerb"},
       {},
       {"[Non editable disp]"}},
      // 61 characters make the closing copy of the length 65, an "A" that must not join the label.
      {"label text stops before the closing bytes",
       Doc().Text("x").Group(0xD7, 8, std::string(61, 'k')).Code(0x0A).Bytes(),
       {"x \\label{" + std::string(61, 'k') + "}\n"},
       {},
       {}},
      {"table-of-contents mark with its level in the type byte",
       Doc()
           .Group(0xD7, 0, std::string("\x01", 1) + Zeros(2))
           .Text("Title")
           .Group(0xD7, 1, std::string("\x01", 1) + Zeros(2))
           .Code(0x0A)
           .Bytes(),
       {"Title"},
       {},
       {"[Start MarkToC 1]", "[End MarkToC 1]"}},
      {"new footnote number names the next note",
       Doc().Group(0xD3, 2, Le16(1) + Le16(7)).Text("x").Code(0x0A).Bytes(),
       {"\\setcounter{footnote}{6}x"},
       {},
       {"[Footnote Num:6]"}},
      // The number's high byte would be the first byte of the group's trailer.
      {"a note number cut short by its group is not read from the trailer",
       Doc().Group(0xD3, 2, Le16(1) + "\x07").Text("x").Code(0x0A).Bytes(),
       {"\\setcounter{footnote}{0}x"},
       {},
       {"[Footnote Num:0]"}},
      {"line numbering switched on",
       Doc().Group(0xD3, 5, Zeros(5) + "\x80").Text("x").Code(0x0A).Bytes(),
       {"\\begin{linenumbers}x"},
       {},
       {"[Line Num:On]"}},
      {"automatic paragraph numbers take the level of their tab stop",
       ParagraphNumbers(),
       {"\\ParNum{1}First", "\\ParNum{2}Second"},
       {},
       {"[ParNum:Auto]"}},
      {"five columns without multicolumn support open two",
       Doc().Group(0xD2, 1, ColumnData(5)).Code(0x87).Text("x").Code(0x0A).Bytes(),
       {"x"},
       {std::string("M\x02", 2)},
       {"[ColDef:5]", "[Col On]"}},
  };
}

class Wp5LayoutTest : public ::testing::TestWithParam<Case> {};

TEST_P(Wp5LayoutTest, Converts) {
  const Case& c = GetParam();
  Converted out = Convert(c.document, c.nfss);
  ASSERT_TRUE(ContainsInOrder(out.text, c.inText));
  for (const std::string& fragment : c.notInText) EXPECT_EQ(out.text.find(fragment), std::string::npos) << fragment;
  EXPECT_TRUE(ContainsInOrder(out.table, c.inTable));
  for (const std::string& fragment : c.inLog)
    EXPECT_NE(out.log.find(fragment), std::string::npos) << fragment << "\n" << out.log;
  EXPECT_EQ(out.corrupted, 0) << out.messages << "\n" << out.log;
}

INSTANTIATE_TEST_SUITE_P(Groups, Wp5LayoutTest, ::testing::ValuesIn(Cases()), CaseName());

TEST(Wp5LayoutState, MarginsAreRead) {
  Converted out = Convert(Doc().Group(0xD0, 1, Zeros(4) + Le16(1500) + Le16(1300)).Text("x").Code(0x0A).Bytes());
  EXPECT_EQ(out.leftMargin, 1500);
  EXPECT_EQ(out.rightMargin, 1300);
}

TEST(Wp5LayoutState, FiveColumnsWithoutMulticolumnBecomeTwo) {
  Converted out = Convert(Doc().Group(0xD2, 1, ColumnData(5)).Code(0x87).Text("x").Code(0x0A).Bytes());
  EXPECT_EQ(out.columnCount, 2);
  EXPECT_NE(out.log.find("[ColDef:5]"), std::string::npos) << out.log;
}

// Groups whose data cannot hold the fields are reported as corrupted and change nothing.
struct ShortCase {
  const char* name;
  int code;
  int subcode;
  std::string data;
};

class Wp5ShortGroupTest : public ::testing::TestWithParam<ShortCase> {};

TEST_P(Wp5ShortGroupTest, IsReportedAndIgnored) {
  const ShortCase& c = GetParam();
  Converted out = Convert(Doc().Text("a").Group(c.code, c.subcode, c.data).Text("b").Code(0x0A).Bytes());
  EXPECT_EQ(out.corrupted, 1) << out.messages;
  EXPECT_NE(out.messages.find("consistency check failed"), std::string::npos) << out.messages;
  EXPECT_NE(out.text.find("ab"), std::string::npos) << out.text;
  EXPECT_EQ(out.leftMargin, 1890);
  EXPECT_EQ(out.table.find(std::string("S\x00", 2)), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, Wp5ShortGroupTest,
    ::testing::Values(ShortCase{"margins", 0xD0, 1, Zeros(4) + Le16(1500)},  // the right margin is missing
                      ShortCase{"spacing", 0xD0, 2, Le16(128)},
                      ShortCase{"columns", 0xD2, 1, Zeros(50)},
                      ShortCase{"advance", 0xD3, 6, Zeros(3)},
                      ShortCase{"linenumbering", 0xD3, 5, Zeros(2)},
                      // One byte short of the shorter of the two layouts, that of 5.0.
                      ShortCase{"font", 0xD1, 1, FontData(Wp::V50, 1, 600).substr(0, 27)},
                      ShortCase{"tabset", 0xD0, 4, TabSetData(Wp::V50, {1500}).substr(0, 199)}),
    [](const ::testing::TestParamInfo<ShortCase>& param) { return std::string(param.param.name); });

// The font group is sound; only the name cannot be found.
TEST(Wp5LayoutState, FontDescriptorOutsideTheFileGivesNoName) {
  Converted out = Convert(WithFontPackets().Group(0xD1, 1, FontData(Wp::V51, 200, 600)).Text("x").Code(0x0A).Bytes());
  EXPECT_EQ(out.corrupted, 0) << out.messages;
  EXPECT_NE(out.log.find("[!Font 12.00]"), std::string::npos) << out.log;
}

// The real 5.0 documents convert their font changes and tab sets as 5.1 does. The fc pair is one
// document saved by 5.0 and by 5.1; the two tika files are different documents.
struct RealCase {
  const char* name;
  const char* file;
  const char* twin;                  // the same document saved by 5.1, or null
  std::vector<std::string> inLog;    // in order
  std::vector<std::string> inTable;  // in order
};

std::string ReadCorpusFile(const char* name) {
  std::ifstream in(CorpusDir() + "/wp5/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The log's font entries, in order.
std::vector<std::string> FontEntries(const std::string& log) {
  std::vector<std::string> entries;
  for (std::size_t at = log.find('['); at != std::string::npos; at = log.find('[', at + 1)) {
    std::size_t close = log.find(']', at);
    if (close == std::string::npos) break;
    std::string entry = log.substr(at, close + 1 - at);
    if (entry.starts_with("[Font ") || entry.starts_with("[!Font")) entries.push_back(entry);
  }
  return entries;
}

std::string StopRecord(std::vector<int> stops) {
  std::string record = std::string("S") + static_cast<char>(stops.size());
  for (int stop : stops) record += Le16(stop);
  return record;
}

std::vector<RealCase> RealCases() {
  return {
      {"fc 5.0 font changes", "fc-testWordPerfect_50.doc", "fc-testWordPerfect_51_52.doc",
       std::vector<std::string>(18, "[Font 12.00]"), {}},
      {"tika 5.0 tab set and font change", "tika-testWordPerfect_5_0.wp", nullptr,
       {"[TabSet:Abs]", "[Font 11.00Arial  (TT)]"},
       // from 1500 every 600 up to 8700, counted from the paper's edge
       {StopRecord({300, 900, 1500, 2100, 2700, 3300, 3900, 4500, 5100, 5700, 6300, 6900, 7500})}},
  };
}

class Wp5LayoutRealFileTest : public ::testing::TestWithParam<RealCase> {};

TEST_P(Wp5LayoutRealFileTest, ConvertsFontsAndTabSets) {
  const RealCase& c = GetParam();
  SKIP_WITHOUT_CORPUS();
  Converted out = Convert(ReadCorpusFile(c.file), true);
  EXPECT_EQ(out.corrupted, 0) << out.messages;
  EXPECT_EQ(out.log.find("[!Font"), std::string::npos) << out.log;
  EXPECT_EQ(out.log.find("[!TabSet"), std::string::npos) << out.log;
  EXPECT_TRUE(ContainsInOrder(out.log, c.inLog)) << out.log;
  EXPECT_TRUE(ContainsInOrder(out.table, c.inTable));
  if (c.twin == nullptr) return;
  Converted twin = Convert(ReadCorpusFile(c.twin), true);
  EXPECT_EQ(FontEntries(out.log), FontEntries(twin.log));
  EXPECT_EQ(out.latex, twin.latex);
}

INSTANTIATE_TEST_SUITE_P(Corpus, Wp5LayoutRealFileTest, ::testing::ValuesIn(RealCases()), CaseName());

TEST(Wp5LayoutState, TruncatedExtendedCharacterInALabelIsReported) {
  Converted out = Convert(Doc().Text("x").Group(0xD7, 8, std::string("ab\xC0\x17", 4)).Code(0x0A).Bytes());
  EXPECT_EQ(out.corrupted, 1) << out.messages;
  EXPECT_NE(out.text.find("x \\label{ab}"), std::string::npos) << out.text;
}

std::size_t Occurrences(const std::string& text, const std::string& fragment) {
  std::size_t count = 0;
  for (std::size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++count;
  return count;
}

// Index groups nested inside each other as deep as a group's length allows would give TeX thousands
// of nested arguments: the text stops at the nesting limit and the document compiles.
TEST(Wp5LayoutState, DeeplyNestedIndexGroupsStopAtTheLimit) {
  std::string inner = "x";
  for (int level = 0; level < 200; ++level) inner = Doc().Group(0xD7, 3, inner).Bytes().substr(16);
  Converted out = Convert(Doc().Text("Text").Raw(inner).Code(0x0A).Bytes());
  EXPECT_EQ(Occurrences(out.latex, "\\index{"), static_cast<std::size_t>(MaxNestedDepth));
  SKIP_WITHOUT_LATEX();
  EXPECT_EQ(CompileLatex(out.latex), "") << out.latex;
}

// Non-editable displays inside each other stop at the same limit instead of recursing as deep as the
// file goes.
TEST(Wp5LayoutState, DeeplyNestedDisplaysStopAtTheLimit) {
  std::string inner = "x";
  for (int level = 0; level < 200; ++level) inner = Doc().Group(0xD4, 4, Zeros(2) + inner).Bytes().substr(16);
  Converted out = Convert(Doc().Text("Text").Raw(inner).Code(0x0A).Bytes());
  EXPECT_EQ(Occurrences(out.log, "Non editable disp"), static_cast<std::size_t>(MaxNestedDepth) + 1)
      << "the last one is only logged";
  EXPECT_NE(out.latex.find("Text"), std::string::npos);
}

// Layouts that once stopped LaTeX or lost their text, each under the switches that showed it:
// converted to the end and compiled.
struct CompileCase {
  const char* name;
  std::string document;
  std::function<void()> setup;
  std::vector<std::string> inLatex;  // in order
  std::vector<std::string> notInLatex = {};
};

std::string On(int attribute) { return Doc().Fixed(0xC3, {attribute}).Bytes().substr(16); }
std::string Off(int attribute) { return Doc().Fixed(0xC4, {attribute}).Bytes().substr(16); }
std::string Underlined() {
  return On(14) + "under" + Off(14) + " " + On(11) + "double" + Off(11) + " " + On(13) + "struck" + Off(13);
}
std::string Language(const char* code) { return Doc().Group(0xD3, 0x11, Zeros(2) + code + Zeros(2)).Bytes().substr(16); }
std::string WithIndex() {
  return Doc().Text("Apples").Group(0xD7, 3, std::string("apple\0", 6)).Code(0x0A).Group(0xD7, 2, "\x10").Bytes();
}
void Latex209Chosen() {
  EditSettings().LatexVersion = Latex209;
  ThisRun().PackageFlags[PackageAmsSymb] = Refused;
  ThisRun().ColumnsFlag = 0;
}

std::vector<CompileCase> CompileCases() {
  return {
      {"index with the default switches",
       WithIndex(),
       [] {},
       {"\\usepackage{makeidx}", "\\makeindex", "Apples", "\n\\printindex"}},
      {"index with makeidx refused",
       WithIndex(),
       [] { ThisRun().PackageFlags[PackageMakeidx] = Refused; },
       {"Apples", "%\\printindex"},
       {"makeidx", "\n\\printindex"}},
      {"underlines with ulem",
       Doc().Raw(Underlined()).Code(0x0A).Bytes(),
       [] {},
       {"\\usepackage{ulem}", "\\uline{under}", "\\uuline{double}", "\\sout{struck}"}},
      {"underlines with ulem refused",
       Doc().Raw(Underlined()).Code(0x0A).Bytes(),
       [] { ThisRun().PackageFlags[PackageUlem] = Refused; },
       {"\\underline{under}", "\\underline{\\underline{double}}", "\\StrikeOut{struck}"},
       {"ulem", "\\uline", "\\sout"}},
      {"underlines with ulem refused in LaTeX 2.09",
       Doc().Raw(Underlined()).Code(0x0A).Bytes(),
       [] {
         Latex209Chosen();
         ThisRun().PackageFlags[PackageUlem] = Refused;
       },
       {"\\documentstyle", "\\underline{under}", "\\StrikeOut{struck}"},
       {"ulem", "\\uline"}},
      {"unknown and excluded languages in LaTeX 2.09",
       Doc().Raw(Language("XY")).Text("one ").Raw(Language("FR")).Text("two").Code(0x0A).Bytes(),
       [] {
         Latex209Chosen();
         ExcludeLanguage(EditSettings().ExcludedLanguages, "french");
       },
       {"\\documentstyle", "one two"},
       {"\\language", "french"}},
      {"automatic paragraph numbers", ParagraphNumbers(), [] {}, {"\\ParNum{1}First", "\\ParNum{2}Second"}},
  };
}

class Wp5LayoutCompileTest : public ::testing::TestWithParam<CompileCase> {};

TEST_P(Wp5LayoutCompileTest, CompilesAndKeepsTheText) {
  SKIP_WITHOUT_LATEX();
  const CompileCase& c = GetParam();
  Wp5Options options;
  options.setup = c.setup;
  ReaderConverted out = ConvertWp5(c.document, options);
  EXPECT_TRUE(ContainsInOrder(out.latex, c.inLatex)) << out.latex;
  for (const std::string& fragment : c.notInLatex)
    EXPECT_EQ(out.latex.find(fragment), std::string::npos) << fragment << "\n" << out.latex;
  EXPECT_EQ(CompileLatex(out.latex), "") << out.latex;
}

INSTANTIATE_TEST_SUITE_P(Layouts, Wp5LayoutCompileTest, ::testing::ValuesIn(CompileCases()), CaseName());

}  // namespace
