// The program on a 5.x document with boxes of every kind (the fuzzing seed written by
// fuzz/make_seeds.py): pictures, captions and labels, a text box and equations in every placement;
// and on a document whose figures show a picture file beside it and a WordPerfect graphic of its
// graphics packet, in every picture style.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/pictures/WpgWriter.h"
#include "tests/readers/wordperfect/Wp5FixtureWriter.h"
#include "tests/support/DamageSweep.h"
#include "tests/support/InOrder.h"
#include "tests/support/Latex.h"
#include "tests/support/RunProgram.h"

namespace {

TEST(Wp5BoxesEndToEnd, ConvertsAndCompiles) {
  std::ifstream in(VARNELLE_SEEDS "/wp5-boxes.wp", std::ios::binary);
  ASSERT_TRUE(in.good());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  ScratchDir dir;
  dir.Write("doc.wp", bytes.str());
  ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.wp", "doc.tex", "-S", "-l", "doc.log"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  std::string tex = dir.Read("doc.tex");
  EXPECT_TRUE(ContainsInOrder(tex, {"\\usepackage{scalerel}", "\\begin{figure}[htbp]", "\\caption{A boat}",
                                    "\\label{boat}", "\\begin{minipage}", "Inline  ${\\frac{x}{y}} $  text.",
                                    "\\begin{eqnarray*}", "\\begin{equation}", "\\begin{array}{lr}", "\\label{m}",
                                    "\\begin{table}[htbp]", "\\int_{0}^{\\infty}", "\\caption{T}",
                                    "% Formula error fixed by Varnelle!", "End."}));
  EXPECT_EQ(dir.Read("doc.log").find("Corrupted!!"), std::string::npos);
  SKIP_WITHOUT_LATEX();
  EXPECT_EQ(CompileLatexIn(dir.Path(), "doc.tex"), "") << tex;
}

// A 2 x 2 BMP of 24 bits: red, green over blue, white.
std::string SmallBmp() {
  const std::string rows = B(255) + B(0) + B(0) + B(255) + B(255) + B(255) + W(0) +  // bottom row: blue, white
                           B(0) + B(0) + B(255) + B(0) + B(255) + B(0) + W(0);       // top row: red, green
  return "BM" + D(54 + static_cast<long>(rows.size())) + D(0) + D(54) + D(40) + D(2) + D(2) + W(1) + W(24) + D(0) +
         D(static_cast<long>(rows.size())) + D(2835) + D(2835) + D(0) + D(0) + rows;
}

// Level-1 records as the graphics packet holds them, without the file header: a filled rectangle
// and a line in black, then the end record (and one byte more, as the last picture of a packet ends
// one byte before the document).
std::string PacketPicture() {
  WpgWriter w(1);
  w.Level1(15, W(0) + W(0) + W(1000) + W(600))
      .Level1(1, B(1) + B(0))
      .Level1(2, B(1) + B(0) + W(20))
      .Level1(7, W(100) + W(100) + W(800) + W(400))
      .Level1(5, W(0) + W(0) + W(1000) + W(600))
      .Level1(16, "");
  return w.bytes.substr(16) + B(0);
}

std::string PicturesDocument(const std::string& picture = PacketPicture()) {
  Wp5Box file;
  file.content = 2;
  file.name = "boat.bmp";
  file.caption = "A boat";
  Wp5Box packet;
  packet.content = 0x80;
  packet.caption = "Drawn";
  return Wp5Fixture()
      .PrefixBlock({{8, Wp5GraphicsPacket({picture})}})
      .Text("Before")
      .Code(0x0A)
      .Group(0xDA, 0, file.Bytes())
      .Text("Middle")
      .Code(0x0A)
      .Group(0xDA, 0, packet.Bytes())
      .Text("After")
      .Code(0x0A)
      .Bytes();
}

TEST(Wp5PicturesEndToEnd, FiguresInEveryStyleCompile) {
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> inLatex;  // in this order
    std::vector<std::string> files;    // written beside the document
    std::vector<std::string> absent;   // not among the files
    std::vector<std::string> notInLatex = {};
  } cases[] = {
      {{"-fig-output-dir", "figs"},
       {"\\newcommand{\\FigDir}{figs}", "\\includegraphics[width=", "{\\FigDir/boat.eps}", "\\caption{A boat}",
        "{\\FigDir/10_img.eps}", "\\caption{Drawn}", "After"},
       {"figs/boat.eps", "figs/10_img.eps"},
       {"boat.eps"}},
      {{"-epsfig"},
       {"\\epsfig{file=\\FigDir/boat.eps", "\\caption{A boat}", "\\epsfig{file=\\FigDir/10_img.eps",
        "\\caption{Drawn}"},
       {"boat.eps", "10_img.eps"},
       {}},
      {{"-graphics"},
       {"{\\FigDir/boat.eps}", "\\caption{A boat}", "{\\FigDir/10_img.eps}", "\\caption{Drawn}"},
       {"boat.eps", "10_img.eps"},
       {"\\includegraphics["}},
      {{"-input-PS"},
       {"\\InputPS{\\FigDir/boat.eps}", "\\caption{A boat}", "\\InputPS{\\FigDir/10_img.eps}", "\\caption{Drawn}"},
       {"boat.eps", "10_img.eps"},
       {}},
      // No picture: no EPS file and no figure code, but the captions stay.
      {{"-no-inputPS"},
       {"Before", "\\par{A boat}\\par", "Middle", "\\par{Drawn}\\par", "After"},
       {},
       {"boat.eps", "10_img.eps"},
       {"FigDir", "figure"}},
      {{"-extract-images"}, {"{\\FigDir/boat.eps}", "{\\FigDir/10_img.eps}"}, {"10_img.eps", "10_img.wpg"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options[0]);
    ScratchDir dir;
    dir.Write("doc.wp", PicturesDocument());
    dir.Write("boat.bmp", SmallBmp());
    std::vector<std::string> args = {"doc.wp", "doc.tex", "-S"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ProgramResult run = RunProgram(VARNELLE_BINARY, args, dir.Path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // Both pictures are read: neither gets the placeholder.
    EXPECT_EQ((run.out + run.err).find("cannot be converted"), std::string::npos) << run.out << run.err;
    const std::string tex = dir.Read("doc.tex");
    EXPECT_TRUE(ContainsInOrder(tex, c.inLatex)) << tex;
    for (const std::string& file : c.files) EXPECT_TRUE(dir.Exists(file)) << file;
    for (const std::string& missing : c.absent) EXPECT_FALSE(dir.Exists(missing)) << missing;
    for (const std::string& missing : c.notInLatex) EXPECT_EQ(tex.find(missing), std::string::npos) << missing;
    if (std::find(c.options.begin(), c.options.end(), "-extract-images") != c.options.end()) {
      // The extracted picture is a WPG file of its own.
      EXPECT_EQ(dir.Read("10_img.wpg").substr(0, 4), "\xFFWPC");
    }
    for (const std::string& name : dir.Names()) EXPECT_EQ(name.find(".varnelle-"), std::string::npos) << name;
    if (HaveLatex()) {
      EXPECT_EQ(CompileLatexIn(dir.Path(), "doc.tex"), "") << tex;
    }
  }
}

// The graphic of the packet cut at 64 lengths, the packet's lengths telling the truth: every cut
// converts and ends by itself.
TEST(Wp5PicturesEndToEnd, EveryCutOfThePacketPictureConverts) {
  const std::string picture = PacketPicture();
  for (std::size_t length : CutLengths(picture.size()))
    ExpectConversionSurvives("picture cut at " + std::to_string(length),
                             PicturesDocument(picture.substr(0, length)));
}

}  // namespace
