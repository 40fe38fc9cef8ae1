#include "utils/IntSet.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

#include "utils/Alloc.h"
#include "utils/CharClass.h"

namespace {
// Range bounds of the word holding a value. Masking keeps them inside int at both ends
// (INT_MIN & ~15 is INT_MIN, INT_MAX | 15 is INT_MAX).
constexpr int WordStart(int value) { return value & ~15; }
constexpr int WordEnd(int value) { return value | 15; }

// n zeroed words, or null when the memory cannot be had.
u16* ZeroWords(int n) {
  auto* words = static_cast<u16*>(AllocBytes(static_cast<std::size_t>(n) * sizeof(u16)));
  if (words != nullptr) std::memset(words, 0, static_cast<std::size_t>(n) * sizeof(u16));
  return words;
}

// Reads an optionally signed decimal number at p and moves p past it; false (p unmoved) when there
// is none or it does not fit in an int.
bool ReadNumber(const char*& p, int& value) {
  const char* at = p;
  bool negative = *at == '-';
  if (*at == '-' || *at == '+') ++at;
  if (!IsDigit(static_cast<unsigned char>(*at))) return false;
  i64 magnitude = 0;
  for (; IsDigit(static_cast<unsigned char>(*at)); ++at) {
    magnitude = magnitude * 10 + (*at - '0');
    if (magnitude > static_cast<i64>(INT_MAX) + 1) return false;
  }
  i64 signedValue = negative ? -magnitude : magnitude;
  if (signedValue > INT_MAX) return false;
  value = static_cast<int>(signedValue);
  p = at;
  return true;
}

// Appends to text; false when the memory could not be had.
bool AppendPiece(DynString& text, const char* piece, int length) {
  const int before = text.Length();
  text.Append(piece, length);
  return text.Length() == before + length;
}

bool AppendRun(DynString& text, i64 first, i64 last, bool& isFirstRun) {
  char piece[32];
  const char* separator = isFirstRun ? "" : ",";
  isFirstRun = false;
  int length = first == last ? std::snprintf(piece, sizeof piece, "%s%d", separator, static_cast<int>(first))
                             : std::snprintf(piece, sizeof piece, "%s%d..%d", separator, static_cast<int>(first),
                                             static_cast<int>(last));
  return AppendPiece(text, piece, length);
}
}  // namespace

int IntSet::WordCount() const {
  if (bits_ == nullptr) return 0;
  i64 span = static_cast<i64>(max_) - min_ + 1;
  return span <= 0 ? 0 : static_cast<int>(span / 16);
}

u16 IntSet::WordAt(i64 base) const {
  if (bits_ == nullptr || base < min_ || base > max_) return 0;
  i64 index = (base - min_) >> 4;
  return index < WordCount() ? bits_[index] : 0;
}

IntSet IntSet::Blank(i64 lo, i64 hi) {
  IntSet set;
  i64 span = hi - lo + 1;
  if (span <= 0 || span > MaxSpan) return set;
  set.bits_ = ZeroWords(static_cast<int>(span / 16));
  if (set.bits_ != nullptr) {
    set.min_ = static_cast<int>(lo);
    set.max_ = static_cast<int>(hi);
  }
  return set;
}

void IntSet::Adopt(IntSet& other) noexcept {
  bits_ = other.bits_;
  min_ = other.min_;
  max_ = other.max_;
  other.bits_ = nullptr;
  other.min_ = other.max_ = 0;
}

bool IntSet::Cover(int lo, int hi) {
  i64 newMin = WordStart(lo);
  i64 newMax = WordEnd(hi);
  if (bits_ != nullptr) {
    if (lo >= min_ && hi <= max_) return true;
    newMin = std::min<i64>(newMin, min_);
    newMax = std::max<i64>(newMax, max_);
  }
  // Checked before anything is freed: a refused widening leaves the set as it was.
  if (newMax - newMin + 1 > MaxSpan) return false;
  IntSet wider = Blank(newMin, newMax);
  if (wider.bits_ == nullptr) {
    Erase();
    return false;
  }
  int words = WordCount();
  if (words > 0) {
    std::memcpy(wider.bits_ + (min_ - newMin) / 16, bits_, static_cast<std::size_t>(words) * sizeof(u16));
  }
  FreeBytes(bits_);
  Adopt(wider);
  return true;
}

