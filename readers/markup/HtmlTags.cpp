/*
 * Turns HTML tag names into an action and a sub-code, with one table for start tags and one for
 * end tags. HtmlReader::Classify hands both tables to TagAction, and the resulting pair selects
 * the branch taken in HtmlReader::Perform. The tables have to agree with each other and with the
 * reader, which runs some elements from their start tag until the action and sub-code of their end
 * turn up.
 */
#include "readers/markup/HtmlTags.h"

#include "core/AttributeStack.h"

namespace {

// Names upper-cased.
constexpr MarkupTagRow StartRows[] = {
    {"B", ActAttributeOn, AttrBold},
    {"BIG", ActAttributeOn, AttrLarge},
    {"BR", ActLineBreak, 0},
    {"CENTER", ActJustify, 0x82},
    {"DD", ActIndentStart, 0},
    {"H1", ActHeadingStart, 1},
    {"H2", ActHeadingStart, 2},
    {"H3", ActHeadingStart, 3},
    {"H4", ActHeadingStart, 4},
    {"H5", ActHeadingStart, 5},
    {"H6", ActHeadingStart, 6},
    {"HR", ActRule, 0},
    {"HTML", ActHtmlStart, 0},
    {"I", ActAttributeOn, AttrItalic},
    {"IMG", ActImage, 0},
    {"LI", ActList, ItemStart},
    {"META", ActMeta, 0},
    {"OL", ActList, NumbersStart},
    {"P", ActParagraphStart, 0},
    {"PRE", ActKeptLines, 0},
    {"S", ActAttributeOn, AttrStrikeout},
    {"SMALL", ActAttributeOn, AttrSmall},
    {"SCRIPT", ActScript, 0},
    {"STRONG", ActAttributeOn, AttrBold},
    {"STRIKE", ActAttributeOn, AttrStrikeout},
    {"STYLE", ActStyle, 0},
    {"SUB", ActAttributeOn, AttrSubscript},
    {"SUP", ActAttributeOn, AttrSuperscript},
    {"SVG", ActSvg, 0},
    {"TABLE", ActTable, TableStart},
    {"TD", ActTable, CellStart},
    {"TH", ActTable, HeaderStart},
    {"TITLE", ActTitleStart, 0},
    {"TR", ActTable, RowStart},
    {"TT", ActAttributeOn, AttrTypewriter},
    {"U", ActAttributeOn, AttrUnderline},
    {"UL", ActList, BulletsStart},
};

// PRE, SCRIPT, STYLE and SVG use one action in both tables: sub-code 0 is the start, and 1 is the
// end that the reader waits for, as in SkipTo(ActSvg, 1). DL has a row only here, with the action
// of DD, so that the end of the list also covers a last DD without an end tag.
constexpr MarkupTagRow EndRows[] = {
    {"B", ActAttributeOff, AttrBold},
    {"BIG", ActAttributeOff, AttrLarge},
    {"CENTER", ActJustify, 0x81},
    {"DD", ActIndentEnd, 0},
    {"DL", ActIndentEnd, 0},
    {"H1", ActHeadingEnd, 1},
    {"H2", ActHeadingEnd, 2},
    {"H3", ActHeadingEnd, 3},
    {"H4", ActHeadingEnd, 4},
    {"H5", ActHeadingEnd, 5},
    {"H6", ActHeadingEnd, 6},
    {"LI", ActList, ItemEnd},
    {"I", ActAttributeOff, AttrItalic},
    {"OL", ActList, NumbersEnd},
    {"P", ActParagraphEnd, 0},
    {"PRE", ActKeptLines, 1},
    {"S", ActAttributeOff, AttrStrikeout},
    {"SMALL", ActAttributeOff, AttrSmall},
    {"SCRIPT", ActScript, 1},
    {"STRONG", ActAttributeOff, AttrBold},
    {"STRIKE", ActAttributeOff, AttrStrikeout},
    {"STYLE", ActStyle, 1},
    {"SUB", ActAttributeOff, AttrSubscript},
    {"SUP", ActAttributeOff, AttrSuperscript},
    {"SVG", ActSvg, 1},
    {"TABLE", ActTable, TableEnd},
    {"TD", ActTable, CellEnd},
    {"TH", ActTable, HeaderEnd},
    {"TITLE", ActTitleEnd, 0},
    {"TR", ActTable, RowEnd},
    {"TT", ActAttributeOff, AttrTypewriter},
    {"U", ActAttributeOff, AttrUnderline},
    {"UL", ActList, BulletsEnd},
};

}  // namespace

// The extern declarations in the header give both tables external linkage; without them a
// constexpr at namespace scope is local to its file, and HtmlReader.cpp would not link.
constexpr MarkupTagTable HtmlStartTags(StartRows);
constexpr MarkupTagTable HtmlEndTags(EndRows);
