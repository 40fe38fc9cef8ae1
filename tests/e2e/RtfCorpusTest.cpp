// The real program on the RTF documents of the corpus: each converts with status 0, compiles and
// keeps 98% of the words that unrtf finds in it (its texts, written by tools/make_rtf_oracles.py, are
// committed beside this test; tika-testRTFHyperlink.rtf loses to unrtf each link's text, which
// unrtf writes as "hyperlink", and tika-testRTFVarious.rtf a stray letter of unrtf's); pictures are
// written once each, as the bytes the document holds, and render; an embedded equation object and
// damaged copies end by themselves; built documents show the bitmaps without file header and that
// a long document takes no more memory than a short one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/CorpusWords.h"
#include "tests/support/DamageSweep.h"
#include "tests/support/FileBytes.h"
#include "tests/support/InOrder.h"
#include "tests/support/Latex.h"
#include "tests/support/Ole1Object.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TinyBmp.h"
#include "tests/support/WordFile.h"
#include "tests/support/Corpus.h"

namespace {

const std::string Folder = CorpusDir() + "/rtf";
const std::string Oracles = VARNELLE_RTF_ORACLES;
// Documents held only to compile, not yet to the page check, each with what spoils its page.
const std::vector<KnownPageFault> KnownFaults = {};

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

// The document's hex digits and letters, lower case, without the line breaks between them.
std::string Squeezed(const std::string& document) {
  std::string squeezed;
  for (unsigned char c : document)
    if (c != '\r' && c != '\n' && c != ' ' && c != '\t') squeezed += static_cast<char>(std::tolower(c));
  return squeezed;
}

bool IsPictureFile(const std::string& name) {
  for (const char* extension : {".png", ".jpg", ".wmf", ".emf"})
    if (name.size() > 4 && name.compare(name.size() - 4, 4, extension) == 0) return true;
  return false;
}

}  // namespace

// One test a document, so that the documents convert and compile side by side.
class RtfWordsTest : public ::testing::TestWithParam<std::string> {};

TEST_P(RtfWordsTest, ConvertsCompilesAndKeepsTheWords) {
  const std::string& name = GetParam();
  ScratchDir dir;
  dir.Write("doc.rtf", ReadWholeFile(Folder + "/" + name));
  const ProgramResult run =
      RunProgram(VARNELLE_BINARY, WithAvailableLanguages({"doc.rtf", "doc.tex", "-S", "-cp-UTF8"}), dir.Path());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::string tex = dir.Read("doc.tex");
  const std::string oracle = ReadWholeFile(Oracles + "/" + name.substr(0, name.size() - 4) + ".unrtf.txt");
  const double coverage = WordCoverage(oracle, tex);
  std::printf("%s: %.1f%% of unrtf's words\n", name.c_str(), coverage);
  EXPECT_GE(coverage, 98.0);
  if (HaveLatex()) {
    EXPECT_EQ(CorpusPageFaults(KnownFaults, name, dir.Path(), "doc.tex"), "");
  }
}

TEST(RtfCorpusTest, PicturesAreTheirBytesWrittenOnceAndRender) {
  const std::vector<std::string> files = FolderDocuments(Folder);
  if (files.empty()) GTEST_SKIP() << "no corpus";
  const bool gs = std::system("gs -v >/dev/null 2>&1") == 0;
  for (const char* name : {"rtfjs-simplepng.rtf", "rtfjs-simplepict.rtf", "tika-testRTFRegularImages.rtf",
                                  "tika-testRTFEmbeddedLink.rtf"}) {
    SCOPED_TRACE(name);
    const std::string document = ReadWholeFile(Folder + "/" + name);
    ScratchDir dir;
    dir.Write("doc.rtf", document);
    const ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.rtf", "doc.tex", "-S", "-extract-images"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err.find("placeholder"), std::string::npos) << run.err;
    const std::string squeezed = Squeezed(document);
    int pictures = 0;
    for (const std::string& file : dir.Names()) {
      if (!IsPictureFile(file)) continue;
      ++pictures;
      EXPECT_NE(squeezed.find(Hex(dir.Read(file))), std::string::npos) << file << " is not the bytes of a picture";
    }
    const std::string tex = dir.Read("doc.tex");
    int figures = 0;
    for (std::size_t at = tex.find("\\includegraphics"); at != std::string::npos; at = tex.find("\\includegraphics", at + 1))
      ++figures;
    EXPECT_EQ(figures, pictures);
    if (!gs) continue;
    for (const std::string& file : dir.Names()) {
      if (file.size() < 4 || file.compare(file.size() - 4, 4, ".eps") != 0) continue;
      const ProgramResult render = RunProgram(
          "gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=png16m", "-r72", "-sOutputFile=got.png", file},
          dir.Path());
      EXPECT_EQ(render.status, 0) << file << render.err;
    }
  }
  // The same picture in hex and after \bin gives the same file.
  std::string written[2];
  int i = 0;
  for (const char* name : {"rtfjs-simplepng.rtf", "rtfjs-simplepngbin.rtf"}) {
    ScratchDir dir;
    dir.Write("doc.rtf", ReadWholeFile(Folder + "/" + name));
    ASSERT_EQ(RunProgram(VARNELLE_BINARY, {"doc.rtf", "doc.tex", "-S", "-extract-images"}, dir.Path()).status, 0);
    for (const std::string& file : dir.Names())
      if (IsPictureFile(file)) written[i] = dir.Read(file);
    ++i;
  }
  EXPECT_FALSE(written[0].empty());
  EXPECT_EQ(written[0], written[1]);
}

