// The 5.x reader on tiny documents: the object frame (sizing, the consistency check, recovery,
// nesting-mode filters, log lines), the prefix area and the text codes, each down to the LaTeX.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/CaseName.h"
#include "tests/support/InOrder.h"
#include "core/AttributeStack.h"
#include "charsets/CharsetConverter.h"
#include "core/ReaderRegistry.h"
#include "core/RunState.h"
#include "core/SecondPass.h"
#include "core/Settings.h"
#include "tests/support/TempFile.h"
#include "tests/readers/wordperfect/Wp5Conversion.h"
#include "tests/readers/wordperfect/Wp5FixtureWriter.h"
#include "readers/wordperfect/Wp5Reader.h"
#include "pictures/PictureBuilder.h"

namespace {

using Converted = ReaderConverted;

// Leaves safe mode and the log on by default, as most checks here read log lines or recovery
// messages. The flags are passed by name, while callers give them by position, so a test that only
// wants the log off still has to spell out the two before it.
Converted Convert(const std::string& bytes, bool safeMode = true, bool farEast = false, bool withLog = true) {
  return ConvertWp5(bytes, {.safeMode = safeMode, .farEast = farEast, .withLog = withLog});
}

// The rows of Cases() fill this by position, so the order of the fields is part of the table:
// moving one shifts values between fields of the same type without a compile error, for instance
// between notInLatex and inLog.
struct Case {
  const char* name;
  std::string document;
  std::vector<std::string> inLatex;  // fragments of the LaTeX document, in this order
  // Must be absent from the whole LaTeX output, wherever inLatex matched. An empty list checks
  // nothing.
  std::vector<std::string> notInLatex;
  // Looked up one by one in the log, so unlike inLatex their order carries no meaning.
  std::vector<std::string> inLog;
  // Stands last with a default so that a row names it only to turn safe mode off.
  bool safeMode = true;
};

// Gives a fresh builder for each document, so chained calls in one row can't leak bytes into
// another. A chain ends with Bytes(), which yields the finished input.
Wp5Fixture Doc() { return {}; }

// Raw frames pass an explicit length because they hold zero bytes, and split the literal before
// "AB" because a hex escape would swallow those letters as digits. The length word of a group
// counts what follows it, including the closing part: 06 00 covers A, B, the repeated length (2
// bytes), the subcode and the code, so the whole group takes 4 + 6 = 10 bytes. In the same way
// "SECRET" is logged with length 6 + 4 = 10. The log gives codes in hex but extended characters in
// decimal, so 0x41 appears as 65.
std::vector<Case> Cases() {
  return {
      {"plain text and hard returns",
       Doc().Text("Hello world.").Code(0x0A).Code(0x0A).Text("Next one.").Code(0x0A).Bytes(),
       {"\\begin{document}", "Hello world.\n\nNext one.", "\\end{document}"},
       {},
       {"Hello world."}},
      {"soft return joins the paragraph",
       Doc().Text("one").Code(0x0D).Text("two").Code(0x0A).Bytes(),
       {"one\ntwo"},
       {},
       {}},
      {"bold on and off",
       Doc().Text("plain ").Fixed(0xC3, {0x0C}).Text("bold").Fixed(0xC4, {0x0C}).Code(0x0A).Bytes(),
       {"plain {\\bfseries bold}"},
       {},
       {"Object type: C3h subtype: FF length:   1"}},
      {"extended character",
       Doc().Text("a").ExtChar(1, 23).Text("b ").ExtChar(1, 0x41).Code(0x0A).Bytes(),
       {"a\\ss{}b \\`{o}"},
       {},
       {"a [ExtChr 1,23] b  [ExtChr 1,65] "}},
      // A Latin extended character after Hebrew ones leaves the Hebrew environment.
      {"extended characters set their own script",
       Doc().ExtChar(9, 0).ExtChar(9, 1).ExtChar(1, 23).Text("b").Code(0x0A).Bytes(),
       {"\\begin{cjhebrew}", "\\end{cjhebrew}\\rm \\ss{}b"},
       {},
       {}},
      {"characters are copied to the log",
       Doc().Text("Hi").Code(0x0A).Bytes(),
       {"Hi"},
       {},
       {"Hi\nObject type:  Ah subtype:  0 length:   1   [HRt] "}},
      {"indent and end of indent",
       Doc()
           .Fixed(0xC2, {0, 0, 0, 0, 0, 0x10, 0x0E, 0, 0})
           .Text("Indented")
           .Code(0x0A)
           .Fixed(0xC6, {0, 0, 0, 0})
           .Text("Plain")
           .Code(0x0A)
           .Bytes(),
       {"\\begin{indenting}{5.08cm}", "Indented", "\\end{indenting}", "Plain"},
       {},
       {"[Indent]", "[End Indent]"}},
      {"hard page",
       Doc().Text("first").Code(0x0C).Text("second").Code(0x0A).Bytes(),
       {"first", "\\newpage", "second"},
       {},
       {}},
      {"hard space", Doc().Text("a").Code(0xA0).Text("b").Code(0x0A).Bytes(), {"a~b"}, {}, {"Object type: A0h"}},
      {"unbuilt group is skipped by its length",
       Doc().Text("before ").Group(0xD9, 5, "SECRET").Text("after").Code(0x0A).Bytes(),
       {"before after"},
       {"SECRET"},
       {"Object type: D9h subtype:  5 length:  10"}},
      {"group with a wrong closing code is corrupted",
       Doc()
           .Text("x")
           .Raw(std::string("\xD9\x05\x06\x00"
                            "AB\x06\x00\x05\xD8",
                            10))
           .Text("y")
           .Code(0x0A)
           .Bytes(),
       {"x"},
       {},
       {"[Corrupted!!]"}},
      {"group with a wrong closing subcode is corrupted",
       Doc()
           .Text("x")
           .Raw(std::string("\xD9\x05\x06\x00"
                            "AB\x06\x00\x04\xD9",
                            10))
           .Code(0x0A)
           .Bytes(),
       {"AB"},
       {},
       {"[Corrupted!!]"}},
      {"without safe mode a corrupted group is taken as its length says",
       Doc()
           .Text("x")
           .Raw(std::string("\xD9\x05\x06\x00"
                            "AB\x06\x00\x04\xD9",
                            10))
           .Text("y")
           .Code(0x0A)
           .Bytes(),
       {"xy"},
       {"AB", "Corrupted"},
       {},
       false},
      {"fixed group is checked on its last byte",
       Doc().Text("x").Raw(std::string("\xC3\x0C\xC4", 3)).Text("z").Code(0x0A).Bytes(),
       {"x"},
       {"bfseries"},
       {"[Corrupted!!]"}},
      {"unnamed code above 0x80 is logged with four blanks",
       Doc().Text("a").Code(0x84).Text("b").Code(0x0A).Bytes(),
       {"ab"},
       {},
       {"Object type: 84h subtype:  0 length:   1      "}},
      {"recognised but not converted",
       Doc().Text("a").Code(0x96).Text("b").Code(0x0A).Bytes(),
       {"ab"},
       {},
       {"[!Block On]"}},
      {"tab between words",
       Doc().Text("Name").Fixed(0xC1, {0x00, 0, 0, 0x10, 0x0E, 0, 0}).Text("Value").Code(0x0A).Bytes(),
       {"\\begin{tabbing}", "Name\\> \\> \\> \\> Value", "\\end{tabbing}"},
       {},
       {"Object type: C1h subtype: FF length:   1 T [Tab]"}},
      {"centred line",
       Doc().Fixed(0xC1, {0xE0, 0, 0, 0, 0, 0, 0}).Text("Middle").Code(0x0A).Text("After").Code(0x0A).Bytes(),
       {"\\begin{center}", "Middle", "\\end{center}", "After"},
       {},
       {}},
      {"group longer than the file ends the walk",
       Doc()
           .Text("end")
           .Raw(std::string("\xD9\x05\xFF\xFF"
                            "ab",
                            6))
           .Bytes(),
       {"end"},
       {"ab"},
       {},
       false},
      {"truncated group in safe mode",
       Doc().Text("end").Raw(std::string("\xD9\x05\xFF", 3)).Bytes(),
       {"end"},
       {},
       {"[Corrupted!!]"}},
      {"summary packet gives the title page",
       Doc()
           .PrefixBlock(
               {{1, std::string(26, ' ') + "My title" + std::string(60, ' ') + std::string("\0\0Jane Doe\0\xFF", 12)}})
           .Text("Body.")
           .Code(0x0A)
           .Bytes(),
       {"\\title{My title}", "\\author{Jane Doe}", "\\maketitle", "Body."},
       {},
       {}},
      // A line break keeps the rest of a comment field in the comment; without a date of its own the
      // title shows none.
      {"summary fields over two lines, no date",
       Doc()
           .PrefixBlock({{1, std::string(26, ' ') + "My title" + std::string(60, ' ') +
                                 std::string("\0Subject one\x0Asubject two\0\xFF", 27)}})
           .Text("Body.")
           .Code(0x0A)
           .Bytes(),
       {"\\title{My title}", "%Subject: Subject one\n%subject two", "\\date{}\n\\maketitle", "Body."},
       {},
       {}},
      {"summary field drops leading punctuation",
       Doc()
           .PrefixBlock({{1, std::string(26, ' ') + "--Topic" + std::string("\0\xFF", 2)}})
           .Text("Body.")
           .Code(0x0A)
           .Bytes(),
       {"\\title{Topic}", "Body."},
       {},
       {}},
  };
}

// Carries no state of its own: what a test needs comes from GetParam().
class Wp5DocumentTest : public ::testing::TestWithParam<Case> {};

// Runs one row of Cases() through the reader and checks the LaTeX first, then the log.
TEST_P(Wp5DocumentTest, ConvertsToLatex) {
  const Case& c = GetParam();
  Converted out = Convert(c.document, c.safeMode);
  // Stops the row here on a mismatch, so the later checks only run on output that has the expected
  // shape.
  ASSERT_TRUE(ContainsInOrder(out.latex, c.inLatex));
  for (const std::string& fragment : c.notInLatex) EXPECT_EQ(out.latex.find(fragment), std::string::npos) << fragment;
  // Prints the full log with a missing fragment, since the usual cause is a small difference in
  // the padding of a line.
  for (const std::string& fragment : c.inLog)
    EXPECT_NE(out.log.find(fragment), std::string::npos) << fragment << "\n" << out.log;
}

// The row names hold spaces, which gtest does not accept in test names, so CaseName() supplies the
// name for each row. Names must also be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Documents, Wp5DocumentTest, ::testing::ValuesIn(Cases()), CaseName());

// The group opens with D9 but closes with D8, which fails the check on its last byte. Besides the
// log, the failure has to reach the run's counter and the messages.
TEST(Wp5FrameTest, CorruptedObjectIsCountedAndReported) {
  Converted out = Convert(Doc()
                              .Text("x")
                              .Raw(std::string("\xD9\x05\x06\x00"
                                               "AB\x06\x00\x05\xD8",
                                               10))
                              .Bytes());
  // The walk resumes behind the bad group's code, so its last byte 0xD8 starts a group of its own
  // that the file is too short for.
  EXPECT_EQ(ThisRun().CorruptedObjectCount, 2);
  // The 15 is consistent with a hex position just past the group's four header bytes: x lies at
  // 16, D9 at 17, and 17 + 4 = 21, which is 15 in hex.
  EXPECT_NE(out.messages.find("\nError: Object 15:D9 consistency check failed. Trying to ignore."), std::string::npos)
      << out.messages;
}

// The same bytes are converted twice, and the count is read from the shared run state after each
// conversion. The 0 after an earlier 1 also shows that a count does not carry over into the next
// run.
TEST(Wp5FrameTest, IgnoredObjectsAreCountedOnlyWithALog) {
  // Holds two codes that add nothing to the text, one without a name and one with, to show that
  // only the unnamed one counts.
  std::string doc = Doc().Text("a").Code(0x84).Code(0x85).Code(0x0A).Bytes();
  Convert(doc);
  EXPECT_EQ(ThisRun().IgnoredObjectCount, 1);  // 0x85 is named "Temp"
  Convert(doc, true, false, false);
  EXPECT_EQ(ThisRun().IgnoredObjectCount, 0);
}

// Drives the reader by hand instead of through Convert(), because the nesting mode has to be
// changed between single objects. Each check compares the text output before and after a step.
TEST(Wp5FrameTest, CodesOutsideTheNestingModeAreOnlyLogged) {
  // Settings are shared between tests, so values left by an earlier one are cleared before this
  // test sets its own.
  ResetSettings();
  EditSettings().Verbosity = 0;
  SelectAttributeTable();
  // The five input bytes are three objects: a return at 0, the character A at 1 and an attribute
  // group at 2 to 4. The files are declared before the reader and so outlive it.
  TempFile input(
      std::string("\x0A"
                  "A\xC3\x0C\xC3",
                  5)),
      table, text, log;
  Wp5Reader reader;
  reader.BindFiles(input.get(), table.get(), text.get(), log.get(), nullptr);
  // A first pass from the end of the input only builds the filters.
  reader.Input.Seek(reader.Input.Size());
  reader.ConvertFirstPass();
  // Whatever the first pass wrote is kept here, so that the later comparison sees only what the
  // single steps add.
  std::string before = text.Contents();
  // Mode 2 (keys) takes characters but no returns or attributes; mode 3 takes nothing.
  reader.Input.Seek(0);
  // Set after the first pass, so that the pass itself runs in the reader's own mode and only the
  // steps below are filtered.
  reader.NestingMode = Nesting::Keys;
  // Has to agree with the seek to 0 above, as the file position and the reader's own position are
  // set separately.
  reader.ObjectPosition = 0;
  std::size_t textSize = before.size();
  for (int i = 0; i < 3; ++i) {
    // Cleared before each step so that no code from the previous object is carried into the next
    // one.
    reader.ObjectCode = 0;
    ASSERT_TRUE(reader.ConvertObjectHere());
  }
  // 1 byte for the return, 1 for the character and 3 for the group. A filtered object must still
  // move the position on, or the next step would start inside it.
  EXPECT_EQ(reader.ObjectPosition, 5u);  // the attribute group is skipped by its full length
  std::string after = text.Contents();
  // Compares the whole added text rather than searching in it, so stray output from the return or
  // the attribute would fail as well.
  EXPECT_EQ(after.substr(textSize), "A");
  reader.NestingMode = Nesting::Scan;
  // Goes back to the A that the previous mode let through, so the mode alone accounts for the
  // different result.
  reader.Input.Seek(1);
  reader.ObjectPosition = 1;
  reader.ObjectCode = 0;
  reader.ConvertObjectHere();
  EXPECT_EQ(text.Contents(), after);
  // The cast starts from the base type so that it is decided at run time from the actual object.
  DocumentReader& asReader = reader;
  EXPECT_EQ(dynamic_cast<PictureBuilder*>(&asReader), nullptr) << "a service the reader does not give";
}

// The block starts at 16 and names 8 as the next one, which a reader following the chain blindly
// would jump back to. The error must not cost the document its text.
TEST(Wp5PrefixTest, CorruptedChainIsReportedAndTheDocumentStillConverted) {
  // A block whose next-block offset points back before it.
  std::string block = Wp5Fixture::Le16(0xFFFB) + Wp5Fixture::Le16(1) + Wp5Fixture::Le16(10) + Wp5Fixture::Le32(8);
  // The header is 4 + 4 + 8 = 16 bytes and the block 2 + 2 + 2 + 4 = 10, so the text starts at 26,
  // the value written after the signature. Change that number along with the block's size.
  std::string doc = std::string(
                        "\xFF"
                        "WPC",
                        4) +
                    Wp5Fixture::Le32(26) + std::string("\x01\x0A\x00\x01\0\0\0\0", 8) + block + "Text" +
                    std::string(1, '\x0A');
  Converted out = Convert(doc);
  EXPECT_NE(out.messages.find("\nError: WP prefix area is corrupted (block #1), attempting to ignore!"),
            std::string::npos);
  EXPECT_NE(out.latex.find("Text"), std::string::npos);
}

// The block has the same layout as in the test above but gives 7 where that one gives 10, and its
// next-block offset is 0, so only the descriptor size is out of line.
TEST(Wp5PrefixTest, SuspiciousDescriptorSizeSkipsTheBlock) {
  std::string block = Wp5Fixture::Le16(0xFFFB) + Wp5Fixture::Le16(2) + Wp5Fixture::Le16(7) + Wp5Fixture::Le32(0);
  std::string doc = std::string(
                        "\xFF"
                        "WPC",
                        4) +
                    Wp5Fixture::Le32(26) + std::string("\x01\x0A\x00\x01\0\0\0\0", 8) + block + "Text" +
                    std::string(1, '\x0A');
  Converted out = Convert(doc);
  EXPECT_NE(out.messages.find("\nWarning: Suspicious size of packet descriptors, skipping packet block 1!"),
            std::string::npos);
}

// A block of n entries holds its header and n - 1 descriptors; packet data that follows them and
// happens to look like a summary descriptor must not be taken for one.
TEST(Wp5PrefixTest, DataAfterTheDescriptorsIsNoDescriptor) {
  // The block starts at 16 with two entries, so its packet data starts at 36 and "Bogus" at 46.
  std::string lookalike = Wp5Fixture::Le16(1) + Wp5Fixture::Le32(6) + Wp5Fixture::Le32(46) + "Bogus\xFF";
  // The lookalike lies at 36, exactly where a second descriptor would follow the first at 26. A
  // loop that ran to n instead of n - 1 would read it as a type 1 packet of 6 bytes at 46 and turn
  // "Bogus" into a title.
  std::string doc = Doc().PrefixBlock({{7, lookalike}}).Text("Body.").Code(0x0A).Bytes();
  // Guards the hand-computed offset. If the fixture's layout moved, the lookalike would point
  // elsewhere and the test could pass without testing anything.
  ASSERT_EQ(doc.substr(46, 5), "Bogus");
  Converted out = Convert(doc);
  EXPECT_EQ(out.latex.find("Bogus"), std::string::npos) << out.latex;
  EXPECT_NE(out.latex.find("Body."), std::string::npos);
}

// The counterpart of the summary rows in Cases(): with no prefix block there is no title, and the
// text is still read from its first byte.
TEST(Wp5PrefixTest, DocumentAtSixteenHasNoPrefix) {
  Converted out = Convert(Doc().Text("Only text.").Code(0x0A).Bytes());
  EXPECT_EQ(out.latex.find("\\title"), std::string::npos);
  EXPECT_NE(out.latex.find("Only text."), std::string::npos);
}

// In the Far East variant 0x21 vanishes, while 0x22 takes the following 0x41 with it as one
// character, so no A shows up in the output.
TEST(Wp5FarEastTest, MarkerIsDroppedAndCharacterSetElevenIsRead) {
  Converted out =
      Convert(Doc().Text("a").Code(0x21).Text("b").Code(0x22).Code(0x41).Text("c").Code(0x0A).Bytes(), true, true);
  // Character set 11 has no LaTeX form yet, so the character shows as unconverted.
  EXPECT_NE(out.latex.find("ab \\mbox{-?-} c"), std::string::npos) << out.latex;
  // The plain reader serves as the control: the same 0x21 is an ordinary exclamation mark there.
  Converted plain = Convert(Doc().Text("a").Code(0x21).Text("b").Code(0x0A).Bytes());
  EXPECT_NE(plain.latex.find("a!b"), std::string::npos) << plain.latex;
}

// Looks rows up by code and subcode. For 0xD3 the subcode decides, so 0x0A finds a row and 0x7F
// gives null; a code without a row gives null too.
TEST(Wp5CodeTableTest, RowsFollowTheCodes) {
  // Has to be an ASSERT, as the next line dereferences the result.
  ASSERT_NE(FindWp5CodeRow(0x0A, 0), nullptr);
  EXPECT_NE(FindWp5CodeRow(0x0A, 0)->handler, nullptr);
  // The description is the text that the log shows in brackets, as in the "[!Block On]" row of
  // Cases().
  EXPECT_STREQ(FindWp5CodeRow(0x96, 0)->description, "!Block On");
  EXPECT_STREQ(FindWp5CodeRow(0xD3, 0x0A)->description, "!Space Width");
  EXPECT_EQ(FindWp5CodeRow(0xD3, 0x7F), nullptr);
  EXPECT_EQ(FindWp5CodeRow(0x00, 0), nullptr);
}

// Registration comes first because the readers are then created by name. A dynamic_cast of a null
// pointer is null, so a name that yields no reader fails the same checks as one that yields the
// wrong type.
TEST(Wp5RegistrationTest, BothReadersAreRegistered) {
  RegisterWordPerfectReaders();
  std::unique_ptr<DocumentReader> plain = CreateReader("WP5.x", FormatInfo());
  std::unique_ptr<DocumentReader> eastern = CreateReader("WP5.FarEast", FormatInfo());
  EXPECT_NE(dynamic_cast<Wp5Reader*>(plain.get()), nullptr);
  EXPECT_NE(dynamic_cast<Wp5FarEastReader*>(eastern.get()), nullptr);
}

}  // namespace
