// 6.x boxes on tiny documents: every content kind (text, picture, formula) in each placement, with
// and without caption, picture names LaTeX cannot take as they are, and the OLE object of an
// equation box, copied to a file of its own for the nested conversion.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/NestedConversion.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "readers/ReaderList.h"
#include "tests/pictures/metafile/MetafileWriter.h"
#include "tests/readers/wordperfect/Wp5FixtureWriter.h"
#include "tests/readers/wordperfect/Wp6Conversion.h"
#include "tests/readers/wordperfect/Wp6FixtureWriter.h"
#include "tests/support/FileBytes.h"
#include "tests/support/InOrder.h"
#include "tests/support/Latex.h"
#include "tests/support/RunProgram.h"
#include "tests/support/Corpus.h"

namespace {

using Doc = Wp6Fixture;

std::string Zeros(int n) { return std::string(static_cast<std::size_t>(n), '\0'); }
std::string Le16(int v) { return Doc::Le16(v); }

// Box style codes.
constexpr int FigureStyle = 0x0000;
constexpr int TextBoxStyle = 0xFFFE;
constexpr int EquationStyle = 0xFFFC;
constexpr int OleEquationStyle = 0xFFF9;

// A box style resource: no values, the style code, no size records.
int Style(Doc& doc, int code) { return doc.AddResource(9, 0x41, Le16(0) + Zeros(2) + Le16(4) + Zeros(2) + Le16(code)); }

// A box group: flags, the resource numbers, 20 bytes and an empty flag word of optional blocks.
Doc& Box(Doc& doc, int subcode, const std::vector<int>& resources) {
  std::string data = {'\0', static_cast<char>(resources.size())};
  for (int n : resources) data += Le16(n);
  return doc.Group(0xDF, subcode, data + Zeros(20) + Le16(0));
}

// A picture resource that names its file (u16 characters).
int PictureName(Doc& doc, const std::string& name) { return doc.AddResource(0, 0x40, Doc::Wide(name) + Le16(0)); }

// A picture resource that lists data resources, then (after as many u16) its name.
int PictureOf(Doc& doc, const std::vector<int>& listed, const std::string& name) {
  std::string data = Le16(static_cast<int>(listed.size()));
  for (int n : listed) data += Le16(n);
  data += Zeros(2 * static_cast<int>(listed.size()));
  return doc.AddResource(1, 0x40, data + Doc::Wide(name) + Le16(0));
}

enum class Content { Text, Picture, Formula };

struct BoxCase {
  Content content;
  int subcode;
  bool caption;
};

void PrintTo(const BoxCase& c, std::ostream* os) {
  *os << static_cast<int>(c.content) << "/" << c.subcode << (c.caption ? " with caption" : "");
}

std::string CaseName(const ::testing::TestParamInfo<BoxCase>& info) {
  const char* kinds[] = {"Text", "Picture", "Formula"};
  return std::string(kinds[static_cast<int>(info.param.content)]) + "Subcode" + std::to_string(info.param.subcode) +
         (info.param.caption ? "WithCaption" : "");
}

Doc BoxDocument(const BoxCase& c) {
  Doc doc;
  std::vector<int> resources;
  switch (c.content) {
    case Content::Text:
      resources = {Style(doc, TextBoxStyle), doc.TextResource(Doc().Words("boxed words").Body())};
      break;
    case Content::Picture: resources = {Style(doc, FigureStyle), PictureName(doc, "drawing.wpg")}; break;
    case Content::Formula:
      resources = {Style(doc, EquationStyle), doc.TextResource("x^2~+~y"), doc.AddResource(4, 0x64, Zeros(4))};
      break;
  }
  if (c.caption) resources.push_back(doc.TextResource(Doc().Words("The caption").Body()));
  doc.Words("Before ");
  Box(doc, c.subcode, resources);
  doc.Words(" after");
  return doc;
}

class Wp6BoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(Wp6BoxTest, WritesItsContentsAndCaption) {
  const BoxCase& c = GetParam();
  const ReaderConverted out = ConvertWp6(BoxDocument(c).Bytes());
  const std::string contents = c.content == Content::Text      ? "boxed words"
                               : c.content == Content::Picture ? "{\\FigDir/drawing.eps}"
                                                               : "x^{2}";
  EXPECT_TRUE(ContainsInOrder(out.latex, {"Before", contents, "after"})) << out.latex;
  // A caption goes with a float; a box in the line or an equation shows it beside itself.
  if (c.caption) {
    EXPECT_NE(out.latex.find("The caption"), std::string::npos) << out.latex;
  }
  // The picture file is missing: only the note that a placeholder stands in for it.
  EXPECT_EQ(out.messages, c.content == Content::Picture ? "\nWarning: Picture drawing.wpg cannot be converted, " +
                                                              (ConvertedFigureDir() / "drawing.eps") + " holds a placeholder."
                                                        : "");
  if (HaveLatex()) {
    EXPECT_EQ(CompileLatex(out.latex), "") << out.latex;
  }
}

std::vector<BoxCase> AllBoxCases() {
  std::vector<BoxCase> cases;
  for (Content content : {Content::Text, Content::Picture, Content::Formula})
    for (int subcode = 0; subcode <= 2; ++subcode)
      for (bool caption : {false, true}) cases.push_back({content, subcode, caption});
  return cases;
}
INSTANTIATE_TEST_SUITE_P(Boxes, Wp6BoxTest, ::testing::ValuesIn(AllBoxCases()), CaseName);

TEST(Wp6BoxesTest, PictureNamesAreSpelledForLatex) {
  Doc doc;
  Box(doc, 2, {Style(doc, FigureStyle), PictureName(doc, "a{b}~c.wpg")});
  const ReaderConverted out = ConvertWp6(doc.Bytes());
  EXPECT_NE(out.latex.find("{\\FigDir/a_opbb_clb_tldc.eps}"), std::string::npos) << out.latex;
}

TEST(Wp6BoxesTest, PictureDataOfTheDocumentAndCaptionListedAfterIt) {
  // As the real documents list them: the style, the picture (its data and name), then the caption.
  Doc doc;
  const int data = doc.AddResource(0, 0x6F,
                                   std::string("\xFF"
                                               "WPC",
                                               4) +
                                       Zeros(12));
  const int picture = PictureOf(doc, {data}, "C:\\DATA\\TOPO.WPG");
  // The caption's line ends are blanks.
  const int caption = doc.TextResource(Doc().Words("Figure").Code(0xCF).Words("caption").Body());
  doc.Words("Text ");
  Box(doc, 2, {Style(doc, 1), picture, caption});
  const ReaderConverted out = ConvertWp6(doc.Bytes());
  EXPECT_TRUE(ContainsInOrder(out.latex,
                              {"\\begin{figure}", "{\\FigDir/TOPO.eps}", "\\caption{Figure caption}", "\\end{figure}"}))
      << out.latex;
}

TEST(Wp6BoxesTest, BoxTextBeyondItsResourceIsRefused) {
  Doc doc;
  const int text = doc.AddResource(2, 8, Doc::TextData("boxed", 10, 1000));
  doc.Words("a ");
  Box(doc, 1, {Style(doc, TextBoxStyle), text}).Words(" b");
  const ReaderConverted out = ConvertWp6(doc.Bytes());
  EXPECT_EQ(out.latex.find("boxed"), std::string::npos) << out.latex;
  EXPECT_TRUE(ContainsInOrder(out.messages, {"Strange content of the resource #1"})) << out.messages;
  EXPECT_TRUE(ContainsInOrder(out.latex, {"a", "b"}));
}

TEST(Wp6BoxesTest, BoxThatHoldsItselfIsCorrupted) {
  Doc doc;
  // Resource 1 is the style, resource 2 the text, which holds the same box again.
  const int style = Style(doc, TextBoxStyle);
  Doc inner;
  inner.Words("inside ");
  Box(inner, 1, {style, 2});
  doc.TextResource(inner.Body());
  Box(doc.Words("a "), 1, {style, 2}).Words(" b");
  const ReaderConverted out = ConvertWp6(doc.Bytes());
  EXPECT_TRUE(ContainsInOrder(out.latex, {"inside", "b"})) << out.latex;
  EXPECT_NE(out.log.find("Corrupted!!"), std::string::npos);
}

TEST(Wp6BoxesTest, CaptionThatHoldsItsBoxIsCorrupted) {
  Doc doc;
  // Resource 1 is the style, resource 2 the picture, resource 3 the caption, which holds the box.
  const int style = Style(doc, FigureStyle);
  const int picture = PictureName(doc, "p.wpg");
  Doc inner;
  inner.Words("caption ");
  Box(inner, 2, {style, picture, 3});
  doc.TextResource(inner.Body());
  Box(doc.Words("a "), 2, {style, picture, 3}).Words(" b");
  const ReaderConverted out = ConvertWp6(doc.Bytes());
  EXPECT_EQ(out.latex.find("caption caption"), std::string::npos) << out.latex;
  EXPECT_TRUE(ContainsInOrder(out.latex, {"\\caption{caption", "b"})) << out.latex;
  EXPECT_NE(out.log.find("Corrupted!!"), std::string::npos);
}

// The OLE object of an equation box: the 103 bytes before the compound file are skipped.
struct OleRun {
  ReaderConverted out;
  std::vector<std::string> files;
  std::string copy;
  std::string readerAfter;
};

// A 6.x document of the words, then an OLE equation box holding the object.
std::string OleDocument(const std::string& words, const std::string& ole) {
  Doc doc;
  const int oleData = doc.AddResource(0, 0x70, ole);
  doc.Words(words);
  Box(doc, 0, {Style(doc, OleEquationStyle), PictureOf(doc, {oleData}, "")}).Words(" done");
  return doc.Bytes();
}

OleRun ConvertOle(const std::string& ole, bool keepCopies, const char* inputName = "") {
  RegisterAllReaders();
  ScratchDir dir;
  OleRun run;
  run.out = ConvertWp6(OleDocument("Equation: ", ole),
                       {.setup =
                            [&] {
                              EditSettings().OutputDir = (dir.Path() + "/").c_str();
                              EditSettings().EraseTemporaries = keepCopies ? 0 : 1;
                              EditSettings().InputName = inputName;
                              ThisRun().DetectedFormat.readerName = "WP6.x";
                            },
                        .inspect = [&](const Wp6Reader&) { run.readerAfter = ThisRun().DetectedFormat.readerName; }});
  run.files = dir.Names();
  if (!run.files.empty()) run.copy = dir.Read(run.files.front());
  return run;
}

TEST(Wp6BoxesTest, OleObjectWithoutReaderIsNamedAndItsCopyRemoved) {
  const std::string compound = std::string("\xD0\xCF\x11\xE0", 4) + "not really a compound file";
  const OleRun run = ConvertOle(Zeros(103) + compound, false);
  EXPECT_TRUE(ContainsInOrder(run.out.latex, {"Equation:", "% OLE object", ".OLE not converted", "done"}))
      << run.out.latex;
  EXPECT_TRUE(run.files.empty());
  EXPECT_EQ(run.readerAfter, "WP6.x");
}

TEST(Wp6BoxesTest, OleCopyStartsBehindTheWordProcessorsBytes) {
  const std::string compound = std::string("\xD0\xCF\x11\xE0", 4) + "payload";
  const OleRun run = ConvertOle(std::string(103, 'x') + compound, true);
  ASSERT_EQ(run.files.size(), 1u);
  EXPECT_NE(run.files.front().find(".OLE"), std::string::npos);
  EXPECT_EQ(run.copy, compound);
}

TEST(Wp6BoxesTest, OleDataShorterThanItsHeadIsCorrupted) {
  const OleRun run = ConvertOle(Zeros(102), true);
  EXPECT_TRUE(run.files.empty());
  EXPECT_NE(run.out.log.find("Corrupted!!"), std::string::npos);
  EXPECT_TRUE(ContainsInOrder(run.out.latex, {"Equation:", "done"}));
}

TEST(Wp6BoxesTest, NestedDocumentConvertsAndTheRunsRecordComesBack) {
  // An embedded 5.x document: detection finds its reader, which writes into the same output.
  Wp5Fixture nested;
  nested.Text("nested text");
  const OleRun run = ConvertOle(Zeros(103) + nested.Bytes(), false);
  EXPECT_TRUE(ContainsInOrder(run.out.latex, {"Equation:", "nested text", "done"})) << run.out.latex;
  EXPECT_TRUE(ContainsInOrder(run.out.messages, {"Incorrect guess of OLE offset"}));
  EXPECT_EQ(run.readerAfter, "WP6.x");
  EXPECT_TRUE(run.files.empty());
}

// An equation object, as MathType writes it: the compound file's "Equation Native" stream gives the
// box its formula through the readers "OLE Stream" and "MTEF".
TEST(Wp6BoxesTest, EquationObjectGivesItsFormula) {
  const std::string object = ReadWholeFile(CorpusDir() + "/mtef/jure-mathtype-mt3-frac.bin");
  if (object.empty()) GTEST_SKIP() << "no corpus";
  const OleRun run = ConvertOle(Zeros(103) + object, false);
  EXPECT_TRUE(ContainsInOrder(run.out.latex, {"Equation:", "\\begin{displaymath}", "\\frac{\\displaystyle 2",
                                              "d}{\\displaystyle 204", "\\end{displaymath}", "done"}))
      << run.out.latex;
  EXPECT_EQ(run.out.latex.find("not converted"), std::string::npos);
  EXPECT_EQ(run.out.messages, "");
  EXPECT_EQ(run.readerAfter, "WP6.x");
  EXPECT_TRUE(run.files.empty());
}

// A compound file that does not open converts nothing: the object stays named as not converted.
TEST(Wp6BoxesTest, BrokenEquationObjectIsNamedAsNotConverted) {
  const std::string broken = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + Zeros(600);
  const OleRun run = ConvertOle(Zeros(103) + broken, false);
  EXPECT_TRUE(ContainsInOrder(run.out.latex, {"Equation:", "% OLE object", ".OLE not converted", "done"}))
      << run.out.latex;
  EXPECT_TRUE(ContainsInOrder(run.out.messages, {"Problem No:9 during OLE archive open"})) << run.out.messages;
  EXPECT_TRUE(run.files.empty());
}

// Each document's OLE box holds the one before: conversions inside conversions stop at the limit,
// once, where the object is then named as not converted.
TEST(Wp6BoxesTest, OleObjectsInsideEachOtherStopAtTheNestingLimit) {
  std::string chain = Doc().Words("level1").Bytes();
  for (int level = 2; level <= MaxNestedConversions + 3; ++level)
    chain = OleDocument("level" + std::to_string(level) + " ", Zeros(103) + chain);
  const OleRun run = ConvertOle(Zeros(103) + chain, false);
  std::vector<std::string> converted = {"Equation:"};
  for (int level = MaxNestedConversions + 3; level > 3; --level) converted.push_back("level" + std::to_string(level));
  converted.insert(converted.end(), {"% OLE object", "not converted", "done"});
  EXPECT_TRUE(ContainsInOrder(run.out.latex, converted)) << run.out.latex;
  EXPECT_EQ(run.out.latex.find("level3"), std::string::npos);
  EXPECT_EQ(run.out.latex.find("not converted"), run.out.latex.rfind("not converted"));
  EXPECT_TRUE(ContainsInOrder(run.out.messages, {"nest too deep"}));
  EXPECT_EQ(run.readerAfter, "WP6.x");
  EXPECT_TRUE(run.files.empty());
}

// A metafile in a box is a picture of the document, named as pictures without a name of their own
// are: the document's own name belongs to a metafile that is the document.
TEST(Wp6BoxesTest, MetafileInAnOleBoxTakesAGeneratedName) {
  const std::string wmf =
      WmfWriter().Record(0x02FC, {0, 0x00FF, 0}).Record(0x012D, {0}).Record(0x041B, {100, 200, 0, 0}).Bytes();
  const OleRun run = ConvertOle(Zeros(103) + wmf, false, "report.wpd");
  EXPECT_EQ(run.out.latex.find("report.eps"), std::string::npos) << run.out.latex;
  EXPECT_TRUE(ContainsInOrder(run.out.latex, {"Equation:", "img.eps}", "done"})) << run.out.latex;
  EXPECT_EQ(run.out.latex.find("not converted"), std::string::npos);
}

}  // namespace
