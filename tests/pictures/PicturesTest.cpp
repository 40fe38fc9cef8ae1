// A picture becomes an EPS file of the figure directory, named after it, and the figure code of the
// chosen style in the float its box asks for, with the caption the reader gives when asked. A
// picture that cannot be converted gets a placeholder; no file the run did not write is replaced.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/Conversion.h"
#include "core/DocumentReader.h"
#include "core/Settings.h"
#include "pictures/EpsFiles.h"
#include "pictures/FigureCode.h"
#include "pictures/Pictures.h"
#include "pictures/ObjectCodeReader.h"
#include "core/RunState.h"
#include "readers/ReaderList.h"
#include "tests/support/FreshRun.h"
#include "tests/support/InOrder.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFile.h"
#include "tests/images/eps/GsCheck.h"
#include "tests/support/TinyBmp.h"

namespace {

// Answers the caption request with the caption it finds at the input position.
class CaptionReader : public ObjectCodeReader {
 public:
  int ConvertFirstPass() override { return 0; }
  bool WriteCaption(u16 length) override {
    std::string caption;
    for (u16 i = 0; i < length; ++i) caption += static_cast<char>(Input.U8());
    std::fprintf(TextStream, "\\caption{%s}\n", caption.c_str());
    return true;
  }
};

const std::string ForeignEps = "%!PS-Adobe-2.0 EPSF-2.0\n%%Title: hand.eps\n%%Creator: someone's drawing program\n";

BoxDescriptor Box(u8 placement, u8 kind, u16 captionLength) {
  BoxDescriptor box;
  InitBoxDescriptor(box);
  box.Placement = placement;
  box.BoxKind = kind;
  box.ContentKind = BoxHoldsPicture;
  box.CaptionLength = captionLength;
  box.CaptionPosition = captionLength != 0 ? 4 : 0;
  return box;
}

class IncludeImageTest : public FreshRunTest {
 protected:
  // Detection names the embedded blocks by the checks of the reader list.
  static void SetUpTestSuite() { RegisterAllReaders(); }

  void SetUp() override {
    FreshRunTest::SetUp();
    EditSettings().OutputDir = (dir / "").c_str();
    EditSettings().OutputName = (dir / "doc.tex").c_str();
    EditSettings().ImageSearchPath.Erase();
    EditSettings().ImageSearchPath.Append((dir / "").c_str());
  }

  struct Placed {
    std::string text;
    std::string messages;
  };

  Placed Place(const char* name, BoxDescriptor box, const char* input = "....Boat") {
    TempFile in(input), table, text, messages;
    CaptionReader reader;
    reader.BindFiles(in.get(), table.get(), text.get(), nullptr, messages.get());
    IncludeImage(reader, name, box);
    return {text.Contents(), messages.Contents()};
  }

  // What the figure directory holds besides the pictures given to the test.
  std::vector<std::string> Files() const { return dir.Names(); }

