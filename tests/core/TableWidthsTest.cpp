#include "core/TableWidths.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace {

// The width of text by the same estimate, for the expectations.
float Width(std::string_view text) { return MeasureCellText(text).longestLine; }

TEST(TableWidthsTest, CellTextIsMeasuredByWhatItSets) {
  struct Case {
    const char* name;
    const char* latex;
    const char* sameLine;  // the text whose line is as long
    const char* sameWord;  // the text whose widest word is as wide
  } cases[] = {
      {"words", "two words", "two words", "words"},
      {"commands and braces set nothing", "{\\bfseries two} \\textit{words}", "two words", "words"},
      {"a line break starts a line", "short \\newline longer line \\\\ x", "longer line", "longer"},
      {"arguments that set no words", "a\\label{very-long-label-name}\\footnote{a long footnote text} b", "a b", "a"},
      {"a comment runs to its line's end", "a%ignored words\n b", "a b", "a"},
      {"escaped signs are letters", "50\\# off", "50# off", "50#"},
      {"a long token breaks after its marks", "x\\%folder\\_path(long)-name", "x#folder_path(long)-name", "folder_"},
      {"a run breaks where the text allows it", "org.example.application.\\FillBreak{}Builder",
       "org.example.application.Builder", "org.example.application."},
      {"a nested column format is no text", "\\multicolumn{2}{p{\\TableColumn{0.5}{3cm}{2\\tabcolsep}}}{ab}", "ab",
       "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextMeasure measure = MeasureCellText(c.latex);
    EXPECT_FLOAT_EQ(measure.longestLine, Width(c.sameLine));
    EXPECT_FLOAT_EQ(measure.widestWord, MeasureCellText(c.sameWord).widestWord);
  }
  // Capitals are wider than small letters; an empty cell has no width.
  EXPECT_GT(Width("WORD"), Width("word"));
  EXPECT_EQ(Width(""), 0.0f);
}

// An item's text stands in by its list's indent, a nested list's by both: its words and lines need
// that much more of the column. A header met in a cell is set on the page, not in the cell.
TEST(TableWidthsTest, ListItemsAndHeadersAreMeasuredWhereTheyStand) {
  const float first = 9.7f, second = 8.5f;
  struct Case {
    const char* name;
    const char* latex;
    float indent;  // of the word "word", in millimetres
  } cases[] = {
      {"an item", "\\vbox{\\begin{itemize}\\item word\\end{itemize}}", first},
      {"a numbered item", "\\begin{enumerate}\\item word\\end{enumerate}", first},
      {"an item of a nested list",
       "\\begin{enumerate}\\item a\\begin{itemize}\\item word\\end{itemize}\\end{enumerate}", first + second},
      {"after the list", "\\begin{itemize}\\end{itemize}word", 0},
      {"a header", "word\\headtext{\\allpages}{Running head text}", 0},
      {"a footer under fancyhdr", "word\\GlobalHeadFoot{\\fancyfoot{} \\fancyfoot[L]{Running foot text}}", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextMeasure measure = MeasureCellText(c.latex);
    EXPECT_NEAR(measure.widestWord, c.indent + Width("word"), 0.01f);
    EXPECT_NEAR(measure.longestLine, c.indent + Width("word"), 0.01f);
  }
}

// A picture of a given width is a box of that width in its line, apart from the words beside it; one
// sized by the line asks for no width.
TEST(TableWidthsTest, PicturesAreMeasuredByTheirWidths) {
  struct Case {
    const char* latex;
    float picture;  // millimetres
  } cases[] = {
      {"\\InlinePicture{\\includegraphics[width=\\FitWidth{3.33cm}]{\\FigDir/a.eps}}", 33.3f},
      {"\\includegraphics[width=72pt]{a.eps}", 25.4f},
      {"\\epsfig{file=\\FigDir/a.eps,width=\\FitWidth{2.00cm}}", 20},
      {"\\resizebox{\\FitWidth{1.50cm}}{!}{\\includegraphics{\\FigDir/a.eps}}", 15},
      {"\\FitPicture{\\FitWidth{1.50cm}}{\\includegraphics{\\FigDir/a.eps}}", 15},
      {"\\FitPicture{!}{\\includegraphics{\\FigDir/a.eps}}", 0},
      {"\\includegraphics[width=0.50\\linewidth]{a.eps}", 0},
      {"\\includegraphics{a.eps}", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.latex);
    const TextMeasure measure = MeasureCellText(std::string("word ") + c.latex);
    EXPECT_NEAR(measure.widestPicture, c.picture, 0.01f);
    EXPECT_FLOAT_EQ(measure.widestWord, Width("word"));
    EXPECT_NEAR(measure.longestLine, Width("word") + (c.picture > 0 ? c.picture + Width("a b") - Width("ab") : 0), 0.01f);
  }
}

TEST(TableWidthsTest, ColumnsShareTheLineAsTheirTextAsks) {
  const TextMeasure shortText{20, 10};
  const TextMeasure longText{400, 15};
  const TextMeasure longWord{30, 30};
  struct Case {
    const char* name;
    std::vector<float> given;
    std::vector<TextMeasure> text;
    std::vector<float> expected;
  } cases[] = {
      {"text narrower than the line: as wide as it", {0, 0}, {shortText, shortText},
       {20 + ColumnPadding, 20 + ColumnPadding}},
      // The long column takes what the short one leaves of the line, never less than its widest word.
      {"text wider than the line: the rest to the longer", {0, 0}, {shortText, longText},
       {20 + ColumnPadding, 126 - 20 - ColumnPadding}},
      {"words wider than the line: each its widest word", {0, 0}, {TextMeasure{200, 100}, TextMeasure{200, 100}},
       {100 + ColumnPadding, 100 + ColumnPadding}},
      {"the document's widths stand", {30, 40}, {shortText, shortText}, {30, 40}},
      {"a word wider than its column widens it where the line has room", {10, 40}, {longWord, shortText},
       {30 + ColumnPadding, 40}},
      {"... as far as the line has room", {10, 110}, {longWord, shortText}, {16, 110}},
      {"no room: the document's widths", {10, 130}, {longWord, shortText}, {10, 130}},
      {"given and shared together", {60, 0}, {shortText, longText}, {60, 66}},
      {"an empty column keeps a little room", {0}, {TextMeasure{}}, {ColumnPadding + 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> widths = FitColumnWidths(c.given, c.text);
    ASSERT_EQ(widths.size(), c.expected.size());
    for (std::size_t i = 0; i < widths.size(); ++i) EXPECT_NEAR(widths[i], c.expected[i], 0.01f) << i;
  }
}

// A table whose document widths are hints: its words fit their columns and the table the line,
// the room coming from what columns hold beyond their widest words. Widths of 10 and 30 are those of
// the words 5.8 and 25.8 wide with their padding.
TEST(TableWidthsTest, WordsFitTheirColumnsAndTheTableTheLine) {
  const float word10 = 10 - ColumnPadding;
  const float word30 = 30 - ColumnPadding;
  struct Case {
    const char* name;
    std::vector<float> widths;
    std::vector<float> words;
    std::vector<float> expected;
    std::vector<float> pictures = {};
  } cases[] = {
      {"words and table fit: the widths stand", {30, 40}, {word10, word10}, {30, 40}},
      {"a word wider than its column widens it", {10, 40}, {word30, word10}, {30, 40}},
      {"... taking the room of the others where the line has none", {10, 116}, {word30, word10}, {30, 96}},
      // 200 wide, 74 too many: each column gives up 74/160 of what it holds beyond its widest word
      {"a table wider than the line narrows to it", {100, 100}, {word10, word30},
       {10 + 90 * 86 / 160.0f, 30 + 70 * 86 / 160.0f}},
      {"words wider than the line: each its widest word", {100, 10}, {90, 90}, {90 + ColumnPadding, 90 + ColumnPadding}},
      {"an empty column keeps its padding", {1}, {0}, {ColumnPadding}},
      {"a picture wider than its column widens it", {10, 40}, {word10, word10}, {30, 40}, {word30, 0}},
      // 168.4 wide, 42.4 too many: the picture gives up what it holds beyond its least width (3)
      {"pictures narrow before words", {10, 10}, {0, 60}, {126 - 60 - ColumnPadding, 60 + ColumnPadding}, {100, 0}},
      {"words fill the line: a picture keeps its least width", {10, 10}, {0, 130}, {3 + ColumnPadding, 130 + ColumnPadding},
       {100, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TextMeasure> text;
    for (std::size_t i = 0; i < c.words.size(); ++i)
      text.push_back(TextMeasure{c.words[i], c.words[i], i < c.pictures.size() ? c.pictures[i] : 0.0f});
    std::vector<float> widths = c.widths;
    FitWordsToLine(widths, text);
    ASSERT_EQ(widths.size(), c.expected.size());
    for (std::size_t i = 0; i < widths.size(); ++i) EXPECT_NEAR(widths[i], c.expected[i], 0.01f) << i;
  }
}

}  // namespace
