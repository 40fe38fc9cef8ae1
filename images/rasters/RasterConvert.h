#pragma once
// Plain routines on packed sample rows: depth conversion, reversal, bit planes, strided copies and
// single 2-bit samples. They know nothing of raster objects; the caller guarantees that the arrays
// hold n samples of the stated depths.
//
// Layout of sample k: 1 bit in bit 7 - k mod 8 of byte k / 8; 2 bits in byte k / 4 from the high
// end; 4 bits in the high nibble of byte k / 2 for even k; 8 to 32 bits in 1 to 4 bytes from byte
// k * size, least significant first; 64 bits as two such 32-bit halves, the lower one first.
#include <array>

#include "utils/typedfs.h"

// Entry i is i with its eight bits in reverse order.
extern const std::array<u8, 256> BitReverseTable;
// Entry i is i with its four 2-bit fields in reverse order.
extern const std::array<u8, 256> PairReverseTable;
// Entry v has all sixteen nibbles equal to v.
extern const std::array<u64, 16> NibbleTo64Table;

// ConvertRowSToD(destination, source, n): widening repeats the source bit pattern from the top
// until the destination is full (8 -> 16 is v * 0x101); narrowing keeps the top bits.
void ConvertRow1To4(u8* dst, const u8* src, u32 n);
void ConvertRow1To8(u8* dst, const u8* src, u32 n);
void ConvertRow1To16(u8* dst, const u8* src, u32 n);
void ConvertRow1To24(u8* dst, const u8* src, u32 n);
void ConvertRow1To32(u8* dst, const u8* src, u32 n);
void ConvertRow1To64(u8* dst, const u8* src, u32 n);
void ConvertRow4To1(u8* dst, const u8* src, u32 n);
void ConvertRow4To8(u8* dst, const u8* src, u32 n);
void ConvertRow4To16(u8* dst, const u8* src, u32 n);
void ConvertRow4To24(u8* dst, const u8* src, u32 n);
void ConvertRow4To32(u8* dst, const u8* src, u32 n);
void ConvertRow4To64(u8* dst, const u8* src, u32 n);
void ConvertRow8To1(u8* dst, const u8* src, u32 n);
void ConvertRow8To4(u8* dst, const u8* src, u32 n);
void ConvertRow8To16(u8* dst, const u8* src, u32 n);
void ConvertRow8To24(u8* dst, const u8* src, u32 n);
void ConvertRow8To32(u8* dst, const u8* src, u32 n);
void ConvertRow8To64(u8* dst, const u8* src, u32 n);
void ConvertRow16To1(u8* dst, const u8* src, u32 n);
void ConvertRow16To4(u8* dst, const u8* src, u32 n);
void ConvertRow16To8(u8* dst, const u8* src, u32 n);
void ConvertRow16To24(u8* dst, const u8* src, u32 n);
void ConvertRow16To32(u8* dst, const u8* src, u32 n);
void ConvertRow16To64(u8* dst, const u8* src, u32 n);
void ConvertRow24To1(u8* dst, const u8* src, u32 n);
void ConvertRow24To4(u8* dst, const u8* src, u32 n);
void ConvertRow24To8(u8* dst, const u8* src, u32 n);
void ConvertRow24To16(u8* dst, const u8* src, u32 n);
void ConvertRow24To32(u8* dst, const u8* src, u32 n);
void ConvertRow24To64(u8* dst, const u8* src, u32 n);
void ConvertRow32To1(u8* dst, const u8* src, u32 n);
void ConvertRow32To4(u8* dst, const u8* src, u32 n);
void ConvertRow32To8(u8* dst, const u8* src, u32 n);
void ConvertRow32To16(u8* dst, const u8* src, u32 n);
void ConvertRow32To24(u8* dst, const u8* src, u32 n);
void ConvertRow32To64(u8* dst, const u8* src, u32 n);
void ConvertRow64To16(u8* dst, const u8* src, u32 n);
void ConvertRow64To24(u8* dst, const u8* src, u32 n);
void ConvertRow64To32(u8* dst, const u8* src, u32 n);

// Reverse the order of the n samples of a row in place; nothing for a null row or n <= 1. The
// padding of sub-byte rows stays at the end.
void ReverseRow1(u8* row, u32 n);
void ReverseRow2(u8* row, u32 n);
void ReverseRow4(u8* row, u32 n);
void ReverseRow8(u8* row, u32 n);
void ReverseRow16(u8* row, u32 n);
void ReverseRow24(u8* row, u32 n);
void ReverseRow32(u8* row, u32 n);
void ReverseRow64(u8* row, u32 n);
// n groups of planes / 8 bytes; nothing unless planes is a multiple of 8 from 8 to 248.
void ReverseSampleGroups(u8* row, u32 n, u8 planes);

// Packs bit `bit` of source[k * stride] into a 1-bit row; bit > 7 clears the destination.
void ExtractBitPlane(u8* dst, const u8* src, u32 n, u8 bit, u8 stride);
// Sets or clears bit `bit` of destination[k * stride] from the 1-bit row; bit > 7 does nothing.
void InsertBitPlane(const u8* src, u8* dst, u32 n, u8 bit, u8 stride);

void ScatterBytes(const u8* src, u8* dst, u32 n, u8 stride);  // dst[k * stride] = src[k]
void GatherBytes(u8* dst, const u8* src, u32 n, u8 stride);   // dst[k] = src[k * stride]
void ScatterWords(const u16* src, u16* dst, u32 n, u8 stride);
void GatherWords(u16* dst, const u16* src, u32 n, u8 stride);

// Value above 3 is stored as 3; the other samples of the byte stay.
void Put2BitSample(u8* row, u32 index, u8 value);
u8 Get2BitSample(const u8* row, u32 index);
