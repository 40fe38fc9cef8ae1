// Documents converted one after another into one folder, as a script converts a folder of letters:
// every output keeps showing its own pictures whatever names the pictures share, a run again of a
// document replaces only its own figures, and no file of the user is replaced. And a lone "-": the
// document read from standard input.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/pictures/WpgWriter.h"
#include "tests/pictures/metafile/MetafileWriter.h"
#include "tests/readers/wordperfect/Wp5FixtureWriter.h"
#include "tests/support/CaseName.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TinyBmp.h"

namespace {

// A drawing of level-1 records (a black rectangle `width` units wide) as a WPG file; drawings of
// different widths give different figures.
std::string WpgFile(int width) {
  WpgWriter w(1);
  w.Level1(15, W(0) + W(0) + W(1000) + W(600))
      .Level1(1, B(1) + B(0))
      .Level1(2, B(1) + B(0) + W(20))
      .Level1(7, W(100) + W(100) + W(width) + W(400))
      .Level1(16, "");
  return w.bytes;
}

// The same drawing as the graphics packet of a document holds it: without the file header, and a
// byte more, as the last picture of a packet ends one byte before the document.
std::string Drawing(int width) { return WpgFile(width).substr(16) + B(0); }

// One figure box: the picture file it names or, with a drawing, a picture of the graphics packet
// under that name ("" for none).
struct Figure {
  std::string name;
  std::string drawing = {};
};

// A 5.x document of figure boxes, each followed by a line of text.
std::string Document(const std::vector<Figure>& figures) {
  Wp5Fixture doc;
  std::vector<std::string> packet;
  for (const Figure& figure : figures) {
    Wp5Box box;
    box.content = figure.drawing.empty() ? 2 : 0x80;
    box.name = figure.name;
    if (!figure.drawing.empty()) packet.push_back(figure.drawing);
    doc.Group(0xDA, 0, box.Bytes()).Text("Text").Code(0x0A);
  }
  if (!packet.empty()) doc.PrefixBlock({{8, Wp5GraphicsPacket(packet)}});
  return doc.Bytes();
}

// The files of the figures the LaTeX shows, in order, below its folder.
std::vector<std::string> FiguresShown(const std::string& tex) {
  const std::string define = "\\newcommand{\\FigDir}{";
  const std::size_t at = tex.find(define);
  if (at == std::string::npos) return {};
  const std::size_t start = at + define.size();
  const std::string dir = tex.substr(start, tex.find('}', start) - start);
  std::vector<std::string> files;
  const std::string use = "{\\FigDir/";
  for (std::size_t from = tex.find(use); from != std::string::npos; from = tex.find(use, from + 1)) {
    const std::size_t name = from + use.size();
    files.push_back(dir + "/" + tex.substr(name, tex.find('}', name) - name));
  }
  return files;
}

// What an EPS file draws: everything from its bounding box on, without the lines that name the file
// and the document.
std::string Drawn(const std::string& eps) {
  const std::size_t at = eps.find("%%BoundingBox");
  return at == std::string::npos ? "no figure: " + eps : eps.substr(at);
}

// The figures the LaTeX of a folder shows, as drawn.
std::vector<std::string> DrawnFigures(const ScratchDir& dir, const std::string& tex) {
  std::vector<std::string> drawn;
  for (const std::string& file : FiguresShown(dir.Read(tex))) drawn.push_back(Drawn(dir.Read(file)));
  return drawn;
}

std::string TexOf(const std::string& document) { return document.substr(0, document.rfind('.')) + ".tex"; }

using Files = std::vector<std::pair<std::string, std::string>>;

struct BatchRun {
  std::string document;  // converted to the .tex of its name
  std::vector<std::string> options = {};
  std::vector<std::string> env = {};
  Files before = {};  // files (re)written before the run
  int status = 0;
  std::string message = {};  // expected on standard error
};

struct BatchCase {
  const char* name;
  Files files;
  std::vector<BatchRun> runs;
  std::vector<std::string> absent = {};  // files that must not exist afterwards
  Files kept = {};                       // files that must hold these bytes afterwards
};

const std::string UserEps = "%!PS-Adobe-2.0 EPSF-2.0\n%%Title: pic.eps\n%%Creator: the user's drawing program\n";

const Files TwoFolders = {{"a/pic.bmp", TinyBmp(2, 1, 255, 0, 0)},
                          {"b/pic.bmp", TinyBmp(1, 2, 0, 0, 255)},
                          {"one.wp", Document({{"a/pic.bmp"}})},
                          {"two.wp", Document({{"b/pic.bmp"}})}};

Files With(Files files, const Files& more) {
  files.insert(files.end(), more.begin(), more.end());
  return files;
}

const BatchCase BatchCases[] = {
    {"two documents whose pictures share a name",
     TwoFolders,
     {{"one.wp"}, {"two.wp", {}, {}, {}, 0, "pic.eps is not replaced, the picture is written to ./pic_2.eps"}}},
    {"a run again replaces its own figure and takes no new name",
     TwoFolders,
     {{"one.wp"}, {"two.wp"}, {"one.wp", {}, {}, {{"a/pic.bmp", TinyBmp(3, 1, 0, 255, 0)}}}, {"two.wp"}},
     {"pic_3.eps"}},
    {"a figure the user wrote stays",
     With(TwoFolders, {{"pic.eps", UserEps}}),
     {{"one.wp"}, {"one.wp"}, {"two.wp"}},
     {"pic_4.eps"},
     {{"pic.eps", UserEps}}},
    {"noclobber",
     TwoFolders,
     {{"one.wp"},
      {"two.wp", {}, {"noclobber=1"}},
      // The output is there and may not be overwritten: the run ends before any figure.
      {"one.wp", {}, {"noclobber=1"}, {{"a/pic.bmp", TinyBmp(3, 1, 0, 255, 0)}}, 4, "protected against overwritting"}},
     {"pic_3.eps"}},
    {"a figure directory that both share",
     TwoFolders,
     {{"one.wp", {"-fig-output-dir", "figs"}},
      {"two.wp", {"-fig-output-dir", "figs"}},
      {"one.wp", {"-fig-output-dir", "figs"}}},
     {"pic.eps", "figs/pic_3.eps"}},
    {"embedded pictures of one name, and without one",
     {{"one.wp", Document({{"FIGURE1.WPG", Drawing(300)}, {"", Drawing(500)}})},
      {"two.wp", Document({{"FIGURE1.WPG", Drawing(800)}, {"", Drawing(900)}})}},
     {{"one.wp"}, {"two.wp"}, {"one.wp"}},
     {"FIGURE1_3.eps", "10_img_3.eps"}},
};

void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.name; }

