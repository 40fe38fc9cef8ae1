/*
 * Exchanges the reader's input, position and description for a picture's and restores them on
 * destruction, so nested swaps must end in reverse order.
 */
#include "pictures/InputSwap.h"

#include <cstring>
#include <utility>

InputSwap::InputSwap(DocumentReader& reader, MappedInput input)
    : reader_(reader),
      ownBytes_(std::move(reader.InputBytes)),
      ownInput_(reader.Input),
      ownPosition_(reader.ObjectPosition) {
  std::memcpy(ownDescription_, reader.ObjectDescription, sizeof ownDescription_);
  reader.InputBytes = std::move(input);
  // Taken after the move, so that the view refers to the bytes the reader now holds.
  reader.Input = reader.InputBytes.View();
  reader.ObjectPosition = 0;
  reader.ObjectDescription[0] = '\0';
}

InputSwap::~InputSwap() {
  reader_.InputBytes = std::move(ownBytes_);
  reader_.Input = ownInput_;
  reader_.ObjectPosition = ownPosition_;
  std::memcpy(reader_.ObjectDescription, ownDescription_, sizeof ownDescription_);
}
