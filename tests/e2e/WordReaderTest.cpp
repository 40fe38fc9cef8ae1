// The Word reader on documents written by the tests' own writer (tests/support/WordFile.h): every
// control character, fields in 8-bit and 16-bit pieces with their equation objects, the code pages,
// the stories after the body and an encrypted document.
#include <gtest/gtest.h>
#include <malloc.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/FileBytes.h"
#include "tests/support/InOrder.h"
#include "tests/support/Latex.h"
#include "tests/support/RunProgram.h"
#include "tests/support/WordFile.h"

namespace {

const std::string MtefStreams = VARNELLE_MTEF_STREAMS;

struct Converted {
  ProgramResult run;
  std::string body;
  std::string tex;
};

Converted Convert(const std::string& file, const std::vector<std::string>& extra = {}) {
  ScratchDir dir;
  dir.Write("doc.doc", file);
  std::vector<std::string> args = {"doc.doc", "doc.tex", "-S", "-cp-UTF8"};
  args.insert(args.end(), extra.begin(), extra.end());
  Converted out;
  out.run = RunProgram(VARNELLE_BINARY, args, dir.Path());
  if (dir.Exists("doc.tex")) out.tex = dir.Read("doc.tex");
  const std::size_t begin = out.tex.find("\\begin{document}");
  const std::size_t end = out.tex.find("\\end{document}");
  if (begin != std::string::npos && end != std::string::npos) out.body = out.tex.substr(begin + 16, end - begin - 16);
  return out;
}

std::string Document(const std::vector<WordPiece>& pieces, const std::vector<unsigned>& stories = {}) {
  return WordDocumentFile({pieces, stories}).Bytes();
}

// Every control character between two letters, in an 8-bit piece: what stands between them.
TEST(WordCharTest, EachControlCharacterHasItsOutput) {
  struct Case {
    int code;
    std::vector<std::string> expected;  // in order, between "xa" and "bx"
  };
  const std::string lineEnd = "xa\\\\\nbx";
  std::vector<Case> cases = {
      {7, {"xa bx"}},             // a cell mark outside a table row: a blank
      {9, {"xa bx"}},             // a tab
      {10, {lineEnd}},            // a line feed of its own ends the line
      {11, {lineEnd}},            // a line break
      {13, {lineEnd}},            // a paragraph end
      {12, {"xa", "\\newpage", "bx"}},
      {30, {"xa-bx"}},            // a non-breaking hyphen
      {31, {"xa\\-bx"}},          // an optional hyphen
      {160, {"xa~bx"}},           // a non-breaking space
  };
  // An object (1 a picture, 8 a drawn object) that cannot be converted stands as the placeholder
  // figure; the others mark what the text does not show and write nothing.
  for (int code : {1, 8}) cases.push_back({code, {"xa", "\\includegraphics", "_img.eps}", "bx"}});
  for (int code : {0, 2, 3, 4, 5, 6, 14, 15, 16, 17, 18, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29})
    cases.push_back({code, {"xabx"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const Converted out = Convert(Document({{Widen(std::string("xa") + static_cast<char>(c.code) + "bx\r"), true}}));
    ASSERT_EQ(out.run.status, 0) << out.run.err;
    EXPECT_TRUE(ContainsInOrder(out.body, c.expected));
    EXPECT_EQ(out.body.find("-?-"), std::string::npos) << out.body;
  }
  // Word 2 ends its lines with a carriage return and a line feed: one line end.
  const Converted pair = Convert(Document({{Widen("xa\r\nbx\r"), true}}));
  EXPECT_TRUE(ContainsInOrder(pair.body, {lineEnd}));
  EXPECT_EQ(pair.body.find("\\\\\n\\\\"), std::string::npos) << pair.body;
}

// 8-bit pieces are cp1252 in Word 97; 16-bit ones UTF-16.
TEST(WordCharTest, PiecesReadTheirCodePage) {
  const Converted out = Convert(Document({{Widen("caf\xE9 \x80 "), true}, {u"\u0416\u0443\u043a \u00e9t\u00e9\r", false}}));
  ASSERT_EQ(out.run.status, 0) << out.run.err;
  EXPECT_TRUE(ContainsInOrder(out.body, {"café", "\\texteuro", "été"})) << out.body;
  EXPECT_EQ(out.body.find("-?-"), std::string::npos) << out.body;
}

// Word 97's font table: each font's name in UTF-16 after 39 bytes of flags, weight, character set,
// alternative name, PANOSE and signature.
std::string FontTable(const std::vector<std::u16string>& names) {
  std::string table(4, '\0');
  CompoundFileWriter::Put16(table, 0, static_cast<unsigned>(names.size()));
  for (const std::u16string& name : names) {
    std::string font(39, '\0');
    for (char16_t c : name + u'\0') font += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    table += static_cast<char>(font.size());
    table += font;
  }
  return table;
}

// Characters that the program's code holds only in another form: those of the Symbol font, which
// Word writes in the private-use range; a letter followed by its combining accent; the numero sign
// and the zero-width space. The page shows each as the document meant it.
TEST(WordCharTest, SymbolFontsAndComposedLettersReachThePage) {
  struct Segment {
    std::u16string text;
    bool symbol;
  };
  const std::vector<Segment> segments = {
      {u"Angle ", false}, {u"\uF071", true}, {u" = 30", false}, {u"\uF0B0", true}, {u", sum ", false},
      {u"\uF0E5", true}, {u"; cafe\u0301 \u2116 5 long\u200Bword.\r", false}};
  WordDocumentContents contents;
  contents.pieces = {{u"", false}};
  for (const Segment& segment : segments) {
    const std::string ftc = segment.symbol ? std::string("\x4F\x4A\x01\x00", 4) : std::string("\x4F\x4A\x00\x00", 4);
    contents.runs.push_back({static_cast<unsigned>(contents.pieces[0].text.size()), ftc});
    contents.pieces[0].text += segment.text;
  }
  contents.structures = {{15, FontTable({u"Times New Roman", u"Symbol"})}};
  ScratchDir dir;
  dir.Write("doc.doc", WordDocumentFile(contents).Bytes());
  const ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.doc", "doc.tex", "-S"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::string tex = dir.Read("doc.tex");
  EXPECT_TRUE(ContainsInOrder(
      tex, {"Angle $\\theta$ = 30\\textdegree{}, sum $\\sum$; caf\\'{e} \\textnumero{} 5 long\\hspace{0pt}word."}))
      << tex;
  EXPECT_EQ(tex.find("-?-"), std::string::npos) << tex;
  if (!HaveLatex()) return;
  const TypesetPage page = Typeset(dir.Path(), "doc.tex");
  ASSERT_EQ(page.error, "");
  // The degree sign and the sum stand above and beside the line, where the page's text leaves them.
  EXPECT_TRUE(ContainsInOrder(page.text, {"Angle \u03B8 = 30", ", sum", "; caf\u00E9", "\u2116 5 longword."})) << page.text;
  EXPECT_EQ(page.text.find("-?-"), std::string::npos) << page.text;
}

// A field: its code becomes a comment line, its result stays text, and a field without a separator
// leaves nothing. The code is read in the piece's own characters.
TEST(WordFieldTest, CodeBecomesACommentAndTheResultStays) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> expected;
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {"with a separator", "a \x13 CREATEDATE \\@ x \x14" "19/11/2010\x15 b\r",
       {"a ", "%  CREATEDATE \\@ x  \n", "19/11/2010", " b"}, {}},
      {"without a separator", "a \x13 XE \"entry\" \x15" "b\r", {"a b"}, {"XE", "entry"}},
      {"an end inside the code", "a \x13 TC \x15 more\x14 res\x15" "b\r", {"a  more resb"}, {"TC"}},
      {"a field inside the code", "a \x13 IF \x13 MERGEFIELD x \x15 = 1 \x14" "yes\x15 b\r", {"%  IF  MERGEFIELD x  = 1  \n", "yes", " b"}, {}},
      {"no separator nor end", "a \x13 PAGE b\r", {"a  PAGE b"}, {}},
  };
  for (const Case& c : cases) {
    for (bool eightBit : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (eightBit ? ", 8-bit" : ", 16-bit"));
      const Converted out = Convert(Document({{Widen(c.text), eightBit}}));
      ASSERT_EQ(out.run.status, 0) << out.run.err;
      EXPECT_TRUE(ContainsInOrder(out.body, c.expected));
      for (const std::string& absent : c.absent) EXPECT_EQ(out.body.find(absent), std::string::npos) << out.body;
      EXPECT_EQ(out.body.find("-?-"), std::string::npos) << out.body;
    }
  }
}

