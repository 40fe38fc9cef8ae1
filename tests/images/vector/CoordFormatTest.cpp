// The fast coordinate writer against snprintf's "%2.2f", byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "images/vector/CoordFormat.h"

namespace {

std::string Printf(double v) {
  char text[kFixed2Room];
  std::snprintf(text, sizeof text, "%2.2f", v);
  return text;
}

std::string Fast(double v) {
  char text[kFixed2Room];
  const int length = FormatFixed2(v, text);
  EXPECT_EQ(length, static_cast<int>(std::string(text).size())) << v;
  return text;
}

TEST(CoordFormat, EdgeValuesAsPrintf) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double values[] = {0.0,     -0.0,     0.004,   -0.004,   0.005,    -0.005,      0.015,      0.025,
                           0.125,   -0.125,   0.375,   1.005,    2.675,    0.994999,    0.995,      9.995,
                           99.995,  -99.995,  0.5,     1.0,      -1.0,     123.456,     -123.456,   1e-300,
                           -1e-300, 9999999., 9999999.996, -9999999.996, 1e7,     -1e7,     1e7 + .5, 1e15,        -1e15,      1e300,
                           -1e300,  4.5e15,   1e19,    2e19,     inf,      -inf,        nan,        -nan,
                           std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
                           static_cast<double>(0.1f), static_cast<double>(-2.675f), static_cast<double>(1e7f)};
  // Past kPsLargest, and NaN, PostScript has no number to read: those are written as PsFinite makes them.
  for (double v : values) EXPECT_EQ(Fast(v), Printf(PsFinite(v))) << v;
  EXPECT_EQ(Fast(nan), "0.00");
  EXPECT_EQ(Fast(-inf), "-1000000000000000.00");
  EXPECT_EQ(Fast(1e300), "1000000000000000.00");
}

TEST(CoordFormat, RandomValuesAsPrintf) {
  std::mt19937_64 random(22);
  std::uniform_real_distribution<double> wide(-1e8, 1e8);
  std::uniform_int_distribution<int> hundredths(-2000000, 2000000);
  for (int i = 0; i < 300000; ++i) {
    const double any = wide(random);
    // Exact halves of a hundredth, as coordinates of whole and half units often are.
    const double tie = (hundredths(random) + 0.5) / 100.0;
    // Odd eighths lie exactly on a half hundredth, which printf rounds to the even one.
    const double eighth = (2.0 * hundredths(random) + 1.0) / 8.0;
    const double small = any / 1e6;
    const auto single = static_cast<double>(static_cast<float>(any / 1000.0));
    const auto singleTie = static_cast<double>(static_cast<float>(tie));
    for (double v : {any, tie, eighth, small, single, singleTie}) ASSERT_EQ(Fast(v), Printf(v)) << v;
  }
}

TEST(CoordFormat, AppendsValuesBetweenLeadAndTail) {
  DynString out("x");
  AppendFixed2(out, "\nnewpath\n", {1.0, -0.004, 2.5}, " moveto");
  AppendFixed2(out, "\n", {}, " closepath");
  EXPECT_STREQ(out.Text(), "x\nnewpath\n1.00 -0.00 2.50 moveto\n closepath");
}

}  // namespace
