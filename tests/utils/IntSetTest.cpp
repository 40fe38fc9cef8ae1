/*
 * Checks a set of ints held in 16-bit words over a range whose lower end is a multiple of 16. Sets
 * are built by the constructors, Of or Parse, changed through the operators, and read back by
 * Members, which relies on Contains and the range alone. The range is compared separately from the
 * members, because equal sets may cover different ranges. IntSetInternals reaches the private
 * fields so that Validate and Erase can meet states the public operations are not asked to produce
 * here. The allocation test arms a failure that outlives a single statement, so it has to disarm
 * it before it ends.
 */
#include "utils/IntSet.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "utils/Alloc.h"

// Damages a set's fields the way a stray write would, so that Validate has something to repair.
struct IntSetInternals {
  // Changes the two ends only. The bits keep their old size and place, so the set is inconsistent
  // until Validate or Erase has run.
  static void SetRange(IntSet& s, int min, int max) {
    s.min_ = min;
    s.max_ = max;
  }
  // The set still owns what this returns; a caller may free it only once the set has let go of it.
  static u16* Bits(const IntSet& s) { return s.bits_; }
};

namespace {

// Members found by asking Contains over the whole range, so that checks do not lean on ToText.
std::vector<int> Members(const IntSet& s) {
  std::vector<int> members;
  // Without storage both ends read 0, so the loop would still ask about the value 0, which no
  // range covers.
  if (!s.HasStorage()) return members;
  // The counter is wider than int because Max may be INT_MAX: an int could never pass it, and the
  // increment would overflow.
  for (long long v = s.Min(); v <= s.Max(); ++v) {
    if (s.Contains(static_cast<int>(v))) members.push_back(static_cast<int>(v));
  }
  return members;
}

// The text object is a temporary that lives until the end of the full expression, so the
// std::string has its own copy before the buffer goes.
std::string Text(const IntSet& s) { return s.ToText().Text(); }

IntSet Of(std::initializer_list<int> values) {
  IntSet s;
  // Values go in one by one, so the range is the one that repeated += leaves: {5, 40} starts as
  // 0..15 and widens to 0..47. An empty list leaves a set without storage.
  for (int v : values) s += v;
  return s;
}

using Ints = std::vector<int>;

// A single value gets the one word that holds it. The lower end rounds down for negatives too: -17
// gives -32..-17, where a division that truncates towards zero would start at -16.
TEST(IntSetTest, SingleValueWordRange) {
  struct Case {
    int value;
    int min;
    int max;
  } cases[] = {
      {5, 0, 15},
      {16, 16, 31},
      {-1, -16, -1},
      {-16, -16, -1},
      {-17, -32, -17},
      {INT_MAX, INT_MAX - 15, INT_MAX},
      {INT_MIN, INT_MIN, INT_MIN + 15},
  };
  for (const Case& c : cases) {
    IntSet s(c.value);
    EXPECT_EQ(s.Min(), c.min) << c.value;
    EXPECT_EQ(s.Max(), c.max) << c.value;
    EXPECT_EQ(Members(s), Ints{c.value});
  }
  // A set without storage reports 0..0, the same ends as a one-value range, so HasStorage is what
  // tells whether there is a range.
  IntSet empty;
  EXPECT_FALSE(empty.HasStorage());
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.Min(), 0);
  EXPECT_EQ(empty.Max(), 0);
}

