// Pictures are not converted yet: each is one comment line naming it, in the float its box asks for,
// with the caption the reader gives when asked.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/Conversion.h"
#include "core/DocumentReader.h"
#include "tests/support/InOrder.h"
#include "pictures/Pictures.h"
#include "core/RunState.h"
#include "tests/support/TempFile.h"

namespace {

// Answers the caption request with the caption it finds at the input position.
class CaptionReader : public DocumentReader {
 public:
  int ConvertFirstPass() override { return 0; }
  bool WriteCaption(u16 length) override {
    std::string caption;
    for (u16 i = 0; i < length; ++i) caption += static_cast<char>(Input.U8());
    std::fprintf(TextStream, "\\caption{%s}\n", caption.c_str());
    return true;
  }
};

struct Placed {
  std::string text;
  int ignored;
};

Placed Place(const char* name, const BoxDescriptor& box) {
  ResetRunState();
  TempFile input("....Boat"), table, text;
  CaptionReader reader;
  reader.BindFiles(input.get(), table.get(), text.get(), nullptr, nullptr);
  IncludeImage(reader, name, box);
  return {text.Contents(), ThisRun().IgnoredObjectCount};
}

BoxDescriptor Box(u8 placement, u8 kind, u16 captionLength) {
  BoxDescriptor box;
  InitBoxDescriptor(box);
  box.Placement = placement;
  box.BoxKind = kind;
  box.ContentKind = BoxHoldsPicture;
  box.CaptionLength = captionLength;
  box.CaptionPosition = captionLength != 0 ? 4 : 0;
  return box;
}

TEST(IncludeImage, CommentLineInItsFloatWithCaption) {
  struct Case {
    const char* name;
    BoxDescriptor box;
    std::vector<std::string> inOrder;
    std::string absent;
  } cases[] = {
      {"boat.wpg", Box(0, BoxFigure, 4), {"\\begin{figure}[htbp]", "% Picture boat.wpg not converted", "\\caption{Boat}", "\\end{figure}"}, ""},
      {"boat.wpg", Box(0, BoxFigure, 0), {"\\begin{figure}[htbp]", "% Picture boat.wpg not converted", "\\end{figure}"}, "\\caption"},
      {"", Box(BoxInline, BoxFigure, 4), {"% Picture 10_img.wpg not converted"}, "\\caption"},
      {"*OLE*1", Box(0, BoxTable, 4), {"\\begin{table}[htbp]", "% Picture 10_img.wpg not converted", "\\caption{Boat}", "\\end{table}"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Placed placed = Place(c.name, c.box);
    EXPECT_TRUE(ContainsInOrder(placed.text, c.inOrder));
    if (!c.absent.empty()) {
      EXPECT_EQ(placed.text.find(c.absent), std::string::npos) << placed.text;
    }
    EXPECT_EQ(placed.ignored, 1);
  }
  ResetRunState();
}

TEST(NextEmbeddedImageName, CountsDigitsThenLettersAndCarries) {
  ResetRunState();
  EXPECT_EQ(std::string(NextEmbeddedImageName(".wpg").Text()), "10_img.wpg");
  EXPECT_EQ(std::string(NextEmbeddedImageName(".OLE").Text()), "20_img.OLE");
  for (int i = 0; i < 32; ++i) NextEmbeddedImageName(".wpg");
  EXPECT_EQ(std::string(NextEmbeddedImageName(".wpg").Text()), "z0_img.wpg");
  EXPECT_EQ(std::string(NextEmbeddedImageName(".wpg").Text()), "01_img.wpg");
  for (int i = 0; i < 36 * 35 - 1; ++i) NextEmbeddedImageName(".wpg");
  // Both counting places wrap: the "_" of the first name counts on as the third place.
  EXPECT_EQ(std::string(NextEmbeddedImageName(".wpg").Text()), "000img.wpg");
  ResetRunState();
  EXPECT_EQ(std::string(NextEmbeddedImageName(".wpg").Text()), "10_img.wpg");
}

}  // namespace
