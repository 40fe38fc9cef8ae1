// 5.x boxes on tiny documents: empty boxes, pictures in files and in the graphics packet, text boxes,
// equations in every placement, captions and their labels, and boxes too short for their fields.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/support/CaseName.h"
#include "tests/support/InOrder.h"
#include "tests/support/Latex.h"
#include "core/RunState.h"
#include "tests/readers/wordperfect/Wp5Conversion.h"
#include "tests/readers/wordperfect/Wp5FixtureWriter.h"

namespace {

// Tests the conversion of WordPerfect 5.x boxes to LaTeX on documents built in memory. Cases()
// pairs the bytes of each document with fragments that the LaTeX, the log and the messages must or
// must not hold. Its boxes are filled in as BoxData, turned into bytes and wrapped in a 0xDA group
// between short pieces of text. The parameterised test converts one case at a time with ConvertWp5
// and checks the fragments, the corruption count and the uniqueness of labels. The last test
// converts the same documents again and compiles them, so a new case must also yield LaTeX that
// compiles.
Wp5Fixture Doc() { return {}; }
std::string Le16(int v) { return Wp5Fixture::Le16(v); }
std::string Zeros(std::size_t n) { return std::string(n, '\0'); }

// Stored in byte 48 of the box data. One case uses 0x44, which is deliberately none of these
// values.
enum Content { Empty = 0, PictureFile = 2, Equation = 8, Text = 0x10, PacketPicture = 0x80 };
// Passed as the subcode of the 0xDA group. It is independent of the content, so an equation can
// sit in a table box and a picture in a user box.
enum Kind { Figure = 0, TableBox = 1, TextBox = 2, UserBox = 3, EquationBox = 4 };

using BoxData = Wp5Box;

// Ten bytes, the length of the equation and its text.
std::string EquationTail(const std::string& equation) {
  // The length is two bytes, low byte first: "x OVER y" has 8 characters and gives 08 00.
  return Zeros(10) + Le16(static_cast<int>(equation.size())) + equation;
}

// Placement 2 is expected inline between dollars, and 0 on lines of its own. With placement 0 in
// an equation box the caption decides the environment: displaymath without one, eqnarray with one,
// where the caption becomes an \mbox beside the formula.
BoxData EquationData(int placement, const std::string& equation, const std::string& caption = "") {
  BoxData box;
  box.placement = placement;
  box.content = Equation;
  box.caption = caption;
  box.tail = EquationTail(equation);
  return box;
}

// A label group as it stands inside a caption.
std::string LabelGroup(const std::string& name) {
  // The 4 counts what follows the name: the second length (2 bytes), the subcode and the closing
  // code. For "boat" the value is 8, written as 08 00 on both sides of the name. Wp5Fixture::Group
  // frames its data in the same way.
  std::string length = Le16(static_cast<int>(name.size()) + 4);
  return "\xD7\x08" + length + name + length + "\x08\xD7";
}

std::string GraphicsPacket(const std::vector<std::string>& pictures) { return Wp5GraphicsPacket(pictures); }

struct Case {
  const char* name;
  std::string document;
  std::vector<std::string> inLatex;  // in this order
  std::vector<std::string> notInLatex;
  std::vector<std::string> inLog;
  // Has a default, as does the flag below, so that cases without messages can leave both out.
  std::vector<std::string> inMessages = {};
  // Compared in both directions: a case that leaves this false also demands that no corrupted
  // object was counted.
  bool corrupted = false;
};

// Several boxes start as copies of an earlier one and change a field or two, so the order of the
// statements matters: a field set on textBox after narrow is copied would not reach narrow.
std::vector<Case> Cases() {
  BoxData empty;
  BoxData boat;
  boat.content = PictureFile;
  // The expected file is boat.eps and "junk" must not appear: the spaces around the name are
  // dropped and the control byte ends it.
  boat.name = "  boat.wpg \x01junk";
  // The label group counts towards the caption length: 6 bytes of text and 12 of group give 18.
  boat.caption = "A boat" + LabelGroup("boat");
  // Placed three times in a document whose packet holds only two pictures. The third box fails and
  // is reported as #2, since the count starts at zero, yet its file name 30_img.eps is still
  // written.
  BoxData packet;
  packet.content = PacketPicture;
  // Expected to give the float option [p], where placement 0 gives [htbp].
  packet.placement = 1;
  BoxData textBox;
  textBox.content = Text;
  textBox.sizeMode = 0;
  // The expected sizes imply 47 units to the millimetre: 2350 / 47 is 50 mm, written as 5.00cm.
  textBox.width = 2350;
  // The literal is split before "bold" because b is a hex digit and would otherwise be read as
  // part of the escape \xC3. The byte 0x0C between the codes is the bold attribute.
  textBox.tail = "Inside \xC3\x0C\xC3" "bold\xC4\x0C\xC4";
  BoxData narrow = textBox;
  // 37 / 47 is 0.787234, the millimetres quoted in the warning; the minipage width is rounded to
  // 0.08cm.
  narrow.width = 37;
  BoxData tableText = textBox;
  tableText.caption = "Numbers" + LabelGroup("numbers");
  BoxData captionedText = textBox;
  captionedText.caption = "Note" + LabelGroup("note");
  BoxData userPicture = boat;
  userPicture.name = "boat.wpg";
  BoxData unknown;
  // The box is left out but the text around it must join up as "ab", and the log marks the kind
  // with an exclamation mark.
  unknown.content = 0x44;
  return {
      {"empty figure box writes nothing",
       Doc().Text("a").Group(0xDA, Figure, empty.Bytes()).Text("b").Code(0x0A).Bytes(),
       {"ab"},
       {"figure"},
       {"[Figure:Empty]"}},
      {"picture in a file: float, caption without its label, the label behind the caption",
       Doc().Text("a").Code(0x0A).Group(0xDA, Figure, boat.Bytes()).Text("b").Code(0x0A).Bytes(),
       {"\\begin{figure}[htbp]", "{\\FigDir/boat.eps}", "\\caption{A boat}", "\\label{boat}", "\\end{figure}", "b"},
       {"junk", "\\caption{A boat\\label"},
       {"[Figure]"}},
      {"pictures of the graphics packet are numbered across the document, also past a failure",
       Doc()
           .PrefixBlock({{8, GraphicsPacket({"PIC0", "PIC1"})}})
           .Group(0xDA, Figure, packet.Bytes())
           .Group(0xDA, Figure, packet.Bytes())
           .Group(0xDA, Figure, packet.Bytes())
           .Text("x")
           .Code(0x0A)
           .Bytes(),
       {"\\begin{figure}[p]", "{\\FigDir/10_img.eps}", "{\\FigDir/20_img.eps}", "{\\FigDir/30_img.eps}"},
       {},
       {"[Figure]"},
       {"Error: Graphics object #2 cannot be read!"}},
      {"text box: a minipage of the box width with the converted text",
       Doc().Text("a").Group(0xDA, TextBox, textBox.Bytes()).Text("b").Code(0x0A).Bytes(),
       {"a", "\\begin{minipage}{\\FitWidth{5.00cm}}", "Inside {\\bfseries bold}", "\\end{minipage}", "b"},
       {},
       {"[Text Box]"}},
      {"a very narrow text box is converted after a warning",
       Doc().Group(0xDA, TextBox, narrow.Bytes()).Text("b").Code(0x0A).Bytes(),
       {"\\begin{minipage}{\\FitWidth{0.08cm}}", "Inside"},
       {},
       {"[Text Box]"},
       {"Warning: The width of the Box is 0.787234, are you sure?"}},
      {"text in a table box: a table float with its caption, the label behind the caption",
       Doc().Group(0xDA, TableBox, tableText.Bytes()).Text("b").Code(0x0A).Bytes(),
       {"\\begin{table}[htbp]", "Inside", "\\caption{Numbers}", "\\label{numbers}", "\\end{table}"},
       {},
       {"[Table Box]"}},
      {"text box: the caption a paragraph under the text inside the box, the label behind it",
       Doc().Text("a").Group(0xDA, TextBox, captionedText.Bytes()).Text("b").Code(0x0A).Bytes(),
       {"\\begin{minipage}{\\FitWidth{5.00cm}}", "Inside", "\\par{Note}\\par", "\\label{note}", "\\end{minipage}", "b"},
       {},
       {"[Text Box]"}},
      {"picture in a user box: the caption a paragraph under the picture, the label behind it",
       Doc().Text("a").Code(0x0A).Group(0xDA, UserBox, userPicture.Bytes()).Text("b").Code(0x0A).Bytes(),
       {"{\\FigDir/boat.eps}", "\\par{A boat}\\par", "\\label{boat}", "b"},
       {"figure"},
       {"[Usr Box]"}},
      {"inline equation",
       Doc().Text("Let").Group(0xDA, EquationBox, EquationData(2, "x OVER y").Bytes()).Text("be.").Code(0x0A).Bytes(),
       {"Let ${\\frac{x}{y}} $ be."},
       {"displaymath"},
       {"[Equation]"}},
      {"displayed equation without caption",
       Doc()
           .Text("a")
           .Code(0x0A)
           .Group(0xDA, EquationBox, EquationData(0, "SQRT {x+1}").Bytes())
           .Text("b")
           .Code(0x0A)
           .Bytes(),
       {"\\begin{displaymath}", "\\sqrt{x+1}", "\\end{displaymath}", "b"},
       {"\\caption"},
       {"[Equation]"}},
      {"numbered equation: the caption's text beside the formula, the label behind it",
       Doc()
           .Group(0xDA, EquationBox, EquationData(0, "a # b", "Sum" + LabelGroup("eq")).Bytes())
           .Text("b")
           .Code(0x0A)
           .Bytes(),
       {"\\begin{eqnarray}", "a", "\\nonumber", "\\\\\nb\n\\qquad\\mbox{Sum}\n\\label{eq}", "\\end{eqnarray}"},
       {},
       {"[Equation]"}},
      {"equation in a table box: displaymath in a table float, the caption and its label after it",
       Doc()
           .Group(0xDA, TableBox, EquationData(0, "x^2", "Square" + LabelGroup("square")).Bytes())
           .Text("b")
           .Code(0x0A)
           .Bytes(),
       {"\\begin{table}[htbp]", "\\begin{displaymath}", "x^{2}", "\\end{displaymath}", "\\caption{Square}",
        "\\label{square}", "\\end{table}"},
       {},
       {"[Table Box]"}},
      {"a backslash of the document is no command; dollars and percents are escaped",
       Doc().Group(0xDA, EquationBox, EquationData(2, "a\\b $ 5%").Bytes()).Text("c").Code(0x0A).Bytes(),
       {"$a b \\$ 5\\%$ c"},
       {},
       {"[Equation]"}},
      {"empty equation writes nothing",
       Doc().Text("a").Group(0xDA, EquationBox, EquationData(0, "   ").Bytes()).Text("b").Code(0x0A).Bytes(),
       {"ab"},
       {"displaymath", "$"},
       {"[Equation]"}},
      {"repaired inline equation: the repair note ends its own line",
       Doc().Text("a").Group(0xDA, EquationBox, EquationData(2, "x{").Bytes()).Text("b").Code(0x0A).Bytes(),
       {"% Formula error fixed by Varnelle!\n", "x{}", "$"},
       {},
       {"[Equation]"},
       {"Warning: Formula #1 is syntactically wrong"}},
      {"a content type not converted",
       Doc().Text("a").Group(0xDA, Figure, unknown.Bytes()).Text("b").Code(0x0A).Bytes(),
       {"ab"},
       {"figure"},
       {"[!Figure]"}},
      {"a box too short for its fields is reported and skipped",
       Doc().Text("a").Group(0xDA, Figure, Zeros(30)).Text("b").Code(0x0A).Bytes(),
       {"ab"},
       {"figure"},
       {"[Corrupted!!]"},
       {"consistency check failed"},
       true},
      {"a caption longer than the box is cut at the box's end",
       [&boat] {
         BoxData cut = boat;
         cut.caption = "Cut";
         std::string data = cut.Bytes();
         // Overwrites the caption length at bytes 115 and 116, after Bytes() has filled in the
         // true value of 3. The data is only 120 bytes long, so 5000 points far past its end.
         // Group() still measures the real data, which leaves the outer lengths right and only
         // this inner field wrong.
         data.replace(115, 2, Le16(5000));
         return Doc().Group(0xDA, Figure, data).Text("b").Code(0x0A).Bytes();
       }(),
       {"\\caption{Cut}", "\\end{figure}", "b"},
       {},
       {"[Figure]"}},
  };
}

class Wp5BoxesTest : public ::testing::TestWithParam<Case> {};

TEST_P(Wp5BoxesTest, ConvertsTheBox) {
  const Case& c = GetParam();
  // The default options keep the log on, which the inLog checks depend on.
  ReaderConverted out = ConvertWp5(c.document);
  EXPECT_TRUE(ContainsInOrder(out.latex, c.inLatex));
  for (const std::string& fragment : c.notInLatex)
    EXPECT_EQ(out.latex.find(fragment), std::string::npos) << fragment << "\nin:\n" << out.latex;
  for (const std::string& fragment : c.inLog)
    EXPECT_NE(out.log.find(fragment), std::string::npos) << fragment << "\nin:\n" << out.log;
  for (const std::string& fragment : c.inMessages)
    EXPECT_NE(out.messages.find(fragment), std::string::npos) << fragment << "\nin:\n" << out.messages;
  // The count lives in the run state and not in the result, so it is read after the conversion.
  EXPECT_EQ(ThisRun().CorruptedObjectCount > 0, c.corrupted);
  // A label written twice would name two numbers; the order above tells which one it must name.
  for (std::size_t at = out.latex.find("\\label{"); at != std::string::npos; at = out.latex.find("\\label{", at + 1)) {
    // Takes the text from the backslash to the closing brace. With the brace included, \label{eq}
    // does not match a longer name such as \label{eq2}.
    const std::string label = out.latex.substr(at, out.latex.find('}', at) - at + 1);
    EXPECT_EQ(out.latex.find(label, at + 1), std::string::npos) << label << " twice in:\n" << out.latex;
  }
}

INSTANTIATE_TEST_SUITE_P(Boxes, Wp5BoxesTest, ::testing::ValuesIn(Cases()), CaseName());

TEST(Wp5BoxesCompile, EveryKindOfBoxCompiles) {
  // Stands before the loop, so nothing is converted when the test is skipped.
  SKIP_WITHOUT_LATEX();
  // All cases share one test. EXPECT_EQ lets the loop go on after a failure, and the case name in
  // the message tells which document failed.
  for (const Case& c : Cases()) {
    ReaderConverted out = ConvertWp5(c.document);
    // Beside the figures of the run, which dvips reads.
    ConvertedFigureDir().Write("doc.tex", out.latex);
    // An empty result means that the compilation succeeded.
    EXPECT_EQ(CompileLatexIn(ConvertedFigureDir().Path(), "doc.tex"), "") << c.name << "\n" << out.latex;
  }
}

}  // namespace
