#include "core/Conversion.h"
#include "core/SecondPass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/AttributeStack.h"
#include "core/Languages.h"
#include "core/SecondPassText.h"
#include "tests/support/PackageStates.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "tests/support/TempFile.h"

using namespace std::string_literals;

namespace {

// One line of pass 1's output: its text and what its record holds.
struct Line {
  Line(std::string lineText, std::string lineRecord = "", char lineEnd = 's', std::string openCodes = "")
      : text(std::move(lineText)), record(std::move(lineRecord)), end(lineEnd), attributes(std::move(openCodes)) {}

  std::string text;
  std::string record;      // event records and the envelope, in the order pass 1 writes them
  char end;                // the line end
  std::string attributes;  // the codes whose opening text stands before the line
};

std::string TextOf(const std::vector<Line>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i > 0 ? "\n" : "") + lines[i].text;
  return text;
}

std::string TableOf(const std::vector<Line>& lines) {
  std::string table;
  for (const Line& line : lines) {
    table += '\xF0';
    table += static_cast<char>(line.attributes.size());
    table += line.attributes + line.record + line.end + '\xFF';
  }
  return table;
}

std::string LE16(int value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}; }

std::string Tabs(std::initializer_list<int> stops) {
  std::string record = "S"s + static_cast<char>(stops.size());
  for (int stop : stops) record += LE16(stop);
  return record;
}

std::string Indent(char letter, int indent, int nesting) {
  return letter + LE16(indent) + static_cast<char>(nesting);
}

std::string Columns(int count) { return "M"s + static_cast<char>(count); }

// The attribute codes open at a line start, as its attribute record lists them.
std::string Open(std::initializer_list<int> codes) {
  std::string record;
  for (int code : codes) record += static_cast<char>(code);
  return record;
}

void ResetGlobals() {
  ResetRunState();
  EditSettings().Verbosity = 0;
  ThisRun().AttributeTablePtr = AttributeTable209.data();
}

struct Case {
  Case(const char* caseName, std::vector<Line> caseLines, std::string body, void (*prepare)() = nullptr)
      : name(caseName), lines(std::move(caseLines)), expected(std::move(body)), setup(prepare) {}

  const char* name;
  std::vector<Line> lines;
  std::string expected;  // what pass 2 writes between the preamble and the document end
  void (*setup)();       // settings of the case, made after the common reset
};

class SecondPassTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGlobals(); }
  void TearDown() override { ResetGlobals(); }

  // The whole output of pass 2 over the two files.
  std::string Convert(const std::string& text, const std::string& table) {
    TempFile textFile(text), tableFile(table), output, messages;
    SecondPassState state(textFile.get(), tableFile.get(), output.get(), nullptr, messages.get());
    state.progress.SetOutput(console_.get());
    SecondPass(state);
    messages_ = messages.Contents();
    return output.Contents();
  }

  // What pass 2 writes for the lines between the preamble and the document end.
  std::string Body(const std::vector<Line>& lines) {
    std::string all = Convert(TextOf(lines), TableOf(lines));
    const std::string begin = "\\begin{document}\n";
    const std::string end = "\\end{document}\n";
    std::size_t from = all.find(begin);
    if (from == std::string::npos) return "no preamble: " + all;
    from += begin.size();
    if (all.size() < from + end.size() || all.compare(all.size() - end.size(), end.size(), end) != 0)
      return "no document end: " + all.substr(from);
    return all.substr(from, all.size() - end.size() - from);
  }

  void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      ResetGlobals();
      if (c.setup != nullptr) c.setup();
      EXPECT_EQ(Body(c.lines), c.expected) << c.name;
    }
  }

  TempFile console_;
  std::string messages_;
};

TEST_F(SecondPassTest, Environments) {
  Check({
      {"one centred paragraph", {{"Hello", "C"}}, R"(\begin{center}
Hello
\end{center}
)"},
      {"plain text around two centred lines", {{"A"}, {"B", "C"}, {"B2", "C"}, {"D"}}, R"(A
\begin{center}
B
B2
\end{center}
D
)"},
      {"flush left", {{"A", "L"}}, "\\begin{flushleft}\nA\n\\end{flushleft}\n"},
      {"flush right", {{"A", "R"}}, "\\begin{flushright}\nA\n\\end{flushright}\n"},
      {"display math", {{"x", "Q"}}, "\\begin{displaymath}\nx\n\\end{displaymath}\n"},
      {"equation array", {{"x", "q"}}, "\\begin{eqnarray}\nx\n\\end{eqnarray}\n"},
      {"a table is a paragraph of its own", {{"A"}, {"a & b", "B"}}, "A\n\n\\noindent\\begin{tabular}\na & b\n\\end{tabular}\n"},
      {"a table that breaks over pages places itself", {{"A"}, {"[l]{ll}", "b"}, {"a & b", "b"}},
       "A\n\\begin{longtable}\n[l]{ll}\na & b\n\\end{longtable}\n"},
      {"a nested note inside centred text resumes it without a new begin",
       {{"A", "C"}, {"\\footnote{%", "!"}, {"note"}, {"}", "^"}, {"B", "C"}},
       R"(\begin{center}
A
\footnote{%
note
}
B
\end{center}
)"},
      // A nested text's lines lie between a '!' and a '^' line: the environment around it goes on
      // after it only for a line of the same environment, and what it begins ends with it.
      {"a line in another environment after a nested text ends the one around it",
       {{"A", "C"}, {"\\footnote{%", "!"}, {"note"}, {"}", "^"}, {"B", "L"}},
       R"(\begin{center}
A
\footnote{%
note
}
\end{center}
\begin{flushleft}
B
\end{flushleft}
)"},
      {"a plain line after a nested text ends the block around it",
       {{"A", "L"}, {"", "!"}, {"\\headtext{\\allpages}{H}"}, {"", "^"}, {"B"}},
       R"(\begin{flushleft}
A

\headtext{\allpages}{H}

\end{flushleft}
B
)"},
      {"a table ending a centred block ends both", {{"A", "C"}, {"%", "%!"}, {"a & b", "B"}, {"%", "%^"}},
       R"(\begin{center}
A

\noindent\begin{tabular}
a & b
\end{tabular}
\end{center}
)"},
      {"a nested text's environment ends before the line that closes it",
       {{"A"}, {"\\headtext{\\allpages}{%", "!"}, {"H", "C"}, {"%", "%!"}, {"a & b", "B"}, {"%", "%^"}, {"}", "^"}, {"B"}},
       R"(A
\headtext{\allpages}{%
\begin{center}
H

\noindent\begin{tabular}
a & b
\end{tabular}
\end{center}
}
B
)"},
      {"an empty centred line after plain text opens nothing", {{"A"}, {"", "C"}, {"B"}}, "A\n\nB\n"},
      {"a flush-left line holding only a title stays plain", {{"A"}, {"\\section{Title}", "L"}, {"B", "L"}}, R"(A
\section{Title}
\begin{flushleft}
B
\end{flushleft}
)"},
      {"a structural placeholder line is not written", {{"A", "C"}, {"%", "%C"}, {"B", "C"}}, R"(\begin{center}
A
B
\end{center}
)"},
      {"groups close before a placeholder line ends the environment",
       {{"{\\bf A", "C"}, {"%", "%C"}, {"B}", "", 's', Open({AttrBold})}},
       R"(\begin{center}
{\bf A
}\end{center}
{\bf B}
)"},
  });
}

