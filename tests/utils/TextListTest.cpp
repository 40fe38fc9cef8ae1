/*
 * Exercises the text lists by comparing them, rendered through Show, with expected strings, mostly
 * from tables of cases built with Make. Capacity, HasArray and item addresses are checked beside
 * the text, since they tell a copy from a move and a reused slot from a grown array.
 * TextListInternals reaches the fields that Validate and QuickSort are tested on. The sorting
 * tests share globals with their comparison functions, and these must be reset before each
 * measured run. The memory tests make a chosen allocation fail through FailureInjection, so lists
 * built before that object exists do not count towards it.
 */
#include "utils/TextList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "utils/Alloc.h"
#include "utils/DynString.h"

// Damages a list's fields the way a stray write would, so that Validate has something to repair.
struct TextListInternals {
  // Gives the list's own array, not a copy, so writes through it change the list and it can show
  // slots beyond Count.
  static char** Items(TextList& list) { return list.items_; }
  static void SetCount(TextList& list, int count) { list.count_ = count; }
  static void SetCapacity(TextList& list, int capacity) { list.capacity_ = capacity; }
};

namespace {

// The texts in the order given, null entries kept as null items.
TextList Make(std::initializer_list<const char*> texts) {
  // The pointers live in a temporary vector, which is enough because the constructor copies each
  // text before the vector goes away.
  std::vector<const char*> all(texts);
  return TextList(all.data(), static_cast<int>(all.size()));
}

// "[a, NULL, b]"
std::string Show(const TextList& list) {
  std::string shown = "[";
  // Walks Count items and ignores free slots, so TextList(3) shows as "[]". An empty text shows as
  // nothing between the separators, while a null item is spelled out.
  for (int i = 0; i < list.Count(); ++i) {
    if (i > 0) shown += ", ";
    shown += list[i] != nullptr ? list[i] : "NULL";
  }
  return shown + "]";
}

// A null that already has the type of a text, so the overloads taking a text are chosen; a bare
// nullptr would convert to other pointer types just as well.
const char* const NoText = nullptr;

// Switches injected allocation failures off again however the test ends.
struct FailureInjection {
  // Counting starts here: with n = 1 the next allocation fails, with n = 2 the one after it.
  explicit FailureInjection(int n) { FailAllocationAfter(n); }
  ~FailureInjection() { FailAllocationAfter(0); }
};

// Swapping the arguments reverses the order and still treats null as "", which negating nothing
// else in the comparison would need.
int Descending(const char* a, const char* b) { return SafeStrCmp(b, a); }

// Orders a bare key against an item "key=value" by the item's key: only right when called as
// compare(text, item).
int KeyOrder(const char* key, const char* item) {
  // The item must not be null. One without '=' counts as all key.
  const char* end = std::strchr(item, '=');
  std::size_t length = end != nullptr ? static_cast<std::size_t>(end - item) : std::strlen(item);
  int order = std::strncmp(key, item, length);
  // When the first length bytes agree, key has at least that many, so key[length] can be read.
  // "bb" against "b=2" agrees on one byte and then has a 'b' left, giving 1; "wid" against
  // "width=10" already differs at its NUL inside strncmp.
  return order != 0 ? order : key[length] != '\0' ? 1 : 0;
}

TEST(TextListTest, Construction) {
  const char* const none[] = {nullptr};
  struct Case {
    const char* what;
    TextList list;
    const char* shown;
    int capacity;
    // Kept apart from the shown text, because a list can own slots and yet have no items.
    bool hasArray;
  } cases[] = {
      {"slots", TextList(3), "[]", 3, true},
      {"no slots", TextList(0), "[]", 0, false},
      {"negative slots", TextList(-2), "[]", 0, false},
      {"text", TextList("a"), "[a]", 1, true},
      {"null text keeps its slot unused", TextList(NoText), "[]", 1, true},
      {"array", Make({"a", nullptr, "b"}), "[a, NULL, b]", 3, true},
      {"array of one null", TextList(none, 1), "[NULL]", 1, true},
      {"empty array", Make({}), "[]", 0, false},
      {"negative array size", TextList(none, -1), "[]", 0, false},
      {"null array", TextList(static_cast<const char* const*>(nullptr), 3), "[]", 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(c.list), c.shown) << c.what;
    EXPECT_EQ(c.list.Capacity(), c.capacity) << c.what;
    EXPECT_EQ(c.list.HasArray(), c.hasArray) << c.what;
  }
  TextList slots(3);
  // Count is still 0 here, so the slot is read through the raw array rather than through the
  // list's own indexing.
  EXPECT_EQ(TextListInternals::Items(slots)[2], nullptr) << "slots start zeroed";
  char source[] = "text";
  char* texts[] = {source};
  TextList copied(texts, 1);
  EXPECT_NE(copied[0], source) << "items are copies";
}

TEST(TextListTest, CopiesAreDeepAndExact) {
  // Five slots with three items, one of them null, so that a copy taking over the capacity or
  // skipping the null would be noticed.
  TextList roomy(5);
  roomy.Append("a");
  roomy.Append(nullptr);
  roomy.Append("b");
  TextList copy(roomy);
  EXPECT_EQ(Show(copy), "[a, NULL, b]");
  EXPECT_EQ(copy.Capacity(), 3) << "capacity = count";
  EXPECT_NE(copy[0], roomy[0]);
  EXPECT_NE(copy[2], roomy[2]);

  const TextList slotsOnly(4);
  EXPECT_FALSE(TextList(slotsOnly).HasArray()) << "a source without items copies to no array";

  TextList target = Make({"x", "y"});
  target = roomy;
  EXPECT_EQ(Show(target), "[a, NULL, b]");
  EXPECT_NE(target[0], roomy[0]);
  const char* before = target[0];
  const TextList& itself = target;
  // Both sides are the same object, so freeing the old items before copying would destroy the
  // source. The unchanged address shows that the item was not even replaced by an equal copy.
  target = itself;
  EXPECT_EQ(target[0], before) << "self-assignment changes nothing";
}

TEST(TextListTest, MovesTakeTheArray) {
  TextList source = Make({"a", "b"});
  // Keeping the address proves that the array changed hands: equal text alone would also pass if
  // the move had copied.
  const char* first = source[0];
  TextList taken(std::move(source));
  EXPECT_EQ(taken[0], first);
  EXPECT_FALSE(source.HasArray());  // NOLINT(bugprone-use-after-move): the emptied source is the point
  EXPECT_EQ(source.Capacity(), 0);
  TextList target = Make({"old"});
  target = std::move(taken);
  EXPECT_EQ(Show(target), "[a, b]");
  EXPECT_EQ(target[0], first);
  EXPECT_EQ(taken.Count(), 0);  // NOLINT(bugprone-use-after-move)
}

TEST(TextListTest, AssigningATextLeavesOneItem) {
  TextList list = Make({"a", "b", "c"});
  list = "x";
  EXPECT_EQ(Show(list), "[x]");
  // Assigning a null text stores one null item, whereas constructing from a null text leaves the
  // list without items.
  list = NoText;
  EXPECT_EQ(Show(list), "[NULL]");
  EXPECT_EQ(list.Count(), 1);
  TextList own = Make({"a", "b"});
  // The source lies inside the list being replaced, so it has to be copied before the old items
  // are freed.
  own = own[1];
  EXPECT_EQ(Show(own), "[b]") << "a text taken from the list itself";
}

TEST(TextListTest, AppendGrowsOneSlotAtATime) {
  TextList list;
  EXPECT_EQ(list.Append("a"), 0);
  EXPECT_EQ(list.Capacity(), 1);
  EXPECT_EQ(list.Append(nullptr), 1);
  EXPECT_EQ(list.Capacity(), 2);
  // The argument belongs to the list that is full at this moment, so it must still be readable
  // after the array has grown.
  EXPECT_EQ(list.Append(list[0]), 2);
  EXPECT_EQ(list.Capacity(), 3);
  EXPECT_EQ(Show(list), "[a, NULL, a]");

  TextList nullFirst;
  EXPECT_EQ(nullFirst.Append(nullptr), 0);
  EXPECT_EQ(Show(nullFirst), "[NULL]");

  TextList roomy(4);
  EXPECT_EQ(roomy.Append("a"), 0);
  EXPECT_EQ(roomy.Capacity(), 4) << "free slots are used before growing";

  TextList owned;
  // Ownership passes to the list with AppendOwned, so the test does not free this text.
  char* text = DuplicateText("mine");
  EXPECT_EQ(owned.AppendOwned(text), 0);
  EXPECT_EQ(owned.AppendOwned(nullptr), 1);
  EXPECT_EQ(owned[0], text) << "a handed-over text is stored, not copied";
  EXPECT_EQ(owned.Capacity(), 2);
}

TEST(TextListTest, Put) {
  struct Case {
    TextList list;
    int index;
    // The count after the call, or -1 for a refused index. It is not index + 1: putting into slot
    // 0 of two items, as done below the table, gives 2.
    int result;
    const char* shown;
    int capacity;
  } cases[] = {
      {Make({"a", "b"}), 5, 6, "[a, b, NULL, NULL, NULL, p]", 6},
      {Make({"a", "b"}), 1, 2, "[a, p]", 2},
      {Make({"a", "b"}), 2, 3, "[a, b, p]", 3},
      {TextList(), 0, 1, "[p]", 1},
      {TextList(10), 3, 4, "[NULL, NULL, NULL, p]", 10},
      {Make({"a", "b"}), -1, -1, "[a, b]", 2},
      {Make({"a", "b"}), INT_MAX, -1, "[a, b]", 2},
  };
  // An index past the end fills the gap with null items: 5 on a list of two leaves slots 2 to 4
  // null and needs six slots. INT_MAX is refused, as a count of index + 1 would not fit in an int.
  for (Case& c : cases) {
    // The handed-over text is the list's in every case: the leak checker sees any that is dropped.
    EXPECT_EQ(c.list.Put(DuplicateText("p"), c.index), c.result) << c.index;
    EXPECT_EQ(Show(c.list), c.shown) << c.index;
    EXPECT_EQ(c.list.Capacity(), c.capacity) << c.index;
  }
  TextList list = Make({"a", "b"});
  // The new text and the one it replaces are the same pointer here, so freeing the old item
  // without comparing them would leave the slot dangling.
  EXPECT_EQ(list.Put(list[0], 0), 2);
  EXPECT_EQ(Show(list), "[a, b]") << "an item put back into its own slot stays alive";
}

TEST(TextListTest, AppendUnique) {
  TextList list = Make({"a", nullptr, "b"});
  struct Case {
    const char* text;
    int index;
  } cases[] = {{"b", 2}, {"", 1}, {nullptr, 1}, {"c", 3}, {"c", 3}};
  // The rows run on one list and build on each other. Null and "" count as equal, so both find the
  // null item at index 1; the first "c" is added at 3 and the second finds it there.
  for (const Case& c : cases) EXPECT_EQ(list.AppendUnique(c.text), c.index) << (c.text ? c.text : "NULL");
  EXPECT_EQ(Show(list), "[a, NULL, b, c]");

  TextList empty;
  EXPECT_EQ(empty.AppendUnique(nullptr), 0);
  EXPECT_EQ(Show(empty), "[NULL]");

  TextList all = Make({"a", "b"});
  // The result is the final count. Null entries of the source are passed over, although a single
  // AppendUnique(nullptr) does add a null item when none matches.
  EXPECT_EQ(all.AppendUniqueAll(Make({"b", nullptr, "c", "a", "d", "c"})), 4);
  EXPECT_EQ(Show(all), "[a, b, c, d]");
  EXPECT_EQ(all.AppendUniqueAll(all), 4);
  EXPECT_EQ(Show(all), "[a, b, c, d]");
}

TEST(TextListTest, AppendList) {
  TextList list = Make({"a"});
  EXPECT_EQ(list += Make({nullptr, "b"}), 3);
  EXPECT_EQ(Show(list), "[a, NULL, b]");
  EXPECT_EQ(list.Capacity(), 3) << "grown in one step to exactly what is needed";
  EXPECT_EQ(list += TextList(), 3);
  EXPECT_EQ(list += TextList(5), 3) << "an array without items adds nothing";
  EXPECT_EQ(list.Capacity(), 3);
  // Source and target are one object, so the number of items to copy must be fixed before the
  // count rises: three items become six, and a bound that moved along would never be reached.
  EXPECT_EQ(list += list, 6);
  EXPECT_EQ(Show(list), "[a, NULL, b, a, NULL, b]");

  TextList empty;
  EXPECT_EQ(empty += Make({"x", "y"}), 2);
  EXPECT_EQ(Show(empty), "[x, y]");

  TextList roomy(10);
  roomy.Append("a");
  EXPECT_EQ(roomy += Make({"b"}), 2);
  EXPECT_EQ(roomy.Capacity(), 10);
}

TEST(TextListTest, Erase) {
  TextList list = Make({"a", "b"});
  list.Erase();
  EXPECT_FALSE(list.HasArray());
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 0);
  // Erasing a list that has no array any more must be harmless.
  list.Erase();
  EXPECT_EQ(list.Append("c"), 0) << "usable again";
}

