/*
 * Checks a stack of ints that grows in steps of 16 and reports trouble through return values: Push
 * returns false, while PopTop and Peek return 0. Filled supplies stacks with predictable contents,
 * and Count, Capacity and Peek then show what each operation left behind. IntStackInternals sets
 * the private count and capacity directly so that Validate has inconsistent states to repair.
 * Allocation failures are armed just before the statement meant to meet them, after its operands
 * are built.
 */
#include "utils/IntStack.h"

#include <gtest/gtest.h>

#include <utility>

#include "utils/Alloc.h"

// Damages a stack's fields the way a stray write would, so that Validate has something to repair.
struct IntStackInternals {
  // Leaves the storage alone, so the count may claim values that were never pushed.
  static void SetCount(IntStack& s, int count) { s.count_ = count; }
  static void SetCapacity(IntStack& s, int capacity) { s.capacity_ = capacity; }
  static bool HasStorage(const IntStack& s) { return s.data_ != nullptr; }
};

namespace {

// Pushes 10, 20 and so on up to n * 10, so Peek(1) is n * 10 and Peek(n) is 10. With n = 0 nothing
// is pushed and no storage exists.
IntStack Filled(int n) {
  IntStack s;
  for (int i = 1; i <= n; ++i) s.Push(i * 10);
  return s;
}

TEST(IntStackTest, LastInFirstOut) {
  IntStack s;
  // A stored 0 pops as 0 as well, so only Count tells the two apart.
  EXPECT_EQ(s.PopTop(), 0) << "an empty stack pops 0";
  EXPECT_TRUE(s.Push(1));
  EXPECT_TRUE(s.Push(-2));
  EXPECT_TRUE(s.Push(3));
  EXPECT_EQ(s.PopTop(), 3);
  EXPECT_TRUE(s.Push(4));
  EXPECT_EQ(s.PopTop(), 4);
  EXPECT_EQ(s.PopTop(), -2);
  EXPECT_EQ(s.PopTop(), 1);
  EXPECT_EQ(s.PopTop(), 0);
  EXPECT_EQ(s.Count(), 0);
  EXPECT_EQ(s.Capacity(), 16) << "popping keeps the storage";
}

TEST(IntStackTest, PeekCountsFromTheTop) {
  const IntStack s = Filled(3);  // 10, 20, 30
  struct Case {
    int depth;
    int want;
  } cases[] = {{1, 30}, {2, 20}, {3, 10}, {0, 0}, {4, 0}, {-1, 0}, {1 << 30, 0}};
  // Depth 1 is the top. Depths below 1 or above the count give 0, including one so large that its
  // size in bytes would overflow an int.
  for (const Case& c : cases) EXPECT_EQ(s.Peek(c.depth), c.want) << "depth " << c.depth;
  EXPECT_EQ(IntStack().Peek(1), 0);
  EXPECT_EQ(s.Count(), 3) << "peeking removes nothing";
}

TEST(IntStackTest, GrowsBySixteen) {
  struct Case {
    int pushes;
    int capacity;
  } cases[] = {{0, 0}, {1, 16}, {16, 16}, {17, 32}, {33, 48}};
  for (const Case& c : cases) {
    IntStack s = Filled(c.pushes);
    EXPECT_EQ(s.Capacity(), c.capacity) << c.pushes << " pushes";
    EXPECT_EQ(s.Count(), c.pushes);
  }
  // Forty pushes grow the storage at the 1st, 17th and 33rd, so the values have to be carried over
  // twice.
  IntStack s = Filled(40);
  for (int i = 40; i >= 1; --i) ASSERT_EQ(s.PopTop(), i * 10) << "values survive the moves of the storage";
}

TEST(IntStackTest, CopyTakesExactlyTheValues) {
  IntStack source = Filled(20);
  IntStack target = Filled(3);
  target = source;
  EXPECT_EQ(target.Count(), 20);
  EXPECT_EQ(target.Capacity(), 20) << "storage of exactly count ints";
  EXPECT_EQ(target.Peek(20), 10);
  EXPECT_EQ(target.Peek(1), 200);
  // The copy is full at 20, so this push adds 16 to that, giving 36 and not the next multiple of
  // 16.
  target.Push(7);
  EXPECT_EQ(target.Capacity(), 36);
  EXPECT_EQ(source.Count(), 20) << "the source is untouched";

  IntStack& alias = target;
  target = alias;
  EXPECT_EQ(target.Count(), 21);
  EXPECT_EQ(target.Peek(1), 7);

  IntStack emptied = Filled(2);
  emptied = IntStack();
  EXPECT_EQ(emptied.Count(), 0);
  EXPECT_FALSE(IntStackInternals::HasStorage(emptied));

  // Popping leaves the source with storage but no values, and a copy goes by the count.
  IntStack popped = Filled(2);
  popped.PopTop();
  popped.PopTop();
  IntStack copyOfPopped(popped);
  EXPECT_FALSE(IntStackInternals::HasStorage(copyOfPopped)) << "no values, no storage";

  IntStack constructed(source);
  EXPECT_EQ(constructed.Count(), 20);
  EXPECT_EQ(constructed.Peek(1), 200);
}

TEST(IntStackTest, MoveLeavesTheSourceEmpty) {
  IntStack source = Filled(5);
  IntStack moved(std::move(source));
  EXPECT_EQ(moved.Count(), 5);
  EXPECT_EQ(source.Count(), 0);  // NOLINT(bugprone-use-after-move): the move must leave it empty
  IntStack target = Filled(2);
  target = std::move(moved);
  EXPECT_EQ(target.Peek(1), 50);
  EXPECT_EQ(moved.Capacity(), 0);  // NOLINT(bugprone-use-after-move)
}

// When the storage cannot grow, the stack is left empty and the pushed value lost.
TEST(IntStackTest, FailedGrowthEmptiesTheStack) {
  long failuresBefore = AllocationFailureCount();
  // Sixteen values fill the storage exactly, so the next Push has to allocate.
  IntStack s = Filled(16);
  FailAllocationAfter(1);
  EXPECT_FALSE(s.Push(99));
  EXPECT_EQ(s.Count(), 0);
  EXPECT_EQ(s.Capacity(), 0);
  EXPECT_EQ(s.PopTop(), 0);
  EXPECT_TRUE(s.Push(5)) << "the stack is usable afterwards";
  EXPECT_EQ(s.Peek(1), 5);

  IntStack fresh;
  FailAllocationAfter(1);
  EXPECT_FALSE(fresh.Push(1));
  EXPECT_EQ(fresh.Count(), 0);

  IntStack source = Filled(3);
  IntStack copy = Filled(1);
  FailAllocationAfter(1);
  copy = source;
  EXPECT_EQ(copy.Count(), 0);
  FailAllocationAfter(0);
  EXPECT_EQ(AllocationFailureCount() - failuresBefore, 3);
}

TEST(IntStackTest, ValidateRepairs) {
  IntStack overfull = Filled(3);
  // The count is cut to the capacity of 16. The third value pushed, 30, is then 14 from the top;
  // the places above it were never filled by a push.
  IntStackInternals::SetCount(overfull, 40);
  EXPECT_EQ(overfull.Validate(), 0x502);
  EXPECT_EQ(overfull.Count(), 16);
  EXPECT_EQ(overfull.Peek(14), 30) << "the values below the cut are kept";
  EXPECT_EQ(overfull.Validate(), 0);

  IntStack noRoom = Filled(3);
  // With a capacity of 0 no value can be kept, so the block is released and the count reset.
  IntStackInternals::SetCapacity(noRoom, 0);
  EXPECT_EQ(noRoom.Validate(), 0x502);
  EXPECT_FALSE(IntStackInternals::HasStorage(noRoom)) << "freed (the leak checker would object)";
  EXPECT_EQ(noRoom.Count(), 0);

  IntStack negative = Filled(3);
  IntStackInternals::SetCount(negative, -5);
  EXPECT_EQ(negative.Validate(), 0x502);
  EXPECT_EQ(negative.Count(), 0);
  EXPECT_TRUE(negative.Push(8));
  EXPECT_EQ(negative.Peek(1), 8);

  struct Case {
    int count;
    int capacity;
    UnitErrorCode want;
  } cases[] = {{0, 0, 0}, {3, 0, 0x502}, {0, 16, 0x502}, {-1, 0, 0x502}};
  // Without storage only 0/0 is consistent; any other pair is reported and both fields return to
  // 0.
  for (const Case& c : cases) {
    IntStack none;
    IntStackInternals::SetCount(none, c.count);
    IntStackInternals::SetCapacity(none, c.capacity);
    EXPECT_EQ(none.Validate(), c.want) << c.count << "/" << c.capacity;
    EXPECT_EQ(none.Count(), 0);
    EXPECT_EQ(none.Capacity(), 0);
  }
}

}  // namespace