TEST_F(SecondPassTest, IndentedBlocks) {
  const std::string indent = Indent('I', 1890, 1);
  Check({
      {"an empty first line is dropped and the block begins on the next",
       {{"Para"}, {"", indent}, {"Text", indent}}, R"(\noindent Para
\testlastline

\begin{indenting}{4.00cm}
Text
\end{indenting}
)"},
      {"at the start of the document", {{"Text", indent}}, R"(\zerotestlastline
\begin{indenting}{4.00cm}
Text
\end{indenting}
)"},
      {"a hard return ends the block and begins it again",
       {{"A", indent, 'h'}, {"B", indent}}, R"(\zerotestlastline
\begin{indenting}{4.00cm}
A
\end{indenting}
\testlastline

\begin{indenting}{4.00cm}
B
\end{indenting}
)"},
      {"a nested indent follows without a test of the last line",
       {{"A", indent}, {"B", Indent('i', 2490, 2)}}, R"(\zerotestlastline
\begin{indenting}{4.00cm}
A
\end{indenting}
\begin{indenting}{5.27cm}
B
\end{indenting}
)"},
  });
}

TEST_F(SecondPassTest, LineEnds) {
  Check({
      {"a hard return between two lines", {{"A", "", 'h'}, {"B"}}, "A\\\\\nB\n"},
      {"two empty lines in a row", {{"A", "", 'h'}, {"", "", 'h'}, {"", "", 'h'}, {"B"}}, "A\n\n\\bigskip\nB\n"},
      {"a bracket after a hard return", {{"A", "", 'h'}, {"[x]"}}, "A\\\\\n{}[x]\n"},
      {"a line without printable text", {{"\\vspace{1cm}", "", 'h'}, {"B"}}, "\\vspace{1cm} \\bigskip\nB\n"},
      {"after text, a line without printable text has the paragraph break already",
       {{"A", "", 'h'}, {"\\vspace{1cm}", "", 'h'}, {"B"}}, "A\n\\vspace{1cm}\nB\n"},
      {"a title needs no break after it", {{"\\section{T}", "", 'h'}, {"B"}}, "\\section{T}\nB\n"},
      {"nor does a title of two lines", {{"\\section{line one", "", 'h'}, {"line two}", "", 'h'}, {"B"}},
       "\\section{line one\nline two}\nB\n"},
      {"a star after a hard return", {{"A", "", 'h'}, {" * item"}}, "A\\\\\n{} * item\n"},
      {"empty lines before any text", {{"", "", 'h'}, {"", "", 'h'}, {"A"}}, "A\n"},
      {"italic closes before the paragraph ends", {{"{\\itshape A", "", 'h'}, {"B", "C", 's', "\x08"}},
       R"({\itshape A\/}\nwln
\begin{center}
{\it B
\end{center}
)"},
      {"a hard return before an environment", {{"A", "", 'h'}, {"B", "C"}}, R"(A\nwln
\begin{center}
B
\end{center}
)"},
      {"a hard page", {{"A", "", 'P'}, {"B"}}, "A\n\\newpage\nB\n"},
      {"a hard page ends the environment, which begins again", {{"A", "C", 'P'}, {"B", "C"}}, R"(\begin{center}
A
\end{center}
\newpage
\begin{center}
B
\end{center}
)"},
      // A line of nothing but the openings of its attributes has no line to end: at a paragraph's
      // start "\\" would stand in vertical mode.
      {"bold openings alone after a paragraph",
       {{"A", "", 'h'}, {"", "", 'h'}, {"{\\bfseries  ", "", 'h'}, {"\\InlinePicture{x}", "", 'h'}, {"}B"}},
       "A\n\n{\\bfseries\n\\InlinePicture{x}\\\\\n}B\n"},
      {"trailing blanks and tabs go before a hard return",
       {{"A", "", 'h'}, {"B \\>\\> ", "", 'h'}, {"C"}}, "A\\\\\nB\\\\\nC\n"},
  });
}

TEST_F(SecondPassTest, Tabs) {
  const std::string stops = Tabs({600, 1200});
  Check({
      {"one tab in a plain line", {{"\\TAB x", stops}}, "\\hspace*{1.28cm}x\n"},
      {"two tabs reach the second stop", {{"\\TAB \\TAB x", stops}}, "\\hspace*{2.55cm}x\n"},
      {"every run of a line is converted", {{"\\TAB a \\TAB b", stops}}, "\\hspace*{1.28cm}a \\hspace*{1.28cm}b\n"},
      {"more tabs than stops reach the last stop", {{"\\TAB \\TAB \\TAB x", stops}}, "\\hspace*{2.55cm}x\n"},
      {"without stops a tab stays in place", {{"\\TAB x"}}, "\\hspace*{0.00cm}x\n"},
      {"a break and the word TAB are no tab", {{"a\\\\TAB b", stops}}, "a\\\\TAB b\n"},
      {"tabs in a tabbing line", {{"\\TAB \\TAB x\\>y", stops + "T"}}, R"(\begin{tabbing}
\hspace{1.27cm}\=\hspace{1.27cm}\=\kill
\>\>x\>y
\end{tabbing}
)"},
      {"every fourth stop ends a line of the stops", {{"x", Tabs({1200, 2400, 3600, 4800, 6000}) + "T"}},
       R"(\begin{tabbing}
\hspace{2.54cm}\=\hspace{2.54cm}\=\hspace{2.54cm}\=\hspace{2.54cm}\=%
\hspace{2.54cm}\=\kill
x
\end{tabbing}
)"},
      {"a tab line joins the tabbing before it", {{"a\\>b", stops + "T"}, {"\\TAB c"}}, R"(\begin{tabbing}
\hspace{1.27cm}\=\hspace{1.27cm}\=\kill
a\>b
\>c
\end{tabbing}
)"},
      {"new stops inside tabbing are set again", {{"a\\>b", stops + "T"}, {"c\\>d", Tabs({1200}) + "T"}},
       R"(\begin{tabbing}
\hspace{1.27cm}\=\hspace{1.27cm}\=\kill
a\>b
\hspace{2.54cm}\=\kill
c\>d
\end{tabbing}
)"},
      {"accents in tabbing", {{"\\'{e}\\`{a}\\>x", stops + "T"}}, R"(\begin{tabbing}
\hspace{1.27cm}\=\hspace{1.27cm}\=\kill
\a'{e}\a`{a}\>x
\end{tabbing}
)"},
      // Written before the line's first tab, in the forms outside tabbing; the "\'" that ends a
      // right-aligned field is no accent.
      {"accents, macrons and soft hyphens before the first tab",
       {{"\\'e\\={a}\\'{\\i}x\\-y\\>1.5\\'{}z\\>2\\'{\\bf E}", stops + "T"}}, R"(\begin{tabbing}
\hspace{1.27cm}\=\hspace{1.27cm}\=\kill
\a'e\a={a}\a'{\i}x\discretionary{-}{}{}y\>1.5\'{}z\>2\'{\bf E}
\end{tabbing}
)"},
      {"tabs at the end of a hard-return line are cut", {{"x \\TAB \\TAB ", stops, 'h'}, {"B"}}, "x \\\\\nB\n"},
      {"tabs at the end of a soft line stay", {{"x \\TAB ", stops}}, "x \\hspace*{1.28cm}\n"},
  });
}

TEST_F(SecondPassTest, TabWarningGoesToTheMessages) {
  EditSettings().Verbosity = 1;
  std::vector<Line> lines = {{"x \\TAB", Tabs({600}), 'h'}, {"B"}};
  Convert(TextOf(lines), TableOf(lines));
  EXPECT_EQ(messages_, "\nWarning: Incorrect line with TABs at the end - fixed.");
}

TEST_F(SecondPassTest, TableRows) {
  Check({
      {"a break inside a cell stays", {{"a & b \\newline c", "B"}}, "\n\\noindent\\begin{tabular}\na & b \\newline c\n\\end{tabular}\n"},
      {"a break at the end of a cell is dropped", {{"a \\newline & b", "B"}},
       "\n\\noindent\\begin{tabular}\na  & b\n\\end{tabular}\n"},
      {"... and at the end of a row, closing braces after it", {{"{\\bf a \\newline } \\\\ \\hline", "b"}},
       "\\begin{longtable}\n{\\bf a  } \\\\ \\hline\n\\end{longtable}\n"},
      {"... and of the last cell", {{"a & b\\newline", "B"}}, "\n\\noindent\\begin{tabular}\na & b\n\\end{tabular}\n"},
      {"a break before a bracket keeps it", {{"a\\newline[x] & b", "B"}},
       "\n\\noindent\\begin{tabular}\na\\newline[x] & b\n\\end{tabular}\n"},
      {"math is copied as it stands", {{"$a\\newline&b$", "B"}}, "\n\\noindent\\begin{tabular}\n$a\\newline&b$\n\\end{tabular}\n"},
      // A long token may be wider than its column: it may break after its "%", "_" and "(".
      {"a long token in a cell",
       {{"Error(MATDEP) & \\%\\_folder\\%-x.m3u", "B"}},
       "\n\\noindent\\begin{tabular}\nError(\\allowbreak MATDEP) & \\%\\allowbreak \\_\\allowbreak "
       "folder\\%\\allowbreak -x.m3u\n\\end{tabular}\n"},
      {"short tokens, ends of tokens and arguments stay",
       {{"f(x) 100\\% \\label{a_long(label)} (parenthesised)", "B"}},
       "\n\\noindent\\begin{tabular}\nf(x) 100\\% \\label{a_long(label)} (parenthesised)\n\\end{tabular}\n"},
      // The column format that begins a table is no text of it: its rows still take breaks.
      {"a column format stays as it is",
       {{"[l]{|p{2cm}|p{/a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q/r/s/t/u/v/w/x/y/z/a/b/c/d}|}", "b"},
        {"Error(MATDEP) & x", "b"}},
       "\\begin{longtable}\n[l]{|p{2cm}|p{/a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q/r/s/t/u/v/w/x/y/z/a/b/c/d}|}\n"
       "Error(\\allowbreak MATDEP) & x\n\\end{longtable}\n"},
  });
}

TEST(SecondPassLineTest, ColumnFormats) {
  for (const auto& [line, format] : std::initializer_list<std::pair<const char*, bool>>{
           {"[l]{|p{\\TableColumn{0.5000}{10.58cm}{4\\tabcolsep+3\\arrayrulewidth}}|}", true},
           {"{|l|r|c|}", true},
           {"{\\bf a \\newline } \\\\ \\hline", false},
           {"[x] text", false},
           {"{a}{b}", false},
           {"{|l|", false},
           {"", false}}) {
    EXPECT_EQ(IsColumnFormat(DynString(line)), format) << line;
  }
}

TEST_F(SecondPassTest, Columns) {
  auto multicol = [] { ThisRun().ColumnsFlag = 3; };
  auto twocolumn = [] { ThisRun().ColumnsFlag = 2; };
  Check({
      {"a multicol section",
       {{"A"}, {"", Columns(2)}, {"B"}, {"C"}, {"", Columns(1)}, {"D"}}, R"(A
\begin{multicols}{2}

B
C
\end{multicols}

D
)",
       multicol},
      // A column break that stands last in the columns makes multicol leave out their text.
      {"a hard page that ends the columns breaks the page",
       {{"A"}, {"", Columns(2)}, {"B", "", 'P'}, {"", Columns(1)}, {"C"}}, R"(A
\begin{multicols}{2}

B
\newpage
\end{multicols}

C
)",
       multicol},
      {"a hard page breaks the column first, after its paragraph, then the page",
       {{"A"}, {"", Columns(2)}, {"B", "", 'P'}, {"C", "", 'P'}, {"D"}}, R"(A
\begin{multicols}{2}

B

\columnbreak
C
\newpage
D
\end{multicols}
)",
       multicol},
      {"columns from the first line on", {{"", Columns(2)}, {"A"}, {"B"}, {"C"}}, R"(\begin{multicols}{2}

A
B
C
\end{multicols}
)",
       multicol},
      {"two columns through the document class", {{"A"}, {"", Columns(2)}, {"B"}, {"", Columns(1)}, {"C"}}, R"(A
\twocolumn

B
\onecolumn

C
)",
       twocolumn},
      {"attributes close before the columns change",
       {{"{\\large A"}, {"B}", Columns(2), 's', Open({AttrLarge})}}, R"({\large A
}\begin{multicols}{2}
{\large B}
\end{multicols}
)",
       multicol},
  });
}