  ScratchDir dir;
};

TEST_F(IncludeImageTest, PictureNamesBecomeEpsNamesLatexCanTake) {
  struct Case {
    std::vector<const char*> names;  // one run
    std::vector<std::string> code;   // the figure code of each, in order
    int warnings;
  } cases[] = {
      // one warning a name, however many characters it fixes
      {{"my pic#1.bmp"}, {"{\\FigDir/my_pic_1.eps}"}, 1},
      {{"what?.bmp"}, {"{\\FigDir/whatQ.eps}"}, 0},
      {{"", "*OLE*3"}, {"{\\FigDir/10_img.eps}", "{\\FigDir/20_img.eps}"}, 0},
      // Two pictures of one base name never share a file.
      {{"a.bmp", "x/a.wmf", "a.wpg"}, {"{\\FigDir/a.eps}", "{\\FigDir/a_2.eps}", "{\\FigDir/a_3.eps}"}, 2},
      {{"C:\\PICS\\DOS.WPG"}, {"{\\FigDir/DOS.eps}"}, 0},
      // A document's picture is never hidden, nor named like a private file of the run.
      {{".varnelle-slider-back.jpg", "x/.a.bmp"}, {"{\\FigDir/_varnelle-slider-back.eps}", "{\\FigDir/_a.eps}"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names[0]);
    StartRun();
    int warnings = 0;
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      Placed placed = Place(c.names[i], Box(0, BoxFigure, 0));
      EXPECT_NE(placed.text.find(c.code[i]), std::string::npos) << placed.text;
      for (const char* warning : {"LaTeX cannot process", "An earlier picture"})
        for (std::size_t at = 0; (at = placed.messages.find(warning, at)) != std::string::npos; ++at) ++warnings;
      const std::string eps = c.code[i].substr(9, c.code[i].size() - 10);
      EXPECT_TRUE(dir.Exists(eps)) << eps;
    }
    EXPECT_EQ(warnings, c.warnings);
  }
}

TEST_F(IncludeImageTest, FigureInItsFloatWithCaption) {
  struct Case {
    const char* name;
    BoxDescriptor box;
    std::vector<std::string> inOrder;
    std::string absent;
  } cases[] = {
      {"boat.wpg",
       Box(0, BoxFigure, 4),
       {"\\begin{figure}[htbp]", "\\includegraphics[width=\\FitWidth{10.00cm}]{\\FigDir/boat.eps}", "\\caption{Boat}",
        "\\end{figure}"},
       "% Picture"},
      {"boat.wpg",
       Box(0, BoxFigure, 0),
       {"\\begin{figure}[htbp]", "{\\FigDir/boat.eps}", "\\end{figure}"},
       "\\caption"},
      {"boat.wpg", Box(BoxInline, BoxFigure, 4), {"\\includegraphics[width=\\FitWidth{10.00cm}]{\\FigDir/boat.eps}"}, "center"},
      {"*OLE*1",
       Box(0, BoxTable, 4),
       {"\\begin{table}[htbp]", "{\\FigDir/10_img.eps}", "\\caption{Boat}", "\\end{table}"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartRun();
    Placed placed = Place(c.name, c.box);
    EXPECT_TRUE(ContainsInOrder(placed.text, c.inOrder)) << placed.text;
    if (!c.absent.empty()) {
      EXPECT_EQ(placed.text.find(c.absent), std::string::npos) << placed.text;
    }
    // The picture is missing: a placeholder of our own stands in, and the picture counts as not converted.
    EXPECT_EQ(ThisRun().IgnoredObjectCount, 1);
    EXPECT_NE(placed.messages.find("placeholder"), std::string::npos) << placed.messages;
  }
  const std::string placeholder = dir.Read("boat.eps");
  EXPECT_TRUE(ContainsInOrder(placeholder, {"%!PS-Adobe", "varnelle", "Please convert an image", "boat.wpg"}));
  EXPECT_EQ(WhoWroteEps((dir / "boat.eps").c_str()), EpsAuthor::ThisDocument);
}

TEST_F(IncludeImageTest, PicturesFoundThroughTheSearchPathAreConverted) {
  ScratchDir first, second;
  second.Write("photo.bmp", TinyBmp(3, 2, 255, 0, 0));
  second.Write("drawing.eps", ForeignEps);
  first.Write("photo.bmp", TinyBmp(2, 2, 0, 0, 255));
  EditSettings().ImageSearchPath.Erase();
  EditSettings().ImageSearchPath.Append(first.Path().c_str());
  EditSettings().ImageSearchPath.Append(second.Path().c_str());

  Placed photo = Place("photo.bmp", Box(0, BoxFigure, 0));
  EXPECT_NE(photo.text.find("{\\FigDir/photo.eps}"), std::string::npos) << photo.text;
  // The first directory's picture: 2 x 2, blue.
  const std::string eps = dir.Read("photo.eps");
  EXPECT_NE(eps.find("varnelle"), std::string::npos);
  EXPECT_NE(eps.find("2 2 "), std::string::npos) << eps.substr(0, 600);
  EXPECT_EQ(ThisRun().IgnoredObjectCount, 0);

  // A PostScript picture is copied as it is, once.
  Place("drawing.eps", Box(0, BoxFigure, 0));
  EXPECT_EQ(dir.Read("drawing.eps"), ForeignEps);
  Place("drawing.eps", Box(0, BoxFigure, 0));
  EXPECT_FALSE(dir.Exists("drawing_3.eps"));
  // Nothing private of the run is left behind.
  for (const std::string& name : Files()) EXPECT_EQ(name.find(".varnelle-"), std::string::npos) << name;
}

TEST_F(IncludeImageTest, NoFileTheRunDidNotWriteIsReplaced) {
  // Figures of this program: the document they belong to, as seen from the figure directory, in the
  // line after the creator's.
  const std::string ours = "%!PS\n%%Title: pic.eps\n%%Creator: varnelle\n";
  const std::map<std::string, std::string> before = {
      {"foreign", ForeignEps},
      {"this document's", ours + "%%VarnelleDocument: doc.tex\n"},
      {"another document's", ours + "%%VarnelleDocument: other.tex\n"},
      {"another folder's", ours + "%%VarnelleDocument: ../doc.tex\n"},
      {"a piped run's", ours + "%%VarnelleSource: doc.tex\n"},
      {"an unnamed document's", ours},
      {"text", "notes, not a picture\n"},
  };
  struct Case {
    const char* existing;     // what stands at pic.eps before the run
    const char* pictureFile;  // the picture the document names, beside it, or none
    const char* figure;       // the file the figure code names
    bool existingStays;
  } cases[] = {
      // A missing picture: the foreign EPS stands in for it; a figure of this document gets the new
      // placeholder.
      {"foreign", nullptr, "pic.eps", true},
      {"this document's", nullptr, "pic.eps", false},
      {"another document's", nullptr, "pic_2.eps", true},
      {"text", nullptr, "pic_2.eps", true},
      // A converted picture never goes over a file of someone else or of another document.
      {"foreign", "pic.bmp", "pic_2.eps", true},
      {"this document's", "pic.bmp", "pic.eps", false},
      {"another document's", "pic.bmp", "pic_2.eps", true},
      {"another folder's", "pic.bmp", "pic_2.eps", true},
      {"a piped run's", "pic.bmp", "pic_2.eps", true},
      {"an unnamed document's", "pic.bmp", "pic_2.eps", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.existing) + (c.pictureFile != nullptr ? " converted" : " missing"));
    StartRun();
    ScratchDir figures;
    EditSettings().OutputDir = (figures / "").c_str();
    EditSettings().OutputName = (figures / "doc.tex").c_str();
    figures.Write("pic.eps", before.at(c.existing));
    if (c.pictureFile != nullptr) dir.Write(c.pictureFile, TinyBmp(1, 1, 0, 255, 0));
    Placed placed = Place("pic.bmp", Box(0, BoxFigure, 0));
    EXPECT_NE(placed.text.find(std::string("{\\FigDir/") + c.figure + "}"), std::string::npos) << placed.text;
    EXPECT_EQ(figures.Read("pic.eps") == before.at(c.existing), c.existingStays);
    // The figure shown is this document's, unless a foreign one stands in for a missing picture.
    if (!c.existingStays || std::string(c.figure) != "pic.eps") {
      EXPECT_EQ(WhoWroteEps((figures / c.figure).c_str()), EpsAuthor::ThisDocument);
    }
    std::remove((dir / "pic.bmp").c_str());
  }
}

// The placeholder's name stays within its frame, whatever its length: a short one where it always
// stood, at the size of the other lines; a long one broken at its separators, and made smaller when
// even that does not fit. Ghostscript finds all the ink inside the declared box.
TEST_F(IncludeImageTest, PlaceholderFitsTheNameToItsBox) {
  struct Case {
    std::string name;
    std::vector<std::string> inOrder;  // in the EPS file
  } cases[] = {
      {"boat.wpg", {"(manually!)", "newpath 1565.00 1525.00 moveto\n(boat.wpg)"}},
      {"C:\\SCANS\\1994\\page-12-of-the-annual-report-lzw.tif",
       {"(manually!)", "(C:\\\\SCANS\\\\1994\\\\page-12-of-)", "(the-annual-report-lzw.tif)"}},
      {std::string(70, 'W') + ".tif", {"(manually!)", "(WWWW", "W.tif)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartRun();
    const std::string code = Place(c.name.c_str(), Box(0, BoxFigure, 0)).text;
    const std::size_t at = code.find("{\\FigDir/") + 9;
    const std::string file = code.substr(at, code.find('}', at) - at);
    const std::string eps = dir.Read(file);
    EXPECT_TRUE(ContainsInOrder(eps, c.inOrder)) << eps;
    EXPECT_TRUE(RendersWithinBox(dir / file, eps));
  }
}

TEST_F(IncludeImageTest, EmbeddedPostScriptBlocksFromTheLastOneBack) {
  const std::string first = "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: first\n";
  const std::string last = "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: last\n";
  const std::string input = std::string(16, 'x') + first + last;
  EditSettings().ExtractImages = 1;
  TempFile in(input), table, text;
  CaptionReader reader;
  reader.BindFiles(in.get(), table.get(), text.get(), nullptr, nullptr);
  TempFile console;
  ThisRun().ConsoleStream = console.get();
  EmbeddedDataBlocks blocks = {{4, 8},  // too near the start to be a block: only released
                               {16, static_cast<u32>(first.size())},
                               {static_cast<u32>(16 + first.size()), static_cast<u32>(last.size())},
                               {static_cast<u32>(input.size()), 100}};  // beyond the input
  DynString name = "10_img", base = "10_img";
  EXPECT_TRUE(ConvertEmbeddedBlocks(reader, blocks, name, base));
  EXPECT_TRUE(blocks.empty());
  EXPECT_EQ(dir.Read("10_img.eps"), last);
  // The other one is reported lost and, with -extract-images, kept under a name of its own.
  EXPECT_NE(console.Contents().find("is lost"), std::string::npos);
  EXPECT_EQ(dir.Read("10_img.PS"), first);
  ThisRun().ConsoleStream = stdout;
}

TEST_F(IncludeImageTest, SwitchedOffOrUnsavable) {
  EditSettings().ImageStyle = ImageStyleNone;
  AdoptSettings();
  BoxDescriptor box = Box(0, BoxFigure, 4);
  TempFile in("....Boat"), table, text, messages;
  CaptionReader reader;
  reader.BindFiles(in.get(), table.get(), text.get(), nullptr, messages.get());
  IncludeImage(reader, "boat.wpg", box);
  EXPECT_EQ(text.Contents(), "");
  EXPECT_TRUE(Files().empty());
  // The reader writes the caption of a box that does not float.
  EXPECT_EQ(box.Placement, BoxInline);

  EditSettings().ImageStyle = ImageStyleGraphicx;
  AdoptSettings();
  EditSettings().OutputDir = (dir / "missing/").c_str();
  Placed placed = Place("boat.wpg", Box(0, BoxFigure, 0));
  EXPECT_NE(placed.messages.find("Cannot save file"), std::string::npos) << placed.messages;
  EXPECT_EQ(placed.messages.find("Cannot detect fileformat"), std::string::npos) << placed.messages;
  // No file to show: the LaTeX names none, and a note stands in the figure's place.
  EXPECT_EQ(placed.text.find("\\FigDir/"), std::string::npos) << placed.text;
  EXPECT_NE(placed.text.find("\\fbox{"), std::string::npos) << placed.text;
  EXPECT_NE(placed.messages.find("No figure of picture boat.wpg could be written"), std::string::npos) << placed.messages;
}

TEST(FigureCode, StyleSizeRotationAndScale) {
  struct Case {
    u8 style;
    u8 placement, sizeMode;
    float width;
    u16 rotation;
    float scaleX, scaleY;
    std::string code;
    bool refused = false;
  } cases[] = {
      {ImageStyleGraphicx, 0, 0, 50, 0, 1, 1,
       " \\begin{center}\\includegraphics[width=\\FitWidth{5.00cm}]{\\FigDir/p.eps} \\end{center}\n"},
      {ImageStyleGraphicx, 0, BoxTextWidth, -1, 90, 1, 1,
       " \\begin{center} \\rotatebox{90}{\\includegraphics[height=\\linewidth]{\\FigDir/p.eps}} \\end{center}\n"},
      {ImageStyleGraphicx, BoxInline, 0, -1, 0, 1.00005f, 1, "\\InlinePicture{\\includegraphics[width=\\FitWidth{10.00cm}]{\\FigDir/p.eps}}\n"},
      {ImageStyleGraphicx, BoxInline, BoxWidthPercent, 50, 0, 1.001f, -1,
       "\\InlinePicture{ \\scalebox{1.00}[-1.00]{\\includegraphics[width=0.50\\linewidth]{\\FigDir/p.eps}}}\n"},
      {ImageStyleGraphicx, BoxInline, BoxWidthPercent, 0, 0, 1, 1,
       "\\InlinePicture{\\includegraphics[width=\\linewidth]{\\FigDir/p.eps}}\n"},
      {ImageStyleEpsfig, BoxInline, 0, -1, 45, 1, 1, "\\InlinePicture{\\epsfig{file=\\FigDir/p.eps,width=\\FitWidth{10.00cm},height=\\PictureHeight,keepaspectratio,angle=45}}\n"},
      {ImageStyleEpsfig, 0, BoxTextWidth, 80, 0, 1, 1,
       " \\begin{center}\\epsfig{file=\\FigDir/p.eps,width=\\linewidth,height=\\PictureHeight,keepaspectratio} \\end{center}\n"},
      {ImageStyleGraphics, BoxInline, 0, -1, 0, 1, 1,
       "\\InlinePicture{\\FitPicture{!}{\\includegraphics{\\FigDir/p.eps}}}\n"},
      {ImageStyleGraphics, BoxInline, 0, 30, 180, 1, 1,
       "\\InlinePicture{\\FitPicture{\\FitWidth{3.00cm}}{ \\rotatebox{180}{\\includegraphics{\\FigDir/p.eps}}}}\n"},
      {ImageStyleGraphics, BoxInline, BoxWidthPercent, 30, 0, 1, 1,
       "\\InlinePicture{\\FitPicture{0.30\\linewidth}{\\includegraphics{\\FigDir/p.eps}}}\n"},
      {ImageStyleGraphics, BoxInline, BoxTextWidth, -1, 0, 2, 2,
       "\\InlinePicture{ \\scalebox{2.00}[2.00]{\\FitPicture{!}{\\includegraphics{\\FigDir/p.eps}}}}\n"},
      // Widths and scales past any page, or no numbers, from a document.
      {ImageStyleGraphicx, 0, 0, 300000, 0, 1, 1,
       " \\begin{center}\\includegraphics[width=\\FitWidth{118.90cm}]{\\FigDir/p.eps} \\end{center}\n"},
      {ImageStyleGraphicx, 0, 0, HUGE_VALF, 0, std::nanf(""), 1,
       " \\begin{center}\\includegraphics[width=\\FitWidth{10.00cm}]{\\FigDir/p.eps} \\end{center}\n"},
      {ImageStyleGraphicx, 0, BoxWidthPercent, std::nanf(""), 0, 1e30f, -HUGE_VALF,
       " \\begin{center} \\scalebox{10.00}[1.00]{\\includegraphics[width=\\linewidth]{\\FigDir/p.eps}} \\end{center}\n"},
      {ImageStyleEpsfig, 0, 0, 1e-6f, 0, 1, 1,
       " \\begin{center}\\epsfig{file=\\FigDir/p.eps,width=\\FitWidth{0.01cm},height=\\PictureHeight,keepaspectratio} \\end{center}\n"},
      {ImageStylePostScript, 0, 0, -1, 90, 1, 1,
       "\\begin{forcewidth}{\\FitWidth{10.00cm}}\n \\begin{center} \\rotate[l]{\\InputPS{\\FigDir/p.eps}} "
       "\\end{center}\n\\end{forcewidth}\n"},
      {ImageStylePostScript, BoxInline, BoxTextWidth, -1, 45, 1, 1,
       "\\begin{forcewidth}{\\linewidth}\n\\InputPS{\\FigDir/p.eps}\n\\end{forcewidth}\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    StartRun();
    BoxDescriptor box;
    InitBoxDescriptor(box);
    box.Placement = c.placement;
    box.SizeMode = c.sizeMode;
    box.Width = c.width;
    box.Rotation = c.rotation;
    box.ScaleX = c.scaleX;
    box.ScaleY = c.scaleY;
    bool refused = false;
    EXPECT_EQ(std::string(FigureCode(box, c.style | 1, "p", refused).Text()), c.code);
    EXPECT_EQ(refused, c.refused);
    EXPECT_EQ(PackageInUse(PackageRotate), c.style == ImageStylePostScript && !c.refused);
  }
  StartRun();
}

TEST(NextEmbeddedImageName, CountsDigitsThenLettersAndCarries) {
  ResetRunState();
  EXPECT_EQ(std::string(NextEmbeddedImageName(".wpg").Text()), "10_img.wpg");
  EXPECT_EQ(std::string(NextEmbeddedImageName(".OLE").Text()), "20_img.OLE");
  for (int i = 0; i < 32; ++i) NextEmbeddedImageName(".wpg");
  EXPECT_EQ(std::string(NextEmbeddedImageName(".wpg").Text()), "z0_img.wpg");
  EXPECT_EQ(std::string(NextEmbeddedImageName(".wpg").Text()), "01_img.wpg");
  for (int i = 0; i < 36 * 35 - 1; ++i) NextEmbeddedImageName(".wpg");
  // Both counting places wrap: the "_" of the first name counts on as the third place.
  EXPECT_EQ(std::string(NextEmbeddedImageName(".wpg").Text()), "000img.wpg");
  ResetRunState();
  EXPECT_EQ(std::string(NextEmbeddedImageName(".wpg").Text()), "10_img.wpg");
}

}  // namespace
