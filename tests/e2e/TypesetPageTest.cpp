// Small documents of the tests' own writers, read where their reader meets them: converted by the
// program, set by latex, dvips and ps2pdf and read back by pdftotext. Each row shows one fault that
// only the page shows: LaTeX stopping, text past the right margin, numbers printed twice, a label
// standing on a line of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/equations/MtefWriter.h"
#include "tests/readers/wordperfect/Wp5FixtureWriter.h"
#include "tests/readers/wordperfect/Wp6FixtureWriter.h"
#include "tests/readers/wordperfect/WpOldFixtureWriter.h"
#include "tests/support/CaseName.h"
#include "tests/support/FileBytes.h"
#include "tests/support/Latex.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TinyBmp.h"
#include "tests/support/WordFile.h"
#include "tests/support/Corpus.h"

namespace {

// No line may run further past the right margin than this, in points.
constexpr double OverfullAllowed = 10.0;

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// 5.x indent to a position in WordPerfect units (1200 to the inch, the left margin at 1200).
Wp5Fixture& Indent(Wp5Fixture& doc, int position) {
  return doc.Fixed(0xC2, {0, 0, 0, 0, 0, position & 0xFF, position >> 8, 0, 0});
}

// A 5.x figure of the picture file boat.bmp, width units wide (47 to the millimetre), with a caption.
std::string Figure(int width, const std::string& caption) {
  Wp5Box box;
  box.content = 2;
  box.name = "boat.bmp";
  box.sizeMode = 0;
  box.width = width;
  box.caption = caption;
  return box.Bytes();
}

// A 5.x equation box, displayed, with a caption.
std::string Equation(const std::string& equation, const std::string& caption) {
  Wp5Box box;
  box.content = 8;
  box.caption = caption;
  box.tail = std::string(10, '\0') + Wp5Fixture::Le16(static_cast<int>(equation.size())) + equation;
  return box.Bytes();
}

// A 4.2 document: the line-spacing groups give the detection the evidence of its format.
Wp4Fixture Wp42() {
  Wp4Fixture doc;
  doc.Group(0xC1, {2, 2}).Group(0xC1, {2, 2}).Group(0xC1, {2, 2});
  return doc;
}

// An RTF picture of the bitmap, which the reader sets as wide as the line.
std::string RtfPicture() {
  static const char digits[] = "0123456789abcdef";
  const std::string bitmap = TinyBmp(4, 2, 0, 0, 255).substr(14);  // the file header left out
  std::string picture = "{\\pict\\dibitmap0 ";
  for (unsigned char c : bitmap) picture += {digits[c >> 4], digits[c & 15]};
  return picture + "}";
}

// A Far East document whose words are 15000 user symbols (151 different ones) of a font that no
// font set names, each followed by a place where the line may break, and no return: one paragraph
// of thousands of "-?-".
std::string UserSymbolParagraph() {
  Wp5Fixture doc;
  doc.FileType(58).Text("Before ");
  for (int i = 0; i < 15000; ++i) doc.ExtChar(12, i % 151).Code(0x93);
  return doc.Text(" After").Code(0x0A).Bytes();
}

// A 5.x document of forty paragraphs whose words are user symbols of a font that no font set names,
// 1700 to a paragraph, a soft return after every hundred and a hard return after each paragraph's
// last symbol: one paragraph of pages of "-?-" for TeX, broken into lines with the memory it has.
std::string UserSymbolPages() {
  Wp5Fixture doc;
  doc.Text("Before").Code(0x0A);
  for (int paragraph = 0; paragraph < 40; ++paragraph) {
    for (int i = 1; i <= 1700; ++i) {
      doc.ExtChar(12, (paragraph + i) % 151);
      if (i % 100 == 0 && i < 1700) doc.Code(0x0D);
    }
    doc.Code(0x0A);
  }
  return doc.Text("After").Code(0x0A).Bytes();
}

struct PageCase {
  const char* name;
  std::string document;
  std::vector<std::string> switches;
  std::vector<std::string> words;   // on the page
  std::vector<std::string> absent;  // nowhere on the page
  std::vector<std::string> once = {};  // on one page only
  // Texts that stand on one line of the page, the first left of the second.
  std::vector<std::pair<std::string, std::string>> sideBySide = {};
  // Texts that stand alone in the middle of a line of the page; texts whose line starts at the left
  // margin.
  std::vector<std::string> centred = {};
  std::vector<std::string> atMargin = {};
  // Texts whose line ends at the right margin.
  std::vector<std::string> atRight = {};
};

// The line of the page, laid out as it is printed, that holds the text; "" when none does.
std::string LineHolding(const std::string& layout, const std::string& text) {
  const std::size_t at = layout.find(text);
  if (at == std::string::npos) return "";
  const std::size_t start = layout.rfind('\n', at) == std::string::npos ? 0 : layout.rfind('\n', at) + 1;
  return layout.substr(start, layout.find('\n', at) - start);
}

// The blanks before the first letter of a laid-out line.
std::size_t Indentation(const std::string& line) {
  const std::size_t first = line.find_first_not_of(' ');
  return first == std::string::npos ? line.size() : first;
}

// The widest line of the laid-out page: as wide as the text of the page.
std::size_t WidestLine(const std::string& layout) {
  std::size_t widest = 0, start = 0;
  while (start < layout.size()) {
    std::size_t end = layout.find('\n', start);
    if (end == std::string::npos) end = layout.size();
    widest = std::max(widest, end - start);
    start = end + 1;
  }
  return widest;
}

// Whether a line of the page, laid out as it is printed, holds left and then right.
bool SideBySide(const std::string& layout, const std::string& left, const std::string& right) {
  std::size_t start = 0;
  while (start < layout.size()) {
    std::size_t end = layout.find('\n', start);
    if (end == std::string::npos) end = layout.size();
    const std::string line = layout.substr(start, end - start);
    const std::size_t at = line.find(left);
    if (at != std::string::npos && line.find(right, at + left.size()) != std::string::npos) return true;
    start = end + 1;
  }
  return false;
}

std::vector<PageCase> Cases() {
  Wp5Fixture farIndent;
  farIndent.Text("Before").Code(0x0A);
  for (int stop = 1; stop <= 12; ++stop) Indent(farIndent, 1200 + stop * 600);
  farIndent.Text("Indented words that need some room").Code(0x0A).Text("After").Code(0x0A);

  Wp5Fixture address;
  Indent(address.Text("See").Code(0x0A), 3600)
      .Text("http://www.example.org/a/rather/long/path/to/some/document/on/a/server.html")
      .Code(0x0A)
      .Text("End")
      .Code(0x0A);

  Wp5Fixture headings;
  Indent(headings.Text("Opening text.").Code(0x0A).Code(0x0A).Text("7.1"), 1650).Text("Introduction").Code(0x0A);
  Indent(headings.Code(0x0A).ExtChar(4, 0), 1650).Text("Bulleted").Code(0x0A);

  // A header that prints the page number itself; a footer on the first page only.
  const std::string header = std::string(7, '\0') + '\1' + std::string(10, '\0');
  const std::string pageNumbers = Wp5Fixture().Group(0xD5, 0, header + "Page \x02").Text("Body").Code(0x0A).Bytes();
  Wp6Fixture footers;
  const int foot = footers.TextResource(Wp6Fixture().Words("Footnote line").Body());
  footers.Group(0xD6, 2, std::string{'\0', '\1'} + Wp6Fixture::Le16(foot) + std::string(2, '\0') + '\3')
      .Words("First")
      .Code(0xC7)
      .Group(0xD6, 2, std::string{'\0', '\0'})
      .Words("Second")
      .Code(0xCC);

  // A note that centres its first line: the line is centred inside the note, and the note's text
  // after it and the body after the note are not.
  const std::string centreCode = Wp5Fixture().Fixed(0xC1, {0xE0, 0, 0, 0, 0, 0, 0}).Bytes().substr(16);
  const std::string noteText = centreCode + "Centred heading\x0A" +
                               "The note goes on in a line of its own, long enough to fill the whole width of the "
                               "footnote and to run over to a second line of the page.";
  const std::string centredNote =
      Wp5Fixture()
          .Text("Body text before the note, long enough to fill the whole width of the line it stands in.")
          .Group(0xD6, 0, std::string(1, '\0') + Wp5Fixture::Le16(1) + std::string(12, '\0') + noteText)
          .Text(" Body text after the note, long enough to run over to a second line of the page again.")
          .Code(0x0A)
          .Text("Last line.")
          .Code(0x0A)
          .Bytes();

  // The figure floats to the foot of the page, below the text after it.
  const std::string wideFigure =
      Wp5Fixture().Text("Before").Code(0x0A).Group(0xDA, 0, Figure(8775, "A boat")).Text("After").Code(0x0A).Bytes();
  std::vector<PageCase> cases = {
      // The page centred from its first line: the space below that line leaves it a line to end.
      {"centred page 5.x",
       Wp5Fixture().Code(0x86).Code(0x0A).Text("Report").Code(0x0A).Text("Title").Code(0x0A).Bytes(),
       {},
       {"Report", "Title"},
       {}},
      {"centred page 6.x",
       Wp6Fixture()
           .Group(0xD1, 4, std::string(1, '\0'))
           .Code(0xCC)
           .Words("Report")
           .Code(0xCC)
           .Words("Title")
           .Code(0xCC)
           .Bytes(),
       {},
       {"Report", "Title"},
       {}},
      // A cancelled hyphenation alone on a line between paragraphs is no line to end.
      {"cancelled hyphenation 4.2",
       Wp42().Text("Intro").Code(0x0A).Code(0x0A).Code(0x9A).Code(0x0A).Text("Next").Code(0x0A).Bytes(),
       {},
       {"Intro", "Next"},
       {}},
      {"a Far East paragraph of user symbols", UserSymbolParagraph(), {}, {"Before", "-?-", "After"}, {}},
      {"twelve indents", farIndent.Bytes(), {}, {"Before", "Indented", "room", "After"}, {}},
      {"a web address in an indented block", address.Bytes(), {}, {"See", "example", "server", "End"}, {}},
      // The number and the bullet stand beside their blocks, at the margin, as in the document.
      {"labels before indents",
       headings.Bytes(),
       {},
       {"Opening", "Introduction", "Bulleted"},
       {},
       {},
       {{"7.1", "Introduction"}, {"\xE2\x80\xA2", "Bulleted"}}},
      // The header's page number is the page's only one; a footer switched off is gone.
      {"a header with the page number", pageNumbers, {}, {"Page 1", "Body"}, {"\n1\n"}},
      {"a footer switched off", footers.Bytes(), {}, {"First", "Second"}, {}, {"Footnote line"}},
      {"a figure wider than the line", wideFigure, {}, {"Before", "After", "A boat"}, {}},
      {"... with epsfig", wideFigure, {"-epsfig"}, {"Before", "After", "A boat"}, {}},
      {"... with graphics", wideFigure, {"-graphics"}, {"Before", "After", "A boat"}, {}},
      {"... with InputPS", wideFigure, {"-input-PS"}, {"Before", "After", "A boat"}, {}},
      // A caption that holds the document's number keeps it, and LaTeX numbers nothing again.
      {"a figure caption with its own number",
       Wp5Fixture().Group(0xDA, 0, Figure(2350, "Figure 3.2 A boat")).Text("After").Code(0x0A).Bytes(),
       {},
       {"Figure 3.2 A boat", "After"},
       {"Figure 1:"}},
      {"an equation caption with its own number",
       Wp5Fixture().Text("Before").Code(0x0A).Group(0xDA, 4, Equation("x = 1", "(2.1)")).Text("After").Code(0x0A).Bytes(),
       {},
       {"Before", "(2.1)", "After"},
       {"(1)"}},
      {"a centred line in a 5.x footnote",
       centredNote,
       {},
       {"Centred heading", "The note goes on", "Body text after the note", "Last line."},
       {},
       {},
       {},
       {"Centred heading"},
       {"Last line.", "second line of the page."}},
      // A listing keeps its lines, its indentation and the text of its CDATA section, "]>" and all.
      {"a DocBook listing",
       "<article><para>Code:</para><programlisting><![CDATA[int main() {\n    if (a[i]>0) return 1;\n\n"
       "\tx = \"<b>\";\n}]]></programlisting><para>After.</para></article>",
       {},
       {"int main() {", "if (a[i]>0) return 1;", "x = \"<b>\";", "After."},
       {"]]"},
       {},
       {{"int", "main()"}, {"x", "="}}},
      {"an HTML pre", "<html><body><pre>\nfirst line\n  second &amp; line\n</pre><p>After</p></body></html>", {},
       {"first line", "second & line", "After"}, {}, {}, {{"first", "line"}, {"second", "&"}}},
      // Neighbouring elements are separate words; inline emphasis is not.
      {"DocBook names and years",
       "<article><articleinfo><author><firstname>Ravi</firstname><surname>Sethi</surname></author>"
       "<copyright><year>1974</year><year>1975</year></copyright></articleinfo>"
       "<para>See <emphasis>this</emphasis>'s point.</para>"
       "<equation><alt>a^2 + b^2 = c^2</alt></equation><equation><alt>x \\undefined y</alt></equation></article>",
       {},
       {"Ravi Sethi", "1974 1975", "this\xE2\x80\x99s point", "undefined"},
       {"RaviSethi", "19741975"}},
  };
  // The tables of the office readers stay within the paper: their columns share the line by the
  // widths the document gives or by their cells' text, a long token breaks inside its column, and a
  // long table goes on to the next page.
  std::string words;
  for (int i = 0; i < 40; ++i) words += "paragraph" + std::to_string(i) + " ";
  std::string longHtml = "<html><body><table>";
  for (int i = 0; i < 90; ++i) longHtml += "<tr><td>row" + std::to_string(i) + "</td><td>" + words + "</td></tr>";
  longHtml += "</table></body></html>";
  cases.push_back({"RTF: a long cell of a row's edges",
                   "{\\rtf1\\ansi\\trowd\\cellx1500\\cellx9000\\intbl Short\\cell " + words +
                       "\\cell\\row\\pard After.\\par}",
                   {},
                   {"Short", "paragraph0", "paragraph39", "After."},
                   {}});
  cases.push_back({"RTF: edges beyond the paper",
                   "{\\rtf1\\ansi\\trowd\\cellx6000\\cellx20000\\intbl " + words +
                       "\\cell Error(MATDEP)\\cell\\row\\pard}",
                   {},
                   {"paragraph39", "Error(MATDEP)"},
                   {}});
  // A header in a centred or flush-left paragraph is set outside the paragraph's environment, which
  // ends where the text after the header stands in no or another one; a paragraph that holds only a
  // table ends its environment as any other.
  const std::string centredHeader =
      "{\\rtf1\\ansi\\pard\\qc{\\header\\pard\\qc Centred head\\par}Body centred.\\par\\pard\\ql Left text.\\par}";
  cases.push_back({"RTF: a header in a centred paragraph", centredHeader, {}, {"Centred head", "Body centred.", "Left text."},
                   {}});
  cases.push_back({"... with fancyhdr", centredHeader, {"-fancyhdr"}, {"Centred head", "Body centred.", "Left text."}, {}});
  cases.push_back({"RTF: a header in each section's flush-left paragraph",
                   "{\\rtf1\\ansi\\sectd\\pard\\ql{\\header First head\\par}\\pard\\ql Body one.\\par\\sect"
                   "\\sectd\\pard\\ql{\\header Second head\\par}\\pard\\ql Body two.\\par\\pard\\qc Centred tail.\\par}",
                   {},
                   {"Second head", "Body one.", "Body two.", "Centred tail."},
                   {}});
  // A header's own alignment sets its text on the page, and leaves the body's as it was; a header
  // met in a table's row goes to the page as well, the table going on around it.
  for (const char* fancy : {"", "-fancyhdr"}) {
    const bool plain = *fancy == '\0';
    const std::vector<std::string> switches = plain ? std::vector<std::string>{} : std::vector<std::string>{fancy};
    PageCase aligned{plain ? "RTF: centred and flush-right headers" : "... with fancyhdr",
                     "{\\rtf1\\ansi{\\header\\pard\\qc Centred title\\par}{\\footer\\pard\\qr\\b Right foot\\par}"
                     "\\pard\\qj Body starts. " + words + "\\par\\pard Body ends.\\par}",
                     switches,
                     {"Centred title", "Right foot", "Body starts.", "Body ends."},
                     {}};
    aligned.centred = {"Centred title"};
    aligned.atRight = {"Right foot"};
    aligned.atMargin = {"Body starts.", "Body ends."};
    cases.push_back(aligned);
    cases.push_back({plain ? "RTF: headers in a table's rows" : "... with fancyhdr",
                     "{\\rtf1\\ansi\\trowd\\cellx3000\\cellx6000\\intbl Ann\\cell Bob{\\header\\pard\\qc Row head\\par}\\cell"
                     "\\row\\trowd\\cellx3000\\cellx6000\\intbl Cid\\cell Dan\\cell\\row{\\footer Row foot\\par}"
                     "\\pard After.\\par}",
                     switches,
                     {"Row head", "Row foot", "After."},
                     {},
                     {},
                     {{"Ann", "Bob"}, {"Cid", "Dan"}}});
  }
  // An alignment given after a table's last row, before the text that ends the table, is the text's,
  // also where an empty paragraph ends the table.
  for (const char* gap : {"", "\\par "}) {
    PageCase afterTable{*gap == '\0' ? "RTF: a centred paragraph after a table" : "... after an empty paragraph",
                        "{\\rtf1\\ansi\\trowd\\cellx3000\\intbl Cell\\cell\\row\\pard\\qc " + std::string(gap) +
                            "Centred after.\\par\\pard Body. " + words + "\\par}",
                        {},
                        {"Cell", "Centred after.", "Body."},
                        {}};
    afterTable.centred = {"Centred after."};
    cases.push_back(afterTable);
  }
  cases.push_back({"RTF: flush-left paragraphs holding only tables",
                   "{\\rtf1\\ansi\\pard\\ql\\trowd\\cellx2000\\cellx4000\\pard\\intbl\\ql Ann\\cell Bob\\cell\\row"
                   "\\pard\\ql\\trowd\\cellx2000\\cellx4000\\pard\\intbl\\qc Cid\\cell Dan\\cell\\row}",
                   {},
                   {"Ann", "Bob", "Cid", "Dan"},
                   {}});
  // A note's text holds no note that LaTeX makes of its kind: an endnote in an endnote is a footnote
  // of the endnotes' page, a footnote in a footnote stands in its text.
  for (const auto& [name, outerKind] : {std::pair{"6.x: an endnote in an endnote", 2}, {"6.x: a footnote in a footnote", 0}}) {
    Wp6Fixture notes;
    const int inner = notes.TextResource(Wp6Fixture().Words("inner words").Body());
    const std::string end(4, '\0');
    const int outer = notes.TextResource(Wp6Fixture()
                                             .Words("outer words ")
                                             .Group(0xD7, outerKind, Wp6Fixture::NoteData(inner))
                                             .Group(0xD7, outerKind + 1, end)
                                             .Words(" tail words")
                                             .Body());
    notes.Words("Body").Group(0xD7, outerKind, Wp6Fixture::NoteData(outer)).Group(0xD7, outerKind + 1, end).Words(" after");
    cases.push_back({name, notes.Bytes(), {}, {"Body", "after", "outer words", "inner words", "tail words"}, {}});
  }
  for (const auto& [name, note] : {std::pair{"AbiWord: an endnote in an endnote", "endnote"}, {"AbiWord: a footnote in a footnote", "foot"}}) {
    const std::string open = std::string("<") + note + "><p>", close = std::string("</p></") + note + ">";
    cases.push_back({name,
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE abiword>\n<abiword>\n<section><p>Body" + open +
                         "outer words" + open + "inner words" + close + " tail words" + close + " after</p></section></abiword>",
                     {},
                     {"Body", "after", "outer words", "inner words", "tail words"},
                     {}});
  }
  // A Macintosh table the file ends in, a header (of every page) and text in its row: the table ends
  // with its last row, before the endnotes are set and the document ends.
  for (const auto& [name, endnote] : {std::pair{"Mac 3.x: a table open at the end, with an endnote", true},
                                      {"Mac 3.x: a table open at the end", false}}) {
    WpMac3Fixture open;
    open.Group(0xE2, 1, WpMac3Fixture::TableData(0, 1, 1, 1, 0, 1)).Text("cell");
    if (endnote) open.Group(0xD6, 1, std::string(27, '\0') + WpMac3Fixture::Be16(0) + "note");
    open.Group(0xD5, 0, std::string(14, '\0') + WpMac3Fixture::Be16(0) + '\3' + std::string(6, '\0') + "Head").Text("text");
    std::vector<std::string> texts = {"cell", "Head", "text"};
    if (endnote) texts.push_back("note");
    cases.push_back({name, open.Bytes(), {}, texts, {}});
    // fancyhdr's header in the table's row outlasts the row.
    if (!endnote) cases.push_back({"... with fancyhdr", open.Bytes(), {"-fancyhdr"}, texts, {}});
  }
  cases.push_back({"HTML: a layout table of one cell",
                   "<html><body><table><tr><td>" + words + "</td></tr></table></body></html>",
                   {},
                   {"paragraph0", "paragraph39"},
                   {}});
  cases.push_back({"HTML: narrow columns of long tokens",
                   "<html><body><table><tr><td width=\"5%\">Error(MATDEP)</td><td width=\"5%\">"
                   "%_folderpath%%artist%-%_directory%.m3u</td><td>" + words + "</td></tr></table></body></html>",
                   {},
                   {"MATDEP", "folderpath", "directory", "paragraph39"},
                   {}});
  cases.push_back({"HTML: a table longer than a page", longHtml, {}, {"row0", "row89", "paragraph39"}, {}});
  // Pictures in the cells of a form whose words alone fill the line: each picture narrows with its
  // column but is still set, also in joined columns.
  std::string form = "<html><body><table width=900><tr><td width=144>Name*<td width=158>&nbsp;<td width=62>Arrival"
                     "<td width=102><img src=\"boat.bmp\" width=378><td width=5>&nbsp;<td width=70>Departure"
                     "<td width=111><img src=\"boat.bmp\" width=378><td width=56>&nbsp;"
                     "<td width=172 colspan=2><img src=\"boat.bmp\" width=126></tr>";
  for (const char* row : {"Email Address*", "Telephone Number", "Comments", "Children"})
    form += std::string("<tr><td>") + row + "<td>Liechtenstein<td>Comments<td>10<td>&nbsp;<td>Departure<td>10"
            "<td>&nbsp;</tr>";
  form += "</table></body></html>";
  cases.push_back({"HTML: pictures in a form as wide as the line", form, {}, {"Liechtenstein", "Departure"}, {}});
  // A box is never split: a picture as wide as the line starts a line of its own after text, and
  // without the paragraph's indent at a paragraph's start.
  const std::string pictureAfterText =
      "{\\rtf1\\ansi First a picture: " + RtfPicture() + " after it.\\par " + RtfPicture() + " Then more.\\par}";
  cases.push_back({"RTF: pictures of the line's width", pictureAfterText, {}, {"First a picture:", "after it.", "Then more."}, {}});
  cases.push_back({"... with epsfig", pictureAfterText, {"-epsfig"}, {"First a picture:", "after it.", "Then more."}, {}});
  cases.push_back({"... with graphics", pictureAfterText, {"-graphics"}, {"First a picture:", "after it.", "Then more."}, {}});
  // Words that TeX cannot break: a token of parts between slashes, runs of one sign.
  std::string slashes = "(95";
  for (int i = 0; i < 14; ++i) slashes += "/NT" + std::to_string(2000 + i);
  cases.push_back({"RTF: a token of slashes wider than the line",
                   "{\\rtf1\\ansi Runs on any computer " + slashes + ") with a screen.\\par}",
                   {},
                   {"Runs on any computer", "(95/", "NT2013)", "with a screen."},
                   {}});
  // macOS writes an accented letter as the letter and a combining mark of its own.
  cases.push_back({"RTF: letters and the combining marks after them",
                   "{\\rtf1\\ansi Caf\\u101?\\u769? and cafe\\u769? and na\\u105\\u776?ve.\\par}",
                   {},
                   {"Caf\xC3\xA9 and caf\xC3\xA9 and na\xC3\xAFve."},
                   {"-?-"}});
  // A picture's text in the standard fonts: accents over and under their letters, and the letters
  // the standard encoding lacks.
  cases.push_back({"SVG: accented letters of a picture's text",
                   "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"60\"><text x=\"10\" y=\"30\" "
                   "font-size=\"20\">Se\xC3\xB1or \xC3\x85ngstr\xC3\xB6m fa\xC3\xA7" "ade \xC3\xBEing</text></svg>",
                   {},
                   {"Se\xC3\xB1or \xC3\x85ngstr\xC3\xB6m fa\xC3\xA7" "ade \xC3\xBEing"},
                   {"-?-"}});
  cases.push_back({"RTF: runs of one sign wider than the line",
                   "{\\rtf1\\ansi Above\\line " + std::string(90, '=') + "\\line Name: " + std::string(80, '_') +
                       "\\par Dots " + std::string(150, '.') + " end.\\par}",
                   {},
                   {"Above", "Name:", "Dots", "end."},
                   {}});
  // A line end and an italic correction only where a line holds something: a bold paragraph of a
  // return and a tab before a picture in a group of its own, as a report writes its figures; an
  // italic group that runs past its paragraph's end into bookmarks.
  cases.push_back({"RTF: a bold return and tab before a picture",
                   "{\\rtf1\\ansi Intro text.\\par\\pard\\qj\\li720\\b {\\par \\tab }{\\pard\\plain\\qj\\li720\\b {" +
                       RtfPicture() + "}\\par}\\pard\\plain After the picture.\\par}",
                   {},
                   {"Intro text.", "After the picture."},
                   {}});
  cases.push_back({"RTF: italic across a paragraph's end into bookmarks",
                   "{\\rtf1\\ansi First {\\i italic words\\par{\\*\\bkmkstart one}{\\*\\bkmkend one}"
                   "{\\*\\bkmkstart two}{\\*\\bkmkend two}}plain after.\\par}",
                   {},
                   {"First italic words", "plain after."},
                   {}});
  // Runs without blanks wider than the line in running text: a line of RTF code, a registry path, a
  // name of dotted parts, in plain and in italic text.
  std::string colours = "\\\\\\{\\\\colortbl;";
  for (int i = 0; i < 25; ++i)
    colours += "\\\\red" + std::to_string(i * 10) + "\\\\green" + std::to_string(i * 5) + "\\\\blue" +
               std::to_string(i * 3) + ";";
  colours += "\\}";
  const std::string key = "HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer"
                          "\\\\Shell_Folders\\\\Common_Documents";
  cases.push_back({"RTF: code and paths wider than the line",
                   "{\\rtf1\\ansi The colour table reads " + colours + " in the file.\\par The key " + key +
                       " holds it.\\par Class org.example.application.configuration.persistence.hibernate."
                       "SessionFactoryBuilder and {\\i italic " + key + "} end.\\par}",
                   {},
                   {"The colour table reads", "colortbl;", "blue72;", "in the file.", "Common", "holds it.",
                    "SessionFactoryBuilder", "end."},
                   {}});
  // A break after every sign of a run, whatever the sign is written as: RTF quoted in RTF, its
  // braces and backslashes together; the signs of a table cell's syntax, each set as a formula; a
  // line of C in preformatted text, as typewriter letters whose hyphens end no line; a name of
  // dotted parts and template text in a narrow cell. A run without signs, of encoded data, breaks
  // every few characters.
  std::string quoted = "\\\\\\{\\\\rtf1\\\\ansi";
  for (int i = 0; i < 8; ++i)
    quoted += "\\\\\\{\\\\stylesheet\\\\\\{\\\\s" + std::to_string(i) + "\\\\snext" + std::to_string(i) +
              "Normal;\\\\\\}\\\\\\}";
  quoted += "\\\\\\}";
  cases.push_back({"RTF: RTF quoted in running text and in a cell",
                   "{\\rtf1\\ansi The file reads " + quoted + " as its start.\\par"
                   "\\trowd\\cellx2000\\cellx9000\\intbl Font\\cell <fontnum><fontfamily><fcharset>?<fprq>?<panose>?"
                   "<nontaggedname>?<fontemb>?<codepage>?<fontname><fontaltname>?\\cell\\row\\pard After.\\par}",
                   {},
                   {"The file reads", "stylesheet", "snext7Normal;", "as its start.", "<fontnum>", "fontaltname>?",
                    "After."},
                   {}});
  const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string base64;
  for (int i = 0; i < 3000; ++i) base64 += digits[static_cast<std::size_t>(i * 7 + i / 13) % digits.size()];
  cases.push_back({"HTML: code, names and encoded data wider than the line",
                   "<html><body><ul><li><pre>    MagickError(exception-&gt;severity,exception-&gt;reason,"
                   "exception-&gt;description);</pre></li></ul>"
                   "<table><tr><td>Image::ExifTool::BuildTagLookup</td><td>org.apache.commons.collections4.map."
                   "AbstractReferenceMap.ReferenceStrength</td><td>results=results_o_type_override="
                   "SEARCH_TYPES.OPINION</td></tr></table><p>Data " + base64 + " end.</p></body></html>",
                   {},
                   {"MagickError(", "description);", "BuildTagLookup", "ReferenceStrength", "OPINION", "Data",
                    base64.substr(0, 20), "end."},
                   {}});
  // WordPerfect's letters go to the text a run at a time.
  Wp5Fixture letters;
  letters.Text("Before " + base64.substr(0, 400) + " after").Code(0x0A);
  cases.push_back({"5.x: a run of letters wider than the line", letters.Bytes(), {}, {"Before", "after"}, {}});
  cases.push_back({"5.x: pages of unknown user symbols", UserSymbolPages(), {}, {"Before", "-?-", "After"}, {}});
  // RTF as TextEdit and LibreOffice write it: paragraphs ended by a backslash before the line end,
  // line ends as hex escapes, a paragraph between a row's definition and its cells, a PAGE field
  // without its result.
  cases.push_back({"RTF: other writers' paragraphs, line ends, rows and page numbers",
                   "{\\rtf1\\ansi Box\\\nPage\\\nThird\\par foo\\'0dbar\\par"
                   "\\trowd\\cellx2000\\cellx4000\\pard\\plain Outside\\par\\pard\\intbl Ann\\'0d\\'0aAnnex\\cell Bob\\cell\\row"
                   "\\pard Page {\\field{\\*\\fldinst PAGE}} ends.\\par}",
                   {},
                   {"Box\nPage\nThird", "foo\nbar", "Outside\n", "Page 1 ends."},
                   {"-?-", "Outside Ann"},
                   {},
                   {{"Ann", "Bob"}}});
  // A reference to a heading that LaTeX does not number shows the heading's text, as the field did.
  cases.push_back({"RTF: a reference to an unnumbered heading",
                   "{\\rtf1\\ansi{\\*\\bkmkstart _Ref1}Introduction{\\*\\bkmkend _Ref1}\\par See "
                   "{\\field{\\*\\fldinst REF _Ref1 \\\\h}{\\fldrslt Introduction}} for details.\\par}",
                   {},
                   {"See Introduction for details."},
                   {}});
  // Word writes each item's label before the \pard and the properties of its paragraph.
  cases.push_back({"RTF: list labels before their paragraphs' properties",
                   "{\\rtf1\\ansi Steps:\\par{\\listtext\\pard\\plain 1.\\tab}\\pard\\ql\\fi-360\\li720 First step\\par"
                   "{\\listtext\\pard\\plain 2.\\tab}\\pard\\ql\\fi-360\\li720 Second step\\par}",
                   {},
                   {"Steps:", "First step", "Second step"},
                   {},
                   {},
                   {{"1.", "First step"}, {"2.", "Second step"}}});
  // Nothing written takes the character after it: a command before a blank, a control space before
  // a closing brace, "?" or "!" before a "`", a label's key read back from the .aux file.
  cases.push_back({"RTF: commands before blanks",
                   "{\\rtf1\\ansi{\\colortbl;\\red0\\green0\\blue255;}Visit our {\\cf1 site} today. Page \\chpgn"
                   "  of 2. Really?` and !` too.\\par}",
                   {},
                   {"site today.", "Page 1 of 2.", "Really?\u2018 and !\u2018 too."},
                   {"\u00BF", "\u00A1"}});
  std::string soft;  // words joined at each soft sign, one word wider than the line
  for (int i = 0; i < 60; ++i) soft += "\u0436\u0438\u0437\u043d\u044c ";
  cases.push_back({"UTF-8 text: soft signs before blanks", "\xEF\xBB\xBF" + soft + "\n", {}, {}, {}});
  cases.push_back({"... in UTF-8", "\xEF\xBB\xBF" + soft + "\n", {"-cp-UTF8"}, {}, {}});
  std::string raised = "{\\rtf1\\ansi Text{\\super ";
  for (int i = 0; i < 40; ++i) raised += "see note " + std::to_string(i) + " ";
  cases.push_back({"RTF: a superscript of words", raised + "} end.\\par}", {}, {"see note 3", "Text", "end."}, {}});
  Wp5Fixture raisedWp5;
  raisedWp5.Text("Text ").Fixed(0xC3, {5});
  for (int i = 0; i < 40; ++i) raisedWp5.Text("see note " + std::to_string(i) + " ");
  raisedWp5.Fixed(0xC4, {5}).Text("end.").Code(0x0A);
  cases.push_back({"5.x: a superscript of words", raisedWp5.Bytes(), {}, {"see note 3", "Text", "end."}, {}});
  cases.push_back({"HTML: a superscript of words", "<html><body><p>Text <sup>see note 3</sup> end.</p></body></html>", {},
                   {"see note 3"}, {}});
  // Every character of a raised or lowered run takes a form that works in math, where the run is
  // set: text symbols and letters of their own commands too, in every reader that raises text.
  const std::string symbols = "{\\rtf1\\ansi Windows{\\super \\'ae}XP 20{\\sub \\'b0\\'a7}C "
                              "a{\\super \\'e4\\'df\\'e7 don't}b\\par}";
  const std::vector<std::string> raisedSymbols = {"\u00AE", "\u00B0", "\u00A7", "\u00E4", "\u00DF", "\u00E7", "don\u2019t"};
  cases.push_back({"RTF: symbols in raised and lowered text", symbols, {}, raisedSymbols, {}});
  cases.push_back({"... in UTF-8", symbols, {"-cp-UTF8"}, raisedSymbols, {}});
  cases.push_back({"HTML: symbols in raised and lowered text",
                   "<html><body><p>Windows<sup>&reg;</sup>XP 20<sub>&deg;&sect;</sub>C</p></body></html>", {},
                   {"\u00AE", "\u00B0", "\u00A7"}, {}});
  Wp5Fixture raisedSymbolsWp5;
  raisedSymbolsWp5.Text("Windows").Fixed(0xC3, {5}).ExtChar(4, 22).Fixed(0xC4, {5}).Text("XP 20").Fixed(0xC3, {6});
  raisedSymbolsWp5.ExtChar(4, 6).Fixed(0xC4, {6}).Text("C").Code(0x0A);
  cases.push_back({"5.x: symbols in raised and lowered text", raisedSymbolsWp5.Bytes(), {}, {"\u00AE", "\u00A7"}, {}});
  // An italic group that stays open over a paragraph's end closes where no paragraph has set
  // anything: its italic correction would stop LaTeX.
  cases.push_back({"RTF: italics across a paragraph's end", "{\\rtf1\\ansi \\i fait. \\qc \\par  Fin.}", {},
                   {"fait.", "Fin."}, {}});
  cases.push_back({"RTF: italics across a table's row", "{\\rtf1\\ansi {\\i fait. \\qc \\row } Fin.}", {},
                   {"fait.", "Fin."}, {}});
  cases.push_back({"DocBook: listings ending in a blank",
                   "<?xml version=\"1.0\"?>\n<!DOCTYPE article PUBLIC \"-//OASIS//DTD DocBook XML V4.2//EN\" \"x\">\n"
                   "<article><title>T</title><para>Before.</para><screen>cd directory </screen>"
                   "<programlisting>ls </programlisting><para>After.</para></article>\n",
                   {},
                   {"Before.", "cd directory", "ls", "After."},
                   {}});
  cases.push_back({"HTML: preformatted text ending in a blank", "<html><body><p>Before</p><pre>a </pre><p>After</p></body></html>",
                   {}, {"Before", "a", "After"}, {}});
  cases.push_back({"RTF: a bookmark named like an address",
                   "{\\rtf1\\ansi {\\*\\bkmkstart http://www.example.org}Here{\\*\\bkmkend http://www.example.org}, see page "
                   "{\\field{\\*\\fldinst PAGEREF http://www.example.org}{\\fldrslt 1}}.\\par}",
                   {},
                   {"Here, see page 1."},
                   {"??"}});
  cases.push_back({"AbiWord: a table of two columns",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE abiword>\n<abiword>\n<section><table>"
                   "<cell props=\"left-attach:0; right-attach:1; top-attach:0; bot-attach:1\"><p>left</p></cell>"
                   "<cell props=\"left-attach:1; right-attach:2; top-attach:0; bot-attach:1\"><p>" + words +
                       "</p></cell></table></section></abiword>",
                   {},
                   {"left", "paragraph0", "paragraph39"},
                   {}});
  return cases;
}

// One test for each fault class, so that the compilations run side by side.
class FaultClassPage : public ::testing::TestWithParam<PageCase> {};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

TEST_P(FaultClassPage, ReadsRightOnThePage) {
  SKIP_WITHOUT_LATEX();
  const PageCase& c = GetParam();
  ScratchDir dir;
  dir.Write("doc.wp", c.document);
  dir.Write("boat.bmp", TinyBmp(4, 2, 0, 0, 255));
  std::vector<std::string> args = {"doc.wp", "doc.tex", "-S"};
  args.insert(args.end(), c.switches.begin(), c.switches.end());
  const ProgramResult run = RunProgram(VARNELLE_BINARY, args, dir.Path());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::string tex = dir.Read("doc.tex");
  // A reference reads its label from the .aux file the run before wrote.
  if (tex.find("ref{") != std::string::npos) {
    EXPECT_EQ(Typeset(dir.Path(), "doc.tex").error, "") << tex;
  }
  const TypesetPage page = Typeset(dir.Path(), "doc.tex");
  EXPECT_EQ(page.error, "") << tex;
  if (!page.error.empty()) return;
  EXPECT_LE(page.widestOverfull, OverfullAllowed) << tex;
  for (const std::string& word : c.words) EXPECT_NE(page.text.find(word), std::string::npos) << word << "\n" << tex;
  for (const std::string& word : c.absent) EXPECT_EQ(page.text.find(word), std::string::npos) << word << "\n" << tex;
  for (const std::string& text : c.once) EXPECT_EQ(Count(page.text, text), 1) << text << "\n" << tex;
  if (c.sideBySide.empty() && c.centred.empty() && c.atMargin.empty() && c.atRight.empty()) return;
  const ProgramResult layout = RunProgram("pdftotext", {"-layout", "-enc", "UTF-8", "doc.pdf", "-"}, dir.Path());
  for (const auto& [left, right] : c.sideBySide) EXPECT_TRUE(SideBySide(layout.out, left, right)) << layout.out;
  const std::size_t width = WidestLine(layout.out);
  for (const std::string& text : c.centred) {
    // Its blanks on the left are about half of what the line leaves free.
    const std::string line = LineHolding(layout.out, text);
    const std::size_t left = Indentation(line), free = width - std::min(width, line.size() - left);
    EXPECT_NEAR(static_cast<double>(left), free / 2.0, 4.0) << text << "\n" << layout.out << tex;
  }
  for (const std::string& text : c.atMargin)
    EXPECT_LE(Indentation(LineHolding(layout.out, text)), 4u) << text << "\n" << layout.out << tex;
  for (const std::string& text : c.atRight)
    EXPECT_NEAR(static_cast<double>(LineHolding(layout.out, text).size()), static_cast<double>(width), 4.0)
        << text << "\n" << layout.out << tex;
}

// Several classes share a name under different switches: the case's place keeps each test's name its own.
INSTANTIATE_TEST_SUITE_P(EachFaultClass, FaultClassPage, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<PageCase>& param) {
                           return std::to_string(param.index) + "_" + TestNameOf(param.param.name);
                         });

