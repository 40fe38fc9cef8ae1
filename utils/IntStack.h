#pragma once
// A growable stack of ints. Storage grows by 16 ints at a time; when it cannot grow, the stack is
// emptied (the value pushed is lost) and the failure is counted by AllocationFailureCount().
#include "utils/UnitError.h"

class IntStack {
 public:
  static constexpr int GrowthStep = 16;

  IntStack() noexcept = default;
  IntStack(const IntStack& other);
  IntStack(IntStack&& other) noexcept;
  ~IntStack() { Erase(); }

  // The copy holds exactly the source's values in storage of that many ints.
  IntStack& operator=(const IntStack& other);
  IntStack& operator=(IntStack&& other) noexcept;

  // False when the storage could not grow: the stack is then empty and the value lost.
  bool Push(int value);
  // The top value, removed; 0 when the stack is empty.
  int PopTop();
  // The value depth places down, 1 being the top; 0 when there is no such place.
  int Peek(int depth) const;
  void Erase();
  UnitErrorCode Validate();

  int Count() const { return count_; }
  int Capacity() const { return capacity_; }
  bool IsEmpty() const { return count_ <= 0; }

 private:
  friend struct IntStackInternals;  // lets the tests damage a stack to exercise Validate

  void Adopt(IntStack& other) noexcept;

  int* data_ = nullptr;
  int count_ = 0;
  int capacity_ = 0;  // ints allocated
};
