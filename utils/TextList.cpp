/*
 * Holds a growable array of heap-allocated texts, each owned by the list, and builds sorting,
 * searching and set-like operators on it. Growth goes through Resize, which empties the list when
 * it fails, so the operators compare counts after a copy to notice that memory ran out. A slot may
 * be null: it still counts as an item, and removal with operator- leaves one behind. PairList
 * stores a key and its value in a single item, and its separator_ says whether a NUL or PairMark
 * stands between them, so it needs its own copying and lookup.
 */
#include "utils/TextList.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "utils/Alloc.h"
#include "utils/DynString.h"

namespace {
// Most slots an array may have: the count stays an int and the byte size a size_t.
constexpr int MaxSlots = static_cast<int>(std::min<std::size_t>(INT_MAX, SIZE_MAX / sizeof(char*)));

// The slots come back uninitialized. Callers keep n between 1 and MaxSlots, which keeps the byte
// size from wrapping.
char** AllocSlots(int n) { return static_cast<char**>(AllocBytes(static_cast<std::size_t>(n) * sizeof(char*))); }

// A heap copy of text; false only when a non-null text could not be copied.
bool CopyOrNull(const char* text, char*& copy) {
  copy = text != nullptr ? DuplicateText(text) : nullptr;
  return text == nullptr || copy != nullptr;
}

// Readers split a joined item at the first mark, so a value may contain this byte but a key may
// not.
constexpr char PairMark = '\x01';

// A copy of a pair item: with separator 0 both NUL-terminated parts, otherwise one text.
char* CopyPairItem(const char* item, int separator) {
  // A plain text copy would stop at the NUL after the key and lose the value. In the other form
  // the second strlen relies on a value part, if only an empty one, following each key.
  if (separator != 0) return DuplicateText(item);
  std::size_t keySize = std::strlen(item) + 1;
  std::size_t size = keySize + std::strlen(item + keySize) + 1;
  char* copy = static_cast<char*>(AllocBytes(size));
  if (copy != nullptr) std::memcpy(copy, item, size);
  return copy;
}
}  // namespace

// Makes room only: the slots are null and are not counted as items. A refused or failed allocation
// shows only in the capacity, which the PairList copy constructor checks.
TextList::TextList(int slots) {
  if (slots <= 0 || slots > MaxSlots) return;
  items_ = AllocSlots(slots);
  if (items_ == nullptr) return;
  for (int i = 0; i < slots; ++i) items_[i] = nullptr;
  capacity_ = slots;
}

// A null text gives one free slot and no item, unlike assignment from a null text, which stores a
// null item and counts it.
TextList::TextList(const char* text) {
  if (!Resize(1)) return;
  items_[0] = nullptr;
  if (text == nullptr) return;
  items_[0] = DuplicateText(text);
  if (items_[0] == nullptr) {
    Erase();
    return;
  }
  count_ = 1;
}

TextList::TextList(const char* const* texts, int n) {
  if (texts == nullptr || n <= 0 || !Resize(n)) return;
  CopyAppend(texts, n);
}

TextList::TextList(const TextList& other) {
  if (other.items_ == nullptr || other.count_ <= 0 || !Resize(other.count_)) return;
  CopyAppend(other.items_, other.count_);
}

TextList::TextList(TextList&& other) noexcept { Adopt(other); }

// Overwrites the fields without freeing them, so this list must own nothing yet: it is either
// being constructed or has just been erased.
void TextList::Adopt(TextList& other) noexcept {
  items_ = other.items_;
  capacity_ = other.capacity_;
  count_ = other.count_;
  other.items_ = nullptr;
  other.capacity_ = other.count_ = 0;
}

TextList& TextList::operator=(const char* text) {
  // Copied before the erase: text may be one of our own items.
  char* copy;
  bool copied = CopyOrNull(text, copy);
  Erase();
  if (!copied) return *this;
  if (!Resize(1)) {
    FreeBytes(copy);
    return *this;
  }
  items_[0] = copy;
  count_ = 1;
  return *this;
}

TextList& TextList::operator=(const TextList& other) {
  if (this == &other) return *this;
  Erase();
  if (other.items_ == nullptr || other.count_ <= 0 || !Resize(other.count_)) return *this;
  CopyAppend(other.items_, other.count_);
  return *this;
}

TextList& TextList::operator=(TextList&& other) noexcept {
  if (this != &other) {
    Erase();
    Adopt(other);
  }
  return *this;
}