// The text outside comments: what the page shows.
std::string WithoutComments(const std::string& tex) {
  std::string text;
  bool comment = false;
  for (std::size_t i = 0; i < tex.size(); ++i) {
    if (tex[i] == '\n') comment = false;
    if (tex[i] == '%' && (i == 0 || tex[i - 1] != '\\')) comment = true;
    if (!comment) text += tex[i];
  }
  return text;
}

// A document saved in haste splits a field's code over pieces of either width: the code is read
// across them, and the walk goes on after the field in the piece where it ended.
TEST(WordFieldTest, CodeIsReadAcrossPieces) {
  struct Case {
    const char* what;
    std::vector<WordPiece> pieces;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"the separator in the next piece", {{Widen("a \x13 PAGEREF _Toc1 "), true}, {Widen("\\h \x14" "3\x15 b\r"), false}},
       {"a ", "%  PAGEREF _Toc1 \\h  \n", "3", " b"}},
      {"the code over three pieces", {{Widen("a \x13 PAGE"), true}, {Widen("REF _To"), false}, {Widen("c1 \x14" "3\x15 b\r"), true}},
       {"a ", "%  PAGEREF _Toc1  \n", "3", " b"}},
      {"the end of a field without separator in the next piece", {{Widen("a \x13 XE \"PAGE"), false}, {Widen("REF\" \x15" "b\r"), true}},
       {"a b"}},
      {"the result in the next piece", {{Widen("a \x13 PAGE \x14"), false}, {Widen("7\x15 b\r"), true}}, {"a ", "%  PAGE  \n", "7", " b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Converted out = Convert(Document(c.pieces));
    ASSERT_EQ(out.run.status, 0) << out.run.err;
    EXPECT_TRUE(ContainsInOrder(out.body, c.expected));
    EXPECT_EQ(WithoutComments(out.body).find("PAGE"), std::string::npos) << out.body;
  }
}

// A field's object is the storage of "ObjectPool" named "_" and the location its result's object
// character holds as an embedded object's, whatever fields came before it; a field whose object
// character holds no such location takes the n-th storage. An object that gives nothing stands as the placeholder figure.
TEST(WordFieldTest, ObjectIsTheStorageOfItsLocation) {
  const std::string frac = ReadWholeFile(MtefStreams + "/jure-mathtype-mt3-frac.mtf");
  const std::string matrix = ReadWholeFile(MtefStreams + "/jure-mathtype-mt5-matrix.mtf");
  ASSERT_FALSE(frac.empty());
  auto location = [](unsigned id, bool embedded) {
    std::string sprm = "\x03\x6A" + std::string(4, '\0');  // sprmCPicLocation
    CompoundFileWriter::Put32(sprm, 2, id);
    return embedded ? sprm + "\x0A\x08\x01" : sprm;  // sprmCFOle2
  };
  const std::string before = "one \x13 HYPERLINK \"x\" \x14link\x15 two \x13 EMBED Equation.3 \x14";
  const std::string text = before + "\x01\x15 three\r";
  const unsigned object = static_cast<unsigned>(before.size());
  struct Case {
    const char* what;
    std::string grpprl;
    std::vector<std::string> expected;
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {"the location names the storage", location(7, true), {"link", "\\frac{\\displaystyle 2", "%  EMBED", "three"},
       {"\\begin{array}", "\\includegraphics"}},
      {"a location without its storage", location(9, true), {"link", "%  EMBED", "\\includegraphics", "three"},
       {"\\frac", "\\begin{array}"}},
      {"a picture's location is no object's: the second field's is the second storage", location(7, false),
       {"link", "\\begin{array}{cc}1", "%  EMBED", "three"}, {"\\frac", "\\includegraphics"}},
      {"no location: the second field's is the second storage", "", {"link", "\\begin{array}{cc}1", "%  EMBED", "three"},
       {"\\frac", "\\includegraphics"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WordDocumentContents contents{{{Widen(text), true}}, {}, false, {{0, ""}, {object, c.grpprl}, {object + 1, ""}}};
    CompoundFileWriter file = WordDocumentFile(contents);
    const int pool = file.Storage("ObjectPool");
    file.Stream("Equation Native", matrix, file.Storage("_3", pool));
    file.Stream("Equation Native", matrix, file.Storage("_5", pool));
    file.Stream("Equation Native", frac, file.Storage("_7", pool));
    ScratchDir dir;
    dir.Write("doc.doc", file.Bytes());
    const ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.doc", "doc.tex", "-S"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string tex = dir.Read("doc.tex");
    EXPECT_TRUE(ContainsInOrder(tex, c.expected)) << tex;
    for (const std::string& absent : c.absent) EXPECT_EQ(tex.find(absent), std::string::npos) << tex;
    if (HaveLatex()) {
      const TypesetPage page = Typeset(dir.Path(), "doc.tex");
      EXPECT_EQ(page.error, "");
      EXPECT_TRUE(ContainsInOrder(page.text, {"one", "link two", "three"})) << page.text;
    }
  }
}

// The n-th field with a separator shows the n-th storage of "ObjectPool": its "Equation Native"
// stream becomes a formula where the field stands, through the MathType reader. No file of a fixed
// name is left in the working directory.
TEST(WordFieldTest, EmbeddedEquationsBecomeFormulas) {
  const std::string frac = ReadWholeFile(MtefStreams + "/jure-mathtype-mt3-frac.mtf");
  const std::string matrix = ReadWholeFile(MtefStreams + "/jure-mathtype-mt5-matrix.mtf");
  ASSERT_FALSE(frac.empty());
  const std::string field = "\x13 EMBED Equation.3 \x14\x01\x15";
  for (bool withPool : {true, false}) {
    SCOPED_TRACE(withPool ? "with ObjectPool" : "without ObjectPool");
    CompoundFileWriter file = WordDocumentFile({{{Widen("one " + field + " two "), true}, {Widen(field + " three\r"), false}}, {}, false});
    if (withPool) {
      const int pool = file.Storage("ObjectPool");
      file.Stream("Equation Native", frac, file.Storage("_1", pool));
      file.Stream("Equation Native", matrix, file.Storage("_2", pool));
    }
    ScratchDir dir;
    dir.Write("doc.doc", file.Bytes());
    const ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.doc", "doc.tex", "-S"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string tex = dir.Read("doc.tex");
    if (withPool) {
      EXPECT_TRUE(ContainsInOrder(tex, {"one", "\\frac{\\displaystyle 2", "%  EMBED Equation.3  \n", "two",
                                        "\\begin{array}{cc}1 & - 7", "%  EMBED Equation.3  \n", "three"}));
      if (HaveLatex()) {
        EXPECT_EQ(CompileLatexIn(dir.Path(), "doc.tex"), "");
      }
    } else {
      // Without its object, the field's object character stands as a placeholder figure.
      EXPECT_TRUE(ContainsInOrder(tex, {"one", "%  EMBED Equation.3  \n", "\\includegraphics", "two",
                                        "%  EMBED Equation.3  \n", "\\includegraphics", "three"}));
    }
    // Nothing but the document and the figures it shows.
    for (const std::string& name : dir.Names())
      EXPECT_TRUE(name.starts_with("doc.") || tex.find("/" + name + "}") != std::string::npos) << name << " was left behind";
  }
}

// Paragraphs of each justification (sprmPJc: 0 left, 1 centred, 2 right) keep their environments
// apart from what crosses their ends: bold begun in the aligned paragraph and ended in a plain one
// after it, and two displayed formulas in one aligned paragraph. The output compiles and keeps the
// words and the formulas.
TEST(WordParagraphTest, AlignedParagraphsHoldWhatCrossesThem) {
  const std::string frac = ReadWholeFile(MtefStreams + "/jure-mathtype-mt3-frac.mtf");
  const std::string matrix = ReadWholeFile(MtefStreams + "/jure-mathtype-mt5-matrix.mtf");
  ASSERT_FALSE(frac.empty());
  const std::string field = "\x13 EMBED Equation.3 \x14\x01\x15";
  const std::string boldText = "Aligned bold start\rbold end plain\r";
  const std::string formulas = "Before " + field + " between " + field + " after\rPlain last\r";
  for (char jc : {'\0', '\1', '\2'}) {
    for (bool withFormulas : {false, true}) {
      SCOPED_TRACE(std::to_string(jc) + (withFormulas ? " formulas" : " bold"));
      const std::string text = withFormulas ? formulas : boldText;
      const unsigned second = static_cast<unsigned>(text.find('\r') + 1);
      WordDocumentContents contents{{{Widen(text), true}}, {}, false};
      // Bold from the first paragraph's second word into the next paragraph, or to its end.
      contents.runs = {{0, ""}, {8, "\x35\x08\x01"}, {withFormulas ? second : second + 8, ""}};
      contents.paragraphs = {{0, std::string("\x03\x24") + jc}, {second, std::string("\x03\x24\x03")}};
      CompoundFileWriter file = WordDocumentFile(contents);
      const int pool = file.Storage("ObjectPool");
      file.Stream("Equation Native", frac, file.Storage("_1", pool));
      file.Stream("Equation Native", matrix, file.Storage("_2", pool));
      ScratchDir dir;
      dir.Write("doc.doc", file.Bytes());
      const ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.doc", "doc.tex", "-S"}, dir.Path());
      ASSERT_EQ(run.status, 0) << run.out << run.err;
      const std::string tex = dir.Read("doc.tex");
      if (withFormulas) {
        EXPECT_TRUE(ContainsInOrder(tex, {"Before", "\\frac{\\displaystyle 2", "between", "\\begin{array}{cc}1 & - 7",
                                          "after", "Plain last"}))
            << tex;
      } else {
        EXPECT_TRUE(ContainsInOrder(tex, {"Aligned", "\\bfseries bold start", "bold end", "plain"})) << tex;
      }
      if (HaveLatex()) {
        EXPECT_EQ(CompileLatexIn(dir.Path(), "doc.tex"), "") << tex;
      }
    }
  }
}

// A drawing record: its version and instance, type and data.
std::string DrawingRecord(unsigned version, unsigned instance, unsigned type, const std::string& data) {
  std::string record(8, '\0');
  CompoundFileWriter::Put16(record, 0, version | (instance << 4));
  CompoundFileWriter::Put16(record, 2, type);
  CompoundFileWriter::Put32(record, 4, static_cast<unsigned>(data.size()));
  return record + data;
}

// A shape of the drawings: its id and its properties {id, value}, with complex data after them.
std::string Shape(unsigned spid, const std::vector<std::pair<unsigned, std::string>>& properties) {
  std::string id(8, '\0');
  CompoundFileWriter::Put32(id, 0, spid);
  std::string table, complex;
  for (const auto& [property, data] : properties) {
    std::string entry(6, '\0');
    CompoundFileWriter::Put16(entry, 0, property | (data.empty() ? 0 : 0x8000));
    CompoundFileWriter::Put32(entry, 2, data.empty() ? 1 : static_cast<unsigned>(data.size()));
    table += entry;
    complex += data;
  }
  return DrawingRecord(15, 0, 0xF004,
                       DrawingRecord(2, 1, 0xF00A, id) + DrawingRecord(3, static_cast<unsigned>(properties.size()), 0xF00B, table + complex));
}

// Shape anchors: the positions, then each shape's id and place.
std::string Anchors(const std::vector<std::pair<unsigned, unsigned>>& shapes, unsigned end) {
  std::string positions, places;
  for (const auto& [cp, spid] : shapes) {
    std::string at(4, '\0'), place(26, '\0');
    CompoundFileWriter::Put32(at, 0, cp);
    CompoundFileWriter::Put32(place, 0, spid);
    positions += at;
    places += place;
  }
  std::string last(4, '\0');
  CompoundFileWriter::Put32(last, 0, end);
  return positions + last + places;
}

// A drawn object converts its shape's own text where it stands (WordArt: a watermark in a header);
// a text box's shape writes nothing, its words following in the text box story; any other shape, or
// one that no anchor names, stands as the placeholder figure.
TEST(WordDrawingTest, ShapesShowTheirTextOrAPlaceholder) {
  std::string utf16;
  for (char c : std::string("DRAFT COPY")) utf16 += std::string{c, '\0'};
  const std::string drawings =
      DrawingRecord(15, 0, 0xF000, "") + std::string(1, '\0') +
      DrawingRecord(15, 0, 0xF002,
                    DrawingRecord(15, 0, 0xF003,
                                  Shape(1025, {{0xC0, utf16 + std::string(2, '\0')}, {0xC5, utf16}}) + Shape(1026, {{0x80, ""}}) +
                                      Shape(1027, {{0x7F, ""}})));
  // Body "a<shape>b<shape>c<shape>d<unanchored shape>e", header "h<shape>", a text box story.
  WordDocumentContents contents{{{Widen("a\x08" "b\x08" "c\x08" "d\x08" "e\rh\x08\rin the box\r"), true}}, {0, 3, 0, 0, 0, 11}};
  contents.structures = {{40, Anchors({{1, 1025}, {3, 1026}, {5, 1027}}, 10)}, {41, Anchors({{1, 1025}}, 3)}, {50, drawings}};
  ScratchDir dir;
  dir.Write("doc.doc", WordDocumentFile(contents).Bytes());
  const ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.doc", "doc.tex", "-S"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::string tex = dir.Read("doc.tex");
  EXPECT_TRUE(ContainsInOrder(tex, {"aDRAFT COPYbc", "\\includegraphics", "d", "\\includegraphics", "e", "% Headers and footers",
                                    "hDRAFT COPY", "% Text boxes", "in the box"}))
      << tex;
  EXPECT_EQ(tex.find("\\includegraphics", tex.find("% Headers")), std::string::npos) << tex;
  if (HaveLatex()) {
    const TypesetPage page = Typeset(dir.Path(), "doc.tex");
    EXPECT_EQ(page.error, "");
    EXPECT_TRUE(ContainsInOrder(page.text, {"aDRAFT COPYbc", "d", "e", "hDRAFT COPY", "in the box"})) << page.text;
  }
}

// The body ends before the stories that follow it, each after a comment line naming it.
TEST(WordStoryTest, StoriesFollowTheBodyEachNamed) {
  // Body "body text", footnote "note", header "head", comment "remark", endnote "last".
  const Converted out = Convert(Document({{Widen("body text\rnote\rhead\rremark\rlast\r"), true}}, {5, 5, 0, 7, 5}));
  ASSERT_EQ(out.run.status, 0) << out.run.err;
  EXPECT_TRUE(ContainsInOrder(out.body, {"body text", "\n% Footnotes\n", "note", "\n% Headers and footers\n", "head",
                                         "\n% Comments\n", "remark", "\n% Endnotes\n", "last"}));
  // A body without its final paragraph mark does not run into the first story.
  const Converted open = Convert(Document({{Widen("body textnote\r"), true}}, {5}));
  EXPECT_TRUE(ContainsInOrder(open.body, {"body text", "\n% Footnotes\n", "note"}));
}

// A Word 97 document whose small-block depot cannot be read (its chain runs past the file): its main
// and table streams lie in big blocks and are whole, so the document converts; each stream of the
// small blocks that is lost is named.
TEST(WordCompoundFileTest, DamagedSmallBlocksLeaveTheDocumentWhole) {
  std::string text;
  while (text.size() < 3000) text += "Whole words of the document. ";
  CompoundFileWriter file = WordDocumentFile({{{Widen(text + "\r"), true}}, {}}, std::string(5000, '\0'));
  file.Stream("\x05SummaryInformation", std::string(400, 's'));
  file.Stream("\x01" "CompObj", std::string(100, 'c'));
  std::string bytes = file.Bytes();
  // The depot's first block lies past the file's end; the depot names it free.
  CompoundFileWriter::Put32(bytes, 60, 127);
  ASSERT_LT(bytes.size(), 127u * 512);
  ScratchDir dir;
  dir.Write("doc.doc", bytes);
  const ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.doc", "doc.tex", "-S"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(ContainsInOrder(run.err, {"The OLE stream 'SummaryInformation' is damaged (problem No:5)",
                                        "The OLE stream 'CompObj' is damaged (problem No:5)"}))
      << run.err;
  if (!HaveLatex()) return;
  const TypesetPage page = Typeset(dir.Path(), "doc.tex");
  EXPECT_EQ(page.error, "");
  EXPECT_NE(page.text.find("Whole words of the document."), std::string::npos) << page.text;
}