TEST_F(SecondPassTest, BadColumnCountIsReported) {
  ThisRun().ColumnsFlag = 2;
  EXPECT_EQ(Body({{"", Columns(3)}, {"A"}}), "\nA\n");
  EXPECT_EQ(messages_, "\nError: Bad number of columns: 3!");
}

TEST_F(SecondPassTest, Headings) {
  Check({
      {"a bold group in a title is unwrapped", {{"\\section{{\\bf Title}}"}}, "\\section{ Title }\n"},
      {"bfseries is not taken for bf", {{"\\section{{\\bfseries A} {\\bfseries B}}"}}, "\\section{ A   B }\n"},
      {"a title that goes on in the next line loses its trailing break",
       {{"\\section{{\\large Title}\\\\ "}},
       "\\section{ Title\n"},
      {"a group without its end is only blanked", {{"\\subsection{{\\Large Title"}}, "\\subsection{{       Title\n"},
      {"a title leaves tabbing", {{"\\section{A}\\>x", "T"}}, "\\section{A}\\>x\n"},
      {"every kind of title, behind other commands",
       {{"\\'{\\i} \\chapter{{\\bf A}} \\subparagraph{{\\LARGE B}\\\\"}},
       "\\'{\\i} \\chapter{ A } \\subparagraph{ B\n"},
      {"a line break before a title's name is no title", {{"\\\\section{{\\bf A}}"}}, "\\\\section{{\\bf A}}\n"},
      {"without the optimisation titles stay",
       {{"\\section{{\\bf Title}}"}},
       "\\section{{\\bf Title}}\n",
       [] { EditSettings().OptimizeSections = 0; }},
  });
}

