#pragma once
// A set of ints kept as a bit array over a range that grows in steps of 16 values. It prints and
// parses as a bracketed list of values and ranges, "[1,3..5,7]".
//
// Bit k of word i stands for the value Min() + 16 i + k. The range only says where bits can be
// stored; membership is the bit, so a set with storage may have no members. The empty set has no
// storage and the range 0..0.
//
// The range a set may span is bounded by MaxSpan: an operation that would create or widen storage
// beyond it leaves the set as it was (a new set comes out empty). When memory cannot be had, the
// set concerned becomes empty; the failure is counted by AllocationFailureCount().
#include "utils/DynString.h"
#include "utils/UnitError.h"
#include "utils/typedfs.h"

class IntSet {
 public:
  // The sets of the program hold character codes, well inside 0..0xFFFF; 1 << 20 values keep a set
  // at 128 KiB of bits however wild the text or array it was made from.
  static constexpr int MaxSpan = 1 << 20;
  // Parse stopped at a range that would make the set span more than MaxSpan values.
  static constexpr UnitErrorCode RangeTooWide = MakeUnitError(UnitSet, 6);

  IntSet() noexcept = default;
  explicit IntSet(int value);
  // No members, but zeroed storage covering lo..hi; empty when hi < lo.
  IntSet(int lo, int hi);
  // Members from n values in which INT_MIN between two values stands for every value between them:
  // {0, INT_MIN, 255} is 0..255. An INT_MIN at the end or before another INT_MIN ends the walk.
  IntSet(const int* values, int n);
  IntSet(const IntSet& other);
  IntSet(IntSet&& other) noexcept;
  ~IntSet() { Erase(); }

  // The set becomes {value}, reusing the storage where it can.
  IntSet& operator=(int value);
  IntSet& operator=(const IntSet& other);
  IntSet& operator=(IntSet&& other) noexcept;

  void Erase();

  bool Contains(int value) const;
  // No storage or no member.
  bool IsEmpty() const;
  int MemberCount() const;
  // Same members, whatever the ranges.
  bool operator==(const IntSet& other) const;
  // Every member of a is a member of b.
  static bool IsSubsetOf(const IntSet& a, const IntSet& b);

  // Adds value, widening the range when it lies outside; an IntSet without members becomes {value}.
  IntSet& operator+=(int value);
  void Remove(int value);
  // Becomes {value} when value was a member, else empty.
  IntSet& operator&=(int value);
  // Removes value when it is a member, else adds it.
  IntSet& operator^=(int value);

  // "[1,3..5,7]": members ascending, runs of two or more as first..last; "[]" for no members.
  // Gives a string without buffer when memory runs out.
  DynString ToText() const;
  // Reads the form ToText writes. Text before the "[" is skipped; parsing stops at the first
  // character that does not fit and the values read so far are the result. The first value may not
  // be negative. When it stopped at a range that would exceed MaxSpan, *error (when given) is
  // RangeTooWide, else 0.
  static IntSet Parse(const char* text, UnitErrorCode* error = nullptr);

  UnitErrorCode Validate();

  bool HasStorage() const { return bits_ != nullptr; }
  // The range storage covers; 0..0 without storage.
  int Min() const { return min_; }
  int Max() const { return max_; }

 private:
  friend struct IntSetInternals;  // lets the tests damage a set to exercise Validate
  friend IntSet operator&(const IntSet& a, const IntSet& b);
  friend IntSet operator-(const IntSet& a, const IntSet& b);
  friend IntSet operator^(const IntSet& a, const IntSet& b);
  friend IntSet operator|(const IntSet& a, const IntSet& b);

  // Makes the storage cover lo..hi (lo <= hi), keeping the members. False when that would span more
  // than MaxSpan values (the set is left as it was) or memory ran out (the set is now empty).
  bool Cover(int lo, int hi);
  // Sets the bits lo..hi, which the range covers.
  void SetBits(int lo, int hi);
  int WordCount() const;
  // The word of this set holding the 16 values from base (a multiple of 16); 0 outside the range.
  u16 WordAt(i64 base) const;
  // A set without members over lo..hi (multiples of 16 apart), or an empty set when it cannot be.
  static IntSet Blank(i64 lo, i64 hi);
  // Union, or symmetric difference when exclusive, over the joined range.
  static IntSet Join(const IntSet& a, const IntSet& b, bool exclusive);
  void Adopt(IntSet& other) noexcept;

  u16* bits_ = nullptr;
  int min_ = 0;
  int max_ = 0;
};

IntSet operator+(const IntSet& set, int value);
IntSet operator-(const IntSet& set, int value);
// {value} when value is not a member of set, else the empty set.
IntSet operator-(int value, const IntSet& set);
// {value} when value is a member of set, else the empty set.
IntSet operator&(const IntSet& set, int value);

// Intersection over a's range; empty when either has no storage.
IntSet operator&(const IntSet& a, const IntSet& b);
// Difference over a's range; a copy of a when either has no storage.
IntSet operator-(const IntSet& a, const IntSet& b);
// Symmetric difference and union over the joined range; a copy of the one with storage when the other
// has none. Empty when the joined range would exceed IntSet::MaxSpan.
IntSet operator^(const IntSet& a, const IntSet& b);
IntSet operator|(const IntSet& a, const IntSet& b);
