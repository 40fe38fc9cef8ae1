#pragma once
// Names a parameterised test after its case's readable name: every character that a test name
// cannot hold becomes "_".
#include <gtest/gtest.h>

#include <string>
#include <string_view>

inline std::string TestNameOf(std::string_view text) {
  std::string name;
  for (char c : text) {
    bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    name += plain ? c : '_';
  }
  return name;
}

struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return TestNameOf(info.param.name);
  }
};