// An equation object: an OLE1 header and a compound file that holds the MathType data, of Equation
// Editor 3 and of MathType 3.5. The formula stands in the text, and the object's result does not.
TEST(RtfCorpusTest, AnEquationObjectGivesItsFormula) {
  SKIP_WITHOUT_CORPUS();
  struct ObjectCase {
    const char* object;
    const char* objectClass;
    std::string formula;
  };
  const std::vector<ObjectCase> cases = {
      {"jure-mathtype-mt3-frac.bin", "Equation.3", "\\frac{\\displaystyle 2\\;  d}{\\displaystyle 204\\;  d}"},
      {"r2l-mathtype35-testeqn10.bin", "Equation.DSMT36", "\\hat{=} \\exists x'  \\cdot \\left( x\\mapsto {\\rm nil}"},
  };
  for (const ObjectCase& c : cases) {
    SCOPED_TRACE(c.object);
    const std::string equation = ReadWholeFile(CorpusDir() + "/mtef/" + c.object);
    std::string hex = Hex(Ole1Object(c.objectClass, equation));
    // Writers break the hex into lines, a pair split by a line break included.
    for (std::size_t at = 71; at < hex.size(); at += 129) hex.insert(at, "\r\n");
    const std::string document = std::string("{\\rtf1\\ansi before {\\object\\objemb{\\*\\objclass ") +
                                 c.objectClass + "}{\\*\\objdata " + hex + "}{\\result shown}} after\\par}";
    ScratchDir dir;
    dir.Write("doc.rtf", document);
    const ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.rtf", "doc.tex", "-S", "-l", "doc.log"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err.find("Warning"), std::string::npos) << run.err;
    const std::string tex = dir.Read("doc.tex");
    EXPECT_TRUE(ContainsInOrder(tex, {"before", c.formula, "after"})) << tex;
    EXPECT_EQ(tex.find("shown"), std::string::npos) << tex;
    if (HaveLatex()) {
      EXPECT_EQ(Typeset(dir.Path(), "doc.tex").error, "") << tex;
    }
  }
}

// An equation object in a table's cell, beside bookmarks: its formula stays in the cell, and the
// table stays one table with its columns (a displayed formula ended it, and the rows after it stood
// in a table without a column list, which stops LaTeX).
TEST(RtfCorpusTest, AnEquationInACellStaysInItsTable) {
  SKIP_WITHOUT_CORPUS();
  const std::string equation = ReadWholeFile(CorpusDir() + "/mtef/jure-mathtype-mt3-frac.bin");
  const std::string object =
      "{\\object\\objemb{\\*\\objclass Equation.3}{\\*\\objdata " + Hex(Ole1Object("Equation.3", equation)) + "}}";
  const std::string document = "{\\rtf1\\ansi\n\\trowd\\cellx3000\\cellx6000\\pard\\intbl {\\*\\bkmkstart one}"
                               "{\\*\\bkmkend one}A " + object + "\\cell\\pard\\intbl {\\*\\bkmkstart two}B\\cell\\row\n"
                               "\\trowd\\cellx3000\\cellx6000\\pard\\intbl C\\cell\\pard\\intbl D\\cell\\row\n"
                               "\\pard After.\\par}";
  ScratchDir dir;
  dir.Write("doc.rtf", document);
  const ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.rtf", "doc.tex", "-S"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::string tex = dir.Read("doc.tex");
  EXPECT_TRUE(ContainsInOrder(tex, {"\\begin{longtable}\n[l]{|p{", "A", "$\\frac{", "$", "& ", "B", "C & D",
                                    "\\end{longtable}", "After."}))
      << tex;
  EXPECT_EQ(tex.find("\\begin{longtable}", tex.find("\\begin{longtable}") + 1), std::string::npos) << tex;
  EXPECT_EQ(tex.find("displaymath"), std::string::npos) << tex;
  if (!HaveLatex()) return;
  const TypesetPage page = Typeset(dir.Path(), "doc.tex");
  EXPECT_EQ(page.error, "") << tex;
}

