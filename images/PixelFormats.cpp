/*
 * Rearranges, inverts and converts pixel bytes, either in place or from a source to a destination
 * row. The public functions walk the row, and small helpers hold the shared arithmetic for byte
 * reversal, YUV pairs and luminance. Buffers must cover the whole count, since no function is told
 * their size. Only the byte swaps by sample width, InvertBytes and HalfDifference32 accept null
 * with a positive count.
 */
#include "images/PixelFormats.h"

#include <algorithm>
#include <cstring>

namespace {

void SwapEach(u8* buffer, i32 count, int size) {
  if (buffer == nullptr) return;
  for (i32 i = 0; i < count; ++i, buffer += size) std::reverse(buffer, buffer + size);
}

// Needed because the YUV sums leave the byte range: y = 255 with v = 255 gives 399 for red.
u8 Clamp(int v) { return static_cast<u8>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Factors are in 1/256 and 128 is neutral chroma, so u = v = 128 gives three bytes equal to y.
// With y = 100, u = 128, v = 228 the pixel is 213, 42, 100. Both pixels share u and v.
void YuvPair(u8* dst, u8 y0, u8 y1, u8 u, u8 v) {
  const int cu = u - 128, cv = v - 128;
  for (u8 y : {y0, y1}) {
    *dst++ = Clamp((256 * y + 291 * cv) >> 8);
    *dst++ = Clamp((256 * y - 102 * cu - 148 * cv) >> 8);
    *dst++ = Clamp((256 * y + 521 * cu) >> 8);
  }
}

// Packed 4:2:2 with the byte positions of Y0, U, Y1 and V in each 4-byte group.
void PackedYuv(u8* dst, const u8* src, i32 count, int y0, int u, int y1, int v) {
  // A count of 5 reads 8 bytes and writes 12; the fifth pixel's destination is left untouched.
  for (i32 i = 0; i + 1 < count; i += 2, src += 4, dst += 6) YuvPair(dst, src[y0], src[y1], src[u], src[v]);
}

// The weights are in 1/65536 and add up to 65534, so white (255, 255, 255) gives 254.
u8 Luminance(const u8* bgr) { return static_cast<u8>((4731 * bgr[0] + 46871 * bgr[1] + 13932 * bgr[2]) >> 16); }

}  // namespace

void SwapBytes16(u8* buffer, i32 count) { SwapEach(buffer, count, 2); }
void SwapBytes32(u8* buffer, i32 count) { SwapEach(buffer, count, 4); }
void SwapBytes64(u8* buffer, i32 count) { SwapEach(buffer, count, 8); }

void SwapRedBlue24(u8* buffer, i32 count) {
  for (i32 i = 0; i < count; ++i, buffer += 3) std::swap(buffer[0], buffer[2]);
}

void SwapRedBlueInvertAlpha32(u8* buffer, i32 count) {
  for (i32 i = 0; i < count; ++i, buffer += 4) {
    std::swap(buffer[0], buffer[2]);
    buffer[3] = static_cast<u8>(~buffer[3]);
  }
}

void SwapRedBlueInvertAlpha64(u8* buffer, i32 count) {
  for (i32 i = 0; i < count; ++i, buffer += 8) {
    std::swap(buffer[0], buffer[4]);
    std::swap(buffer[1], buffer[5]);
    // Inverting both bytes turns a 16-bit value v into 65535 - v in either byte order.
    buffer[6] = static_cast<u8>(~buffer[6]);
    buffer[7] = static_cast<u8>(~buffer[7]);
  }
}

// The rows must not be the same memory: dst[0] would overwrite src[0] before it is read for
// dst[2]. SwapRedBlue24 does this in place.
void CopyReversed24(u8* dst, const u8* src, i32 count) {
  for (i32 i = 0; i < count; ++i, dst += 3, src += 3) dst[0] = src[2], dst[1] = src[1], dst[2] = src[0];
}

void CopyReversed32To24(u8* dst, const u8* src, i32 count) {
  for (i32 i = 0; i < count; ++i, dst += 3, src += 4) dst[0] = src[2], dst[1] = src[1], dst[2] = src[0];
}

// The gray value is computed before any byte is stored, so dst may equal src.
void GrayFromBgr24(u8* dst, const u8* src, i32 count) {
  for (i32 i = 0; i < count; ++i, dst += 3, src += 3) dst[0] = dst[1] = dst[2] = Luminance(src);
}

void GrayFromBgr32(u8* dst, const u8* src, i32 count) {
  for (i32 i = 0; i < count; ++i, dst += 3, src += 4) dst[0] = dst[1] = dst[2] = Luminance(src);
}

void MeanGray32To8(u8* dst, const u8* src, i32 count) {
  for (i32 i = 0; i < count; ++i, src += 4) *dst++ = static_cast<u8>((src[0] + src[1] + src[2]) / 3);
}

void MeanGray24To8(u8* dst, const u8* src, i32 count) {
  for (i32 i = 0; i < count; ++i, src += 3) *dst++ = static_cast<u8>((src[0] + src[1] + src[2]) / 3);
}

void MeanGray24To24(u8* dst, const u8* src, i32 count) {
  for (i32 i = 0; i < count; ++i, src += 3, dst += 3) dst[0] = dst[1] = dst[2] = static_cast<u8>((src[0] + src[1] + src[2]) / 3);
}

void InvertBytes(u8* buffer, i32 length) {
  if (buffer == nullptr) return;
  i32 i = 0;
  for (; i + 4 <= length; i += 4) {
    u32 word;
    // Copying through a word lets the buffer start at any address; a length of 7 takes one word,
    // then three single bytes.
    std::memcpy(&word, buffer + i, 4);
    word = ~word;
    std::memcpy(buffer + i, &word, 4);
  }
  for (; i < length; ++i) buffer[i] = static_cast<u8>(~buffer[i]);
}

void YuvPlanarToRgb(u8* dst, const u8* yPlane, const u8* uPlane, const u8* vPlane, i32 count) {
  for (i32 i = 0; i + 1 < count; i += 2, dst += 6) YuvPair(dst, yPlane[i], yPlane[i + 1], uPlane[i / 2], vPlane[i / 2]);
}

void YuyvToRgb(u8* dst, const u8* src, i32 count) { PackedYuv(dst, src, count, 0, 1, 2, 3); }
void UyvyToRgb(u8* dst, const u8* src, i32 count) { PackedYuv(dst, src, count, 1, 0, 3, 2); }
void YvyuToRgb(u8* dst, const u8* src, i32 count) { PackedYuv(dst, src, count, 0, 3, 2, 1); }

// Halving first keeps the difference within 32 bits, and the offset centres it: equal inputs give
// 0x80000000, 10 and 4 give 0x80000003. Results run from 1 to 0xFFFFFFFF.
void HalfDifference32(u32* dst, const u32* a, const u32* b, i32 count) {
  if (dst == nullptr || a == nullptr || b == nullptr) return;
  for (i32 i = 0; i < count; ++i) dst[i] = (a[i] >> 1) - ((b[i] >> 1) + 0x80000000u);
}