// The page each word first stands on; 0 when it stands on none.
int PageOf(const TypesetPage& page, const std::string& word) {
  for (const PlacedWord& placed : page.words)
    if (placed.text == word) return placed.page;
  return 0;
}

// A page begins where the document begins one, and only there: at a Word page break, at a Word
// section's mark when the next section begins a page (a continuous section, a change of columns,
// goes on on the same page), and at an RTF paragraph that breaks the page before it.
TEST(TypesetPageTest, PagesBreakWhereTheDocumentBreaksThem) {
  SKIP_WITHOUT_LATEX();
  // "First page." and a page break, "Second page." and "Same page." ending section 1 with its mark,
  // section 2 "Next section." breaking as its sprmSBkc says.
  auto word = [](char breakKind) {
    WordDocumentContents contents{{{Widen("First page.\r\fSecond page.\rSame page.\fNext section.\r"), true}}, {}, false,
                                  {{0, ""}}};
    contents.sections = {{0, ""}, {37, std::string("\x09\x30", 2) + breakKind}};
    return WordDocumentFile(contents).Bytes();
  };
  const struct {
    const char* name;
    const char* file;
    std::string document;
    std::vector<std::pair<std::string, int>> pages;
  } cases[] = {
      {"Word: a continuous section", "doc.doc", word(0), {{"First", 1}, {"Second", 2}, {"Same", 2}, {"Next", 2}}},
      {"Word: a section on a new page", "doc.doc", word(2), {{"First", 1}, {"Second", 2}, {"Same", 2}, {"Next", 3}}},
      {"RTF: a paragraph with a page break before it", "doc.rtf",
       "{\\rtf1\\ansi First.\\par\\pard\\pagebb Second.\\par\\pard Same.\\par}", {{"First.", 1}, {"Second.", 2}, {"Same.", 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.Write(c.file, c.document);
    const ProgramResult run = RunProgram(VARNELLE_BINARY, {c.file, "doc.tex", "-S"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const TypesetPage page = Typeset(dir.Path(), "doc.tex", true);
    ASSERT_EQ(page.error, "") << dir.Read("doc.tex");
    for (const auto& [text, number] : c.pages) EXPECT_EQ(PageOf(page, text), number) << text << "\n" << dir.Read("doc.tex");
  }
}

// Index entries holding what LaTeX or makeindex reads as their own: each document, in RTF and in
// WordPerfect 5.x, holds every entry; LaTeX takes it, makeindex its entries, and the index shows
// each entry's text.
TEST(TypesetPageTest, IndexEntriesComeOutAsTheirText) {
  SKIP_WITHOUT_LATEX();
  if (!std::filesystem::exists("/usr/bin/makeindex")) GTEST_SKIP() << "no makeindex";
  const struct {
    std::string entry;
    std::string shown;  // on the index page
  } entries[] = {
      {"{ (left brace)", "{ (left brace)"},
      {"Open {", "Open {"},
      {"} (right brace)", "} (right brace)"},
      {"Close }", "Close }"},  // after the entry that opened one
      {"Back\\slash", "Back\\slash"},
      {"Per 100%", "Per 100%"},
      {"Number #1", "Number #1"},
      {"Bang!", "Bang!"},
      {"At@sign", "At@sign"},
      {"Bar|line", "Bar"},
      {"Quote\"mark", "Quote"},
  };
  std::string rtf = "{\\rtf1\\ansi Text";
  Wp5Fixture wp5;
  wp5.Text("Text");
  for (const auto& e : entries) {
    std::string escaped;
    for (const char c : e.entry) escaped += c == '{' || c == '}' || c == '\\' ? std::string{'\\', c} : std::string(1, c);
    rtf += "{\\xe {" + escaped + "}}";
    wp5.Group(0xD7, 3, e.entry + std::string(1, '\0'));
  }
  rtf += " more.\\par}";
  wp5.Text(" more.").Code(0x0A).Group(0xD7, 2, std::string(1, '\x10'));
  for (const auto& [name, document] : {std::pair<std::string, std::string>{"doc.rtf", rtf}, {"doc.wp", wp5.Bytes()}}) {
    SCOPED_TRACE(name);
    ScratchDir dir;
    dir.Write(name, document);
    const ProgramResult run = RunProgram(VARNELLE_BINARY, {name, "doc.tex", "-S"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    std::string tex = dir.Read("doc.tex");
    EXPECT_EQ(Typeset(dir.Path(), "doc.tex").error, "") << tex;
    const ProgramResult index = RunProgram("makeindex", {"-q", "doc.idx"}, dir.Path());
    ASSERT_EQ(index.status, 0) << index.err << dir.Read("doc.idx");
    // The index where the document places it; RTF places none, and loads no index package.
    if (tex.find("\\printindex") == std::string::npos) {
      tex.insert(tex.rfind("\\end{document}"), "\\input{doc.ind}\n");
      dir.Write("doc.tex", tex);
    }
    const TypesetPage page = Typeset(dir.Path(), "doc.tex");
    ASSERT_EQ(page.error, "") << tex << dir.Read("doc.ind");
    for (const auto& e : entries)
      EXPECT_NE(page.text.find(e.shown), std::string::npos) << e.shown << "\n" << dir.Read("doc.ind") << page.text;
    EXPECT_EQ(dir.Read("doc.ilg").find("!! Input index error"), std::string::npos) << dir.Read("doc.ilg");
  }
}

// Straight quotes in German text, where babel makes '"' start a shorthand ("a is an a umlaut, "s
// a sharp s, "- a break point): the signs stay signs, in RTF and in WordPerfect 5.x. Where babel's
// German is missing the LaTeX text shows it.
TEST(TypesetPageTest, StraightQuotesInGermanStayQuotes) {
  SKIP_WITHOUT_LATEX();
  Wp5Fixture wp5;
  wp5.Group(0xD3, 0x11, std::string(2, '\0') + "DE" + std::string(2, '\0')).Text("Sag \"a\" und \"s\" und x\"-y.").Code(0x0A);
  for (const auto& [name, document] :
       {std::pair<std::string, std::string>{"doc.rtf", "{\\rtf1\\ansi {\\lang1031 Sag \"a\" und \"s\" und x\"-y.}\\par}"},
        {"doc.wp", wp5.Bytes()}}) {
    SCOPED_TRACE(name);
    ScratchDir dir;
    dir.Write(name, document);
    const ProgramResult run = RunProgram(VARNELLE_BINARY, {name, "doc.tex", "-S"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string tex = dir.Read("doc.tex");
    ASSERT_NE(tex.find("german"), std::string::npos) << tex;
    const std::string body = tex.substr(tex.find("\\begin{document}"));
    EXPECT_EQ(body.find('"'), std::string::npos) << body;
    if (!TexFileAvailable("germanb.ldf")) continue;
    const TypesetPage page = Typeset(dir.Path(), "doc.tex");
    ASSERT_EQ(page.error, "") << tex;
    EXPECT_EQ(page.text.find("\u00E4"), std::string::npos) << page.text;
    EXPECT_EQ(page.text.find("\u00DF"), std::string::npos) << page.text;
    EXPECT_NE(page.text.find("-y."), std::string::npos) << page.text;
  }
}

// Each character of the symbols stands for one the font set would give: the user hears of them once,
// and once how many there were.
TEST(TypesetPageTest, UnknownUserSymbolsAreToldOnce) {
  ScratchDir dir;
  dir.Write("doc.wp", UserSymbolParagraph());
  const ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.wp", "doc.tex"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::string messages = run.out + run.err;
  EXPECT_EQ(Count(messages, "Please define /CurrentFontSet"), 1) << messages;
  EXPECT_EQ(Count(messages, "15000 characters of 151 different user symbols"), 1) << messages;
}

// The corpus's 6.x report numbers its figures and equations itself ("Figuur 7.1", "(7.1)"): each
// number stands once on the page. Its place names keep their accents as the document has them.
TEST(TypesetPageTest, TheReportsOwnNumbersStandOnce) {
  const std::string path = CorpusDir() + "/wp6/fc-TOPOPREC.WPD";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no 6.x corpus";
  SKIP_WITHOUT_LATEX();
  ScratchDir dir;
  dir.Write("doc.wp", ReadWholeFile(path));
  std::vector<std::string> args = {"doc.wp", "doc.tex", "-S"};
  if (!TexFileAvailable("dutch.ldf")) args.push_back("-no-lang-dutch");
  const ProgramResult run = RunProgram(VARNELLE_BINARY, args, dir.Path());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const TypesetPage page = Typeset(dir.Path(), "doc.tex");
  ASSERT_EQ(page.error, "");
  EXPECT_EQ(Count(page.text, "Figuur 7.1 Interpolatie"), 1) << page.text;
  EXPECT_EQ(Count(page.text, "(7.1)"), 1) << page.text;
  EXPECT_EQ(Count(page.text, "Figuur 1"), 0) << page.text;
  EXPECT_EQ(Count(page.text, "(1)"), 0) << page.text;
  EXPECT_NE(Count(page.text, "P\xC3\xA9zenas"), 0) << page.text;
  EXPECT_EQ(Count(page.text, "P\xC3\x89zenas"), 0) << page.text;
}


// An AbiWord document that AbiWord read from an .odt: the statements it keeps about the package's
// parts are no words of the page, and the cells of a row below a cell over two rows stand under
// those of the row above, the place of the tall cell left empty.
TEST(TypesetPageTest, AbiWordCellsBelowATallCellKeepTheirColumns) {
  SKIP_WITHOUT_LATEX();
  auto cell = [](int left, int top, int bottom, const std::string& text) {
    return "<cell props=\"left-attach:" + std::to_string(left) + "; right-attach:" + std::to_string(left + 1) +
           "; top-attach:" + std::to_string(top) + "; bot-attach:" + std::to_string(bottom) + "\"><p>" + text +
           "</p></cell>";
  };
  const std::string document =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE abiword>\n<abiword>\n<metadata>\n"
      "<m key=\"abiword.generator\">AbiWord</m>\n</metadata>\n<rdf>\n<t s=\"content.xml\" "
      "p=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#type\" objecttype=\"1\">"
      "http://docs.oasis-open.org/ns/office/1.2/meta/pkg#Document</t>\n<t s=\"\" p=\"pkg#hasPart\" "
      "objecttype=\"1\">styles.xml</t>\n<t s=\"\" p=\"pkg#hasPart\" objecttype=\"1\">content.xml</t>\n</rdf>\n"
      "<section><p>Before</p><table>" +
      cell(0, 0, 2, "Tall") + cell(1, 0, 1, "Bert") + cell(2, 0, 1, "Carl") + cell(1, 1, 2, "Bob") +
      cell(2, 1, 2, "Cid") + "</table><p>After</p></section>\n</abiword>\n";
  ScratchDir dir;
  dir.Write("doc.abw", document);
  const ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.abw", "doc.tex", "-S"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::string tex = dir.Read("doc.tex");
  const TypesetPage page = Typeset(dir.Path(), "doc.tex", true);
  ASSERT_EQ(page.error, "") << tex;
  for (const char* absent : {"oasis", "styles.xml", "content.xml"})
    EXPECT_EQ(page.text.find(absent), std::string::npos) << absent << "\n" << page.text;
  auto place = [&page](const std::string& text) {
    for (const PlacedWord& word : page.words)
      if (word.text == text) return word;
    ADD_FAILURE() << text << " is not on the page";
    return PlacedWord{};
  };
  for (const auto& [above, below] : {std::pair<const char*, const char*>{"Bert", "Bob"}, {"Carl", "Cid"}}) {
    EXPECT_NEAR(place(below).left, place(above).left, 2.0) << below << "\n" << tex;
    EXPECT_GT(place(below).top, place(above).top) << below << "\n" << tex;
  }
  EXPECT_LT(place("Tall").left, place("Bob").left) << tex;
}

// MathType equations that LaTeX refused: a subscript after a subscript (in MTEF 3 and MTEF 5
// numbering), a letter of the output code page in a formula, which must take its math form, and a
// set in parentheses whose closing brace carries a subscript, which left the \left without its
// \right.
TEST(TypesetPageTest, MathTypeScriptsAndAccentedLettersAreSet) {
  SKIP_WITHOUT_LATEX();
  for (const auto& [version, subscript] : {std::pair<int, u8>{3, 15}, {5, 27}}) {
    SCOPED_TRACE(version);
    const u8 subscriptVariation = version == 3 ? 1 : 0;
    MtefWriter eq(version);
    eq.Line().Text("T");
    for (const char* script : {"a", "b"})
      eq.Tmpl(subscript, subscriptVariation).Size(MtefWriter::Sub).LineOf(script).EmptyLine().End();
    eq.Text("=").Char(0x100).Char(0xE9).Tmpl(1, version == 3 ? 0 : 3).Line().Char('{', 0x86).Text("x").Char('}', 0x86);
    eq.Tmpl(subscript, subscriptVariation).LineOf("k").EmptyLine().End().End().Char('(', 0x86).Char(')', 0x86).End();
    eq.End();
    ScratchDir dir;
    dir.Write("doc.mtf", eq.Stream());
    const ProgramResult run = RunProgram(VARNELLE_BINARY, {"doc.mtf", "doc.tex", "-S", "-cp-UTF8"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string tex = dir.Read("doc.tex");
    const TypesetPage page = Typeset(dir.Path(), "doc.tex");
    EXPECT_EQ(page.error, "") << tex;
    for (const char* letter : {"T", "a", "b", "=", "x", "k"})
      EXPECT_NE(page.text.find(letter), std::string::npos) << letter << page.text;
  }
}

}  // namespace
