// The PostScript number writers against the printf forms they replace, byte for byte.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "images/eps/PsNumbers.h"

namespace {

TEST(PsNumbers, EveryColourComponentAsPrintf) {
  for (int value = 0; value < 256; ++value) {
    char text[32];
    std::snprintf(text, sizeof text, "%0.2g", value / 256.0);
    EXPECT_STREQ(PsColourComponent(static_cast<u8>(value)), text) << value;
  }
}

// The lead and tail are written verbatim around the three numbers, and the initial x shows that
// existing text is kept.
TEST(PsNumbers, RgbBetweenLeadAndTail) {
  struct Case {
    RgbColour colour;
    const char* lead;
    const char* tail;
    const char* expected;
  };
  const Case cases[] = {
      {{0, 0, 0}, "\n", " setrgbcolor", "x\n0 0 0 setrgbcolor"},
      {{255, 128, 1}, "\n", " ", "x\n1 0.5 0.0039 "},
      {{25, 230, 3}, "", " setrgbcolor", "x0.098 0.9 0.012 setrgbcolor"},
  };
  for (const Case& c : cases) {
    DynString out("x");
    AppendPsRgb(out, c.lead, c.colour, c.tail);
    EXPECT_STREQ(out.Text(), c.expected);
  }
}

// INT_MIN is the hard case, as its negation does not fit an int.
TEST(PsNumbers, IntegersAsPrintf) {
  for (int value : {0, 7, -7, 51, 1000000, INT_MAX, INT_MIN}) {
    char text[32];
    std::snprintf(text, sizeof text, "%d", value);
    DynString out("a");
    AppendPsInteger(out, value);
    EXPECT_EQ(std::string(out.Text()), std::string("a") + text) << value;
  }
}

}  // namespace