// Both ends are rounded outwards to whole words, so 3..40 becomes 0..47. Backwards bounds and
// ranges of more than MaxSpan values give no storage. The width of INT_MIN..INT_MAX does not fit
// in an int, so it has to be refused without overflowing.
TEST(IntSetTest, StorageOverARangeHasNoMembers) {
  struct Case {
    int lo;
    int hi;
    bool storage;
    int min;
    int max;
  } cases[] = {
      {3, 40, true, 0, 47},
      {-20, -17, true, -32, -17},
      {7, 7, true, 0, 15},
      {5, 4, false, 0, 0},
      {0, IntSet::MaxSpan - 1, true, 0, IntSet::MaxSpan - 1},
      {0, IntSet::MaxSpan, false, 0, 0},
      {0, 2000000000, false, 0, 0},
      {INT_MIN, INT_MAX, false, 0, 0},
      {INT_MAX - 20, INT_MAX, true, INT_MAX - 31, INT_MAX},
  };
  for (const Case& c : cases) {
    IntSet s(c.lo, c.hi);
    EXPECT_EQ(s.HasStorage(), c.storage) << c.lo << ".." << c.hi;
    EXPECT_EQ(s.Min(), c.min) << c.lo << ".." << c.hi;
    EXPECT_EQ(s.Max(), c.max) << c.lo << ".." << c.hi;
    // Reserving a range sets no bits, so IsEmpty is true whether or not there is storage.
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.MemberCount(), 0);
  }
}

TEST(IntSetTest, FromArrayWithRangeMarkers) {
  // Between two array values INT_MIN marks a run: {3, R, 6, 10} means 3, 4, 5, 6 and 10. The
  // constructor therefore does not take INT_MIN as a member.
  const int R = INT_MIN;
  struct Case {
    std::vector<int> values;
    Ints members;
    int min;
    int max;
  } cases[] = {
      {{3, R, 6, 10}, {3, 4, 5, 6, 10}, 0, 15},
      {{5, R, 3}, {5}, 0, 15},                           // a backwards range adds nothing, not even its end
      {{5, R, 4}, {5}, 0, 15},
      {{5, R, 3, R, 4}, {4, 5}, 0, 15},                  // the next range starts from 3 all the same
      {{1, R, 3, R, 5}, {1, 2, 3, 4, 5}, 0, 15},
      {{1, R}, {1}, 0, 15},
      {{1, R, R, 40}, {1}, 0, 47},                       // the walk ends, the range still counts 40
      {{R, 4, 9}, {4, 9}, 0, 15},                        // nothing before the marker: only its end
      {{-5, R, -2, 30}, {-5, -4, -3, -2, 30}, -16, 31},
      {{17, 2}, {2, 17}, 0, 31},
      {{INT_MAX - 2, R, INT_MAX}, {INT_MAX - 2, INT_MAX - 1, INT_MAX}, INT_MAX - 15, INT_MAX},
  };
  for (const Case& c : cases) {
    IntSet s(c.values.data(), static_cast<int>(c.values.size()));
    EXPECT_EQ(Members(s), c.members) << Text(s);
    EXPECT_EQ(s.Min(), c.min) << Text(s);
    EXPECT_EQ(s.Max(), c.max) << Text(s);
  }
  // The run fills 16 whole words exactly, so 256 is the first value past the range as well as past
  // the members.
  int all[] = {0, R, 255};
  IntSet bytes(all, 3);
  EXPECT_EQ(bytes.MemberCount(), 256);
  EXPECT_TRUE(bytes.Contains(0) && bytes.Contains(255) && !bytes.Contains(256));

  // Markers without a value give no bounds to build a range from, so nothing is allocated; a count
  // of 0 and a null array end the same way.
  int markersOnly[] = {R, R};
  EXPECT_FALSE(IntSet(markersOnly, 2).HasStorage());
  EXPECT_FALSE(IntSet(all, 0).HasStorage());
  EXPECT_FALSE(IntSet(nullptr, 3).HasStorage());
  int tooWide[] = {0, R, 2000000000};
  EXPECT_FALSE(IntSet(tooWide, 3).HasStorage()) << "a range beyond MaxSpan is refused, not allocated";
}

