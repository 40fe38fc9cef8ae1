/*
 * Checks how box descriptors are reset and which LaTeX wraps a box. The second test follows the
 * order the code needs: Placement and SizeMode first, then InitBoxDescriptor, then the remaining
 * fields, then BeginFloatBox and EndFloatBox with the same descriptor. The output goes through the
 * reader's TextStream into a TempFile.
 */
#include "core/Floats.h"

#include <gtest/gtest.h>

#include <string>

#include "core/DocumentReader.h"
#include "core/Settings.h"
#include "tests/support/TempFile.h"

namespace {

// Only carries the TextStream that the float functions write to; its first pass reads nothing, and
// no test here calls it.
class TestReader : public DocumentReader {
 public:
  int ConvertFirstPass() override { return 0; }
};

// The fields are filled beforehand with values unlike the defaults, so that one the reset skips
// shows up.
TEST(FloatsTest, InitKeepsOnlyPlacementAndSizeMode) {
  BoxDescriptor box;
  box.Placement = BoxInline;
  box.SizeMode = BoxTextWidth;
  box.ContentKind = BoxHoldsPicture;
  box.BoxKind = BoxTable;
  box.Width = 45.0f;
  box.ScaleX = box.ScaleY = -2.0f;
  box.Rotation = 90;
  box.CaptionLength = 12;
  box.CaptionPosition = 1000;
  box.Embedded = BoxDataWpg6;
  box.DataStart = 2000;
  box.DataLength = 3000;
  InitBoxDescriptor(box);
  EXPECT_EQ(box.Placement, BoxInline);
  EXPECT_EQ(box.SizeMode, BoxTextWidth);
  EXPECT_EQ(box.ContentKind, 0);
  EXPECT_EQ(box.BoxKind, BoxOther);
  EXPECT_EQ(box.Width, -1.0f);
  EXPECT_EQ(box.ScaleX, 1.0f);
  EXPECT_EQ(box.ScaleY, 1.0f);
  EXPECT_EQ(box.Rotation, 0);
  EXPECT_EQ(box.CaptionLength, 0);
  EXPECT_EQ(box.CaptionPosition, 0u);
  EXPECT_EQ(box.Embedded, BoxDataInFile);
  EXPECT_EQ(box.DataStart, 0u);
  EXPECT_EQ(box.DataLength, 0u);
}

TEST(FloatsTest, OpeningsAndClosingsMatch) {
  // Width is in millimetres and printed in centimetres: 45.0 becomes 4.50cm. Only a figure or
  // table environment returns 1. Box kinds 5 and 9 are treated like BoxOther.
  struct Case {
    u8 boxKind;
    u8 placement;
    u8 sizeMode;
    u8 content;
    float width;
    const char* begin;
    u8 floated;
    const char* end;
  } cases[] = {
      {BoxFigure, 0, 0, 0, -1.0f, "\\begin{figure}[htbp]", 1, "\\end{figure}"},
      {BoxFigure, 7, 0, BoxHoldsPicture, 30.0f, "\\begin{figure}[htbp]", 1, "\\end{figure}"},
      {BoxTable, BoxOwnPage, 0, BoxHoldsText, 30.0f, "\\begin{table}[p]", 1, "\\end{table}"},
      {BoxFigure, BoxOwnPage, BoxTextWidth, BoxHoldsPicture, 30.0f, "\\begin{figure}[p]", 1, "\\end{figure}"},
      {BoxTable, BoxInline, 0, BoxHoldsText, 45.0f, "\\makebox[\\FitWidth{4.50cm}]{", 0, "}"},
      {BoxFigure, BoxInline, BoxTextWidth, BoxHoldsEquation, 123.4f, "\\makebox[\\FitWidth{12.34cm}]{", 0, "}"},
      {BoxFigure, BoxInline, 0, BoxHoldsPicture, 45.0f, "%", 0, "%"},
      {BoxOther, BoxInline, 0, BoxHoldsPicture, 45.0f, "%", 0, "%"},
      {5, 0, 0, BoxHoldsPicture, 45.0f, "%", 0, "%"},
      {BoxOther, 0, BoxTextWidth, BoxHoldsText, 45.0f, "\\begin{minipage}{\\linewidth}", 0, "\\end{minipage}"},
      {BoxOther, BoxOwnPage, 0, BoxHoldsText, 45.0f, "\\begin{minipage}{\\FitWidth{4.50cm}}", 0, "\\end{minipage}"},
      {9, BoxInline, 0, BoxHoldsEquation, 5.0f, "\\begin{minipage}{\\FitWidth{0.50cm}}", 0, "\\end{minipage}"},
  };
  for (const Case& c : cases) {
    TempFile text;
    TestReader reader;
    reader.TextStream = text.get();
    BoxDescriptor box;
    box.Placement = c.placement;
    box.SizeMode = c.sizeMode;
    // The reset keeps the two fields set above but would wipe kind, content and width, so those
    // have to follow it.
    InitBoxDescriptor(box);
    box.BoxKind = c.boxKind;
    box.ContentKind = c.content;
    box.Width = c.width;
    EXPECT_EQ(BeginFloatBox(reader, box), c.floated) << c.begin;
    EXPECT_EQ(text.Contents(), c.begin);
    EndFloatBox(reader, box);
    // The stream now holds both halves, so the closing is checked as what follows the opening.
    EXPECT_EQ(text.Contents(), std::string(c.begin) + c.end);
  }
}

}  // namespace
