// Pictures that a document names in ways meant to hurt: a device or a pipe in place of a file,
// names too long or empty for a file of the figure directory, names of megabytes, a figure
// directory that cannot be written. Each run ends within seconds, keeps its messages short, and
// never leaves LaTeX naming a file that is not there.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/IncludedFigures.h"
#include "tests/support/InOrder.h"
#include "tests/support/Latex.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TinyBmp.h"

namespace {

std::string Html(const std::string& source) { return "<html><body><p>Before <img src=\"" + source + "\"> after</p></body></html>"; }


TEST(HostilePictures, EveryIncludedFigureIsWrittenAndNamedWithinLimits) {
  const std::string longName(300, 'a');
  const std::string endlessName(200000, 'b');
  struct Case {
    const char* name;
    std::string document;
    const char* documentName;
    std::string figure;   // the figure the LaTeX shows; "" for none
    std::string warning;  // on standard error
  } cases[] = {
      {"device", Html("/dev/zero"), "doc.html", "zero.eps", "Picture /dev/zero is not a regular file"},
      {"pipe without a writer", Html("pipe.png"), "doc.html", "pipe.eps", "pipe.png is not a regular file"},
      {"device in a drawing",
       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><image href=\"/dev/zero\" "
       "width=\"5\" height=\"5\"/><rect width=\"4\" height=\"4\"/></svg>",
       "drawing.svg", "drawing.eps", "Picture /dev/zero is not a regular file"},
      {"empty data URI", Html("data:"), "doc.html", "picture.eps", "picture.eps holds a placeholder"},
      {"name past the file system's limit", Html(longName + ".png"), "doc.html",
       std::string(191, 'a') + "_", "holds a placeholder"},
      {"name of many kilobytes", Html(endlessName + ".png"), "doc.html", std::string(191, 'b') + "_",
       "holds a placeholder"},
      {"name of many characters LaTeX cannot take", Html(std::string(3000, '=') + ".png"), "doc.html",
       std::string(191, '_') + "_", "cannot process filenames that contain '='"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.Write(c.documentName, c.document);
    ASSERT_EQ(mkfifo((dir / "pipe.png").c_str(), 0600), 0);
    const ProgramResult run = RunProgram(VARNELLE_BINARY, {c.documentName, "doc.tex", "-S"}, dir.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err.substr(0, 2000);
    // A name of megabytes is not echoed whole.
    EXPECT_LT(run.err.size(), 4000u);
    const std::vector<std::string> figures = IncludedFigures(dir.Read("doc.tex"));
    ASSERT_EQ(figures.size(), 1u) << dir.Read("doc.tex").substr(0, 2000);
    EXPECT_TRUE(figures[0].starts_with(c.figure)) << figures[0];
    EXPECT_LE(figures[0].size(), 255u);
    EXPECT_TRUE(dir.Exists(figures[0])) << figures[0];
  }
}

// Two long names with one beginning make two figures.
TEST(HostilePictures, LongNamesWithOneBeginningKeepTheirOwnFigures) {
  const std::string stem(400, 'c');
  ScratchDir dir;
  dir.Write("doc.html", "<html><body>" + Html(stem + "1.png") + Html(stem + "2.png") + "</body></html>");
  const ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.html", "doc.tex", "-S"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.err.substr(0, 2000);
  const std::vector<std::string> figures = IncludedFigures(dir.Read("doc.tex"));
  ASSERT_EQ(figures.size(), 2u);
  EXPECT_NE(figures[0], figures[1]);
  for (const std::string& figure : figures) EXPECT_TRUE(dir.Exists(figure)) << figure;
}

// No figure can be written (the figure directory cannot be made): the LaTeX names no missing file,
// shows a note in its place, compiles, and the warning says so.
TEST(HostilePictures, AFigureThatCannotBeWrittenLeavesANoteThatCompiles) {
  ScratchDir dir;
  dir.Write("doc.html", Html("missing.png"));
  dir.Write("plain", "a file where the figure directory should go");
  const ProgramResult run =
      RunProgram(VARNELLE_BINARY, {"doc.html", "doc.tex", "-S", "-fig-output-dir", "plain/figs"}, dir.Path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("holds a placeholder"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("No figure of picture missing.png could be written; the document shows a note in its place."),
            std::string::npos)
      << run.err;
  const std::string latex = dir.Read("doc.tex");
  EXPECT_TRUE(IncludedFigures(latex).empty()) << latex;
  EXPECT_NE(latex.find("\\fbox{"), std::string::npos) << latex;
  if (HaveLatex()) {
    const TypesetPage page = Typeset(dir.Path(), "doc.tex");
    EXPECT_EQ(page.error, "");
    EXPECT_NE(page.text.find("could not be written"), std::string::npos) << page.text;
    EXPECT_EQ(page.widestOverfull, 0) << page.text;
  }
}

// Content nested deeper than the drawing follows is warned about once on the console.
TEST(HostilePictures, DrawingNestedTooDeepWarnsOnce) {
  std::string drawing = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><rect width=\"4\" height=\"4\"/>";
  for (int i = 0; i < 2; ++i) {
    for (int depth = 0; depth < 300; ++depth) drawing += "<g>";
    drawing += "<rect width=\"2\" height=\"2\"/>";
    for (int depth = 0; depth < 300; ++depth) drawing += "</g>";
  }
  drawing += "</svg>";
  ScratchDir dir;
  dir.Write("deep.svg", drawing);
  const ProgramResult run = RunProgram(VARNELLE_BINARY, {"deep.svg", "deep.tex", "-S"}, dir.Path());
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string warning = "Elements of the drawing nest more than 256 deep; what lies deeper is left out.";
  const std::size_t first = run.err.find(warning);
  ASSERT_NE(first, std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(warning, first + 1), std::string::npos) << run.err;
}

// A drawing whose only object is the picture of the file named.
std::string DrawingOf(const std::string& file) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><image href=\"" + file +
         "\" width=\"5\" height=\"5\"/></svg>";
}

// Pictures that show themselves, through one file, two, or a ring longer than the nesting followed:
// the document keeps its text, the picture gets the placeholder, and the run ends by itself.
TEST(HostilePictures, PicturesInsideThemselvesEndInThePlaceholder) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::string warning;
  } cases[] = {
      {"drawing that shows itself", {{"a.svg", DrawingOf("a.svg")}}, "Picture a.svg shows itself; it is left out."},
      {"two drawings that show each other",
       {{"a.svg", DrawingOf("b.svg")}, {"b.svg", DrawingOf("./a.svg")}},
       "Picture ./a.svg shows itself; it is left out."},
      {"ring longer than the nesting followed", {}, "Picture d8.svg lies more than 8 pictures deep; it is left out."},
  };
  for (int i = 0; i < 12; ++i)
    cases[2].files.emplace_back("d" + std::to_string(i) + ".svg", DrawingOf("d" + std::to_string((i + 1) % 12) + ".svg"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    for (const auto& [name, bytes] : c.files) dir.Write(name, bytes);
    dir.Write("doc.html", Html(c.files.front().first));
    const ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.html", "doc.tex", "-S"}, dir.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(ContainsInOrder(run.err, {c.warning, "holds a placeholder"}));
    const std::string latex = dir.Read("doc.tex");
    EXPECT_TRUE(ContainsInOrder(latex, {"Before", "\\FigDir/", "after"}));
    const std::vector<std::string> figures = IncludedFigures(latex);
    ASSERT_EQ(figures.size(), 1u) << latex;
    EXPECT_NE(dir.Read(figures[0]).find("manually!"), std::string::npos);
  }
}

// A picture without a file of its own (data in the document, or nothing at all) is never taken from a
// file that happens to stand beside the document under a fixed or a generated name.
TEST(HostilePictures, NoPictureIsTakenFromAFileOfAFixedName) {
  const std::string embedded = TinyBmp(4, 3, 255, 0, 0);
  struct Case {
    const char* name;
    std::string document;
    const char* documentName;
    bool placeholder;  // the figure is the placeholder, not the document's own picture
  } cases[] = {
      {"embedded Accent picture",
       "<VER Accent Software International 1.2>\r\nbefore<FLD GRAPHIC BMP " + std::to_string(embedded.size()) +
           ">\r\n" + embedded + "after",
       "doc.acc", false},
      {"picture without a source", "<html><body><p>Before <img> after</p></body></html>", "doc.html", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The figure's bounding box in a directory of the document alone, and in one that also holds a
    // picture of another size under the names a lookup would try.
    std::string boxes[2];
    std::string figure;
    for (int stocked = 0; stocked < 2; ++stocked) {
      ScratchDir dir;
      dir.Write(c.documentName, c.document);
      if (stocked == 1) {
        dir.Write("dummy", TinyBmp(9, 7, 0, 0, 255));
        dir.Write(figure.substr(0, figure.size() - 4) + ".wpg", TinyBmp(9, 7, 0, 0, 255));
      }
      const ProgramResult run = RunProgram(VARNELLE_BINARY, {c.documentName, "doc.tex", "-S"}, dir.Path());
      ASSERT_EQ(run.status, 0) << run.err;
      const std::vector<std::string> figures = IncludedFigures(dir.Read("doc.tex"));
      ASSERT_EQ(figures.size(), 1u) << dir.Read("doc.tex");
      figure = figures[0];
      const std::string eps = dir.Read(figure);
      EXPECT_EQ(eps.find("manually!") != std::string::npos, c.placeholder) << stocked;
      boxes[stocked] = eps.substr(eps.find("%%BoundingBox"), 40);
    }
    EXPECT_EQ(boxes[1], boxes[0]);
  }
}

// A picture folder is named in the LaTeX as it was made, or refused before anything is converted:
// a character TeX reads otherwise (a comment, a parameter, a group, a command, an active character)
// would stop LaTeX or name another folder.
TEST(HostilePictures, APictureFolderIsReadByLatexAsMadeOrRefused) {
  for (const char* folder : {"fig%dir", "fig#1", "fig{x", "fig}x", "fig dir", "fig~x", "fig,x", "fig\xC3\xA9"}) {
    SCOPED_TRACE(folder);
    ScratchDir dir;
    dir.Write("doc.html", Html("red.bmp"));
    dir.Write("red.bmp", TinyBmp(4, 3, 255, 0, 0));
    const ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.html", "doc.tex", "-S", "-fig-output-dir", folder}, dir.Path());
    EXPECT_EQ(run.status, 4) << run.err;
    EXPECT_NE(run.err.find("which LaTeX cannot read in a file name"), std::string::npos) << run.err;
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"doc.html", "red.bmp"}));
  }
  // A backslash separates folders, as in a name typed for DOS: the folder is made as LaTeX names it.
  for (const auto& [folder, made] : {std::pair{"figs", "figs"}, {"fig.d/sub-1", "fig.d/sub-1"}, {"fig_x+y", "fig_x+y"},
                                     {"fig.d\\x", "fig.d/x"}}) {
    SCOPED_TRACE(folder);
    ScratchDir dir;
    dir.Write("doc.html", Html("red.bmp"));
    dir.Write("red.bmp", TinyBmp(4, 3, 255, 0, 0));
    ASSERT_EQ(mkdir((dir / "fig.d").c_str(), 0700), 0);
    const ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.html", "doc.tex", "-S", "-fig-output-dir", folder}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(dir.Exists(std::string(made) + "/red.eps"));
    EXPECT_NE(dir.Read("doc.tex").find(std::string("\\newcommand{\\FigDir}{") + made + "}"), std::string::npos);
    if (HaveLatex()) {
      EXPECT_EQ(PageFaults(dir.Path(), "doc.tex"), "");
    }
  }
}

}  // namespace
