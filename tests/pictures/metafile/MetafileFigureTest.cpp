// Metafiles as figures: one carried inside a WordPerfect picture goes to the metafile readers, which
// build the picture alone and hand it over, so that it becomes the figure of the picture that
// carries it, written and shown as every picture is.
#include <gtest/gtest.h>

#include <string>

#include "core/RunState.h"
#include "core/Settings.h"
#include "pictures/ExternalImage.h"
#include "pictures/Pictures.h"
#include "pictures/metafile/WmfReader.h"
#include "readers/ReaderList.h"
#include "tests/pictures/metafile/MetafileWriter.h"
#include "tests/support/BoundReader.h"
#include "tests/support/FreshRun.h"
#include "tests/support/InOrder.h"
#include "tests/support/RunProgram.h"

namespace {

// A level-1 WPG picture whose one PostScript record (8 bytes of its own, then the data) carries the
// file.
std::string WpgCarrying(const std::string& file) {
  std::string wpg = Le32(0x435057FF) + Le32(16) + "\x01\x16\x01" + std::string(5, '\0');
  auto record = [&wpg](u8 type, const std::string& data) {
    wpg += static_cast<char>(type);
    if (data.size() < 0xFF)
      wpg += static_cast<char>(data.size());
    else
      wpg += "\xFF" + Le16(static_cast<u16>(data.size()));
    wpg += data;
  };
  record(15, Le16(0) + Le16(0));
  record(17, std::string(8, '\0') + file);
  record(16, "");
  return wpg;
}

class EmbeddedMetafileTest : public FreshRunTest {};

TEST_F(EmbeddedMetafileTest, AWpgPictureCarryingAMetafileShowsItsDrawing) {
  RegisterAllReaders();
  // Each draws a rectangle filled red.
  const struct Case {
    const char* what;
    std::string file;
  } cases[] = {
      {"plain WMF",
       WmfWriter().Record(0x02FC, {0, 0x00FF, 0}).Record(0x012D, {0}).Record(0x041B, {100, 200, 0, 0}).Bytes()},
      {"placeable WMF",
       WmfWriter().Record(0x02FC, {0, 0x00FF, 0}).Record(0x012D, {0}).Record(0x041B, {100, 200, 0, 0}).Bytes(true)},
      {"EMF", EmfWriter().Record(39, {1, 0, 0x0000FF, 0}).Record(37, {1}).Record(43, {0, 0, 200, 100}).Bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartRun();
    ScratchDir dir;
    EditSettings().OutputDir = (dir / "").c_str();
    const std::string wpg = WpgCarrying(c.file);
    BoundReader bound(wpg);
    BoxDescriptor box = WholeFileBox(wpg.size());
    IncludeImage(bound.reader, "drawing.wpg", box);
    EXPECT_NE(bound.Text().find("{\\FigDir/drawing.eps}"), std::string::npos) << bound.Text();
    const std::string eps = dir.Read("drawing.eps");
    EXPECT_TRUE(ContainsInOrder(eps, {"%%Title: drawing.eps\n", "1 0 0 setrgbcolor", "fill"}));
    EXPECT_EQ(eps.find("manually"), std::string::npos) << "a placeholder instead of the drawing";
    // Neither the block's private copy nor the figure's is left.
    EXPECT_EQ(dir.Names().size(), 1u);
  }
}

}  // namespace