class BatchRunTest : public testing::TestWithParam<BatchCase> {};

TEST_P(BatchRunTest, EveryOutputShowsItsOwnPictures) {
  const BatchCase& c = GetParam();
  ScratchDir dir;
  Files files = c.files;
  for (const auto& [name, bytes] : c.files) dir.Write(name, bytes);
  // The last run that wrote each output: its options and the files it saw.
  std::map<std::string, std::pair<std::vector<std::string>, Files>> written;
  for (const BatchRun& run : c.runs) {
    for (const auto& [name, bytes] : run.before) dir.Write(name, bytes);
    files.insert(files.end(), run.before.begin(), run.before.end());
    std::vector<std::string> args = {run.document, TexOf(run.document), "-S"};
    args.insert(args.end(), run.options.begin(), run.options.end());
    const ProgramResult result = RunProgram(VARNELLE_BINARY, args, dir.Path(), run.env);
    ASSERT_EQ(result.status, run.status) << run.document << ": " << result.err;
    EXPECT_NE(result.err.find(run.message), std::string::npos) << result.err;
    if (run.status == 0) written[run.document] = {run.options, files};
  }
  // Each output shows what its document showed when it is converted alone.
  for (const auto& [document, seen] : written) {
    SCOPED_TRACE(document);
    ScratchDir alone;
    for (const auto& [name, bytes] : seen.second) alone.Write(name, bytes);
    std::vector<std::string> args = {document, TexOf(document), "-S"};
    args.insert(args.end(), seen.first.begin(), seen.first.end());
    ASSERT_EQ(RunProgram(VARNELLE_BINARY, args, alone.Path()).status, 0);
    const std::vector<std::string> own = DrawnFigures(alone, TexOf(document));
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(DrawnFigures(dir, TexOf(document)), own);
  }
  for (const std::string& name : c.absent) EXPECT_FALSE(dir.Exists(name)) << name;
  for (const auto& [name, bytes] : c.kept) EXPECT_EQ(dir.Read(name), bytes) << name;
}

