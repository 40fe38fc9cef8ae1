// The RTF reader on tiny documents: tokens, then control words down to the LaTeX of pass 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/RunState.h"
#include "readers/ReaderList.h"
#include "readers/markup/RtfReader.h"
#include "tests/support/ReaderConversion.h"
#include "tests/support/InOrder.h"
#include "tests/support/Latex.h"
#include "tests/support/Ole1Object.h"
#include "utils/WordIndex.h"

namespace {

struct TokenCase {
  const char* bytes;
  RtfTokenKind kind;
  const char* keyword;
  i32 param;
  bool hasParam;
  std::size_t consumed;
};

TEST(RtfTokenTest, BytesGiveTheirToken) {
  const TokenCase cases[] = {
      {"{", RtfTokenKind::GroupOpen, "", 0, false, 1},
      {"}", RtfTokenKind::GroupClose, "", 0, false, 1},
      {"\n", RtfTokenKind::LineEnd, "", 0, false, 1},
      {"a", RtfTokenKind::Char, "", 0, false, 1},
      {"\\b0 x", RtfTokenKind::Word, "b", 0, true, 4},
      {"\\li-360x", RtfTokenKind::Word, "li", -360, true, 7},
      {"\\par\\b", RtfTokenKind::Word, "par", 0, false, 4},
      {"\\f2000000000000 ", RtfTokenKind::Word, "f", 2147483647, true, 16},
      {"\\bin3 abc", RtfTokenKind::Word, "bin", 3, true, 6},
      {"\\{", RtfTokenKind::Symbol, "{", 0, false, 2},
      {"\\*\\x", RtfTokenKind::Symbol, "*", 0, false, 2},
      {"\\'e9", RtfTokenKind::Hex, "", 0, false, 4},
      {"\\'zz", RtfTokenKind::BadHex, "", 0, false, 4},
      // A malformed escape never takes a brace with it.
      {"\\'4}", RtfTokenKind::BadHex, "", 0, false, 3},
      {"\\x-", RtfTokenKind::Word, "x", 0, false, 2},
      // Words beyond a block of sixteen bytes, ended by a byte beyond ASCII, or longer than a keyword
      // holds (the rest of the letters go with it).
      {"\\abcdefghijklmnopqrstuvwxyz1 x", RtfTokenKind::Word, "abcdefghijklmnopqrstuvwxyz", 1, true, 29},
      {"\\abcdefghijklmnOP\xc1xxxxxxxxxxxxxxxx", RtfTokenKind::Word, "abcdefghijklmnOP", 0, false, 17},
      {"\\insrsid-12 texttexttexttext", RtfTokenKind::Word, "insrsid", -12, true, 12},
      {"\\aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa{", RtfTokenKind::Word, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 0, false, 41},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    ByteView input{std::string_view(c.bytes)};
    const RtfToken token = ReadRtfToken(input);
    EXPECT_EQ(token.kind, c.kind);
    EXPECT_STREQ(token.keyword, c.keyword);
    EXPECT_EQ(token.param, c.param);
    EXPECT_EQ(token.hasParam, c.hasParam);
    EXPECT_EQ(input.Position(), c.consumed);
    // The word index finds a keyword by its head.
    EXPECT_EQ(token.keywordHead, WordHead(token.Keyword()));
  }
  ByteView hex{std::string_view("\\'E9")};
  EXPECT_EQ(ReadRtfToken(hex).byte, 0xE9);
}

ReaderConverted ConvertRtf(const std::string& body) {
  static const bool registered = (InitCharsetTables(), RegisterCodePageTables(), RegisterAllReaders(), true);
  (void)registered;
  RtfReader reader;
  return ConvertWithReader(reader, "{\\rtf1\\ansi " + body + "}");
}

struct RtfCase {
  const char* name;
  std::string body;
  std::vector<std::string> fragments;  // in pass 1's text, in order
};

TEST(RtfControlWordTest, TinyDocumentsGiveTheirLatex) {
  const RtfCase cases[] = {
      {"bold group closes", "{\\b bold} plain", {"{\\bfseries bold}", " plain"}},
      {"b0 ends bold", "\\b x\\b0 y", {"{\\bfseries x}", "y"}},
      {"underline brings ulem", "{\\ul u}", {"\\uline{u}"}},
      {"strike", "{\\strike s}", {"\\sout{s}"}},
      {"escaped braces", "\\{\\}\\\\", {"\\{", "\\}", "backslash"}},
      {"ansi is cp1252", "\\'e9\\'80", {"\\'{e}", "\\texteuro"}},
      {"ansicpg1250", "\\ansicpg1250 \\'e8", {"\\v{c}"}},
      {"pc is cp437", "\\pc \\'82", {"\\'{e}"}},
      {"mac", "\\mac \\'8e", {"\\'{e}"}},
      {"font charset 238 over cp1252", "{\\fonttbl{\\f0\\fcharset238 Arial;}}\\f0 \\'c8l\\'e1nek", {"\\v{C}l\\'{a}nek"}},
      {"default font", "\\deff0{\\fonttbl{\\f0\\fcharset238 Arial;}}\\'c8", {"\\v{C}"}},
      {"font named CE", "{\\fonttbl{\\f1\\fnil Times New Roman CE;}}\\f1 \\'8a", {"\\v{S}"}},
      {"u with its substitute", "\\u8364\\'80 x", {"\\texteuro} x"}},
      {"u with a plain substitute", "\\u233?x", {"\\'{e}x"}},
      {"uc2 takes two substitutes", "{\\uc2\\u12478\\'83\\'5dx}", {" \\mbox{-?-} x"}},
      {"plain substitutes, as many as the group's count", "{\\uc2\\u233??x} y\\u233??z", {"\\'{e}x", "y\\'{e}?z"}},
      {"a character beyond 16 bits", "\\u-10187?\\u-8983?x", {" \\mbox{-?-} x"}},
      // A symbol font's characters come as U+F020-U+F0FF: the font's own codes.
      {"u in the Symbol font", "{\\fonttbl{\\f0 Times;}{\\f1\\fcharset2 Symbol;}}{\\f1\\u61553?\\u61616?}",
       {"$\\theta$\\textdegree{}"}},
      // A letter and the combining marks given by \u after it are the one letter they compose to.
      {"a mark after a plain letter", "cafe\\u769? x", {"caf\\'{e} x"}},
      {"a mark after a letter of \\u", "\\u101?\\u769?x", {"\\'{e}x"}},
      {"a mark after an escaped letter", "\\'65\\u776?x", {"\\\"{e}x"}},
      {"a mark on the next line", "e\r\n\\u769?x", {"\\'{e}x"}},
      {"a mark written with a leading zero", "e\\u0769?x", {"\\'{e}x"}},
      // Only a combining mark joins the letter before it; the letter stays with the text before it.
      {"a character whose number begins with a mark's", "e\\u7680?x", {"e \\mbox{-?-} x"}},
      {"a character that is no mark after a run", "the e\\u8364?x", {"the e\\textsf{\\texteuro}x"}},
      {"two substitutes of the letter and the mark", "{\\uc2\\u101\\'83\\'5d\\u769\\'83\\'5dx}", {"\\'{e}x"}},
      {"no substitutes", "{\\uc0 a\\u768 x}", {"\\`{a}x"}},
      {"a second mark that composes with nothing stands on its own", "\\u105\\u776\\u769?x", {"\\\"{\\i} \\mbox{-?-} x"}},
      {"a mark that composes with nothing stands on its own", "q\\u769?x", {"q \\mbox{-?-} x"}},
      {"a mark after a group's end stands on its own", "{e}\\u769?x", {"e \\mbox{-?-} x"}},
      {"numero sign and zero-width space", "\\u8470? x\\u8203?y", {"\\textnumero{} x\\hspace{0pt}y"}},
      {"colour table", "{\\colortbl;\\red255\\green0\\blue0;}\\cf1 red", {"red"}},
      {"footnote", "a{\\footnote text}", {"a\\footnote{text}"}},
      {"endnote", "a{\\footnote\\ftnalt text}", {"\\endnote{text}"}},
      {"bookmark", "x{\\*\\bkmkstart sec1}", {"\\label{sec1}"}},
      {"pageref", "{\\field{\\*\\fldinst PAGEREF sec1}{\\fldrslt 3}}", {" \\pageref{sec1}"}},
      {"a reference to a bookmark's text keeps the field's result",
       "{\\*\\bkmkstart intro}Introduction\\par See {\\field{\\*\\fldinst REF intro \\\\h}{\\fldrslt Introduction}} for details.",
       {"\\label{intro}Introduction", "See Introduction for details."}},
      {"a reference to the number of a note's bookmark",
       "a{\\footnote note{\\*\\bkmkstart n1}} see {\\field{\\*\\fldinst REF n1 \\\\n \\\\h}{\\fldrslt gone}}",
       {"\\label{n1}", "see  \\ref{n1}"}},
      {"a list label starts its item's line, whatever properties its paragraph sets after it",
       "Intro:\\par{\\listtext\\pard\\plain 1.\\tab}\\pard\\ql First step\\par{\\pntext\\pard\\plain 2.\\tab}\\pard\\qc Second\\par",
       {"Intro:", "1. First step", "2. Second"}},
      {"symbol field", "{\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\"}{\\fldrslt x}}", {"$\\bullet$"}},
      {"index entry", "a{\\i{\\xe {\\b entry}}}", {"\\index{entry}"}},
      {"unknown starred group", "{\\*\\unknownword gone}kept", {"kept"}},
      {"unknown plain group", "{\\unknownword text}", {"text"}},
      {"bin is never text", "a\\bin4 XYZW b", {"a", "b"}},
      {"bad escape", "a\\'zzb", {"a", "b"}},
      {"table row", "\\trowd\\cellx1000\\cellx2000 a\\cell b\\cell\\row\\pard after",
       {"\\hline", "a & b", "\\\\ \\hline", "after"}},
      {"header", "{\\header head}body", {"head}", "body"}},
      {"a table in a cell: its cells are words of the cell, its rows lines",
       "\\trowd\\cellx4000\\cellx8000\\pard\\intbl\\itap1 Outer\\cell\\pard\\intbl\\itap2 in1\\nestcell in2\\nestcell"
       "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}{\\nonesttables gone\\par}"
       "\\pard\\intbl\\itap2 in3\\nestcell in4\\nestcell{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}"
       "{\\nonesttables gone\\par}\\pard\\intbl\\itap1\\cell\\trowd\\cellx4000\\cellx8000\\row\\pard after",
       {"[l]{|p{", "Outer & in1 in2", "\\newline in3 in4", "\\\\ \\hline", "after"}},
  };
  for (const RtfCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ReaderConverted converted = ConvertRtf(c.body);
    EXPECT_TRUE(ContainsInOrder(converted.text, c.fragments));
    EXPECT_EQ(converted.text.find("XYZW"), std::string::npos);
    EXPECT_EQ(converted.text.find("gone"), std::string::npos);
  }
}

// RTF as other programs write it: TextEdit ends its paragraphs with a backslash before the line end,
// LibreOffice writes line ends as hex escapes and text between a row's definition and its cells, a
// PAGE field may come without the result Word stores.
TEST(RtfControlWordTest, OtherWritersShapesGiveTheirLatex) {
  const RtfCase cases[] = {
      {"a backslash before a line end ends a paragraph", "one\\\ntwo\\\r\nthree\\par", {"one\n\ntwo\n\nthree"}},
      {"escaped line ends break the line, CR LF once", "foo\\'0dbar x\\'0d\\'0ay z\\'0Aw",
       {"foo\\\\\nbar x\\\\\ny z\\\\\nw"}},
      {"an escaped line end in a cell", "\\trowd\\cellx2000\\cellx4000\\intbl A\\'0da\\cell B\\cell\\row\\pard after",
       {"A \\newline a & B", "\\end{longtable}", "after"}},
      {"a paragraph without intbl after a row's definition stands before the table",
       "\\trowd\\cellx2000\\cellx4000\\pard\\plain outside\\par\\pard\\intbl A\\cell B\\cell\\row\\pard after",
       {"outside\n", "\\begin{longtable}", "\\hline\nA & B", "\\end{longtable}", "after"}},
      {"... and between two rows",
       "\\trowd\\cellx2000\\pard\\intbl A\\cell\\row\\trowd\\cellx2000\\pard between\\par\\pard\\intbl B\\cell\\row",
       {"A", "\\end{longtable}", "between", "\\begin{longtable}", "B", "\\end{longtable}"}},
      {"a PAGE field without a result", "foo {\\field{\\*\\fldinst PAGE}} bar", {"foo \\thepage", "bar"}},
      {"... with an empty result", "foo {\\field{\\*\\fldinst { PAGE }}{\\fldrslt }} bar", {"foo \\thepage", "bar"}},
      {"... with its result", "foo {\\field{\\*\\fldinst PAGE \\\\* MERGEFORMAT}{\\fldrslt {\\lang1024 7}}} bar",
       {"foo 7 bar"}},
  };
  for (const RtfCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ReaderConverted converted = ConvertRtf(c.body);
    EXPECT_TRUE(ContainsInOrder(converted.latex, c.fragments)) << converted.latex;
    EXPECT_EQ(converted.latex.find("-?-"), std::string::npos) << converted.latex;
  }
  EXPECT_EQ(ConvertRtf("a {\\field{\\*\\fldinst PAGE}{\\fldrslt 7}} b").latex.find("thepage"), std::string::npos);
  EXPECT_EQ(ConvertRtf("\\trowd\\cellx2000\\pard outside\\par\\pard\\intbl A\\cell\\row").latex.find("outside &"),
            std::string::npos);
}

// Text in a code page the program has no table of gives a counted placeholder for each character,
// whichever way the document names the code page: a font's character set (Windows' or the
// Macintosh's), a font's \cpg, or the document's \ansicpg; a double-byte character is one.
TEST(RtfControlWordTest, UnreadableCodePagesGiveCountedPlaceholders) {
  const struct {
    const char* name;
    std::string body;
    long unconverted;
    const char* text;  // what the readable characters give, in pass 1's text
  } cases[] = {
      {"a Macintosh Japanese font", "\\mac\\ansicpg10001{\\fonttbl\\f0\\fnil\\fcharset78 Osaka;}\\f0 Syn(\\'83\\'56\\'83\\'56)",
       2, "Syn("},
      {"a Windows Japanese font", "{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0 \\'82\\'a0x", 1, "x"},
      {"the document's Japanese code page", "\\ansicpg932 a\\'82\\'a0\\'82@b", 2, "a"},
      {"the Macintosh's Japanese code page", "\\mac\\ansicpg10001 \\'83\\'56", 1, ""},
      {"a single-byte code page without a table", "\\ansicpg1257 a\\'e0b c\xe0" "d", 2, "c"},
      {"a font's code page without a table", "{\\fonttbl{\\f1\\cpg874 Tahoma;}}\\f1 c\\'a1d", 1, "d"},
      {"a Macintosh Cyrillic font", "{\\fonttbl{\\f1\\fcharset89 Cyr;}}\\f1 \\'80x", 1, "x"},
      {"a font's code page with a table", "{\\fonttbl{\\f1\\cpg1250 Arial;}}\\f1 \\'e8", 0, "\\v{c}"},
      {"a font of a readable set in a Japanese document", "\\ansicpg932{\\fonttbl{\\f1\\fcharset238 Arial;}}\\f1 \\'e8", 0,
       "\\v{c}"},
      {"the ANSI code page after another", "\\ansicpg1257\\ansi \\'e9", 0, "\\'{e}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ReaderConverted converted = ConvertRtf(c.body);
    EXPECT_EQ(ThisRun().UnconvertedCharCount, c.unconverted) << converted.text;
    EXPECT_NE(converted.text.find(c.text), std::string::npos) << converted.text;
    if (c.unconverted > 0) {
      EXPECT_NE(converted.text.find("-?-"), std::string::npos) << converted.text;
      EXPECT_EQ(converted.text.find("\\'{"), std::string::npos) << "no accented letter stands for an unreadable byte";
    }
  }
}

// The document with a line end after each character and each escaped byte: RTF ignores line ends,
// and the reader then meets every character on its own instead of in a run.
std::string OneCharacterAtATime(const std::string& body) {
  std::string split;
  ByteView input{std::string_view(body)};
  while (!input.AtEnd()) {
    const u64 at = input.Position();
    const RtfToken token = ReadRtfToken(input);
    split.append(body, at, input.Position() - at);
    if (token.kind == RtfTokenKind::Char || token.kind == RtfTokenKind::Hex) split += '\n';
  }
  return split;
}

// Runs of characters give what the characters give one at a time: among signs TeX escapes and
// control bytes, in fonts whose code page takes letters elsewhere, across scripts, double-byte
// characters whose trail byte is a letter, \u substitutes, text that opens a table's row, and
// escaped letters amid the text.
TEST(RtfControlWordTest, RunsGiveWhatTheirCharactersGive) {
  const RtfCase cases[] = {
      {"signs and control bytes", "{\\b \x01" "bold} plain $5 & 10% #1 a_b ^~ <x> |y| a-b\ttab \x01\x7f end", {}},
      {"raw bytes of the code page", "caf\xe9 na\xefve \x80 ok", {}},
      {"escaped letters", "caf\\'e9 na\\'EFve \\'c9t\\'e9, {\\b \\'e0 la} x\\'e9-y \\'e9\\'41\\'0d\\'e8 \\'e9\\'zz\\'e9\\'", {}},
      {"escaped letters and marks", "cafe\\'e9\\u769?x \\'e9\\'e8\\u776?y \\'e9a\\u769?z \\'e9\\'e9\\u8364?", {}},
      {"escaped letters of other code pages",
       "{\\fonttbl{\\f0\\fcharset238 Arial CE;}}\\f0 \\'e8\\'ed\\'b9 a\\'e8\\'ed b {\\f0 \\'e9} "
       "\\ansicpg1251 \\'e8\\'f1 abc\\'e8 x", {}},
      {"escaped bytes of unreadable and double-byte code pages",
       "\\ansicpg1257 caf\\'e9\\'e8 x{\\fonttbl{\\f1\\fcharset128 MS Mincho;}}{\\f1 ab\\'82\\'a0\\'e9 cd}", {}},
      {"escaped letters in notes, headers, index entries and cells",
       "{\\header h\\'e9}{\\footnote n\\'e9te}{\\xe \\'e9t\\'e9}\\trowd\\cellx1000\\intbl c\\'e9\\cell\\row\\pard \\'e9", {}},
      {"fonts of other code pages",
       "{\\fonttbl{\\f0\\fcharset238 Arial;}{\\f1\\fcharset2 Wingdings;}}\\f0 Plain \xe8 text {\\f1 abc} more", {}},
      {"Hebrew and Latin", "\\ansicpg1255 \xf9\xec 20177 No. e-mail \xf9. \xf9, x", {}},
      {"Cyrillic and Latin", "\\ansicpg1251 \xe8\xf1\xf5 abc \xf2\xf1 12 \xf8\xf7", {}},
      {"double-byte characters", "{\\fonttbl{\\f1\\fcharset128 MS Mincho;}}\\f1 ab\x82\xa0" "cd x\x81@y \x82", {}},
      {"substitutes", "\\uc2\\u12478 abcd \\u233?xyz{\\uc1\\u955 ab}", {}},
      {"text after a character's substitutes",
       "\\u8364? a-b \\'e9c\\u955?{\\b x}\\u233?\\u769?y \\u8364? e\\u769? {\\uc2\\u233?? ab\\u233?\\'e9cd}"
       "\\uc0\\u233 ef \\u233?\n\\u233? g\\par "
       "\\trowd\\cellx1000\\intbl \\u233? h\\cell\\row\\pard \\u233? i", {}},
      {"combining marks", "cafe\\u769? x\\u769?y \\'65\\u776?z {\\uc2 a\\u768\\'83\\'5d} b", {}},
      {"gathered text", "{\\colortbl;\\red255\\green0\\blue0;}{\\field{\\*\\fldinst PAGEREF sec1}{\\fldrslt 3}}"
       "x{\\*\\bkmkstart sec 1}{\\*\\unknown skipped text}", {}},
      {"notes, headers and index", "{\\header head text}a{\\footnote note text}b{\\xe entry text} c", {}},
      {"rows and text after them",
       "\\trowd\\cellx1000\\cellx2000\\intbl a b\\cell c d\\cell\\row\\intbl e f\\cell g\\cell\\row\\pard after text",
       {}},
      {"a paragraph between a row's definition and its cells",
       "\\trowd\\cellx1000\\cellx2000\\pard\\plain out side\\par\\pard\\intbl a b\\cell c\\cell\\row\\pard after", {}},
      {"unreadable code pages", "\\ansicpg1257 caf\xe9 x {\\fonttbl{\\f1\\fcharset78 Osaka;}}\\f1 ab\x83\x56" "cd", {}},
      {"a row defined at its end",
       "\\pard\\intbl One two\\cell\\pard\\intbl Three\\cell\\pard\\intbl{\\trowd\\cellx3000\\cellx6000\\row}"
       "\\pard\\intbl A b\\cell\\pard\\intbl B c\\cell\\pard\\intbl{\\trowd\\cellx3000\\cellx6000\\row}\\pard after",
       {}},
  };
  for (const RtfCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ReaderConverted runs = ConvertRtf(c.body);
    const ReaderConverted characters = ConvertRtf(OneCharacterAtATime(c.body));
    EXPECT_EQ(runs.text, characters.text);
    EXPECT_EQ(runs.latex, characters.latex);
  }
}

// Each word in the colour and the script it belongs to: the text of one paragraph, in order.
TEST(RtfControlWordTest, WordsKeepTheirColourAndScript) {
  const RtfCase cases[] = {
      // \cfN is entry N of the table, the empty first one the automatic colour
      {"colours by entry", "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\\cf1 red \\cf2 blue \\cf0 plain",
       {"\\color{red}red", "\\color{blue}blue", "\\color{black}plain"}},
      {"a table without its empty entry", "{\\colortbl\\red0\\green0\\blue255;}\\cf0 blue", {"\\color{blue}blue"}},
      // digits, Latin words and punctuation leave the Hebrew environment; . stays in it, upright
      {"Latin within Hebrew", "\\ansicpg1255 \\'f9\\'ec 20177 No. e-mail \\'f9.",
       {"\\begin{cjhebrew}+sl \\end{cjhebrew}", "20177 No. e-{}mail \\begin{cjhebrew}+s\\textrm{.}"}},
      {"Latin within Hebrew by \\u", "\\u1513?\\u49?\\u1513?", {"+s\\end{cjhebrew}", "\\rm 1\\begin{cjhebrew}+s"}},
      // letters whose transliterations would join into another letter stay apart: s+kh is no sh
      {"separate Cyrillic letters", "\\ansicpg1251 \\'e8\\'f1\\'f5\\'ee\\'e4\\'ff \\'f2\\'f1\\'ff \\'f8\\'f7 \\'ef1 \\'f7\\'e0\\'f1",
       {"\\cyr is{}hodya t{}sya sh{}ch p{}1 chas"}},
      // a table's cells close the Cyrillic switch: the text after the table opens it again
      {"Cyrillic after a table", "\\ansicpg1251 \\trowd\\cellx1000 \\'ee\\cell\\row\\pard \\'ef{\\footnote \\'ee}",
       {"\\cyr o", "\\end{longtable}", "\\cyr p\\footnote{\\cyr o}"}},
  };
  for (const RtfCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(ContainsInOrder(ConvertRtf(c.body).latex, c.fragments)) << ConvertRtf(c.body).latex;
  }
}

// Tables fit the line: the columns take their widths from the cells' right edges (less the row's
// left edge; a column's text that width less the space around its cell), and break over pages. A
// writer that defines a row after its cells (nested tables make Word do it) has the table opened
// from that definition: its cells were lines before the table, and the table a row of blanks.
TEST(RtfTableTest, RowsTakeTheirColumnsFromTheirDefinition) {
  const RtfCase cases[] = {
      {"widths from the edges",
       "\\trowd\\trleft500\\cellx1500\\cellx4500\\intbl a\\cell b\\cell\\row\\pard after",
       {"\\begin{longtable}", "[l]{|p{\\TableColumn{0.2162}{7.06cm}", "|p{\\TableColumn{0.7838}{7.06cm}",
        "a & b", "\\end{longtable}", "after"}},
      {"an edge left of the one before: its width comes from its text",
       "\\trowd\\cellx2000\\cellx1000\\intbl a\\cell b\\cell\\row\\pard after",
       {"[l]{|p{\\TableColumn{0.", "a & b", "after"}},
      {"a row defined at its end",
       "\\pard\\intbl\\itap2 In1\\nestcell\\pard\\intbl\\itap2 In2\\nestcell\\pard\\intbl\\itap2"
       "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}{\\nonesttables\\par}"
       "\\pard\\intbl\\itap1 Outer\\cell\\pard\\intbl Second\\cell\\pard\\intbl{\\trowd\\cellx3000\\cellx6000\\row}"
       "\\pard\\intbl A\\cell\\pard\\intbl B\\cell\\pard\\intbl{\\trowd\\cellx3000\\cellx6000\\row}\\pard after",
       {"\\begin{longtable}", "[l]{|p{", "In1 In2", "\\newline Outer & Second", "\\\\ \\hline", "A & B", "\\\\ \\hline",
        "\\end{longtable}", "after"}},
  };
  for (const RtfCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string latex = ConvertRtf(c.body).latex;
    EXPECT_TRUE(ContainsInOrder(latex, c.fragments));
    EXPECT_EQ(latex.find("In1 \\\\"), std::string::npos) << "no cell is a line before its table";
  }
}

TEST(RtfControlWordTest, PackagesAndCounts) {
  EXPECT_NE(ConvertRtf("{\\ul u}").latex.find("ulem"), std::string::npos);
  EXPECT_NE(ConvertRtf("a{\\footnote\\ftnalt text}").latex.find("endnotes"), std::string::npos);
  ConvertRtf("\\u-10187?\\u-8983?");
  EXPECT_EQ(ThisRun().UnconvertedCharCount, 1);
  ConvertRtf("a\\'zzb");
  EXPECT_EQ(ThisRun().UnconvertedCharCount, 1);
  // Lead and trail byte of a double-byte set are one character.
  ConvertRtf("{\\fonttbl{\\f1\\fcharset128 MS Mincho;}}\\f1 \\'82\\'a0");
  EXPECT_EQ(ThisRun().UnconvertedCharCount, 1);
}

TEST(RtfControlWordTest, BadBracesAreReportedAndTheTextKept) {
  ReaderConverted open = ConvertRtf("{\\b kept");
  EXPECT_NE(open.messages.find("Unmatched brace while parsing rtf."), std::string::npos);
  EXPECT_NE(open.text.find("kept"), std::string::npos);
  static const bool registered = (RegisterAllReaders(), true);
  (void)registered;
  RtfReader reader;
  ReaderConverted extra = ConvertWithReader(reader, "{\\rtf1 kept}}more");
  EXPECT_NE(extra.messages.find("underflow"), std::string::npos);
  EXPECT_NE(extra.text.find("kept"), std::string::npos);
}

// Text nested deeper than the reader keeps groups for is left out, and said so with a count of the
// groups; a destination already skipped there is no loss.
TEST(RtfControlWordTest, TextNestedTooDeepIsReported) {
  const auto nested = [](int depth, const std::string& inner) {
    return std::string(depth, '{') + inner + std::string(depth, '}');
  };
  const ReaderConverted deep = ConvertRtf("before " + nested(MaxRtfGroupDepth + 1, "deep") + nested(3000, "deeper") +
                                          " after");
  EXPECT_TRUE(ContainsInOrder(deep.text, {"before", "after"}));
  EXPECT_NE(deep.messages.find("2 groups of the document nest deeper than 2048; their text is left out."),
            std::string::npos)
      << deep.messages;
  const ReaderConverted skipped = ConvertRtf("before {\\*\\unknown " + nested(MaxRtfGroupDepth + 1, "x") + "} after");
  EXPECT_EQ(skipped.messages.find("nest deeper"), std::string::npos) << skipped.messages;
}

// Hebrew text that begins a centred, flush left or flush right block: its environment's own start
// of a paragraph took the place of the block's, whose end then stopped LaTeX ("missing \item").
TEST(RtfControlWordTest, HebrewFirstInAnAlignedBlockCompiles) {
  if (HaveLatex() && !TexFileAvailable("cjhebrew.sty")) GTEST_SKIP() << "no cjhebrew";
  const std::string hebrew = "{\\fonttbl{\\f0\\fcharset177 David;}}\\f0 ";
  for (const char* alignment : {"\\qr", "\\qc", "\\ql"}) {
    SCOPED_TRACE(alignment);
    const std::string align = alignment;
    const ReaderConverted run = ConvertRtf(hebrew + "\\pard\\rtlpar" + align + " \\u1513?\\u1500?\\u1493?\\u1501?\\par" +
                                       "\\pard\\rtlpar" + align + " \\u1513?\\line\\pard\\qc\\ltrpar plain\\par");
    EXPECT_TRUE(ContainsInOrder(run.latex, {"\\begin{cjhebrew}", "plain", "\\end{document}"})) << run.latex;
    if (HaveLatex()) {
      EXPECT_EQ(CompileLatex(run.latex), "") << run.latex;
    }
  }
}

// The paragraph indents are properties of the group: a closing brace puts back the ones before it.
// The conversion reads none of them (the layout of a paragraph stays LaTeX's).
TEST(RtfControlWordTest, IndentsAreKeptWithTheirGroup) {
  struct Case {
    const char* tokens;
    i32 li, ri, fi;
  };
  const Case cases[] = {
      {"\\li720\\ri360\\fi-180", 720, 360, -180},
      {"\\li720{\\li100\\fi-200}", 720, 0, 0},
      {"\\li720\\li", 0, 0, 0},
      {"{\\li720}\\fi300", 0, 0, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tokens);
    RtfReader reader;
    ByteView input{std::string_view(c.tokens)};
    for (RtfToken token = ReadRtfToken(input); token.kind != RtfTokenKind::End; token = ReadRtfToken(input))
      ASSERT_TRUE(reader.ProcessRtfToken(token));
    EXPECT_EQ(reader.state.properties.li, c.li);
    EXPECT_EQ(reader.state.properties.ri, c.ri);
    EXPECT_EQ(reader.state.properties.fi, c.fi);
  }
}

TEST(RtfObjectTest, Ole1HeaderIsReadByItsFields) {
  std::string bytes = Ole1Object("Equation.3", "DATA");
  Ole1Header object;
  ASSERT_TRUE(ReadOle1Header(ByteView(std::string_view(bytes)), object));
  EXPECT_EQ(object.className, "Equation.3");
  EXPECT_EQ(object.data.Size(), 4u);
  // A data size past the end is refused.
  bytes[bytes.size() - 8] = 9;
  EXPECT_FALSE(ReadOle1Header(ByteView(std::string_view(bytes)), object));
}

}  // namespace
