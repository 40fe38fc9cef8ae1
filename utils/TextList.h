#pragma once
// Growable arrays of texts. Each item is a heap copy owned by the list (or null); lists never share
// item storage. A const char* argument may be null: it is stored as a null item, and the
// comparisons treat it as SafeStrCmp does (null equals "").
//
// Storage is exact: the array grows to the size needed, never ahead. When memory cannot be had,
// an adding operation returns -1, a constructor or an operator that builds a new list gives the
// empty list, and a failed growth of the array empties the whole list (nothing leaks). Negative
// indices and sizes are refused, never used.
#include "utils/UnitError.h"

// Orders two texts: negative, 0 or positive. The list functions hand it null items as they are.
using TextCompare = int (*)(const char* a, const char* b);

class TextList {
 public:
  TextList() noexcept = default;
  // Room for slots items, all null, none in use; no array for slots <= 0.
  explicit TextList(int slots);
  // One slot; it holds a copy of text, or stays unused when text is null (count 0).
  explicit TextList(const char* text);
  // Copies of the n texts (null entries stay null items).
  TextList(const char* const* texts, int n);
  // Copies of every item in an array of exactly that many slots.
  TextList(const TextList& other);
  TextList(TextList&& other) noexcept;
  ~TextList() { Erase(); }

  // Exactly one item afterwards: a copy of text, or a null item for a null text.
  TextList& operator=(const char* text);
  TextList& operator=(const TextList& other);
  TextList& operator=(TextList&& other) noexcept;

  // Appends a copy of text; returns its index, or -1 when out of memory.
  int Append(const char* text);
  // Appends a heap text (from Alloc.h) that the list takes over; on failure the text is freed.
  int AppendOwned(char* text);
  // Stores a heap text the list takes over at index, freeing what was there and filling any gap
  // with null items. Returns the count, or -1 (text freed) for a negative index or no memory.
  int Put(char* text, int index);
  // Index of the first item equal to text (SafeStrCmp), appending a copy when there is none.
  int AppendUnique(const char* text);
  // Appends copies of all items of other (which may be this list); returns the new count or -1.
  int operator+=(const TextList& other);
  // AppendUnique of every non-null item of other, in order, stopping at the first failure.
  // Returns the count.
  int AppendUniqueAll(const TextList& other);
  void Erase();

  // Index of the first item equal to text by strcmp (on a PairList with separator 0, the first key);
  // -1 when absent. A null text is never found and null items never match.
  int IndexOf(const char* text) const;
  // Index + 1 of the first item of list equal to text under SafeStrCmp, 0 when absent.
  static int Find(const char* text, const TextList& list);
  // True when Find finds every item of a in b.
  static bool IsSubsetOf(const TextList& a, const TextList& b);
  // Item by item with SafeStrCmp; the first difference decides, then the shorter list is smaller.
  static int Compare(const TextList& a, const TextList& b);
  UnitErrorCode Validate();

  // Inserts a copy of text before the first item that compare does not place it after (at the end
  // without a comparison function). With duplicates refused, an equal item's index is returned and
  // nothing inserted. Null and "" are ignored (0). Returns the position, -1 when out of memory.
  int SortedInsert(TextCompare compare, const char* text, bool allowDuplicates);
  // Sorts array[low..high] (inclusive). Stack depth stays logarithmic whatever the input; a
  // comparison that contradicts itself leaves the order unspecified but never reads out of range.
  static void QuickSort(TextCompare compare, char** array, int low, int high);
  // Sorts the items in use.
  void Sort(TextCompare compare) { QuickSort(compare, items_, 0, count_ - 1); }
  // On a sorted list: drops null items and each item equal (strcmp) to the one after it; the last
  // item is always kept. Returns how many items went.
  int DropDuplicates();

  int Count() const { return count_; }
  int Capacity() const { return capacity_; }
  bool IsEmpty() const { return count_ <= 0; }
  bool HasArray() const { return items_ != nullptr; }

  // The item at i, null out of range.
  const char* operator[](int i) const { return InRange(i) ? items_[i] : nullptr; }
  char* operator[](int i) { return InRange(i) ? items_[i] : nullptr; }

 private:
  friend struct TextListInternals;  // lets the tests damage a list to exercise Validate

  bool InRange(int i) const { return items_ != nullptr && i >= 0 && i < count_; }
  void Adopt(TextList& other) noexcept;
  // Reallocates the array to exactly slots entries; on failure the list is erased.
  bool Resize(int slots);
  // Appends copies of n texts into room already made; on failure the list is erased.
  bool CopyAppend(const char* const* texts, int n);

  char** items_ = nullptr;
  int capacity_ = 0;  // slots allocated
  int count_ = 0;     // slots in use
};

TextList operator+(const TextList& a, const TextList& b);
TextList operator+(const TextList& a, const char* text);
TextList operator+(const char* text, const TextList& a);
// A copy of a whose first item equal to text is freed and left as a null slot (the count stays).
TextList operator-(const TextList& a, const char* text);
// A copy of a in which, for each item of b, the first item of a equal to it is left as a null slot.
TextList operator-(const TextList& a, const TextList& b);
// A copy of a extended by the items of b (or by text) that it does not hold yet.
TextList operator|(const TextList& a, const TextList& b);
TextList operator|(const TextList& a, const char* text);

// A list meant to be kept in the order of its comparison function (none: unsorted).
class SortedTextList : public TextList {
 public:
  SortedTextList() noexcept = default;
  explicit SortedTextList(TextCompare compare) noexcept : compare_(compare) {}

  // Index + 1 of an item equal to text (binary search with the comparison function, called as
  // compare(text, item); linear Find without one), 0 when absent. An empty list gives -1 for a null
  // or empty text.
  int Search(const char* text) const;

  TextCompare Comparison() const { return compare_; }
  void SetComparison(TextCompare compare) { compare_ = compare; }

 private:
  TextCompare compare_ = nullptr;
};

// Key/value pairs, each held in one item. With separator 0 an item is key, NUL, value, NUL, so that
// read as a plain text it is its key; with separator 1 it is key, byte 0x01, value, NUL. A null key
// or value counts as "".
class PairList : public TextList {
 public:
  PairList() noexcept = default;
  // Copies both parts of every item and the separator.
  PairList(const PairList& other);
  PairList(PairList&& other) noexcept;
  ~PairList() = default;

  PairList& operator=(const PairList& other);
  PairList& operator=(PairList&& other) noexcept;

  // These would store a plain text, which with separator 0 has no value part to read.
  int Append(const char* text) = delete;
  int AppendUnique(const char* text) = delete;
  int AppendUniqueAll(const TextList& other) = delete;
  int operator+=(const TextList& other) = delete;
  int SortedInsert(TextCompare compare, const char* text, bool allowDuplicates) = delete;

  // Returns the new item's index, -1 when out of memory (see AppendOwned).
  int AppendPair(const char* key, const char* value);
  // The value of the first pair whose key is key (strcmp); null when absent or for a null key.
  const char* Value(const char* key) const;
  // Part 0 is the whole item (with separator 0 that reads as the key), part 1 the value (null when
  // a separator-1 item has no 0x01); null for any other part, an index out of range or a null item.
  char* ItemPart(int i, int part);
  const char* ItemPart(int i, int part) const;
  // Rewrites every item for the new separator (any non-zero flag means 1).
  void SetSeparator(int flag);
  int Separator() const { return separator_; }

 private:
  int separator_ = 0;
};