void TextList::Erase() {
  if (items_ != nullptr) {
    for (int i = 0; i < count_; ++i) FreeBytes(items_[i]);
    FreeBytes(items_);
  }
  items_ = nullptr;
  capacity_ = count_ = 0;
}

// Sets the capacity to exactly this many slots. New slots are not cleared and count_ is not
// adjusted, so a caller must ask for at least count_ slots and fill each one before counting it.
// On failure the items are freed too, not just the growth refused.
bool TextList::Resize(int slots) {
  char** grown = slots > 0 && slots <= MaxSlots
                     ? static_cast<char**>(ReallocBytes(items_, static_cast<std::size_t>(slots) * sizeof(char*)))
                     : nullptr;
  if (grown == nullptr) {
    Erase();
    return false;
  }
  items_ = grown;
  capacity_ = slots;
  return true;
}

// Needs room for n more items beforehand. count_ rises with each copy, so that Erase frees exactly
// those already made when a later one fails.
bool TextList::CopyAppend(const char* const* texts, int n) {
  for (int i = 0; i < n; ++i) {
    char* copy;
    if (!CopyOrNull(texts[i], copy)) {
      Erase();
      return false;
    }
    items_[count_++] = copy;
  }
  return true;
}

// Gives the new item's index, or -1. When the array cannot grow the list is emptied, but when only
// the text cannot be copied the list keeps its items.
int TextList::Append(const char* text) {
  if (items_ == nullptr) {
    *this = text;
    return count_ - 1;
  }
  // Growing moves the array of pointers but not the texts, so text may be one of this list's own
  // items and still be copied afterwards.
  if (count_ >= capacity_ && (count_ >= MaxSlots || !Resize(count_ + 1))) return -1;
  char* copy;
  if (!CopyOrNull(text, copy)) return -1;
  items_[count_] = copy;
  return count_++;
}

// Takes ownership of text whatever the outcome: it is freed here on failure, so the caller must
// not free it again.
int TextList::AppendOwned(char* text) {
  if ((items_ == nullptr || count_ >= capacity_) && (count_ >= MaxSlots || !Resize(count_ + 1))) {
    FreeBytes(text);
    return -1;
  }
  items_[count_] = text;
  return count_++;
}

// Takes ownership of text as AppendOwned does, but gives the item count rather than an index. A
// null text clears the slot without closing the gap, which is how operator- removes items.
int TextList::Put(char* text, int index) {
  if (index < 0 || index >= MaxSlots) {
    FreeBytes(text);
    return -1;
  }
  if ((items_ == nullptr || index >= capacity_) && !Resize(index + 1)) {
    FreeBytes(text);
    return -1;
  }
  if (index < count_) {
    // Putting an item back into its own slot must not free it.
    if (items_[index] != text) FreeBytes(items_[index]);
  } else {
    // The slots skipped over become null items: with two items, putting one at index 5 nulls slots
    // 2 to 4 and makes the count 6.
    for (int i = count_; i < index; ++i) items_[i] = nullptr;
    count_ = index + 1;
  }
  items_[index] = text;
  return count_;
}

int TextList::AppendUnique(const char* text) {
  if (items_ == nullptr) return Append(text);
  int found = Find(text, *this);
  // Find counts from 1 and this method from 0, hence the subtraction.
  return found > 0 ? found - 1 : Append(text);
}

int TextList::operator+=(const TextList& other) {
  int added = other.items_ != nullptr ? other.count_ : 0;
  if (added <= 0) return count_;
  // Subtracting avoids the overflow that count_ + added could cause. The list is left as it was
  // here, whereas a failed resize below empties it.
  if (count_ > MaxSlots - added) return -1;
  if (capacity_ < count_ + added && !Resize(count_ + added)) return -1;
  // other.items_ is read only now: when other is this list, the resize has just moved it.
  return CopyAppend(other.items_, added) ? count_ : -1;
}

int TextList::AppendUniqueAll(const TextList& other) {
  // Indexed afresh each time: other may be this list, whose array moves as it grows.
  for (int i = 0; i < other.count_ && other.items_ != nullptr; ++i) {
    if (other.items_[i] != nullptr && AppendUnique(other.items_[i]) < 0) break;
  }
  return count_;
}