// A Word 97 document cut short: its directory's chain names a second block past the file's end (the
// first holds every entry), and its small blocks lie past the end too, though no stream uses them.
// The directory is read up to the cut, with a warning, and the document converts whole.
TEST(WordCompoundFileTest, ADocumentCutShortConvertsWhatItsDirectoryHolds) {
  std::string text;
  while (text.size() < 3000) text += "Every word of the cut document. ";
  CompoundFileWriter file = WordDocumentFile({{{Widen(text + "\r"), true}}, {}}, std::string(5000, '\0'));
  std::string bytes = file.Bytes();
  ASSERT_LT(bytes.size(), 127u * 512);
  CompoundFileWriter::Put32(bytes, file.DepotOffset(file.DirectoryStart()), 127);
  CompoundFileWriter::Put32(bytes, 60, 127);
  ScratchDir dir;
  dir.Write("doc.doc", bytes);
  const ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.doc", "doc.tex", "-S"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.err.find("The OLE archive's directory breaks off at its block 2; the entries before it are read."), std::string::npos)
      << run.err;
  if (!HaveLatex()) return;
  const TypesetPage page = Typeset(dir.Path(), "doc.tex");
  EXPECT_EQ(page.error, "");
  EXPECT_NE(page.text.find("Every word of the cut document."), std::string::npos) << page.text;
}

