// The Windows metafiles and SVG drawings of the corpus as whole documents: each converts, its EPS figure renders in
// Ghostscript with all its ink inside its bounding box, the text the drawings carry is there, and
// damaged copies (cut short, or with impossible record sizes) end by themselves.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/FileBytes.h"
#include "tests/support/DamageSweep.h"
#include "tests/support/Latex.h"
#include "tests/support/RunProgram.h"
#include "tests/support/Corpus.h"

namespace {

std::string Folder(const std::string& name) { return CorpusDir() + "/" + name; }

bool HaveGhostscript() { return std::system("gs -v >/dev/null 2>&1") == 0; }

// The four numbers of the first "%%BoundingBox:" line of the text.
std::vector<int> BoundingBox(const std::string& text) {
  std::vector<int> box;
  const std::size_t at = text.find("%%BoundingBox:");
  if (at == std::string::npos) return box;
  std::istringstream numbers(text.substr(at + 14, text.find('\n', at) - at - 14));
  for (int value; numbers >> value;) box.push_back(value);
  return box;
}

// Files that draw nothing visible, and why.
const char* BlankReason(const std::string& name) {
  struct Blank {
    const char* name;
    const char* reason;
  };
  static constexpr Blank blanks[] = {
      {"poi-empty-polygon-close.wmf", "white polygons under the null pen, some of no points: white on white paper"},
  };
  for (const Blank& blank : blanks)
    if (name == blank.name) return blank.reason;
  return nullptr;
}

struct Picture {
  const char* folder;
  const char* name;
  const char* text;  // a text the EPS holds, or null
};

}  // namespace

class MetafileCorpusTest : public ::testing::TestWithParam<const char*> {};