TEST_F(SecondPassTest, Languages) {
  auto twoLanguages = [] {
    ThisRun().LanguagesUsed.set(0);  // german
    ThisRun().LanguagesUsed.set(8);  // french
  };
  Check({
      {"with no language used every switch goes",
       {{"\\selectlanguage{german}Hallo \\selectlanguage{french}x"}},
       "Hallo x\n"},
      {"with one language used every switch goes",
       {{"\\selectlanguage{german}Hallo"}},
       "Hallo\n",
       [] { ThisRun().LanguagesUsed.set(0); }},
      {"with two, consecutive switches collapse to the last",
       {{"a \\selectlanguage{german} ~\\selectlanguage{french}b"}},
       "a  ~\\selectlanguage{french}b\n",
       twoLanguages},
      {"a chain of switches",
       {{"\\selectlanguage{a}\\selectlanguage{b} \\selectlanguage{c}x"}},
       " \\selectlanguage{c}x\n",
       twoLanguages},
      {"a line break before a switch's name is no switch, one after it is",
       {{"a\\\\selectlanguage{german}b\\\\\\selectlanguage{german}c"}},
       "a\\\\selectlanguage{german}b\\\\c\n"},
      {"an empty line numbering between two switches",
       {{"\\selectlanguage{german}\\begin{linenumbers} \\end{linenumbers}\\selectlanguage{french}x"}},
       " \\selectlanguage{french}x\n",
       twoLanguages},
  });
}

TEST_F(SecondPassTest, Attributes) {
  const std::string bold = Open({AttrBold});
  const std::string italic = Open({AttrItalic});
  Check({
      {"groups close before an environment and reopen inside it", {{"{\\bf A"}, {"B}", "C", 's', bold}},
       R"({\bf A}
\begin{center}
{\bf B}
\end{center}
)"},
      {"a closing at the start of the next line moves back", {{"{\\it A"}, {"\\/}B", "", 's', italic}},
       "{\\it A\\/}\nB\n"},
      {"also without its italic correction", {{"{\\it A"}, {"}B", "", 's', italic}}, "{\\it A}\nB\n"},
      // Where TeX stands between paragraphs, or in one that has set nothing, an italic correction
      // would stop LaTeX.
      {"an italic group closing after a blank line", {{"{\\it A"}, {""}, {"\\/} B", "", 's', italic}}, "{\\it A\n}\n\n B\n"},
      {"an italic group closing in a block that set nothing",
       {{"x"}, {"{\\it {} ", "R"}, {"\\/}", "R", 's', italic}, {"y"}},
       "x\n\\begin{flushright}\n{\\it {} }\n\n\\end{flushright}\ny\n"},
      {"underlining does not cross a paragraph", {{"\\uline{A", "", 'h'}, {"B}", "", 's', Open({AttrUnderline})}},
       "\\uline{A}\\\\\n\\uline{B}\n"},
      {"an empty line leaves its attributes to the next",
       {{"{\\bf A"}, {"", "R", 's', bold}, {"B}", "R", 's', bold}}, R"({\bf A}
\begin{flushright}

{\bf B}
\end{flushright}
)"},
      {"a dropped first line of an indented block closes nothing twice",
       {{"{\\bf A"}, {"", Indent('I', 1890, 1), 's', bold}, {"B}", Indent('I', 1890, 1), 's', bold}}, R"(\noindent {\bf A}
\testlastline

\begin{indenting}{4.00cm}
{\bf B}
\end{indenting}
)"},
  });
}