void IntSet::SetBits(int lo, int hi) {
  i64 first = static_cast<i64>(lo) - min_;
  i64 last = static_cast<i64>(hi) - min_;
  i64 firstWord = first >> 4;
  i64 lastWord = last >> 4;
  for (i64 w = firstWord; w <= lastWord; ++w) {
    unsigned mask = 0xFFFFu;
    if (w == firstWord) mask &= 0xFFFFu << (first & 15);
    if (w == lastWord) mask &= 0xFFFFu >> (15 - (last & 15));
    bits_[w] = static_cast<u16>(bits_[w] | mask);
  }
}

IntSet::IntSet(int value) {
  if (Cover(value, value)) SetBits(value, value);
}

IntSet::IntSet(int lo, int hi) {
  if (hi >= lo) Cover(lo, hi);
}

IntSet::IntSet(const int* values, int n) {
  if (values == nullptr || n <= 0) return;
  bool any = false;
  int lo = 0;
  int hi = 0;
  for (int i = 0; i < n; ++i) {
    if (values[i] == INT_MIN) continue;
    lo = any ? std::min(lo, values[i]) : values[i];
    hi = any ? std::max(hi, values[i]) : values[i];
    any = true;
  }
  if (!any || !Cover(lo, hi)) return;
  bool havePrevious = false;
  int previous = 0;
  for (int i = 0; i < n; ++i) {
    int value = values[i];
    if (value != INT_MIN) {
      SetBits(value, value);
    } else {
      if (i + 1 >= n || values[i + 1] == INT_MIN) break;
      value = values[++i];
      // A range with nothing before it has only its end. One whose end lies below its start adds
      // nothing, not even the end.
      if (!havePrevious) {
        SetBits(value, value);
      } else if (value > previous) {
        SetBits(previous + 1, value);
      }
    }
    previous = value;
    havePrevious = true;
  }
}

IntSet::IntSet(const IntSet& other) {
  int words = other.WordCount();
  if (words == 0) return;
  bits_ = ZeroWords(words);
  if (bits_ == nullptr) return;
  std::memcpy(bits_, other.bits_, static_cast<std::size_t>(words) * sizeof(u16));
  min_ = other.min_;
  max_ = other.max_;
}

IntSet::IntSet(IntSet&& other) noexcept { Adopt(other); }

IntSet& IntSet::operator=(IntSet&& other) noexcept {
  if (this != &other) {
    Erase();
    Adopt(other);
  }
  return *this;
}

IntSet& IntSet::operator=(int value) {
  int words = WordCount();
  if (words > 0 && value >= min_ && value <= max_) {
    std::memset(bits_, 0, static_cast<std::size_t>(words) * sizeof(u16));
    SetBits(value, value);
    return *this;
  }
  if (words == 1) {
    // Re-based in place: one word fits any single value.
    min_ = WordStart(value);
    max_ = WordEnd(value);
    bits_[0] = 0;
    SetBits(value, value);
    return *this;
  }
  IntSet single(value);
  return *this = std::move(single);
}

IntSet& IntSet::operator=(const IntSet& other) {
  if (this == &other) return *this;
  int sourceWords = other.WordCount();
  if (sourceWords == 0) {
    Erase();
    return *this;
  }
  int words = WordCount();
  if (words == sourceWords) {
    std::memcpy(bits_, other.bits_, static_cast<std::size_t>(words) * sizeof(u16));
    min_ = other.min_;
    max_ = other.max_;
    return *this;
  }
  if (words > 0 && other.min_ >= min_ && other.max_ <= max_) {
    // The source fits in our range: keep the storage and copy its words to their places.
    std::memset(bits_, 0, static_cast<std::size_t>(words) * sizeof(u16));
    std::memcpy(bits_ + (static_cast<i64>(other.min_) - min_) / 16, other.bits_,
                static_cast<std::size_t>(sourceWords) * sizeof(u16));
    return *this;
  }
  IntSet copy(other);
  return *this = std::move(copy);
}

void IntSet::Erase() {
  // A set with bits whose range is a single value is damaged and the bits may not be ours; Validate
  // decides about them.
  if (min_ != max_) FreeBytes(bits_);
  bits_ = nullptr;
  min_ = max_ = 0;
}

