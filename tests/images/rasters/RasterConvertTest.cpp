/*
 * Checks the free functions that work on raw sample rows: depth conversion, reversal in place, bit
 * planes, strided copies, two-bit samples and lookup tables. The conversion and reversal tests run
 * tables of literal bytes through function pointers and compare whole buffers, so padding bits
 * count as much as samples. Rows hold multi-byte samples with the low byte first, and samples
 * below a byte start at the high bits. Counts passed to the functions are samples, not bytes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "images/rasters/RasterConvert.h"

namespace {

using Bytes = std::vector<u8>;
using Converter = void (*)(u8*, const u8*, u32);

// The length of expected also fixes the size of the output buffer, so it must cover every byte the
// converter writes, padding included.
struct ConvertCase {
  const char* name;
  Converter convert;
  Bytes source;
  u32 n;
  Bytes expected;
};

TEST(ConvertRow, WidensByRepetitionAndNarrowsToTheTopBits) {
  // Widening repeats the sample from its top end down: the 24-bit bytes 11 22 33 become 33 11 22
  // 33, with the extra low byte taken from the highest one. Narrowing keeps the top bits, so
  // 0xABCD becomes 0xAB. Going to one bit therefore splits at half range: 0x80 gives 1 and 0x7F
  // gives 0, and nibbles 7, 8, F, 0 give 0110, stored as 0x60.
  const ConvertCase cases[] = {
      {"8->16", ConvertRow8To16, {0xAB}, 1, {0xAB, 0xAB}},
      {"16->8", ConvertRow16To8, {0xCD, 0xAB}, 1, {0xAB}},
      {"4->8", ConvertRow4To8, {0x5F}, 2, {0x55, 0xFF}},
      {"24->32", ConvertRow24To32, {0x11, 0x22, 0x33}, 1, {0x33, 0x11, 0x22, 0x33}},
      {"24->64", ConvertRow24To64, {0x11, 0x22, 0x33}, 1, {0x22, 0x33, 0x11, 0x22, 0x33, 0x11, 0x22, 0x33}},
      {"16->24", ConvertRow16To24, {0x34, 0x12}, 1, {0x12, 0x34, 0x12}},
      {"1->4 pads with 0", ConvertRow1To4, {0xA0}, 3, {0xF0, 0xF0}},
      {"1->16", ConvertRow1To16, {0x80}, 2, {0xFF, 0xFF, 0, 0}},
      {"8->1 clears the padding", ConvertRow8To1, {0x80, 0x7F, 0xFF, 0, 0, 0, 0, 0, 0x90}, 9, {0xA0, 0x80}},
      {"4->1 at nibble 8", ConvertRow4To1, {0x78, 0xF0}, 4, {0x60}},
      {"4->64 from the table", ConvertRow4To64, {0x30}, 1, {0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33}},
      {"32->24", ConvertRow32To24, {0x11, 0x22, 0x33, 0x44}, 1, {0x22, 0x33, 0x44}},
      {"32->64", ConvertRow32To64, {1, 2, 3, 4}, 1, {1, 2, 3, 4, 1, 2, 3, 4}},
      {"64->32 upper half", ConvertRow64To32, {1, 2, 3, 4, 5, 6, 7, 8}, 1, {5, 6, 7, 8}},
      {"64->16", ConvertRow64To16, {1, 2, 3, 4, 5, 6, 7, 8}, 1, {7, 8}},
      {"24->16", ConvertRow24To16, {0x11, 0x22, 0x33}, 1, {0x22, 0x33}},
      {"8->4 odd n", ConvertRow8To4, {0x12, 0x34, 0xF0}, 3, {0x13, 0xF0}},
      {"32->1", ConvertRow32To1, {0, 0, 0, 0x80, 0xFF, 0xFF, 0xFF, 0x7F}, 2, {0x80}},
  };
  for (const ConvertCase& c : cases) {
    // The filler 0xEE occurs in no expected row, so a byte the converter fails to write, such as
    // the one holding the padding, shows up in the comparison.
    Bytes out(c.expected.size(), 0xEE);
    c.convert(out.data(), c.source.data(), c.n);
    EXPECT_EQ(out, c.expected) << c.name;
  }
  u8 untouched = 0x5A;
  // With a count of 0 the null source must not be read and the destination must keep its byte.
  ConvertRow8To1(&untouched, nullptr, 0);
  EXPECT_EQ(untouched, 0x5A);
}

// A reversal works in place, so there is one row and its state afterwards; n tells samples from
// padding in the last byte.
struct ReverseCase {
  const char* name;
  void (*reverse)(u8*, u32);
  Bytes row;
  u32 n;
  Bytes expected;
};

TEST(ReverseRow, ReversesSamplesAndKeepsPaddingAtTheEnd) {
  // Reversing whole bytes is not enough when the last one is partly filled, because the padding
  // must stay behind the samples. Three one-bit samples 110 in 0xC0 become 011 in 0x60, not 0x03.
  // With three nibbles 1, 2, 3 and padding F, the result is 3, 2, 1 with F still last.
  const ReverseCase cases[] = {
      {"1 bit, 3 samples", ReverseRow1, {0xC0}, 3, {0x60}},
      {"1 bit, 10 samples", ReverseRow1, {0b10110000, 0b01000000}, 10, {0b10000011, 0b01000000}},
      {"2 bits, 3 samples", ReverseRow2, {0b01101100}, 3, {0b11100100}},
      {"2 bits, 5 samples", ReverseRow2, {0b00011011, 0b01000000}, 5, {0b01111001, 0b00000000}},
      {"4 bits, 3 samples, padding kept", ReverseRow4, {0x12, 0x3F}, 3, {0x32, 0x1F}},
      {"4 bits, 4 samples", ReverseRow4, {0x12, 0x34}, 4, {0x43, 0x21}},
      {"4 bits, 5 samples", ReverseRow4, {0x12, 0x34, 0x50}, 5, {0x54, 0x32, 0x10}},
      {"8 bits", ReverseRow8, {1, 2, 3}, 3, {3, 2, 1}},
      {"16 bits", ReverseRow16, {1, 2, 3, 4}, 2, {3, 4, 1, 2}},
      {"24 bits keeps sample bytes", ReverseRow24, {1, 2, 3, 4, 5, 6}, 2, {4, 5, 6, 1, 2, 3}},
      {"32 bits", ReverseRow32, {1, 2, 3, 4, 5, 6, 7, 8}, 2, {5, 6, 7, 8, 1, 2, 3, 4}},
      {"64 bits", ReverseRow64, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 2,
       {9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"one sample", ReverseRow1, {0x80}, 1, {0x80}},
      {"no samples", ReverseRow4, {0x12}, 0, {0x12}},
  };
  for (const ReverseCase& c : cases) {
    // The cases are const, so the reversal needs a copy to work on.
    Bytes row = c.row;
    c.reverse(row.data(), c.n);
    EXPECT_EQ(row, c.expected) << c.name;
  }
  ReverseRow1(nullptr, 5);  // nothing to do, nothing read

  Bytes groups = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // A group size of 12 bits leaves the bytes as they were, while 48 bits exchanges two groups of
  // six bytes and keeps the order inside each.
  ReverseSampleGroups(groups.data(), 2, 12);
  EXPECT_EQ(groups, (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  ReverseSampleGroups(groups.data(), 2, 48);
  EXPECT_EQ(groups, (Bytes{7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}));
}

TEST(ReverseRow, SubByteRowsTwiceComeBack) {
  for (u32 n = 1; n < 40; ++n) {
    // The row is sized for four bits a sample, the deepest of the three; the shallower depths
    // below use its first bytes. For n = 5 that is 3 bytes, of which the one-bit case takes 1.
    Bytes row((n * 4 + 7) / 8);
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<u8>(37 * i + n);
    // Padding is zero in real rows: clear it before comparing.
    auto clearPadding = [&](Bytes& r, u32 bits) {
      // With 5 bits used in the last byte, 0xFF << 3 keeps the upper five and clears the lower
      // three. A full last byte has no padding and is left alone.
      if (bits % 8) r.back() = static_cast<u8>(r.back() & (0xFF << (8 - bits % 8)));
    };
    using Reverser = void (*)(u8*, u32);
    const std::pair<Reverser, u32> reversers[] = {{ReverseRow1, 1}, {ReverseRow2, 2}, {ReverseRow4, 4}};
    for (auto [reverse, depth] : reversers) {
      Bytes r(row.begin(), row.begin() + (n * depth + 7) / 8);
      clearPadding(r, n * depth);
      Bytes original = r;
      reverse(r.data(), n);
      // Without this test a full last byte would be shifted by 8, and the mask would then demand
      // that all its samples be 0.
      if (n * depth % 8) {
        // After a single reversal the unused low bits must still be 0. Checking only after the
        // second one would miss samples that strayed into the padding and came back.
        EXPECT_EQ(r.back() & ~(0xFF << (8 - n * depth % 8)) & 0xFF, 0) << depth << " " << n;
      }
      reverse(r.data(), n);
      EXPECT_EQ(r, original) << "depth " << depth << " n " << n;
    }
  }
}

TEST(BitPlanes, ExtractAndInsertWithAStride) {
  const Bytes samples = {0x01, 0xFF, 0x00, 0x03, 0x01, 0x01, 0x00, 0x01, 0x01};
  Bytes plane(2, 0xEE);
  // The last two arguments are the bit number and the distance between samples in bytes. Only bit
  // 0 of each sample counts, so 0xFF and 0x03 give 1 just as 0x01 does, and the ninth sample opens
  // a second byte.
  ExtractBitPlane(plane.data(), samples.data(), 9, 0, 1);
  EXPECT_EQ(plane, (Bytes{0b11011101, 0b10000000}));
  // Bytes have no bit 8. Extraction then writes zeros over the previous plane, while the insertion
  // further down leaves its target unchanged.
  ExtractBitPlane(plane.data(), samples.data(), 9, 8, 1);
  EXPECT_EQ(plane, (Bytes{0, 0}));

  Bytes target(6, 0x0F);
  const Bytes bits = {0b101'00000};
  // The bits 1, 0, 1 go to bytes 0, 2 and 4. Bytes between the steps and the other seven bits of
  // each target must survive.
  InsertBitPlane(bits.data(), target.data(), 3, 7, 2);
  EXPECT_EQ(target, (Bytes{0x8F, 0x0F, 0x0F, 0x0F, 0x8F, 0x0F}));
  InsertBitPlane(bits.data(), target.data(), 3, 8, 2);
  EXPECT_EQ(target, (Bytes{0x8F, 0x0F, 0x0F, 0x0F, 0x8F, 0x0F}));
}

TEST(StridedCopies, ScatterAndGather) {
  Bytes pixels(9, 0);
  const Bytes green = {1, 2, 3};
  // The starting offset picks the channel and the stride skips the others. Scattering takes the
  // packed source first, whereas gathering takes the packed destination first.
  ScatterBytes(green.data(), pixels.data() + 1, 3, 3);
  EXPECT_EQ(pixels, (Bytes{0, 1, 0, 0, 2, 0, 0, 3, 0}));
  Bytes back(3);
  GatherBytes(back.data(), pixels.data() + 1, 3, 3);
  EXPECT_EQ(back, green);
  const u16 words[2] = {0x1234, 0x5678};
  u16 spread[4] = {};
  // For words the stride counts words, not bytes, so the second value lands at index 2.
  ScatterWords(words, spread, 2, 2);
  EXPECT_EQ(spread[2], 0x5678);
  u16 gathered[2] = {};
  GatherWords(gathered, spread, 2, 2);
  EXPECT_EQ(gathered[1], 0x5678);
}

TEST(TwoBitSamples, ClampAndKeepNeighbours) {
  u8 row[1] = {0b11100100};
  // Sample 1 is the second pair from the top. The value 7 is stored as 3, turning 11 10 01 00 into
  // 11 11 01 00.
  Put2BitSample(row, 1, 7);
  EXPECT_EQ(row[0], 0b11110100);
  EXPECT_EQ(Get2BitSample(row, 3), 0);
  EXPECT_EQ(Get2BitSample(row, 0), 3);
  EXPECT_EQ(Get2BitSample(nullptr, 2), 0);
}

TEST(Tables, SpotEntries) {
  EXPECT_EQ(BitReverseTable[1], 128);
  EXPECT_EQ(BitReverseTable[3], 192);
  // This table reverses the order of the four pairs but not the bits within a pair: 00 01 10 11
  // becomes 11 10 01 00.
  EXPECT_EQ(PairReverseTable[0b11000000], 0b00000011);
  EXPECT_EQ(PairReverseTable[0b00011011], 0b11100100);
  EXPECT_EQ(NibbleTo64Table[0xA], 0xAAAAAAAAAAAAAAAAull);
}

}  // namespace