INSTANTIATE_TEST_SUITE_P(Folders, BatchRunTest, testing::ValuesIn(BatchCases), CaseName());

std::string Varnelle() { return std::string("'") + VARNELLE_BINARY + "'"; }

// A document with a picture file beside it and a drawing of its own, read from standard input in
// the ways a script does: the LaTeX and the figures are those of the document named as a file.
TEST(StandardInputTest, GivesWhatTheNamedDocumentGives) {
  const Files files = {{"doc.wp", Document({{"pic.bmp"}, {"", Drawing(300)}})}, {"pic.bmp", TinyBmp(2, 2, 0, 128, 0)}};
  ScratchDir named;
  for (const auto& [name, bytes] : files) named.Write(name, bytes);
  ASSERT_EQ(RunProgram(VARNELLE_BINARY, {"doc.wp", "out.tex", "-S"}, named.Path()).status, 0);
  const std::string tex = named.Read("out.tex");
  const std::vector<std::string> figures = named.Names();
  struct Case {
    const char* command;    // V stands for the program
    bool afterTheNamedRun;  // in the folder of the named run, over its output
  } cases[] = {
      // Standard output is the output file: the figures are that document's, replaced, not renamed.
      {"cat doc.wp | V - > out.tex", true},
      {"V - -S out.tex < doc.wp", true},
      {"cat doc.wp | V - > out.tex", false},
      // Pipes on both sides: no file names the document, the figures take the names that are free.
      {"cat doc.wp | V - | cat > out.tex", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ScratchDir fresh;
    const ScratchDir& dir = c.afterTheNamedRun ? named : fresh;
    for (const auto& [name, bytes] : files) dir.Write(name, bytes);
    std::string command = c.command;
    command.replace(command.find('V'), 1, Varnelle());
    const ProgramResult run = RunProgram("/bin/sh", {"-c", command}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(dir.Read("out.tex"), tex);
    EXPECT_EQ(dir.Names(), figures);
    EXPECT_EQ(DrawnFigures(dir, "out.tex"), DrawnFigures(named, "out.tex"));
  }
}

// A picture given as the document on standard input has no name: its figure takes a generated one
// and shows what the picture named as a file shows. Its bytes are loaded from a private copy that
// the run removes.
TEST(StandardInputTest, PictureDocumentsTakeAGeneratedName) {
  struct Case {
    const char* file;
    std::string bytes;
  } cases[] = {
      {"pic.bmp", TinyBmp(3, 2, 200, 10, 10)},
      {"pic.wpg", WpgFile(700)},
      {"pic.wmf",
       WmfWriter().Record(0x02FC, {0, 0x00FF, 0}).Record(0x012D, {0}).Record(0x041B, {100, 200, 0, 0}).Bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ScratchDir named, piped, temporary;
    named.Write(c.file, c.bytes);
    piped.Write(c.file, c.bytes);
    ASSERT_EQ(RunProgram(VARNELLE_BINARY, {c.file, "doc.tex", "-S"}, named.Path()).status, 0);
    const ProgramResult run = RunProgram("/bin/sh", {"-c", std::string("cat ") + c.file + " | " + Varnelle() + " -"},
                                         piped.Path(), {"TMPDIR=" + temporary.Path()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("{\\FigDir/10_img.eps}"), std::string::npos) << run.out;
    EXPECT_EQ(Drawn(piped.Read("10_img.eps")), DrawnFigures(named, "doc.tex").at(0));
    EXPECT_EQ(piped.Names(), (std::vector<std::string>{"10_img.eps", c.file}));
    EXPECT_TRUE(temporary.Names().empty());
  }
}

// Standard input redirected from the file that is named as the output: the document is not
// overwritten by its own conversion.
TEST(StandardInputTest, IsNeverItsOwnOutput) {
  ScratchDir dir;
  const std::string document = Document({{"", Drawing(300)}});
  dir.Write("doc.wp", document);
  const ProgramResult run = RunProgram("/bin/sh", {"-c", Varnelle() + " - doc.wp -S < doc.wp"}, dir.Path());
  EXPECT_EQ(run.status, 4);
  EXPECT_NE(run.err.find("is the input document"), std::string::npos) << run.err;
  EXPECT_EQ(dir.Read("doc.wp"), document);
}

}  // namespace