int TextList::IndexOf(const char* text) const {
  if (text == nullptr || items_ == nullptr) return -1;
  for (int i = 0; i < count_; ++i) {
    if (items_[i] != nullptr && std::strcmp(items_[i], text) == 0) return i;
  }
  return -1;
}

// Gives the position counted from 1, so that 0 can mean absent; IndexOf counts from 0 and uses -1.
int TextList::Find(const char* text, const TextList& list) {
  if (list.items_ == nullptr) return 0;
  for (int i = 0; i < list.count_; ++i) {
    if (SafeStrCmp(list.items_[i], text) == 0) return i + 1;
  }
  return 0;
}

// Tests membership only, not how often a text occurs: {x, x} is a subset of {x}, and an empty list
// is a subset of any list.
bool TextList::IsSubsetOf(const TextList& a, const TextList& b) {
  for (int i = 0; i < a.count_ && a.items_ != nullptr; ++i) {
    if (Find(a.items_[i], b) == 0) return false;
  }
  return true;
}

// The first differing item decides; when one list is the beginning of the other, the shorter sorts
// first, so {a} comes before {a, b}.
int TextList::Compare(const TextList& a, const TextList& b) {
  int countA = a.items_ != nullptr ? a.count_ : 0;
  int countB = b.items_ != nullptr ? b.count_ : 0;
  for (int i = 0; i < countA && i < countB; ++i) {
    int order = SafeStrCmp(a.items_[i], b.items_[i]);
    if (order != 0) return order;
  }
  return countA < countB ? -1 : countA > countB ? 1 : 0;
}

UnitErrorCode TextList::Validate() {
  if (items_ == nullptr) {
    UnitErrorCode result = capacity_ != 0 ? MakeUnitError(UnitList, 3) : 0;
    // When both fields are wrong, the count's code replaces the capacity's.
    if (count_ != 0) result = MakeUnitError(UnitList, 2);
    capacity_ = count_ = 0;
    return result;
  }
  if (capacity_ <= 0) {
    // Either the capacity or the pointer is the damaged field; dropping the array (a leak at worst)
    // is safe, freeing a stray pointer is not.
    items_ = nullptr;
    capacity_ = count_ = 0;
    return MakeUnitError(UnitList, 3);
  }
  UnitErrorCode result = 0;
  if (count_ > capacity_ || count_ < 0) {
    count_ = count_ < 0 ? 0 : capacity_;
    result = MakeUnitError(UnitList, 2);
  }
  for (int i = 0; i < count_; ++i) {
    // Null items are reported but left in place, and this code replaces a count error found above.
    // A list from which operator- removed something therefore reports 4.
    if (items_[i] == nullptr) return MakeUnitError(UnitList, 4);
  }
  return result;
}

// Gives the index of the new item, or of the equal one already there when duplicates are refused.
// An empty text is not inserted and gives 0; without a comparison the text goes at the end.
int TextList::SortedInsert(TextCompare compare, const char* text, bool allowDuplicates) {
  if (text == nullptr || *text == '\0') return 0;
  int used = items_ != nullptr ? count_ : 0;
  int position = used;
  if (compare != nullptr) {
    for (position = 0; position < used; ++position) {
      int order = compare(text, items_[position]);
      if (order == 0 && !allowDuplicates) return position;
      // Stopping at an equal item too puts a permitted duplicate before its equals. Inserting b
      // into {a, c} passes a and stops at c, position 1.
      if (order <= 0) break;
    }
  }
  if (used >= MaxSlots) return -1;
  // A fresh array, so that the list stays as it was when memory runs out.
  char* copy = DuplicateText(text);
  char** fresh = copy != nullptr ? AllocSlots(used + 1) : nullptr;
  if (fresh == nullptr) {
    FreeBytes(copy);
    return -1;
  }
  for (int i = 0; i < position; ++i) fresh[i] = items_[i];
  fresh[position] = copy;
  for (int i = position; i < used; ++i) fresh[i + 1] = items_[i];
  // Only the array is freed, since its texts now belong to the fresh one.
  FreeBytes(items_);
  items_ = fresh;
  count_ = capacity_ = used + 1;
  return position;
}

