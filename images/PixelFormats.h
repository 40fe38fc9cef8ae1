#pragma once
// Rearranging pixel bytes in memory while loaders read rows. Counts are pixels or samples unless
// said otherwise; nothing allocates, and a count of 0 or less does nothing.
#include "utils/typedfs.h"

void SwapBytes16(u8* buffer, i32 count);
void SwapBytes32(u8* buffer, i32 count);
void SwapBytes64(u8* buffer, i32 count);
void SwapRedBlue24(u8* buffer, i32 count);
void SwapRedBlueInvertAlpha32(u8* buffer, i32 count);
void SwapRedBlueInvertAlpha64(u8* buffer, i32 count);  // 16-bit channels
void CopyReversed24(u8* dst, const u8* src, i32 count);
void CopyReversed32To24(u8* dst, const u8* src, i32 count);
// Gray by BT.709 luminance from blue-green-red pixels, written to all three destination bytes.
void GrayFromBgr24(u8* dst, const u8* src, i32 count);
void GrayFromBgr32(u8* dst, const u8* src, i32 count);
void MeanGray32To8(u8* dst, const u8* src, i32 count);
void MeanGray24To8(u8* dst, const u8* src, i32 count);
void MeanGray24To24(u8* dst, const u8* src, i32 count);
void InvertBytes(u8* buffer, i32 length);  // length in bytes
// YUV 4:2:2 pairs to RGB; a last odd pixel is not converted.
void YuvPlanarToRgb(u8* dst, const u8* yPlane, const u8* uPlane, const u8* vPlane, i32 count);
void YuyvToRgb(u8* dst, const u8* src, i32 count);
void UyvyToRgb(u8* dst, const u8* src, i32 count);
void YvyuToRgb(u8* dst, const u8* src, i32 count);
// dst[i] = (a[i] >> 1) - ((b[i] >> 1) + 0x80000000), unsigned.
void HalfDifference32(u32* dst, const u32* a, const u32* b, i32 count);
