/*
 * Creates palettes and tests or fills their gray ramps. Test and fill share one truncating
 * formula, i * max / (n - 1), but with a depth given the test takes max from that depth instead of
 * the palette's channel bits.
 */
#include "images/Palette.h"

#include "images/AbstractCallError.h"

void APalette::SetPalette() { AbstractCallError("APalette::SetPalette"); }

APalette* BuildPalette(u32 n, int channelBits) {
  APalette* palette = nullptr;
  if (channelBits == 0 || channelBits == 8) palette = new PaletteRGB8;
  else if (channelBits == 16) palette = new PaletteRGB16;
  else return nullptr;
  palette->Allocate(n);
  // The size shows whether Allocate got its storage; a short palette has no other holder yet and
  // is deleted directly.
  if (palette->Size < n) {
    delete palette;
    return nullptr;
  }
  return palette;
}

bool IsGrayPalette(const APalette* palette, int depth) {
  if (palette == nullptr || palette->Data == nullptr || palette->Size == 0) return true;
  const int ownBits = palette->GetPlanes() / palette->Channels();
  u64 n = palette->Size;
  if (depth != 0) {
    if (depth > 31 || depth < 0) return false;
    // Depth 2 gives n = 4 and the ramp 0, 85, 170, 255; entries past n are not looked at.
    n = u64{1} << depth;
    if (palette->Size < n) return false;
  }
  const u64 step = n > 1 ? n - 1 : 1;
  const u64 max = (depth != 0 ? depth : ownBits) > 8 ? 65535 : 255;
  for (u64 i = 0; i < n; ++i) {
    const u32 index = static_cast<u32>(i);
    const u64 want = i * max / step;
    if (palette->GetR(index) != want || palette->GetG(index) != want || palette->GetB(index) != want) return false;
  }
  return true;
}

bool FillGrayPalette(APalette* palette, int channelBits) {
  if (palette == nullptr) return true;
  if (palette->Data == nullptr) return false;
  if (channelBits != 0 && 3 * channelBits != palette->GetPlanes()) return false;
  const u32 n = palette->Size;
  // A single entry would divide by 0; with step 1 it becomes black.
  const u64 step = n > 1 ? n - 1 : 1;
  const u64 max = palette->GetPlanes() / palette->Channels() > 8 ? 65535 : 255;
  for (u32 i = 0; i < n; ++i) {
    // With max 65535 the product outgrows 32 bits from i = 65538 on.
    const u32 v = static_cast<u32>(u64{i} * max / step);
    palette->SetRGB(i, {v, v, v, 0});
  }
  return true;
}