void TextList::QuickSort(TextCompare compare, char** array, int low, int high) {
  if (compare == nullptr || array == nullptr || low < 0) return;
  // Recursion only into the smaller part, the larger one handled by the loop: at most log2(n) frames.
  while (low < high) {
    // The text's pointer is kept rather than its index, because the swaps may move the pivot to
    // another slot.
    const char* pivot = array[low + (high - low) / 2];
    int left = low;
    int right = high;
    while (left <= right) {
      // The bounds never stop a consistent comparison (the pivot stops it first); they keep an
      // inconsistent one inside the range.
      while (left < high && compare(array[left], pivot) < 0) ++left;
      while (right > low && compare(array[right], pivot) > 0) --right;
      if (left <= right) {
        std::swap(array[left], array[right]);
        ++left;
        --right;
      }
    }
    // Both parts are strictly smaller than [low, high]: the first pass either swaps or has crossed.
    if (right - low < high - left) {
      // If a pass over 0 to 9 ends with right 2 and left 4, the call sorts 0 to 2 and the loop
      // goes on with 4 to 9. An item between the two already stands in its final place.
      QuickSort(compare, array, low, right);
      low = left;
    } else {
      QuickSort(compare, array, left, high);
      high = right;
    }
  }
}

// Compares neighbours only, so equal texts must be adjacent, as they are after sorting. Of a run
// the last is kept: {a, a, b} frees the first a and gives 1.
int TextList::DropDuplicates() {
  if (items_ == nullptr || count_ <= 1) return 0;
  int kept = 0;
  for (int i = 0; i < count_ - 1; ++i) {
    char* item = items_[i];
    if (item == nullptr) continue;
    if (items_[i + 1] != nullptr && std::strcmp(item, items_[i + 1]) == 0) {
      FreeBytes(item);
      continue;
    }
    items_[kept++] = item;
  }
  // The last item has no successor to compare with and is kept even when null, while null items
  // before it are dropped and counted as removed.
  items_[kept++] = items_[count_ - 1];
  int removed = count_ - kept;
  for (int i = kept; i < count_; ++i) items_[i] = nullptr;
  count_ = kept;
  return removed;
}

TextList operator+(const TextList& a, const TextList& b) {
  TextList result(a);
  // A copy that ran out of memory is empty, so its count differs from that of a. An empty result
  // thus stands for failure as well as for two empty lists.
  if (result.Count() != a.Count() || (result += b) < 0) result.Erase();
  return result;
}

TextList operator+(const TextList& a, const char* text) {
  TextList result(a);
  if (result.Count() != a.Count() || result.Append(text) < 0) result.Erase();
  return result;
}

TextList operator+(const char* text, const TextList& a) {
  TextList result;
  result = text;
  if (result.Count() != 1 || (result += a) < 0) result.Erase();
  return result;
}

TextList operator-(const TextList& a, const char* text) {
  TextList result(a);
  if (result.Count() != a.Count()) return TextList();
  int found = TextList::Find(text, a);
  // The slot becomes null instead of closing up, so the result keeps the count of a and the other
  // items keep their indexes.
  if (found > 0) result.Put(nullptr, found - 1);
  return result;
}

TextList operator-(const TextList& a, const TextList& b) {
  TextList result(a);
  if (result.Count() != a.Count()) return TextList();
  // Searched in a, not in the copy: a text that b holds twice removes only its first occurrence.
  for (int i = 0; i < b.Count(); ++i) {
    int found = TextList::Find(b[i], a);
    if (found > 0) result.Put(nullptr, found - 1);
  }
  return result;
}

TextList operator|(const TextList& a, const TextList& b) {
  TextList result(a);
  if (result.Count() != a.Count()) return TextList();
  for (int i = 0; i < b.Count(); ++i) {
    // Checking against the growing result also merges repeats within b, while repeats already in a
    // stay.
    if (b[i] != nullptr && result.AppendUnique(b[i]) < 0) return TextList();
  }
  return result;
}

TextList operator|(const TextList& a, const char* text) {
  TextList result(a);
  if (result.Count() != a.Count() || result.AppendUnique(text) < 0) return TextList();
  return result;
}

// Gives a position counted from 1, or 0 when absent, as Find does; an empty text looked up in an
// empty list gives -1. The halving needs items already ordered by compare_, and without a
// comparison every item is tried in turn.
int SortedTextList::Search(const char* text) const {
  if (!HasArray() || Count() <= 0) return (text == nullptr || *text == '\0') ? -1 : 0;
  if (compare_ == nullptr) return Find(text, *this);
  int low = 0;
  int high = Count() - 1;
  while (low <= high) {
    int middle = low + (high - low) / 2;
    int order = compare_(text, (*this)[middle]);
    if (order == 0) return middle + 1;
    if (order < 0) {
      high = middle - 1;
    } else {
      low = middle + 1;
    }
  }
  return 0;
}