TEST(TextListTest, ListOperators) {
  struct Case {
    // Subtraction puts null where an item was, so the other items keep their positions. A text
    // removes its first match, and "a" given twice still removes one "a": [a, a, b] becomes [NULL,
    // a, b]. Null matches "" here as well. Joining with | skips the null entries of a list, but
    // adds a null passed as a single text.
    TextList got;
    const char* want;
  } cases[] = {
      {Make({"a", "b"}) + Make({nullptr, "c"}), "[a, b, NULL, c]"},
      {Make({}) + Make({"a"}), "[a]"},
      {Make({"a"}) + Make({}), "[a]"},
      {Make({"a"}) + "b", "[a, b]"},
      {Make({"a"}) + NoText, "[a, NULL]"},
      {TextList(3) + "a", "[a]"},
      {"x" + Make({"a", "b"}), "[x, a, b]"},
      {NoText + Make({"a"}), "[NULL, a]"},
      {Make({"a", "b", "a"}) - "a", "[NULL, b, a]"},
      {Make({"a", "b"}) - "c", "[a, b]"},
      {Make({"a", "", "b"}) - NoText, "[a, NULL, b]"},
      {Make({"a", "b", "c"}) - Make({"c", "a"}), "[NULL, b, NULL]"},
      {Make({"a", "a", "b"}) - Make({"a", "a"}), "[NULL, a, b]"},
      {Make({"a", "b"}) - Make({}), "[a, b]"},
      {Make({"a", "b"}) | Make({"b", nullptr, "c", "c"}), "[a, b, c]"},
      {Make({}) | Make({"a"}), "[a]"},
      {Make({"a"}) | "a", "[a]"},
      {Make({"a"}) | "b", "[a, b]"},
      {Make({"a"}) | NoText, "[a, NULL]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(c.got), c.want);

  TextList a = Make({"a", "b"});
  TextList b = Make({"b", "c"});
  // The three results are built before the operands are looked at again, so a change made by one
  // of the operators would show below.
  TextList sum = a + b;
  TextList difference = a - b;
  TextList both = a | b;
  EXPECT_EQ(Show(a), "[a, b]") << "operands stay unchanged";
  EXPECT_EQ(Show(b), "[b, c]");
  EXPECT_NE(sum[0], a[0]) << "results own their items";
  EXPECT_EQ(Show(difference), "[a, NULL]");
  EXPECT_EQ(Show(both), "[a, b, c]");
}

TEST(TextListTest, IndexOfAndFind) {
  // The null item stands before "", which separates the two lookups. For "", IndexOf passes the
  // null and gives the zero-based index 2, while Find stops at the null and gives its one-based
  // position, also 2.
  TextList list = Make({"a", nullptr, "", "b"});
  struct Case {
    const char* text;
    int index;  // IndexOf: strcmp, nulls never match
    int found;  // Find: SafeStrCmp, null equals ""
  } cases[] = {{"a", 0, 1}, {"b", 3, 4}, {"", 2, 2}, {nullptr, -1, 2}, {"c", -1, 0}, {"a ", -1, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(list.IndexOf(c.text), c.index) << (c.text ? c.text : "NULL");
    EXPECT_EQ(TextList::Find(c.text, list), c.found) << (c.text ? c.text : "NULL");
  }
  TextList none;
  EXPECT_EQ(none.IndexOf(""), -1);
  EXPECT_EQ(TextList::Find(nullptr, none), 0);
  TextList withNull = Make({"a", nullptr, "b"});
  EXPECT_EQ(TextList::Find(nullptr, withNull), 2);
  EXPECT_EQ(TextList::Find("", withNull), 2);
  EXPECT_EQ(TextList::Find("b", withNull), 3);
  EXPECT_EQ(TextList::Find("c", withNull), 0);
}

TEST(TextListTest, IsSubsetOf) {
  // Order and extra items in b do not matter, and null is matched by "". An empty a is a subset
  // even of an empty b.
  struct Case {
    TextList a;
    TextList b;
    bool subset;
  } cases[] = {
      {Make({}), Make({"a"}), true},
      {Make({}), Make({}), true},
      {Make({"a", "b"}), Make({"b", "c", "a"}), true},
      {Make({"a", "d"}), Make({"a"}), false},
      {Make({nullptr}), Make({""}), true},
      {Make({nullptr}), Make({"a"}), false},
      {Make({"a"}), Make({}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(TextList::IsSubsetOf(c.a, c.b), c.subset) << Show(c.a) << " in " << Show(c.b);
}

TEST(TextListTest, Compare) {
  // The first differing item decides, and length counts when one list runs out: [a, c] is before
  // [b] although it is longer. "\xE9" sorts after "a" because bytes compare as unsigned; as a
  // signed char it would be negative and come first.
  struct Case {
    TextList a;
    TextList b;
    int sign;
  } cases[] = {
      {Make({"a"}), Make({"a", "b"}), -1},
      {Make({"a", "b"}), Make({"a"}), 1},
      {Make({"a", "b"}), Make({"a", "b"}), 0},
      {Make({"a", "c"}), Make({"a", "b"}), 1},
      {Make({"a", "c"}), Make({"b"}), -1},
      {Make({nullptr}), Make({""}), 0},
      {Make({}), Make({}), 0},
      {Make({"\xE9"}), Make({"a"}), 1},
      {Make({nullptr, "z"}), Make({"a"}), -1},
  };
  for (const Case& c : cases) {
    int order = TextList::Compare(c.a, c.b);
    // Reduces the result to -1, 0 or 1, since a text comparison promises a sign and not a size.
    EXPECT_EQ((order > 0) - (order < 0), c.sign) << Show(c.a) << " vs " << Show(c.b);
  }
  EXPECT_EQ(TextList::Compare(Make({"a"}), Make({"a", "b"})), -1);
}

TEST(TextListTest, ValidateRepairs) {
  struct Case {
    const char* what;
    TextList list;
    // A count above the capacity is cut to the capacity, so 5 on three slots becomes 3, and a
    // negative one becomes 0. Where two things are wrong at once, one code is returned: a null
    // item goes before a bad count, and a bad count before a capacity without an array.
    int count;     // damaged count
    int capacity;  // damaged capacity, or -1 to keep it
    UnitErrorCode result;
    int repairedCount;
  } cases[] = {
      {"healthy", Make({"a", "b"}), 2, -1, 0, 2},
      {"count beyond capacity", Make({"a", "b", "c"}), 5, -1, 0x302, 3},
      {"null item", Make({"a", nullptr}), 2, -1, 0x304, 2},
      {"null item wins over count", Make({"a", nullptr}), 4, -1, 0x304, 2},
      {"negative count", TextList(3), -2, -1, 0x302, 0},
      {"capacity without array", TextList(), 0, 4, 0x303, 0},
      {"count without array", TextList(), 2, -1, 0x302, 0},
      {"count wins over capacity", TextList(), 2, 4, 0x302, 0},
  };
  for (Case& c : cases) {
    TextListInternals::SetCount(c.list, c.count);
    if (c.capacity >= 0) TextListInternals::SetCapacity(c.list, c.capacity);
    EXPECT_EQ(c.list.Validate(), c.result) << c.what;
    EXPECT_EQ(c.list.Count(), c.repairedCount) << c.what;
    // A null item is reported but left in place, so the second call reports it again. The other
    // kinds of damage are mended by the first call, and the second returns 0.
    EXPECT_EQ(c.list.Validate(), c.result == 0x304 ? 0x304 : 0) << c.what << ": repaired for good";
  }

  // The array is dropped, not freed: the pointer may be the damaged field.
  TextList noCapacity = Make({"a"});
  // The array's address has to be saved now, because Validate makes the list forget it.
  char** items = TextListInternals::Items(noCapacity);
  TextListInternals::SetCapacity(noCapacity, 0);
  EXPECT_EQ(noCapacity.Validate(), 0x303);
  EXPECT_FALSE(noCapacity.HasArray());
  EXPECT_EQ(noCapacity.Count(), 0);
  // The list no longer owns either block, so the test frees them, the text first because its
  // address is stored in the array.
  FreeBytes(items[0]);
  FreeBytes(items);
}

TEST(TextListTest, SortedInsert) {
  struct Case {
    TextList list;
    TextCompare compare;
    const char* text;
    bool duplicates;
    // Where the text was inserted or where an equal item already stood; the number alone does not
    // tell which. A null or empty text also gives 0 and inserts nothing, even with duplicates
    // allowed.
    int position;
    const char* shown;
  } cases[] = {
      {Make({"a", "b", "c"}), SafeStrCmp, "b", false, 1, "[a, b, c]"},
      {Make({"a", "b", "c"}), SafeStrCmp, "b", true, 1, "[a, b, b, c]"},
      {Make({"a", "c"}), SafeStrCmp, "b", false, 1, "[a, b, c]"},
      {Make({"a", "c"}), SafeStrCmp, "d", false, 2, "[a, c, d]"},
      {Make({"b"}), SafeStrCmp, "a", false, 0, "[a, b]"},
      {Make({}), SafeStrCmp, "a", false, 0, "[a]"},
      {Make({"c", "a"}), Descending, "b", false, 1, "[c, b, a]"},
      {Make({"a=1", "c=3"}), KeyOrder, "b", false, 1, "[a=1, b, c=3]"},
      {Make({"a=1", "c=3"}), KeyOrder, "c", false, 1, "[a=1, c=3]"},
      {Make({"c", "a"}), nullptr, "b", false, 2, "[c, a, b]"},
      {Make({"a", "c"}), SafeStrCmp, nullptr, false, 0, "[a, c]"},
      {Make({"a", "c"}), SafeStrCmp, "", true, 0, "[a, c]"},
  };
  // Without a comparison the text goes to the end, whatever the order. The KeyOrder rows depend on
  // the call order compare(text, item): "c" matches "c=3", so nothing is added, while "b" lands
  // between the two keys.
  for (Case& c : cases) {
    EXPECT_EQ(c.list.SortedInsert(c.compare, c.text, c.duplicates), c.position) << c.shown;
    EXPECT_EQ(Show(c.list), c.shown);
  }
  // Ten slots shrink to two, so room reserved beforehand is lost with the first SortedInsert,
  // unlike with Append.
  TextList roomy(10);
  roomy.Append("a");
  EXPECT_EQ(roomy.SortedInsert(SafeStrCmp, "b", false), 1);
  EXPECT_EQ(roomy.Capacity(), 2) << "insertion builds an array of exactly count slots";

  TextList words;
  for (const char* word : {"pear", "fig", "apple", "fig", "kiwi", "apple", "date"}) {
    words.SortedInsert(SafeStrCmp, word, false);
  }
  EXPECT_EQ(Show(words), "[apple, date, fig, kiwi, pear]");
}

std::vector<std::string> Sorted(std::vector<std::string> texts) {
  // Strings compare byte by byte as unsigned values, the order strcmp uses, so this serves as the
  // reference for the lists' own sort.
  std::sort(texts.begin(), texts.end());
  return texts;
}

std::vector<std::string> Texts(const TextList& list) {
  std::vector<std::string> texts;
  // Needs a list without null items, as a std::string cannot be built from a null pointer.
  for (int i = 0; i < list.Count(); ++i) texts.emplace_back(list[i]);
  return texts;
}

TextList FromTexts(const std::vector<std::string>& texts) {
  TextList list;
  for (const std::string& text : texts) list.Append(text.c_str());
  return list;
}

TEST(TextListTest, QuickSortSorts) {
  std::vector<std::string> ascending, descending, equal, fewValues, shuffled;
  std::mt19937 random(12345);
  for (int i = 0; i < 300; ++i) {
    char text[12];
    // Zero padding makes text order the same as number order; without it "10" would sort before
    // "9".
    std::snprintf(text, sizeof text, "%04d", i);
    ascending.emplace_back(text);
    descending.insert(descending.begin(), text);
    equal.emplace_back("same");
    // Three different letters over 300 items give long runs of equal keys, which stress
    // partitioning differently from all-equal input.
    fewValues.emplace_back(1, static_cast<char>('a' + random() % 3));
  }
  shuffled = ascending;
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  std::vector<std::vector<std::string>> inputs = {
      {}, {"a"}, {"b", "a"}, {"a", "b"}, {"b", "a", "b", "a"}, ascending, descending, equal, fewValues, shuffled,
  };
  for (const std::vector<std::string>& input : inputs) {
    TextList list = FromTexts(input);
    list.Sort(SafeStrCmp);
    EXPECT_EQ(Texts(list), Sorted(input)) << "input of " << input.size();
  }

  TextList withNulls = Make({"b", nullptr, "a", nullptr});
  // Null compares as "", so null items move to the front.
  withNulls.Sort(SafeStrCmp);
  EXPECT_EQ(Show(withNulls), "[NULL, NULL, a, b]");

  TextList reversed = Make({"a", "c", "b"});
  reversed.Sort(Descending);
  EXPECT_EQ(Show(reversed), "[c, b, a]");

  TextList part = Make({"z", "d", "c", "b", "a"});
  // Both bounds are inclusive: 1 to 3 covers d, c and b, while z and a stay although they are out
  // of order.
  TextList::QuickSort(SafeStrCmp, TextListInternals::Items(part), 1, 3);
  EXPECT_EQ(Show(part), "[z, b, c, d, a]") << "only the range given is sorted";
}

TEST(TextListTest, QuickSortRefusesBadArguments) {
  // Starts in the wrong order, so that a call which sorted after all would show.
  TextList list = Make({"b", "a"});
  char** items = TextListInternals::Items(list);
  TextList::QuickSort(nullptr, items, 0, 1);
  TextList::QuickSort(SafeStrCmp, items, 1, 0);
  TextList::QuickSort(SafeStrCmp, items, -1, 1);
  TextList::QuickSort(SafeStrCmp, nullptr, 0, 1);
  EXPECT_EQ(Show(list), "[b, a]");
}

// A comparison that answers at random: the sort must stay inside its range (the address sanitizer
// watches the exactly sized array) and end with the same items.
unsigned coinFlips = 1;
int CoinFlip(const char*, const char*) {
  coinFlips = coinFlips * 1103515245u + 12345u;
  // Takes the high bits, because the low bits of such a generator repeat after short periods. The
  // remainder 0, 1 or 2 becomes -1, 0 or 1, regardless of the texts and of earlier answers about
  // the same pair.
  return static_cast<int>((coinFlips >> 16) % 3) - 1;
}

TEST(TextListTest, QuickSortSurvivesAnInconsistentComparison) {
  for (int n : {2, 3, 7, 50, 400}) {
    std::vector<std::string> texts;
    for (int i = 0; i < n; ++i) texts.push_back(std::to_string(i));
    TextList list = FromTexts(texts);
    list.Sort(CoinFlip);
    // Both sides are sorted by a consistent order, so this checks that no item was lost or doubled
    // and says nothing about the order the sort left.
    EXPECT_EQ(Sorted(Texts(list)), Sorted(texts)) << n;
  }
}

// McIlroy's adversary: it settles the order of the items only as the sort compares them, always so
// that the current pivot candidate is the smallest (or, with sign -1, the largest). Replaying the
// values it settled on gives an input on which this quicksort partitions as badly as it can.
namespace adversary {
// One entry for each item, by its original position: either gas, meaning still undecided, or the
// rank it was given.
std::vector<int> value;
int gas;
int solid;
int candidate;
int sign;
const char* base;

// The texts themselves are not read. An item is identified by its address, and the distance from
// base gives its index in value.
int Compare(const char* a, const char* b) {
  int x = static_cast<int>(a - base);
  int y = static_cast<int>(b - base);
  // One of two undecided items must be settled to give an answer. With three items and gas = 3,
  // comparing 0 with 1 sets value[1] = 0 and makes 0 the candidate; comparing 0 with 2 then sets
  // value[0] = 1, so the likely pivot is again lower than all that is still undecided.
  if (value[x] == gas && value[y] == gas) value[x == candidate ? x : y] = solid++;
  // An undecided item that meets a settled one is probably being compared with a pivot or about to
  // become one, so it is remembered to be settled next.
  if (value[x] == gas) {
    candidate = x;
  } else if (value[y] == gas) {
    candidate = y;
  }
  // Ranks stay below gas, so an undecided item compares greater than a settled one. That agrees
  // with any rank it gets later, as ranks are handed out in rising order.
  return sign * (value[x] < value[y] ? -1 : value[x] > value[y] ? 1 : 0);
}

// Texts that strcmp orders the way the adversary decided.
std::vector<std::string> WorstInput(int n, int orientation) {
  // Supplies n distinct neighbouring addresses. The sort moves the pointers around but not these
  // bytes, so an address keeps standing for the same original position.
  std::vector<char> identities(static_cast<std::size_t>(n));
  std::vector<char*> pointers;
  for (char& identity : identities) pointers.push_back(&identity);
  // All of this state has to be set afresh before the sort, since Compare continues from whatever
  // the previous run left.
  value.assign(static_cast<std::size_t>(n), n);
  gas = n;
  solid = 0;
  candidate = -1;
  sign = orientation;
  base = identities.data();
  TextList::QuickSort(Compare, pointers.data(), 0, n - 1);
  std::vector<std::string> texts;
  for (int settled : value) {
    char text[8];
    // Five padded digits make strcmp agree with the numbers. For sign -1 the ranks are mirrored:
    // with n = 3000, rank 0 becomes "03000" and the largest text. Items left undecided hold n and
    // become "00000".
    std::snprintf(text, sizeof text, "%05d", sign > 0 ? settled : n - settled);
    texts.emplace_back(text);
  }
  return texts;
}
}  // namespace adversary

std::uintptr_t deepestFrame;
long comparisons;

int CompareWatchingStack(const char* a, const char* b) {
  // Keeps the lowest frame address seen, which is the deepest point on a stack that grows
  // downwards.
  deepestFrame = std::min(deepestFrame, reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)));
  ++comparisons;
  return SafeStrCmp(a, b);
}

TEST(TextListTest, QuickSortStackStaysShallowOnItsWorstInput) {
  constexpr int n = 3000;
  // Both orientations: a compiler may turn the second recursive call into a loop by itself.
  for (int orientation : {1, -1}) {
    // The input suits this very sort: given the same answers it repeats the same comparisons, so
    // the replay has to cover the same range, 0 to n - 1.
    std::vector<std::string> worst = adversary::WorstInput(n, orientation);
    TextList list = FromTexts(worst);
    auto top = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    // Starting at top keeps the difference below from wrapping around, since the comparison can
    // lower the value but not raise it.
    deepestFrame = top;
    comparisons = 0;
    list.Sort(CompareWatchingStack);
    EXPECT_EQ(Texts(list), Sorted(worst)) << orientation;
    // The limit is 1,125,000 comparisons, whereas a well-balanced sort of 3000 items needs some
    // tens of thousands. Without this check a harmless input would let the stack test pass for
    // nothing.
    ASSERT_GT(comparisons, static_cast<long>(n) * n / 8) << "the input is not the bad case it should be";
    // Recursing into the wrong part would nest about n / 2 frames here (tens of kilobytes).
    EXPECT_LT(top - deepestFrame, 16u * 1024u) << orientation;
  }
}

TEST(TextListTest, DropDuplicates) {
  // Equal texts are merged when they are neighbours, so a full clean-up needs a sorted list: [a,
  // NULL, a] loses the null but keeps both a's.
  struct Case {
    TextList list;
    int removed;
    const char* shown;
  } cases[] = {
      {Make({"a", "a", "b", "b", "b", "c"}), 3, "[a, b, c]"},
      {Make({"a", "a"}), 1, "[a]"},
      {Make({nullptr, "a", nullptr, "b"}), 2, "[a, b]"},
      {Make({"a", nullptr, "a"}), 1, "[a, a]"},
      {Make({"a", nullptr}), 0, "[a, NULL]"},  // the last item is only moved
      {Make({"", nullptr, "a"}), 1, "[, a]"},  // "" is not equal to a null item after it
      {Make({"a", "b"}), 0, "[a, b]"},
      {Make({nullptr}), 0, "[NULL]"},
      {Make({}), 0, "[]"},
  };
  for (Case& c : cases) {
    // Read before the call, because items are dropped by closing up inside the same array and the
    // capacity must not change.
    int capacity = c.list.Capacity();
    EXPECT_EQ(c.list.DropDuplicates(), c.removed) << c.shown;
    EXPECT_EQ(Show(c.list), c.shown);
    EXPECT_EQ(c.list.Capacity(), capacity) << c.shown;
  }
  TextList dropped = Make({"a", "a", "b"});
  dropped.DropDuplicates();
  EXPECT_EQ(dropped.Append("c"), 2) << "the freed slots are reused";
  EXPECT_EQ(Show(dropped), "[a, b, c]");
}

TEST(SortedTextListTest, SearchWithAComparison) {
  SortedTextList list(SafeStrCmp);
  for (const char* text : {"h", "d", "b", "f"}) list.SortedInsert(list.Comparison(), text, false);
  ASSERT_EQ(Show(list), "[b, d, f, h]");
  // Positions are one-based, which leaves 0 free to mean not found: "b", the first item, gives 1.
  struct Case {
    const char* text;
    int found;
  } cases[] = {{"b", 1}, {"d", 2}, {"f", 3}, {"h", 4}, {"a", 0}, {"e", 0}, {"z", 0}, {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(list.Search(c.text), c.found) << c.text;

  SortedTextList descending(Descending);
  for (const char* text : {"a", "c", "b"}) descending.SortedInsert(descending.Comparison(), text, false);
  EXPECT_EQ(descending.Search("a"), 3);

  SortedTextList settings(KeyOrder);
  // Assigns the base part alone, so the comparison stays as it was. The items are taken as they
  // come and must already be in its order.
  static_cast<TextList&>(settings) = Make({"a=1", "b=2", "c=3", "d=4"});
  EXPECT_EQ(settings.Search("c"), 3) << "called as compare(text, item)";
  EXPECT_EQ(settings.Search("a"), 1);
  EXPECT_EQ(settings.Search("bb"), 0);

  SortedTextList copy(list);
  EXPECT_EQ(copy.Comparison(), list.Comparison());
  EXPECT_EQ(copy.Search("f"), 3);
}

TEST(SortedTextListTest, SearchWithoutAComparisonAndWhenEmpty) {
  // With no comparison there is no order to rely on, so the items need not be sorted and a null
  // item can be found too.
  SortedTextList unsorted;
  static_cast<TextList&>(unsorted) = Make({"x", nullptr, "y"});
  EXPECT_EQ(unsorted.Search("y"), 3);
  EXPECT_EQ(unsorted.Search(nullptr), 2);
  EXPECT_EQ(unsorted.Search("z"), 0);

  SortedTextList empty(SafeStrCmp);
  SortedTextList slotsOnly(SafeStrCmp);
  static_cast<TextList&>(slotsOnly) = TextList(3);
  for (const SortedTextList* list : {&empty, &slotsOnly}) {
    EXPECT_EQ(list->Search("a"), 0);
    // An empty or null text gives -1 on a list without items, even one with free slots, so a
    // caller must test for a result above 0 and not merely for one other than 0.
    EXPECT_EQ(list->Search(""), -1);
    EXPECT_EQ(list->Search(nullptr), -1);
  }
}

// The raw bytes of item i: the key, its separator and the value with its NUL.
std::string ItemBytes(const PairList& pairs, int i) {
  const char* item = pairs[i];
  const char* value = pairs.ItemPart(i, 1);
  // The distance to the value is the key's length plus one for the separator, and passing it
  // explicitly keeps a NUL separator in the string. The '|' stands for the closing NUL. The item
  // must have a value part.
  return std::string(item, static_cast<std::size_t>(value - item)) + value + '|';
}

TEST(PairListTest, ItemLayout) {
  PairList pairs;
  EXPECT_EQ(pairs.Separator(), 0);
  EXPECT_FALSE(pairs.HasArray());
  EXPECT_EQ(pairs.AppendPair("width", "10"), 0);
  EXPECT_EQ(pairs.AppendPair(nullptr, nullptr), 1);
  EXPECT_EQ(ItemBytes(pairs, 0), std::string("width") + '\0' + "10|");
  // The length is given because a string made from the bare literal would end at its leading NUL.
  // Null key and null value are both stored as empty texts.
  EXPECT_EQ(ItemBytes(pairs, 1), std::string("\0|", 2));
  EXPECT_STREQ(pairs[0], "width") << "read as a plain text, an item is its key";
  EXPECT_EQ(pairs.IndexOf("width"), 0);

  pairs.SetSeparator(1);
  // Changing the separator rewrites the items already stored. The expected text is joined from
  // pieces because in one literal the digits of "10" would be read as part of the hex escape.
  EXPECT_EQ(ItemBytes(pairs, 0), std::string("width") + '\x01' + "10|");
  EXPECT_EQ(std::string(pairs[0]), std::string("width") + '\x01' + "10");
  EXPECT_EQ(pairs.AppendPair("a", "b"), 2);
  EXPECT_EQ(std::string(pairs[2]), std::string("a") + '\x01' + "b");
  pairs.SetSeparator(0);
  EXPECT_EQ(ItemBytes(pairs, 2), std::string("a") + '\0' + "b|");
  pairs.SetSeparator(0);
  EXPECT_EQ(pairs.Separator(), 0);
  // Any value other than 0 is kept as 1, so there are just the two layouts.
  pairs.SetSeparator(7);
  EXPECT_EQ(pairs.Separator(), 1);
  EXPECT_STREQ(pairs.Value("width"), "10");
}

TEST(PairListTest, ValueAndItemPart) {
  for (int separator : {0, 1}) {
    PairList pairs;
    pairs.SetSeparator(separator);
    pairs.AppendPair("width", "10");
    // Puts a null item among the pairs, which the key lookup has to step over.
    pairs.AppendOwned(nullptr);
    pairs.AppendPair("height", nullptr);
    pairs.AppendPair(nullptr, "x");
    // Repeats a key: Value returns the first match, "10", and the second value can be reached by
    // position alone.
    pairs.AppendPair("width", "20");
    struct Case {
      const char* key;
      const char* value;
    } cases[] = {{"width", "10"}, {"height", ""}, {"", "x"}, {"depth", nullptr}, {nullptr, nullptr}, {"wid", nullptr}};
    for (const Case& c : cases) {
      const char* value = pairs.Value(c.key);
      if (c.value == nullptr) {
        EXPECT_EQ(value, nullptr) << separator << " " << (c.key ? c.key : "NULL");
      } else {
        EXPECT_STREQ(value, c.value) << separator << " " << c.key;
      }
    }
    EXPECT_STREQ(pairs.ItemPart(2, 1), "") << "a null value reads as ''";
    EXPECT_STREQ(pairs.ItemPart(4, 1), "20");
    EXPECT_EQ(pairs.ItemPart(0, 0), pairs[0]);
    EXPECT_EQ(pairs.ItemPart(1, 0), nullptr) << "null item";
    EXPECT_EQ(pairs.ItemPart(1, 1), nullptr) << "null item";
    EXPECT_EQ(pairs.ItemPart(0, 2), nullptr);
    EXPECT_EQ(pairs.ItemPart(0, -1), nullptr);
    EXPECT_EQ(pairs.ItemPart(-1, 0), nullptr);
    EXPECT_EQ(pairs.ItemPart(5, 0), nullptr);
    const PairList& constant = pairs;
    EXPECT_STREQ(constant.ItemPart(0, 1), "10");
    // Overwrites one byte in place, turning "10" into "30". The length stays the same, so the
    // item's layout is untouched.
    pairs.ItemPart(0, 1)[0] = '3';
    EXPECT_STREQ(constant.Value("width"), "30") << "the mutable twin reaches the same bytes";
  }

  PairList marked;
  marked.SetSeparator(1);
  // Stored without AppendPair, so the item has no separator. With separator 1 a search can notice
  // that, but with 0 the value is taken to start after the key's NUL, where this text has already
  // ended.
  marked.AppendOwned(DuplicateText("plain"));
  EXPECT_EQ(marked.ItemPart(0, 1), nullptr) << "no 0x01, no value";
  EXPECT_EQ(marked.Value("plain"), nullptr);
  EXPECT_STREQ(marked.ItemPart(0, 0), "plain");
}

TEST(PairListTest, CopiesKeepBothParts) {
  for (int separator : {0, 1}) {
    PairList pairs;
    pairs.SetSeparator(separator);
    pairs.AppendPair("k1", "v1");
    pairs.AppendOwned(nullptr);
    // An empty value still takes part in the copy and must read back as "", not as a missing key.
    pairs.AppendPair("k2", "");

    PairList copy(pairs);
    EXPECT_EQ(copy.Separator(), separator);
    EXPECT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.Capacity(), 3);
    // With separator 0 the value lies behind a NUL, so a copy that treated the item as one plain
    // text would lose it.
    EXPECT_STREQ(copy.Value("k1"), "v1") << separator;
    EXPECT_STREQ(copy.Value("k2"), "") << separator;
    EXPECT_EQ(copy[1], nullptr);
    EXPECT_NE(copy[0], pairs[0]);

    PairList assigned;
    assigned.AppendPair("old", "x");
    assigned = pairs;
    EXPECT_EQ(assigned.Separator(), separator);
    EXPECT_STREQ(assigned.Value("k1"), "v1") << separator;
    EXPECT_EQ(assigned.Value("old"), nullptr);
    const char* before = assigned[0];
    const PairList& itself = assigned;
    assigned = itself;
    EXPECT_EQ(assigned[0], before);

    PairList moved(std::move(copy));
    EXPECT_EQ(moved.Separator(), separator);
    EXPECT_STREQ(moved.Value("k1"), "v1");
    PairList moveAssigned;
    moveAssigned = std::move(moved);
    EXPECT_EQ(moveAssigned.Separator(), separator);
    EXPECT_STREQ(moveAssigned.Value("k1"), "v1");
  }
  const PairList empty;
  EXPECT_FALSE(PairList(empty).HasArray());
}

// Storing a plain text in a pair list would leave an item without a value part.
template <typename List>
concept AppendsText = requires(List list) { list.Append("text"); };
template <typename List>
concept AppendsUniqueText = requires(List list) { list.AppendUnique("text"); };
template <typename List>
concept AppendsList = requires(List list, const TextList& other) { list += other; };
template <typename List>
concept AssignsText = requires(List list) { list = "text"; };
// Proves that the four expressions compile for a plain list, so their refusal for PairList below
// comes from the type and not from a mistake in the concepts.
static_assert(AppendsText<TextList> && AppendsUniqueText<TextList> && AppendsList<TextList> && AssignsText<TextList>);
static_assert(!AppendsText<PairList> && !AppendsUniqueText<PairList> && !AppendsList<PairList> &&
              !AssignsText<PairList>);

TEST(TextListMemoryTest, FailedGrowthEmptiesTheList) {
  struct Case {
    const char* what;
    std::function<int(TextList&)> operation;
    // Counts from the start of the operation. AppendOwned and Put fail at 2 because DuplicateText
    // makes allocation 1 and growing the array is the second. For the appended list 1 is the array
    // and 3 the copy of its second text.
    int failAt;
  } cases[] = {
      {"Append", [](TextList& l) { return l.Append("x"); }, 1},
      {"AppendOwned", [](TextList& l) { return l.AppendOwned(DuplicateText("x")); }, 2},
      {"Put", [](TextList& l) { return l.Put(DuplicateText("x"), 4); }, 2},
      {"append list, growth", [](TextList& l) { return l += l; }, 1},
      {"append list, copy", [](TextList& l) { return l += l; }, 3},
  };
  for (const Case& c : cases) {
    TextList list = Make({"a", "b"});
    FailureInjection failure(c.failAt);
    EXPECT_EQ(c.operation(list), -1) << c.what;
    // A failed growth costs the items that were there before as well, so a caller that gets -1
    // here cannot go on with the old contents.
    EXPECT_FALSE(list.HasArray()) << c.what;
    EXPECT_EQ(list.Count(), 0) << c.what;
  }
}

TEST(TextListMemoryTest, FailedCopiesLeaveTheListAsItWas) {
  TextList roomy(4);
  roomy.Append("a");
  {
    // A free slot exists, so the failure hits the copy of the text and not the array, and the list
    // keeps what it had.
    FailureInjection failure(1);
    EXPECT_EQ(roomy.Append("b"), -1);
  }
  EXPECT_EQ(Show(roomy), "[a]");
  // The insertion needs two allocations, the copied text and a new array, and the old array stays
  // in use unless both succeed.
  for (int failAt : {1, 2}) {
    TextList sorted = Make({"a", "c"});
    FailureInjection failure(failAt);
    EXPECT_EQ(sorted.SortedInsert(SafeStrCmp, "b", false), -1) << failAt;
    EXPECT_EQ(Show(sorted), "[a, c]") << failAt;
  }
  PairList pairs;
  pairs.AppendPair("k", "v");
  {
    FailureInjection failure(1);
    EXPECT_EQ(pairs.AppendPair("k2", "v2"), -1);
  }
  EXPECT_EQ(pairs.Count(), 1);
}

// A list of one item replaced by value.
template <typename Value>
TextList Assigned(const Value& value) {
  // Starts with an item so that a failed assignment which kept the old contents would show as
  // neither complete nor empty. These allocations are counted by the injection too.
  TextList list = Make({"old"});
  list = value;
  return list;
}

// Whichever allocation fails, a built list is either complete or empty, and nothing leaks.
TEST(TextListMemoryTest, BuiltListsAreCompleteOrEmpty) {
  const TextList a = Make({"a", nullptr, "b"});
  const TextList b = Make({"b", "c"});
  const char* const texts[] = {"x", nullptr, "y"};
  struct Case {
    const char* what;
    std::function<TextList()> build;
  } cases[] = {
      {"copy", [&] { return TextList(a); }},
      {"assign", [&] { return Assigned(a); }},
      {"assign text", [&] { return Assigned("x"); }},
      {"text", [&] { return TextList("x"); }},
      {"array", [&] { return TextList(texts, 3); }},
      {"slots", [&] { return TextList(3) + "x"; }},
      {"a + b", [&] { return a + b; }},
      {"a + text", [&] { return a + "x"; }},
      {"text + a", [&] { return "x" + a; }},
      {"a - text", [&] { return a - "b"; }},
      {"a - b", [&] { return a - b; }},
      {"a | b", [&] { return a | b; }},
      {"a | text", [&] { return a | "x"; }},
  };
  for (const Case& c : cases) {
    std::string complete = Show(c.build());
    bool sawFailure = false;
    // Goes beyond what the shorter operations need; once the failing allocation is no longer
    // reached, the result equals the complete one and is accepted.
    for (int failAt = 1; failAt <= 12; ++failAt) {
      TextList built;
      {
        FailureInjection failure(failAt);
        // The injection ends with this block, before the result is shown and the next round
        // begins. The temporary is moved into built, which takes over its array.
        built = c.build();
      }
      std::string shown = Show(built);
      if (shown == complete) continue;
      sawFailure = true;
      EXPECT_FALSE(built.HasArray()) << c.what << " failing allocation " << failAt << " gave " << shown;
    }
    // Guards against a case in which no failure ever had an effect, since the loop alone would
    // then pass without testing anything.
    EXPECT_TRUE(sawFailure) << c.what;
  }
}

TEST(TextListMemoryTest, PairListCopiesAreCompleteOrEmpty) {
  for (int separator : {0, 1}) {
    PairList pairs;
    pairs.SetSeparator(separator);
    pairs.AppendPair("k1", "v1");
    pairs.AppendPair("k2", "v2");
    // Copying two pairs takes three allocations, the array and one for each item, and each of them
    // fails once here.
    for (int failAt = 1; failAt <= 3; ++failAt) {
      PairList copy;
      {
        FailureInjection failure(failAt);
        copy = pairs;
      }
      EXPECT_FALSE(copy.HasArray()) << failAt;
      EXPECT_EQ(copy.Separator(), separator) << "the separator describes the items, kept even without them";
    }
    // A fourth allocation is not reached, so this copy must succeed, which confirms that the loop
    // above covered them all.
    FailureInjection failure(4);
    PairList copy(pairs);
    EXPECT_STREQ(copy.Value("k2"), "v2");
  }
}

}  // namespace
