/*
 * Keeps the stack in one heap block of ints, where count_ is the next free place and the top lies
 * at count_ - 1. A copy gets a block of its own, while a move hands the block over through Adopt;
 * both assignments let the old block go with Erase first. Validate brings damaged fields back to a
 * state that pushes and pops can work from.
 */
#include "utils/IntStack.h"

#include <climits>
#include <cstddef>
#include <cstring>

#include "utils/Alloc.h"

IntStack::IntStack(const IntStack& other) { *this = other; }

IntStack::IntStack(IntStack&& other) noexcept { Adopt(other); }

// Overwrites the fields without freeing, so this stack must own nothing when it is called.
// Emptying other keeps its destructor from freeing the block that now belongs here.
void IntStack::Adopt(IntStack& other) noexcept {
  data_ = other.data_;
  count_ = other.count_;
  capacity_ = other.capacity_;
  other.data_ = nullptr;
  other.count_ = other.capacity_ = 0;
}

IntStack& IntStack::operator=(const IntStack& other) {
  if (this == &other) return *this;
  Erase();
  if (other.data_ == nullptr || other.count_ <= 0) return *this;
  data_ = static_cast<int*>(AllocBytes(static_cast<std::size_t>(other.count_) * sizeof(int)));
  if (data_ == nullptr) return *this;
  std::memcpy(data_, other.data_, static_cast<std::size_t>(other.count_) * sizeof(int));
  count_ = capacity_ = other.count_;
  return *this;
}

IntStack& IntStack::operator=(IntStack&& other) noexcept {
  if (this != &other) {
    Erase();
    Adopt(other);
  }
  return *this;
}

bool IntStack::Push(int value) {
  if (count_ >= capacity_) {
    // Tested by subtraction, because capacity_ + GrowthStep could itself overflow an int.
    int* grown = capacity_ <= INT_MAX - GrowthStep
                     ? static_cast<int*>(ReallocBytes(
                           data_, (static_cast<std::size_t>(capacity_) + GrowthStep) * sizeof(int)))
                     : nullptr;
    if (grown == nullptr) {
      Erase();
      return false;
    }
    data_ = grown;
    capacity_ += GrowthStep;
  }
  data_[count_++] = value;
  return true;
}

int IntStack::PopTop() {
  if (data_ == nullptr || count_ <= 0) return 0;
  return data_[--count_];
}

int IntStack::Peek(int depth) const {
  if (data_ == nullptr || depth < 1 || depth > count_) return 0;
  // With three values, depth 1 reads index 2 and depth 3 reads index 0.
  return data_[count_ - depth];
}

void IntStack::Erase() {
  FreeBytes(data_);
  data_ = nullptr;
  count_ = capacity_ = 0;
}

UnitErrorCode IntStack::Validate() {
  UnitErrorCode damaged = MakeUnitError(UnitStack, 2);
  if (data_ == nullptr) {
    UnitErrorCode result = (count_ != 0 || capacity_ != 0) ? damaged : 0;
    count_ = capacity_ = 0;
    return result;
  }
  if (capacity_ <= 0) {
    Erase();
    return damaged;
  }
  if (count_ > capacity_) {
    count_ = capacity_;
    return damaged;
  }
  // A negative count would make the next push write before the storage.
  if (count_ < 0) {
    count_ = 0;
    return damaged;
  }
  return 0;
}
