/*
 * Checks a bounded cursor over bytes that fails softly: a read, skip or seek beyond the end gives
 * zero or false, moves the cursor to the end and sets a mark that stays. All cases but the last
 * test work on the same five bytes. Views cut from another view have their own bounds, cursor and
 * mark, and remember their offset from the outermost one.
 */
#include "utils/ByteView.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

using namespace std::string_view_literals;

namespace {

constexpr std::string_view Bytes = "\x12\x34\x56\x78\x9A"sv;

TEST(ByteViewTest, ReadsFollowTheirByteOrderAndWidth) {
  struct Case {
    const char* name;
    // Each lambda widens its result to u64, so readers of different widths fit one table.
    u64 (*read)(ByteView&);
    u64 value;
    u64 position;
  } cases[] = {
      {"U8", [](ByteView& v) -> u64 { return v.U8(); }, 0x12, 1},
      {"LE16", [](ByteView& v) -> u64 { return v.LE16(); }, 0x3412, 2},
      {"BE16", [](ByteView& v) -> u64 { return v.BE16(); }, 0x1234, 2},
      {"LE32", [](ByteView& v) -> u64 { return v.LE32(); }, 0x78563412, 4},
      {"BE32", [](ByteView& v) -> u64 { return v.BE32(); }, 0x12345678, 4},
  };
  for (const Case& c : cases) {
    ByteView view(Bytes);
    EXPECT_EQ(c.read(view), c.value) << c.name;
    EXPECT_EQ(view.Position(), c.position) << c.name;
    EXPECT_FALSE(view.Failed()) << c.name;
  }
}

TEST(ByteViewTest, ShortReadsGiveZeroFailAndStayFailed) {
  struct Case {
    const char* name;
    u64 start;  // where the cursor stands before the read
    // Returns whether the step gave anything: a nonzero value for the reads, the method's own
    // result for Skip and Seek.
    bool (*act)(ByteView&);
  } cases[] = {
      {"U8 at the end", 5, [](ByteView& v) { return v.U8() != 0; }},
      {"LE16 with one byte left", 4, [](ByteView& v) { return v.LE16() != 0; }},
      {"BE16 with one byte left", 4, [](ByteView& v) { return v.BE16() != 0; }},
      {"LE32 with three bytes left", 2, [](ByteView& v) { return v.LE32() != 0; }},
      {"BE32 with three bytes left", 2, [](ByteView& v) { return v.BE32() != 0; }},
      {"skip past the end", 2, [](ByteView& v) { return v.Skip(4); }},
      {"skip of every byte there is", 1, [](ByteView& v) { return v.Skip(UINT64_MAX); }},
      {"seek past the end", 0, [](ByteView& v) { return v.Seek(6); }},
  };
  // The skip by UINT64_MAX starts at position 1, where adding the two would wrap round to 0 and
  // look like a valid place. It must fail all the same.
  for (const Case& c : cases) {
    ByteView view(Bytes);
    ASSERT_TRUE(view.Seek(c.start)) << c.name;
    EXPECT_FALSE(c.act(view)) << c.name << ": nothing read";
    EXPECT_TRUE(view.Failed()) << c.name;
    EXPECT_TRUE(view.AtEnd()) << c.name << ": the cursor went to the end";
    // The mark stays; bytes that are there still read as themselves.
    ASSERT_TRUE(view.Seek(0)) << c.name;
    EXPECT_EQ(view.U8(), 0x12) << c.name;
    // Later successful reads do not clear the mark, so a caller can make a series of reads and
    // test it once at the end.
    EXPECT_TRUE(view.Failed()) << c.name;
  }
}

TEST(ByteViewTest, ReadsThatFitExactlyDoNotFail) {
  ByteView view(Bytes);
  EXPECT_TRUE(view.Skip(1));
  EXPECT_EQ(view.LE32(), 0x9A785634u);
  EXPECT_TRUE(view.AtEnd());
  EXPECT_TRUE(view.Seek(5)) << "the end itself is a place to stand";
  EXPECT_TRUE(view.Skip(0));
  EXPECT_EQ(view.Peek(), 0) << "nothing to peek at the end";
  EXPECT_FALSE(view.Failed());
}

TEST(ByteViewTest, SubViewsAreCheckedWhenCut) {
  struct Case {
    const char* name;
    u64 offset;
    u64 length;
    bool fits;
  } cases[] = {
      {"inside", 1, 3, true},
      {"up to the end", 2, 3, true},
      {"empty at the end", 5, 0, true},
      {"one byte too long", 2, 4, false},
      {"offset past the end", 6, 0, false},
      {"huge length", 1, UINT64_MAX, false},
      {"huge offset", UINT64_MAX, 2, false},
      {"offset and length that wrap around", 3, UINT64_MAX - 1, false},
  };
  const ByteView whole(Bytes);
  // Several sums wrap round: 3 + (UINT64_MAX - 1) is 1, which would pass a plain check of offset
  // plus length against the size. Offset 5 with length 0 is accepted, while offset 6 is refused
  // even for an empty view.
  for (const Case& c : cases) {
    ByteView sub = whole.Sub(c.offset, c.length);
    EXPECT_EQ(!sub.Failed(), c.fits) << c.name;
    EXPECT_EQ(sub.Size(), c.fits ? c.length : 0) << c.name;
    if (!c.fits) {
      EXPECT_EQ(sub.U8(), 0) << c.name << ": a refused view reads nothing";
    }
  }
}

TEST(ByteViewTest, SubViewsStopAtTheirOwnEndAndKnowWhereTheyStand) {
  ByteView whole(Bytes);
  whole.Skip(5);
  whole.U8();  // the outer view fails; the sub-views cut from it do not
  // Offsets count from the start of the view, not from its cursor, which stands at the end by now.
  // The group is 34 56 78, and the field cut from it at 1 is 56 78, with origin 1 + 1.
  ByteView group = whole.Sub(1, 3);
  EXPECT_FALSE(group.Failed());
  EXPECT_EQ(group.Origin(), 1u);
  ByteView field = group.Sub(1, 2);
  EXPECT_EQ(field.Origin(), 2u) << "origins add up to the outermost view";
  EXPECT_EQ(field.BE16(), 0x5678);
  EXPECT_EQ(field.U8(), 0) << "the byte after the sub-view is not its own";
  EXPECT_TRUE(field.Failed());
  EXPECT_EQ(group.Position(), 0u) << "cutting moves no cursor";
  group.Skip(1);
  // Unlike Sub and From, Rest starts at the cursor: position 1 in a group of origin 1 gives origin
  // 2 and the two bytes left.
  ByteView rest = group.Rest();
  EXPECT_EQ(rest.Origin(), 2u);
  EXPECT_EQ(rest.Size(), 2u);
  EXPECT_EQ(group.From(3).Size(), 0u);
  EXPECT_FALSE(group.From(3).Failed()) << "the end itself";
  EXPECT_TRUE(group.From(4).Failed());
  EXPECT_TRUE(group.From(UINT64_MAX).Failed());
}

TEST(ByteViewTest, EmptyAndNullViewsReadNothing) {
  ByteView empty;
  EXPECT_EQ(empty.LE16(), 0);
  EXPECT_TRUE(empty.Failed());
  // The claimed length of 100 is dropped at construction, so the ordinary bounds checks keep the
  // null pointer from being read.
  ByteView null(nullptr, 100);
  EXPECT_EQ(null.Size(), 0u) << "no bytes behind a null pointer";
  EXPECT_FALSE(null.Sub(0, 1).Size());
}

}  // namespace