// The Word 97 document cut inside its directory's chain, its entries as a writer of the format
// lays them out: the first directory block holds the root, "WordDocument", "1Table" and "Data", and
// "WordDocument" and "1Table" name right siblings 5 and 6, entries of the block past the cut. The
// links past the cut are left out, with the directory's warning, and the document converts whole.
TEST(WordCompoundFileTest, LinksPastADirectorysCutAreLeftOut) {
  std::string text;
  while (text.size() < 3000) text += "Every word behind the cut links. ";
  CompoundFileWriter file = WordDocumentFile({{{Widen(text + "\r"), true}}, {}}, std::string(5000, '\0'));
  file.Stream("Data", std::string(300, 'd'));
  file.Stream("\x01" "CompObj", std::string(100, 'c'));
  file.Stream("\x05SummaryInformation", std::string(200, 's'));
  file.Stream("\x05" "DocumentSummaryInformation", std::string(200, 'i'));
  file.Links(0, -1, -1, 1).Links(1, 2, 5, -1).Links(2, 3, 6, -1).Links(3, -1, -1, -1);
  file.Links(4, -1, -1, -1).Links(5, 4, -1, -1).Links(6, -1, -1, -1);
  std::string bytes = file.Bytes();
  ASSERT_LT(bytes.size(), 127u * 512);
  CompoundFileWriter::Put32(bytes, file.DepotOffset(file.DirectoryStart()), 127);
  ScratchDir dir;
  dir.Write("doc.doc", bytes);
  const ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.doc", "doc.tex", "-S"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.err.find("The OLE archive's directory breaks off at its block 2; the entries before it are read."),
            std::string::npos)
      << run.err;
  if (!HaveLatex()) return;
  const TypesetPage page = Typeset(dir.Path(), "doc.tex");
  EXPECT_EQ(page.error, "");
  EXPECT_NE(page.text.find("Every word behind the cut links."), std::string::npos) << page.text;
}