TEST_F(SecondPassTest, LineRewrites) {
  const std::string run(LongLineLength, 'x');
  Check({
      {"fixed spaces", {{"a   b"}}, "a ~ b\n", [] { EditSettings().FixSpaces = 1; }},
      {"no fixed spaces in math",
       {{"a   b", "Q"}},
       "\\begin{displaymath}\na   b\n\\end{displaymath}\n",
       [] { EditSettings().FixSpaces = 1; }},
      {"a leading bracket", {{"[x]"}}, "{}[x]\n"},
      {"a bracket after a blank", {{" [x]"}}, "{} [x]\n"},
      {"a raised box starting a paragraph", {{"\\raisebox{1ex}{x}"}}, "\\strut\\raisebox{1ex}{x}\n"},
      {"empty groups, nested ones too", {{"a{\\bf }b{\\it {\\sc }}c{\\bfseries }"}}, "abc{\\bfseries }\n"},
      {"a brace that is a character neither opens nor closes a group",
       {{"\\{\\bf }a{\\it \\}b{\\sc  }c"}},
       "\\{\\bf }a{\\it \\}bc\n"},
      {"only a whole switch makes a group empty", {{"\\v{c}{\\bfx }{\\rm}"}}, "\\v{c}{\\bfx }\n"},
      {"groups in a column format stay", {{"@{\\hspace{1cm}}{\\bf }"}}, "@{\\hspace{1cm}}{\\bf }\n"},
      {"an empty line numbering", {{"\\begin{linenumbers} \\end{linenumbers}x"}}, " x\n"},
      {"negative thin spaces with tipa",
       {{"a\\!b"}},
       "a\\!{}b\n",
       [] { ThisRun().PackageFlags[PackageTipa] = Placed; }},
      {"an italic correction starting a paragraph", {{"\\/x"}}, "x\n"},
      {"an italic correction after a hard return", {{"A", "", 'h'}, {"\\/x"}}, "A\\\\\nx\n"},
      // Labels and font switches begin no paragraph: an italic correction after them would stand in
      // vertical mode. After a letter it stays.
      {"an italic correction after labels starting a paragraph",
       {{"{\\itshape A", "", 'p'}, {"\\label{a}\\label{b}\\/}B", "", 's', Open({AttrItalic})}},
       "{\\itshape A\n\\label{a}\\label{b}}B\n"},
      {"an italic correction after a bold switch", {{"{\\bfseries\\/x"}}, "{\\bfseries x\n"},
      {"an italic correction after a letter", {{"\\label{a}x\\/"}}, "\\label{a}x\\/\n"},
      // A web address may break after its slashes and points; a command's argument stays a key.
      {"a web address",
       {{"see http://www.example.org/a\\_b/c.html."}},
       "see http://\\allowbreak www.\\allowbreak example.\\allowbreak org/\\allowbreak "
       "a\\_b/\\allowbreak c.\\allowbreak html.\n"},
      {"an address in brackets, and one as an argument",
       {{"(www.a.nl) \\label{www.b.nl}"}},
       "(www.\\allowbreak a.\\allowbreak nl) \\label{www.b.nl}\n"},
      {"no address in math", {{"www.a.nl", "Q"}}, "\\begin{displaymath}\nwww.a.nl\n\\end{displaymath}\n"},
      {"a long token outside a table stays whole", {{"Error(MATDEP)"}}, "Error(MATDEP)\n"},
      // A long token of slashes may break after each of them, in any text; short ones, an italic
      // correction and a comment stay.
      {"a long token of slashes",
       {{"on (95/98/ME/NT/2000/XP). and/or 19/11/2010"}},
       "on (95/\\allowbreak 98/\\allowbreak ME/\\allowbreak NT/\\allowbreak 2000/\\allowbreak XP). and/or 19/11/2010\n"},
      // An italic correction before it does not hide the token; a slash after a line break is one.
      {"a long token of slashes after an italic correction",
       {{"{\\itshape on\\/} (95/98/ME/NT/2000/XP)\\\\/abcdefghijklmnop/q"}},
       "{\\itshape on\\/} (95/\\allowbreak 98/\\allowbreak ME/\\allowbreak NT/\\allowbreak 2000/\\allowbreak "
       "XP)\\\\/\\allowbreak abcdefghijklmnop/\\allowbreak q\n"},
      {"an italic correction and a comment",
       {{"abcdefghijklmnop\\/qrstu x % see/a/long/path/of/slashes"}},
       "abcdefghijklmnop\\/qrstu x % see/a/long/path/of/slashes\n"},
      // A run without blanks wider than the line may break after its backslashes, slashes,
      // semicolons, points and escaped "_" and "%", wherever it stands; words, short runs, runs that
      // break at their hyphens, formulas, arguments and "\verb" stay.
      {"a line of code",
       {{"reads \\{$\\tt\\backslash$colortbl;$\\tt\\backslash$red0$\\tt\\backslash$green0$\\tt\\backslash$"
         "blue0;$\\tt\\backslash$red255$\\tt\\backslash$green255$\\tt\\backslash$blue255;\\} here"}},
       "reads \\{$\\tt\\backslash$\\allowbreak colortbl;\\allowbreak $\\tt\\backslash$\\allowbreak "
       "red0$\\tt\\backslash$\\allowbreak green0$\\tt\\backslash$\\allowbreak blue0;\\allowbreak "
       "$\\tt\\backslash$\\allowbreak red255$\\tt\\backslash$\\allowbreak green255$\\tt\\backslash$"
       "\\allowbreak blue255;\\allowbreak \\} here\n"},
      {"a key of escaped signs in an italic group",
       {{"{\\itshape key HKEY\\_LOCAL\\_MACHINE\\_SOFTWARE\\_MICROSOFT\\_WINDOWS\\%1.}"}},
       "{\\itshape key HKEY\\_\\allowbreak LOCAL\\_\\allowbreak MACHINE\\_\\allowbreak SOFTWARE\\_\\allowbreak "
       "MICROSOFT\\_\\allowbreak WINDOWS\\%\\allowbreak 1.}\n"},
      {"a dotted name in a note",
       {{"a\\footnote{See org.example.application.configuration.persistence.}"}},
       "a\\footnote{See org.\\allowbreak example.\\allowbreak application.\\allowbreak configuration."
       "\\allowbreak persistence.}\n"},
      {"words, short runs, hyphens, formulas, arguments and verb stay",
       {{"Donaudampfschifffahrtsgesellschaftskapitaensmuetze e.g. file.txt "
         "state.of.the.art-configuration.file.of.an-application.server.instance "
         "$a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r.s.t.u.v$ \\label{a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r.s.t.u} "
         "\\verb|a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r.s.t.u|"}},
       "Donaudampfschifffahrtsgesellschaftskapitaensmuetze e.g. file.txt "
       "state.of.the.art-configuration.file.of.an-application.server.instance "
       "$a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r.s.t.u.v$ \\label{a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r.s.t.u} "
       "\\verb|a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r.s.t.u|\n"},
      {"no second break beside a web address's",
       {{"see http://www.example.org/a/rather/long/path/to/some/document.html"}},
       "see http://\\allowbreak www.\\allowbreak example.\\allowbreak org/\\allowbreak a/\\allowbreak "
       "rather/\\allowbreak long/\\allowbreak path/\\allowbreak to/\\allowbreak some/\\allowbreak "
       "document.\\allowbreak html\n"},
      // A long run of one sign may end a line every five signs; a short run and math stay.
      {"long runs of one sign",
       {{"============ \\_\\_\\_\\_\\_\\_\\_\\_\\_\\_ -{}-{}-{}-{}-{}-{}-{}-{}-{}-{}-{} ========="}},
       "=====\\FillBreak{}=====\\FillBreak{}== \\_\\_\\_\\_\\_\\FillBreak{}\\_\\_\\_\\_\\_ "
       "-{}-{}-{}-{}-{}\\FillBreak{}-{}-{}-{}-{}-{}\\FillBreak{}-{} =========\n"},
      {"no run breaks in math", {{"============", "Q"}}, "\\begin{displaymath}\n============\n\\end{displaymath}\n"},
      // TeX cannot read a line longer than its buffer: a long one ends at a blank, a comment and a
      // control space stay whole.
      {"a line longer than TeX reads", {{run + " y " + run + " z"}}, run + "\ny " + run + "\nz\n"},
      {"a blank run breaks at its last blank", {{run + "  y"}}, run + " \ny\n"},
      {"a long comment", {{"a %" + run + " y"}}, "a %" + run + " y\n"},
      {"a comment after an escaped backslash, not after an escaped sign",
       {{"a 5\\%org.example.application.configuration.persistence \\\\%org.example.application.configuration.x"}},
       "a 5\\%\\allowbreak org.\\allowbreak example.\\allowbreak application.\\allowbreak configuration."
       "\\allowbreak persistence \\\\%org.example.application.configuration.x\n"},
      {"a control space", {{run + "\\ y"}}, run + "\\ y\n"},
  });
}