// One test a document, so that the cuts of the corpus run side by side.
class RtfCutTest : public ::testing::TestWithParam<std::string> {};

TEST_P(RtfCutTest, EveryCutSurvives) {
  ExpectEveryCutSurvives(GetParam(), ReadWholeFile(Folder + "/" + GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Corpus, RtfCutTest, ::testing::ValuesIn(FolderDocuments(Folder)), DocumentTestName);
INSTANTIATE_TEST_SUITE_P(Corpus, RtfWordsTest, ::testing::ValuesIn(FolderDocuments(Folder)), DocumentTestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RtfWordsTest);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RtfCutTest);

// A long document takes no more memory than a short one: the input behind the walk goes back to the
// system (the mapped file's pages would otherwise stay, 32 MB of them here). The sanitizers keep
// memory of their own, so the figure means something only without them.
TEST(RtfLongDocumentTest, MemoryStaysFlat) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' memory hides the input's";
#else
  const std::string paragraph = "\\pard Words of a long document, {\\b some bold} and {\\i some italic} text.\\par\n";
  std::string block;
  while (block.size() < (64u << 10)) block += paragraph;
  ScratchDir dir;
  {
    std::ofstream file(dir / "doc.rtf", std::ios::binary);
    file << "{\\rtf1\\ansi ";
    for (int i = 0; i < 512; ++i) file << block;
    file << "}";
  }
  // The program starts as a copy of this process and counts its peak too: this process's peak
  // goes back to what it holds now.
  std::ofstream("/proc/self/clear_refs") << "5";
  const ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.rtf", "doc.tex", "-S"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_LT(run.peakKilobytes, 16 * 1024) << "peak resident memory for a 32 MB document";
#endif
}

namespace {

std::string LittleEndian(unsigned value, int bytes) {
  std::string le;
  for (int i = 0; i < bytes; ++i) le += static_cast<char>((value >> (8 * i)) & 0xFF);
  return le;
}

// A bitmap of 2x2 pixels without file header: an information header (40 bytes, or the 12 of the
// core header), a palette of `colours` entries and the rows, each padded to four bytes.
std::string Dib(int headerSize, int bits, int colours, int coloursUsed) {
  std::string dib;
  if (headerSize == 12) {
    dib = LittleEndian(12, 4) + LittleEndian(2, 2) + LittleEndian(2, 2) + LittleEndian(1, 2) + LittleEndian(bits, 2);
  } else {
    dib = LittleEndian(40, 4) + LittleEndian(2, 4) + LittleEndian(2, 4) + LittleEndian(1, 2) + LittleEndian(bits, 2) +
          LittleEndian(0, 4) + LittleEndian(0, 4) + LittleEndian(2835, 4) + LittleEndian(2835, 4) +
          LittleEndian(coloursUsed, 4) + LittleEndian(0, 4);
  }
  for (int i = 0; i < colours; ++i) dib += std::string(headerSize == 12 ? 3 : 4, static_cast<char>(i == 0 ? 0 : 0xFF));
  const int rowBytes = (2 * bits + 31) / 32 * 4;
  for (int row = 0; row < 2; ++row) dib += std::string(static_cast<std::size_t>(rowBytes), static_cast<char>(row == 0 ? 0x40 : 0xC0));
  return dib;
}

}  // namespace

// A \dibitmap picture is a bitmap without the file header of a BMP file: its file gets one, which
// says where the rows begin behind the palette, and the picture becomes a figure; its digits pair up
// across the line ends that split them. A \macpict, which no loader reads, is left out.
TEST(RtfPictureTest, DibitmapGetsAFileHeaderMacpictIsLeftOut) {
  struct Case {
    const char* what;
    std::string dib;
    unsigned rows;  // where the rows begin in the file
  };
  const Case cases[] = {
      {"24 bits, no palette", Dib(40, 24, 0, 0), 54},
      {"8 bits, two colours used", Dib(40, 8, 2, 2), 62},
      {"core header, 1 bit", Dib(12, 1, 2, 0), 32},
      {"8 bits, 256 colours", Dib(40, 8, 256, 256), 1078},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    // Lines of an odd number of digits, as no writer makes them.
    std::string hex = Hex(c.dib);
    for (std::size_t at = 127; at < hex.size(); at += 129) hex.insert(at, "\r\n");
    dir.Write("doc.rtf", "{\\rtf1\\ansi before {\\pict\\dibitmap0\\picw2\\pich2\n" + hex + "} after\\par}");
    const ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.rtf", "doc.tex", "-S", "-extract-images"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err.find("placeholder"), std::string::npos) << run.err;
    std::string bmp;
    for (const std::string& file : dir.Names())
      if (file.size() > 4 && file.compare(file.size() - 4, 4, ".bmp") == 0) bmp = dir.Read(file);
    EXPECT_EQ(bmp, "BM" + LittleEndian(static_cast<unsigned>(14 + c.dib.size()), 4) + LittleEndian(0, 4) +
                       LittleEndian(c.rows, 4) + c.dib);
    const std::string tex = dir.Read("doc.tex");
    EXPECT_TRUE(ContainsInOrder(tex, {"before", "\\includegraphics", "after"})) << tex;
  }
  // No loader reads a Macintosh PICT: the picture is left out, its data never becomes text.
  ScratchDir dir;
  dir.Write("doc.rtf", "{\\rtf1\\ansi before {\\pict\\macpict\\picw2\\pich2\n0a1b2c3d4e5f} after\\par}");
  ASSERT_EQ(RunProgram(VARNELLE_BINARY, {"doc.rtf", "doc.tex", "-S"}, dir.Path()).status, 0);
  const std::string tex = dir.Read("doc.tex");
  EXPECT_TRUE(ContainsInOrder(tex, {"before", "after"})) << tex;
  EXPECT_EQ(tex.find("0a1b"), std::string::npos) << tex;
  EXPECT_EQ(tex.find("\\includegraphics"), std::string::npos) << tex;
}