// A Word 97 document whose depot is damaged: its main stream has a free mark after its sixth block
// (its text begins in the fifth), and its unused "0Table" stream's chain loops. Each stream is read
// up to the break, with a warning that counts the damage; the text before the break converts, and
// the text whose bytes lie past it is left out and counted, never read from the blocks after it.
TEST(WordCompoundFileTest, AMainStreamWhoseChainBreaksConvertsWhatLiesBeforeTheBreak) {
  std::string text;
  while (text.size() < 900) text += "Words before the break. ";
  text += "\r";
  while (text.size() < 3000) text += "Filler words. ";
  text += "The last words past the break.\r";
  WordDocumentContents contents{{{Widen(text), true}}, {}};
  contents.runs = {{0, std::string("\x35\x08\x01", 3)}};
  CompoundFileWriter file = WordDocumentFile(contents, std::string(5000, '\0'));
  file.Stream("0Table", std::string(5000, 'z'));
  std::string bytes = file.Bytes();
  CompoundFileWriter::Put32(bytes, file.DepotOffset(file.StartBlock(1) + 5), OleFreeBlock);
  CompoundFileWriter::Put32(bytes, file.DepotOffset(file.StartBlock(3) + 1), file.StartBlock(3));
  ScratchDir dir;
  dir.Write("doc.doc", bytes);
  const ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.doc", "doc.tex", "-S", "-l", "doc.log"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  // The text from 0x800, its byte 3072 the first past the break: character 1024.
  const std::string lost = std::to_string(text.size() - 1024);
  EXPECT_TRUE(ContainsInOrder(
      run.err, {"The OLE stream 'WordDocument' breaks off at its block 7 of 12; the 3072 bytes before it are read.",
                lost + " characters of the text lie past where the main stream breaks off and are left out.",
                "The OLE stream '0Table' breaks off at its block 3 of 10; the 1024 bytes before it are read."}))
      << run.err;
  // The properties' pages lie past the break too: the text goes on unformatted, without a message
  // for each lookup.
  for (const char* other : {"out of range", "Error", "Alert", "not found"})
    EXPECT_EQ(run.err.find(other), std::string::npos) << other << run.err;
  EXPECT_NE(dir.Read("doc.log").find("There were 2 corrupted objects."), std::string::npos);
  const std::string tex = dir.Read("doc.tex");
  EXPECT_EQ(tex.find("The last words"), std::string::npos);
  if (!HaveLatex()) return;
  const TypesetPage page = Typeset(dir.Path(), "doc.tex");
  EXPECT_EQ(page.error, "");
  EXPECT_TRUE(ContainsInOrder(page.text, {"Words before the break. Words before the break.", "Filler words."}))
      << page.text;
  EXPECT_EQ(page.text.find("The last words"), std::string::npos) << page.text;
}