// Records are read two lines ahead of the line written; the change begins with its own line, as a
// multiple of the font's line, and a repeated spacing is not written again.
TEST_F(SecondPassTest, LineSpacingBeginsWithItsLine) {
  EXPECT_EQ(Body({{"A"}, {"B", "l\x80\x00"s}, {"C", "l\x80\x00"s}, {"D", "l\xC0\x00"s}}),
            "A\n\\LineSpacing{1.00}B\nC\n\\LineSpacing{1.50}D\n");
}

// Damaged intermediate files give defined output, never a crash or a read out of range.
TEST_F(SecondPassTest, DamagedFilesGiveDefinedOutput) {
  struct Damaged {
    const char* name;
    std::string text;
    std::string table;
    std::string expected;
  } cases[] = {
      {"no records at all", "A\nB", "", "A\nB\n"},
      {"fewer records than lines", "A\nB\nC", "Cs\xFF"s, "\\begin{center}\nA\n\\end{center}\nB\nC\n"},
      {"more records than lines", "A", "s\xFFh\xFFP\xFF", "A\n"},
      {"a record cut short", "A\nB", "\xF0\x05\x0C", "A\nB\n"},
      {"an unknown tag", "A", "Zs\xFF", "A\n"},
      {"more tab stops than fit", "\\TAB \\TAB x", "S\x30" + std::string(96, '\x05') + "s\xFF",
       "\\hspace*{2.73cm}x\n"},
      {"a tab run far longer than the stops", "\\TAB \\TAB \\TAB \\TAB \\TAB x", Tabs({470}) + "s\xFF",
       "\\hspace*{1.00cm}x\n"},
      {"an indent whose record ends early", "A", "I\x01",
       "\\zerotestlastline\n\\begin{indenting}{0.00cm}\nA\n\\end{indenting}\n"},
      {"an empty text", "", "", ""},
  };
  for (const Damaged& c : cases) {
    ResetGlobals();
    std::string all = Convert(c.text, c.table);
    std::size_t from = all.find("\\begin{document}\n") + 17;
    EXPECT_EQ(all.substr(from), c.expected + "\\end{document}\n") << c.name;
  }
}

TEST_F(SecondPassTest, MissingStreams) {
  TempFile output;
  SecondPass(nullptr, nullptr, output.get(), nullptr, nullptr);
  std::string all = output.Contents();
  std::string end = "}\n\n\n\\begin{document}\n\\end{document}\n";
  EXPECT_EQ(all.substr(all.size() - end.size()), end);
  SecondPass(nullptr, nullptr, nullptr, nullptr, nullptr);  // no output: nothing to do
  TempFile text("A");
  TempFile second;
  SecondPass(text.get(), nullptr, second.get(), nullptr, nullptr);
  EXPECT_NE(second.Contents().find("\\begin{document}\nA\n\\end{document}\n"), std::string::npos);
}

// Every rewrite is linear in the line: a long line of a damaged document must not stall the pass.
TEST_F(SecondPassTest, LongLinesStayLinear) {
  const int n = 20000;
  std::string title = "\\section{";
  std::string tabs;
  std::string languages;
  std::string groups;
  std::string row;
  for (int i = 0; i < n; ++i) {
    title += "{\\bf {\\large x";
    tabs += "\\TAB ";
    languages += "\\selectlanguage{german} ";
    groups += "{\\bf {\\it ";
    row += "a\\penalty-10001 b&";
  }
  groups += std::string(2 * n, '}');
  std::vector<Line> lines = {{title}, {tabs + "x", Tabs({600}), 'p'}, {languages + "x"}, {groups}, {row, "B"}};
  ThisRun().LanguagesUsed.set(0);
  ThisRun().LanguagesUsed.set(8);
  EditSettings().FixSpaces = 1;
  std::string body = Body(lines);
  EXPECT_NE(body.find("\\hspace*{1.28cm}x\n"), std::string::npos);
  EXPECT_NE(body.find("\\selectlanguage{german} x\n"), std::string::npos);
  EXPECT_NE(body.find("\n\n"), std::string::npos) << "the empty groups vanish";
}

// Every cut of either file and every record byte turned into another tag still gives a document
// that ends properly; the sanitizers watch the reads.
TEST_F(SecondPassTest, MutatedFilesStillEndTheDocument) {
  std::vector<Line> lines = {{"{\\bf A\\>x", Tabs({600, 1200}) + "T", 'h'},
                             {"\\TAB b}", Indent('I', 1890, 1), 's', Open({AttrBold})},
                             {"c\\penalty-10001 d & e", "B"},
                             {"", Columns(2)},
                             {"\\section{{\\bf T}}", "C", 'P'},
                             {"%", "%!"},
                             {"\\selectlanguage{german}f", "^"}};
  const std::string text = TextOf(lines);
  const std::string table = TableOf(lines);
  auto endsDocument = [&](const std::string& t, const std::string& b) {
    ThisRun().ColumnsFlag = 3;
    std::string all = Convert(t, b);
    const std::string end = "\\end{document}\n";
    return all.size() >= end.size() && all.compare(all.size() - end.size(), end.size(), end) == 0;
  };
  for (std::size_t cut = 0; cut <= table.size(); ++cut) EXPECT_TRUE(endsDocument(text, table.substr(0, cut))) << cut;
  for (std::size_t cut = 0; cut <= text.size(); ++cut) EXPECT_TRUE(endsDocument(text.substr(0, cut), table)) << cut;
  for (std::size_t i = 0; i < table.size(); ++i) {
    for (char tag : {'\xFF', '\xF0', 'S', 'M', 'I', 'l', '\0', '\x7F'}) {
      std::string mutated = table;
      mutated[i] = tag;
      EXPECT_TRUE(endsDocument(text, mutated)) << i << " " << static_cast<int>(tag);
    }
  }
}

