/*
 * Pins down how DynString and the null-tolerant SafeStr functions behave, above all at the edges:
 * null and empty input, text taken from the string's own buffer, positions out of range and failed
 * allocations. Many checks look at HasBuffer as well as the text, because an empty string may or
 * may not own a buffer and the operations differ in which they leave behind. DynStringInternals
 * goes around the public interface so that Validate can be handed broken fields. The last test
 * arms one allocation failure before each operation, and its final count depends on every one of
 * them being used up.
 */
#include "utils/DynString.h"

#include <gtest/gtest.h>

#include <string>

#include "utils/Alloc.h"

// Damages a string's fields the way a stray write would, so that Validate has something to repair.
struct DynStringInternals {
  static void SetLength(DynString& s, int length) { s.length_ = length; }
  static void SetCapacity(DynString& s, int capacity) { s.capacity_ = capacity; }
  // Gives the raw bytes, terminator included, without the range check that operator[] makes.
  static char* Buffer(DynString& s) { return s.buffer_; }
};

namespace {

// Copies the text up to its first NUL, so Length is checked separately where it matters. Text()
// has to be readable even without a buffer, since a std::string cannot be built from a null
// pointer.
std::string Str(const DynString& s) { return s.Text(); }

// The two comparisons treat null differently: SafeStrCmp finds "" and null equal either way round,
// while SafeStrNCmp gives 0 for null against "" but 1 for "" against null.
TEST(SafeStrTest, NullCountsAsEmpty) {
  struct Case {
    const char* a;
    const char* b;
    int cmp;
    int ncmp;
  } cases[] = {
      {nullptr, nullptr, 0, 0}, {nullptr, "", 0, 0},  {"", nullptr, 0, 1},
      {nullptr, "x", -1, -1},   {"x", nullptr, 1, 1}, {"ab", "ab", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SafeStrCmp(c.a, c.b), c.cmp) << (c.a ? c.a : "NULL") << " vs " << (c.b ? c.b : "NULL");
    EXPECT_EQ(SafeStrNCmp(c.a, c.b, 5), c.ncmp) << (c.a ? c.a : "NULL") << " vs " << (c.b ? c.b : "NULL");
  }
  EXPECT_GT(SafeStrCmp("\xE9", "a"), 0) << "bytes compare unsigned";
  EXPECT_EQ(SafeStrNCmp("abX", "abY", 2), 0);
  EXPECT_EQ(SafeStrLen(nullptr), 0);
  EXPECT_EQ(SafeStrChr(nullptr, 'a'), nullptr);
  EXPECT_EQ(SafeStrStr("abc", nullptr), nullptr);
  EXPECT_STREQ(SafeStrStr("abcbc", "bc"), "bcbc");
}

TEST(DynStringTest, ConstructionAndBuffers) {
  EXPECT_FALSE(DynString("").HasBuffer());
  EXPECT_FALSE(DynString(static_cast<const char*>(nullptr)).HasBuffer());
  DynString empty("", 0);
  EXPECT_TRUE(empty.HasBuffer());
  EXPECT_EQ(Str(empty), "");
  EXPECT_EQ(Str(DynString("abcdef", 3)), "abc");
  EXPECT_EQ(DynString("ab\0cd", 5).Length(), 2) << "stops at a NUL";
  EXPECT_FALSE(DynString('\0').HasBuffer());
  DynString one('x');
  EXPECT_EQ(one.Capacity(), 1);
  EXPECT_EQ(Str(one), "x");
  // One byte of the allocation goes to the NUL: 5 + 2 = 7 is rounded down to 6 bytes, which leaves
  // 5 for text, and 6 + 2 = 8 bytes leave 7.
  EXPECT_EQ(DynString(5).Capacity(), 5) << "(5 + 2) rounded down to even bytes";
  EXPECT_EQ(DynString(6).Capacity(), 7);
  EXPECT_EQ(Str(DynString(6)), "");
  DynString copy(DynString("hello"));
  EXPECT_EQ(Str(copy), "hello");
  DynString roomy("", 4);
  DynString roomyCopy(roomy);
  EXPECT_FALSE(roomyCopy.HasBuffer()) << "an empty source copies to no buffer";
}

TEST(DynStringTest, AssignmentForms) {
  DynString s;
  s = -5;
  EXPECT_EQ(Str(s), "-5");
  s = 0.5;
  EXPECT_EQ(Str(s), "0.5");
  s = 1e20;
  EXPECT_EQ(Str(s), "1e+20");
  s = 'q';
  EXPECT_EQ(Str(s), "q");
  s = '\0';
  EXPECT_EQ(Str(s), "");
  EXPECT_TRUE(s.HasBuffer()) << "NUL keeps the buffer";
  s = "long enough text";
  s = "";
  EXPECT_TRUE(s.HasBuffer()) << "an owned buffer is kept for the empty text";
  EXPECT_EQ(s.Length(), 0);
  s = "abcdef";
  // The source lies inside the buffer being overwritten, so the assignment must not free that
  // buffer first, nor copy as if the two ranges were apart.
  s = s.Text() + 2;  // a tail of its own text
  EXPECT_EQ(Str(s), "cdef");
  DynString other("xyz");
  s = other;
  EXPECT_EQ(Str(s), "xyz");
  s = s;
  EXPECT_EQ(Str(s), "xyz");
}

TEST(DynStringTest, Concatenation) {
  DynString ab("ab");
  EXPECT_EQ(Str(ab + DynString("cd")), "abcd");
  EXPECT_EQ(Str(ab + static_cast<const char*>(nullptr)), "ab");
  EXPECT_EQ(Str("x" + ab), "xab");
  EXPECT_EQ(Str(ab + 'c'), "abc");
  EXPECT_EQ(Str(ab + '\0'), "ab");
  EXPECT_EQ(Str('z' + ab), "zab");
  EXPECT_EQ(Str(DynString() + 'c'), "c");
  EXPECT_EQ(Str(Repeat(ab, 3)), "ababab");
  EXPECT_FALSE(Repeat(ab, 0).HasBuffer());
  EXPECT_EQ(Str(ab), "ab") << "operands stay unchanged";
}

TEST(DynStringTest, AppendingInPlace) {
  DynString s;
  s += "ab";
  s += '\0';
  s += 'c';
  s += DynString();
  s += 12;
  s += 2.5;
  EXPECT_EQ(Str(s), "abc122.5");
  s += s;
  EXPECT_EQ(Str(s), "abc122.5abc122.5") << "appending a string to itself doubles it";
  DynString t("xy");
  t += t.Text() + 1;
  EXPECT_EQ(Str(t), "xyy");
  // A text built a piece at a time grows by a share of its size: its bytes are copied a bounded
  // number of times over, not once a piece.
  for (const bool printf : {false, true}) {
    DynString grow;
    // A change of capacity counts as one growth. Reaching a million bytes in fewer than 40 growths
    // takes an average factor of roughly 1.4; a fixed step of 1000 bytes would need about 1000
    // growths.
    int growths = 0;
    for (int i = 0; i < 1000000; ++i) {
      const int before = grow.Capacity();
      if (printf) grow.AppendPrintf("%c", 'a');
      else grow += 'a';
      if (grow.Capacity() != before) ++growths;
    }
    EXPECT_EQ(grow.Length(), 1000000);
    EXPECT_LT(growths, 40) << (printf ? "AppendPrintf" : "+=");
  }
}

// A start exactly at the end is where these functions part: SubString gives an empty text with a
// buffer, SubText and RemoveRange one without. Counts that run past the end are cut to what is
// there. ReplaceAll matches from the left without overlap, so "aaaa" holds "aa" twice.
TEST(DynStringTest, Pieces) {
  DynString abcdef("abcdef");
  struct Case {
    DynString got;
    const char* want;
    bool hasBuffer;
  } cases[] = {
      {SubString(abcdef, 2, 100), "cdef", true},
      {SubString(abcdef, 6, 1), "", true},
      {SubString(abcdef, 7, 1), "", false},
      {SubString(abcdef, -1, 3), "", false},
      {SubText("abcdef", 1, 2), "bc", true},
      {SubText("abcdef", 6, 1), "", false},
      {SubText("abc", 1, 1000000000), "bc", true},
      {RemoveRange(abcdef, 4, 10), "abcd", true},
      {RemoveRange(abcdef, 1, 2), "adef", true},
      {RemoveRange(abcdef, 6, 1), "", false},
      {RemoveRange(abcdef, 2, 0), "abcdef", true},
      {InsertAt(DynString("abc"), DynString("XY"), 3), "abcXY", true},
      {InsertAt(DynString("abc"), DynString("XY"), 0), "XYabc", true},
      {InsertAt(DynString("abc"), DynString("XY"), 4), "", false},
      {ReplaceAll(DynString("aaaa"), "aa", "b"), "bb", true},
      {ReplaceAll(DynString("a.b.c"), ".", "::"), "a::b::c", true},
      {ReplaceAll(DynString("a.b"), ".", nullptr), "ab", true},
      {ReplaceAll(DynString("ab"), "abc", "x"), "ab", true},
      {ReplaceAll(DynString("ab"), "", "x"), "ab", true},
      {ReplaceAll(DynString("xx"), DynString("x"), DynString()), "", false},
      {TrimCopy(DynString(" \t a b \n")), "a b", true},
      {TrimCopy(DynString(" \t ")), "", false},
      {ToUpperCopy("abC\xE9z"), "ABC\xE9Z", true},
      {ToLowerCopy("ABc\xC9Z"), "abc\xC9z", true},
  };
  // The cases are taken by reference because copying an empty DynString drops its buffer, which
  // would spoil the HasBuffer check below.
  for (const Case& c : cases) {
    EXPECT_EQ(Str(c.got), c.want);
    EXPECT_EQ(c.got.HasBuffer(), c.hasBuffer) << c.want;
  }
}

// Trimming in place keeps the buffer when nothing is left, unlike TrimCopy, which then returns a
// string without one.
TEST(DynStringTest, TrimInPlace) {
  DynString blanks(" \t  ");
  blanks.Trim();
  EXPECT_EQ(Str(blanks), "");
  EXPECT_TRUE(blanks.HasBuffer());
  DynString s(" a b ");
  s.Trim();
  EXPECT_EQ(Str(s), "a b");
  DynString high("\xA0x\xA0");
  high.Trim();
  EXPECT_EQ(Str(high), "\xA0x\xA0") << "bytes above 0x7F are never white space";
}

// The character counts as a text of length one, so 'a' comes before "ab". Signed order makes 0xE9
// equal to -23 and puts it before 'a', whereas SafeStrCmp takes it as 233 and puts it after.
TEST(DynStringTest, CompareCharToString) {
  EXPECT_EQ(CompareCharToString('a', DynString("ab")), -1);
  EXPECT_EQ(CompareCharToString('a', DynString("a")), 0);
  EXPECT_EQ(CompareCharToString('b', DynString("a")), 1);
  EXPECT_EQ(CompareCharToString('\0', DynString()), 0);
  EXPECT_EQ(CompareCharToString('a', DynString()), 1);
  EXPECT_EQ(CompareCharToString('\xE9', DynString("a")), -1) << "bytes compare signed";
}

TEST(DynStringTest, Printf) {
  DynString s("old");
  EXPECT_EQ(s.Printf("%d-%s", 42, "x"), 4);
  EXPECT_EQ(Str(s), "42-x");
  // The result counts only what was added, 6 for "[42-x]", not the new length of 10.
  EXPECT_EQ(s.AppendPrintf("[%s]", s.Text()), 6) << "an argument may be the string itself";
  EXPECT_EQ(Str(s), "42-x[42-x]");
  EXPECT_EQ(s.Printf("%s", ""), 0);
  EXPECT_FALSE(s.HasBuffer()) << "empty output erases the string";
  EXPECT_EQ(s.AppendPrintf("%s", ""), 0);
}

TEST(DynStringTest, IndexOutOfRangeReadsNulAndDropsWrites) {
  DynString s("ab");
  EXPECT_EQ(s[1], 'b');
  // The write lands outside the text, and the next access out of range must read NUL again instead
  // of this 'x'.
  s[5] = 'x';
  EXPECT_EQ(s[5], '\0');
  EXPECT_EQ(s[-1], '\0');
  EXPECT_EQ(Str(s), "ab");
}

TEST(DynStringTest, ValidateRepairs) {
  DynString shortText("abc");
  // Room for 10 keeps the false length of 5 within the capacity, so what is reported is the
  // mismatch with the 3 characters present, not a length beyond the buffer as in the next case.
  shortText.EnsureCapacity(10);
  DynStringInternals::SetLength(shortText, 5);
  EXPECT_EQ(shortText.Validate(), 0x102);
  EXPECT_EQ(shortText.Length(), 3);

  DynString tooLong("abc");
  DynStringInternals::SetLength(tooLong, tooLong.Capacity() + 4);
  EXPECT_EQ(tooLong.Validate(), 0x104);

  DynString unterminated("abcde");
  // Only with capacity 5 is index 5 the last byte of the buffer, where the NUL stands.
  ASSERT_EQ(unterminated.Capacity(), 5);
  DynStringInternals::Buffer(unterminated)[5] = 'x';  // the NUL overwritten
  EXPECT_EQ(unterminated.Validate(), 0x105);
  EXPECT_EQ(Str(unterminated), "abcde");

  DynString none;
  DynStringInternals::SetCapacity(none, 3);
  EXPECT_EQ(none.Validate(), 0x103);
  DynStringInternals::SetLength(none, 2);
  EXPECT_EQ(none.Validate(), 0x102);
  // Zero means nothing was left to repair, so the calls above corrected the fields as well as
  // reporting them.
  EXPECT_EQ(none.Validate(), 0);
}

// Out of memory, a string in place keeps its text; a new string comes out empty.
TEST(DynStringTest, AllocationFailureLeavesStringsIntact) {
  // Other tests may have raised the counter already, so only the difference is checked. Each of
  // the six operations needs memory, and one that got by without allocating would leave the total
  // short.
  long failuresBefore = AllocationFailureCount();
  DynString s("abc");
  FailAllocationAfter(1);
  s += "defghijklmnop";
  EXPECT_EQ(Str(s), "abc");
  FailAllocationAfter(1);
  EXPECT_FALSE(s.EnsureCapacity(100));
  EXPECT_EQ(Str(s), "abc");
  FailAllocationAfter(1);
  s = "a text longer than the buffer";
  EXPECT_EQ(Str(s), "abc");
  FailAllocationAfter(1);
  EXPECT_EQ(s.Printf("%s and more", "something"), -1);
  EXPECT_EQ(Str(s), "abc");
  FailAllocationAfter(1);
  DynString joined = s + "xyz";
  EXPECT_FALSE(joined.HasBuffer());
  DynString fresh;
  FailAllocationAfter(1);
  fresh += 'c';
  EXPECT_FALSE(fresh.HasBuffer());
  FailAllocationAfter(0);
  EXPECT_EQ(AllocationFailureCount() - failuresBefore, 6);
}

}  // namespace
