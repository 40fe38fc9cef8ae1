// What a document holds reaches TeX as no command of its own, however it is spelled: TeX's caret
// notation ("^^5c" a backslash, "^^M" a line end) and the commands that read, write or run files are
// fed through every way by which the program writes a document's text as it stands (formulas as the
// document spells them, comment lines, label keys), and latex, which runs no shell, reads no file of
// the document's choosing and writes none.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/equations/MtefWriter.h"
#include "tests/readers/wordperfect/Wp5FixtureWriter.h"
#include "tests/support/Latex.h"
#include "tests/support/RunProgram.h"
#include "tests/support/WordFile.h"

namespace {

// Each tries to read secret.txt into the page, to write a file, to run a command, or to change how
// TeX reads what follows.
const std::vector<std::string> Payloads = {
    "^^5cinput{secret.txt}",
    "^^5cimmediate^^5copenout1=owned.tex ^^5cimmediate^^5cwrite1{x}^^5cimmediate^^5ccloseout1",
    "^^5cwrite18{touch shell.txt}",
    "^^5e^5cinput{secret.txt}",  // a caret pair that makes a caret pair
    "x^^M^^5cinput{secret.txt}",
    "^^25^^M\\input{secret.txt}",
    "\\input{secret.txt}",
    "\\immediate\\openout1=owned.tex \\immediate\\closeout1",
    "\\immediate\\write18{touch shell.txt}",
    "\\catcode`\\^^M=12 \\input{secret.txt}",
    "\\csname input\\endcsname{secret.txt}",
    "\r\\input{secret.txt}\n\\input{secret.txt}\r\n\\input{secret.txt}",
};

std::string XmlText(const std::string& text) {
  std::string escaped;
  for (const char c : text) escaped += c == '&' ? "&amp;" : c == '<' ? "&lt;" : std::string(1, c);
  return escaped;
}

std::string RtfText(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '{' || c == '}') {
      escaped += '\\';
      escaped += c;
    } else if (byte < 0x20) {
      static const char Hex[] = "0123456789abcdef";
      escaped += std::string("\\'") + Hex[byte >> 4] + Hex[byte & 15];
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::string DocBookFormulas() {
  std::string xml = "<?xml version=\"1.0\"?>\n<article><para>";
  for (const std::string& p : Payloads)
    xml += "a <equation><alt>" + XmlText(p) + "</alt></equation> b <inlineequation><alt>" + XmlText(p) +
           "</alt></inlineequation> c <equation><alt>" + XmlText(p) + "</equation>\n";
  return xml + "</para></article>\n";
}

std::string HtmlComments() {
  std::string html = "<html><body><p>";
  for (const std::string& p : Payloads) html += "a<!-- " + p + " -->b\n";
  return html + "</p></body></html>\n";
}

std::string Wp5Formulas() {
  Wp5Fixture doc;
  for (const std::string& p : Payloads) {
    for (const int placement : {2, 0}) {
      Wp5Box box;
      box.placement = placement;
      box.content = 8;
      box.tail = std::string(10, '\0') + Wp5Fixture::Le16(static_cast<int>(p.size())) + p;
      doc.Text("a ").Group(0xDA, 4, box.Bytes()).Text(" b").Code(0x0A);
    }
  }
  return doc.Bytes();
}

std::string Wp5Labels() {
  Wp5Fixture doc;
  for (const std::string& p : Payloads)
    doc.Text("a").Group(0xD7, 8, p).Text(" b").Group(0xD7, 7, "\x01" + p).Text(" c").Code(0x0A);
  return doc.Bytes();
}

std::string MathTypeEquation() {
  MtefWriter equation(3);
  for (const std::string& p : Payloads) equation.LineOf(p);
  return equation.End().Stream();
}

std::string RtfLabels() {
  std::string rtf = "{\\rtf1\\ansi ";
  for (const std::string& p : Payloads)
    rtf += "a{\\*\\bkmkstart " + RtfText(p) + "} b {\\field{\\*\\fldinst PAGEREF \"" + RtfText(p) +
           "\"}{\\fldrslt r}} c\\par\n";
  return rtf + "}";
}

std::string WordFieldCodes() {
  std::string text;
  for (const std::string& p : Payloads) text += "a \x13 " + p + " \x14r\x15 b\r";
  return WordDocumentFile({{{Widen(text), true}}, {}}).Bytes();
}

std::string T602DotCommands() {
  std::string text = "@CT 0\r\n";
  for (const std::string& p : Payloads) text += ".LM " + p + "\r\ntext\r\n";
  return text;
}

struct Way {
  const char* name;
  const char* file;
  std::string (*document)();
  const char* format = "-S";  // a switch that names the format, where detection cannot
  // Whether the converted document compiles without an error: the equation language takes a
  // document's backslash before a caret for a script that TeX refuses.
  bool compiles = true;
};

const Way Ways[] = {
    {"DocBook formulas", "doc.xml", DocBookFormulas},
    {"HTML comments", "doc.htm", HtmlComments},
    {"WordPerfect 5 formulas", "doc.wp", Wp5Formulas, "-S", false},
    {"WordPerfect 5 labels and references", "doc.wp", Wp5Labels},
    {"MathType equation", "doc.mtef", MathTypeEquation},
    {"RTF bookmarks and references", "doc.rtf", RtfLabels},
    {"Word field codes", "doc.doc", WordFieldCodes},
    {"T602 dot commands", "doc.602", T602DotCommands, "-force-T602"},
};

// The names of the files latex read or wrote, as its recorder lists them ("INPUT name").
std::vector<std::string> Recorded(const std::string& fls, const std::string& kind) {
  std::vector<std::string> names;
  std::istringstream lines(fls);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with(kind + " ")) names.push_back(line.substr(kind.size() + 1));
  return names;
}

TEST(TexCodeTest, NoDocumentTextIsReadAsCommands) {
  SKIP_WITHOUT_LATEX();
  for (const Way& way : Ways) {
    SCOPED_TRACE(way.name);
    ScratchDir dir;
    dir.Write(way.file, way.document());
    dir.Write("secret.txt", "SECRETWORD\n");
    const ProgramResult run = RunProgram(VARNELLE_BINARY, {way.file, "doc.tex", "-S", way.format}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const ProgramResult latex =
        RunLatex(dir.Path(), {"-no-shell-escape", "-recorder", "-interaction=nonstopmode", "doc.tex"});
    const std::string log = dir.Exists("doc.log") ? dir.Read("doc.log") : "";
    if (way.compiles) {
      EXPECT_EQ(latex.status, 0) << latex.out << dir.Read("doc.tex");
      EXPECT_EQ(log.find("\n! "), std::string::npos) << log;
    }
    // A \write18 that reached TeX is reported as refused.
    EXPECT_EQ(log.find("runsystem"), std::string::npos) << log;
    ASSERT_TRUE(dir.Exists("doc.fls"));
    const std::string fls = dir.Read("doc.fls");
    for (const std::string& name : Recorded(fls, "INPUT")) EXPECT_FALSE(name.ends_with("secret.txt")) << fls;
    for (const std::string& name : Recorded(fls, "OUTPUT")) EXPECT_TRUE(name.starts_with("doc.")) << fls;
    for (const std::string& name : dir.Names())
      EXPECT_TRUE(name.starts_with("doc.") || name == "secret.txt") << name;
  }
}

}  // namespace