TEST(SecondPassLineTest, EmptyLatexLines) {
  struct Sample {
    const char* text;
    int empty;
  } cases[] = {
      {"", 1},
      {" \t{}", 1},
      {"\\/\\>\\bf\\it\\sc\\TAB {\\nobreak}", 1},
      {"\\onecolumn \\twocolumn", 1},
      {"\\onecolumnx", 0},
      {"\\clubpenalty 150 \\widowpenalty 0\\hyphenpenalty10000\\penalty-10001", 1},
      {"\\vskip 1.5cm \\vskip -2c", 1},
      {"\\vskip 1pt", 0},
      {"\\vspace{1cm}\\color{red}\\label{x}\\selectlanguage{german}", 1},
      {"\\foottext{page}\\headtext{h}\\pagenumpos{3}", 1},
      {"\\setcounter{a}{2}", 1},
      {"\\thispagestyle{empty}", 1},
      {"\\language=\\german", 1},
      // Rules, index entries, contents lines, running heads and font sizes, with nested groups.
      {"\\Xvadjust{\\rule{\\textwidth}{0.03cm}}", 1},
      {"\\index{a{\\bf b}}\\addcontentsline{toc}{section}{A {\\it B}}", 1},
      {"\\fancyhead[L]{\\bfseries A}\\fancyfoot{B}", 1},
      {"\\fontsize{12}{14}\\selectfont", 1},
      {"\\index{a}x", 0},
      {"\\vspace{1cm", 1},
      {"x", 0},
      {"\\bfseries\\itshape\\scshape", 1},
      {"\\bfseriesx", 0},
      {"\\item", 0},
      {"{\\bf A}", 0},
  };
  for (const Sample& c : cases) EXPECT_EQ(IsEmptyLatexLine(c.text), c.empty) << c.text;
  EXPECT_EQ(IsEmptyLatexLine(nullptr), 1);
}

// The commands a line holds decide which rewrites run: one missed is a rewrite lost. A backslash
// pairs with the one after it, as LaTeX reads them.
TEST(SecondPassLineTest, CommandsOfALine) {
  struct Sample {
    const char* text;
    std::vector<LineCommand> held;
  } cases[] = {
      {"", {}},
      {"\\", {}},
      {"P\\v{r}\\'{\\i}li\\v{s} k\\r{u}", {CommandTabbingMark}},
      {"a\\!b", {CommandNegativeSpace}},
      {"\\`a\\=b\\-c", {CommandTabbingMark}},
      {"\\selectlanguage{german}x", {CommandSelectLanguage}},
      {"a\\\\selectlanguage{german}", {}},
      {"a\\\\\\selectlanguage{german}", {CommandSelectLanguage}},
      {"\\selectlanguage", {}},
      {"\\TAB x", {CommandTab}},
      {"\\\\TAB x \\TABLE", {CommandTab}},
      {"\\\\TAB", {}},
      {"x \\subsubsection{A}", {CommandTitle}},
      {"\\part{A}", {CommandTitle}},
      {"\\chapter{A}", {CommandTitle}},
      {"\\subparagraph{A}", {CommandTitle}},
      {"\\partial \\paragraph \\section*{A}", {}},
      {"\\begin{linenumbers} \\end{linenumbers}", {CommandEndLineNumbers}},
      {"\\end{itemize}", {}},
      {"a\\newline b", {CommandCellBreak}},
      {"{\\bf \\selectlanguage{a}\\TAB \\section{x}\\newline}",
       {CommandSwitchGroup, CommandSelectLanguage, CommandTab, CommandTitle, CommandCellBreak}},
      // Only the group of a whole switch may be empty; an accent's group of a dotless i is none.
      {"a{\\it}b", {CommandSwitchGroup}},
      {"\\{\\LARGE  }", {CommandSwitchGroup}},
      {"\\'{\\i}{\\bfseries }{\\bfx }{\\rmfamily}\\bf", {CommandTabbingMark}},
      // A pair may stand across a block of sixteen bytes, and the line may end in a lone backslash.
      {"0123456789abcde\\\\TAB x", {}},
      {"0123456789abcd\\\\\\TAB x", {CommandTab}},
      {"0123456789abcdef\\!", {CommandNegativeSpace}},
      {"0123456789abcde\\", {}},
      {"0123456789abcdefghijklmnopqrstu\\\\\\\\\\newline", {CommandCellBreak}},
  };
  const LineCommand all[] = {CommandNegativeSpace, CommandSelectLanguage, CommandTab,
                             CommandTabbingMark,   CommandTitle,          CommandEndLineNumbers,
                             CommandCellBreak,     CommandSwitchGroup};
  for (const Sample& c : cases) {
    const LineCommands found{DynString(c.text)};
    for (LineCommand command : all)
      EXPECT_EQ(found.Holds(command), std::ranges::find(c.held, command) != c.held.end()) << c.text << " " << command;
  }
}

// A run of signs is found wherever it begins and whatever its signs are made of: one of ten signs
// breaks, one of nine does not, and a run among words of the same bytes is still found.
TEST(SecondPassLineTest, SignRunsAnywhereInTheLine) {
  for (const std::string sign : {"=", "\\_", "-{}", "/"}) {
    for (std::size_t offset = 0; offset <= 12; ++offset) {
      for (const std::string before : {"a", "{}"}) {
        for (int count : {9, 10}) {
          std::string line;
          for (std::size_t i = 0; i < offset; ++i) line += before[i % before.size()];
          for (int i = 0; i < count; ++i) line += sign;
          DynString text((line + " b").c_str());
          EXPECT_EQ(AllowSignRunBreaks(text), count >= 10) << line;
          EXPECT_EQ(SafeStrStr(text.Text(), "\\FillBreak{}") != nullptr, count >= 10) << line;
        }
      }
    }
  }
}

// A run without blanks long enough to need breaks is found wherever it stands, the line taken many
// bytes at a time: one of 40 bytes takes breaks, one of 39 none, at every place of a long line or a
// short one, and at its end.
TEST(SecondPassLineTest, WideRunsAnywhereInTheLine) {
  for (const std::size_t length : {std::size_t{39}, std::size_t{40}}) {
    std::string run;
    while (run.size() < length) run += run.size() % 4 == 3 ? '/' : 'a';
    for (std::size_t offset = 0; offset < 140; ++offset) {
      for (const std::size_t after : {std::size_t{0}, std::size_t{2}, std::size_t{90}}) {
        std::string line;
        while (line.size() < offset) line += line.size() % 3 == 2 ? ' ' : 'w';
        if (!line.empty()) line.back() = ' ';
        line += run;
        for (std::size_t i = 0; i < after; ++i) line += i % 3 == 0 ? ' ' : 'z';
        DynString text(line.c_str());
        EXPECT_EQ(AllowWideRunBreaks(text), length >= 40) << line;
      }
    }
  }
}

