// Characters of picture text as PostScript shows them, and pictures kept within what LaTeX places.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charsets/CharsetConverter.h"
#include "core/Conversion.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "images/ImageObj.h"
#include "images/VectorImage.h"
#include "images/vector/Shapes.h"
#include "images/vector/VectorText.h"
#include "pictures/PictureText.h"
#include "pictures/Pictures.h"
#include "tests/support/BoundReader.h"

namespace {

// Runs as "font:text".
std::vector<std::string> Runs(const TextContainer& text) {
  std::vector<std::string> runs;
  for (int i = 0; i < text.RunCount; ++i)
    runs.push_back(std::string(text.Runs[i]->FontName.Text()) + ":" + text.Runs[i]->Text.Text());
  return runs;
}

TEST(CharToPsText, TimesThenSymbolThenTheLatexFormInStandardEncoding) {
  static const u16 timesCodes[] = {0, 0x41, 0x5C};   // 1 -> 'A', 2 -> '\'
  static const u16 symbolCodes[] = {0, 0, 0, 0xB1};  // 3 -> plus-minus
  const CharsetTable16 times("test-times", 3, timesCodes);
  const CharsetTable16 symbol("test-symbol", 4, symbolCodes);
  struct Case {
    u16 code;
    std::vector<std::string> runs;
  } cases[] = {
      {0, {}},
      {1, {"Times-Roman:A"}},
      {2, {"Times-Roman:\\\\"}},
      {3, {"Symbol:\xB1"}},
      {0x1C1, {"Times-Roman:\\243"}},  // pound sign, by its LaTeX form
  };
  for (const Case& c : cases) {
    ResetRunState();
    BoundReader bound;
    PsState state;
    TextContainer text;
    CharToPsText(text, c.code, &times, &symbol, bound.reader, state);
    EXPECT_EQ(Runs(text), c.runs) << c.code;
  }
}

// The standard fonts hold every letter of ISO Latin-1: none is a placeholder, whether the standard
// encoding has it, composes it from a letter and an accent, or the fonts show it in Latin-1.
TEST(CharToPsText, EveryLatin1LetterShows) {
  InitCharsetTables();
  const CharsetConverter* unicode = GetCharsetConverter("unicodeTOinternal");
  for (u16 letter = 0xC0; letter <= 0xFF; ++letter) {
    if (letter == 0xD7 || letter == 0xF7) continue;  // multiplication and division signs
    ResetRunState();
    BoundReader bound;
    PsState state;
    TextContainer text;
    CharToPsText(text, unicode->ConvertCode(letter), GetCharsetConverter("internalTOcp1276"),
                 GetCharsetConverter("internalTOsymbol"), bound.reader, state);
    const std::vector<std::string> runs = Runs(text);
    ASSERT_EQ(runs.size(), 1u) << letter;
    EXPECT_EQ(runs[0].find("-?-"), std::string::npos) << letter << " " << runs[0];
    EXPECT_EQ(runs[0].find('$'), std::string::npos) << letter << " " << runs[0];
    EXPECT_EQ(ThisRun().UnconvertedCharCount, 0) << letter;
  }
}

TEST(CharToPsText, BoldItalicStateChoosesTheTimesFace) {
  ResetRunState();
  BoundReader bound;
  PsState state;
  state.FontWeight = 700;
  state.Italic = true;
  TextContainer text;
  CharToPsText(text, 0x1C1, nullptr, nullptr, bound.reader, state);
  EXPECT_EQ(Runs(text), std::vector<std::string>{"Times-BoldItalic:\\243"});
}

ImageObj PictureAt(float x, float width) {
  ImageObj image;
  auto* drawing = new VectorImage;
  drawing->AddObject(new VectorRectangle(0, 10, 0, 100));
  image.AttachVecImg(drawing);
  image.x = x;
  image.Width = width;
  image.Height = 10;
  return image;
}

TEST(LimitImageSize, ShrinksToTheLargestPlaceableSizeOrOnlyWarns) {
  struct Case {
    float x, width;
    i8 shrink;
    float expectedRightEdge;  // millimetres
  } cases[] = {
      {0, 100, 1, 100},                    // small: untouched
      {0, 6000, 0, 6000},                  // oversized, shrinking off: warned only
      {0, 6000, 1, 16322 * 25.4f / 71},    // scaled so its far edge ends at 16322 points
      {5900, 100, 1, 16322 * 25.4f / 71},  // far from the origin counts as large
  };
  for (const Case& c : cases) {
    ResetSettings();
    EditSettings().ShrinkImages = c.shrink;
    ImageObj image = PictureAt(c.x, c.width);
    testing::internal::CaptureStderr();
    LimitImageSize(image);
    const std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_NEAR(image.x + image.Width, c.expectedRightEdge, 0.5f) << c.x << " " << c.width;
    EXPECT_EQ(warning.find("oversized") != std::string::npos, c.shrink == 0 && c.width + c.x > 5760) << warning;
  }
  ResetSettings();
}

}  // namespace