bool IntSet::Contains(int value) const {
  if (bits_ == nullptr || value < min_ || value > max_) return false;
  i64 offset = static_cast<i64>(value) - min_;
  return (offset >> 4) < WordCount() && (bits_[offset >> 4] >> (offset & 15) & 1) != 0;
}

bool IntSet::IsEmpty() const {
  int words = WordCount();
  for (int i = 0; i < words; ++i) {
    if (bits_[i] != 0) return false;
  }
  return true;
}

int IntSet::MemberCount() const {
  int count = 0;
  int words = WordCount();
  for (int i = 0; i < words; ++i) count += std::popcount(static_cast<unsigned>(bits_[i]));
  return count;
}

bool IntSet::IsSubsetOf(const IntSet& a, const IntSet& b) {
  int words = a.WordCount();
  for (int i = 0; i < words; ++i) {
    if ((a.bits_[i] & ~b.WordAt(static_cast<i64>(a.min_) + 16 * static_cast<i64>(i))) != 0) return false;
  }
  return true;
}

// Compared member by member rather than word by word over the joined range: two small sets far
// apart would otherwise cost a walk over everything between them.
bool IntSet::operator==(const IntSet& other) const { return IsSubsetOf(*this, other) && IsSubsetOf(other, *this); }

IntSet& IntSet::operator+=(int value) {
  if (IsEmpty()) return *this = value;
  if (Cover(value, value)) SetBits(value, value);
  return *this;
}

void IntSet::Remove(int value) {
  if (!Contains(value)) return;
  i64 offset = static_cast<i64>(value) - min_;
  bits_[offset >> 4] = static_cast<u16>(bits_[offset >> 4] & ~(1u << (offset & 15)));
}

IntSet& IntSet::operator&=(int value) {
  if (Contains(value)) return *this = value;
  Erase();
  return *this;
}

IntSet& IntSet::operator^=(int value) {
  if (Contains(value)) {
    Remove(value);
    return *this;
  }
  return *this += value;
}

IntSet operator+(const IntSet& set, int value) {
  IntSet result(set);
  if (set.HasStorage() && !result.HasStorage()) return result;  // out of memory
  result += value;
  return result;
}

IntSet operator-(const IntSet& set, int value) {
  IntSet result(set);
  result.Remove(value);
  return result;
}

IntSet operator-(int value, const IntSet& set) { return set.Contains(value) ? IntSet() : IntSet(value); }

IntSet operator&(const IntSet& set, int value) { return set.Contains(value) ? IntSet(value) : IntSet(); }

IntSet operator&(const IntSet& a, const IntSet& b) {
  if (!a.HasStorage() || !b.HasStorage()) return IntSet();
  IntSet result(a);
  int words = result.WordCount();
  for (int i = 0; i < words; ++i) {
    result.bits_[i] =
        static_cast<u16>(result.bits_[i] & b.WordAt(static_cast<i64>(result.min_) + 16 * static_cast<i64>(i)));
  }
  return result;
}

IntSet operator-(const IntSet& a, const IntSet& b) {
  IntSet result(a);
  if (!b.HasStorage()) return result;
  int words = result.WordCount();
  for (int i = 0; i < words; ++i) {
    result.bits_[i] =
        static_cast<u16>(result.bits_[i] & ~b.WordAt(static_cast<i64>(result.min_) + 16 * static_cast<i64>(i)));
  }
  return result;
}

IntSet IntSet::Join(const IntSet& a, const IntSet& b, bool exclusive) {
  if (!a.HasStorage()) return b;
  if (!b.HasStorage()) return a;
  IntSet result = Blank(std::min(a.min_, b.min_), std::max(a.max_, b.max_));
  int words = result.WordCount();
  for (int i = 0; i < words; ++i) {
    i64 base = static_cast<i64>(result.min_) + 16 * static_cast<i64>(i);
    result.bits_[i] = static_cast<u16>(exclusive ? a.WordAt(base) ^ b.WordAt(base) : a.WordAt(base) | b.WordAt(base));
  }
  return result;
}

IntSet operator^(const IntSet& a, const IntSet& b) { return IntSet::Join(a, b, true); }

IntSet operator|(const IntSet& a, const IntSet& b) { return IntSet::Join(a, b, false); }

