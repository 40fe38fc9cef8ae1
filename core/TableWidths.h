#pragma once
// The widths of a table's paragraph columns. A document that gives no column widths (an HTML or
// AbiWord table without width attributes, an RTF row without edges) leaves them to its text: each
// column wants room for the longest line of its cells and cannot do with less than its widest
// word. The table then takes its text's width or the line's, whichever is less, shared out as a
// browser shares a line among the columns of an automatic table. A column of the document's own
// width that is narrower than its widest word is widened where the table has room to spare.
//
// The text is measured in pass 1, before LaTeX sets it, so the widths are estimates: each letter
// counts by the class of its shape at the document's size, somewhat generously, so that a word that
// fits by the estimate fits on the page.
#include <span>
#include <string_view>
#include <vector>

// Millimetres of text.
struct TextMeasure {
  float longestLine = 0;  // the longest of its lines, unbroken
  float widestWord = 0;   // the widest of its words, which a line cannot break
  float widestPicture = 0;  // the widest of its pictures, which \FitWidth narrows to the column
};

// The width of the LaTeX text of a cell: commands and braces take none, a line break
// ("\\", "\newline", "\par") starts a new line, a word ends where the line may break inside it (after
// a hyphen, and in a cell after "(" and an escaped "%" or "_"), the arguments of commands that set no words
// ("\label{...}", "\begin{...}", a footnote's text, a header met in the cell) are left out, a comment
// runs to its line's end; the words and lines of a list's items count with the list's indent. A
// picture of a given width ("\includegraphics[width=...]", "\epsfig{...,width=...}",
// "\resizebox{...}") stands in its line as a word of that width; one sized by the line takes none.
TextMeasure MeasureCellText(std::string_view latex);

// The line a table may fill, in millimetres: the text width of the page the preamble sets.
constexpr float NominalLineWidth = 126.0f;
// What each column adds around its text: the space on both sides of a cell.
constexpr float ColumnPadding = 4.2f;

// The widths (millimetres, padding included) for columns whose document width is given (above 0)
// or not (0), from what their cells hold. Every width comes out above 0.
std::vector<float> FitColumnWidths(std::span<const float> given, std::span<const TextMeasure> text,
                                   float lineWidth = NominalLineWidth);

// Fits the widths of a table whose document widths are only hints (padding included) to the line,
// as a browser does: a column narrower than its widest word or picture widens, and a table wider than
// the line narrows to it, both taking the room from what the columns hold beyond their widest words
// and pictures. Pictures then narrow before words do, since a picture is set no wider than its
// column; where the widest words alone are wider than the line, each column keeps its widest word.
void FitWordsToLine(std::span<float> widths, std::span<const TextMeasure> text, float lineWidth = NominalLineWidth);