// The base is given only a slot count, not the other list, because its own copying would cut each
// NUL-separated item after the key.
PairList::PairList(const PairList& other) : TextList(other.Count()), separator_(other.separator_) {
  int n = other.Count();
  if (Capacity() < n) return;
  for (int i = 0; i < n; ++i) {
    const char* item = other[i];
    char* copy = item != nullptr ? CopyPairItem(item, separator_) : nullptr;
    if (item != nullptr && copy == nullptr) {
      Erase();
      return;
    }
    Put(copy, i);  // within the room made above: cannot fail
  }
}

// The base constructor takes over only the array, so other.separator_ can still be read
// afterwards.
PairList::PairList(PairList&& other) noexcept : TextList(std::move(other)), separator_(other.separator_) {}

PairList& PairList::operator=(const PairList& other) {
  // The temporary selects the move assignment, so the copy is complete before the old items are
  // freed.
  if (this != &other) *this = PairList(other);
  return *this;
}

PairList& PairList::operator=(PairList&& other) noexcept {
  if (this != &other) {
    TextList::operator=(std::move(other));
    separator_ = other.separator_;
  }
  return *this;
}

int PairList::AppendPair(const char* key, const char* value) {
  std::size_t keyLength = key != nullptr ? std::strlen(key) : 0;
  std::size_t valueLength = value != nullptr ? std::strlen(value) : 0;
  // Two bytes more than the texts: one between them and the final NUL. The key ab with the value
  // xyz takes 7 bytes, the value starting at index 3.
  char* item = static_cast<char*>(AllocBytes(keyLength + valueLength + 2));
  if (item == nullptr) return -1;
  if (keyLength > 0) std::memcpy(item, key, keyLength);
  item[keyLength] = separator_ != 0 ? PairMark : '\0';
  if (valueLength > 0) std::memcpy(item + keyLength + 1, value, valueLength);
  item[keyLength + 1 + valueLength] = '\0';
  return AppendOwned(item);
}

const char* PairList::Value(const char* key) const {
  if (key == nullptr) return nullptr;
  std::size_t keyLength = std::strlen(key);
  for (int i = 0; i < Count(); ++i) {
    const char* item = (*this)[i];
    if (item == nullptr) continue;
    if (separator_ == 0) {
      if (std::strcmp(item, key) == 0) return item + keyLength + 1;
      continue;
    }
    const char* mark = std::strchr(item, PairMark);
    std::size_t itemKeyLength = mark != nullptr ? static_cast<std::size_t>(mark - item) : std::strlen(item);
    // Comparing the lengths first keeps the key ab from matching an item whose key is abc.
    if (itemKeyLength == keyLength && std::memcmp(item, key, keyLength) == 0) {
      return mark != nullptr ? mark + 1 : nullptr;
    }
  }
  return nullptr;
}

const char* PairList::ItemPart(int i, int part) const {
  const char* item = (*this)[i];
  // Part 0 is the item from its start: the key alone when a NUL follows it, but key, mark and
  // value together in the joined form.
  if (item == nullptr || part == 0) return item;
  if (part != 1) return nullptr;
  if (separator_ == 0) return item + std::strlen(item) + 1;
  const char* mark = std::strchr(item, PairMark);
  return mark != nullptr ? mark + 1 : nullptr;
}

char* PairList::ItemPart(int i, int part) { return const_cast<char*>(std::as_const(*this).ItemPart(i, part)); }

// Converts the items in place, as both forms have the same length and differ only in the byte
// after the key. Pointers to values stay valid.
void PairList::SetSeparator(int flag) {
  flag = flag != 0 ? 1 : 0;
  if (flag == separator_) return;
  for (int i = 0; i < Count(); ++i) {
    char* item = (*this)[i];
    if (item == nullptr) continue;
    if (flag == 1) {
      // strlen stops at the NUL that ends the key; once it is overwritten, the value's own NUL
      // ends the joined text.
      item[std::strlen(item)] = PairMark;
    } else {
      char* mark = std::strchr(item, PairMark);
      if (mark != nullptr) *mark = '\0';
    }
  }
  separator_ = flag;
}