TEST(IntSetTest, CopiesAreIndependentAndMovesEmptyTheSource) {
  IntSet a = Of({5, 40});
  IntSet copy(a);
  // Changing the copy shows that it has bits of its own: with shared bits, 6 would turn up in the
  // first set too.
  copy += 6;
  EXPECT_EQ(Members(a), (Ints{5, 40}));
  EXPECT_EQ(Members(copy), (Ints{5, 6, 40}));
  EXPECT_EQ(copy.Min(), 0);
  EXPECT_EQ(copy.Max(), 47);

  IntSet roomy(0, 100);
  EXPECT_TRUE(IntSet(roomy).HasStorage()) << "storage without members is copied too";
  EXPECT_FALSE(IntSet(IntSet()).HasStorage());

  IntSet moved(std::move(copy));
  EXPECT_EQ(Members(moved), (Ints{5, 6, 40}));
  EXPECT_FALSE(copy.HasStorage());  // NOLINT(bugprone-use-after-move): the move must leave it empty
  EXPECT_EQ(copy.Max(), 0);         // NOLINT(bugprone-use-after-move)

  // 1 and 1000 give the target storage of its own, with a range unlike the source's, so the move
  // has something to release and replace.
  IntSet target = Of({1, 1000});
  target = std::move(moved);  // the target's own bits are freed (the leak checker would object)
  EXPECT_EQ(Members(target), (Ints{5, 6, 40}));
  EXPECT_FALSE(moved.HasStorage());  // NOLINT(bugprone-use-after-move)
}

// The outcome depends on the old range. A value inside it keeps the range and drops the other
// members. Otherwise the set ends up with the value's own word: 1000 gives 992..1007 and 5000
// gives 4992..5007.
TEST(IntSetTest, AssignSingleValue) {
  struct Case {
    const char* name;
    IntSet before;
    int value;
    int min;
    int max;
  } cases[] = {
      {"inside the range: range kept", Of({0, 100}), 50, 0, 111},
      {"one word: re-based", Of({5, 7}), 1000, 992, 1007},
      {"several words elsewhere: one word", Of({0, 100}), 5000, 4992, 5007},
      {"no storage", IntSet(), -3, -16, -1},
  };
  for (Case& c : cases) {
    // Assigns into the table's own set, which is why the loop variable is not const.
    c.before = c.value;
    EXPECT_EQ(Members(c.before), Ints{c.value}) << c.name;
    EXPECT_EQ(c.before.Min(), c.min) << c.name;
    EXPECT_EQ(c.before.Max(), c.max) << c.name;
  }
}

// Sources are named: a temporary would take the move assignment instead.
TEST(IntSetTest, AssignSet) {
  const IntSet none;
  const IntSet five = Of({5});
  const IntSet hundred = Of({100});
  const IntSet twenty = Of({20});
  const IntSet zeroAndForty = Of({0, 40});
  const IntSet farAway = Of({200, 300});

  IntSet target = Of({5});
  target = none;
  EXPECT_FALSE(target.HasStorage()) << "a source without storage frees the target's";

  // 0..15 and 96..111 are one word each, so the target can take the source's range without
  // changing the size of its storage.
  IntSet sameSize = Of({5});
  sameSize = hundred;
  EXPECT_EQ(Members(sameSize), Ints{100});
  EXPECT_EQ(sameSize.Min(), 96) << "same size: the source's range is taken";
  EXPECT_EQ(sameSize.Max(), 111);

  // 1 and 60 sit in the first and last of four words, while the source covers only 16..31. Copying
  // the source's word alone would leave both behind as members.
  IntSet wide(0, 63);
  wide += 1;
  wide += 60;
  wide = twenty;
  EXPECT_EQ(Members(wide), Ints{20}) << "members outside the source's range are cleared";
  EXPECT_EQ(wide.Min(), 0) << "the source fits: the target keeps its range";
  EXPECT_EQ(wide.Max(), 63);

  // The target's 0..15 cannot hold the source's 0..47, so the range has to change along with the
  // members.
  IntSet narrow = Of({5});
  narrow = zeroAndForty;
  EXPECT_EQ(Members(narrow), (Ints{0, 40}));
  EXPECT_EQ(narrow.Max(), 47);

  // The source spans 192..303, seven words against the target's four, and the two ranges do not
  // touch.
  IntSet apart(0, 63);
  apart = farAway;
  EXPECT_EQ(Members(apart), (Ints{200, 300}));
  EXPECT_EQ(apart.Min(), 192);

  // Self-assignment: clearing or freeing the target before reading the source would lose 3 and 4.
  IntSet self = Of({3, 4});
  const IntSet& alias = self;
  self = alias;
  EXPECT_EQ(Members(self), (Ints{3, 4}));
  EXPECT_EQ(Members(five), Ints{5}) << "sources stay unchanged";
}

