#pragma once
// The check that most conversion tests make: these fragments stand in the text, in this order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

inline ::testing::AssertionResult ContainsInOrder(const std::string& text, const std::vector<std::string>& fragments) {
  std::size_t at = 0;
  for (const std::string& fragment : fragments) {
    std::size_t found = text.find(fragment, at);
    if (found == std::string::npos)
      return ::testing::AssertionFailure() << "missing, or out of order: " << ::testing::PrintToString(fragment)
                                           << "\nin:\n" << text;
    at = found + fragment.size();
  }
  return ::testing::AssertionSuccess();
}