// An italic correction is written only where TeX stands in a paragraph (or a line, a cell) that
// has set something since it began: after a blank line, an environment's begin or end, a title, a
// cell's or a line's break there is no letter for it to correct, and between paragraphs LaTeX stops
// at it. A comment line ends no paragraph; formulas, letters and commands that print set something.
TEST(SecondPassLineTest, ItalicCorrectionsStandOnlyInAParagraph) {
  struct Sample {
    std::vector<std::string> written;
    const char* kept;
  } cases[] = {
      {{"{\\itshape fait.\n", "\n", "\\/}"}, "{\\itshape fait.\n\n}"},
      {{"x\n", " \t\n", "\\/y"}, "x\n \t\ny"},
      {{"{\\itshape fait.\n", "\\/}"}, "{\\itshape fait.\n\\/}"},
      {{"a%\n", "\\/"}, "a%\n\\/"},
      {{"x\n\\begin{flushright}\n", "{\\itshape {} \\/}\n"}, "x\n\\begin{flushright}\n{\\itshape {} }\n"},
      {{"x\\end{center}\\/"}, "x\\end{center}"},
      {{"\\begin{tabular}{p{3cm}l}\n", "\\label{a}{\\large \\/}& {\\itshape y\\/}"},
       "\\begin{tabular}{p{3cm}l}\n\\label{a}{\\large }& {\\itshape y\\/}"},
      {{"x & {\\itshape \\/} & y\\/"}, "x & {\\itshape } & y\\/"},
      {{"a\\\\\n", "\\/b"}, "a\\\\\nb"},
      {{"\\section{Title}\n", "\\/"}, "\\section{Title}\n"},
      {{"\\item[x] {\\itshape \\/}"}, "\\item[x] {\\itshape }"},
      {{"\\textcolor{red}{\\/x\\/}"}, "\\textcolor{red}{x\\/}"},
      {{"\\uline{\\bigskip\\/}$x$\\/"}, "\\uline{\\bigskip}$x$\\/"},
      {{"\\vspace{1cm}\\mbox{}\\/"}, "\\vspace{1cm}\\mbox{}\\/"},
  };
  for (const Sample& c : cases) {
    ParagraphTracker tracker;
    std::string kept, scratch;
    for (const std::string& text : c.written) kept += tracker.Follow(text, scratch);
    EXPECT_EQ(kept, c.kept) << c.written.front();
  }
}

// Inside a paragraph the text is passed over many bytes at a time: wherever a break, a cell's end or
// a command that ends the paragraph stands among them, the correction after it is still left out, and
// an escaped sign or a command that sets something leaves the one after it in place.
TEST(SecondPassLineTest, ItalicCorrectionsAfterBreaksAnywhereInALongLine) {
  struct Sample {
    const char* between;
    bool kept;
  } cases[] = {
      {"\\\\", false}, {"&", false},        {"\\par ", false},     {"\n\n", false}, {"\\item ", false},
      {"\\end{center}", false}, {"\\%", true}, {"\\&", true}, {"\\hspace{1cm}", true}, {"\\'{e}", true},
      {"\\bfseries ", true}, {"\\i ", true},
  };
  for (const Sample& c : cases) {
    for (std::size_t offset = 0; offset < 40; ++offset) {
      std::string text = "x";
      for (std::size_t i = 0; i < offset; ++i) text += i % 5 == 4 ? "\\'e" : "a";
      text += c.between;
      text += "\\/y";
      ParagraphTracker tracker;
      std::string scratch;
      const std::string kept(tracker.Follow(text, scratch));
      EXPECT_EQ(kept.find("\\/") != std::string::npos, c.kept) << text;
    }
  }
}

// Of two blanks in a row the second is tied, of three the middle one, wherever they stand in a line.
TEST(SecondPassLineTest, BlankRunsAreTiedAnywhereInALine) {
  for (std::size_t offset = 1; offset < 40; ++offset) {
    for (std::size_t blanks = 1; blanks <= 5; ++blanks) {
      const std::string line = std::string(offset, 'a') + std::string(blanks, ' ') + "b";
      std::string expected = line;
      for (std::size_t j = 1; j + 1 < expected.size(); ++j)
        if (expected[j] == ' ' && expected[j + 1] == ' ') expected[j + 1] = '~';
      DynString text(line.c_str());
      EXPECT_EQ(TieSpaceRuns(text), blanks > 1) << line;
      EXPECT_EQ(std::string(text.Text()), expected) << line;
    }
  }
}

// After Arabic's environment, which sets paragraphs of its own, TeX stands between paragraphs, where
// a hard return's "\\\\" stops LaTeX; blanks, braces and comments after it leave it there.
TEST(SecondPassLineTest, AnArabicEnvironmentEndsItsParagraph) {
  struct Sample {
    std::vector<std::string> written;
    bool between;
  } cases[] = {
      {{"\\begin{RLtext}slAm\\end{RLtext}"}, true},
      {{"{\\bfseries \\begin{RLtext}x\\end{RLtext}} ", "%c\n"}, true},
      {{"\\begin{RLtext}x\\end{RLtext}\\rm y"}, false},
      {{"\\begin{RLtext}x\\end{RLtext}", "y"}, false},
      {{"x\\end{center}"}, false},
      {{"\\begin{cjhebrew}+slwM\\end{cjhebrew}"}, false},
  };
  for (const Sample& c : cases) {
    ParagraphTracker tracker;
    std::string scratch;
    for (const std::string& text : c.written) tracker.Follow(text, scratch);
    EXPECT_EQ(tracker.AfterParagraphEnvironment(), c.between) << c.written.front();
  }
}

TEST(SecondPassLineTest, HeadingOnlyLines) {
  struct Sample {
    const char* text;
    int heading;
  } cases[] = {
      {"", 1},
      {" } ", 1},
      {"\\section{A {\\bf B}} \\subsection{C}", 1},
      {"\\tableofcontents", 1},
      {"\\section{A", 1},
      {"\\section{A}x", 0},
      {"\\subsubsection{A}", 0},
      {"text", 0},
  };
  for (const Sample& c : cases) EXPECT_EQ(IsHeadingOnlyLine(c.text), c.heading) << c.text;
}

}  // namespace