TEST(IntSetTest, QueriesOutsideTheRange) {
  // The range is -16..31, so -17 lies just below it, while 21 lies inside it without being a
  // member. INT_MAX minus the lower end overflows an int, so a value must be checked against the
  // range before its offset is used.
  IntSet s = Of({-3, 20});
  EXPECT_FALSE(s.Contains(INT_MIN));
  EXPECT_FALSE(s.Contains(INT_MAX));
  EXPECT_FALSE(s.Contains(-17));
  EXPECT_FALSE(s.Contains(21));
  EXPECT_EQ(s.MemberCount(), 2);
  EXPECT_FALSE(s.IsEmpty());
  // Removing the last members keeps the storage, so an empty set may still have a range.
  s.Remove(-3);
  s.Remove(20);
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_TRUE(s.HasStorage());
}

TEST(IntSetTest, EqualityIgnoresRanges) {
  // Covers 0..111 but holds only 5, so it must equal an IntSet(5) that covers 0..15.
  IntSet roomyFive(0, 100);
  roomyFive += 5;
  struct Case {
    IntSet a;
    IntSet b;
    bool equal;
  } cases[] = {
      {IntSet(), IntSet(0, 100), true},
      {IntSet(5), roomyFive, true},
      {IntSet(5), IntSet(6), false},
      {IntSet(5), Of({5, 200}), false},
      {IntSet(0), IntSet(2000000000), false},
      {IntSet(-7), IntSet(-7), true},
      {IntSet(), IntSet(1), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << Text(c.a) << " vs " << Text(c.b);
    // Asked both ways round because the ranges differ: for {5} and {5, 200} the deciding member
    // lies outside the range of one side only.
    EXPECT_EQ(c.b == c.a, c.equal) << Text(c.b) << " vs " << Text(c.a);
  }
}

// A member of the first set outside the second's range decides the answer: {1, 100} is not in {1,
// 2}, whose range ends at 15. A first set without members is a subset of anything, even with a
// range of 0..207 against no storage at all.
TEST(IntSetTest, Subsets) {
  struct Case {
    IntSet a;
    IntSet b;
    bool subset;
  } cases[] = {
      {IntSet(), Of({1}), true},
      {IntSet(0, 200), IntSet(), true},
      {Of({1}), IntSet(), false},
      {Of({1, 100}), Of({1, 2}), false},
      {Of({1}), Of({1, 100}), true},
      {Of({-40, 100}), Of({-40, 0, 100}), true},
      {Of({100}), Of({1, 2}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IntSet::IsSubsetOf(c.a, c.b), c.subset) << Text(c.a) << " in " << Text(c.b);
}

TEST(IntSetTest, AddingWidensInSixteenValueSteps) {
  IntSet s(5);
  // 40 belongs to the word 32..47, so 0..15 grows to 0..47 and takes in the unused word between.
  // Adding -3 then extends the lower end to -16, and the members already there must keep their
  // values although their words move up.
  s += 40;
  EXPECT_EQ(Members(s), (Ints{5, 40}));
  EXPECT_EQ(s.Min(), 0);
  EXPECT_EQ(s.Max(), 47);
  s += -3;
  EXPECT_EQ(Members(s), (Ints{-3, 5, 40}));
  EXPECT_EQ(s.Min(), -16);

  IntSet noMembers(0, 47);
  noMembers += 7;
  EXPECT_EQ(Members(noMembers), Ints{7});
  EXPECT_EQ(noMembers.Max(), 47) << "the range is kept when it holds the value";

  // 7 is outside 16..47 and there is no member to preserve, so the range is replaced by 0..15
  // instead of widened to 0..47.
  IntSet twoWords(16, 47);
  twoWords += 7;
  EXPECT_EQ(Members(twoWords), Ints{7});
  EXPECT_EQ(twoWords.Max(), 15) << "a set without members becomes {a} in one word";

  // Widening up to the last int and from the first one must not compute an end beyond what an int
  // holds.
  IntSet high(INT_MAX - 100);
  high += INT_MAX;
  EXPECT_EQ(Members(high), (Ints{INT_MAX - 100, INT_MAX}));
  IntSet low(INT_MIN);
  low += INT_MIN + 1000;
  EXPECT_EQ(Members(low), (Ints{INT_MIN, INT_MIN + 1000}));
}

TEST(IntSetTest, AddingBeyondMaxSpanIsRefused) {
  IntSet s(0);
  s += IntSet::MaxSpan - 1;
  EXPECT_EQ(s.Max(), IntSet::MaxSpan - 1) << "exactly MaxSpan values fit";
  // One value more would need another word beyond the 1048576 values allowed. The addition is
  // dropped, and both members and range stay as they were.
  s += IntSet::MaxSpan;
  EXPECT_EQ(Members(s), (Ints{0, IntSet::MaxSpan - 1}));
  EXPECT_EQ(s.Max(), IntSet::MaxSpan - 1);
  struct Case {
    int start;
    int added;
  } cases[] = {{0, INT_MAX}, {0, INT_MIN}, {INT_MIN, INT_MAX}, {-1, 2000000000}};
  for (const Case& c : cases) {
    IntSet one(c.start);
    one += c.added;
    EXPECT_EQ(Members(one), Ints{c.start}) << c.start << " + " << c.added;
    // The refused += has left the set as it was, so the binary operator starts from the same
    // single member and must refuse as well, returning a plain copy.
    EXPECT_EQ(Members(one + c.added), Ints{c.start}) << c.start << " + " << c.added;
  }
}

// With the value on the left, the set is what gets taken away: 5 - s is {5} because 5 is not in s,
// and 2 - s is empty because 2 is.
TEST(IntSetTest, SingleValueOperators) {
  const IntSet s = Of({1, 2, 30});
  struct Case {
    const char* name;
    IntSet got;
    Ints want;
  } cases[] = {
      {"s + 3", s + 3, {1, 2, 3, 30}},
      {"s + 100", s + 100, {1, 2, 30, 100}},
      {"s - 2", s - 2, {1, 30}},
      {"s - 99", s - 99, {1, 2, 30}},
      {"5 - s", 5 - s, {5}},
      {"2 - s", 2 - s, {}},
      {"s & 30", s & 30, {30}},
      {"s & 3", s & 3, {}},
      {"empty + 4", IntSet() + 4, {4}},
  };
  for (const Case& c : cases) EXPECT_EQ(Members(c.got), c.want) << c.name;
  EXPECT_EQ(Members(s), (Ints{1, 2, 30})) << "operands stay unchanged";

  IntSet t = s;
  t &= 2;
  EXPECT_EQ(Members(t), Ints{2});
  EXPECT_EQ(t.Max(), 31) << "the range is kept";
  // 3 is not a member, so nothing is left and the storage goes too, unlike Remove, which keeps it.
  t &= 3;
  EXPECT_FALSE(t.HasStorage());

  IntSet u = s;
  // Toggling works both ways: 2 is present and goes, while 50 is absent and is added, beyond the
  // old range 0..31.
  u ^= 2;
  u ^= 50;
  EXPECT_EQ(Members(u), (Ints{1, 30, 50}));
  u.Remove(1000);
  u.Remove(INT_MIN);
  EXPECT_EQ(Members(u), (Ints{1, 30, 50}));
}

// In these cases & and - keep the left operand's range, so {1,100} & {100,400} still covers
// 0..111, while | and ^ cover both operands. A union too wide for MaxSpan comes out empty, whereas
// += in the same situation keeps the old members.
TEST(IntSetTest, SetOperators) {
  const IntSet a = Of({1, 100});
  struct Case {
    const char* name;
    IntSet got;
    Ints want;
    int min;
    int max;
  } cases[] = {
      {"{1,100} & {1,2}", a & Of({1, 2}), {1}, 0, 111},
      {"{1,100} & {100,400}", a & Of({100, 400}), {100}, 0, 111},
      {"{1,100} & {}", a & IntSet(), {}, 0, 0},
      {"{} & {1,100}", IntSet() & a, {}, 0, 0},
      {"{1,2,100} - {2,200}", Of({1, 2, 100}) - Of({2, 200}), {1, 100}, 0, 111},
      {"{1,100} - {}", a - IntSet(), {1, 100}, 0, 111},
      {"{} - {1,100}", IntSet() - a, {}, 0, 0},
      {"{1,2} ^ {2,300}", Of({1, 2}) ^ Of({2, 300}), {1, 300}, 0, 303},
      {"{} ^ {1,100}", IntSet() ^ a, {1, 100}, 0, 111},
      {"{-20} | {40}", IntSet(-20) | IntSet(40), {-20, 40}, -32, 47},
      {"{1,100} | {}", a | IntSet(), {1, 100}, 0, 111},
      {"{5} | {5}", IntSet(5) | IntSet(5), {5}, 0, 15},
      {"{0} | {2e9}: wider than MaxSpan", IntSet(0) | IntSet(2000000000), {}, 0, 0},
      {"{0} ^ {2e9}: wider than MaxSpan", IntSet(0) ^ IntSet(2000000000), {}, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Members(c.got), c.want) << c.name;
    EXPECT_EQ(c.got.Min(), c.min) << c.name;
    EXPECT_EQ(c.got.Max(), c.max) << c.name;
  }
  EXPECT_EQ(Members(a), (Ints{1, 100})) << "operands stay unchanged";
}

TEST(IntSetTest, ToText) {
  // The run crosses from the word 0..15 into 16..31 and must still be written as one piece.
  IntSet runAcrossWords(14, 17);
  for (int v = 14; v <= 17; ++v) runAcrossWords += v;
  struct Case {
    IntSet set;
    const char* want;
  } cases[] = {
      {Of({1, 3, 4, 5, 7}), "[1,3..5,7]"},
      {Of({3, 4}), "[3..4]"},
      {IntSet(), "[]"},
      {IntSet(0, 100), "[]"},
      {Of({-5, -4, -1}), "[-5..-4,-1]"},
      {runAcrossWords, "[14..17]"},
      {Of({INT_MIN, INT_MIN + 1}), "[-2147483648..-2147483647]"},
      {Of({INT_MAX - 1, INT_MAX}), "[2147483646..2147483647]"},
      {Of({0, 2, 4}), "[0,2,4]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.set), c.want);
}

TEST(IntSetTest, LargeSetTextRoundTrips) {
  IntSet alternate(0, IntSet::MaxSpan - 1);
  // No two members are neighbours, so no run shortens the text and each of the 524288 values is
  // written out.
  for (int v = 0; v < IntSet::MaxSpan; v += 2) alternate += v;
  DynString text = alternate.ToText();
  // A closing bracket at the end shows that the long text was not cut short.
  EXPECT_EQ(text.Text()[text.Length() - 1], ']');
  IntSet back = IntSet::Parse(text.Text());
  EXPECT_EQ(back.MemberCount(), IntSet::MaxSpan / 2);
  EXPECT_TRUE(back == alternate);
}

// Text that cannot be read is no error: parsing stops there, keeps what it has and reports 0. A
// sign is accepted after the first value but not on it, so "[-2]" is empty while "[1,-2]" holds
// both.
TEST(IntSetTest, Parse) {
  struct Case {
    const char* text;
    Ints want;
  } cases[] = {
      {"[1, 3..5 ,7]", {1, 3, 4, 5, 7}},
      {"[5..3]", {3, 4, 5}},
      {"x[2]", {2}},
      {"[-2]", {}},
      {"[1,-2]", {-2, 1}},
      {"[+3]", {}},
      {"[1,+3]", {1, 3}},
      {"[1..-2]", {-2, -1, 0, 1}},
      {"[1..3..5]", {1, 2, 3, 4, 5}},     // the second range runs towards 1 again
      {"[10..12..8]", {8, 9, 10, 11, 12}},
      {"\t[ 1 ,\n2 ]", {1, 2}},
      {"[3.. 5]", {3, 4, 5}},
      {"[1,2", {1, 2}},
      {"[1,]", {1}},
      {"[1,,2]", {1}},
      {"[1 2]", {1}},
      {"[1.2]", {1}},
      {"[1..]", {1}},
      {"[1..x,2]", {1}},
      {"[1;2]", {1}},
      {"[]", {}},
      {"[", {}},
      {"", {}},
      {"no bracket 1,2", {}},
      {"[7,99999999999,8]", {7}},         // does not fit in an int: stops there
      {"[2147483647..2147483645]", {2147483645, 2147483646, 2147483647}},
      {"[1][2]", {1}},
  };
  for (const Case& c : cases) {
    // Starts at a value other than 0, so the check also proves that Parse writes the code on
    // success.
    UnitErrorCode error = -1;
    IntSet s = IntSet::Parse(c.text, &error);
    EXPECT_EQ(Members(s), c.want) << c.text;
    EXPECT_EQ(error, 0) << c.text;
  }
  EXPECT_FALSE(IntSet::Parse(nullptr).HasStorage());
  EXPECT_FALSE(IntSet::Parse("[]").HasStorage());
  // The range is the one adding the values one by one would give.
  IntSet widened = IntSet::Parse("[40,5,-20..3]");
  // -20 lies in the word -32..-17 and 40 in 32..47, which set the two ends.
  EXPECT_EQ(widened.Min(), -32);
  EXPECT_EQ(widened.Max(), 47);
}

// Members read before the refused item are kept and nothing after it is read, so the 7 in
// "[0,5,2000000000,7]" is missing. The start of a refused range counts as already read.
TEST(IntSetTest, ParseStopsAtRangesWiderThanMaxSpan) {
  struct Case {
    const char* text;
    Ints want;
    UnitErrorCode error;
  } cases[] = {
      {"[0..2000000000]", {0}, 0x206},
      {"[2000000000..0]", {2000000000}, 0x206},
      {"[0,5,2000000000,7]", {0, 5}, 0x206},
      {"[10,-2147483648]", {10}, 0x206},
      {"[0..1048576]", {0}, 0x206},
      {"[0,-2147483648..-2147483647]", {0}, 0x206},
  };
  for (const Case& c : cases) {
    UnitErrorCode error = 0;
    IntSet s = IntSet::Parse(c.text, &error);
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(Members(s), c.want) << c.text;
  }
  UnitErrorCode error = 0;
  // The widest range that still passes: 0..1048575 is exactly MaxSpan values, one fewer than the
  // refused 0..1048576.
  IntSet full = IntSet::Parse("[0..1048575]", &error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(full.MemberCount(), IntSet::MaxSpan);
  EXPECT_EQ(IntSet::RangeTooWide, MakeUnitError(UnitSet, 6));
}

TEST(IntSetTest, ValidateRepairs) {
  IntSet collapsed(5);
  // Equal ends cannot describe whole words, so Validate gives up the contents and reports a
  // different code than for swapped ends.
  IntSetInternals::SetRange(collapsed, 3, 3);
  EXPECT_EQ(collapsed.Validate(), 0x205);
  EXPECT_FALSE(collapsed.HasStorage()) << "the bits are freed (the leak checker would object)";
  EXPECT_EQ(collapsed.Max(), 0);

  IntSet swapped(5);
  IntSetInternals::SetRange(swapped, 15, 0);
  EXPECT_EQ(swapped.Validate(), 0x202);
  EXPECT_EQ(swapped.Min(), 0);
  EXPECT_EQ(swapped.Max(), 15);
  EXPECT_TRUE(swapped.Contains(5));
  // A second call returning 0 shows that the first repaired the set and did not merely report it.
  EXPECT_EQ(swapped.Validate(), 0);

  IntSet none;
  IntSetInternals::SetRange(none, 3, 7);
  EXPECT_EQ(none.Validate(), 0x202);
  EXPECT_EQ(none.Min(), 0);
  EXPECT_EQ(none.Max(), 0);
  IntSetInternals::SetRange(none, 4, 4);
  EXPECT_EQ(none.Validate(), 0) << "no storage and equal bounds is only reset";
  EXPECT_EQ(none.Min(), 0);
}

// Bits under a one-value range may not belong to the set, so Erase lets them go unfreed.
TEST(IntSetTest, EraseLeavesBitsOfACollapsedRange) {
  IntSet s(5);
  // Taken before Erase, which drops the set's pointer; afterwards the test is the only one able to
  // free the block.
  u16* bits = IntSetInternals::Bits(s);
  IntSetInternals::SetRange(s, 0, 0);
  s.Erase();
  EXPECT_FALSE(s.HasStorage());
  FreeBytes(bits);  // would be a double free had Erase freed them
}

// Out of memory, the set concerned comes out empty.
TEST(IntSetTest, AllocationFailureEmptiesTheSet) {
  // The counter runs on across tests, so only the difference is meaningful.
  long failuresBefore = AllocationFailureCount();
  // 1 makes the next allocation fail, and only that one. Operands are therefore built before each
  // arming.
  FailAllocationAfter(1);
  EXPECT_FALSE(IntSet(5).HasStorage());

  IntSet s = Of({1, 2});
  FailAllocationAfter(1);
  s += 100;
  EXPECT_FALSE(s.HasStorage()) << "a failed widening empties the set";

  IntSet t = Of({1, 2});
  FailAllocationAfter(1);
  EXPECT_FALSE((t + 3).HasStorage()) << "not {3}: the copy of t failed";
  IntSet far(500);
  FailAllocationAfter(1);
  EXPECT_FALSE((t | far).HasStorage());
  FailAllocationAfter(1);
  EXPECT_FALSE(IntSet(t).HasStorage());
  FailAllocationAfter(1);
  EXPECT_FALSE(IntSet::Parse("[1,500]").HasStorage());
  FailAllocationAfter(1);
  EXPECT_FALSE(t.ToText().HasBuffer());
  IntSet oneWord(5);
  FailAllocationAfter(1);
  oneWord = 1000;
  EXPECT_EQ(Members(oneWord), Ints{1000}) << "one word is re-based in place, without allocating";
  // The re-basing above allocated nothing, so its armed failure is still pending and would hit a
  // later allocation.
  FailAllocationAfter(0);
  // Seven statements ran into the armed failure; the eighth arming, for the one-word assignment,
  // adds nothing to the count.
  EXPECT_EQ(AllocationFailureCount() - failuresBefore, 7);
  EXPECT_EQ(Members(t), (Ints{1, 2}));
}

}  // namespace
