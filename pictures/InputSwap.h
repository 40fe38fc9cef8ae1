#pragma once
// The decoders of pictures (WPG above all) read the reader's input at its object position. A picture
// that is a file, or bytes the document carries, is read by lending the reader those bytes as its
// input for as long as an InputSwap lives: its own input, position and description come back on
// every way out, an error or an early return as much as the end.
#include "core/DocumentReader.h"
#include "utils/MappedInput.h"

class InputSwap {
 public:
  // The reader reads the input from its start, its description empty.
  InputSwap(DocumentReader& reader, MappedInput input);
  ~InputSwap();
  InputSwap(const InputSwap&) = delete;
  InputSwap& operator=(const InputSwap&) = delete;

 private:
  DocumentReader& reader_;
  MappedInput ownBytes_;
  ByteView ownInput_;
  u32 ownPosition_;
  char ownDescription_[ObjectDescriptionSize];
};
