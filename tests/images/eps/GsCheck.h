#pragma once
// Every EPS a test writes goes through Ghostscript's bbox device where gs is installed: it must
// render without error and put its ink within the file's %%BoundingBox, give or take a point.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/RunProgram.h"

inline bool HaveGhostscript() {
  static const bool have = RunProgram("gs", {"--version"}, "/tmp").status == 0;
  return have;
}

inline bool ReadBox(const std::string& text, int box[4]) {
  const std::size_t at = text.find("%%BoundingBox:");
  return at != std::string::npos &&
         std::sscanf(text.c_str() + at + 14, "%d %d %d %d", &box[0], &box[1], &box[2], &box[3]) == 4;
}

inline ::testing::AssertionResult RendersWithinBox(const std::string& path, const std::string& contents) {
  if (!HaveGhostscript()) return ::testing::AssertionSuccess();
  const ProgramResult gs = RunProgram("gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox", path}, "/tmp");
  const std::string report = gs.out + gs.err;
  if (gs.status != 0 || report.find("Error") != std::string::npos)
    return ::testing::AssertionFailure() << "gs: " << report;
  int declared[4], ink[4];
  if (!ReadBox(contents, declared)) return ::testing::AssertionFailure() << "no %%BoundingBox";
  // A page without ink has no box to compare.
  if (!ReadBox(report, ink) || (ink[0] == 0 && ink[1] == 0 && ink[2] == 0 && ink[3] == 0))
    return ::testing::AssertionSuccess();
  if (ink[0] < declared[0] - 1 || ink[1] < declared[1] - 1 || ink[2] > declared[2] + 1 || ink[3] > declared[3] + 1)
    return ::testing::AssertionFailure() << "ink " << report << " outside " << declared[0] << " " << declared[1] << " "
                                         << declared[2] << " " << declared[3];
  return ::testing::AssertionSuccess();
}