// A Word 97 document whose main stream breaks off before its text, or cannot be read at all, has
// nothing left to convert: the run ends as a damaged document (69), not as an unsupported format.
TEST(WordCompoundFileTest, AMainStreamLostBeforeItsTextEndsAsDamaged) {
  const struct {
    const char* what;
    std::function<void(const CompoundFileWriter&, std::string&)> damage;
    const char* message;
  } cases[] = {
      {"a free mark after the first block",
       [](const CompoundFileWriter& f, std::string& s) {
         CompoundFileWriter::Put32(s, f.DepotOffset(f.StartBlock(1)), OleFreeBlock);
       },
       "The OLE stream 'WordDocument' breaks off at its block 2 of"},
      {"a first block outside the depot",
       [](const CompoundFileWriter& f, std::string& s) { CompoundFileWriter::Put32(s, f.EntryOffset(1) + 116, 5000); },
       "The OLE stream 'WordDocument' is damaged (problem No:5) and is skipped."},
  };
  std::string text;
  while (text.size() < 3000) text += "Words past the break. ";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CompoundFileWriter file = WordDocumentFile({{{Widen(text + "\r"), true}}, {}}, std::string(5000, '\0'));
    std::string bytes = file.Bytes();
    c.damage(file, bytes);
    ScratchDir dir;
    dir.Write("doc.doc", bytes);
    const ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.doc", "doc.tex", "-S"}, dir.Path());
    EXPECT_EQ(run.status, 69) << run.out << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ((run.out + run.err).find("Unsupported"), std::string::npos) << run.out << run.err;
    EXPECT_EQ(run.err.find("Words past"), std::string::npos) << run.err;
  }
}