DynString IntSet::ToText() const {
  DynString text;
  bool ok = AppendPiece(text, "[", 1);
  bool isFirstRun = true;
  bool inRun = false;
  i64 runFirst = 0;
  i64 runLast = 0;
  int words = WordCount();
  for (int i = 0; ok && i < words; ++i) {
    if (bits_[i] == 0) continue;
    for (int k = 0; k < 16; ++k) {
      if ((bits_[i] >> k & 1) == 0) continue;
      i64 value = static_cast<i64>(min_) + 16 * static_cast<i64>(i) + k;
      if (inRun && value == runLast + 1) {
        runLast = value;
        continue;
      }
      if (inRun) ok = ok && AppendRun(text, runFirst, runLast, isFirstRun);
      inRun = true;
      runFirst = runLast = value;
    }
  }
  if (inRun) ok = ok && AppendRun(text, runFirst, runLast, isFirstRun);
  ok = ok && AppendPiece(text, "]", 1);
  if (!ok) return DynString();
  return text;
}

namespace {
// Walks a set's text and hands every value or range it adds to add(lo, hi), in order. The walk
// ends at the first character that does not fit, or when add returns false.
template <typename Add>
void WalkSetText(const char* text, Add add) {
  enum class State { BeforeBracket, AfterBracket, ExpectNumber, AfterNumber } state = State::BeforeBracket;
  // The value a ".." range runs towards: the last one read on its own, not the end of a range.
  int last = 0;
  const char* p = text;
  while (*p != '\0') {
    auto c = static_cast<unsigned char>(*p);
    if (IsSpace(c)) {
      ++p;
      continue;
    }
    if (state == State::BeforeBracket) {
      if (c == '[') state = State::AfterBracket;
      ++p;
      continue;
    }
    if (state == State::AfterNumber && c == ',') {
      state = State::ExpectNumber;
      ++p;
      continue;
    }
    int lo = 0;
    int hi = 0;
    const char* next = p;
    if (state == State::AfterNumber) {
      if (c != '.' || p[1] != '.') return;
      next = p + 2;
      while (IsSpace(static_cast<unsigned char>(*next))) ++next;
      int end = 0;
      if (!ReadNumber(next, end)) return;
      lo = std::min(last, end);
      hi = std::max(last, end);
    } else {
      if (state == State::AfterBracket && !IsDigit(c)) return;
      if (!ReadNumber(next, last)) return;
      lo = hi = last;
      state = State::AfterNumber;
    }
    if (!add(lo, hi)) return;
    p = next;
  }
}
}  // namespace

IntSet IntSet::Parse(const char* text, UnitErrorCode* error) {
  if (error != nullptr) *error = 0;
  IntSet set;
  if (text == nullptr) return set;
  // First pass: the range the set will cover and how many items fit in MaxSpan, so that the storage
  // is allocated once. Widening item by item would copy the bits at every new word.
  i64 lo = 0;
  i64 hi = -1;
  int accepted = 0;
  WalkSetText(text, [&](int first, int last) {
    i64 newLo = accepted == 0 ? WordStart(first) : std::min<i64>(lo, WordStart(first));
    i64 newHi = accepted == 0 ? WordEnd(last) : std::max<i64>(hi, WordEnd(last));
    if (newHi - newLo + 1 > MaxSpan) {
      if (error != nullptr) *error = RangeTooWide;
      return false;
    }
    lo = newLo;
    hi = newHi;
    ++accepted;
    return true;
  });
  if (accepted == 0) return set;
  set = Blank(lo, hi);
  if (!set.HasStorage()) return set;
  int left = accepted;
  WalkSetText(text, [&](int first, int last) {
    set.SetBits(first, last);
    return --left > 0;
  });
  return set;
}

UnitErrorCode IntSet::Validate() {
  if (bits_ == nullptr) {
    UnitErrorCode result = min_ != max_ ? MakeUnitError(UnitSet, 2) : 0;
    min_ = max_ = 0;
    return result;
  }
  if (min_ == max_) {
    FreeBytes(bits_);
    bits_ = nullptr;
    min_ = max_ = 0;
    return MakeUnitError(UnitSet, 5);
  }
  if (max_ < min_) {
    std::swap(min_, max_);
    return MakeUnitError(UnitSet, 2);
  }
  return 0;
}
