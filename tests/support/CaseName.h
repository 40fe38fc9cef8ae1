#pragma once
// Names a parameterised test after its case's readable name: every character that a test name
// cannot hold becomes "_".
#include <gtest/gtest.h>

#include <string>

struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    std::string name;
    for (const char* p = info.param.name; *p != '\0'; ++p) {
      char c = *p;
      bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      name += plain ? c : '_';
    }
    return name;
  }
};