TEST_P(MetafileCorpusTest, EveryFileBecomesAFigureWhoseInkStaysInItsBox) {
  const std::vector<std::string> files = FolderDocuments(Folder(GetParam()));
  if (files.empty()) GTEST_SKIP() << "no corpus";
  const bool gs = HaveGhostscript();
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    ScratchDir dir;
    dir.Write("pic.mf", ReadWholeFile(Folder(GetParam()) + "/" + name));
    ProgramResult run = RunProgram(VARNELLE_BINARY, {"pic.mf", "pic.tex", "-S"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    ASSERT_TRUE(dir.Exists("pic.eps"));
    EXPECT_NE(dir.Read("pic.tex").find("\\includegraphics[width=\\linewidth]{\\FigDir/pic.eps}"), std::string::npos);
    // No work file is left beside the figure.
    EXPECT_EQ(dir.Names().size(), 3u);
    if (!gs) continue;
    ProgramResult ink =
        RunProgram("gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox", "pic.eps"}, dir.Path());
    EXPECT_EQ(ink.status, 0);
    EXPECT_EQ(ink.err.find("Error"), std::string::npos) << ink.err;
    const std::vector<int> declared = BoundingBox(dir.Read("pic.eps"));
    const std::vector<int> drawn = BoundingBox(ink.err + ink.out);
    ASSERT_EQ(declared.size(), 4u);
    ASSERT_EQ(drawn.size(), 4u);
    if (const char* reason = BlankReason(name)) {
      // Nothing to see: the figure is blank, and must stay so (ink would mean a colour or pen misread).
      EXPECT_EQ(drawn[2], drawn[0]) << reason;
      continue;
    }
    EXPECT_GT(drawn[2], drawn[0]) << "no ink";
    EXPECT_GE(drawn[0], declared[0] - 1);
    EXPECT_GE(drawn[1], declared[1] - 1);
    EXPECT_LE(drawn[2], declared[2] + 1);
    EXPECT_LE(drawn[3], declared[3] + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, MetafileCorpusTest, ::testing::Values("wmf", "emf", "svg"));

TEST(MetafileCorpusTextTest, TheTextOfTheDrawingsIsInTheFigure) {
  const Picture pictures[] = {
      {"emf", "poi-vector_image.emf", "Analyse"},
      {"emf", "poi-vector_image.emf", "emails"},
      {"wmf", "poi-testException2.doc-2.wmf", "Current Balance"},
      {"wmf", "poi-61338.wmf", "testJPEG_"},
  };
  for (const Picture& picture : pictures) {
    SCOPED_TRACE(picture.name);
    const std::string bytes = ReadWholeFile(Folder(picture.folder) + "/" + picture.name);
    if (bytes.empty()) GTEST_SKIP() << "no corpus";
    ScratchDir dir;
    dir.Write("pic.mf", bytes);
    ProgramResult run = RunProgram(VARNELLE_BINARY, {"pic.mf", "pic.tex", "-S"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(dir.Read("pic.eps").find(picture.text), std::string::npos);
  }
}

// A metafile as the document in each picture style: the figure code names the EPS file beside it and
// compiles; without PostScript pictures there is neither file nor code.
TEST(MetafileFigureCodeTest, EveryStyleCompiles) {
  SKIP_WITHOUT_LATEX();
  const std::string bytes = ReadWholeFile(Folder("wmf") + "/poi-testException2.doc-2.wmf");
  if (bytes.empty()) GTEST_SKIP() << "no corpus";
  struct Style {
    const char* option;
    const char* code;  // null: no figure at all
  } styles[] = {
      {"-graphicx", "\\includegraphics[width=\\linewidth]{\\FigDir/pic.eps}"},
      {"-epsfig", "\\epsfig{file=\\FigDir/pic.eps,width=\\linewidth,height=\\PictureHeight,keepaspectratio}"},
      {"-graphics", "\\includegraphics{\\FigDir/pic.eps}"},
      {"-input-PS", "\\InputPS{\\FigDir/pic.eps}"},
      {"-no-inputPS", nullptr},
  };
  for (const Style& style : styles) {
    SCOPED_TRACE(style.option);
    ScratchDir dir;
    dir.Write("pic.mf", bytes);
    ProgramResult run = RunProgram(VARNELLE_BINARY, {"pic.mf", "pic.tex", style.option}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    std::string latex = dir.Read("pic.tex");
    if (style.code == nullptr) {
      EXPECT_FALSE(dir.Exists("pic.eps"));
      EXPECT_EQ(latex.find("pic.eps"), std::string::npos);
    } else {
      ASSERT_TRUE(dir.Exists("pic.eps"));
      EXPECT_NE(latex.find(style.code), std::string::npos) << latex;
      // The figure names itself, not the private file it was written as.
      EXPECT_NE(dir.Read("pic.eps").find("%%Title: pic.eps\n"), std::string::npos);
      // latex compiles elsewhere: the figure directory becomes this one.
      const std::string here = "\\newcommand{\\FigDir}{.}";
      ASSERT_NE(latex.find(here), std::string::npos);
      latex.replace(latex.find(here), here.size(), "\\newcommand{\\FigDir}{" + dir.Path() + "}");
    }
    EXPECT_EQ(CompileLatex(latex), "");
  }
}

// The cuts and sizes of every file are read in process by tests/pictures/metafile; here the whole
// program meets them once a folder, in both safety modes.
TEST(MetafileDamageTest, TheProgramEndsByItselfOnCutFilesAndImpossibleRecordSizes) {
  for (const char* folder : {"wmf", "emf"}) {
    const std::vector<std::string> files = FolderDocuments(Folder(folder));
    if (files.empty()) continue;
    const std::string name = files.front();
    const std::string bytes = ReadWholeFile(Folder(folder) + "/" + name);
    for (std::size_t length : {bytes.size() / 3, bytes.size() / 2, bytes.size() - 1})
      ExpectConversionSurvives(name + " cut at " + std::to_string(length), bytes.substr(0, length));
    // The first record after the header gets each impossible size.
    const bool placeable = bytes.size() > 4 && static_cast<unsigned char>(bytes[0]) == 0xD7;
    std::size_t at = (placeable ? 22 : 0) + 18;
    if (std::string(folder) == "emf" && bytes.size() > 8)
      at = (static_cast<unsigned char>(bytes[4]) | static_cast<unsigned char>(bytes[5]) << 8) + 4;
    for (unsigned size : {0u, 2u, 3u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
      std::string damaged = bytes;
      if (at + 4 > damaged.size()) continue;
      for (int i = 0; i < 4; ++i) damaged[at + i] = static_cast<char>(size >> (8 * i));
      ExpectConversionSurvives(name + " record size " + std::to_string(size), damaged);
    }
  }
}
