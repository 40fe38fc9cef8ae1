/*
 * Tests the image object and the helpers that work on it: palettes, pixel lookup, palette
 * reduction and the thinning of large rasters. An image is a node of a chain linked by Next, and
 * holds its raster, palette and properties by usage count, so copies share them and the last
 * holder frees them. Ownership comes first, since the later tests hand bare new objects to images
 * and never delete them. The reduction tests then change images in place and read the result back
 * through the same image.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "images/ImageObj.h"
#include "images/rasters/RasterGeometry.h"
#include "images/rasters/RasterSize.h"
#include "images/vector/VectorRaster.h"

namespace {

// A raster whose destruction the test can see.
class WatchedRaster : public Raster2D8 {
 public:
  explicit WatchedRaster(bool* destroyed) : destroyed_(destroyed) { Allocate2D(2, 2); }
  // The flag belongs to the test and must outlive the raster; it is set when the last holder
  // deletes the raster through its base class.
  ~WatchedRaster() override { *destroyed_ = true; }

 private:
  bool* destroyed_;
};

TEST(ImageObj, SharedRastersLiveUntilTheLastHolderGoes) {
  bool destroyed = false;
  auto* raster = new WatchedRaster(&destroyed);
  auto first = std::make_unique<ImageObj>(raster);
  {
    // The inner scope ends the second holder's life before the final check of the flag.
    ImageObj second(raster);
    EXPECT_EQ(raster->UsageCount, 2);
    first.reset();
    EXPECT_FALSE(destroyed);
    // The count is 1 here, so releasing the old raster before taking the new one would destroy the
    // very raster being attached.
    second.AttachRaster(raster);  // the same raster again: nothing changes
    EXPECT_EQ(raster->UsageCount, 1);
  }
  EXPECT_TRUE(destroyed);
}

TEST(ImageObj, CopiesShareTheChainAndAddProperties) {
  ImageObj source(MakeRaster2D(3, 3, 8));
  source.AttachPalette(BuildPalette(4, 8));
  source.x = 5.0f;
  source.Next = new ImageObj(MakeRgbRaster2D(2, 2, 8));
  source.Next->Next = new ImageObj(MakeRaster2D(1, 1, 1));
  auto* exif = new ImageProperty("Exif", 4);
  source.AddProperty(exif);

  ImageObj copy(source);
  // The pointers are equal: a copy shares raster and palette, and a change of samples through one
  // image shows in the other.
  EXPECT_EQ(copy.Raster, source.Raster);
  EXPECT_EQ(copy.Palette, source.Palette);
  EXPECT_EQ(copy.x, 5.0f);
  ASSERT_NE(copy.Next, nullptr);
  ASSERT_NE(copy.Next->Next, nullptr);
  EXPECT_EQ(copy.Next->Next->Raster, source.Next->Next->Raster);
  EXPECT_EQ(source.Raster->UsageCount, 2);
  EXPECT_EQ(exif->UsageCount, 2);

  ImageObj target;
  target.AddProperty(new ImageProperty("comment", 2));
  // Assignment replaces the pictures but adds the properties: target keeps its comment and gains
  // the Exif block behind it, two in all.
  target = source;
  ASSERT_EQ(target.Properties.Count, 2u);
  EXPECT_STREQ(target.Properties.Items[0]->Name.Text(), "comment");
  EXPECT_EQ(target.Properties.Items[1], exif);
  target = target;  // to itself: nothing lost
  ImageObj chain(MakeRaster2D(1, 1, 8));
  chain.Next = new ImageObj(MakeRaster2D(2, 2, 8));
  // The source must be held or copied before the chain is erased, or it would be gone before it is
  // read. The result is the 2 x 2 raster with no Next, as the source was the last of the chain.
  chain = *chain.Next;  // from an image of its own chain, which the assignment erases
  EXPECT_EQ(chain.Raster->GetSize(), 2u);
  EXPECT_EQ(chain.Next, nullptr);
  EXPECT_NE(target.Raster, nullptr);
  // The holders are source, copy and target. Assigning target to itself neither dropped a count
  // nor added one.
  EXPECT_EQ(source.Raster->UsageCount, 3);

  copy.Erase();
  EXPECT_EQ(copy.Next, nullptr);
  EXPECT_EQ(source.Raster->UsageCount, 2);
  EXPECT_EQ(copy.Properties.Count, 1u);  // the image keeps its properties
}

TEST(ImageObj, EmptinessAndRasterCreation) {
  ImageObj image;
  EXPECT_TRUE(image.IsEmpty());
  // A raster without columns has no samples, so the image still counts as empty although a raster
  // is attached.
  image.AttachRaster(MakeRaster2D(0, 4, 8));
  EXPECT_TRUE(image.IsEmpty());
  auto* vector = new VectorImage;
  image.AttachVecImg(vector);
  EXPECT_TRUE(image.IsEmpty());
  // A drawing counts by its number of objects. The count is set by hand, without a real object, as
  // only the emptiness check reads it here.
  vector->ObjectCount = 1;
  EXPECT_FALSE(image.IsEmpty());

  ImageObj raster;
  Raster2DBase* made = raster.CreateRaster(4, 3, 8);
  ASSERT_NE(made, nullptr);
  // Reuse needs both conditions; a raster with another holder could not be handed out for new
  // samples without changing that holder's picture.
  EXPECT_EQ(raster.CreateRaster(4, 3, 8), made);  // same shape, sole holder: kept
  // 0x308 asks for three channels of 8 bits. The shape check must compare the channels as well as
  // the size, or a 24-bit gray raster could be returned here.
  Raster2DBase* rgb = raster.CreateRaster(4, 3, 0x308);
  ASSERT_NE(rgb, nullptr);
  EXPECT_EQ(rgb->Channels(), 3);  // not the gray raster of the same planes
  EXPECT_EQ(raster.CreateRaster(4, 3, 0x308), rgb);
  // -32 & 0xFF is 224, a depth no raster is made for. The failed call also takes away the raster
  // held before, as the next check shows, so rgb must not be used after it.
  EXPECT_EQ(raster.CreateRaster(4, 3, -32 & 0xFF), nullptr);  // float depths cannot be asked for
  EXPECT_TRUE(raster.IsEmpty());
}

// FindNext starts at index and moves it past its hit, so repeated calls with the same variable
// visit each match once and then give null. Names are compared with case: "exif" is passed over.
TEST(PropertyList, FindNextSkipsEmptyBlocksAndWalksAllOfAName) {
  PropertyList list;
  list.Add(new ImageProperty("Exif"));  // no data
  auto* first = new ImageProperty("Exif", 0);
  // The length is given because the data ends in a zero byte.
  ASSERT_TRUE(first->AppendData("II*\0", 4));
  list.Add(first);
  list.Add(new IntImageProperty("exif", 3));
  auto* second = new IntImageProperty("Exif", 7);
  list.Add(second);
  // A null property is ignored; the count after the transfer is 4, not 5.
  list.Add(nullptr);
  u32 index = 0;
  EXPECT_EQ(list.FindNext("Exif", index), first);
  EXPECT_EQ(list.FindNext("Exif", index), second);
  EXPECT_EQ(list.FindNext("Exif", index), nullptr);
  EXPECT_EQ(first->Size, 4u);
  // Null data is refused if a length comes with it, and accepted as nothing to add if the length
  // is 0.
  EXPECT_FALSE(first->AppendData(nullptr, 3));
  EXPECT_TRUE(first->AppendData(nullptr, 0));

  ImageObj image;
  // The properties move rather than being shared: the list is left empty, and the block without
  // data goes along with the others.
  image.TakeProperties(list);
  EXPECT_EQ(image.Properties.Count, 4u);
  EXPECT_EQ(list.Count, 0u);
}

TEST(Palettes, GrayRampsAndBuilding) {
  std::unique_ptr<APalette> two(BuildPalette(2, 8));
  ASSERT_NE(two, nullptr);
  EXPECT_TRUE(FillGrayPalette(two.get(), 8));
  // The second argument is the number of planes: 1 plane needs 2 entries, 4 planes need 16, and 8
  // planes need more than sixteen has.
  EXPECT_TRUE(IsGrayPalette(two.get(), 1));
  EXPECT_EQ(two->GetValue(1), 0xFFFFFFu);
  std::unique_ptr<APalette> sixteen(BuildPalette(16, 8));
  FillGrayPalette(sixteen.get(), 0);
  EXPECT_FALSE(IsGrayPalette(sixteen.get(), 8));  // too few entries
  EXPECT_TRUE(IsGrayPalette(sixteen.get(), 4));
  // Channels are numbered three to an entry, so this is the middle channel of entry 5. One wrong
  // channel is enough for the palette not to be gray.
  sixteen->SetChannel(3 * 5 + 1, 0);
  EXPECT_FALSE(IsGrayPalette(sixteen.get(), 4));
  // No palette at all counts as gray, as samples without one are gray levels.
  EXPECT_TRUE(IsGrayPalette(nullptr, 8));
  std::unique_ptr<APalette> wide(BuildPalette(4, 16));
  // A depth of 8 does not suit a palette of 16-bit channels and is refused; with 16 the last
  // entry, channels 9 to 11, reaches the full 65535.
  EXPECT_FALSE(FillGrayPalette(wide.get(), 8));
  EXPECT_TRUE(FillGrayPalette(wide.get(), 16));
  EXPECT_EQ(wide->GetChannel(3 * 3), 65535u);
  // Channels of 5 bits are not supported, and the result is null, which callers must check.
  EXPECT_EQ(BuildPalette(4, 5), nullptr);
  testing::internal::CaptureStderr();
  // The base class only reports the call on the error stream and returns; it does not stop the
  // program.
  two->SetPalette();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Abstract function 'APalette::SetPalette' called!\n");
}

// Samples are widened to 8 bits a channel: 3 of 4 bits becomes 0x33, 2 of 2 bits becomes 0xAA, and
// of 16 bits the upper byte is kept (0xABCD gives 0xAB). A palette that is a gray ramp leaves the
// image gray; another makes it indexed.
TEST(ImageType, KindsAndPixels) {
  struct Case {
    const char* name;
    Raster2DBase* raster;
    int paletteEntries;  // 0: none; negative: a gray ramp of that many entries
    int kind;
    u32 sample;
    u32 pixel;
  };
  const Case cases[] = {
      {"24-bit gray counts as packed colour", MakeRaster2D(2, 2, 24), 0, ImageTrueColour, 0x112233, 0x112233},
      {"16-bit gray", MakeRaster2D(2, 2, 16), 0, ImageGray, 0xABCD, 0xABABAB},
      {"1-bit gray", MakeRaster2D(2, 2, 1), 0, ImageGray, 1, 0xFFFFFF},
      {"4-bit gray", MakeRaster2D(2, 2, 4), 0, ImageGray, 3, 0x333333},
      {"64-bit gray", MakeRaster2D(2, 2, 64), 0, ImageGray, 0x80000000u, 0x808080},
      {"indexed", MakeRaster2D(2, 2, 8), 4, ImageIndexed, 2, 0x020102},
      {"gray palette", MakeRaster2D(2, 2, 2), -4, ImageGray, 2, 0xAAAAAA},
      {"rgb", MakeRgbRaster2D(2, 2, 8), 0, ImageTrueColour, 0x102030, 0x102030},
      {"no rows", MakeRaster2D(0, 2, 8), 0, ImageNone, 0, 0},
  };
  for (const Case& c : cases) {
    // The image takes over the raster of the row, so a row can be used only once.
    ImageObj image(c.raster);
    if (c.paletteEntries != 0) {
      APalette* palette = BuildPalette(std::abs(c.paletteEntries), 8);
      if (c.paletteEntries < 0) FillGrayPalette(palette, 8);
      else
        for (int i = 0; i < c.paletteEntries; ++i) palette->SetValue(i, 0x020100 + i);
      image.AttachPalette(palette);
    }
    // In the last row the raster has no columns, so this write lies outside it and must do no
    // harm.
    image.Raster->SetValue2D(1, 1, c.sample);
    EXPECT_EQ(ImageType(image), c.kind) << c.name;
    EXPECT_EQ(GetPixelRGB(image, 1, 1), c.pixel) << c.name;
  }
  EXPECT_EQ(GetPixelRGB(ImageObj(), 0, 0), 0u);
}

// An RGB image whose pixel i (row-major from the top) has colour colours[i % size].
ImageObj ColourImage(u32 width, u32 height, const std::vector<u32>& colours) {
  ImageObj image(MakeRgbRaster2D(width, height, 8));
  // For a width of 20, pixel 25 is column 5 of row 1.
  for (u32 i = 0; i < width * height; ++i) image.Raster->SetValue2D(i % width, i / width, colours[i % colours.size()]);
  return image;
}

TEST(ReducePalette, TrueColourImages) {
  struct Case {
    u32 colours;
    u32 result;
    int planes;  // 0: unchanged
  };
  // Up to 16 colours fit 4 planes and up to 255 fit 8. At 256 the limit is reached and the image
  // stays as it was; with 300 colours the result is still 256, not the true count.
  const Case cases[] = {{10, 10, 4}, {16, 16, 4}, {17, 17, 8}, {255, 255, 8}, {256, 256, 0}, {300, 256, 0}};
  for (const Case& c : cases) {
    std::vector<u32> colours;
    // The colours are distinct and mostly falling: ten of them run from 0x0A141E down to 0x010203.
    // The palette must come out rising, so one filled in order of appearance fails below.
    for (u32 i = 0; i < c.colours; ++i) colours.push_back((c.colours - i) * 0x010203 % 0x1000000);
    ImageObj image = ColourImage(20, 20, colours);
    EXPECT_EQ(ReducePalette(&image, 256), c.result) << c.colours;
    if (c.planes == 0) {
      EXPECT_EQ(ImageType(image), ImageTrueColour) << c.colours;
      // An image left as true colour was given no palette, so the checks below do not apply to it.
      continue;
    }
    EXPECT_EQ(image.Raster->GetPlanes(), c.planes) << c.colours;
    // The palette is as large as the planes allow, not as the colours need: 10 colours give 16
    // entries, of which the first 10 are checked for order.
    EXPECT_EQ(image.Palette->Size, 1u << c.planes);
    for (u32 i = 1; i < c.colours; ++i) EXPECT_LT(image.Palette->GetValue(i - 1), image.Palette->GetValue(i));
    // Every pixel must keep its exact colour through the change to indices.
    for (u32 i = 0; i < 400; ++i) ASSERT_EQ(GetPixelRGB(image, i % 20, i / 20), colours[i % colours.size()]) << c.colours;
  }
  ImageObj none;
  EXPECT_EQ(ReducePalette(&none, 256), 0u);
  EXPECT_EQ(ReducePalette(nullptr, 256), 0u);
}

TEST(ReducePalette, IndexedImagesKeepOnlyTheEntriesInUse) {
  ImageObj image(MakeRaster2D(4, 2, 8));
  APalette* palette = BuildPalette(256, 8);
  // The multiplication comes first, then the XOR changes the lowest byte: entry 3 is 0x030359.
  // Without it the palette would be a gray ramp and the image would not count as indexed.
  for (u32 i = 0; i < 256; ++i) palette->SetValue(i, i * 0x010101 ^ 0x5A);
  image.AttachPalette(palette);
  // This loop and the next fill all eight pixels in a checker pattern: (0, 0) and (1, 1) get index
  // 3, the other six get 7.
  for (u32 x = 0; x < 4; ++x) image.Raster->SetValue2D(x, x % 2, x < 2 ? 3 : 7);
  for (u32 x = 0; x < 4; ++x) image.Raster->SetValue2D(x, 1 - x % 2, 7);
  const u32 before = GetPixelRGB(image, 0, 0);
  // For an indexed image the result is 0 even though raster and palette were both rebuilt, so 0
  // does not mean that nothing changed.
  EXPECT_EQ(ReducePalette(&image, 256), 0u);
  EXPECT_EQ(image.Raster->GetPlanes(), 4);
  // The entries in use close up in their old order: 3 becomes 0 and 7 becomes 1, which fits 4
  // planes.
  EXPECT_EQ(image.Raster->GetValue2D(0, 0), 0u);
  EXPECT_EQ(image.Raster->GetValue2D(3, 1), 1u);
  EXPECT_EQ(image.Palette->GetValue(0), 3 * 0x010101u ^ 0x5A);
  EXPECT_EQ(image.Palette->GetValue(1), 7 * 0x010101u ^ 0x5A);
  EXPECT_EQ(GetPixelRGB(image, 0, 0), before);
}

// Rasters above the figure cap, whatever loaded them, keep every n-th row and column before they
// are written; the cap holds for the figure, so every image of its chain shares the one step.
TEST(ReduceLargeRasters, KeepsEveryNthSampleAboveTheCapOnly) {
  // That is 35,005,000 pixels, just above the cap; the next test shows that 35,000,000 stay whole.
  // One bit a pixel keeps the raster small in memory.
  ImageObj image(MakeRaster2D(7001, 5000, 1));
  ASSERT_NE(image.Raster, nullptr);
  // The mark is set on even rows of an even column, which a step of 2 keeps, and lands in column
  // 6998 / 2 = 3499.
  for (u32 y = 0; y < 5000; y += 2) image.Raster->SetValue2D(6998, y, 1);
  auto* small = new ImageObj(MakeRaster2D(100, 100, 8));
  image.Next = small;
  ReduceLargeRasters(image);
  // The odd width rounds up: columns 0, 2, ... 7000 are kept, 3501 in all.
  ASSERT_EQ(image.Raster->GetSize(), 3501u);
  ASSERT_EQ(image.Raster->RowCount(), 2500u);
  EXPECT_EQ(image.Raster->GetPlanes(), 1);
  EXPECT_EQ(image.Raster->GetValue2D(3499, 1249), 1u);
  EXPECT_EQ(image.Raster->GetValue2D(3498, 1249), 0u);
  const std::optional<RasterReduction> noted = FindRasterReduction(image);
  ASSERT_TRUE(noted.has_value());
  // The note keeps the original width, which can no longer be told from the reduced raster, as
  // 7001 and 7002 both give 3501.
  EXPECT_EQ(noted->Width, 7001u);
  EXPECT_EQ(noted->Step, 2u);
  ASSERT_EQ(small->Raster->GetSize(), 50u);
  EXPECT_EQ(small->Raster->RowCount(), 50u);
  const std::optional<RasterReduction> smallNoted = FindRasterReduction(*small);
  ASSERT_TRUE(smallNoted.has_value());
  EXPECT_EQ(smallNoted->Width, 100u);
  EXPECT_EQ(smallNoted->Step, 2u);
}

// The figure's rasters together, not each alone, are held to the cap, by the smallest step that
// brings them under it; a figure below the cap stays whole.
TEST(ReduceLargeRasters, TheCapHoldsForTheWholeFigure) {
  // Five rasters of 7000 x 5000 show why the step is 3: a step of 2 leaves 5 x 3500 x 2500 =
  // 43,750,000 pixels, still too many, while 3 leaves 5 x 2334 x 1667 = 19,453,890.
  struct Case {
    const char* name;
    std::vector<std::pair<u32, u32>> sizes;
    u32 step;
  } cases[] = {
      {"one below the cap", {{7000, 5000}}, 1},
      {"together at the cap", {{5000, 5000}, {5000, 2000}}, 1},
      {"each below the cap, together above it", {{5000, 5000}, {4000, 4000}}, 2},
      {"many below the cap", {{4000, 4000}, {4000, 4000}, {4000, 4000}, {4000, 4000}, {4000, 4000}}, 2},
      {"far above the cap", {{7000, 5000}, {7000, 5000}, {7000, 5000}, {7000, 5000}, {7000, 5000}}, 3},
  };
  for (const Case& c : cases) {
    ImageObj chain;
    ImageObj* last = nullptr;
    for (const auto& [width, height] : c.sizes) {
      // The first size goes into the chain's head, a local object; later ones are linked behind
      // the last image, which owns them.
      ImageObj* image = last == nullptr ? &chain : (last->Next = new ImageObj);
      image->AttachRaster(MakeRaster2D(width, height, 1));
      ASSERT_NE(image->Raster, nullptr) << c.name;
      last = image;
    }
    ReduceLargeRasters(chain);
    u64 pixels = 0;
    std::size_t i = 0;
    for (const ImageObj* image = &chain; image != nullptr; image = image->Next, ++i) {
      const auto& [width, height] = c.sizes[i];
      // The division rounds up, since row and column 0 are always kept: 7000 by a step of 3 gives
      // 2334.
      EXPECT_EQ(image->Raster->GetSize(), (width + c.step - 1) / c.step) << c.name;
      EXPECT_EQ(image->Raster->RowCount(), (height + c.step - 1) / c.step) << c.name;
      // A figure left whole carries no note, so the presence of one means that samples were
      // dropped.
      EXPECT_EQ(FindRasterReduction(*image).has_value(), c.step > 1) << c.name;
      // The product is taken in 64 bits, before the sum.
      pixels += u64{image->Raster->GetSize()} * image->Raster->RowCount();
    }
    EXPECT_LE(pixels, MaxFigurePixels) << c.name;
  }
}

// A bitmap placed in a drawing (a metafile's or a WPG's), inside a group too, is held to the same
// cap: the drawing's figure carried it whole.
TEST(ReduceLargeRasters, ReducesBitmapsPlacedInADrawing) {
  ImageObj image;
  auto* drawing = new VectorImage;
  auto* group = new VectorList;
  // Only the pointers to the placed bitmaps are kept here; the group and the drawing own them once
  // added, and the image owns the drawing.
  auto* large = new VectorRaster(MakeRaster2D(7001, 5000, 1), 0, 0, 100, 70, 0);
  auto* small = new VectorRaster(MakeRaster2D(100, 100, 8), 0, 0, 10, 10, 0);
  group->AddObject(large);
  drawing->AddObject(group);
  drawing->AddObject(small);
  image.AttachVecImg(drawing);
  ReduceLargeRasters(image);
  // The raster is read again through its holder, as the reduction may put a new one in its place.
  ASSERT_NE(large->Raster, nullptr);
  EXPECT_EQ(large->Raster->GetSize(), 3501u);
  EXPECT_EQ(large->Raster->RowCount(), 2500u);
  // The figure's other bitmap shares the step.
  EXPECT_EQ(small->Raster->GetSize(), 50u);
  EXPECT_EQ(small->Raster->RowCount(), 50u);
  // The note is on the image that holds the drawing, and its height is that of the large bitmap,
  // not of the small one.
  const std::optional<RasterReduction> noted = FindRasterReduction(image);
  ASSERT_TRUE(noted.has_value());
  EXPECT_EQ(noted->Height, 5000u);
  EXPECT_EQ(noted->Step, 2u);
}

}  // namespace
