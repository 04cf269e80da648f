// Fixed-notation numbers: rounded to their decimals, and whole however long.
#include <gtest/gtest.h>

#include <string>

#include "console/number_text.h"

namespace {

TEST(NumberTextTest, FixedTextRoundsAndKeepsEveryDigit) {
  EXPECT_EQ(FixedText(0.8267, 2), "0.83");
  EXPECT_EQ(FixedText(2.5, 0), "2");  // to even, as printf rounds
  EXPECT_EQ(FixedText(-0.04, 1), "-0.0");
  EXPECT_EQ(FixedText(1234567.0, 3), "1234567.000");
  // 10^300 has 301 digits before the point: more than any fixed buffer of
  // a few dozen bytes holds.
  const std::string huge = FixedText(1e300, 1);
  ASSERT_EQ(huge.size(), 303u);
  EXPECT_EQ(huge.substr(0, 1), "1");
  EXPECT_EQ(huge.substr(huge.size() - 2), ".0");
}

}  // namespace