// An encrypted document ends with status 67 and its message; nothing of it is read as text.
TEST(WordEncryptionTest, EncryptedDocumentEndsWith67) {
  WordDocumentContents contents{{{Widen("secret\r"), true}}, {}, true};
  ScratchDir dir;
  dir.Write("doc.doc", WordDocumentFile(contents).Bytes());
  const ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.doc", "doc.tex", "-S"}, dir.Path());
  EXPECT_EQ(run.status, 67);
  EXPECT_NE((run.out + run.err).find("decrypt"), std::string::npos) << run.out << run.err;
  EXPECT_FALSE(dir.Exists("doc.tex"));
}

// A long document takes no more memory than a short one: the compound file's pages go back behind
// the copy of its main stream, and of the table stream only the structures the reader takes are
// read (the file's 24 MB stayed, and the table stream was read whole). The sanitizers keep memory
// of their own, so the figure means something only without them.
TEST(WordLongDocumentTest, MemoryStaysFlat) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' memory hides the input's";
#else
  ScratchDir dir;
  {
    const std::u16string paragraph = Widen("Words of a long document, in one piece of 8-bit text.\r");
    WordPiece piece;
    while (piece.text.size() < (16u << 20)) piece.text += paragraph;
    dir.Write("doc.doc", WordDocumentFile({{piece}, {}, false}, std::string(8u << 20, 'f')).Bytes());
  }
  // The program starts as a copy of this process and counts its peak too: the memory that writing
  // the document took goes back to the system, and this process's peak to what it holds now.
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  const ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.doc", "doc.tex", "-S"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_LT(run.peakKilobytes, 16 * 1024) << "peak resident memory for a 24 MB document";
#endif
}

}  // namespace
