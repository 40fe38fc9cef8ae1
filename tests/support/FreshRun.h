#pragma once
// Handler tests start from a fresh run and the default settings, with the attribute table of LaTeX
// 2e, and leave a fresh run behind: nothing one test changes reaches the next.
#include <gtest/gtest.h>

#include "core/AttributeStack.h"
#include "core/RunState.h"
#include "core/Settings.h"

class FreshRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettings();
    StartRun();
    ThisRun().AttributeTablePtr = AttributeTable2e.data();
  }
  void TearDown() override {
    StartRun();
    ResetSettings();
  }
};
