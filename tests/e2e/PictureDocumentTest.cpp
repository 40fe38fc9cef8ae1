// BMP and PNG files of the corpus given as the document: one figure at the full text width in every
// picture style, its EPS file, and a document that latex and dvips take; the figure shows the
// picture's pixels as ImageMagick reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/images/PngWriter.h"
#include "tests/images/eps/GsCheck.h"
#include "tests/pictures/WpgWriter.h"
#include "tests/pictures/metafile/MetafileWriter.h"
#include "tests/support/FileBytes.h"
#include "tests/support/InOrder.h"
#include "tests/support/Latex.h"
#include "tests/support/PictureReference.h"
#include "tests/support/RunProgram.h"
#include "tests/support/Corpus.h"

namespace {

const std::string Corpus = CorpusDir();

TEST(PictureDocument, OneFigureInEveryStyle) {
  struct Case {
    const char* picture;
    std::vector<std::string> options;
    std::string code;
  } cases[] = {
      {"bmp/pillow-bmpsuite-g_rgb24.bmp", {}, "\\includegraphics[width=\\linewidth]{\\FigDir/pic.eps}"},
      {"png/pillow-hopper.png", {"-epsfig"}, "\\epsfig{file=\\FigDir/pic.eps,width=\\linewidth,height=\\PictureHeight,keepaspectratio}"},
      {"bmp/pillow-bmpsuite-g_pal8v4.bmp",
       {"-graphics"},
       "\\FitPicture{\\linewidth}{\\includegraphics{\\FigDir/pic.eps}}"},
      {"png/im-input_256.png", {"-input-PS"}, "\\InputPS{\\FigDir/pic.eps}"},
      {"png/pillow-bw_gradient.png",
       {"-fig-output-dir", "figs"},
       "\\includegraphics[width=\\linewidth]{\\FigDir/pic.eps}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    const std::string source = Corpus + "/" + c.picture;
    if (!std::filesystem::exists(source)) GTEST_SKIP() << "no corpus";
    ScratchDir dir;
    const std::string ext = std::filesystem::path(source).extension().string();
    dir.Write("pic" + ext, ReadWholeFile(source));
    std::vector<std::string> args = {"pic" + ext, "doc.tex", "-S"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ProgramResult run = RunProgram(VARNELLE_BINARY, args, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string tex = dir.Read("doc.tex");
    EXPECT_NE(tex.find(c.code), std::string::npos) << tex;
    const std::string eps = c.options.size() == 2 ? "figs/pic.eps" : "pic.eps";
    ASSERT_TRUE(dir.Exists(eps)) << run.err;
    // Nothing private of the run is left.
    for (const std::string& name : dir.Names()) EXPECT_EQ(name.find(".varnelle-"), std::string::npos) << name;
    if (HaveLatex()) {
      EXPECT_EQ(CompileLatexIn(dir.Path(), "doc.tex"), "") << tex;
    }
  }
}

// Every BMP and PNG of the corpus as the document: its figure, rendered on the picture's pixel grid,
// equals ImageMagick's reading within 1% a channel. Left out are the files no decoder at hand reads
// as the format says (2-bit BMP; runs past the row end), which the loader tests pin down.
// The WordPerfect graphics of the corpus as the document: a level-2 picture of a palette, two
// bitmaps and a line of WordPerfect text becomes one figure that Ghostscript draws within its box
// and that keeps the text.
TEST(PictureDocument, WpgPictureBecomesOneFigure) {
  const std::string source = Corpus + "/wpg/im-input.wpg";
  if (!std::filesystem::exists(source)) GTEST_SKIP() << "no corpus";
  ScratchDir dir;
  dir.Write("im-input.wpg", ReadWholeFile(source));
  const ProgramResult run = RunProgram(VARNELLE_BINARY, {"im-input.wpg", "doc.tex", "-S"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(dir.Exists("im-input.eps")) << run.err;
  const std::string eps = dir.Read("im-input.eps");
  EXPECT_NE(eps.find("City.gif"), std::string::npos);
  EXPECT_TRUE(RendersWithinBox(dir / "im-input.eps", eps));
  EXPECT_NE(dir.Read("doc.tex").find("\\includegraphics[width=\\linewidth]{\\FigDir/im-input.eps}"), std::string::npos);
  if (HaveLatex()) {
    EXPECT_EQ(CompileLatexIn(dir.Path(), "doc.tex"), "");
  }
}

// A WordPerfect graphics document that gives no picture is decoded once: its records are logged and
// counted as unconverted once, and only the image-format registry then reads its file; one that
// ends properly is warned as empty.
TEST(PictureDocument, WpgDocumentOfNoPictureIsDecodedOnce) {
  const struct {
    const char* name;
    std::string document;
    std::vector<std::string> log;
    std::vector<std::string> messages;
  } cases[] = {
      {"level 1",
       WpgWriter(1).Level1(0x0F, W(0) + W(1200) + W(1200)).Level1(0x10, "").bytes,
       {"{GRtyp#Fh;len:6h;!Start WPG l1}", "{GRtyp#10h;len:0h;!End WPG l1}", "Opening external image ./pic.wpg ",
        "% pass1 finished", "There were 3 unrecognized/ignored objects."},
       {"Picture pic.wpg cannot be converted, ./pic.eps holds a placeholder."}},
      {"level 2",
       WpgWriter(2).Start().Record(2, "").bytes,
       {"{GRtyp#1;len:5h;Start WPG2}", "{GRtyp#2;len:0h;End WPG}", "Opening external image ./pic.wpg ",
        "% pass1 finished", "There were 1 unrecognized/ignored objects."},
       {"Valid WPG file seems to be empty!", "Picture pic.wpg cannot be converted, ./pic.eps holds a placeholder."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.Write("pic.wpg", c.document);
    const ProgramResult run = RunProgram(VARNELLE_BINARY, {"pic.wpg", "doc.tex", "-l"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string log = dir.Read("pic.log");
    EXPECT_TRUE(ContainsInOrder(log, c.log));
    EXPECT_EQ(log.find("{GRtyp", log.find("Opening external image")), std::string::npos) << log;
    EXPECT_TRUE(ContainsInOrder(run.err, c.messages));
  }
}

// A WordPerfect graphics document of no picture read from standard input has no file to read again:
// a file under its generated name, anywhere on the search path, is someone else's and stays unread.
TEST(PictureDocument, WpgDocumentFromStandardInputReadsNoFileOfItsName) {
  ScratchDir dir;
  for (const char* name : {"10_img.wpg", "11_img.wpg", "img.wpg"}) dir.Write(name, ZeroGrayPng(2, 2));
  const ProgramResult run =
      RunProgram(VARNELLE_BINARY, {"-", "-l"}, dir.Path(), {}, WpgWriter(2).Start().Record(2, "").bytes);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("Opening external image"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("holds a placeholder"), std::string::npos) << run.err;
}

// One test a folder, so that the two run side by side.
class PictureDocumentFolder : public testing::TestWithParam<const char*> {};

TEST_P(PictureDocumentFolder, FigureShowsThePicturesPixels) {
  const std::set<std::string> unreferenced = {"pillow-bmpsuite-q_pal2.bmp", "pillow-bmpsuite-b_badrle.bmp"};
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(Corpus + "/" + GetParam(), error))
    if (entry.is_regular_file() && unreferenced.count(entry.path().filename().string()) == 0)
      files.push_back(entry.path());
  if (files.empty()) GTEST_SKIP() << "no corpus";
  if (!HaveGhostscript() || !HaveImageMagick()) {
    if (OnCi()) FAIL() << "Ghostscript or ImageMagick is not installed";
    GTEST_SKIP() << "no Ghostscript or ImageMagick";
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    SCOPED_TRACE(file.string());
    ScratchDir dir;
    const std::string name = "pic" + file.extension().string();
    dir.Write(name, ReadWholeFile(file.string()));
    const ProgramResult run = RunProgram(VARNELLE_BINARY, {name, "doc.tex", "-S"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(dir.Exists("pic.eps")) << run.err;
    std::vector<std::string> reading;
    if (file.extension() == ".png") reading = {"-background", "white", "-alpha", "remove"};
    if (!MakeReferencePpm(file.string(), false, reading, dir.Path())) continue;
    unsigned width = 0, height = 0;
    const ProgramResult size = RunProgram("identify", {"-format", "%w %h", "want.ppm"}, dir.Path());
    ASSERT_EQ(std::sscanf(size.out.c_str(), "%u %u", &width, &height), 2) << size.err;
    EXPECT_TRUE(RenderAtPictureSize(dir.Path(), "pic.eps", width, height));
    EXPECT_EQ(PixelsApart(dir.Path(), "1%"), "0");
  }
}

std::string Base64(const std::string& bytes) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    u32 group = 0;
    for (std::size_t k = 0; k < 3; ++k) group = group << 8 | (i + k < bytes.size() ? static_cast<u8>(bytes[i + k]) : 0);
    for (std::size_t k = 0; k < 4; ++k) text += k <= bytes.size() - i ? digits[(group >> (18 - 6 * k)) & 63] : '=';
  }
  return text;
}

// A 390 KB PNG of 20000 x 20000 black pixels (400 MB of zeros, compressed) as the document, in a
// page as a data URI and in a drawing as an image: each figure holds at most the cap's pixels
// (5000 x 5000 here), the log says so, and the run holds no raster of the picture's full size.
TEST(PictureDocument, APictureOfGigapixelsIsReducedToTheCap) {
  const std::string bomb = ZeroGrayPng(20000, 20000);
  const std::string uri = "data:image/png;base64," + Base64(bomb);
  const struct {
    const char* name;
    std::string document;
  } carriers[] = {
      {"pic.png", bomb},
      {"page.html", "<html><body><p>Before</p><img src=\"" + uri + "\"><p>After</p></body></html>"},
      {"drawing.svg", "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='100' "
                      "height='50'><image width='100' height='50' xlink:href='" + uri + "'/></svg>"},
  };
  for (const auto& carrier : carriers) {
    SCOPED_TRACE(carrier.name);
    ScratchDir dir;
    dir.Write(carrier.name, carrier.document);
    std::ofstream("/proc/self/clear_refs") << "5";
    const ProgramResult run = RunProgram(VARNELLE_BINARY, {carrier.name, "doc.tex", "-S", "-l"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(run.peakKilobytes, 200 * 1024) << "peak resident memory";
#endif
    const std::string log = std::filesystem::path(carrier.name).stem().string() + ".log";
    EXPECT_NE(dir.Read(log).find("of 20000 x 20000 pixels is reduced to 5000 x 5000"), std::string::npos);
    std::uintmax_t figures = 0;
    for (const std::string& name : dir.Names())
      if (name.ends_with(".eps")) figures += std::filesystem::file_size(dir / name);
    EXPECT_GT(figures, 0u);
    // The hexadecimal samples of 5000 x 5000 gray pixels, where the whole picture wrote 806 MB.
    EXPECT_LT(figures, 5000u * 5000u * 2 + (8u << 20));
    if (HaveLatex()) {
      EXPECT_EQ(CompileLatexIn(dir.Path(), "doc.tex"), "");
    }
  }
}

// A PNG of 67 bytes whose header claims a row of 2 000 000 000 pixels is refused before anything
// the size of that row is made: libpng would clear a row buffer of 2 GB.
TEST(PictureDocument, ARowPastAnyRasterIsRefusedBeforeItIsHeld) {
  ScratchDir dir;
  dir.Write("wide.png", WideRowPng());
  const ProgramResult run = RunProgram(VARNELLE_BINARY, {"wide.png", "doc.tex", "-S"}, dir.Path());
  EXPECT_NE(run.err.find("Picture wide.png cannot be converted"), std::string::npos) << run.err;
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(run.peakKilobytes, 200 * 1024) << "peak resident memory";
#endif
}

// How often the text stands in the messages.
std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A drawing of uses that together repeat far more objects than a drawing may copy.
std::string DrawingOfTooManyCopies() {
  std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='9' "
                    "height='9'><defs><g id='g0'>";
  for (int i = 0; i < 10; ++i) svg += "<rect width='1' height='1'/>";
  svg += "</g>";
  for (int level = 1; level < 7; ++level) {
    svg += "<g id='g" + std::to_string(level) + "'>";
    for (int i = 0; i < 10; ++i) svg += "<use xlink:href='#g" + std::to_string(level - 1) + "'/>";
    svg += "</g>";
  }
  return svg + "</defs><use xlink:href='#g6'/></svg>";
}

// A drawing damaged, or beyond a limit, so that nothing of it is left ends with the damaged-document
// status and the one message that says why; an intact drawing of nothing is an empty input.
TEST(PictureDocument, ADrawingOfWhichNothingIsLeftEndsAsDamaged) {
  const std::string rectangle = WmfWriter().Record(0x41B, {0, 0, 10, 10}).Bytes();
  const std::string emfRectangle = EmfWriter().Record(43, {0, 0, 10, 10}).Bytes();
  const struct {
    const char* name;
    std::string bytes;
    int status;
    std::string message;  // the one message on standard error
  } cases[] = {
      {"cut.emf", EmfWriter().Bytes().substr(0, 60), 69, "EMF header record is missing or too short"},
      {"cut.emf", emfRectangle.substr(0, 88 + 12), 69, "The record at 58h runs past the end of the file"},
      {"cut.wmf", WmfWriter().Bytes().substr(0, 10), 69, "WMF header is cut short"},
      {"cut.wmf", WmfWriter().Bytes(true).substr(0, 12), 69, "WMF header is cut short"},
      {"cut.wmf", rectangle.substr(0, 18 + 8), 69, "The record at 12h runs past the end of the file"},
      {"copies.svg", DrawingOfTooManyCopies(), 69, "the others are left out"},
      {"self.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='9' height='9'><image href='self.svg'/></svg>", 69,
       "Picture self.svg shows itself"},
      {"empty.emf", EmfWriter().Bytes(), 0, ""},
      {"empty.wmf", WmfWriter().Bytes(), 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.empty() ? c.name : c.message);
    ScratchDir dir;
    dir.Write(c.name, c.bytes);
    const ProgramResult run = RunProgram(VARNELLE_BINARY, {c.name, "doc.tex"}, dir.Path());
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(Occurrences(run.err, "Error:") + Occurrences(run.err, "Warning:"), c.message.empty() ? 0u : 1u)
        << run.err;
    if (!c.message.empty()) {
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_EQ(Occurrences(run.out, "Input file is empty"), c.status == 0 ? 1u : 0u) << run.out;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{c.name});
  }
}

TEST(PictureDocument, PictureNamedThroughAReferenceIsFound) {
  // The file's name holds an ampersand, which markup writes as a reference in the attribute.
  const struct {
    const char* name;
    std::string document;
  } carriers[] = {
      {"page.html", "<html><body><p>Before</p><img src=\"a&amp;b.png\"><p>After</p></body></html>"},
      {"numbered.html", "<html><body><p>Before</p><img src=\"a&#38;b.png\"><p>After</p></body></html>"},
      {"drawing.svg", "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='100' "
                      "height='50'><image width='100' height='50' xlink:href='a&#x26;b.png'/></svg>"},
  };
  for (const auto& carrier : carriers) {
    SCOPED_TRACE(carrier.name);
    ScratchDir dir;
    dir.Write(carrier.name, carrier.document);
    dir.Write("a&b.png", ZeroGrayPng(8, 8));
    const ProgramResult run = RunProgram(VARNELLE_BINARY, {carrier.name, "doc.tex", "-S"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> figures;
    for (const std::string& name : dir.Names())
      if (name.ends_with(".eps")) figures.push_back(name);
    ASSERT_EQ(figures.size(), 1u) << run.out << run.err;
    EXPECT_NE(dir.Read("doc.tex").find(figures.front()), std::string::npos);
    if (HaveLatex()) {
      EXPECT_EQ(CompileLatexIn(dir.Path(), "doc.tex"), "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, PictureDocumentFolder, testing::Values("bmp", "png"),
                         [](const testing::TestParamInfo<const char*>& folder) { return std::string(folder.param); });

}  // namespace
