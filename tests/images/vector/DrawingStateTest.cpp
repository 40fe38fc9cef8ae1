/*
 * Exercises the drawing state that exports carry along: attribute objects are applied to a
 * PsState, which records what differs in its Dirty bits, and the pen writer turns the marked
 * settings into PostScript and clears their marks. Palettes and brushes are shared between states
 * by usage counts, so copying or destroying a state moves those counts. The remaining tests
 * compare exact text for dashes, font selection and placements, so a changed number format fails
 * them.
 */
#include "images/vector/DrawingState.h"

#include <gtest/gtest.h>

#include "images/vector/PsExport.h"

namespace {

TEST(DrawingState, LineAttributesMarkOnlyWhatChanged) {
  PsState state;
  state.LineWidth = 2.0f;
  LineAttributes unset;  // width -1: not set
  // A LineAttributes starts with another style than a fresh state, as the style bit further down
  // shows. Style 0 matches the state, so Dirty can stay 0.
  unset.LineStyle = 0;
  unset.ApplyTo(&state);
  EXPECT_EQ(state.LineWidth, 2.0f);
  EXPECT_EQ(state.Dirty, 0);

  LineAttributes thin;
  // Zero is a real width and replaces 2; a negative one leaves the state's width alone.
  thin.Width = 0.0f;
  thin.LineCap = 1;
  thin.PenColour = {255, 0, 0};
  thin.ApplyTo(&state);
  EXPECT_EQ(state.LineWidth, 0.0f);
  EXPECT_EQ(state.Dirty, PsDirtyLineWidth | PsDirtyLineStyle | PsDirtyLineCap | PsDirtyPenColour);
  thin.ApplyTo(nullptr);  // nothing happens
}

TEST(DrawingState, FillStyleAloneSetsNoDirtyBit) {
  PsState state;
  FillAttributes fill(state);
  fill.FillStyle = 8;
  fill.ApplyTo(&state);
  EXPECT_EQ(state.FillStyle, 8);
  EXPECT_EQ(state.Dirty, 0);
  fill.Foreground = {1, 2, 3};
  fill.ApplyTo(&state);
  EXPECT_EQ(state.Dirty, PsDirtyFillColour);
}

TEST(DrawingState, CopiesSharePaletteAndBrushByUsageCount) {
  APalette* palette = BuildPalette(4, 8);
  Raster2DBase* brush = MakeRaster2D(2, 2, 1);
  {
    PsState state;
    state.AttachPalette(palette);
    state.FontName = "Times-Roman";
    BrushRasterAttribute brushAttribute(brush, palette);
    brushAttribute.ApplyTo(&state);
    // One use is held by the state and one by brushAttribute. Each further state adds one to both
    // counts, which gives 4 inside the inner block.
    EXPECT_EQ(palette->UsageCount, 2);
    EXPECT_EQ(brush->UsageCount, 2);
    {
      PsState copy(state);
      EXPECT_EQ(palette->UsageCount, 3);
      EXPECT_STREQ(copy.FontName.Text(), "Times-Roman");
      PsState assigned;
      assigned = copy;
      EXPECT_EQ(palette->UsageCount, 4);
      EXPECT_EQ(brush->UsageCount, 4);
    }
    ++palette->UsageCount;  // keep it beyond the states for the check below
    ++brush->UsageCount;
  }
  EXPECT_EQ(palette->UsageCount, 1);
  EXPECT_EQ(brush->UsageCount, 1);
  // The counts started at 0 and only the manual increment is left, so no state refers to these
  // objects any more when they are deleted.
  delete palette;
  delete brush;
}

TEST(DrawingState, FontAttributesCarryTheFontButNotTheExtraFloat) {
  PsState state;
  state.FontNumber = 3;
  state.FontSize = 12.5f;
  state.FontExtra = 7.0f;
  state.FontWeight = 700;
  state.Italic = 1;
  const FontAttributes font(state);
  PsState other;
  font.ApplyTo(&other);
  EXPECT_EQ(other.FontNumber, 3);
  EXPECT_EQ(other.FontSize, 12.5f);
  EXPECT_EQ(other.FontExtra, 0.0f);
  EXPECT_EQ(other.FontWeight, 700);
  EXPECT_EQ(other.Dirty, 0);
  EXPECT_EQ(font.TypeId(), 0);
  EXPECT_EQ(LineAttributes().TypeId(), 1);
  EXPECT_EQ(FillAttributes().TypeId(), 2);
}

TEST(DrawingState, PenSettingsAreWrittenInOrderOnce) {
  PsState state;
  state.PenColour = {255, 128, 0};
  state.LineStyle = 2;
  state.LineCap = 1;
  state.LineJoin = 2;
  state.LineWidth = 0.5f;
  // Every bit is set, including ones the pen writer does not handle; those must survive the call.
  state.Dirty = 0xFF;
  DynString out;
  PsWritePenSettings(out, state);
  EXPECT_STREQ(out.Text(), "\n1 0.5 0 setrgbcolor\n[12 4]0 setdash\n1 setlinecap\n2 setlinejoin\n0.50 setlinewidth");
  EXPECT_EQ(state.Dirty, PsDirtyFillColour | 0xC0);
  out.Erase();
  PsWritePenSettings(out, state);
  EXPECT_TRUE(out.IsEmpty());
}

TEST(DrawingState, DashPatternsByLineStyle) {
  const struct {
    u8 style;
    const char* dash;
  } cases[] = {{0, "\n[]0"},  {1, "\n[]0"},  {3, "\n[2 2]0"}, {13, "\n[8 2 4 2]0"}, {19, "\n[1 2 1 2 1 5]0"},
               {20, "\n[]0"}, {255, "\n[]0"}};
  for (const auto& c : cases) EXPECT_STREQ(PsDashPattern(c.style), c.dash) << int{c.style};
}

TEST(DrawingState, FontSelection) {
  // Whole sizes lose their decimals and 60.7 is cut to 60, not rounded. Size 0 drops scalefont,
  // and 1 is still written as 1.00.
  const struct {
    float size;
    const char* text;
  } cases[] = {{12.0f, "/F findfont 12 scalefont setfont"},  {12.5f, "/F findfont 12.50 scalefont setfont"},
               {60.7f, "/F findfont 60 scalefont setfont"},  {0.0f, "/F findfont setfont"},
               {0.5f, "/F findfont 0.50 scalefont setfont"}, {1.0f, "/F findfont 1.00 scalefont setfont"}};
  for (const auto& c : cases) {
    DynString out;
    PsFontSelect(out, c.size, "F");
    EXPECT_STREQ(out.Text(), c.text) << c.size;
  }
}

TEST(DrawingState, PlacementOpensASavedStateOnlyWhenItMoves) {
  // Write returns whether it wrote a gsave. A scale of 1.0005 counts as no change, while 0.99 is
  // written.
  const struct {
    PsTransform t;
    bool saved;
    const char* text;
  } cases[] = {
      {{}, false, ""},
      {{1, 2, 30, 0, 0, 1, 1}, true, "\ngsave\n1.00 2.00 translate\n30.00 rotate\n-1.00 -2.00 translate"},
      {{0, 0, 0, 5, 0, 1, 1}, true, "\ngsave\n5.00 0.00 translate"},
      {{0, 0, 0, 0, 0, 0.99f, 1}, true, "\ngsave\n0.99 1.00 scale"},
      {{0, 0, 0, 0, 0, 1, 1.0005f}, false, ""},
  };
  for (const auto& c : cases) {
    DynString out;
    EXPECT_EQ(c.t.Write(out), c.saved);
    EXPECT_STREQ(out.Text(), c.text);
  }
}

}  // namespace