namespace {

// A Windows metafile of one rectangle: the plain header, window origin and extent, the rectangle and
// the end record.
std::string RectangleMetafile() {
  std::string records;
  auto record = [&records](unsigned function, std::initializer_list<unsigned> words) {
    records += LittleEndian(static_cast<unsigned>(3 + words.size()), 4) + LittleEndian(function, 2);
    for (unsigned w : words) records += LittleEndian(w, 2);
  };
  record(0x020B, {0, 0});
  record(0x020C, {100, 100});
  record(0x041B, {90, 90, 10, 10});
  records += LittleEndian(3, 4) + LittleEndian(0, 2);
  return LittleEndian(1, 2) + LittleEndian(9, 2) + LittleEndian(0x300, 2) +
         LittleEndian(static_cast<unsigned>((18 + records.size()) / 2), 4) + LittleEndian(8, 2) + LittleEndian(0, 4) +
         LittleEndian(0, 2) + records;
}

}  // namespace

// Pictures show as pictures, never as the placeholder that asks for a manual conversion: an object
// that is no formula by its result's picture, an object without a result by its own picture (a
// bitmap read from the object's bytes, not from the document's file), and a picture whose label names
// another format than its bytes do by its bytes' format.
TEST(RtfPictureTest, ObjectsAndMislabelledPicturesShowTheirPicture) {
  const std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,"
                        "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02" "D\x01\x00;",
                        43);
  auto object = [](const std::string& className, const std::string& data, const std::string& result) {
    return "{\\object\\objemb{\\*\\objclass " + className + "}{\\*\\objdata " + Hex(Ole1Object(className, data)) + "}" +
           result + "}";
  };
  const std::string result = "{\\result {\\pict\\wmetafile8\\picw100\\pich100 " + Hex(RectangleMetafile()) + "}}";
  const struct {
    const char* what;
    std::string picture;
    const char* kept;  // the extension of the picture file kept with -extract-images
  } cases[] = {
      {"a Paint object with its result", object("Paint.Picture", TinyBmp(2, 2, 255, 0, 0), result), ".wmf"},
      {"a Word picture object with its result",
       object("Word.Picture.8", WordDocumentFile({{{Widen("\x01\r"), true}}, {}}).Bytes(), result), ".wmf"},
      {"a Paint object without a result", object("PBrush", TinyBmp(2, 2, 255, 0, 0), ""), nullptr},
      {"a GIF picture labelled PNG", "{\\pict\\pngblip\\picw1\\pich1 " + Hex(gif) + "}", ".gif"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("in.rtf", "{\\rtf1\\ansi Before " + c.picture + " after.\\par}");
    const ProgramResult run = RunProgram(VARNELLE_BINARY, {"in.rtf", "in.tex", "-S", "-extract-images"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err.find("placeholder"), std::string::npos) << run.err;
    const std::string tex = dir.Read("in.tex");
    EXPECT_TRUE(ContainsInOrder(tex, {"Before", "\\includegraphics", "after."})) << tex;
    if (c.kept != nullptr) {
      const std::vector<std::string> names = dir.Names();
      EXPECT_TRUE(std::any_of(names.begin(), names.end(), [&](const std::string& name) { return name.ends_with(c.kept); }))
          << c.kept;
    }
    if (!HaveLatex()) continue;
    const TypesetPage page = Typeset(dir.Path(), "in.tex");
    EXPECT_EQ(page.error, "") << tex;
    EXPECT_TRUE(ContainsInOrder(page.text, {"Before", "after."})) << page.text;
    EXPECT_EQ(page.text.find("Please convert"), std::string::npos) << page.text;
  }
}
